"""Draws the program's icon: assets/icon/kickwire-<size>.png at 32, 48, 64, 128 and 256 pixels.

A rounded tile of mown pitch with the halfway line and the centre circle, and a ball in
flight leaving a curved trail across it. Each size is drawn from the shapes themselves
(supersampled), not scaled from another size, so the small ones stay crisp.
"""

import math
import os
import sys

from png_writer import write_png
from shapes import ball_patch_contains, pentagon_contains, render_rgba

SIZES = (32, 48, 64, 128, 256)
SUPERSAMPLE = 4

GRASS = (0x1F, 0x7A, 0x3A)
GRASS_STRIPE = (0x26, 0x8C, 0x44)
LINE = (0xE9, 0xEF, 0xF4)
BALL = (0xFF, 0xFF, 0xFF)
BALL_EDGE = (0x10, 0x18, 0x20)
PATCH = (0x1B, 0x24, 0x2E)
TRAIL = (0xFF, 0xD5, 0x1E)
SHADOW = (0x05, 0x1A, 0x0C)

MARGIN = 0.03
CORNER = 0.19
STRIPES = 6
LINE_W = 0.028
CIRCLE_R = 0.22
BALL_C = (0.63, 0.42)
BALL_R = 0.17
PATCH_R = 0.062
TRAIL_C = (0.63, 1.02)  # centre of the trail's arc, below the tile
TRAIL_R = 0.60
TRAIL_W = 0.045


def inside_rounded_square(x, y):
    lo, hi = MARGIN, 1.0 - MARGIN
    if x < lo or x > hi or y < lo or y > hi:
        return False
    cx = min(max(x, lo + CORNER), hi - CORNER)
    cy = min(max(y, lo + CORNER), hi - CORNER)
    return (x - cx) ** 2 + (y - cy) ** 2 <= CORNER ** 2


def colour_at(x, y):
    """RGBA (0..255 floats) of the icon at (x, y) in 0..1 coordinates."""
    if not inside_rounded_square(x, y):
        return (0.0, 0.0, 0.0, 0.0)
    stripe = int((x - MARGIN) / ((1 - 2 * MARGIN) / STRIPES))
    c = GRASS_STRIPE if stripe % 2 else GRASS
    d_centre = math.hypot(x - 0.5, y - 0.5)
    if abs(x - 0.5) < LINE_W / 2 or abs(d_centre - CIRCLE_R) < LINE_W / 2:
        c = LINE
    # The trail: the part of an arc that rises from the lower left to the ball.
    d_trail = math.hypot(x - TRAIL_C[0], y - TRAIL_C[1])
    angle = math.atan2(y - TRAIL_C[1], x - TRAIL_C[0])
    if abs(d_trail - TRAIL_R) < TRAIL_W / 2 and -2.55 < angle < -math.pi / 2 - 0.05:
        # Thinner and fainter towards its start.
        fade = (angle + 2.55) / (2.55 - math.pi / 2 - 0.05)
        if abs(d_trail - TRAIL_R) < TRAIL_W / 2 * (0.35 + 0.65 * fade):
            c = tuple(g + (t - g) * (0.35 + 0.65 * fade) for g, t in zip(c, TRAIL))
    # The ball's shadow on the grass, then the ball.
    if math.hypot((x - BALL_C[0] - 0.05) / 1.15, y - BALL_C[1] - 0.07) < BALL_R:
        c = tuple(v * 0.55 + s * 0.45 for v, s in zip(c, SHADOW))
    d_ball = math.hypot(x - BALL_C[0], y - BALL_C[1])
    if d_ball < BALL_R:
        if d_ball > BALL_R - 0.022:
            c = BALL_EDGE
        elif pentagon_contains(x, y, BALL_C[0], BALL_C[1], PATCH_R, -math.pi / 2):
            c = PATCH
        else:
            # The patches cut by the ball's edge are shaded with the white.
            c = PATCH if ball_patch_contains(x, y, BALL_C[0], BALL_C[1], BALL_R, PATCH_R) else BALL
            # A little shading towards the lower right.
            shade = 1.0 - 0.18 * max(0.0, ((x - BALL_C[0]) + (y - BALL_C[1])) / (BALL_R * 1.4))
            c = tuple(v * shade for v in c)
    return (c[0], c[1], c[2], 255.0)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets", "icon")
    os.makedirs(out_dir, exist_ok=True)
    for size in SIZES:
        rows = render_rgba(size, colour_at, SUPERSAMPLE)
        write_png(os.path.join(out_dir, "kickwire-%d.png" % size), size, size, rows, "RGBA")


if __name__ == "__main__":
    main()
