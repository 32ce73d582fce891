#!/usr/bin/python3
"""Checks that the committed chunk maps are exactly what the level descriptions build, so an
edit to a description is never forgotten. Standard library only.

Usage: check_up_to_date.py ASSETS_DIR
"""

import filecmp
import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import build_levels  # noqa: E402


def main():
    assets = sys.argv[1]
    stale = []
    with tempfile.TemporaryDirectory() as tmp:
        build_levels.build(tmp)
        for k in range(1, 5):
            name = f"platform{k}.tmx"
            if not os.path.exists(os.path.join(assets, name)) or not filecmp.cmp(
                    os.path.join(tmp, name), os.path.join(assets, name), shallow=False):
                stale.append(name)
        # building twice gives the same bytes
        again = os.path.join(tmp, "again")
        os.mkdir(again)
        build_levels.build(again)
        unstable = [f"platform{k}.tmx" for k in range(1, 5)
                    if not filecmp.cmp(os.path.join(tmp, f"platform{k}.tmx"), os.path.join(again, f"platform{k}.tmx"),
                                       shallow=False)]
    for s in stale:
        print(f"{s} differs from what tools/levels builds: run tools/make-assets")
    for u in unstable:
        print(f"{u} changes from one build to the next")
    print(f"{'FAILED' if stale or unstable else 'OK'}: {len(stale) + len(unstable)} problems")
    return 1 if stale or unstable else 0


if __name__ == "__main__":
    sys.exit(main())
