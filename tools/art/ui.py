"""Buttons, the heads-up bars, the overlays and the three full screens, drawn as SVG.

All round buttons share one look: a glossy disc with a thick brown rim and a white icon;
only the colour and the icon change. Icons are drawn in a 120 x 120 frame and scaled.
"""

import math
import re

from svgkit import (OUTLINE, circle, document, ellipse, fmt, group, linear, path, radial, rect,
                    star_points, text)

ICON = "#ffffff"


def icon_arrow(direction):
    d = "M60,24 L92,62 L72,62 L72,94 L48,94 L48,62 L28,62 Z"
    rot = {"up": 0, "down": 180, "right": 90}[direction]
    return [path(d, ICON, OUTLINE, 4, stroke_linejoin="round", transform=f"rotate({rot} 60 60)")]


def icon_circle_arrow():
    r = 26
    a0, a1 = math.radians(-60), math.radians(230)
    x0, y0 = 60 + r * math.cos(a0), 60 + r * math.sin(a0)
    x1, y1 = 60 + r * math.cos(a1), 60 + r * math.sin(a1)
    arc = f"M{fmt(x0)},{fmt(y0)} A{r},{r} 0 1 1 {fmt(x1)},{fmt(y1)}"
    head = f"M{fmt(x0 - 16)},{fmt(y0 - 10)} L{fmt(x0 + 14)},{fmt(y0 - 8)} L{fmt(x0 + 2)},{fmt(y0 + 18)} Z"
    return [path(arc, "none", OUTLINE, 16, stroke_linecap="round"), path(arc, "none", ICON, 9, stroke_linecap="round"),
            path(head, ICON, OUTLINE, 3.5, stroke_linejoin="round")]


def icon_pause():
    return [rect(36, 32, 18, 56, ICON, stroke=OUTLINE, sw=4, rx=5), rect(66, 32, 18, 56, ICON, stroke=OUTLINE, sw=4, rx=5)]


def icon_play():
    return [path("M46,30 L90,60 L46,90 Z", ICON, OUTLINE, 5, stroke_linejoin="round", transform="translate(2 0)")]


def icon_podium():
    return [rect(26, 60, 22, 32, ICON, stroke=OUTLINE, sw=3.5), rect(49, 42, 22, 50, ICON, stroke=OUTLINE, sw=3.5),
            rect(72, 70, 22, 22, ICON, stroke=OUTLINE, sw=3.5),
            path(star_points(60, 30, 10, 4.5), "#ffd23f", OUTLINE, 2)]


def icon_share():
    pts = [(40, 60), (80, 36), (80, 84)]
    items = [path("M40,60 L80,36 M40,60 L80,84", "none", OUTLINE, 12, stroke_linecap="round"),
             path("M40,60 L80,36 M40,60 L80,84", "none", ICON, 6, stroke_linecap="round")]
    items += [circle(x, y, 12, ICON, OUTLINE, 3.5) for x, y in pts]
    return items


def icon_medal():
    return [path("M44,20 L56,52 L64,52 L52,20 Z", "#e8443a", OUTLINE, 3),
            path("M76,20 L64,52 L56,52 L68,20 Z", "#2f7fd6", OUTLINE, 3),
            circle(60, 70, 24, "#ffd23f", OUTLINE, 4), path(star_points(60, 70, 14, 6), ICON, OUTLINE, 2)]


def icon_speaker(on):
    items = [path("M28,48 L44,48 L62,30 L62,90 L44,72 L28,72 Z", ICON, OUTLINE, 4, stroke_linejoin="round")]
    if on:
        for r in (14, 26):
            d = f"M{70},{60 - r} A{r},{r} 0 0 1 {70},{60 + r}"
            items += [path(d, "none", OUTLINE, 10, stroke_linecap="round", transform="translate(-2 0)"),
                      path(d, "none", ICON, 5, stroke_linecap="round", transform="translate(-2 0)")]
    else:
        d = "M72,46 L94,74 M94,46 L72,74"
        items += [path(d, "none", OUTLINE, 12, stroke_linecap="round"), path(d, "none", "#ffdddd", 6, stroke_linecap="round")]
    return items


def icon_question():
    return [text(60, 84, "?", 70, ICON, stroke=OUTLINE, sw=5)]


def icon_cross():
    d = "M38,38 L82,82 M82,38 L38,82"
    return [path(d, "none", OUTLINE, 22, stroke_linecap="round"), path(d, "none", ICON, 13, stroke_linecap="round")]


