"""Backgrounds, the level tileset, the water and the invisible helpers, drawn as SVG.

Background rows that scroll must join without a seam: every shape of a row that repeats every
P units is drawn at x, x - P and x + P, and wavy outlines are sums of sines with whole numbers of
waves per P. Rows 6, 7, 8 are three windows onto one 3840-wide strip, so they join in the order
6, 7, 8, 6, ...
"""

import math
import random

from svgkit import (OUTLINE, circle, document, ellipse, fmt, group, linear, path, periodic_profile,
                    polyline_d, radial, rect)

W, H = 1280, 720


def wrapped(items_at, period):
    """items_at(x_shift) -> list of elements; drawn three times for a seamless repeat."""
    out = []
    for k in (-1, 0, 1):
        out += items_at(k * period)
    return out


def filled_profile(pts, bottom=H):
    d = polyline_d(pts) + f" L{fmt(pts[-1][0])},{bottom} L{fmt(pts[0][0])},{bottom} Z"
    return d


def window(width, height, x0, body, defs=""):
    """A document that shows the part x0 .. x0 + width of a wider drawing."""
    head = (f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" '
            f'viewBox="{x0} 0 {width} {height}">\n')
    if defs:
        head += f"<defs>\n{defs}\n</defs>\n"
    return head + "\n".join(body) + "\n</svg>\n"


def bg1():
    defs = (linear("sky", [(0, "#4fc0f0", 1), (0.55, "#aee9f8", 1), (1, "#f3fbd2", 1)])
            + radial("sun", [(0, "#fffbe0", 1), (0.25, "#fff3a0", 0.9), (1, "#fff3a0", 0)]))
    body = [rect(0, 0, W, H, "url(#sky)"), circle(1010, 150, 170, "url(#sun)"),
            circle(1010, 150, 52, "#fff6b8")]
    return document(W, H, body, defs)


def cloud(x, y, s):
    parts = [ellipse(x, y, 70 * s, 26 * s, "#ffffff"), circle(x - 30 * s, y - 14 * s, 30 * s, "#ffffff"),
             circle(x + 12 * s, y - 24 * s, 38 * s, "#ffffff"), circle(x + 46 * s, y - 8 * s, 26 * s, "#ffffff")]
    return group(parts, opacity=0.85)


def bg2():
    """Far mountains and clouds; repeats every 1280."""
    rng = random.Random(2)
    clouds = [(rng.uniform(0, W), rng.uniform(70, 230), rng.uniform(0.6, 1.2)) for _ in range(6)]
    mountains = periodic_profile(W, 410, [(60, 2, 0.1), (38, 5, 0.35), (14, 11, 0.7)], 8, 0)
    mountains2 = periodic_profile(W, 450, [(40, 3, 0.6), (20, 7, 0.2)], 8, 0)

    def at(dx):
        items = [cloud(x + dx, y, s) for x, y, s in clouds]
        return items

    body = wrapped(at, W)
    body.append(path(filled_profile(mountains), "#9fc6dc", opacity=0.9))
    # snow-free soft ridges: a lighter line along the tops
    body.append(path(polyline_d(mountains), "none", "#c6e2ee", 4, opacity=0.8))
    body.append(path(filled_profile(mountains2), "#86b7cf", opacity=0.9))
    return document(W, H, body)


def bg3():
    hills = periodic_profile(W, 500, [(28, 2, 0.3), (16, 5, 0.05), (6, 13, 0.5)], 8)
    hills2 = periodic_profile(W, 540, [(22, 3, 0.8), (10, 8, 0.1)], 8)
    body = [path(filled_profile(hills), "#8fd39a"), path(filled_profile(hills2), "#78c487")]
    return document(W, H, body)


