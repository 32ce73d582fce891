"""The living things and pickups of Kavaroo, drawn as SVG.

The hero is a young kangaroo with a red scarf, facing right. Every hero picture is made from the
same parts (tail, legs, body, head, arms) placed by a pose, so a new pose is a few numbers.
Rabbits and birds face left (they come towards the hero).
"""

import math

from svgkit import (OUTLINE, circle, document, el, ellipse, fmt, group, linear, path, radial,
                    rect, star_points)

FUR = "#ef8f3a"
FUR_FAR = "#c96f27"
BELLY = "#fde0ad"
SCARF = "#e23c3c"
SCARF_DARK = "#a82424"
EAR_IN = "#f7b3a0"


def limb(start, end, lengths, width, colour, forward=True):
    """A two-bone limb from start to end, bent forward (towards +x) or back, with an outline."""
    (sx, sy), (ex, ey) = start, end
    l1, l2 = lengths
    dx, dy = ex - sx, ey - sy
    d = min(math.hypot(dx, dy), l1 + l2 - 0.01)
    d = max(d, abs(l1 - l2) + 0.01)
    base = math.atan2(dy, dx)
    a = math.acos((l1 * l1 + d * d - l2 * l2) / (2 * l1 * d))
    candidates = [(sx + l1 * math.cos(base + s * a), sy + l1 * math.sin(base + s * a)) for s in (1, -1)]
    candidates.sort(key=lambda p: p[0], reverse=forward)
    kx, ky = candidates[0]
    # the end point actually reached (the target may be out of reach)
    ang2 = math.atan2(ey - ky, ex - kx)
    fx, fy = kx + l2 * math.cos(ang2), ky + l2 * math.sin(ang2)
    d_ = f"M{fmt(sx)},{fmt(sy)} L{fmt(kx)},{fmt(ky)} L{fmt(fx)},{fmt(fy)}"
    return [
        path(d_, "none", OUTLINE, width + 4, stroke_linecap="round", stroke_linejoin="round"),
        path(d_, "none", colour, width, stroke_linecap="round", stroke_linejoin="round"),
    ], (fx, fy)


def eyes_at(x, y, kind, scale=1.0):
    s = scale
    if kind == "closed":
        return [path(f"M{fmt(x-5*s)},{fmt(y)} Q{fmt(x)},{fmt(y+4*s)} {fmt(x+5*s)},{fmt(y)}", "none", OUTLINE, 2.2,
                     stroke_linecap="round")]
    if kind == "x":
        k = 4.5 * s
        return [path(f"M{fmt(x-k)},{fmt(y-k)} L{fmt(x+k)},{fmt(y+k)} M{fmt(x+k)},{fmt(y-k)} L{fmt(x-k)},{fmt(y+k)}",
                     "none", OUTLINE, 2.6, stroke_linecap="round")]
    ry = 8.5 * s if kind == "wide" else 7 * s
    out = [ellipse(x, y, 6 * s, ry, "#ffffff", OUTLINE, 1.6)]
    pr = 2.6 * s if kind == "wide" else 3.4 * s
    out.append(circle(x + 1.8 * s, y + 0.5, pr, "#2b1a10"))
    out.append(circle(x + 2.8 * s, y - 1.6 * s, 1.2 * s, "#ffffff"))
    if kind == "determined":
        out.append(path(f"M{fmt(x-6*s)},{fmt(y-9*s)} L{fmt(x+7*s)},{fmt(y-6*s)}", "none", OUTLINE, 2.4,
                        stroke_linecap="round"))
    return out


