"""Draws the splash screen's logo: assets/splash/logo.png, 820x220 RGBA on transparency.

The icon's pitch tile (drawn by make_icon.py's shapes) on the left and the word KICKWIRE in
our own stroke letters on the right: KICK in deep navy, WIRE in pitch green, with a thin
green line under the word that ends in the ball's yellow trail colour. The letters are
round-capped strokes on a grid, covered analytically per pixel (distance to the stroke's
segment, one-pixel soft edge), so no font is needed.
"""

import math
import os
import sys

import make_icon
from png_writer import write_png

WIDTH, HEIGHT = 820, 220
TILE = 200                 # pixels of the icon tile, at the left, centred vertically
TILE_SUPERSAMPLE = 3
UNIT = 16.0                # pixels per letter grid unit; letters are 6 units high
STROKE = 0.95 * UNIT       # stroke width
LETTER_GAP = 1.45          # units between letters
WORD_X = TILE + 36.0       # left edge of the word
WORD_Y = 54.0              # top of the letters
NAVY = (0x14, 0x1E, 0x2C)
GREEN = (0x1F, 0x7A, 0x3A)
YELLOW = (0xFF, 0xC4, 0x1E)


def arc(cx, cy, rx, ry, a0, a1, steps=20):
    return [(cx + rx * math.cos(a0 + (a1 - a0) * i / steps),
             cy + ry * math.sin(a0 + (a1 - a0) * i / steps)) for i in range(steps + 1)]


# Each letter: its width in units and its strokes (polylines), y downward from the top.
LETTERS = {
    "K": (3.8, [[(0, 0), (0, 6)], [(3.6, 0), (0.3, 3.4)], [(1.3, 2.5), (3.8, 6)]]),
    "I": (0.0, [[(0, 0), (0, 6)]]),
    "C": (3.9, [arc(2.4, 3.0, 2.4, 3.0, math.radians(-50), math.radians(-310))]),
    "W": (5.2, [[(0, 0), (1.3, 6), (2.6, 1.6), (3.9, 6), (5.2, 0)]]),
    "R": (3.6, [[(0, 6), (0, 0), (2.0, 0)] + arc(2.0, 1.6, 1.6, 1.6, -math.pi / 2, math.pi / 2)
                + [(0, 3.2)], [(1.7, 3.2), (3.6, 6)]]),
    "E": (3.3, [[(3.3, 0), (0, 0), (0, 6), (3.3, 6)], [(0, 3), (2.8, 3)]]),
}


def word_segments(word, x0, y0):
    """Segments (x1, y1, x2, y2) in pixels and the word's right edge."""
    segs = []
    x = x0
    for ch in word:
        width, strokes = LETTERS[ch]
        for line in strokes:
            for (ax, ay), (bx, by) in zip(line, line[1:]):
                segs.append((x + ax * UNIT, y0 + ay * UNIT, x + bx * UNIT, y0 + by * UNIT))
        x += (width + LETTER_GAP) * UNIT
    return segs, x - LETTER_GAP * UNIT


def stamp(cover, segs, half_width):
    """Raises `cover` (per pixel, 0..1) to the coverage of round-capped strokes."""
    for x1, y1, x2, y2 in segs:
        lo_x = max(0, int(min(x1, x2) - half_width - 2))
        hi_x = min(WIDTH - 1, int(max(x1, x2) + half_width + 2))
        lo_y = max(0, int(min(y1, y2) - half_width - 2))
        hi_y = min(HEIGHT - 1, int(max(y1, y2) + half_width + 2))
        dx, dy = x2 - x1, y2 - y1
        length2 = dx * dx + dy * dy or 1e-9
        for py in range(lo_y, hi_y + 1):
            cy = py + 0.5
            row = cover[py]
            for px in range(lo_x, hi_x + 1):
                cx = px + 0.5
                t = max(0.0, min(1.0, ((cx - x1) * dx + (cy - y1) * dy) / length2))
                d = math.hypot(cx - (x1 + t * dx), cy - (y1 + t * dy))
                c = max(0.0, min(1.0, half_width + 0.5 - d))
                if c > row[px]:
                    row[px] = c


def over(dst, colour, alpha):
    """Source-over of an opaque colour with coverage `alpha` onto a premultiplied pixel."""
    r, g, b, a = dst
    return (colour[0] * alpha + r * (1 - alpha), colour[1] * alpha + g * (1 - alpha),
            colour[2] * alpha + b * (1 - alpha), 255 * alpha + a * (1 - alpha))


def render():
    pixels = [[(0.0, 0.0, 0.0, 0.0)] * WIDTH for _ in range(HEIGHT)]
    # The tile, from the icon's own shapes.
    top = (HEIGHT - TILE) // 2
    n = TILE_SUPERSAMPLE
    for py in range(TILE):
        for px in range(TILE):
            acc = [0.0] * 4
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = make_icon.colour_at((px + (sx + 0.5) / n) / TILE,
                                                     (py + (sy + 0.5) / n) / TILE)
                    acc[0] += r * a / 255
                    acc[1] += g * a / 255
                    acc[2] += b * a / 255
                    acc[3] += a
            pixels[top + py][px] = tuple(v / (n * n) for v in acc)
    # The word and its underline.
    kick, x = word_segments("KICK", WORD_X, WORD_Y)
    wire, right = word_segments("WIRE", x + LETTER_GAP * UNIT, WORD_Y)
    underline_y = WORD_Y + 6 * UNIT + 24
    layers = [(kick, NAVY, STROKE / 2), (wire, GREEN, STROKE / 2),
              ([(WORD_X, underline_y, right - 70, underline_y)], GREEN, 3.0),
              ([(right - 46, underline_y, right, underline_y)], YELLOW, 3.0)]
    for segs, colour, half in layers:
        cover = [[0.0] * WIDTH for _ in range(HEIGHT)]
        stamp(cover, segs, half)
        for py in range(HEIGHT):
            for px in range(WIDTH):
                if cover[py][px] > 0:
                    pixels[py][px] = over(pixels[py][px], colour, cover[py][px])
    rows = []
    for line in pixels:
        row = bytearray()
        for r, g, b, a in line:
            if a > 0:
                k = 255.0 / a
                row += bytes(min(255, int(round(v * k))) for v in (r, g, b))
            else:
                row += b"\x00\x00\x00"
            row.append(min(255, int(round(a))))
        rows.append(bytes(row))
    return rows


def main():
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets", "splash", "logo.png")
    os.makedirs(os.path.dirname(out), exist_ok=True)
    write_png(out, WIDTH, HEIGHT, render(), "RGBA")


if __name__ == "__main__":
    main()
