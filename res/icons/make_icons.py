#!/usr/bin/env python3
"""Draws the program's pictures as PNG files beside this script.

The six flag icons (135 to 140), the mark of a "<>" pair whose content could not be read (141)
and the application icon (128) at the sizes the program shows
them, and the tool bar strip (bitmap 128: 14 pictures of 16 x 16 side by side). Everything is
drawn from the shapes below with 4 x 4 supersampling, so the result is reproducible without any
drawing program:   python3 res/icons/make_icons.py

It also draws the application icon that the desktop shows, into dist/icons: as PNG at the sizes
of the hicolor theme and as SVG from the same shapes. Those files are committed like the ones
here, so that building and installing need no Python.
"""
import math
import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
from png_file import write_png  # noqa: E402

SS = 4  # supersampling per axis


class Canvas:
    def __init__(self, w, h, unit):
        # `unit`: drawing coordinates per pixel are given in a design grid; `unit` pixels each.
        self.w, self.h, self.k = w, h, unit * SS
        self.px = [[0.0, 0.0, 0.0, 0.0] for _ in range(w * SS * h * SS)]

    def _blend(self, x, y, c):
        p = self.px[y * self.w * SS + x]
        a = c[3] / 255.0
        for i in range(3):
            p[i] = p[i] * (1 - a) + c[i] / 255.0 * a
        p[3] = p[3] * (1 - a) + a

    def poly(self, pts, c):
        if len(c) == 3:
            c = (*c, 255)
        pts = [(x * self.k, y * self.k) for x, y in pts]
        xs = [p[0] for p in pts]
        ys = [p[1] for p in pts]
        y0, y1 = max(0, int(min(ys))), min(self.h * SS, int(math.ceil(max(ys))))
        n = len(pts)
        for y in range(y0, y1):
            sy = y + 0.5
            cross = []
            for i in range(n):
                ax, ay = pts[i]
                bx, by = pts[(i + 1) % n]
                if (ay <= sy < by) or (by <= sy < ay):
                    cross.append(ax + (sy - ay) * (bx - ax) / (by - ay))
            cross.sort()
            for j in range(0, len(cross) - 1, 2):
                xa = max(0, int(math.ceil(cross[j] - 0.5)))
                xb = min(self.w * SS, int(math.ceil(cross[j + 1] - 0.5)))
                for x in range(xa, xb):
                    self._blend(x, y, c)

    def rect(self, x0, y0, x1, y1, c):
        self.poly([(x0, y0), (x1, y0), (x1, y1), (x0, y1)], c)

    def rrect(self, x0, y0, x1, y1, r, c):
        pts = []
        for cx, cy, a0 in ((x1 - r, y0 + r, -90), (x1 - r, y1 - r, 0), (x0 + r, y1 - r, 90),
                           (x0 + r, y0 + r, 180)):
            for i in range(7):
                a = math.radians(a0 + i * 15)
                pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
        self.poly(pts, c)

    def circle(self, cx, cy, r, c):
        self.poly([(cx + r * math.cos(t * math.pi / 24), cy + r * math.sin(t * math.pi / 24))
                   for t in range(48)], c)

    def line(self, x0, y0, x1, y1, w, c, caps=True):
        dx, dy = x1 - x0, y1 - y0
        d = math.hypot(dx, dy) or 1
        nx, ny = -dy / d * w / 2, dx / d * w / 2
        self.poly([(x0 + nx, y0 + ny), (x1 + nx, y1 + ny), (x1 - nx, y1 - ny),
                   (x0 - nx, y0 - ny)], c)
        if caps:
            self.circle(x0, y0, w / 2, c)
            self.circle(x1, y1, w / 2, c)

    def path(self, pts, w, c):
        for a, b in zip(pts, pts[1:]):
            self.line(*a, *b, w, c)

    def rgba(self):
        out = []
        n = SS * SS
        for y in range(self.h):
            row = []
            for x in range(self.w):
                r = g = b = a = 0.0
                for sy in range(SS):
                    for sx in range(SS):
                        p = self.px[(y * SS + sy) * self.w * SS + x * SS + sx]
                        r += p[0] * p[3]
                        g += p[1] * p[3]
                        b += p[2] * p[3]
                        a += p[3]
                if a > 0:
                    row.append((int(r / a * 255 + 0.5), int(g / a * 255 + 0.5),
                                int(b / a * 255 + 0.5), int(a / n * 255 + 0.5)))
                else:
                    row.append((0, 0, 0, 0))
            out.append(row)
        return out


