"""Small helpers for writing SVG drawings as text.

Every drawing in tools/art is built from these few calls so that the shapes stay readable:
an SVG document is a list of element strings; colours are plain hex strings.
"""

import math

OUTLINE = "#4a2a14"  # the warm dark brown used for every outline


def fmt(v):
    """Numbers with at most two decimals and no trailing zeros, so files stay short and stable."""
    if isinstance(v, str):
        return v
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        out.append(f'{k.rstrip("_").replace("_", "-")}="{fmt(v)}"')
    return " ".join(out)


def document(width, height, body, defs="", title=""):
    head = f'<svg xmlns="http://www.w3.org/2000/svg" width="{width}" height="{height}" viewBox="0 0 {width} {height}">\n'
    if title:
        head += f"<title>{title}</title>\n"
    if defs:
        head += f"<defs>\n{defs}\n</defs>\n"
    return head + "\n".join(body) + "\n</svg>\n"


def el(tag, content=None, **kw):
    a = attrs(**kw)
    if content is None:
        return f"<{tag} {a}/>"
    return f"<{tag} {a}>{content}</{tag}>"


def circle(cx, cy, r, fill, stroke=None, sw=None, **kw):
    return el("circle", cx=cx, cy=cy, r=r, fill=fill, stroke=stroke, stroke_width=sw, **kw)


def ellipse(cx, cy, rx, ry, fill, stroke=None, sw=None, rot=0, **kw):
    t = f"rotate({fmt(rot)} {fmt(cx)} {fmt(cy)})" if rot else None
    return el("ellipse", cx=cx, cy=cy, rx=rx, ry=ry, fill=fill, stroke=stroke, stroke_width=sw,
              transform=t, **kw)


def rect(x, y, w, h, fill, rx=None, stroke=None, sw=None, **kw):
    return el("rect", x=x, y=y, width=w, height=h, rx=rx, fill=fill, stroke=stroke,
              stroke_width=sw, **kw)


def path(d, fill, stroke=None, sw=None, **kw):
    return el("path", d=d, fill=fill, stroke=stroke, stroke_width=sw, **kw)


def group(items, transform=None, **kw):
    a = attrs(transform=transform, **kw)
    return f"<g {a}>\n" + "\n".join(items) + "\n</g>"


def text(x, y, s, size, fill, weight="bold", anchor="middle", family="Comfortaa", stroke=None,
         sw=None, **kw):
    return el("text", s, x=x, y=y, font_family=family, font_size=size, font_weight=weight,
              text_anchor=anchor, fill=fill, stroke=stroke, stroke_width=sw,
              paint_order="stroke" if stroke else None, **kw)


def linear(id_, stops, x1=0, y1=0, x2=0, y2=1):
    s = "".join(f'<stop offset="{fmt(o)}" stop-color="{c}" stop-opacity="{fmt(a)}"/>' for o, c, a in stops)
    return (f'<linearGradient id="{id_}" x1="{fmt(x1)}" y1="{fmt(y1)}" x2="{fmt(x2)}" y2="{fmt(y2)}">'
            f"{s}</linearGradient>")


def radial(id_, stops, cx=0.5, cy=0.5, r=0.5):
    s = "".join(f'<stop offset="{fmt(o)}" stop-color="{c}" stop-opacity="{fmt(a)}"/>' for o, c, a in stops)
    return f'<radialGradient id="{id_}" cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(r)}">{s}</radialGradient>'


def star_points(cx, cy, r_out, r_in, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rot + i * 180 / n)
        pts.append(f"{fmt(cx + r * math.cos(a))},{fmt(cy + r * math.sin(a))}")
    return "M" + " L".join(pts) + " Z"


def periodic_profile(width, base, waves, step=8, x0=0):
    """Points (x, y) of a wavy line that repeats every `width` units.

    waves: list of (amplitude, whole number of waves per width, phase in turns)."""
    pts = []
    x = x0
    while x <= x0 + width + 0.001:
        y = base
        for amp, k, ph in waves:
            y += amp * math.sin(2 * math.pi * (k * x / width + ph))
        pts.append((x, y))
        x += step
    return pts


def polyline_d(pts):
    return "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in pts)
