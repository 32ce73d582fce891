#!/usr/bin/env python3
"""The page's layout script: placeholders that must be there, and the facts it reads from the
game's C++ (a table it cannot read is an error naming the file, never a guess)."""
import sys
import tempfile
import unittest
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
sys.path.insert(0, str(ROOT / "web"))

import game_facts  # noqa: E402
import make_page  # noqa: E402


class FillTest(unittest.TestCase):
    def test_fills_each_placeholder_with_json(self):
        self.assertEqual(make_page.fill("sw.js", "a = {{x}}; b = {{y}};", {"x": "r1", "y": {"f": 1}}),
                         'a = "r1"; b = {"f": 1};')

    def test_a_missing_twice_held_or_unfilled_placeholder_stops_naming_file_and_placeholder(self):
        for text, values, said in [
            ("const kRelease = 'dev';", {"release": "r1"}, "sw.js: the placeholder {{release}} is there 0 times"),
            ("{{release}} {{release}}", {"release": "r1"}, "sw.js: the placeholder {{release}} is there 2 times"),
            ("{{release}} {{files}}", {"release": "r1"}, "sw.js: the placeholder {{files}} has no value"),
        ]:
            with self.subTest(text=text), self.assertRaises(SystemExit) as stop:
                make_page.fill("sw.js", text, values)
            self.assertIn(said, str(stop.exception))


class ServerTest(unittest.TestCase):
    def test_a_server_is_an_origin_alone(self):
        for text, origin in [("", ""), ("http://127.0.0.1:8640", "http://127.0.0.1:8640"),
                             ("https://Board.Example/", "https://board.example"),
                             ("https://board.example:443", "https://board.example"), ("http://[::1]:9/", "http://[::1]:9")]:
            with self.subTest(text=text):
                self.assertEqual(make_page.server_origin(text), origin)
        for text, said in [("ftp://board.example", "no http: or https:"), ("board.example", "no http: or https:"),
                           ("http://me:secret@board.example", "user name or password"),
                           ("http://board.example/api", "path or query"), ("http://board.example/?x=1", "path or query"),
                           ("http://board.example#top", "path or query"), ("http://board.example:port", "no port number")]:
            with self.subTest(text=text), self.assertRaises(SystemExit) as stop:
                make_page.server_origin(text)
            self.assertIn(said, str(stop.exception))


class GameFactsTest(unittest.TestCase):
    def source(self, text):
        d = tempfile.mkdtemp()
        path = Path(d) / "source.h"
        path.write_text(text)
        return path

    def test_reads_the_tables_of_the_game(self):
        self.assertEqual(game_facts.keys(self.source("enum class Key { Other = 0, Right = 1, Space, // x\n Up = 7 };")),
                         {"Other": 0, "Right": 1, "Space": 2, "Up": 7})
        opts = game_facts.options(self.source(
            'if (a == "--log") o.log = true; else if (a == "--seed") { o.seed = parse(value()); } '
            'else if (a == "--help" || a == "-h") o.help = true;'))
        self.assertEqual(opts, {"log": "flag", "seed": "value", "help": "flag"})
        ex = game_facts.exports(self.source(
            "EMSCRIPTEN_KEEPALIVE int kavaroo_start(const char* args, int width, double h) {}\n"
            "EMSCRIPTEN_KEEPALIVE void kavaroo_mount_data() {}\n"
            "EMSCRIPTEN_KEEPALIVE const unsigned char* kavaroo_pixels() {}\n"))
        self.assertEqual(ex, {"start": ["kavaroo_start", "number", ["string", "number", "number"]],
                              "mountData": ["kavaroo_mount_data", None, []],
                              "pixels": ["kavaroo_pixels", "number", []]})

    def test_what_it_cannot_read_is_an_error_naming_the_file(self):
        for read, text in [
            (game_facts.keys, "enum Key { A };"),
            (game_facts.keys, "enum class Key { A = 1 << 2 };"),
            (game_facts.options, "no parser here"),
            (game_facts.exports, "EMSCRIPTEN_KEEPALIVE void kavaroo_put(std::string s) {}"),
        ]:
            path = self.source(text)
            with self.subTest(text=text), self.assertRaises(game_facts.FactError) as e:
                read(path)
            self.assertIn(str(path), str(e.exception))

    def test_the_real_sources_read(self):
        # The page binds these by name: their loss would only show in a browser.
        keys = game_facts.keys(ROOT / "shell/controls.h")
        self.assertTrue({"Other", "Right", "Space", "Up", "Down", "Enter", "H", "R", "Escape", "Backspace", "Back",
                         "P"} <= set(keys))
        self.assertEqual(len(set(keys.values())), len(keys))
        opts = game_facts.options(ROOT / "shell/options.cpp")
        self.assertEqual([opts[o] for o in ("seed", "start", "frames", "autoplay", "log", "no-ads", "screen")],
                         ["value", "value", "value", "flag", "flag", "flag", "value"])
        exports = game_facts.exports(ROOT / "web/page_exports.cpp")
        self.assertTrue({"start", "tick", "step", "pointer", "key", "summary", "pixels", "designToCanvas"} <= set(exports))


if __name__ == "__main__":
    unittest.main()