def mouth_at(x, y, kind):
    if kind == "open":
        return [path(f"M{fmt(x-6)},{fmt(y-1)} Q{fmt(x)},{fmt(y+9)} {fmt(x+6)},{fmt(y-2)} Z", "#7a1f1f", OUTLINE, 1.6)]
    if kind == "o":
        return [ellipse(x, y + 2, 3.2, 4, "#7a1f1f", OUTLINE, 1.4)]
    if kind == "grin":
        return [path(f"M{fmt(x-7)},{fmt(y-2)} Q{fmt(x)},{fmt(y+7)} {fmt(x+7)},{fmt(y-3)} Q{fmt(x)},{fmt(y+1)} {fmt(x-7)},{fmt(y-2)} Z",
                     "#ffffff", OUTLINE, 1.6)]
    return [path(f"M{fmt(x-6)},{fmt(y-1)} Q{fmt(x)},{fmt(y+5)} {fmt(x+6)},{fmt(y-2)}", "none", OUTLINE, 2,
                 stroke_linecap="round")]


def dizzy_stars(cx, cy):
    out = []
    for i, (ox, oy, r) in enumerate([(-16, 0, 6), (2, -6, 7), (18, 1, 5)]):
        out.append(path(star_points(cx + ox, cy + oy, r, r * 0.45), "#ffd23f", OUTLINE, 1.2))
    return out


HERO_W, HERO_H = 96, 136


def hero(pose):
    """One hero picture, 96 x 136, feet on the bottom edge.

    pose keys: dy (body bob, +down), lean (deg), near/far foot (x, y), near/far hand (x, y),
    tail (deg), ears (deg), eyes, mouth, tilt (whole figure, deg, about the feet), stars."""
    p = dict(dy=0, lean=0, near_foot=(58, 131), far_foot=(40, 131), near_hand=(72, 86),
             far_hand=(66, 84), tail=0, ears=0, eyes="open", mouth="smile", tilt=0, stars=False)
    p.update(pose)
    dy = p["dy"]
    hip = (44, 102 + dy)
    shoulder = (58, 70 + dy)
    head_c = (60, 46 + dy)
    parts = []
    # far leg and arm, darker, behind the body
    leg, fpos = limb(hip, p["far_foot"], (19, 19), 11, FUR_FAR)
    parts += leg
    parts.append(ellipse(fpos[0] + 7, fpos[1] + 1, 13, 4.5, FUR_FAR, OUTLINE, 2, rot=-6))
    arm, hpos = limb((shoulder[0] - 4, shoulder[1] + 1), p["far_hand"], (11, 11), 7, FUR_FAR, forward=False)
    parts += arm
    parts.append(circle(hpos[0], hpos[1], 4, FUR_FAR, OUTLINE, 1.6))
    # tail
    t = math.radians(p["tail"])
    tip = (hip[0] - 30 * math.cos(t) - 2, hip[1] + 26 * math.cos(t) - 30 * math.sin(t))
    td = f"M{fmt(hip[0]-2)},{fmt(hip[1]-8)} Q{fmt(hip[0]-22)},{fmt(hip[1]+2)} {fmt(tip[0])},{fmt(tip[1])}"
    parts.append(path(td, "none", OUTLINE, 15, stroke_linecap="round"))
    parts.append(path(td, "none", FUR, 11, stroke_linecap="round"))
    # body
    body = [ellipse(49, 86 + dy, 21, 27, FUR, OUTLINE, 2.2),
            ellipse(56, 90 + dy, 12, 19, BELLY)]
    parts.append(group(body, transform=f"rotate({fmt(p['lean'])} 46 {fmt(102 + dy)})"))
    # near leg
    leg, fpos = limb(hip, p["near_foot"], (19, 19), 13, FUR)
    parts += leg
    parts.append(ellipse(fpos[0] + 8, fpos[1] + 1, 15, 5, FUR, OUTLINE, 2, rot=-6))
    parts.append(ellipse(44, 100 + dy, 13, 14, FUR, OUTLINE, 2))  # thigh
    # scarf
    parts.append(path(f"M{fmt(shoulder[0]-6)},{fmt(shoulder[1]-6)} q-14,2 -24,10 q8,-1 14,1 q-6,4 -8,9 q10,-6 20,-12 Z",
                      SCARF_DARK, OUTLINE, 1.6))
    parts.append(ellipse(shoulder[0] + 1, shoulder[1] - 5, 14, 5.5, SCARF, OUTLINE, 1.8, rot=-8))
    # head
    hx, hy = head_c
    ear_a = p["ears"]
    head = [
        ellipse(hx - 10, hy - 24, 5.5, 15, FUR_FAR, OUTLINE, 2, rot=-28 + ear_a),
        ellipse(hx - 2, hy - 26, 6.5, 16, FUR, OUTLINE, 2, rot=-12 + ear_a),
        ellipse(hx - 2, hy - 26, 3, 10, EAR_IN, rot=-12 + ear_a),
        circle(hx, hy, 18, FUR, OUTLINE, 2.2),
        ellipse(hx + 15, hy + 6, 13, 9.5, BELLY, OUTLINE, 2),
        ellipse(hx + 26, hy + 2, 4.5, 3.5, "#3a2010"),
        ellipse(hx - 3, hy + 8, 4, 3, "#f59a7a", opacity=0.7),
    ]
    head += eyes_at(hx + 5, hy - 5, p["eyes"])
    head += mouth_at(hx + 18, hy + 11, p["mouth"])
    parts.append(group(head))
    # near arm
    arm, hpos = limb(shoulder, p["near_hand"], (12, 12), 8, FUR, forward=False)
    parts += arm
    parts.append(circle(hpos[0], hpos[1], 4.5, FUR, OUTLINE, 1.6))
    if p["stars"]:
        parts += dizzy_stars(hx - 4, hy - 30)
    g = group(parts, transform=f"rotate({fmt(p['tilt'])} 48 134)" if p["tilt"] else None)
    return document(HERO_W, HERO_H, [g])


