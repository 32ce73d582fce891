#!/usr/bin/python3
"""Our sprite-sheet packer.

Packs frames (SVG drawings) on shelves into one sheet drawing, renders it to PNG with
rsvg-convert and writes the property list (format 2) that the engine's frame cache reads:
frames keyed by name, untrimmed, unrotated, with textureFileName naming the PNG.

Usage as a module: pack(name, [(frame_name, svg_text), ...], assets_dir, svg_dir).
"""

import os
import re
import subprocess
from xml.sax.saxutils import escape

PADDING = 2
MAX_WIDTH = 1024


def svg_size(svg_text):
    w = re.search(r'<svg[^>]*\bwidth="([\d.]+)"', svg_text)
    h = re.search(r'<svg[^>]*\bheight="([\d.]+)"', svg_text)
    return int(float(w.group(1))), int(float(h.group(1)))


def layout(sizes, max_width=MAX_WIDTH, padding=PADDING):
    """Shelf packing in the given order. Returns (positions, sheet_width, sheet_height)."""
    x = y = shelf_h = 0
    positions = []
    width = 0
    for w, h in sizes:
        if x > 0 and x + w > max_width:
            x, y, shelf_h = 0, y + shelf_h + padding, 0
        positions.append((x, y))
        x += w + padding
        shelf_h = max(shelf_h, h)
        width = max(width, x - padding)
    return positions, width, y + shelf_h


def inner(svg_text):
    return re.search(r"<svg[^>]*>(.*)</svg>", svg_text, re.S).group(1)


def plist(name, frames, size):
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           '<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">',
           '<plist version="1.0">', "    <dict>", "        <key>frames</key>", "        <dict>"]
    for fname, (x, y), (w, h) in frames:
        out += [f"            <key>{escape(fname)}</key>", "            <dict>",
                "                <key>frame</key>", f"                <string>{{{{{x},{y}}},{{{w},{h}}}}}</string>",
                "                <key>offset</key>", "                <string>{0,0}</string>",
                "                <key>rotated</key>", "                <false/>",
                "                <key>sourceColorRect</key>", f"                <string>{{{{0,0}},{{{w},{h}}}}}</string>",
                "                <key>sourceSize</key>", f"                <string>{{{w},{h}}}</string>",
                "            </dict>"]
    out += ["        </dict>", "        <key>metadata</key>", "        <dict>",
            "            <key>format</key>", "            <integer>2</integer>",
            "            <key>realTextureFileName</key>", f"            <string>{name}.png</string>",
            "            <key>size</key>", f"            <string>{{{size[0]},{size[1]}}}</string>",
            "            <key>textureFileName</key>", f"            <string>{name}.png</string>",
            "        </dict>", "    </dict>", "</plist>", ""]
    return "\n".join(out)


def pack(name, frames, assets_dir, svg_dir):
    sizes = [svg_size(s) for _, s in frames]
    positions, W, H = layout(sizes)
    body = []
    for (fname, s), (x, y), (w, h) in zip(frames, positions, sizes):
        vb = re.search(r'viewBox="([^"]+)"', s).group(1)
        body.append(f'<!-- {fname} -->\n<svg x="{x}" y="{y}" width="{w}" height="{h}" viewBox="{vb}">{inner(s)}</svg>')
    sheet = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}">\n'
             + "\n".join(body) + "\n</svg>\n")
    os.makedirs(svg_dir, exist_ok=True)
    svg_path = os.path.join(svg_dir, f"{name}.svg")
    with open(svg_path, "w") as f:
        f.write(sheet)
    subprocess.run(["rsvg-convert", svg_path, "-o", os.path.join(assets_dir, f"{name}.png")], check=True)
    with open(os.path.join(assets_dir, f"{name}.plist"), "w") as f:
        f.write(plist(name, [(fn, p, sz) for (fn, _), p, sz in zip(frames, positions, sizes)], (W, H)))