def canopy(base, amp, colour, seed, count, rmin, rmax, trunks=0, trunk_col="#3f7a45"):
    """A line of round tree crowns over a filled band, repeating every 1280."""
    rng = random.Random(seed)
    crowns = [(i * W / count + rng.uniform(-20, 20), rng.uniform(rmin, rmax)) for i in range(count)]
    prof = periodic_profile(W, base, [(amp, 3, 0.2), (amp * 0.5, 7, 0.6)], 8)

    def y_at(x):
        x %= W
        return base + amp * math.sin(2 * math.pi * (3 * x / W + 0.2)) + amp * 0.5 * math.sin(2 * math.pi * (7 * x / W + 0.6))

    palms = [(rng.uniform(0, W), rng.uniform(90, 150)) for _ in range(trunks)]

    def at(dx):
        items = []
        for x, r in crowns:
            items.append(circle(x + dx, y_at(x) - r * 0.4, r, colour))
        for x, h in palms:
            yb = y_at(x)
            items.append(path(f"M{fmt(x + dx)},{fmt(yb)} Q{fmt(x + dx + 10)},{fmt(yb - h / 2)} {fmt(x + dx + 4)},{fmt(yb - h)}",
                              "none", trunk_col, 9, stroke_linecap="round"))
            for a in (-150, -110, -70, -30, 10):
                t = math.radians(a)
                tx, ty = x + dx + 4 + 60 * math.cos(t), yb - h + 40 * math.sin(t) + 18
                items.append(path(f"M{fmt(x + dx + 4)},{fmt(yb - h)} Q{fmt((x + dx + 4 + tx) / 2)},{fmt(yb - h - 22)} {fmt(tx)},{fmt(ty)}",
                                  "none", colour, 12, stroke_linecap="round"))
        return items

    body = wrapped(at, W)
    body.append(path(filled_profile(prof), colour))
    return body


def bg4():
    return document(W, H, canopy(500, 14, "#67b56a", 4, 22, 34, 58, trunks=3, trunk_col="#67b56a"))


def bg5():
    body = canopy(560, 12, "#45995a", 5, 17, 40, 70, trunks=2, trunk_col="#45995a")
    return document(W, H, body, title="")


STRIP = 3 * W


def near_jungle_strip():
    """Everything of rows 6 to 8: trunks, vines, leaf clusters and the dark undergrowth."""
    rng = random.Random(6)
    trunks = []
    x = 60.0
    while x < STRIP - 40:
        trunks.append((x, rng.uniform(22, 40), rng.choice(["#7a5232", "#6a4628", "#83593a"])))
        x += rng.uniform(300, 520)
    leaves = [(rng.uniform(0, STRIP), rng.uniform(-10, 90), rng.uniform(40, 80)) for _ in range(26)]
    vines = [(rng.uniform(0, STRIP), rng.uniform(120, 320)) for _ in range(14)]
    ferns = [(rng.uniform(0, STRIP), rng.uniform(0.7, 1.3)) for _ in range(30)]
    under = periodic_profile(STRIP, 590, [(18, 9, 0.1), (10, 23, 0.4), (6, 41, 0.7)], 8)

    def at(dx):
        items = []
        for tx, tw, col in trunks:
            x0 = tx + dx
            items.append(path(f"M{fmt(x0 - tw/2)},{H} C{fmt(x0 - tw/2 + 8)},400 {fmt(x0 - tw/2 - 6)},200 {fmt(x0 - tw/3)},0 "
                              f"L{fmt(x0 + tw/3)},0 C{fmt(x0 + tw/2 + 6)},200 {fmt(x0 + tw/2 - 8)},400 {fmt(x0 + tw/2)},{H} Z",
                              col, OUTLINE, 2, opacity=0.95))
            items.append(path(f"M{fmt(x0 - tw/6)},{H} C{fmt(x0 - 2)},420 {fmt(x0 - tw/5)},220 {fmt(x0 - 4)},0",
                              "none", "#000000", 3, opacity=0.15))
        for vx, vl in vines:
            x0 = vx + dx
            items.append(path(f"M{fmt(x0)},0 Q{fmt(x0 + 24)},{fmt(vl / 2)} {fmt(x0 + 4)},{fmt(vl)}", "none", "#3b8a3a", 5,
                              stroke_linecap="round"))
            for k in range(1, 5):
                yy = vl * k / 5
                items.append(ellipse(x0 + 10 + 6 * math.sin(k), yy, 9, 5, "#4fa845", rot=30 * (-1) ** k))
        for lx, ly, r in leaves:
            x0 = lx + dx
            items.append(circle(x0, ly, r, "#2f7d3c", opacity=0.97))
            items.append(circle(x0 + r * 0.6, ly + r * 0.3, r * 0.7, "#3a9146", opacity=0.97))
        for fx, s in ferns:
            x0 = fx + dx
            for a in (-60, -30, 0, 30, 60):
                t = math.radians(a - 90)
                items.append(path(f"M{fmt(x0)},{H - 150} q{fmt(40 * s * math.cos(t))},{fmt(40 * s * math.sin(t) - 10)} "
                                  f"{fmt(70 * s * math.cos(t))},{fmt(70 * s * math.sin(t) + 20)}",
                                  "none", "#2c7a38", 9, stroke_linecap="round"))
        return items

    body = wrapped(at, STRIP)
    body.append(path(filled_profile(under), "#24612f"))
    body.append(rect(-W, 640, STRIP + 2 * W, 80, "#1b4a25"))
    return body


