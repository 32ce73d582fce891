#!/usr/bin/python3
"""Draws every picture of the game: writes the SVG sources to tools/art/svg/ and renders each
to a PNG in the assets folder with rsvg-convert; packs the four sprite sheets.

Usage: draw.py ASSETS_DIR
"""

import os
import subprocess
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)
sys.path.insert(0, os.path.join(HERE, "..", "sheets"))

import figures as fig  # noqa: E402
import scenery as sc  # noqa: E402
import ui  # noqa: E402
from pack import pack  # noqa: E402

SVG_DIR = os.path.join(HERE, "svg")


def pictures():
    """File name in assets -> SVG text."""
    p = {}
    p["hero.png"] = fig.hero(fig.STAND)
    p["JumpFrame.png"] = fig.hero(fig.JUMP)
    p["hero_down.png"] = fig.hero_down()
    for i, pose in enumerate(fig.INTRO):
        p[f"taptotouch/{11 + i}.png"] = fig.hero(pose)
    for i, pose in enumerate(fig.DEATH):
        p[f"death/{2 + i}.png"] = fig.hero(pose)
    p["glow.png"] = fig.glow(150, 170)
    p["glow_down.png"] = fig.glow(160, 110)
    p["coin.png"] = fig.coin()
    p["spikes.png"] = fig.spikes()
    for i in range(4):
        p[f"heart{i + 1}.png"] = fig.heart(i)
    p["star-rabbit1.png"] = fig.stars(0)
    p["star-rabbit2.png"] = fig.stars(1)
    p["spark.png"] = fig.spark()
    p["line.png"] = stick(False)
    p["rope.png"] = stick(True)
    p["bg1.png"] = sc.bg1()
    p["bg2.png"] = sc.bg2()
    p["bg3.png"] = sc.bg3()
    p["bg4.png"] = sc.bg4()
    p["bg5.png"] = sc.bg5()
    for k in range(3):
        p[f"bg{6 + k}.png"] = sc.bg_near(k)
    p["bg9.png"] = sc.bg9()
    p["canopy.png"] = sc.canopy_roof()
    for look in sc.CHUNK_LOOKS:
        p[sc.tileset_file(look)] = sc.tileset(look)
    p["water.png"] = sc.water()
    p["base.png"] = sc.base_plank()
    p["obs.png"] = sc.trigger_post()
    p["1.png"] = sc.wake_strip()
    for name in ui.BUTTONS:
        p[name] = ui.button(name)
    p["glow1.png"] = ui.button_glow(0.7)
    p["glow2.png"] = ui.button_glow(1.0)
    p["milesbar.png"] = ui.milesbar()
    p["gifts_bar.png"] = ui.gifts_bar()
    p["blacklayer.png"] = ui.blacklayer()
    p["touch.png"] = ui.touch()
    p["popup.png"] = ui.popup()
    p["load.png"] = ui.load_mark()
    back = [p["bg1.png"], p["bg2.png"], p["bg3.png"], p["bg4.png"], p["bg5.png"]]
    p["Splash-screen.png"] = ui.splash(back, fig.hero(fig.INTRO[4]))
    p["homebg.png"] = ui.homebg(back + [p["bg6.png"]], fig.hero(fig.INTRO[6]))
    p["resultbg.png"] = ui.resultbg(back + [p["bg7.png"]], fig.hero(fig.DEATH[2]))
    p["Help_popup.png"] = ui.help_popup(fig.hero(fig.run_pose(1)), fig.coin(), fig.rabbit(0), ui.button("bridge.png"),
                                        fig.fire(0), fig.heart(0))
    return p


def stick(burnt):
    from svgkit import document, rect, path
    if burnt:
        return document(12, 30, [rect(1, 0, 10, 30, "#3a2a22"), path("M3,6 L9,10 M3,18 L9,22", "none", "#ff8a1f", 2)])
    return document(12, 30, [rect(1, 0, 10, 30, "#d9a65a"), rect(1, 0, 3, 30, "#f0c987"),
                             rect(9, 0, 2, 30, "#a8783a"), rect(1, 13, 10, 3, "#8a5a33")])


def sheets():
    return {
        "walk": [(f"{i + 1}.png", fig.hero(fig.run_pose(i))) for i in range(6)],
        "rabbit": [(f"{41 + i}.png", fig.rabbit(i)) for i in range(6)],
        "fires": [(f"{21 + i}.png", fig.fire(i)) for i in range(9)],
        "bird": [(f"{31 + i}.png", fig.bird(i)) for i in range(5)],
    }


def main(assets):
    for name, svg in sorted(pictures().items()):
        src = os.path.join(SVG_DIR, name[:-4] + ".svg")
        os.makedirs(os.path.dirname(src), exist_ok=True)
        with open(src, "w") as f:
            f.write(svg)
        out = os.path.join(assets, name)
        os.makedirs(os.path.dirname(out), exist_ok=True)
        subprocess.run(["rsvg-convert", src, "-o", out], check=True)
    for name, frames in sheets().items():
        pack(name, frames, assets, os.path.join(SVG_DIR, "sheets"))


if __name__ == "__main__":
    main(sys.argv[1])