STAND = dict()
JUMP = dict(dy=-6, lean=12, near_foot=(28, 126), far_foot=(22, 120), near_hand=(80, 58),
            far_hand=(74, 56), tail=-25, ears=-25, mouth="open")


def run_pose(i, n=6):
    ph = 2 * math.pi * i / n
    return dict(
        dy=-4 * abs(math.sin(ph)), lean=8,
        near_foot=(50 + 20 * math.cos(ph), 131 - max(0.0, 12 * math.sin(ph))),
        far_foot=(46 - 20 * math.cos(ph), 131 - max(0.0, -12 * math.sin(ph))),
        near_hand=(70 - 10 * math.cos(ph), 84 - 4 * math.sin(ph)),
        far_hand=(66 + 10 * math.cos(ph), 84 + 4 * math.sin(ph)),
        tail=10 * math.sin(ph) - 8, ears=-10 - 6 * math.sin(ph))


INTRO = [  # taptotouch/11 .. 17: waking up, a stretch, a wave, ready to go
    dict(dy=10, eyes="closed", ears=35, near_hand=(66, 96), far_hand=(60, 96), tail=10,
         near_foot=(52, 131), far_foot=(38, 131), mouth="smile"),
    dict(dy=7, eyes="open", ears=15, near_hand=(66, 94), far_hand=(60, 94), tail=5),
    dict(dy=-2, eyes="closed", ears=-5, near_hand=(66, 22), far_hand=(56, 24), mouth="open"),
    dict(eyes="open", near_hand=(82, 30), mouth="smile"),
    dict(eyes="open", near_hand=(90, 40), mouth="grin"),
    dict(dy=8, lean=14, eyes="determined", near_hand=(74, 90), far_hand=(68, 92), ears=-15,
         near_foot=(60, 131), far_foot=(34, 131), mouth="smile"),
    dict(dy=2, lean=8, eyes="determined", near_hand=(78, 80), far_hand=(72, 80), ears=-10,
         near_foot=(60, 131), far_foot=(36, 131), mouth="grin"),
]