def bg_near(k):
    return window(W, H, k * W, near_jungle_strip())


def bg9():
    """Front foliage, nearer than the level: a fringe of leaves hanging from the top edge only.

    This row slides 1 unit a frame while the ground slides 10, so nothing of it may touch the
    ground line (it would seem to skate over the dirt); hanging from the canopy above the
    camera, its slow drift reads as depth. It is drawn over the distance and berry bars too,
    and every part of it passes over them as it scrolls, so nothing hangs lower than the top
    of the upper bar (38 units below the top edge): the counters stay readable.
    The rest of the picture stays transparent.
    """
    rng = random.Random(9)
    clumps = [(rng.uniform(0, W), rng.uniform(22, 34), rng.uniform(-30, 30)) for _ in range(34)]

    def leaf(x, y, a, size, colour):
        return ellipse(x, y, size * 0.45, size, colour, OUTLINE, 1.5, rot=a, opacity=0.97)

    def at(dx):
        items = []
        for x, length, a in clumps:
            x0 = x + dx
            items.append(ellipse(x0, length / 2 - 6, 14, length / 2 + 4, "#2a7a36", OUTLINE, 1.5, rot=a, opacity=0.96))
            items.append(path(f"M{fmt(x0)},-4 L{fmt(x0 + math.sin(math.radians(-a)) * length * 0.7)},{fmt(length * 0.7)}",
                              "none", "#1f5e29", 2, opacity=0.9))
            # a small leaf beside each clump, lighter, so the fringe is not one flat row
            side = 1 if a > 0 else -1
            items.append(leaf(x0 + side * 13, length * 0.45, side * 40, 9, "#3f9b45"))
        return items

    body = wrapped(at, W)
    body.append(rect(0, 0, W, 8, "#1f5e29", opacity=0.92))
    return document(W, H, body)


CANOPY_H = 360


def canopy_roof():
    """The jungle's roof above the top edge of the screen's design area, for screens taller
    than 16:9: crowns thinning out upwards against the sky, a dense dark mass at the bottom
    whose last band joins the front fringe's (bg9's) top band. Repeats every 1280.
    """
    rng = random.Random(10)
    far = [(i * W / 12 + rng.uniform(-30, 30), rng.uniform(140, 230), rng.uniform(70, 115)) for i in range(12)]
    mid = [(i * W / 17 + rng.uniform(-25, 25), rng.uniform(215, 290), rng.uniform(50, 85)) for i in range(17)]
    mass = periodic_profile(W, 300, [(16, 5, 0.3), (9, 13, 0.8)], 8)

    def far_at(dx):
        return [circle(x + dx, y, r, "#2a6e36") for x, y, r in far]

    def mid_at(dx):
        items = []
        for x, y, r in mid:
            items.append(circle(x + dx, y, r, "#2f7d3c", opacity=0.97))
            items.append(circle(x + dx + r * 0.5, y + r * 0.35, r * 0.65, "#3a9146", opacity=0.97))
        return items

    # no sky shows through below the far crowns' middles
    body = wrapped(far_at, W) + [rect(0, 210, W, CANOPY_H - 210, "#2a6e36")] + wrapped(mid_at, W)
    body.append(path(filled_profile(mass, CANOPY_H), "#24612f"))
    body.append(rect(0, CANOPY_H - 22, W, 22, "#1f5e29"))
    return document(W, CANOPY_H, body)


# ---------------------------------------------------------------- level tiles

T = 64
TILE_NAMES = [  # local tile id = index; the level generator uses these names
    "grass", "grass_l", "grass_r", "grass_lr", "dirt", "dirt_l", "dirt_r", "dirt_lr",
    "stone_l", "stone", "stone_r", "stone_lr", "bush", "flowers", "mushroom", "fern",
]
COLUMNS = 8


