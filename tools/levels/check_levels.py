#!/usr/bin/python3
"""Checks the four level chunk maps against the rules of a fair Kavaroo level.

Reads assets/platform1.tmx .. platform4.tmx with the standard library only, converts every
object to the game's bottom-left coordinates (y = map height - Tiled y - height) and checks the
map format, the ground, the gaps and bridges, the safe start, the heart, hazard spacing, ledges
and that the tiles show the ground where the ground lines are.

Usage: check_levels.py ASSETS_DIR      exit status 0 when every rule holds, 1 otherwise
"""

import base64
import os
import struct
import sys
import xml.etree.ElementTree as ET
import zlib

GROUPS = ["rabbits", "fire", "coins", "collisionlayer", "birds", "spikes", "upper", "sticklayer",
          "jumptrue", "firestick"]
MAP_W, MAP_H, TILE, COLS, ROWS = 38400, 768, 64, 600, 12
HEARTS = {1: (10240, 448), 2: (11520, 448), 3: (10624, 448), 4: (10624, 448)}
SAFE_START = 2000
JUMPABLE_GAP = 220
JUMP_RISE = 224
HERO_H = 140            # tallest hero picture
HERO_FOOT = 80          # foot box width
MIN_STICK = 384
MAX_STICK = 840
STICK_WINDOW = 96       # the range of safe stick lengths must be at least this wide
HAZARD_SPACING = 320
AFTER_GAP = 256
BEFORE_GAP = 160
RABBIT_WALK = 150       # a rabbit walks about this far towards the hero before they meet
BIRD_FLIGHT = 190       # and a bird flies this far (it wakes at the right edge, flying at 3 units a frame)
LEDGE_CLEAR = 320
# The chunks a run opens with (1 to 3) are a new player's first minutes: their first three
# obstacles are none of the kinds that leave only 7 to 9 frames to jump (fires, spikes: the
# fairness table measures them), and stand far enough apart to land and run between them: a
# jump covers about 400 units, so 640 leaves a second look before the next.
OPENING_CHUNKS = (1, 2, 3)
OPENING_OBSTACLES = 3
OPENING_ROOM = 640
OPENING_KINDS = ("rabbit", "bird", "gap")


def png_size(path):
    with open(path, "rb") as f:
        head = f.read(24)
    if head[:8] != b"\x89PNG\r\n\x1a\n" or head[12:16] != b"IHDR":
        raise ValueError(f"{path} is not a PNG")
    return struct.unpack(">II", head[16:24])


def read_map(path):
    """Returns (map attributes, tilesets, layers {name: rows}, groups {name: [objects]})."""
    root = ET.parse(path).getroot()
    tilesets = [ts for ts in root.findall("tileset")]
    layers = {}
    for layer in root.findall("layer"):
        data = layer.find("data")
        w, h = int(layer.get("width")), int(layer.get("height"))
        enc, comp = data.get("encoding"), data.get("compression")
        if enc == "csv":
            gids = [int(v) for v in data.text.replace("\n", "").split(",") if v.strip()]
        elif enc == "base64":
            raw = base64.b64decode(data.text.strip())
            if comp == "zlib":
                raw = zlib.decompress(raw)
            elif comp:
                raise ValueError(f"{path}: compression {comp} not checked here")
            gids = list(struct.unpack(f"<{len(raw) // 4}I", raw))
        else:
            raise ValueError(f"{path}: layer {layer.get('name')}: encoding {enc!r}")
        if len(gids) != w * h:
            raise ValueError(f"{path}: layer {layer.get('name')} has {len(gids)} tiles, not {w * h}")
        layers[layer.get("name")] = [[g & 0x0FFFFFFF for g in gids[r * w:(r + 1) * w]] for r in range(h)]
    groups = {}
    height = int(root.get("height")) * int(root.get("tileheight"))
    for og in root.findall("objectgroup"):
        objs = []
        for o in og.findall("object"):
            oh = float(o.get("height", 0))
            objs.append(dict(name=o.get("name"), x=int(float(o.get("x", 0))),
                             y=int(height - float(o.get("y", 0)) - oh),
                             width=int(float(o.get("width", 0))), height=oh,
                             point=o.find("point") is not None))
        groups[og.get("name")] = objs
    return root.attrib, tilesets, layers, groups