DEATH = [  # death/2 .. 5: surprise, then dizzy and tipping over
    dict(eyes="wide", mouth="o", ears=-5, near_hand=(84, 50), far_hand=(30, 52)),
    dict(eyes="x", mouth="o", tilt=-10, near_hand=(84, 60), far_hand=(32, 62), ears=10),
    dict(eyes="x", mouth="o", tilt=-20, stars=True, near_hand=(80, 74), far_hand=(36, 70), ears=25),
    dict(dy=6, eyes="x", mouth="open", tilt=-30, stars=True, near_hand=(76, 92), far_hand=(40, 90),
         ears=40, near_foot=(64, 128), far_foot=(52, 126)),
]


def hero_down():
    """The ducking hero, 110 x 80: flat on its belly-run, ears laid back."""
    W, H = 110, 80
    parts = []
    arm, hp = limb((70, 60), (60, 74), (8, 8), 7, FUR_FAR, forward=False)
    parts += arm
    parts.append(ellipse(36, 73, 14, 4.5, FUR_FAR, OUTLINE, 2))
    td = "M26,52 Q10,54 3,72"
    parts.append(path(td, "none", OUTLINE, 14, stroke_linecap="round"))
    parts.append(path(td, "none", FUR, 10, stroke_linecap="round"))
    parts.append(ellipse(52, 56, 32, 17, FUR, OUTLINE, 2.2, rot=-4))
    parts.append(ellipse(58, 63, 20, 8, BELLY))
    parts.append(ellipse(38, 60, 15, 12, FUR, OUTLINE, 2))
    parts.append(ellipse(48, 74, 16, 5, FUR, OUTLINE, 2))
    parts.append(ellipse(70, 42, 18, 5, FUR_FAR, OUTLINE, 2, rot=-6))
    parts.append(ellipse(72, 38, 18, 5.5, FUR, OUTLINE, 2, rot=-12))
    parts.append(ellipse(72, 38, 11, 2.6, EAR_IN, rot=-12))
    parts.append(path("M78,44 q-16,2 -26,8 q8,0 12,2 q-5,3 -7,7 q10,-5 22,-11 Z", SCARF_DARK, OUTLINE, 1.6))
    parts.append(circle(88, 48, 16, FUR, OUTLINE, 2.2))
    parts.append(ellipse(99, 55, 9.5, 8, BELLY, OUTLINE, 2))
    parts.append(ellipse(106, 51, 3.5, 3, "#3a2010"))
    parts += eyes_at(92, 43, "determined", 0.9)
    parts += mouth_at(100, 60, "smile")
    arm, hp = limb((82, 62), (96, 74), (9, 9), 7, FUR, forward=False)
    parts += arm
    parts.append(circle(hp[0], hp[1], 4, FUR, OUTLINE, 1.6))
    return document(W, H, parts)


# ---------------------------------------------------------------- the heart's glow

def glow(width, height):
    defs = radial("g", [(0, "#fff6b0", 0.85), (0.45, "#ffd23f", 0.55), (0.8, "#ff7eb6", 0.22), (1, "#ff7eb6", 0)])
    return document(width, height, [ellipse(width / 2, height / 2, width / 2, height / 2, "url(#g)")], defs)


# ---------------------------------------------------------------- rabbits (facing left)

RABBIT = "#9d88c9"
RABBIT_DARK = "#7b66a8"