def number(v):
    return f"{v:.3f}".rstrip("0").rstrip(".")


class SvgCanvas(Canvas):
    """Keeps every shape as an SVG path in the design grid instead of painting pixels."""

    def __init__(self, grid):
        self.grid, self.paths = grid, []

    def poly(self, pts, c):
        alpha = c[3] / 255.0 if len(c) == 4 else 1.0
        d = "M" + " L".join(f"{number(x)} {number(y)}" for x, y in pts) + " Z"
        fill = "#%02x%02x%02x" % tuple(c[:3])
        opacity = "" if alpha == 1.0 else f' fill-opacity="{alpha:.3f}"'
        self.paths.append(f'  <path d="{d}" fill="{fill}"{opacity}/>')

    def svg(self):
        g = self.grid
        return ('<?xml version="1.0" encoding="UTF-8"?>\n'
                f'<svg xmlns="http://www.w3.org/2000/svg" width="{g}" height="{g}" '
                f'viewBox="0 0 {g} {g}">\n' + "\n".join(self.paths) + "\n</svg>\n")


WHITE = (255, 255, 255)


def arc(cx, cy, r, a0, a1, steps=8):
    return [(cx + r * math.cos(math.radians(a0 + (a1 - a0) * i / steps)),
             cy + r * math.sin(math.radians(a0 + (a1 - a0) * i / steps))) for i in range(steps + 1)]


def digit(cv, d, x, y, s, w, c):
    """A digit 1 or 2 in a box of s x 1.6 s with its top left corner at x, y."""
    h = 1.6 * s
    if d == 1:
        cv.path([(x + 0.15 * s, y + 0.3 * h), (x + 0.6 * s, y), (x + 0.6 * s, y + h)], w, c)
    else:
        top = arc(x + 0.5 * s, y + 0.3 * h, 0.42 * s, 190, 380)
        cv.path(top + [(x + 0.05 * s, y + h), (x + 0.95 * s, y + h)], w, c)


# ---- the flag icons, designed on a 32-unit grid ----------------------------------------------
# Every flag is a coloured tile with one white sign: green for the same content (=, <, >), red
# for different files, blue for a file only in directory 1, amber for a file only in directory 2.

def tile(cv, fill, edge):
    cv.rrect(1, 1, 31, 31, 6, edge)
    cv.rrect(2.5, 2.5, 29.5, 29.5, 5, fill)


def stroke_for(size):
    return max(3.4, 2.3 * 32 / size)


def flag_equal(cv, size):
    tile(cv, (30, 150, 60), (15, 95, 35))
    sw = stroke_for(size)
    cv.line(8.5, 11.5, 23.5, 11.5, sw, WHITE)
    cv.line(8.5, 20.5, 23.5, 20.5, sw, WHITE)


def flag_unequal(cv, size):
    tile(cv, (205, 35, 35), (130, 15, 15))
    sw = stroke_for(size)
    cv.line(8.5, 11.5, 23.5, 11.5, sw, WHITE)
    cv.line(8.5, 20.5, 23.5, 20.5, sw, WHITE)
    cv.line(20.5, 6, 11.5, 26, sw, WHITE)


def flag_only1(cv, size):
    tile(cv, (40, 95, 205), (20, 55, 140))
    digit(cv, 1, 10.5, 7.5, 10, stroke_for(size), WHITE)


def flag_only2(cv, size):
    tile(cv, (225, 145, 0), (150, 90, 0))
    digit(cv, 2, 10.5, 7.5, 11, stroke_for(size), WHITE)


def flag_older(cv, size):
    tile(cv, (95, 175, 40), (55, 115, 20))
    cv.path([(21, 7.5), (10.5, 16), (21, 24.5)], stroke_for(size), WHITE)


def flag_newer(cv, size):
    tile(cv, (95, 175, 40), (55, 115, 20))
    cv.path([(11, 7.5), (21.5, 16), (11, 24.5)], stroke_for(size), WHITE)


def flag_unreadable(cv, size):
    # The red of "<>" with a warning sign: the pair counts as different because it was not read.
    tile(cv, (205, 35, 35), (130, 15, 15))
    sw = stroke_for(size)
    cv.line(16, 7, 16, 18.5, sw, WHITE)
    cv.circle(16, 24.5, sw * 0.62, WHITE)


