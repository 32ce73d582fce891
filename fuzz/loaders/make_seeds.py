#!/usr/bin/env python3
"""Writes the seed corpora of the loader fuzzers (fuzz/loaders/corpus/<target>/) from the
project's fixtures and assets and the shared sample data. Run it from anywhere; running it
twice changes nothing. Seeds are kept small: pictures above 20 kB are left out."""
import base64
import gzip
import hashlib
import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))
SHARED = os.path.normpath(os.path.join(ROOT, "..", "shared", "testdata"))
FIX = os.path.join(ROOT, "tests", "engine", "fixtures")
ASSETS = os.path.join(ROOT, "assets")
CORPUS = os.path.join(HERE, "corpus")
MAX_PICTURE = 20000


def read(path):
    with open(path, "rb") as f:
        return f.read()


def pack(first, others):
    """The fuzzers' archive: the first file, then "\\n@@ NAME\\n" and each other file."""
    out = read(first)
    for name, path in others:
        if os.path.exists(path) and (not path.endswith(".png") or os.path.getsize(path) <= MAX_PICTURE):
            out += b"\n@@ " + name.encode() + b"\n" + read(path)
    return out


def write(target, name, data):
    d = os.path.join(CORPUS, target)
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, name), "wb") as f:
        f.write(data)


def tmx():
    t = os.path.join(SHARED, "tmx")
    write("tmx", "small", pack(os.path.join(FIX, "tmx", "small.tmx"), [
        ("tiles.tsx", os.path.join(FIX, "tmx", "tiles.tsx")),
        ("grid-tiles.png", os.path.join(FIX, "tmx", "grid-tiles.png")),
        ("big.png", os.path.join(FIX, "tmx", "big.png"))]))
    write("tmx", "bad-template", pack(os.path.join(FIX, "tmx", "bad-template.tmx"), [
        ("tiles.tsx", os.path.join(FIX, "tmx", "tiles.tsx")),
        ("bad-firstgid.tx", os.path.join(FIX, "tmx", "bad-firstgid.tx"))]))
    write("tmx", "level", pack(os.path.join(ASSETS, "platform1.tmx"), []))
    if not os.path.isdir(t):
        return
    png = [("buch-outdoor.png", os.path.join(t, "buch-outdoor.png"))]
    write("tmx", "zlib", pack(os.path.join(t, "orthogonal-outside.tmx"), png))
    for kind in ("csv", "base64-gzip", "base64-zstd"):
        write("tmx", kind, pack(os.path.join(t, "orthogonal-outside.tiled182-%s.tmx" % kind), []))
    write("tmx", "desert", pack(os.path.join(t, "desert.tmx"), [("desert.tsx", os.path.join(t, "desert.tsx"))]))
    write("tmx", "mapobject", pack(os.path.join(t, "mapobject.tmx"), []))
    write("tmx", "hexagonal", pack(os.path.join(t, "test_hexagonal_tile_60x60x30.tmx"), []))
    write("tmx", "island", pack(os.path.join(t, "rpg", "island.tmx"),
                                [("beach_tileset.tsx", os.path.join(t, "rpg", "beach_tileset.tsx"))]))
    write("tmx", "forest", pack(os.path.join(t, "forest", "forest.tmx"), [("forest.tsx", os.path.join(t, "forest", "forest.tsx"))]))
    k = os.path.join(t, "sticker-knight", "map")
    write("tmx", "templates", pack(os.path.join(k, "sandbox.tmx"), [("objs.tsx", os.path.join(k, "objs.tsx"))] + [
        ("templates/" + n, os.path.join(k, "templates", n)) for n in ("block.tx", "diamond.tx", "hero.tx")]))