def rabbit(i, n=6):
    W, H = 105, 90
    ph = 2 * math.pi * i / n
    lift = 7 * max(0.0, math.sin(ph))
    stretch = 1 + 0.06 * math.sin(ph)
    ear = 12 * math.sin(ph + 0.6)
    by = 60 - lift
    parts = [
        ellipse(78, 84, 16, 5.5, RABBIT_DARK, OUTLINE, 2, rot=4 * math.sin(ph)),   # far hind foot
        ellipse(88, by - 4, 8, 8, "#ffffff", OUTLINE, 1.8),                         # tail puff
        ellipse(62, by, 27 * stretch, 20 / stretch, RABBIT, OUTLINE, 2.2, rot=-6),
        ellipse(54, by + 6, 14, 11, "#ece4fa"),
        ellipse(74, by + 8, 14, 12, RABBIT, OUTLINE, 2),                            # haunch
        ellipse(72, 85 - lift * 0.2, 17, 5.5, RABBIT, OUTLINE, 2),                  # hind foot
        ellipse(42, 85 - lift * 0.6, 8, 4.5, RABBIT, OUTLINE, 1.8),                 # front paws
        ellipse(34, 84 - lift * 0.3, 7, 4.5, RABBIT_DARK, OUTLINE, 1.8),
    ]
    hx, hy = 32, by - 14
    parts += [
        ellipse(hx + 10, hy - 22, 5.5, 16, RABBIT_DARK, OUTLINE, 2, rot=18 + ear),
        ellipse(hx + 2, hy - 23, 6.5, 17, RABBIT, OUTLINE, 2, rot=4 + ear),
        ellipse(hx + 2, hy - 23, 3, 11, "#f6b6cf", rot=4 + ear),
        circle(hx, hy, 16, RABBIT, OUTLINE, 2.2),
        ellipse(hx - 11, hy + 5, 8, 6.5, "#ece4fa", OUTLINE, 1.6),
        ellipse(hx - 17, hy + 2, 3.2, 2.6, "#e0507a"),
        rect(hx - 14, hy + 10, 3.6, 5, "#ffffff", stroke=OUTLINE, sw=1),
        rect(hx - 10.4, hy + 10, 3.6, 5, "#ffffff", stroke=OUTLINE, sw=1),
        ellipse(hx - 5, hy - 3, 5, 6, "#ffffff", OUTLINE, 1.5),
        circle(hx - 7, hy - 2, 2.8, "#b0182e"),
        path(f"M{hx-12},{hy-10} L{hx+2},{hy-7}", "none", OUTLINE, 2.6, stroke_linecap="round"),
        ellipse(hx + 6, hy + 6, 4, 2.6, "#f39cbc", opacity=0.7),
    ]
    return document(W, H, parts)


# ---------------------------------------------------------------- birds (facing left)

def bird(i, n=5):
    W, H = 80, 70
    angles = [-62, -28, 8, 30, -8]
    a = math.radians(angles[i % n])
    sx, sy = 44, 46
    tipx, tipy = sx + 30 * math.cos(a + math.pi * 0.08), sy + 34 * math.sin(a)
    wing = (f"M{sx-8},{sy} Q{fmt((sx + tipx) / 2 - 10)},{fmt((sy + tipy) / 2 - 6)} {fmt(tipx)},{fmt(tipy)} "
            f"Q{fmt((sx + tipx) / 2 + 10)},{fmt((sy + tipy) / 2 + 6)} {sx+12},{sy+2} Z")
    far_wing = (f"M{sx-4},{sy-2} Q{fmt((sx + tipx) / 2 - 4)},{fmt((sy + tipy) / 2 - 12)} {fmt(tipx - 8)},{fmt(tipy - 4)} "
                f"Q{fmt((sx + tipx) / 2 + 6)},{fmt((sy + tipy) / 2)} {sx+10},{sy} Z")
    parts = [
        path(far_wing, "#1f8f5a", OUTLINE, 1.8),
        path("M56,52 L79,50 L77,58 L79,64 L56,60 Z", "#2f7fd6", OUTLINE, 1.8),   # tail
        path("M58,54 L78,57 L58,59 Z", "#ffd23f"),
        ellipse(42, 54, 19, 13, "#e8443a", OUTLINE, 2.2),
        ellipse(38, 59, 10, 6, "#ffd23f"),
        circle(22, 46, 11, "#e8443a", OUTLINE, 2.2),
        path("M14,41 Q2,42 1,53 Q6,50 13,53 Z", "#fff1c9", OUTLINE, 1.8),        # beak
        path("M13,53 Q8,57 4,55 Q8,52 13,51 Z", "#3a2a22"),
        ellipse(21, 44, 4.5, 5, "#ffffff", OUTLINE, 1.4),
        circle(19.5, 44.5, 2.3, "#1a1010"),
        path("M16,38 L25,40", "none", OUTLINE, 2.2, stroke_linecap="round"),
        path(wing, "#34b36a", OUTLINE, 2),
        path(f"M{sx-2},{sy+1} Q{fmt((sx + tipx) / 2)},{fmt((sy + tipy) / 2)} {fmt(tipx - 2)},{fmt(tipy + 1)}",
             "none", "#2f7fd6", 3, stroke_linecap="round"),
    ]
    return document(W, H, parts)


