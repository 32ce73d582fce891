#!/usr/bin/env python3
"""Lays out the page folder: the page's own files (web/page/), the game the compiler wrote
(kavaroo.js, kavaroo.wasm, kavaroo.data), the same game built with SIMD128 (as kavaroo-simd.js
and kavaroo-simd.wasm, from the page/ folder of that build), the icons drawn from the hero of
assets/, and the service worker with the list of every file and a version made from their
contents.

usage: make_page.py PAGE_SOURCES ASSETS OUT_DIR SIMD_PAGE_DIR
"""
import hashlib
import json
import math
import shutil
import struct
import sys
import zlib
from pathlib import Path

PAGE_FILES = ["index.html", "page.js", "manifest.webmanifest"]
GAME_FILES = ["kavaroo.js", "kavaroo.wasm", "kavaroo.data"]
SIMD_FILES = {"kavaroo.js": "kavaroo-simd.js", "kavaroo.wasm": "kavaroo-simd.wasm"}
BACKGROUND = (30, 91, 44)  # the jungle green of the manifest's theme colour


def read_png(path):
    """8-bit RGB or RGBA, not interlaced (what tools/art writes): (width, height, rows of RGBA)."""
    data = Path(path).read_bytes()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        (length,) = struct.unpack(">I", data[pos:pos + 4])
        kind = data[pos + 4:pos + 8]
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
    width, height, depth, colour, _, _, interlace = header
    if depth != 8 or colour not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB or RGBA pictures without interlacing")
    channels = 4 if colour == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * channels
    rows, prev = [], bytearray(stride)
    for y in range(height):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - channels] if i >= channels else 0
            b = prev[i]
            c = prev[i - channels] if i >= channels else 0
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        prev = line
        if channels == 3:
            line = bytearray(b for px in range(width) for b in (*line[px * 3:px * 3 + 3], 255))
        rows.append(line)
    return width, height, rows


def write_png(path, size, pixels):
    raw = b"".join(b"\x00" + bytes(pixels[y * size * 4:(y + 1) * size * 4]) for y in range(size))

    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))

    Path(path).write_bytes(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)) +
                           chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def sample(picture, x, y):
    """The picture's colour at (x, y) in its pixels, bilinear, premultiplied by alpha."""
    width, height, rows = picture
    x0, y0 = math.floor(x - 0.5), math.floor(y - 0.5)
    fx, fy = x - 0.5 - x0, y - 0.5 - y0
    out = [0.0, 0.0, 0.0, 0.0]
    for dy, wy in ((0, 1 - fy), (1, fy)):
        for dx, wx in ((0, 1 - fx), (1, fx)):
            px, py = x0 + dx, y0 + dy
            if 0 <= px < width and 0 <= py < height and wx * wy > 0:
                r, g, b, a = rows[py][px * 4:px * 4 + 4]
                w = wx * wy * a / 255.0
                out[0] += r * w
                out[1] += g * w
                out[2] += b * w
                out[3] += w
    return out


def draw_icon(hero, size, fill, disc):
    """The hero standing on a green disc (or a square filling the icon, for maskable icons whose
    shape the phone cuts), `fill` of the icon's height."""
    width, height, _ = hero
    scale = size * fill / height
    left, top = (size - width * scale) / 2, (size - height * scale) / 2
    radius = size / 2
    pixels = bytearray(size * size * 4)
    for y in range(size):
        for x in range(size):
            if disc:
                # Coverage of the disc's edge over one pixel, for a smooth rim.
                d = math.hypot(x + 0.5 - radius, y + 0.5 - radius)
                base = max(0.0, min(1.0, radius - d + 0.5))
            else:
                base = 1.0
            r, g, b = (c * base for c in BACKGROUND)
            a = base
            sr, sg, sb, sa = sample(hero, (x + 0.5 - left) / scale, (y + 0.5 - top) / scale)
            r, g, b, a = sr + r * (1 - sa), sg + g * (1 - sa), sb + b * (1 - sa), sa + a * (1 - sa)
            i = (y * size + x) * 4
            if a > 0:
                pixels[i:i + 4] = bytes((round(min(255, r / a)), round(min(255, g / a)), round(min(255, b / a)),
                                         round(a * 255)))
    return pixels


def main():
    if len(sys.argv) != 5:
        sys.exit(__doc__)
    if not sys.argv[4]:
        sys.exit("make_page.py: no SIMD128 build given; scripts/web-build.sh builds both")
    sources, assets, out, simd = (Path(a) for a in sys.argv[1:])
    out.mkdir(parents=True, exist_ok=True)
    for name in PAGE_FILES:
        shutil.copyfile(sources / name, out / name)
    for name in GAME_FILES:
        if not (out / name).is_file():
            sys.exit(f"make_page.py: {out / name} is missing; build the page's program first")
    for name, target in SIMD_FILES.items():
        if not (simd / name).is_file():
            sys.exit(f"make_page.py: {simd / name} is missing; build the SIMD128 page's program first")
        shutil.copyfile(simd / name, out / target)
    # Both games read the one asset pack: the two builds must have packed the same files alike.
    if (simd / "kavaroo.data").read_bytes() != (out / "kavaroo.data").read_bytes():
        sys.exit(f"make_page.py: {simd / 'kavaroo.data'} differs from {out / 'kavaroo.data'}; rebuild both")

    hero = read_png(assets / "hero.png")
    icons = {"icon-192.png": (192, 0.78, True), "icon-512.png": (512, 0.78, True),
             "icon-maskable-512.png": (512, 0.6, False)}
    for name, (size, fill, disc) in icons.items():
        write_png(out / name, size, draw_icon(hero, size, fill, disc))

    files = PAGE_FILES + GAME_FILES + list(SIMD_FILES.values()) + list(icons)
    version = hashlib.sha256()
    for name in files:
        version.update(name.encode() + b"\0" + (out / name).read_bytes())
    worker = (sources / "sw.js").read_text()
    worker = worker.replace("const kVersion = 'dev';", f"const kVersion = '{version.hexdigest()[:16]}';")
    worker = worker.replace("const kFiles = [];", "const kFiles = " + json.dumps(files) + ";")
    (out / "sw.js").write_text(worker)
    print(f"page: {out} (version {version.hexdigest()[:16]})")


if __name__ == "__main__":
    main()