FLAGS = {135: flag_unequal, 136: flag_equal, 137: flag_only1, 138: flag_only2,
         139: flag_older, 140: flag_newer, 141: flag_unreadable}


def page(cv, x0, y0, x1, y1, fill, edge, fold):
    cv.poly([(x0, y0), (x1 - fold, y0), (x1, y0 + fold), (x1, y1), (x0, y1)], edge)
    cv.poly([(x0 + 1, y0 + 1), (x1 - fold - 0.4, y0 + 1), (x1 - 1, y0 + fold + 0.4),
             (x1 - 1, y1 - 1), (x0 + 1, y1 - 1)], fill)


def app_icon(cv, size):
    # Two documents side by side, source blue and target green, joined by a two-way arrow.
    page(cv, 2, 3, 15, 25, (225, 235, 255), (40, 80, 170), 4)
    page(cv, 17, 3, 30, 25, (225, 250, 225), (30, 130, 50), 4)
    sw = max(1.6, 1.2 * 32 / size)
    for y in (9, 13, 17):
        cv.line(4.5, y, 11, y, sw * 0.7, (40, 80, 170), caps=False)
        cv.line(19.5, y, 26, y, sw * 0.7, (30, 130, 50), caps=False)
    red = (205, 35, 35)
    cv.line(7, 28.5, 25, 28.5, sw * 1.3, red, caps=False)
    cv.poly([(3, 28.5), (9, 24.5), (9, 32)], red)
    cv.poly([(29, 28.5), (23, 24.5), (23, 32)], red)


# ---- the tool bar strip, designed on a 16-unit grid ------------------------------------------
BLUE, GREEN, RED, DARK = (40, 80, 170), (30, 130, 50), (205, 35, 35), (60, 60, 60)
YELLOW, YELLOW_EDGE = (245, 200, 70), (170, 120, 20)


def small_page(cv, x0, y0, x1, y1, edge):
    page(cv, x0, y0, x1, y1, (255, 255, 255), edge, 2.5)


def folder(cv):
    cv.poly([(0.5, 3), (5.5, 3), (7, 4.5), (15.5, 4.5), (15.5, 14), (0.5, 14)], YELLOW_EDGE)
    cv.rect(1.5, 5.5, 14.5, 13, YELLOW)


def badge(cv, d):
    cv.circle(11.5, 11.5, 4.3, WHITE)
    cv.circle(11.5, 11.5, 3.6, BLUE)
    digit(cv, d, 10.0, 9.1, 3.0, 1.3, WHITE)


def cross(cv):
    cv.line(1.5, 8.5, 6.5, 13.5, 2.0, RED)
    cv.line(6.5, 8.5, 1.5, 13.5, 2.0, RED)


def tb_compare(cv):
    small_page(cv, 0.5, 1, 7.5, 12, BLUE)
    small_page(cv, 8.5, 1, 15.5, 12, GREEN)
    cv.line(3, 14.3, 13, 14.3, 1.3, RED, caps=False)
    cv.poly([(0.8, 14.3), (3.8, 12.3), (3.8, 16.3)], RED)
    cv.poly([(15.2, 14.3), (12.2, 12.3), (12.2, 16.3)], RED)


def tb_mark(cv):
    for y in (3, 7.5, 12):
        cv.rect(7, y - 0.7, 15.5, y + 0.7, DARK)
    cv.path([(0.8, 7.5), (2.8, 10), (6, 3.5)], 1.7, GREEN)


def tb_copy(cv):
    small_page(cv, 0.5, 1, 6.5, 9, BLUE)
    small_page(cv, 9.5, 7, 15.5, 15, GREEN)
    cv.line(4, 12, 6.8, 12, 1.5, RED, caps=False)
    cv.poly([(9, 12), (6.2, 9.3), (6.2, 14.7)], RED)


def tb_clipboard(cv):
    cv.rrect(1.5, 2, 14.5, 15.5, 1.5, (150, 100, 50))
    cv.rect(3.5, 4, 12.5, 14, WHITE)
    cv.rect(5, 0.5, 11, 4, DARK)
    for y in (7, 9.5, 12):
        cv.rect(5, y - 0.5, 11, y + 0.5, BLUE)