# Each chunk has a ground look of its own, in the same flat style with the same outline:
# the tileset of every look has the same 16 tiles in the same places (TILE_NAMES), so the
# level generator only picks the picture. Body patterns repeat every 64 units both ways, so
# tiles join without seams in any arrangement.
LOOKS = {
    # chunk 1: mossy jungle floor, brown earth with dark pebbles
    "jungle": dict(body="#9a6335", speck="#7d4c27", top="#5dbb3a", top_light="#7fd94e", top_style="moss",
                   body_style="specks", ledge="#a7a29a", ledge_dark="#8b857c", ledge_speck="#bdb8ae",
                   ledge_top="#5dbb3a", decor=["bush", "flowers", "mushroom", "fern"]),
    # chunk 2: rocky riverbank, grey banded rock under a rim of wet pebbles
    "river": dict(body="#8c8f93", speck="#6f7378", top="#b9c2c6", top_light="#dfe7ea", top_style="pebbles",
                  body_style="strata", ledge="#7d8a93", ledge_dark="#66717a", ledge_speck="#a3b0b8",
                  ledge_top="#9fb9c4", decor=["reeds", "rocks", "fern", "reeds"]),
    # chunk 3: old temple stones, carved sandstone blocks with a worn rim and moss in the joints
    "temple": dict(body="#d2a86a", speck="#b88d52", top="#e4c48c", top_light="#f3dcae", top_style="rim",
                   body_style="blocks", ledge="#c9a06a", ledge_dark="#a98450", ledge_speck="#e4c48c",
                   ledge_top="#6aa84f", decor=["pillar", "urn", "fern", "flowers"]),
    # chunk 4: mangrove roots, dark mud laced with roots under a mat of glossy leaves
    "mangrove": dict(body="#5e4632", speck="#8a6a48", top="#2f7d4a", top_light="#4fa86a", top_style="leaves",
                     body_style="roots", ledge="#7a5536", ledge_dark="#5f4029", ledge_speck="#9a714a",
                     ledge_top="#2f7d4a", decor=["roots", "sprout", "bush", "roots"]),
}
# The tileset picture of each chunk map (platform1.tmx to platform4.tmx).
CHUNK_LOOKS = ["jungle", "river", "temple", "mangrove"]


def tileset_file(look):
    return f"tiles_{look}.png"


def body_pattern(look, x0, x1, top):
    """The ground's inside between x0 and x1, one 64-unit period each way."""
    lk = LOOKS[look]
    style = lk["body_style"]
    items = [rect(x0, 0, x1 - x0, T, lk["body"])]
    inside = lambda px, r: x0 + r < px < x1 - r  # noqa: E731
    if style == "specks":
        spots = [(14, 46, 4), (44, 40, 3), (30, 56, 3)] if top else [(14, 40, 4), (44, 28, 3), (34, 54, 5), (54, 48, 3),
                                                                   (8, 18, 3)]
        items += [circle(px, py, r, lk["speck"]) for px, py, r in spots if inside(px, r)]
    elif style == "strata":
        # bands of rock that lean a little and meet themselves at the tile's edges
        for y in (26, 44, 60) if top else (10, 26, 44, 60):
            items.append(path(f"M{x0},{y} Q{fmt((x0 + x1) / 2)},{y - 5} {x1},{y}", "none", lk["speck"], 3))
        items += [ellipse(px, py, r * 1.6, r, "#a7abb0", OUTLINE, 1.5) for px, py, r in
                  ([(20, 36, 4), (48, 52, 3)] if top else [(20, 18, 4), (46, 36, 5), (12, 52, 3)]) if inside(px, r * 2)]
    elif style == "blocks":
        # two courses of blocks a tile, the lower one shifted by half a block
        joints = []
        for y0, shift in ((0, 0), (32, 16)):
            joints.append(path(f"M{x0},{y0 + 32} L{x1},{y0 + 32}", "none", lk["speck"], 3))
            for bx in range(shift, T + 1, 32):
                if x0 < bx < x1:
                    joints.append(path(f"M{bx},{y0 + (18 if top and y0 == 0 else 0)} L{bx},{y0 + 32}", "none",
                                       lk["speck"], 3))
        items += joints
        items += [path(f"M{fmt(px - 5)},{py} l4,-4 l4,5 l3,-3", "none", lk["speck"], 2) for px, py in
                  [(22, 48), (50, 20)] if inside(px, 8) and not (top and py < 24)]
        items += [circle(px, py, 3, "#6aa84f") for px, py in [(33, 62), (17, 31)] if inside(px, 3)]
    elif style == "roots":
        # arching roots that cross the tile edge at the same heights on both sides
        for d, w in [("M{a},22 C16,34 40,6 {b},22", 5), ("M{a},48 C20,60 42,36 {b},48", 6), ("M24,64 C30,52 28,40 36,30", 4)]:
            items.append(path(d.format(a=x0, b=x1), "none", lk["speck"], w, stroke_linecap="round"))
        items += [circle(px, py, 2.5, "#3f2f22") for px, py in [(12, 36), (50, 58), (44, 12)] if inside(px, 3)]
    return items


