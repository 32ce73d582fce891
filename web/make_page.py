#!/usr/bin/env python3
"""Lays out the page folder: the page's own files (web/page/: the page, its script's modules,
the manifest, the icons that tools/art/icons.py draws), the modules made from the game's C++
(game_facts.py), the game the compiler wrote (kavaroo.js, kavaroo.wasm, kavaroo.data), the same
game built with SIMD128 (as kavaroo-simd.js and kavaroo-simd.wasm, from the page/ folder of that
build), and the service worker with the release: every file's size and SHA-256 digest, and a
name made from them.

usage: make_page.py PAGE_SOURCES ASSETS OUT_DIR SIMD_PAGE_DIR [--server=URL]
                    --server: the leaderboard server the page plays with unless its address
                    says otherwise (an http: or https: origin; none or empty: offline)
       make_page.py --relist WORKER_SOURCE PAGE_DIR
                    lists a laid-out folder's files again as its release, as they are now (the
                    browser test makes new releases of the page so)
"""
import hashlib
import json
import shutil
import sys
import urllib.parse
from pathlib import Path

import game_facts

ROOT = Path(__file__).resolve().parent.parent
GAME_FILES = ["kavaroo.js", "kavaroo.wasm", "kavaroo.data"]
SIMD_FILES = {"kavaroo.js": "kavaroo-simd.js", "kavaroo.wasm": "kavaroo-simd.wasm"}
GENERATED_DIR = "js/generated"
WORKER = "sw.js"


def fill(path, text, values):
    """Replaces each {{name}} of `values` in `text` (the file at `path`) with its value as JSON;
    a placeholder the text lacks, or holds twice, stops the build naming the file and it."""
    for name, value in values.items():
        token = "{{" + name + "}}"
        count = text.count(token)
        if count != 1:
            sys.exit(f"make_page.py: {path}: the placeholder {token} is there {count} times, not once")
        text = text.replace(token, json.dumps(value, sort_keys=True))
    if "{{" in text:
        left = text[text.index("{{"):].split("}}")[0] + "}}"
        sys.exit(f"make_page.py: {path}: the placeholder {left} has no value")
    return text


def server_origin(text):
    """The leaderboard server's origin from `text` ('' for none), as the page's script checks
    its address's server=URL (web/page/js/server.js): http or https, a host, no user, path,
    query or fragment."""
    if not text:
        return ""
    url = urllib.parse.urlsplit(text)
    try:
        port = url.port
    except ValueError:
        sys.exit(f"make_page.py: the server '{text}' has no port number after its ':'")
    if url.scheme not in ("http", "https") or not url.hostname:
        sys.exit(f"make_page.py: the server '{text}' is no http: or https: address")
    if url.username is not None or url.password is not None:
        sys.exit(f"make_page.py: the server '{text}' holds a user name or password")
    if url.path not in ("", "/") or "?" in text or "#" in text:
        sys.exit(f"make_page.py: the server '{text}' has a path or query; give its address alone (http://HOST:PORT)")
    host = f"[{url.hostname}]" if ":" in url.hostname else url.hostname
    default = {"http": 80, "https": 443}[url.scheme]
    return f"{url.scheme}://{host}" + (f":{port}" if port is not None and port != default else "")


def write_server(out, origin):
    """generated/server.js: the server the page plays with by default."""
    (out / GENERATED_DIR).mkdir(parents=True, exist_ok=True)
    (out / GENERATED_DIR / "server.js").write_text(
        "// Made by web/make_page.py: the leaderboard server the page plays with unless its address\n"
        "// names another ('' offline).\n"
        f"export const kBuiltServer = {json.dumps(origin)};\n")


def release(out, files):
    """Each file's size and digest, and the release's name made from all of them."""
    listed = {}
    name = hashlib.sha256()
    for f in sorted(files):
        data = (out / f).read_bytes()
        digest = hashlib.sha256(data).hexdigest()
        listed[f] = {"size": len(data), "sha256": digest}
        name.update(f"{f}\0{len(data)}\0{digest}\0".encode())
    return name.hexdigest()[:16], listed


def write_release(out, worker_source):
    """The release of every file in `out` (but the worker): the game's files for the page
    (generated/release.js, itself one of the release's files), then the worker with all."""
    game = {}
    for name in GAME_FILES + list(SIMD_FILES.values()):
        data = (out / name).read_bytes()
        game[name] = {"size": len(data), "sha256": hashlib.sha256(data).hexdigest()}
    (out / GENERATED_DIR).mkdir(parents=True, exist_ok=True)
    (out / GENERATED_DIR / "release.js").write_text(
        "// Made by web/make_page.py: the game's files of this release, their sizes and SHA-256 digests.\n"
        f"export const kGameFiles = Object.freeze({json.dumps(game, indent=2, sort_keys=True)});\n")
    files = [p.relative_to(out).as_posix() for p in out.rglob("*") if p.is_file()]
    name, listed = release(out, [f for f in files if f != WORKER])
    template = Path(worker_source).read_text()
    (out / WORKER).write_text(fill(worker_source, template, {"release": name, "files": listed}))
    return name


def main():
    if len(sys.argv) == 4 and sys.argv[1] == "--relist":
        print(write_release(Path(sys.argv[3]), sys.argv[2]))
        return
    args = sys.argv[1:]
    server = ""
    if len(args) == 5 and args[4].startswith("--server="):
        server = server_origin(args[4][len("--server="):])
        args = args[:4]
    if len(args) != 4:
        sys.exit(__doc__)
    if not args[3]:
        sys.exit("make_page.py: no SIMD128 build given; scripts/web-build.sh builds both")
    sources, assets, out, simd = (Path(a) for a in args)
    del assets  # the asset pack is the compiler's (kavaroo.data)
    out.mkdir(parents=True, exist_ok=True)
    files = []
    for src in sorted(p for p in sources.rglob("*") if p.is_file()):
        name = src.relative_to(sources).as_posix()
        if name == WORKER:
            continue
        (out / name).parent.mkdir(parents=True, exist_ok=True)
        shutil.copyfile(src, out / name)
        files.append(name)
    try:
        files += [f"{GENERATED_DIR}/{m}" for m in game_facts.write_modules(ROOT, out / GENERATED_DIR)]
    except game_facts.FactError as e:
        sys.exit(f"make_page.py: {e}")
    write_server(out, server)
    files.append(f"{GENERATED_DIR}/server.js")
    for name in GAME_FILES:
        if not (out / name).is_file():
            sys.exit(f"make_page.py: {out / name} is missing; build the page's program first")
    files += GAME_FILES
    for name, target in SIMD_FILES.items():
        if not (simd / name).is_file():
            sys.exit(f"make_page.py: {simd / name} is missing; build the SIMD128 page's program first")
        shutil.copyfile(simd / name, out / target)
        files.append(target)
    # Both games read the one asset pack: the two builds must have packed the same files alike.
    if (simd / "kavaroo.data").read_bytes() != (out / "kavaroo.data").read_bytes():
        sys.exit(f"make_page.py: {simd / 'kavaroo.data'} differs from {out / 'kavaroo.data'}; rebuild both")

    # What an earlier layout left and this release has not (a renamed file) goes.
    files.append(f"{GENERATED_DIR}/release.js")
    for p in sorted(out.rglob("*"), reverse=True):
        name = p.relative_to(out).as_posix()
        if p.is_file() and name not in files and name != WORKER:
            p.unlink()
        elif p.is_dir() and not any(p.iterdir()):
            p.rmdir()

    name = write_release(out, sources / WORKER)
    print(f"page: {out} (release {name})")


if __name__ == "__main__":
    main()
