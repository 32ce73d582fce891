#!/usr/bin/python3
"""Checks the pictures, sprite sheets, particle definition, sounds and fonts in the assets
folder: every file the game names exists, and the sizes that the game's collision boxes and
layout depend on hold. Standard library only (PNG sizes come from the IHDR chunk).

Usage: check_art.py ASSETS_DIR      exit status 0 when all holds, 1 otherwise
"""

import os
import re
import struct
import sys
import xml.etree.ElementTree as ET

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from check_report import report  # noqa: E402

HERO = (86, 106, 100, 140)     # about 96 wide, at most 140 tall
# name: (min width, max width, min height, max height)
SIZES = {
    "hero.png": HERO, "JumpFrame.png": HERO, "hero_down.png": (100, 120, 60, 90),
    "glow.png": (100, 220, 120, 240), "glow_down.png": (100, 220, 70, 160),
    "coin.png": (36, 48, 54, 66), "spikes.png": (54, 66, 44, 56),
    "star-rabbit1.png": (80, 100, 80, 100), "star-rabbit2.png": (80, 100, 80, 100),
    "line.png": (12, 12, 30, 30), "rope.png": (12, 12, 30, 30),
    "water.png": (2560, 2560, 129, 400), "base.png": (394, 394, 30, 30), "obs.png": (64, 64, 200, 200),
    "1.png": (8, 32, 720, 720), "blacklayer.png": (1280, 1280, 720, 720),
    "Splash-screen.png": (1280, 1280, 720, 720), "homebg.png": (1280, 1280, 720, 720),
    "resultbg.png": (1280, 1280, 720, 720), "Help_popup.png": (900, 1200, 560, 700),
    "forward.png": (110, 130, 110, 130), "play.png": (150, 260, 150, 260),
    "cross_button.png": (60, 120, 60, 120), "bridge.png": (90, 130, 90, 130),
    "popup.png": (200, 420, 100, 430), "touch.png": (200, 1280, 80, 720),
    "glow1.png": (100, 220, 100, 220), "glow2.png": (100, 220, 100, 220),
    "milesbar.png": (120, 400, 40, 120), "gifts_bar.png": (120, 400, 40, 120),
    "load.png": (60, 300, 60, 300), "spark.png": (8, 64, 8, 64),
    "canopy.png": (1280, 1280, 120, 480),
}
for i in range(1, 5):
    SIZES[f"heart{i}.png"] = (100, 100, 100, 100)
for i in range(1, 10):
    SIZES[f"bg{i}.png"] = (1280, 1280, 720, 720)
for i in range(11, 18):
    SIZES[f"taptotouch/{i}.png"] = HERO
for i in range(2, 6):
    SIZES[f"death/{i}.png"] = HERO
for b in ["jump.png", "down.png", "replay.png", "Leaderboard_Button.png", "share.png", "Achievement_Button.png",
          "on.png", "off.png", "help.png", "refresh.png", "home.png", "rate.png"]:
    SIZES[b] = (90, 140, 90, 140)

SHEETS = {  # sheet: (frame numbers, frame size range)
    "walk": (range(1, 7), HERO),
    "rabbit": (range(41, 47), (95, 115, 80, 100)),
    "fires": (range(21, 30), (56, 72, 72, 88)),
    "bird": (range(31, 36), (70, 90, 60, 80)),
}
SOUNDS = {"sound/Jungle_theme.mp3": (30, 120), "sound/jumponrabbit.mp3": (0.05, 3),
          "sound/berry_collect.mp3": (0.05, 3), "sound/fall.mp3": (0.05, 3), "sound/button_sound.mp3": (0.02, 1)}
FONTS = ["MidCaseBlackLine.ttf", "arial.ttf"]


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(33)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError("not a PNG")
    return struct.unpack(">II", head[16:24])


def png_chunks(path):
    with open(path, "rb") as f:
        data = f.read()
    pos, names = 8, []
    while pos + 8 <= len(data):
        length, name = struct.unpack(">I4s", data[pos:pos + 8])
        names.append(name.decode("latin-1"))
        pos += 12 + length
    return names


def within(size, rng):
    (w, h), (w0, w1, h0, h1) = size, rng
    return w0 <= w <= w1 and h0 <= h <= h1


BITRATES = [0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320]
RATES = [44100, 48000, 32000]


def mp3_seconds(path):
    """Duration of an MPEG-1 layer III file, counted frame by frame."""
    with open(path, "rb") as f:
        data = f.read()
    pos = 0
    if data[:3] == b"ID3":
        pos = 10 + ((data[6] << 21) | (data[7] << 14) | (data[8] << 7) | data[9])
    frames, rate = 0, 44100
    while pos + 4 <= len(data):
        b1, b2, b3 = data[pos + 1], data[pos + 2], data[pos + 3]
        if data[pos] != 0xFF or (b1 & 0xFE) != 0xFA:
            raise ValueError(f"no MPEG-1 layer III frame at byte {pos}")
        br, sr, pad = BITRATES[b2 >> 4], RATES[(b2 >> 2) & 3], (b2 >> 1) & 1
        if not br:
            raise ValueError("free bitrate frame")
        rate = sr
        pos += 144 * br * 1000 // sr + pad
        frames += 1
    return frames * 1152 / rate