def top_edge(look, left, right):
    lk = LOOKS[look]
    style = lk["top_style"]
    gx0 = 0 if left else -2
    gx1 = T if right else T + 2
    items = []
    if style == "moss":
        scallops = " ".join(f"Q{fmt(x + 8)},{fmt(30)} {fmt(x + 16)},{fmt(20)}" for x in range(0, T, 16))
        items.append(path(f"M{gx0},20 L0,20 {scallops} L{gx1},20 L{gx1},4 L{gx0},4 Z", lk["top"]))
        items.append(rect(gx0, 0, gx1 - gx0, 7, lk["top_light"]))
    elif style == "pebbles":
        items.append(rect(gx0, 0, gx1 - gx0, 16, lk["top"]))
        for px, py, rx in [(8, 16, 9), (27, 18, 8), (46, 15, 10), (62, 17, 7), (-2, 17, 7)]:
            items.append(ellipse(px, py, rx, 5, lk["top"], OUTLINE, 2))
        items.append(rect(gx0, 0, gx1 - gx0, 6, lk["top_light"]))
        items += [ellipse(px, 10, 5, 2.5, "#ffffff", opacity=0.6) for px in (14, 44)]
    elif style == "rim":
        items.append(rect(gx0, 0, gx1 - gx0, 18, lk["top"]))
        items.append(path(f"M{gx0},18 L{gx1},18", "none", OUTLINE, 2.5))
        items.append(rect(gx0, 0, gx1 - gx0, 6, lk["top_light"]))
        for cx in (16, 48):  # carved rings along the rim
            items.append(circle(cx, 11, 4, "none", lk["speck"], 2))
        items.append(path("M0,1 Q10,8 22,3 Q34,-1 40,4", "none", "#6aa84f", 4, stroke_linecap="round"))
    elif style == "leaves":
        for x in range(-8, T + 8, 16):
            items.append(ellipse(x + 8, 13, 11, 8, lk["top"], OUTLINE, 2, rot=-18))
        items.append(rect(gx0, 0, gx1 - gx0, 8, lk["top"]))
        items.append(rect(gx0, 0, gx1 - gx0, 5, lk["top_light"]))
        items += [path(f"M{x + 2},12 L{x + 12},9", "none", lk["top_light"], 2) for x in (0, 16, 32, 48)]
    items.append(path(f"M{gx0},1 L{gx1},1", "none", OUTLINE, 2.5))
    if left:
        items.append(path("M0,1 Q-1,24 8,24", "none", OUTLINE, 2.5))
    if right:
        items.append(path(f"M{T},1 Q{T + 1},24 {T - 8},24", "none", OUTLINE, 2.5))
    return items


def tile_ground(look, top, left, right):
    x0 = 3 if left else 0
    x1 = T - 3 if right else T
    items = body_pattern(look, x0, x1, top)
    if left:
        items.append(path(f"M{x0},0 L{x0},{T}", "none", OUTLINE, 3))
    if right:
        items.append(path(f"M{x1},0 L{x1},{T}", "none", OUTLINE, 3))
    if top:
        items += top_edge(look, left, right)
    return items