def plists():
    sheets = os.path.join(FIX, "sheets")
    for n in sorted(os.listdir(sheets)):
        if n.endswith(".plist"):
            write("plist", n, read(os.path.join(sheets, n)))
            write("sheet", n, pack(os.path.join(sheets, n), [
                ("sheet.png", os.path.join(sheets, "sheet.png")), ("sheet_f1.png", os.path.join(sheets, "sheet_f1.png"))]))
    write("sheet", "bird.plist", pack(os.path.join(ASSETS, "bird.plist"), [("bird.png", os.path.join(ASSETS, "bird.png"))]))
    particles = [os.path.join(FIX, "particles", "burst.plist"), os.path.join(ASSETS, "particle.plist")]
    p = os.path.join(SHARED, "particles")
    if os.path.isdir(p):
        particles += [os.path.join(p, n) for n in ("fire.plist", "sun.plist", "hyperflash.plist", "trippy.plist", "ex.plist")]
    for path in particles:
        write("particles", os.path.basename(path), read(path))
        if os.path.getsize(path) < 10000:
            write("plist", "particle-" + os.path.basename(path), read(path))


def bmp(w, h):
    row = (b"\x10\x80\xf0" * w + b"\0" * 3)[: (w * 3 + 3) // 4 * 4]
    pixels = row * h
    return b"BM" + struct.pack("<IHHI", 54 + len(pixels), 0, 0, 54) + struct.pack(
        "<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(pixels), 2835, 2835, 0, 0) + pixels


def tiff_from(plist):
    """The raw TIFF that a particle list embeds (base64, maybe gzip)."""
    text = read(plist).decode()
    start = text.index("<key>textureImageData</key>")
    start = text.index("<string>", start) + len("<string>")
    data = base64.b64decode("".join(text[start:text.index("</string>", start)].split()))
    return gzip.decompress(data) if data[:2] == b"\x1f\x8b" else data


def pictures():
    for path in (os.path.join(FIX, "particles", "spark.png"), os.path.join(FIX, "tmx", "big.png"),
                 os.path.join(ASSETS, "line.png"), os.path.join(ASSETS, "rope.png")):
        write("picture", os.path.basename(path), read(path))
    write("picture", "small.bmp", bmp(5, 3))
    ex = os.path.join(SHARED, "particles", "ex.plist")
    if os.path.exists(ex):
        tiff = tiff_from(ex)
        if len(tiff) <= MAX_PICTURE:
            write("picture", "ex.tiff", tiff)


def scripts():
    write("input_script", "demo-run.txt", read(os.path.join(ROOT, "desktop", "demo-run.txt")))
    write("input_script", "every-event.txt",
          b"# a tap and a pedal\n3 down 0 1100 68   # inside the pedal\n1 key 6\n3 move 0 1300.5 -2\n"
          b"4 up 0 1300 2\n5 cancel 1 10 10\n")
    write("input_script", "injected.txt",
          b"1 mouse down 640 400\n2 mouse move 650 400\n3 mouse up 650 400\n4 finger down 1 100 68\n"
          b"5 finger up 1 100 68\n6 key down Alt+Return\n7 key up Escape\n8 pad down a\n9 pad axis lefty 20000\n"
          b"10 window minimized\n11 window focus-gained\n12 resize 800 450\n")


def settings():
    def flushed(body):
        return body + b"#end %08x\n" % (zlib.crc32(body) & 0xffffffff)
    write("settings", "written", flushed(b"Rabbitkilled=-3\ncheerys=34\nsound=1\n"))
    write("settings", "empty", flushed(b""))
    write("settings", "cut-short", b"cheerys=3")
    write("settings", "old-format", b"cheerys=7\r\nsound=0\r\n")
    write("settings", "bad-lines", b"cheerys=12\nsound\nmusic=twelve\n=5\nlevel=99999999999999\n")


if __name__ == "__main__":
    tmx()
    plists()
    pictures()
    scripts()
    settings()
    for target in sorted(os.listdir(CORPUS)):
        d = os.path.join(CORPUS, target)
        files = os.listdir(d)
        print("%-13s %3d seeds %7d bytes" % (target, len(files), sum(os.path.getsize(os.path.join(d, f)) for f in files)))
