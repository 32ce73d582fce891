#!/usr/bin/python3
"""Tests of the level tools: each case breaks one rule in a copy of a real chunk map (or feeds
the builder one bad line) and expects the checker (or the builder) to name that fault."""

import glob
import os
import shutil
import sys
import tempfile
import unittest
import xml.etree.ElementTree as ET

ROOT = os.path.abspath(os.path.join(os.path.dirname(__file__), "..", ".."))
sys.path.insert(0, os.path.join(ROOT, "tools", "levels"))
import build_levels  # noqa: E402
import check_levels  # noqa: E402

ASSETS = os.path.join(ROOT, "assets")
H = 768


def group(root, name):
    return next(og for og in root.findall("objectgroup") if og.get("name") == name)


def obj(root, grp, n):
    return next(o for o in group(root, grp).findall("object") if o.get("name") == str(n))


def add_point(root, grp, x, y_up):
    og = group(root, grp)
    o = ET.SubElement(og, "object", id="9999", name=str(len(og.findall("object")) + 1), x=str(x), y=str(H - y_up))
    ET.SubElement(o, "point")


def remove_group(root, name):
    root.remove(group(root, name))


def rename(root, grp, n, new):
    obj(root, grp, n).set("name", new)


def lower_last_ground(root):
    objs = group(root, "collisionlayer").findall("object")
    last = max(objs, key=lambda o: int(o.get("x")) + int(o.get("width")))
    last.set("y", str(H - 192))


def drop_stick_zones(root):
    for o in list(group(root, "sticklayer")):
        group(root, "sticklayer").remove(o)


def drop_markers(root):
    for o in list(group(root, "jumptrue")):
        group(root, "jumptrue").remove(o)


def clear_tile(root, col, row):
    data = root.find("layer").find("data")
    rows = [r.rstrip(",").split(",") for r in data.text.strip().split("\n")]
    rows[row][col] = "0"
    data.text = "\n" + ",\n".join(",".join(r) for r in rows) + "\n"


def remove_ground_under(root, x):
    for o in group(root, "collisionlayer").findall("object"):
        ox, w = int(o.get("x")), int(o.get("width"))
        if ox <= x < ox + w and o.get("y") == str(H - 128):
            o.set("width", "64")   # the ground now stops long before x
            return


# (chunk, how to break it, words the report must contain)
MAP_FAULTS = [
    (1, lambda r: remove_group(r, "firestick"), "object group 'firestick' missing"),
    (1, lambda r: rename(r, "coins", 3, "33"), "not named 1.."),
    (2, lower_last_ground, "ground ends at x 38400, height 192"),
    (1, lambda r: add_point(r, "fire", 1200, 128), "fire at 1200 in the safe start"),
    (3, drop_stick_zones, "has no stick zone ending at its edge"),
    (3, drop_markers, "no jumptrue marker"),
    (2, lambda r: add_point(r, "spikes", 5000, 300), "does not stand on the ground"),
    (4, lambda r: add_point(r, "birds", 10700, 300), "next to the heart"),
    (1, lambda r: remove_ground_under(r, 10240), "no ground under the heart at 10240"),
    (1, lambda r: clear_tile(r, 5, 10), "tiles at column 5 do not show the ground top"),
    (2, lambda r: add_point(r, "firestick", 0, 0), "not beside a bridge gap"),
    (2, lambda r: add_point(r, "fire", 3000, 128), "the opening has a fire at 3000"),
    (3, lambda r: add_point(r, "rabbits", 3560, 192), "the opening's rabbit at 2910 and rabbit at 3410"),
]


class MapFaults(unittest.TestCase):
    def test_real_maps_pass(self):
        problems, counts = check_levels.check(ASSETS)
        self.assertEqual(problems, [])
        self.assertLess(counts[1], counts[2])
        self.assertGreater(counts[4], counts[3])

    def test_each_fault_is_reported(self):
        for chunk, breaker, words in MAP_FAULTS:
            with self.subTest(chunk=chunk, words=words), tempfile.TemporaryDirectory() as tmp:
                for tiles in glob.glob(os.path.join(ASSETS, "tiles_*.png")):
                    shutil.copy(tiles, tmp)
                for k in range(1, 5):
                    shutil.copy(os.path.join(ASSETS, f"platform{k}.tmx"), tmp)
                path = os.path.join(tmp, f"platform{chunk}.tmx")
                tree = ET.parse(path)
                breaker(tree.getroot())
                tree.write(path)
                problems, _ = check_levels.check(tmp)
                self.assertTrue(any(words in p and f"platform{chunk}" in p for p in problems),
                                f"{words!r} not in {problems[:6]}")


BUILD_FAULTS = [
    ("ground 100\nground rest", "not a multiple of 64"),
    ("ground 2560 : dragon 10\nground rest", "unknown item 'dragon'"),
    ("ground 2560\n", "not 38400"),
    ("gap 128\nground rest", "a gap must follow ground"),
    ("ground 2560\nbridge 448", "a bridge must be followed by ground"),
    ("ground 2560\nleap 3\nground rest", "unknown command 'leap'"),
]


class BuilderFaults(unittest.TestCase):
    def test_each_bad_description_is_refused(self):
        for text, words in BUILD_FAULTS:
            with self.subTest(text=text):
                with self.assertRaises(build_levels.LevelError) as cm:
                    build_levels.parse(text)
                self.assertIn(words, str(cm.exception))

    def test_bridge_places_zone_marker_and_fire_stick(self):
        lv = build_levels.parse("ground 2560\nbridge 448 zone 384 firestick 640\nground rest")
        self.assertEqual(lv["sticklayer"], [(2560 - 384, 128, 384)])
        self.assertEqual(lv["jumptrue"], [(2560 + 448 + 192, 128)])
        self.assertEqual(lv["firestick"], [(2560 + 640, 128)])

    def test_ceiling_gives_upper_and_top_ground(self):
        lv = build_levels.parse("ground 2560 : ceiling 640 256\nground rest")
        self.assertEqual(lv["upper"], [(640, 128 + 192, 256)])
        self.assertIn((640, 128 + 256, 256), lv["collisionlayer"])


if __name__ == "__main__":
    unittest.main()