def icon_house():
    return [path("M24,60 L60,28 L96,60 L86,60 L86,92 L34,92 L34,60 Z", ICON, OUTLINE, 4, stroke_linejoin="round"),
            rect(52, 68, 16, 24, "#c98a4a", stroke=OUTLINE, sw=3)]


def icon_star():
    return [path(star_points(60, 62, 36, 16), "#ffd23f", OUTLINE, 4, stroke_linejoin="round"),
            ellipse(50, 50, 6, 4, ICON, opacity=0.8, rot=-30)]


def icon_eye():
    # Watching a run: an open eye, with the best run's star as its pupil's shine.
    lid = "M18,60 Q60,22 102,60 Q60,98 18,60 Z"
    return [path(lid, ICON, OUTLINE, 5, stroke_linejoin="round"), circle(60, 60, 17, "#4aa8e8", OUTLINE, 4),
            circle(60, 60, 7, OUTLINE), path(star_points(68, 52, 7, 3), "#ffd23f", OUTLINE, 1.5)]


def icon_calendar():
    # The daily jungle: a day's page of a calendar, a leaf on it for the jungle of that day.
    leaf = "M44,80 Q46,56 76,52 Q74,78 44,80 Z"
    return [rect(24, 30, 72, 66, ICON, rx=8, stroke=OUTLINE, sw=5),
            path("M24,50 L24,38 Q24,30 32,30 L88,30 Q96,30 96,38 L96,50 Z", "#e8443a", OUTLINE, 5,
                 stroke_linejoin="round"),
            rect(38, 20, 9, 20, ICON, rx=4, stroke=OUTLINE, sw=3), rect(73, 20, 9, 20, ICON, rx=4, stroke=OUTLINE, sw=3),
            path(leaf, "#58c451", OUTLINE, 3.5, stroke_linejoin="round"),
            path("M46,78 Q58,66 72,56", "none", OUTLINE, 2.5)]


def icon_bridge():
    items = [path("M20,70 Q60,88 100,70", "none", OUTLINE, 16, stroke_linecap="round"),
             path("M20,70 Q60,88 100,70", "none", "#d9a65a", 10, stroke_linecap="round")]
    for x in (30, 45, 60, 75, 90):
        items.append(path(f"M{x},{fmt(62 + 8 * math.sin(math.pi * (x - 20) / 80))} l0,20", "none", OUTLINE, 4))
    items.append(rect(56, 22, 9, 40, "#e9c07a", stroke=OUTLINE, sw=3))
    items.append(path("M60,14 L68,26 L52,26 Z", ICON, OUTLINE, 3))
    return items


def round_button(size, colour, dark, icon_items, icon_scale=1.0):
    s = size
    defs = radial("b", [(0, colour, 1), (0.8, colour, 1), (1, dark, 1)], 0.45, 0.35, 0.65)
    body = [circle(s / 2, s / 2 + 2, s / 2 - 3, "#000000", opacity=0.18),
            circle(s / 2, s / 2, s / 2 - 4, "url(#b)", OUTLINE, 4),
            ellipse(s / 2 - s * 0.12, s * 0.28, s * 0.24, s * 0.1, "#ffffff", opacity=0.35, rot=-20)]
    k = (s / 120) * icon_scale
    off = s / 2 - 60 * k
    body.append(group(icon_items, transform=f"translate({fmt(off)} {fmt(off)}) scale({fmt(k)})"))
    return document(s, s, body, defs)


BUTTONS = {  # file name: (size, colour, rim shade, icon, icon scale)
    "jump.png": (120, "#58c451", "#2f8a36", lambda: icon_arrow("up"), 0.9),
    "down.png": (120, "#4aa8e8", "#2370b0", lambda: icon_arrow("down"), 0.9),
    "forward.png": (130, "#ffb23c", "#d97a12", lambda: icon_arrow("right"), 0.9),
    "replay.png": (100, "#9b7bd8", "#6a4fb0", icon_circle_arrow, 0.9),
    "pause.png": (100, "#6f8fa8", "#45617a", icon_pause, 0.9),
    "play.png": (220, "#58c451", "#2f8a36", icon_play, 1.0),
    "Leaderboard_Button.png": (120, "#4aa8e8", "#2370b0", icon_podium, 0.9),
    "share.png": (120, "#ff8a5c", "#d45a2e", icon_share, 0.9),
    "Achievement_Button.png": (120, "#9b7bd8", "#6a4fb0", icon_medal, 0.9),
    "on.png": (120, "#58c451", "#2f8a36", lambda: icon_speaker(True), 0.9),
    "off.png": (120, "#a3a3a3", "#6f6f6f", lambda: icon_speaker(False), 0.9),
    "help.png": (120, "#ffb23c", "#d97a12", icon_question, 0.9),
    "cross_button.png": (80, "#e8443a", "#a82424", icon_cross, 0.9),
    "refresh.png": (130, "#58c451", "#2f8a36", icon_circle_arrow, 0.95),
    "home.png": (120, "#4aa8e8", "#2370b0", icon_house, 0.9),
    "rate.png": (120, "#ff8a5c", "#d45a2e", icon_star, 0.9),
    "watch.png": (120, "#ffd23f", "#c99a12", icon_eye, 0.9),
    "daily.png": (140, "#58c451", "#2f8a36", icon_calendar, 0.9),
    "bridge.png": (110, "#ffb23c", "#d97a12", icon_bridge, 0.95),
}