def tile_stone(look, left, right):
    lk = LOOKS[look]
    x0 = 3 if left else 0
    x1 = T - 3 if right else T
    items = [rect(x0, 4, x1 - x0, T - 8, lk["ledge"], rx=8 if (left or right) else 0),
             rect(x0, 44, x1 - x0, 16, lk["ledge_dark"]),
             path(f"M{x0},4 L{x1},4", "none", OUTLINE, 2.5), path(f"M{x0},{T - 4} L{x1},{T - 4}", "none", OUTLINE, 2.5),
             rect(x0, 2, x1 - x0, 10, lk["ledge_top"]), circle(22, 30, 5, lk["ledge_speck"]),
             circle(46, 22, 3, lk["ledge_speck"])]
    if look == "temple":  # a carved lintel: a groove and a joint
        items += [path(f"M{x0},36 L{x1},36", "none", lk["ledge_dark"], 3), path("M32,12 L32,36", "none", lk["ledge_dark"], 3)]
    if look == "mangrove":  # a fallen trunk: bark lines
        items += [path(f"M{x0 + 4},{y} Q32,{y + 4} {x1 - 4},{y}", "none", lk["ledge_dark"], 2.5) for y in (20, 32)]
    if left:
        items.append(path(f"M{x0 + 6},4 Q{x0 - 2},4 {x0},16 L{x0},{T - 14} Q{x0},{T - 4} {x0 + 8},{T - 4}", "none", OUTLINE, 2.5))
    if right:
        items.append(path(f"M{x1 - 6},4 Q{x1 + 2},4 {x1},16 L{x1},{T - 14} Q{x1},{T - 4} {x1 - 8},{T - 4}", "none", OUTLINE, 2.5))
    return items


def tile_decor(kind):
    if kind == "bush":
        return [circle(18, 50, 16, "#3f9b45", OUTLINE, 2), circle(44, 48, 18, "#3f9b45", OUTLINE, 2),
                circle(31, 38, 18, "#4fb152", OUTLINE, 2), rect(2, 56, 60, 8, "#3f9b45"),
                circle(26, 34, 4, "#7fd94e")]
    if kind == "flowers":
        items = []
        for x, h, c in [(14, 30, "#ff6f91"), (30, 40, "#ffd23f"), (48, 28, "#ff6f91")]:
            items.append(path(f"M{x},64 Q{x + 4},{64 - h / 2} {x},{64 - h}", "none", "#3f8f3a", 3))
            items.append(circle(x, 64 - h, 6, c, OUTLINE, 1.5))
            items.append(circle(x, 64 - h, 2.2, "#fff6d0"))
        return items
    if kind == "mushroom":
        return [rect(26, 40, 12, 24, "#fff1d6", rx=4, stroke=OUTLINE, sw=2),
                path("M12,44 Q14,18 32,18 Q50,18 52,44 Z", "#e8443a", OUTLINE, 2),
                circle(24, 30, 4, "#ffffff"), circle(40, 27, 3, "#ffffff"), circle(34, 38, 2.5, "#ffffff")]
    if kind == "reeds":
        items = []
        for x, h, lean in [(16, 44, -4), (26, 56, 2), (38, 48, 6), (48, 36, -2)]:
            items.append(path(f"M{x},64 Q{x + lean / 2},{64 - h / 2} {x + lean},{64 - h}", "none", "#5f9a3a", 3))
            if h > 40:
                items.append(rect(x + lean - 3, 64 - h, 6, 14, "#8a5a33", rx=3, stroke=OUTLINE, sw=1.5))
        return items
    if kind == "rocks":
        return [ellipse(22, 54, 18, 11, "#9aa3a8", OUTLINE, 2), ellipse(44, 57, 13, 8, "#b9c2c6", OUTLINE, 2),
                ellipse(18, 50, 6, 3, "#dfe7ea", opacity=0.8)]
    if kind == "pillar":
        return [rect(18, 26, 28, 38, "#d2a86a", stroke=OUTLINE, sw=2), rect(14, 20, 36, 9, "#e4c48c", rx=2, stroke=OUTLINE, sw=2),
                path("M26,30 L26,62 M38,30 L38,62", "none", "#b88d52", 2.5),
                path("M14,20 L22,14 L30,20 L40,13 L50,20", "#e4c48c", OUTLINE, 2)]
    if kind == "urn":
        return [path("M20,64 Q12,44 24,34 L22,26 L42,26 L40,34 Q52,44 44,64 Z", "#c77b45", OUTLINE, 2),
                rect(20, 22, 24, 6, "#a35f33", rx=2, stroke=OUTLINE, sw=2), path("M18,48 Q32,54 46,48", "none", "#f3dcae", 2.5)]
    if kind == "roots":
        return [path("M4,64 C8,36 26,32 30,64", "none", "#7a5536", 6, stroke_linecap="round"),
                path("M26,64 C32,30 52,30 58,64", "none", "#6a4a30", 6, stroke_linecap="round"),
                path("M16,44 C24,28 40,26 46,40", "none", "#8a6a48", 4, stroke_linecap="round")]
    if kind == "sprout":
        return [path("M32,64 L32,30", "none", "#6a4a30", 4), ellipse(24, 30, 10, 5, "#4fa86a", OUTLINE, 1.5, rot=-25),
                ellipse(40, 26, 10, 5, "#2f7d4a", OUTLINE, 1.5, rot=25), ellipse(32, 20, 5, 9, "#4fa86a", OUTLINE, 1.5)]
    # fern
    items = []
    for a in (-50, -20, 10, 40):
        t = math.radians(a - 90)
        items.append(path(f"M32,64 q{fmt(20 * math.cos(t))},{fmt(20 * math.sin(t) - 8)} {fmt(34 * math.cos(t))},{fmt(34 * math.sin(t) + 8)}",
                          "none", "#2f8f3c", 6, stroke_linecap="round"))
    return items


