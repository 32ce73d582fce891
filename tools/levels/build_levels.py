#!/usr/bin/python3
"""Builds the level chunk maps platform1.tmx .. platform4.tmx from the short level
descriptions chunk1.txt .. chunk4.txt beside this script.

A description is read from left to right; a cursor x starts at 0 and the ground at height 128.

    ground LEN [hHEIGHT] [: ITEM ; ITEM ...]   a stretch of ground (LEN may be "rest": up to 38400)
    gap WIDTH                                   a gap the hero jumps (keep it at 220 or less)
    bridge WIDTH [zone Z] [firestick D]         a wide gap crossed on the stick: the stick zone is
                                                the last Z units (default 448) of the ground before
                                                it, the jump comes back 192 units after it, and a
                                                fire stick may stand D units after the gap's start

Items are placed at an offset from the start of their stretch of ground:

    rabbit X | fire X | spikes X                standing on the ground
    bird X low|duck|high                        24 (jump it), 100 (duck under it) or 190 above ground
    coins X N [row|arc|high]                    N berries 64 apart
    ceiling X LEN                               a stone ledge, underside 192 above the ground

Lengths and heights are multiples of 64 (one tile). '#' starts a comment.
Usage: build_levels.py OUT_DIR
"""

import os
import random
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "art"))
from scenery import CHUNK_LOOKS, tileset_file  # noqa: E402  (each chunk's ground look)
TILE = 64
COLS, ROWS = 600, 12
MAP_W, MAP_H = COLS * TILE, ROWS * TILE
START_H = 128
BIRD_ALT = {"low": 24, "duck": 100, "high": 190}
CEILING_GAP = 192
GROUPS = ["rabbits", "fire", "coins", "collisionlayer", "birds", "spikes", "upper", "sticklayer",
          "jumptrue", "firestick"]
TILE_NAMES = ["grass", "grass_l", "grass_r", "grass_lr", "dirt", "dirt_l", "dirt_r", "dirt_lr",
              "stone_l", "stone", "stone_r", "stone_lr", "bush", "flowers", "mushroom", "fern"]
GID = {n: i + 1 for i, n in enumerate(TILE_NAMES)}
DECOR = ["bush", "flowers", "mushroom", "fern"]


class LevelError(Exception):
    pass


def tile_multiple(v, what, line_no):
    if v % TILE:
        raise LevelError(f"line {line_no}: {what} {v} is not a multiple of {TILE}")
    return v


def parse(text):
    """Returns the level as a dict of lists; positions in map units, y up from the bottom."""
    lv = {g: [] for g in GROUPS}
    lv["segments"] = []   # (x, width, height) of each stretch of ground
    lv["ceilings"] = []   # (x, width, underside)
    x, h = 0, START_H
    pending_bridge = None
    for no, raw in enumerate(text.splitlines(), 1):
        line = raw.split("#", 1)[0].strip()
        if not line:
            continue
        head, _, items = line.partition(":")
        words = head.split()
        cmd = words[0]
        if cmd == "ground":
            length = MAP_W - x if words[1] == "rest" else tile_multiple(int(words[1]), "length", no)
            for w in words[2:]:
                if w.startswith("h"):
                    h = tile_multiple(int(w[1:]), "height", no)
                else:
                    raise LevelError(f"line {no}: unknown word {w!r}")
            if length <= 0:
                raise LevelError(f"line {no}: ground of length {length}")
            seg_x = x
            lv["segments"].append((seg_x, length, h))
            lv["collisionlayer"].append((seg_x, h, length))
            if pending_bridge:
                gap_x, gap_w, fire_d = pending_bridge
                lv["jumptrue"].append((seg_x + 192, h))
                if fire_d is not None:
                    lv["firestick"].append((gap_x + fire_d, h))
                pending_bridge = None
            for item in filter(None, (i.strip() for i in items.split(";"))):
                add_item(lv, item.split(), seg_x, h, no)
            x += length
        elif cmd in ("gap", "bridge"):
            width = tile_multiple(int(words[1]), "gap", no)
            if not lv["segments"] or lv["segments"][-1][0] + lv["segments"][-1][1] != x:
                raise LevelError(f"line {no}: a gap must follow ground")
            if cmd == "bridge":
                opts = dict(zip(words[2::2], words[3::2]))
                zone = int(opts.get("zone", 448))
                fire_d = int(opts["firestick"]) if "firestick" in opts else None
                lv["sticklayer"].append((x - zone, h, zone))
                pending_bridge = (x, width, fire_d)
            x += width
        else:
            raise LevelError(f"line {no}: unknown command {cmd!r}")
    if pending_bridge:
        raise LevelError("a bridge must be followed by ground")
    if x != MAP_W:
        raise LevelError(f"the level is {x} long, not {MAP_W}")
    return lv


def add_item(lv, w, seg_x, h, no):
    kind = w[0]
    try:
        off = int(w[1])
    except (IndexError, ValueError):
        raise LevelError(f"line {no}: {kind} needs an offset")
    at = seg_x + off
    if kind == "rabbit":
        lv["rabbits"].append((at, h))
    elif kind == "fire":
        lv["fire"].append((at, h))
    elif kind == "spikes":
        lv["spikes"].append((at, h))
    elif kind == "bird":
        lv["birds"].append((at, h + BIRD_ALT[w[2] if len(w) > 2 else "high"]))
    elif kind == "coins":
        n = int(w[2])
        shape = w[3] if len(w) > 3 else "row"
        for i in range(n):
            if shape == "arc":
                import math
                y = h + 70 + round(130 * math.sin(math.pi * (i + 0.5) / n))
            elif shape == "high":
                y = h + 230
            else:
                y = h + 70
            lv["coins"].append((at + 64 * i, y))
    elif kind == "ceiling":
        length = tile_multiple(int(w[2]), "ceiling length", no)
        tile_multiple(at, "ceiling start", no)
        under = h + CEILING_GAP
        lv["ceilings"].append((at, length, under))
        lv["upper"].append((at, under, length))
        lv["collisionlayer"].append((at, under + TILE, length))
    else:
        raise LevelError(f"line {no}: unknown item {kind!r}")