def button(name):
    size, c, d, icon, k = BUTTONS[name]
    return round_button(size, c, d, icon(), k)


def button_glow(strength):
    s = 150
    defs = radial("g", [(0, "#fff6b0", 0), (0.5, "#fff6b0", 0.2 * strength), (0.7, "#ffd23f", 0.85 * strength),
                        (1, "#ffd23f", 0)])
    return document(s, s, [circle(s / 2, s / 2, s / 2, "url(#g)")], defs)


def bar(icon_items):
    w, h = 220, 64
    defs = linear("bar", [(0, "#8a5a33", 1), (1, "#5e3a1e", 1)])
    body = [rect(3, 5, w - 6, h - 8, "#000000", rx=26, opacity=0.2),
            rect(3, 2, w - 6, h - 8, "url(#bar)", rx=26, stroke=OUTLINE, sw=3),
            rect(64, 10, w - 78, h - 24, "#3b2414", rx=16, opacity=0.6),
            group(icon_items)]
    return document(w, h, body, defs)


def milesbar():
    return bar([circle(34, 30, 24, "#58c451", OUTLINE, 3),
                path("M26,44 L26,16 L46,22 L28,30", "#ffffff", OUTLINE, 2.5, stroke_linejoin="round")])


def gifts_bar():
    return bar([circle(34, 30, 24, "#ffd23f", OUTLINE, 3), circle(34, 33, 11, "#ffb21c", OUTLINE, 2),
                path("M34,22 Q38,14 44,14 Q40,22 34,22 Z", "#4fbf45", OUTLINE, 1.5)])


def blacklayer():
    return document(1280, 720, [rect(0, 0, 1280, 720, "#081a0c", opacity=0.62)])


def touch():
    w, h = 560, 220
    hand = [path("M0,0 l0,-46 a8,8 0 0 1 16,0 l0,34 l0,-10 a8,8 0 0 1 16,0 l0,12 a8,8 0 0 1 16,0 l0,8 "
                 "a8,8 0 0 1 16,0 l0,26 q0,30 -30,34 l-14,0 q-20,0 -30,-24 l-10,-22 a8,8 0 0 1 14,-8 z",
                 "#ffffff", OUTLINE, 3.5, transform="translate(262 170)")]
    rings = [circle(270, 118, r, "none", "#ffd23f", 4, opacity=o) for r, o in ((20, 0.9), (34, 0.5))]
    body = [text(w / 2, 70, "TAP TO START", 58, "#ffd23f", stroke=OUTLINE, sw=8)] + rings + hand
    return document(w, h, body)


def popup():
    """The stick-bridge hint: a bubble that points down at the bridge button below it."""
    w, h = 400, 260
    bub = ("M16,10 L384,10 Q394,10 394,20 L394,150 Q394,160 384,160 L272,160 L240,214 L226,160 L16,160 "
           "Q6,160 6,150 L6,20 Q6,10 16,10 Z")
    body = [path(bub, "#fff8e1", OUTLINE, 4, stroke_linejoin="round"),
            text(200, 52, "Hold to grow a stick,", 26, "#5e3a1e"),
            text(200, 88, "let go to drop it", 26, "#5e3a1e"),
            text(200, 128, "across the gap!", 26, "#e8443a")]
    return document(w, h, body)


def load_mark():
    s = 120
    body = []
    for i in range(10):
        a = math.radians(i * 36 - 90)
        x, y = 60 + 44 * math.cos(a), 60 + 44 * math.sin(a)
        body.append(ellipse(x, y, 9, 14, "#58c451", OUTLINE, 2, rot=i * 36, opacity=0.25 + 0.075 * i))
    body.append(circle(60, 60, 18, "#ffd23f", OUTLINE, 3))
    return document(s, s, body)


