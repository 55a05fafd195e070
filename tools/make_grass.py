"""Generates assets/grass/circle.png, the mown grass laid over the field.

The game cuts the largest centred region with the field's aspect ratio from this image and
stretches it over the field rectangle only (the margin is a flat fill). The four field sizes
have ratios 2.077..2.103, so the image is made at about that ratio and almost nothing is cut.
The mowing bands run across the field's length; an even count puts a band edge under the
halfway line.
"""

import math
import random
import sys

from png_writer import write_png

WIDTH = 1024
HEIGHT = 492
BANDS = 16
SEED = 20240611

# Lightness ramp, dark to light; the image is indexed so that the noise stays cheap to store.
RAMP = [(0.00, (14, 88, 22)), (0.45, (36, 136, 36)), (0.70, (58, 160, 48)), (1.00, (100, 192, 70))]


def lerp(a, b, t):
    return a + (b - a) * t


def smoothstep(t):
    t = min(max(t, 0.0), 1.0)
    return t * t * (3.0 - 2.0 * t)


def ramp_color(l):
    for (l0, c0), (l1, c1) in zip(RAMP, RAMP[1:]):
        if l <= l1:
            t = (l - l0) / (l1 - l0)
            return tuple(round(lerp(a, b, t)) for a, b in zip(c0, c1))
    return RAMP[-1][1]


class ValueNoise:
    """Smooth noise from a lattice of random values, wrapping so it has no seams."""

    def __init__(self, rng, cells_x, cells_y):
        self.cx, self.cy = cells_x, cells_y
        self.grid = [[rng.random() * 2.0 - 1.0 for _ in range(cells_x)] for _ in range(cells_y)]

    def at(self, u, v):
        x, y = u * self.cx, v * self.cy
        x0, y0 = int(math.floor(x)), int(math.floor(y))
        tx, ty = smoothstep(x - x0), smoothstep(y - y0)
        g = self.grid
        a = g[y0 % self.cy][x0 % self.cx]
        b = g[y0 % self.cy][(x0 + 1) % self.cx]
        c = g[(y0 + 1) % self.cy][x0 % self.cx]
        d = g[(y0 + 1) % self.cy][(x0 + 1) % self.cx]
        return lerp(lerp(a, b, tx), lerp(c, d, tx), ty)


def band_shade(x):
    """+1 on light bands, -1 on dark ones, with a soft edge of a few texels."""
    width = WIDTH / BANDS
    pos = x + 0.5
    k = int(pos // width)
    sign = 1.0 if k % 2 == 0 else -1.0
    edge = min(pos - k * width, (k + 1) * width - pos)
    soft = 0.5 + 0.5 * smoothstep(edge / 2.5)
    return sign * soft


def main(out_path):
    rng = random.Random(SEED)
    patches = ValueNoise(rng, 12, 6)
    tufts = ValueNoise(rng, 64, 32)
    white = [[rng.gauss(0.0, 1.0) for _ in range(WIDTH)] for _ in range(HEIGHT)]

    # Blades lie along the mowing direction: blur the fine noise lengthwise along the bands.
    streak = 3
    blades = [[0.0] * WIDTH for _ in range(HEIGHT)]
    for y in range(HEIGHT):
        rows = [white[(y + d) % HEIGHT] for d in range(-streak, streak + 1)]
        out = blades[y]
        for x in range(WIDTH):
            out[x] = sum(r[x] for r in rows) / math.sqrt(len(rows))

    shades = [band_shade(x) for x in range(WIDTH)]
    palette = [ramp_color(i / 255.0) for i in range(256)]
    rows = []
    for y in range(HEIGHT):
        v = y / HEIGHT
        row = bytearray(WIDTH)
        brow, wrow = blades[y], white[y]
        for x in range(WIDTH):
            u = x / WIDTH
            l = 0.50
            l += 0.065 * shades[x]
            l += 0.030 * patches.at(u, v) + 0.018 * tufts.at(u, v)
            l += 0.016 * brow[x] + 0.010 * wrow[x]
            row[x] = min(255, max(0, round(l * 255.0)))
        rows.append(row)
    write_png(out_path, WIDTH, HEIGHT, rows, "P", palette)


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "assets/grass/circle.png")
