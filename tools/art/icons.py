#!/usr/bin/python3
"""Draws the page's icons (the home screen's and the browser tab's): the standing hero on a
jungle-green disc, and a maskable one on a full square whose shape the phone cuts itself.
Writes the SVG sources to tools/art/svg/icons/ and renders each to a PNG in the page's folder.

Usage: icons.py PAGE_ICONS_DIR
"""

import os
import re
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

import figures as fig  # noqa: E402
import svgkit as s  # noqa: E402

SVG_DIR = os.path.join(HERE, "svg", "icons")
BACKGROUND = "#1e5b2c"  # the manifest's theme colour

# name -> (size in pixels, the hero's height as a part of the icon's, on a disc)
ICONS = {
    "icon-192.png": (192, 0.78, True),
    "icon-512.png": (512, 0.78, True),
    "icon-maskable-512.png": (512, 0.6, False),
}


def icon(size, fill, disc):
    hero = fig.hero(fig.STAND)
    width, height = (float(v) for v in re.match(r'<svg [^>]*width="([\d.]+)" height="([\d.]+)"', hero).groups())
    h = size * fill
    w = width * h / height
    # The hero's own drawing, nested at its place: its viewBox scales it.
    placed = hero.replace("<svg ", f'<svg x="{s.fmt((size - w) / 2)}" y="{s.fmt((size - h) / 2)}" '
                          f'width="{s.fmt(w)}" height="{s.fmt(h)}" ', 1)
    placed = re.sub(r' width="[\d.]+" height="[\d.]+" viewBox', " viewBox", placed, count=1)
    back = s.circle(size / 2, size / 2, size / 2, BACKGROUND) if disc else s.rect(0, 0, size, size, BACKGROUND)
    return s.document(size, size, [back, placed])


def main(out_dir):
    os.makedirs(SVG_DIR, exist_ok=True)
    os.makedirs(out_dir, exist_ok=True)
    for name, (size, fill, disc) in ICONS.items():
        src = os.path.join(SVG_DIR, name[:-4] + ".svg")
        with open(src, "w") as f:
            f.write(icon(size, fill, disc))
        subprocess.run(["rsvg-convert", src, "-o", os.path.join(out_dir, name)], check=True)


if __name__ == "__main__":
    main(sys.argv[1])
