#!/usr/bin/python3
"""Checks that the Tiled editor reads our chunk maps as we wrote them: exports each map to JSON
with the real `tiled` and compares the layers, the ten object groups and every object's name,
x, y, width and height with our own reading of the TMX file.

Exits 77 (skipped) when tiled is not installed, 0 when everything matches, 1 otherwise.
Usage: check_tiled.py ASSETS_DIR
"""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from check_report import report  # noqa: E402

SKIP = 77


def ours(path):
    root = ET.parse(path).getroot()
    layers = [l.get("name") for l in root.findall("layer")]
    groups = {}
    for og in root.findall("objectgroup"):
        groups[og.get("name")] = [(o.get("name"), float(o.get("x", 0)), float(o.get("y", 0)),
                                   float(o.get("width", 0)), float(o.get("height", 0))) for o in og.findall("object")]
    return (int(root.get("width")), int(root.get("height"))), layers, groups


def theirs(path):
    with open(path) as f:
        d = json.load(f)
    layers = [l["name"] for l in d["layers"] if l["type"] == "tilelayer"]
    groups = {l["name"]: [(o["name"], float(o["x"]), float(o["y"]), float(o.get("width", 0)), float(o.get("height", 0)))
                          for o in l["objects"]] for l in d["layers"] if l["type"] == "objectgroup"}
    tiles = [l for l in d["layers"] if l["type"] == "tilelayer"]
    return (d["width"], d["height"]), layers, groups, tiles


def main():
    assets = sys.argv[1]
    tiled = shutil.which("tiled")
    if not tiled:
        print("tiled is not installed: skipped")
        return SKIP
    env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
    problems = []
    with tempfile.TemporaryDirectory() as tmp:
        env.setdefault("XDG_RUNTIME_DIR", tmp)
        env["TMPDIR"] = tmp  # tiled's single-instance lock file goes there, not into /tmp for good
        for k in range(1, 5):
            tmx = os.path.join(assets, f"platform{k}.tmx")
            out = os.path.join(tmp, f"platform{k}.json")
            r = subprocess.run([tiled, "--export-map", "json", tmx, out], env=env, capture_output=True, text=True,
                               timeout=120)
            if r.returncode != 0 or not os.path.exists(out):
                problems.append(f"platform{k}.tmx: tiled could not export it: {r.stderr.strip()[:300]}")
                continue
            size, layers, groups = ours(tmx)
            t_size, t_layers, t_groups, t_tiles = theirs(out)
            if size != t_size:
                problems.append(f"platform{k}.tmx: tiled reads size {t_size}, we wrote {size}")
            if layers != t_layers:
                problems.append(f"platform{k}.tmx: tiled reads tile layers {t_layers}, we wrote {layers}")
            for tl in t_tiles:
                if len(tl.get("data", [])) != size[0] * size[1]:
                    problems.append(f"platform{k}.tmx: tiled reads {len(tl.get('data', []))} tiles in {tl['name']}")
            for g, objs in groups.items():
                if t_groups.get(g) != objs:
                    problems.append(f"platform{k}.tmx: group {g}: tiled reads {str(t_groups.get(g))[:200]}, "
                                    f"we wrote {str(objs)[:200]}")
            if set(t_groups) != set(groups):
                problems.append(f"platform{k}.tmx: tiled reads groups {sorted(t_groups)}")
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