# ---------------------------------------------------------------- fire (9 frames)

def flame(cx, base, w, h, sway):
    tx, ty = cx + sway, base - h
    return (f"M{fmt(cx - w/2)},{fmt(base - h*0.22)} "
            f"C{fmt(cx - w/2)},{fmt(base - h*0.55)} {fmt(tx - w*0.28)},{fmt(base - h*0.7)} {fmt(tx)},{fmt(ty)} "
            f"C{fmt(tx + w*0.18)},{fmt(base - h*0.68)} {fmt(cx + w/2)},{fmt(base - h*0.55)} {fmt(cx + w/2)},{fmt(base - h*0.22)} "
            f"A{fmt(w/2)},{fmt(h*0.22)} 0 0 1 {fmt(cx - w/2)},{fmt(base - h*0.22)} Z")


def fire(i, n=9):
    W, H = 64, 80
    ph = 2 * math.pi * i / n
    base = 71
    parts = []
    for (cx, w, h, k, col, sw) in [
        (44, 38, 66, "#e8361f", 2.2), (22, 22, 38, "#e8361f", 2),
    ] and []:
        pass
    layers = [
        (22, 22, 38 + 4 * math.sin(ph * 2 + 1), 4 * math.sin(ph + 2), "#e8361f", OUTLINE),
        (44, 38, 66 + 5 * math.sin(ph), 6 * math.sin(ph), "#e8361f", OUTLINE),
        (44, 28, 50 + 4 * math.sin(ph + 1), 5 * math.sin(ph + 0.7), "#ff8a1f", None),
        (22, 14, 26 + 3 * math.sin(ph * 2), 3 * math.sin(ph + 2.5), "#ff8a1f", None),
        (45, 16, 32 + 4 * math.sin(ph + 2), 4 * math.sin(ph + 1.4), "#ffe14d", None),
        (22, 7, 13 + 2 * math.sin(ph * 2 + 2), 2 * math.sin(ph + 3), "#ffe14d", None),
    ]
    for cx, w, h, sway, col, st in layers:
        parts.append(path(flame(cx, base, w, h, sway), col, st, 2 if st else None))
    # a spark or two
    parts.append(circle(30 + 6 * math.sin(ph * 3), 14 + 6 * math.cos(ph), 2, "#ffd23f"))
    parts.append(circle(56 + 3 * math.cos(ph * 2), 24 + 5 * math.sin(ph), 1.6, "#ff8a1f"))
    # logs
    parts.append(rect(4, 70, 58, 8, "#8a5a33", rx=4, stroke=OUTLINE, sw=2, transform="rotate(-5 33 74)"))
    parts.append(rect(6, 70, 54, 8, "#a36c3e", rx=4, stroke=OUTLINE, sw=2, transform="rotate(6 33 74)"))
    return document(W, H, parts)


# ---------------------------------------------------------------- pickups and hazards