# ---------------------------------------------------------------- full screens

def inner(svg_text):
    """The body of a drawing, for nesting it inside another."""
    m = re.search(r"<svg[^>]*>(.*)</svg>", svg_text, re.S)
    return m.group(1)


def nested(svg_text, x, y, w, h):
    m = re.search(r'viewBox="([^"]+)"', svg_text)
    return f'<svg x="{fmt(x)}" y="{fmt(y)}" width="{fmt(w)}" height="{fmt(h)}" viewBox="{m.group(1)}">{inner(svg_text)}</svg>'


def jungle_scene(layers, hero_svg=None, hero_at=None, ground=True):
    body = [nested(l, 0, 0, 1280, 720) for l in layers]
    if ground:
        body.append(rect(0, 600, 1280, 120, "#9a6335"))
        body.append(rect(0, 596, 1280, 22, "#5dbb3a"))
        body.append(rect(0, 596, 1280, 7, "#7fd94e"))
        body.append(path("M0,596 L1280,596", "none", OUTLINE, 3))
    if hero_svg:
        x, y, s = hero_at
        body.append(nested(hero_svg, x, y, 96 * s, 136 * s))
    return body


def logo(x, y, size):
    return [text(x, y + 6, "KAVAROO", size, "#5e3a1e", stroke="#5e3a1e", sw=size * 0.28),
            text(x, y, "KAVAROO", size, "#ffd23f", stroke=OUTLINE, sw=size * 0.12)]


def splash(layers, hero_svg):
    body = jungle_scene(layers, hero_svg, (150, 250, 2.5))
    body += logo(700, 250, 120)
    body.append(text(700, 320, "a jungle run", 36, "#ffffff", stroke=OUTLINE, sw=6))
    return document(1280, 720, body)


def homebg(layers, hero_svg):
    body = jungle_scene(layers, hero_svg, (70, 262, 2.4))
    body += logo(640, 150, 110)
    body.append(rect(280, 520, 720, 120, "#3b2414", rx=40, opacity=0.35))
    return document(1280, 720, body)


def resultbg(layers, hero_svg):
    body = jungle_scene(layers, hero_svg, (60, 262, 2.4))
    body.append(rect(0, 0, 1280, 720, "#081a0c", opacity=0.35))
    body.append(rect(390, 180, 500, 240, "#000000", rx=36, opacity=0.25, transform="translate(0 8)"))
    body.append(rect(390, 180, 500, 240, "#4a2d16", rx=36, stroke="#e0b349", sw=6))
    body.append(rect(410, 200, 460, 200, "#3b2414", rx=26))
    body += logo(640, 110, 72)
    return document(1280, 720, body)


def help_popup(hero_svg, coin_svg, rabbit_svg, bridge_svg, fire_svg, heart_svg):
    w, h = 940, 580
    body = [rect(8, 14, w - 16, h - 22, "#000000", rx=40, opacity=0.25),
            rect(8, 8, w - 16, h - 22, "#fff3d6", rx=40, stroke=OUTLINE, sw=6),
            rect(24, 24, w - 48, h - 54, "none", rx=30, stroke="#e0b349", sw=3),
            text(w / 2, 92, "How to play", 54, "#ffd23f", stroke=OUTLINE, sw=8)]
    # Rows 74 apart, so that the last line stands well inside the inner border (y 24 to 550).
    rows = [
        (nested(hero_svg, 58, 116, 48, 68), "Hold the orange arrow to run, let go to stop."),
        (nested(fire_svg, 56, 196, 50, 62), "Jump fire, spikes and gaps. Duck under low birds."),
        (nested(rabbit_svg, 48, 274, 70, 60), "Land on a rabbit to bounce off it."),
        (nested(bridge_svg, 58, 336, 58, 58), "Wide gap? Hold the bridge button to grow a stick."),
        (nested(heart_svg, 56, 406, 58, 58), "A heart keeps you safe for ten seconds."),
    ]
    for i, (pic, line) in enumerate(rows):
        body.append(pic)
        body.append(text(140, 160 + i * 74, line, 27, "#5e3a1e", anchor="start"))
    body.append(nested(coin_svg, 830, 410, 42, 60))
    body.append(text(w / 2, 516, "Berries are gifts: collect them all!", 26, "#e8443a"))
    return document(w, h, body)