# ---------------------------------------------------------------- tiles

def column_heights(lv):
    heights = [0] * COLS
    for x, w, h in lv["segments"]:
        for c in range(x // TILE, (x + w) // TILE):
            heights[c] = h
    return heights


def tile_layers(lv, seed):
    heights = column_heights(lv)
    ground = [[0] * COLS for _ in range(ROWS)]
    for c, h in enumerate(heights):
        if not h:
            continue
        left = heights[c - 1] if c > 0 else h
        right = heights[c + 1] if c + 1 < COLS else h
        for r in range(ROWS - h // TILE, ROWS):
            tile_top = (ROWS - r) * TILE
            le, re_ = left < tile_top, right < tile_top
            base = "grass" if tile_top == h else "dirt"
            ground[r][c] = GID[base + ("_lr" if le and re_ else "_l" if le else "_r" if re_ else "")]
    for x, w, under in lv["ceilings"]:
        r = ROWS - (under + TILE) // TILE
        c0, c1 = x // TILE, (x + w) // TILE
        for c in range(c0, c1):
            name = "stone_lr" if c1 - c0 == 1 else "stone_l" if c == c0 else "stone_r" if c == c1 - 1 else "stone"
            ground[r][c] = GID[name]
    # decoration on top of the ground, away from everything drawn behind the tiles and from edges
    decor = [[0] * COLS for _ in range(ROWS)]
    rng = random.Random(seed)
    keep_clear = [x for x, _ in lv["fire"] + lv["spikes"] + lv["firestick"] + lv["jumptrue"]]
    keep_clear += [x + w / 2 for x, w, _ in lv["ceilings"]]
    c = 3
    while c < COLS - 1:
        h = heights[c]
        cx = c * TILE + TILE / 2
        ok = (h and heights[c - 1] == h and heights[c + 1] == h and h // TILE < ROWS
              and all(abs(cx - k) > 192 for k in keep_clear)
              and not any(x - 64 <= cx <= x + w + 64 for x, w, _ in lv["ceilings"]))
        if ok:
            decor[ROWS - h // TILE - 1][c] = GID[rng.choice(DECOR)]
            c += rng.randint(4, 9)
        else:
            c += 1
    return ground, decor


# ---------------------------------------------------------------- TMX

def csv(rows):
    return ",\n".join(",".join(str(v) for v in row) for row in rows)


def tmx(lv, seed, look="jungle"):
    ground, decor = tile_layers(lv, seed)
    out = ['<?xml version="1.0" encoding="UTF-8"?>',
           f'<map version="1.8" tiledversion="1.8.2" orientation="orthogonal" renderorder="right-down" '
           f'width="{COLS}" height="{ROWS}" tilewidth="{TILE}" tileheight="{TILE}" infinite="0" '
           f'nextlayerid="{len(GROUPS) + 3}" nextobjectid="NEXTID">',
           f' <tileset firstgid="1" name="{look}" tilewidth="{TILE}" tileheight="{TILE}" '
           f'tilecount="{len(TILE_NAMES)}" columns="8">',
           f'  <image source="{tileset_file(look)}" width="512" height="{TILE * 2}"/>',
           " </tileset>"]
    for lid, (name, rows) in enumerate([("ground", ground), ("decor", decor)], 1):
        out += [f' <layer id="{lid}" name="{name}" width="{COLS}" height="{ROWS}">',
                '  <data encoding="csv">', csv(rows), "</data>", " </layer>"]
    oid = 1
    for gid, group in enumerate(GROUPS, 3):
        out.append(f' <objectgroup id="{gid}" name="{group}">')
        for n, obj in enumerate(lv[group], 1):
            if group in ("collisionlayer", "sticklayer"):
                x, y, w = obj
                out.append(f'  <object id="{oid}" name="{n}" x="{x}" y="{MAP_H - y}" width="{w}" height="0"/>')
            elif group == "upper":
                x, y, w = obj
                out.append(f'  <object id="{oid}" name="{n}" x="{x}" y="{MAP_H - y - TILE}" width="{w}" height="{TILE}"/>')
            else:
                x, y = obj
                out.append(f'  <object id="{oid}" name="{n}" x="{x}" y="{MAP_H - y}">\n   <point/>\n  </object>')
            oid += 1
        out.append(" </objectgroup>")
    out.append("</map>\n")
    return "\n".join(out).replace("NEXTID", str(oid))


def build(out_dir, src_dir=HERE):
    for k in range(1, 5):
        with open(os.path.join(src_dir, f"chunk{k}.txt")) as f:
            try:
                lv = parse(f.read())
            except LevelError as e:
                raise SystemExit(f"chunk{k}.txt: {e}")
        with open(os.path.join(out_dir, f"platform{k}.tmx"), "w") as f:
            f.write(tmx(lv, 1000 + k, CHUNK_LOOKS[k - 1]))


if __name__ == "__main__":
    build(sys.argv[1])