def spikes():
    W, H = 60, 50
    defs = linear("s", [(0, "#e9eef2", 1), (1, "#7d8b96", 1)], 0, 0, 1, 0)
    parts = []
    for x0, h in [(0, 42), (15, 48), (30, 40), (45, 46)]:
        parts.append(path(f"M{x0 + 1},50 L{x0 + 7.5},{50 - h} L{x0 + 14},50 Z", "url(#s)", OUTLINE, 2,
                          stroke_linejoin="round"))
    parts.append(rect(0, 43, 60, 7, "#5d6a73", rx=2, stroke=OUTLINE, sw=2))
    return document(W, H, parts, defs)


def coin():
    W, H = 42, 60
    defs = radial("c", [(0, "#fff6b0", 1), (0.6, "#ffc93c", 1), (1, "#e89a12", 1)], 0.38, 0.35, 0.7)
    parts = [
        path("M21,16 Q22,8 27,4", "none", "#6b4a2b", 3, stroke_linecap="round"),
        path("M24,8 Q34,0 40,6 Q32,14 24,8 Z", "#4fbf45", OUTLINE, 1.6),
        ellipse(21, 37, 19, 21.5, "url(#c)", OUTLINE, 2.2),
        ellipse(21, 37, 12, 14.5, "none", "#e89a12", 2),
        ellipse(14, 29, 4, 6, "#ffffff", opacity=0.8, rot=20),
    ]
    return document(W, H, parts, defs)


HEART_D = ("M50,86 C22,66 10,50 12,34 C14,20 26,13 37,15 C44,16 48,21 50,26 "
           "C52,21 56,16 63,15 C74,13 86,20 88,34 C90,50 78,66 50,86 Z")


def heart(i):
    """heart1..4: the power-up, pulsing and sparkling in four steps."""
    W, H = 100, 100
    scale = [1.0, 1.04, 1.08, 1.04][i]
    glow_a = [0.25, 0.45, 0.7, 0.45][i]
    defs = (radial("h", [(0, "#ff9ab2", 1), (0.7, "#ff3f6c", 1), (1, "#d8234e", 1)], 0.4, 0.35, 0.7)
            + radial("hg", [(0, "#fff2a8", glow_a), (1, "#fff2a8", 0)]))
    parts = [circle(50, 50, 50, "url(#hg)")]
    t = f"translate(50 50) scale({fmt(scale * 0.86)}) translate(-50 -50)"
    parts.append(group([path(HEART_D, "url(#h)", OUTLINE, 2.6),
                        ellipse(34, 32, 8, 5, "#ffffff", opacity=0.85, rot=-30),
                        circle(44, 26, 2.4, "#ffffff", opacity=0.8)], transform=t))
    sparkle = [(80, 18, 7), (16, 74, 5), (84, 72, 4)][: [0, 1, 3, 2][i]]
    for x, y, r in sparkle:
        parts.append(path(star_points(x, y, r, r * 0.35, 4, 0), "#fffbe0", "#ffd23f", 1))
    return document(W, H, parts, defs)


def stars(i):
    W, H = 90, 90
    rot = 0 if i == 0 else 20
    items = [(45, 40, 18), (20, 58, 11), (70, 60, 12), (26, 22, 8), (68, 20, 9)]
    if i == 1:
        items = [(45, 44, 15), (16, 40, 12), (74, 42, 12), (32, 72, 8), (60, 74, 9), (45, 14, 8)]
    parts = []
    for x, y, r in items:
        parts.append(path(star_points(x, y, r, r * 0.45, 5, -90 + rot), "#ffd23f", OUTLINE, 1.8,
                          stroke_linejoin="round"))
        parts.append(circle(x - r * 0.2, y - r * 0.2, r * 0.18, "#fffbe0"))
    return document(W, H, parts)


def spark():
    """The coin sparkle's particle texture, 32 x 32, white so the particle colours tint it."""
    defs = radial("p", [(0, "#ffffff", 1), (0.35, "#ffffff", 0.7), (1, "#ffffff", 0)])
    return document(32, 32, [circle(16, 16, 16, "url(#p)"),
                             path(star_points(16, 16, 15, 3, 4, 0), "#ffffff", opacity=0.9)], defs)