def tileset(look="jungle"):
    """The 16 tiles of one look; the four decoration slots hold that look's own decorations."""
    tiles = []
    decor = iter(LOOKS[look]["decor"])
    for i, name in enumerate(TILE_NAMES):
        left = name.endswith("_l") or name.endswith("_lr")
        right = name.endswith("_r") or name.endswith("_lr")
        if name.startswith("grass"):
            items = tile_ground(look, True, left, right)
        elif name.startswith("dirt"):
            items = tile_ground(look, False, left, right)
        elif name.startswith("stone"):
            items = tile_stone(look, left, right)
        else:
            items = tile_decor(next(decor))
        x, y = (i % COLUMNS) * T, (i // COLUMNS) * T
        clip = f'<clipPath id="t{i}"><rect x="0" y="0" width="{T}" height="{T}"/></clipPath>'
        tiles.append(clip + group(items, transform=f"translate({x} {y})", clip_path=f"url(#t{i})"))
    rows = (len(TILE_NAMES) + COLUMNS - 1) // COLUMNS
    return document(COLUMNS * T, rows * T, tiles)


# ---------------------------------------------------------------- water and helpers

def water():
    WW, WH, surf = 2560, 160, 32
    defs = linear("w", [(0, "#56c8f0", 1), (1, "#1c6aa6", 1)])
    crest = periodic_profile(WW, surf, [(3, 40, 0.0), (1.5, 97, 0.3)], 4)
    body = [path(filled_profile(crest, WH), "url(#w)"),
            path(polyline_d(crest), "none", "#d8f6ff", 4, stroke_linecap="round")]
    rng = random.Random(12)
    for _ in range(60):
        x, y = rng.uniform(20, WW - 20), rng.uniform(surf + 16, WH - 10)
        body.append(path(f"M{fmt(x - 14)},{fmt(y)} q7,-4 14,0 q7,4 14,0", "none", "#9fe3fb", 2.5, opacity=0.7))
    for x in [180, 520, 930, 1300, 1710, 2080, 2420]:
        body.append(ellipse(x, surf + 2, 26, 8, "#4fb152", OUTLINE, 2))
        body.append(path(f"M{x},{surf + 2} L{x + 22},{surf - 2} L{x + 20},{surf + 6} Z", "#56c8f0"))
        if x % 3 == 0:
            body.append(circle(x - 8, surf - 2, 5, "#ff8fb1", OUTLINE, 1.5))
    return document(WW, WH, body)


def base_plank():
    return document(394, 30, [rect(1, 1, 392, 28, "#8a5a33", rx=6, stroke=OUTLINE, sw=2),
                              path("M10,15 L384,15", "none", "#6e4424", 2)])


def trigger_post():
    return document(64, 200, [rect(20, 0, 24, 200, "#c89b5a", rx=6, stroke=OUTLINE, sw=2),
                              rect(12, 20, 40, 20, "#e8443a", rx=4, stroke=OUTLINE, sw=2),
                              rect(12, 80, 40, 20, "#ffd23f", rx=4, stroke=OUTLINE, sw=2),
                              rect(12, 140, 40, 20, "#34b36a", rx=4, stroke=OUTLINE, sw=2)])


def wake_strip():
    # Only its box counts (enemies wake when they meet it); it stands just right of the design
    # area, in view on a wider screen, so it draws nothing.
    return document(16, 720, [rect(0, 0, 16, 720, "#ffffff", opacity=0)])