class Level:
    def __init__(self, k, path, assets):
        self.k = k
        self.problems = []
        self.attrs, self.tilesets, self.layers, self.groups = read_map(path)
        self.assets = assets

    def fail(self, msg):
        self.problems.append(f"platform{self.k}.tmx: {msg}")

    def objs(self, g):
        return self.groups.get(g, [])

    # ------------------------------------------------------------ helpers
    def lines(self):
        return sorted((o["x"], o["y"], o["width"]) for o in self.objs("collisionlayer"))

    def floor_lines(self):
        """Ground lines that are not the tops of ledges."""
        tops = {(u["x"], u["y"] + TILE, u["width"]) for u in self.objs("upper")}
        return [l for l in self.lines() if l not in tops]

    def ground_at(self, x):
        """Height of the floor at x (the highest floor line covering x), or None over a gap."""
        hs = [y for lx, y, w in self.floor_lines() if lx <= x <= lx + w]
        return max(hs) if hs else None

    def gaps(self):
        out, reach = [], 0
        for x, y, w in self.floor_lines():
            if x > reach:
                out.append((reach, x))
            reach = max(reach, x + w)
        if reach < MAP_W:
            out.append((reach, MAP_W))
        return out

    def hazards(self):
        """(x, kind) of everything that hurts, in order; rabbits counted where the hero meets them."""
        hz = [(o["x"] - RABBIT_WALK, "rabbit") for o in self.objs("rabbits")]
        hz += [(o["x"], "fire") for o in self.objs("fire")]
        hz += [(o["x"], "spikes") for o in self.objs("spikes")]
        hz += [(o["x"] - BIRD_FLIGHT, "bird") for o in self.objs("birds")]
        return sorted(hz)

    # ------------------------------------------------------------ rules
    def check_format(self):
        a = self.attrs
        want = dict(orientation="orthogonal", width=str(COLS), height=str(ROWS), tilewidth=str(TILE),
                    tileheight=str(TILE))
        for k, v in want.items():
            if a.get(k) != v:
                self.fail(f"map {k} is {a.get(k)!r}, not {v!r}")
        if a.get("infinite", "0") != "0":
            self.fail("map is infinite")
        if len(self.tilesets) != 1:
            self.fail(f"{len(self.tilesets)} tilesets, want one")
        for ts in self.tilesets:
            img = ts.find("image")
            if img is None:
                self.fail("tileset without an image (an external .tsx is not used by our maps)")
                continue
            src = os.path.join(self.assets, img.get("source"))
            if not os.path.exists(src):
                self.fail(f"tileset image {img.get('source')} missing")
                continue
            if png_size(src) != (int(img.get("width")), int(img.get("height"))):
                self.fail(f"tileset image {img.get('source')} is {png_size(src)}, map says "
                          f"{img.get('width')}x{img.get('height')}")
        if not self.layers:
            self.fail("no tile layer")

    def check_groups(self):
        for g in GROUPS:
            if g not in self.groups:
                self.fail(f"object group {g!r} missing")
                continue
            names = [o["name"] for o in self.groups[g]]
            if sorted(names, key=lambda n: int(n) if (n or "").isdigit() else -1) != [str(i) for i in range(1, len(names) + 1)]:
                self.fail(f"group {g!r}: objects are not named 1..{len(names)}: {names[:8]}")

    def check_ground(self):
        lines = self.lines()
        if not lines:
            self.fail("no ground lines")
            return
        first = min(lines)
        if first[0] != 0 or first[1] != 128:
            self.fail(f"ground starts at x {first[0]}, height {first[1]}; want x 0, height 128")
        last = max(lines, key=lambda l: l[0] + l[2])
        if last[0] + last[2] != MAP_W or last[1] != 128:
            self.fail(f"ground ends at x {last[0] + last[2]}, height {last[1]}; want x {MAP_W}, height 128")
        for x, y, w in lines:
            if x < 0 or x + w > MAP_W or w <= 0:
                self.fail(f"ground line at x {x} width {w} leaves the map")
        floor = self.floor_lines()
        for (x1, y1, w1), (x2, y2, w2) in zip(floor, floor[1:]):
            if x2 == x1 + w1 and y2 - y1 > 128:
                self.fail(f"step up of {y2 - y1} at x {x2} is higher than a jump can climb")

    def check_gaps(self):
        zones = [(o["x"], o["y"], o["width"]) for o in self.objs("sticklayer")]
        markers = [(o["x"], o["y"]) for o in self.objs("jumptrue")]
        firesticks = [(o["x"], o["y"]) for o in self.objs("firestick")]
        used_fs = set()
        for a, b in self.gaps():
            w = b - a
            h_l, h_r = self.ground_at(a), self.ground_at(b)
            if h_l is None or h_r is None:
                self.fail(f"gap {a}..{b} has no ground on one side")
                continue
            if w <= JUMPABLE_GAP:
                if h_r > h_l + 64:
                    self.fail(f"gap at {a}: the far side is {h_r - h_l} higher, too high to jump across")
                continue
            zone = [z for z in zones if z[0] + z[2] == a]
            if not zone:
                self.fail(f"gap {a}..{b} ({w} wide) has no stick zone ending at its edge")
                continue
            if zone[0][1] != h_l:
                self.fail(f"stick zone before {a} is at height {zone[0][1]}, the ground at {h_l}")
            if h_r != h_l:
                self.fail(f"bridge gap at {a}: far ground at {h_r}, near ground at {h_l}; a stick lies level")
            if not [m for m in markers if b + 6 <= m[0] <= b + 600 and m[1] == h_r]:
                self.fail(f"bridge gap at {a}: no jumptrue marker on the ground 6..600 beyond it")
            shortest = max(MIN_STICK, w - HERO_FOOT + 16)
            longest = MAX_STICK
            for i, (fx, fy) in enumerate(firesticks):
                if b <= fx <= a + MAX_STICK + 64:
                    used_fs.add(i)
                    if fy != h_r:
                        self.fail(f"fire stick at {fx} is not on the ground")
                    longest = min(longest, fx - 32 - a - 8)
            if longest - shortest < STICK_WINDOW:
                self.fail(f"bridge gap at {a} ({w} wide): safe stick lengths {shortest}..{longest} "
                          f"leave less than {STICK_WINDOW}")
            lo = zone[0][0] - 200
            hi = min([m[0] for m in markers if m[0] > b] or [b]) + 100
            for x, kind in self.hazards():
                if lo <= x <= hi:
                    self.fail(f"{kind} at {x} inside the bridge stretch {lo}..{hi} where jumping is off")
        for i, (fx, _) in enumerate(firesticks):
            if i not in used_fs:
                self.fail(f"fire stick at {fx} is not beside a bridge gap")
        for z in zones:
            if not [g for g in self.gaps() if g[0] == z[0] + z[2]]:
                self.fail(f"stick zone {z[0]}..{z[0] + z[2]} does not end at a gap's edge")

    def check_start(self):
        lines = self.lines()
        if not any(x == 0 and x + w >= SAFE_START and y == 128 for x, y, w in lines):
            self.fail(f"the first {SAFE_START} units are not one flat ground line at 128")
        for x, kind in self.hazards() + [(o["x"], "fire stick") for o in self.objs("firestick")]:
            if x < SAFE_START:
                self.fail(f"{kind} at {x} in the safe start")
        for g in ("sticklayer", "upper"):
            for o in self.objs(g):
                if o["x"] < SAFE_START:
                    self.fail(f"{g} at {o['x']} in the safe start")

    def check_heart(self):
        hx, hy = HEARTS[self.k]
        grounds = [self.ground_at(x) for x in range(hx - 48, hx + 149, 8)]
        if None in grounds:
            self.fail(f"no ground under the heart at {hx}")
            return
        g = max(grounds)
        if g + JUMP_RISE + HERO_H - 10 < hy or g >= hy:
            self.fail(f"the heart at ({hx}, {hy}) cannot be reached by a jump from ground {g}")
        for u in self.objs("upper"):
            if u["x"] < hx + 300 and u["x"] + u["width"] > hx - 200:
                self.fail(f"ledge at {u['x']} blocks the jump to the heart")
        for x, kind in self.hazards():
            if hx - 400 <= x <= hx + 500:
                self.fail(f"{kind} at {x} next to the heart")

    def check_placement(self):
        for g in ("rabbits", "fire", "spikes", "firestick", "jumptrue"):
            for o in self.objs(g):
                h = self.ground_at(o["x"])
                if h != o["y"]:
                    self.fail(f"{g} {o['name']} at ({o['x']}, {o['y']}) does not stand on the ground ({h})")
        for o in self.objs("birds"):
            h = self.ground_at(o["x"])
            if h is None or not 20 <= o["y"] - h <= 260:
                self.fail(f"bird {o['name']} at ({o['x']}, {o['y']}) flies {None if h is None else o['y'] - h} above ground")
        for o in self.objs("coins"):
            h = self.ground_at(o["x"])
            if h is not None and not 40 <= o["y"] - h <= JUMP_RISE + HERO_H:
                self.fail(f"coin {o['name']} at ({o['x']}, {o['y']}) is out of reach ({o['y'] - h} above ground)")

    def check_spacing(self):
        hz = self.hazards()
        for (x1, k1), (x2, k2) in zip(hz, hz[1:]):
            if x2 - x1 < HAZARD_SPACING:
                self.fail(f"{k1} at {x1} and {k2} at {x2} are closer than {HAZARD_SPACING}")
        for a, b in self.gaps():
            for x, kind in hz:
                if b <= x < b + AFTER_GAP or a - BEFORE_GAP < x <= a:
                    self.fail(f"{kind} at {x} too close to the gap {a}..{b}")

    def check_opening(self):
        if self.k not in OPENING_CHUNKS:
            return
        bridges = [o["x"] + o["width"] for o in self.objs("sticklayer")]
        jumped = [(a, "gap") for a, b in self.gaps() if b < MAP_W and a not in bridges]
        first = sorted(self.hazards() + jumped)[:OPENING_OBSTACLES]
        for x, kind in first:
            if kind not in OPENING_KINDS:
                self.fail(f"the opening has a {kind} at {x}: its first {OPENING_OBSTACLES} obstacles are "
                          f"{', '.join(OPENING_KINDS)}")
        for (x1, k1), (x2, k2) in zip(first, first[1:]):
            if x2 - x1 < OPENING_ROOM:
                self.fail(f"the opening's {k1} at {x1} and {k2} at {x2} are closer than {OPENING_ROOM}")

    def check_ledges(self):
        birds = [(o["x"], o["y"]) for o in self.objs("birds")]
        for u in self.objs("upper"):
            g = self.ground_at(u["x"] + u["width"] // 2)
            if g is None:
                self.fail(f"ledge at {u['x']} over a gap")
                continue
            if not g + 141 <= u["y"] <= g + JUMP_RISE + HERO_H - 20:
                self.fail(f"ledge at {u['x']}: underside {u['y'] - g} above ground; a jumping head must bump it "
                          f"and the bump must leave the hero above the ground")
            lo, hi = u["x"] - LEDGE_CLEAR, u["x"] + u["width"] + LEDGE_CLEAR
            for g2 in ("rabbits", "fire", "spikes"):
                for o in self.objs(g2):
                    if lo <= o["x"] <= hi:
                        self.fail(f"{g2} at {o['x']} under or beside the ledge at {u['x']}: it cannot be jumped there")
            for bx, by in birds:
                if lo <= bx <= hi and by - g < 60:
                    self.fail(f"low bird at {bx} under the ledge at {u['x']}")

    def check_tiles(self):
        layer = self.layers.get("ground") or next(iter(self.layers.values()), None)
        if layer is None:
            return
        def filled(c, r):
            return 0 <= r < ROWS and layer[r][c] != 0
        for x, y, w in self.floor_lines():
            if x % TILE or w % TILE or y % TILE:
                self.fail(f"ground line at {x} ({w} wide, height {y}) is off the tile grid")
                continue
            r = ROWS - y // TILE
            for c in range(x // TILE, (x + w) // TILE):
                if not filled(c, r) or filled(c, r - 1) and not self.is_ledge_cell(c, r - 1):
                    self.fail(f"tiles at column {c} do not show the ground top at {y}")
                    break
        for a, b in self.gaps():
            for c in range(a // TILE, b // TILE):
                if any(filled(c, r) for r in range(ROWS)):
                    self.fail(f"tiles in the gap {a}..{b} at column {c}")
                    break
        for u in self.objs("upper"):
            r = ROWS - (u["y"] + TILE) // TILE
            for c in range(u["x"] // TILE, (u["x"] + u["width"]) // TILE):
                if not filled(c, r):
                    self.fail(f"ledge at {u['x']} has no tile at column {c}")
                    break

    def is_ledge_cell(self, c, r):
        for u in self.objs("upper"):
            if u["x"] // TILE <= c < (u["x"] + u["width"]) // TILE and r == ROWS - (u["y"] + TILE) // TILE:
                return True
        return False

    def hazard_count(self):
        return len(self.hazards()) + len(self.objs("firestick"))

    def run(self):
        self.check_format()
        self.check_groups()
        if self.problems:
            return
        for rule in (self.check_ground, self.check_gaps, self.check_start, self.check_heart,
                     self.check_placement, self.check_spacing, self.check_opening, self.check_ledges,
                     self.check_tiles):
            rule()


def check(assets):
    problems, counts = [], {}
    for k in range(1, 5):
        path = os.path.join(assets, f"platform{k}.tmx")
        if not os.path.exists(path):
            problems.append(f"platform{k}.tmx missing")
            continue
        try:
            lv = Level(k, path, assets)
        except (ET.ParseError, ValueError, zlib.error) as e:
            problems.append(f"platform{k}.tmx: {e}")
            continue
        lv.run()
        problems += lv.problems
        counts[k] = lv.hazard_count()
    if len(counts) == 4:
        if not (counts[1] < min(counts[2], counts[3]) and counts[4] > max(counts[2], counts[3])):
            problems.append(f"difficulty: hazards per chunk {counts}; want 1 fewest, 4 most")
    return problems, counts


def main():
    assets = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..", "assets")
    problems, counts = check(assets)
    for p in problems:
        print(p)
    print(f"hazards per chunk: {counts}")
    print(f"{'FAILED' if problems else 'OK'}: {len(problems)} problems")
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
