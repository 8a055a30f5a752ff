#!/usr/bin/env python3
"""Draws the program's two lettered pictures as PNG files beside this script.

  logo_142.png       the logo: "Dolvanik" in pale yellow letters with blue edges on pure
                     magenta (255, 0, 255), which the program draws transparent; 223 x 51.
  animation_148.png  24 pictures of 100 x 19 stacked from top to bottom on pure magenta, which
                     the program replaces by the tool bar's own colour: the same lettering
                     turning once about its vertical axis, readable from both sides; 100 x 456.

The letters are strokes of the program's own design (below), rendered with 4 x 4 supersampling
and only the standard library, so the pictures are reproducible anywhere:
    python3 res/pictures/make_pictures.py
The build embeds the committed PNG files; run this only after changing the drawing.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_file import write_png  # noqa: E402

SS = 4  # supersampling per axis


def arc(cx, cy, rx, ry, a0, a1, steps=16):
    """Points of an elliptic arc from angle a0 to a1 (degrees, counter-clockwise, y up)."""
    return [(cx + rx * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + ry * math.sin(math.radians(a0 + (a1 - a0) * i / steps)))
            for i in range(steps + 1)]


# Glyphs in a design grid: baseline y = 0, x-height 7, cap height 10, y upwards. Each glyph is
# a list of polylines and its advance.
GLYPHS = {
    "D": ([[(0, 0), (0, 10)], [(0, 10), (2.5, 10)] + arc(2.5, 5, 4.5, 5, 90, -90) + [(0, 0)]],
          9.3),
    "o": ([arc(3.2, 3.5, 3.2, 3.5, 0, 360, 24)], 8.6),
    "l": ([[(0, 0), (0, 10.5)]], 2.8),
    "v": ([[(0, 7), (3.1, 0), (6.2, 7)]], 8.4),
    "a": ([arc(3.1, 3.5, 3.1, 3.5, 0, 360, 24), [(6.2, 7), (6.2, 0)]], 8.8),
    "n": ([[(0, 0), (0, 7)], [(0, 4)] + arc(3.1, 4, 3.1, 3, 180, 0, 12) + [(6.2, 0)]], 8.8),
    "i": ([[(0, 0), (0, 7)], [(0, 9.6), (0, 9.7)]], 2.8),
    "k": ([[(0, 0), (0, 10.5)], [(5.6, 7), (0, 2.4)], [(2.0, 4.1), (5.8, 0)]], 6.0),
}
WORD = "Dolvanik"
SLANT = 0.12  # italic lean: x grows with height


def word_segments():
    """The word's stroke segments in design units, and its width."""
    segments = []
    x = 0.0
    for letter in WORD:
        lines, advance = GLYPHS[letter]
        for line in lines:
            pts = [(x + px + SLANT * py, py) for px, py in line]
            for a, b in zip(pts, pts[1:]):
                segments.append((a, b))
        x += advance
    width = x - (GLYPHS[WORD[-1]][1] - 5.8)  # the last letter ends where its strokes end
    return segments, width


def distance(px, py, seg):
    (ax, ay), (bx, by) = seg
    dx, dy = bx - ax, by - ay
    length2 = dx * dx + dy * dy
    t = 0.0 if length2 == 0 else max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / length2))
    qx, qy = ax + t * dx - px, ay + t * dy - py
    return math.sqrt(qx * qx + qy * qy)


def nearest(px, py, segments, reach):
    best = reach
    for seg in segments:
        (ax, ay), (bx, by) = seg
        if px < min(ax, bx) - reach or px > max(ax, bx) + reach:
            continue
        if py < min(ay, by) - reach or py > max(ay, by) + reach:
            continue
        best = min(best, distance(px, py, seg))
    return best


def mix(a, b, t):
    return tuple(round(a[i] * (1 - t) + b[i] * t) for i in range(3))


def render_word(w, h, to_design, inner, outer, fill, edge, background, shade=1.0):
    """A w x h picture of the word. `to_design(x, y)` maps a pixel-space sample to design units
    (or None where nothing can be); strokes closer than `inner` are `fill`, up to `outer`
    `edge`. A pixel is lettering only when at least half of its samples are, so no pixel of the
    background colour is ever blended with the letters (the logo's background must stay exact
    for the transparent drawing)."""
    segments, _ = word_segments()
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            hits, inside = 0, 0
            for sy in range(SS):
                for sx in range(SS):
                    p = to_design(x + (sx + 0.5) / SS, y + (sy + 0.5) / SS)
                    if p is None:
                        continue
                    d = nearest(p[0], p[1], segments, outer)
                    if d < outer:
                        hits += 1
                        if d < inner:
                            inside += 1
            if hits * 2 < SS * SS:
                row.append(background)
            else:
                colour = mix(edge, fill, inside / hits)
                row.append(tuple(round(c * shade) for c in colour))
        rows.append(row)
    return rows


MAGENTA = (255, 0, 255)
PALE_YELLOW = (255, 246, 176)
BLUE = (28, 64, 196)


def logo():
    w, h = 223, 51
    _, width = word_segments()
    scale = 3.55  # pixels per design unit
    left = (w - (width + SLANT * 10) * scale) / 2
    baseline = 44.0

    def to_design(x, y):
        return ((x - left) / scale, (baseline - y) / scale)

    return render_word(w, h, to_design, 0.62, 1.12, PALE_YELLOW, BLUE, MAGENTA)


def animation():
    w, h, count = 100, 19, 24
    _, width = word_segments()
    scale = 1.42
    centre_design = (width + SLANT * 7) / 2
    baseline = 16.0
    rows = []
    for k in range(count):
        angle = 2 * math.pi * k / count
        c = math.cos(angle)
        # The lettering is a card with the word on both faces: turned by `angle`, a point of the
        # card at horizontal offset u from the axis appears at u * |cos(angle)|, so the back
        # face reads as the front does (a mirrored word looks like a fault, not a turn).
        squeeze = max(abs(c), 0.04)

        def to_design(x, y, squeeze=squeeze):
            u = (x - w / 2) / scale / squeeze
            return (centre_design + u, (baseline - y) / scale)

        shade = 0.6 + 0.4 * abs(c)
        rows += render_word(w, h, to_design, 0.55, 1.0, PALE_YELLOW, BLUE, MAGENTA, shade)
    return rows


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    write_png(os.path.join(here, "logo_142.png"), logo())
    write_png(os.path.join(here, "animation_148.png"), animation())
