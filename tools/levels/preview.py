#!/usr/bin/python3
"""Draws a preview of a chunk map (tiles, ground lines and every object's sprite) as a PNG, to
check a level by eye. Usage: preview.py ASSETS_DIR CHUNK X_FROM X_TO OUT_PNG"""

import os
import re
import subprocess
import sys
import tempfile
import base64
import xml.etree.ElementTree as ET
import functools

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_levels as cl  # noqa: E402

SPRITES = {  # group: (picture or (sheet, frame), anchor x, anchor y)
    "rabbits": (("rabbit", "41.png"), 0.5, 0), "fire": (("fires", "21.png"), 0.5, 0),
    "firestick": (("fires", "25.png"), 0.5, 0), "birds": (("bird", "31.png"), 0.5, 0),
    "spikes": ("spikes.png", 0.5, 0), "coins": ("coin.png", 0.5, 0.5), "jumptrue": ("spikes.png", 0.5, 0),
}


@functools.lru_cache(None)
def data_uri(path):
    with open(path, "rb") as f:
        return "data:image/png;base64," + base64.b64encode(f.read()).decode()


def frame_rect(assets, sheet, frame):
    text = open(os.path.join(assets, f"{sheet}.plist")).read()
    m = re.search(re.escape(f"<key>{frame}</key>") + r"\s*<dict>\s*<key>frame</key>\s*<string>([^<]+)", text)
    return [int(v) for v in re.findall(r"\d+", m.group(1))]


def image(assets, pic, x, y_up, ax, ay, opacity=1.0):
    if isinstance(pic, tuple):
        fx, fy, w, h = frame_rect(assets, *pic)
        href, vb = os.path.join(assets, f"{pic[0]}.png"), f"{fx} {fy} {w} {h}"
        tw, th = cl.png_size(href)
        inner = f'<image href="{data_uri(href)}" x="0" y="0" width="{tw}" height="{th}"/>'
    else:
        href = os.path.join(assets, pic)
        w, h = cl.png_size(href)
        vb = f"0 0 {w} {h}"
        inner = f'<image href="{data_uri(href)}" x="0" y="0" width="{w}" height="{h}"/>'
    left, top = x - ax * w, 768 - (y_up + (1 - ay) * h)
    return f'<svg x="{left}" y="{top}" width="{w}" height="{h}" viewBox="{vb}" opacity="{opacity}">{inner}</svg>'


def main(assets, chunk, x0, x1, out):
    assets = os.path.abspath(assets)
    _, _, layers, groups = cl.read_map(os.path.join(assets, f"platform{chunk}.tmx"))
    width = x1 - x0
    body = [f'<rect x="{x0}" y="0" width="{width}" height="768" fill="#bfe9f7"/>']
    for k in range(x0 // 1280, x1 // 1280 + 1):
        for bg in ["bg1", "bg2", "bg3", "bg4", "bg5", ["bg6", "bg7", "bg8"][k % 3]]:
            uri = data_uri(os.path.join(assets, bg + ".png"))
            body.append(f'<image href="{uri}" x="{k * 1280}" y="48" width="1280" height="720"/>')
    tileset = ET.parse(os.path.join(assets, f"platform{chunk}.tmx")).getroot().find("tileset/image").get("source")
    tiles_uri = data_uri(os.path.join(assets, tileset))
    for rows in layers.values():
        for r, row in enumerate(rows):
            for c, gid in enumerate(row):
                if gid and x0 - 64 <= c * 64 <= x1:
                    t = gid - 1
                    body.append(f'<svg x="{c * 64}" y="{r * 64}" width="64" height="64" viewBox="{(t % 8) * 64} {(t // 8) * 64} 64 64">'
                                f'<image href="{tiles_uri}" width="512" height="128"/></svg>')
    for g in ("collisionlayer", "sticklayer", "upper"):
        colour = {"collisionlayer": "#ff00ff", "sticklayer": "#00ffff", "upper": "#ffff00"}[g]
        for o in groups[g]:
            body.append(f'<rect x="{o["x"]}" y="{768 - o["y"] - 3}" width="{o["width"]}" height="6" fill="{colour}" opacity="0.6"/>')
    for g, (pic, ax, ay) in SPRITES.items():
        for o in groups[g]:
            body.append(image(assets, pic, o["x"], o["y"], ax, ay, 0.35 if g == "jumptrue" else 1))
    heart = cl.HEARTS[chunk]
    body.append(image(assets, "heart1.png", heart[0], heart[1], 0, 0))
    if x0 < 500 < x1:
        body.append(image(assets, "hero.png", 500, 128, 0.5, 0))
    svg = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width // 2}" height="384" viewBox="{x0} 0 {width} 768">'
           + "\n".join(body) + "</svg>")
    with tempfile.NamedTemporaryFile("w", suffix=".svg", delete=False) as f:
        f.write(svg)
    subprocess.run(["rsvg-convert", f.name, "-o", out], check=True)
    os.unlink(f.name)


if __name__ == "__main__":
    main(sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4]), sys.argv[5])