def tb_print(cv):
    cv.rect(4, 1, 12, 7, WHITE)
    cv.poly([(4, 1), (12, 1), (12, 7), (4, 7), (4, 1.8), (4.8, 1.8), (4.8, 6.2), (11.2, 6.2),
             (11.2, 1.8), (4, 1.8)], DARK)
    cv.rrect(0.5, 6, 15.5, 12.5, 1.5, (120, 120, 125))
    cv.rect(3.5, 10, 12.5, 15.5, WHITE)
    cv.rect(3.5, 15, 12.5, 15.8, DARK)
    cv.rect(12.5, 7.5, 14, 8.8, GREEN)


def tb_save(cv):
    cv.rrect(0.5, 0.5, 15.5, 15.5, 1.5, BLUE)
    cv.rect(3.5, 0.5, 12.5, 6.5, WHITE)
    cv.rect(9.5, 1.5, 11.5, 5.5, BLUE)
    cv.rect(3, 9.5, 13, 15.5, (220, 220, 225))


def tb_browse(d):
    def draw(cv):
        folder(cv)
        badge(cv, d)
    return draw


def tb_remove(d):
    def draw(cv):
        folder(cv)
        badge(cv, d)
        cross(cv)
    return draw


def tb_swap(cv):
    # The folder of the directory commands with two arrows in opposite directions: directory 1
    # goes where directory 2 was, and back.
    folder(cv)
    cv.line(2.5, 7.2, 10.6, 7.2, 1.8, BLUE, caps=False)
    cv.poly([(14.2, 7.2), (10.2, 4.2), (10.2, 10.2)], BLUE)
    cv.line(5.4, 11.6, 13.5, 11.6, 1.8, GREEN, caps=False)
    cv.poly([(1.8, 11.6), (5.8, 8.6), (5.8, 14.6)], GREEN)


def tb_parameter(cv):
    gray = (100, 105, 115)
    for i in range(8):
        a = i * math.pi / 4
        cv.line(8 + 4.5 * math.cos(a), 8 + 4.5 * math.sin(a), 8 + 7.2 * math.cos(a),
                8 + 7.2 * math.sin(a), 2.4, gray, caps=False)
    cv.circle(8, 8, 5.3, gray)
    cv.circle(8, 8, 2.2, WHITE)


def tb_exit(cv):
    cv.rect(1, 0.5, 9, 15.5, (130, 85, 40))
    cv.rect(2.2, 1.7, 7.8, 14.3, (180, 125, 70))
    cv.circle(6.5, 8.5, 0.8, YELLOW)
    cv.line(8, 8, 13, 8, 1.6, RED, caps=False)
    cv.poly([(15.5, 8), (12.3, 4.8), (12.3, 11.2)], RED)


def tb_about(cv):
    cv.circle(8, 8, 7.4, BLUE)
    cv.circle(8, 4.3, 1.3, WHITE)
    cv.rect(7, 6.7, 9, 12.8, WHITE)


TOOLBAR = [tb_compare, tb_mark, tb_copy, tb_clipboard, tb_print, tb_save, tb_browse(1),
           tb_browse(2), tb_remove(1), tb_remove(2), tb_parameter, tb_exit, tb_about, tb_swap]


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    for rid, draw in FLAGS.items():
        for size in (14, 32):
            cv = Canvas(size, size, size / 32)
            draw(cv, size)
            write_png(os.path.join(here, f"flag_{rid}_{size}.png"), cv.rgba())
    for size in (16, 32, 48):
        cv = Canvas(size, size, size / 32)
        app_icon(cv, size)
        write_png(os.path.join(here, f"app_128_{size}.png"), cv.rgba())
    desktop = os.path.join(here, "..", "..", "dist", "icons")
    os.makedirs(desktop, exist_ok=True)
    for size in (16, 32, 48, 64, 128, 256):
        cv = Canvas(size, size, size / 32)
        app_icon(cv, size)
        write_png(os.path.join(desktop, f"dolvanik_{size}.png"), cv.rgba())
    svg = SvgCanvas(32)
    app_icon(svg, 256)  # the strokes of the large sizes
    with open(os.path.join(desktop, "dolvanik.svg"), "w") as f:
        f.write(svg.svg())
    strip = [[(0, 0, 0, 0)] * (16 * len(TOOLBAR)) for _ in range(16)]
    for i, draw in enumerate(TOOLBAR):
        cv = Canvas(16, 16, 1)
        draw(cv)
        for y, row in enumerate(cv.rgba()):
            strip[y][i * 16:(i + 1) * 16] = row
    write_png(os.path.join(here, "toolbar_128.png"), strip)


if __name__ == "__main__":
    main()