def read_plist(path):
    def conv(e):
        if e.tag == "dict":
            kids = list(e)
            return {kids[i].text: conv(kids[i + 1]) for i in range(0, len(kids), 2)}
        if e.tag == "array":
            return [conv(k) for k in e]
        if e.tag in ("integer",):
            return int(e.text)
        if e.tag == "real":
            return float(e.text)
        if e.tag in ("true", "false"):
            return e.tag == "true"
        return e.text or ""
    return conv(ET.parse(path).getroot()[0])


def measure_each(assets, wanted, measure, errors, problems):
    """Yields (name, want, measured) for each (name, want) of `wanted` whose file is there and
    measures; a missing file or one that `measure` refuses with one of `errors` is a problem."""
    for name, want in wanted:
        path = os.path.join(assets, name)
        if not os.path.exists(path):
            problems.append(f"{name} missing")
            continue
        try:
            measured = measure(path)
        except errors as e:
            problems.append(f"{name}: {e}")
            continue
        yield name, want, measured


def check(assets):
    problems = []
    for name, rng, size in measure_each(assets, sorted(SIZES.items()), png_size, ValueError, problems):
        if not within(size, rng):
            problems.append(f"{name} is {size[0]}x{size[1]}, want {rng[0]}..{rng[1]} x {rng[2]}..{rng[3]}")
    hd = png_size(os.path.join(assets, "hero_down.png")) if os.path.exists(os.path.join(assets, "hero_down.png")) else None
    if hd and 128 + hd[1] >= 128 + 100:
        problems.append("hero_down.png is too tall to pass under a bird at ground + 100")
    for root, _, files in os.walk(assets):
        for f in files:
            if f.endswith(".png"):
                stamps = {"tIME"} & set(png_chunks(os.path.join(root, f)))
                if stamps:
                    problems.append(f"{os.path.relpath(os.path.join(root, f), assets)} carries a time stamp")
    for sheet, (numbers, rng) in SHEETS.items():
        plist, png = os.path.join(assets, f"{sheet}.plist"), os.path.join(assets, f"{sheet}.png")
        if not (os.path.exists(plist) and os.path.exists(png)):
            problems.append(f"sheet {sheet}: plist or png missing")
            continue
        d = read_plist(plist)
        meta, frames = d.get("metadata", {}), d.get("frames", {})
        if meta.get("textureFileName") != f"{sheet}.png" or meta.get("format") not in (2, 3):
            problems.append(f"sheet {sheet}: metadata {meta}")
        tw, th = png_size(png)
        for n in numbers:
            fr = frames.get(f"{n}.png")
            if fr is None:
                problems.append(f"sheet {sheet}: frame {n}.png missing")
                continue
            x, y, w, h = (int(float(v)) for v in re.findall(r"-?[\d.]+", fr["frame"]))
            if x < 0 or y < 0 or x + w > tw or y + h > th:
                problems.append(f"sheet {sheet}: frame {n}.png {fr['frame']} outside the {tw}x{th} texture")
            if not within((w, h), rng):
                problems.append(f"sheet {sheet}: frame {n}.png is {w}x{h}")
    pp = os.path.join(assets, "particle.plist")
    if os.path.exists(pp):
        p = read_plist(pp)
        if not (0 < p.get("duration", -1) <= 2):
            problems.append(f"particle.plist: duration {p.get('duration')} does not end by itself")
        if p.get("emitterType") != 0 or p.get("maxParticles", 0) <= 0:
            problems.append("particle.plist: want a gravity emitter with particles")
        if (p.get("blendFuncSource"), p.get("blendFuncDestination")) != (770, 1):
            problems.append("particle.plist: blend is not 770/1")
        tex = p.get("textureFileName", "")
        if not p.get("textureImageData") and not os.path.exists(os.path.join(assets, tex)):
            problems.append(f"particle.plist: texture {tex!r} missing")
    else:
        problems.append("particle.plist missing")
    for name, (lo, hi), secs in measure_each(assets, SOUNDS.items(), mp3_seconds, (ValueError, IndexError), problems):
        if not lo <= secs <= hi:
            problems.append(f"{name} lasts {secs:.2f} s, want {lo}..{hi}")
    for font in FONTS:
        path = os.path.join(assets, font)
        if not os.path.exists(path):
            problems.append(f"{font} missing")
            continue
        with open(path, "rb") as f:
            if f.read(4) not in (b"\x00\x01\x00\x00", b"true", b"OTTO"):
                problems.append(f"{font} is not a TrueType font")
        lic = os.path.join(assets, f"fonts-LICENSE-{font[:-4]}.txt")
        if not os.path.exists(lic):
            problems.append(f"{font}: licence file {os.path.basename(lic)} missing")
    return problems


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    problems = check(assets)
    return report(problems)


if __name__ == "__main__":
    sys.exit(main())
