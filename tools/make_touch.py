"""Draws the on-screen touch controls: assets/touch/joystick_base.png (240x240),
assets/touch/joystick_knob.png (110x110) and assets/touch/kick_button.png (180x180).

The base is a dark glass disc with a light rim and four arrow marks; the knob a light,
softly shaded disc; the kick button a pitch-green disc with a white rim and a ball on it.
Sizes: on a phone-sized screen of about 1080 pixels' height the base is about a fifth of
the height and the kick button well over a thumb's width. 4x4 supersampled edges.
"""

import math
import os
import sys

from png_writer import write_png
from shapes import ball_patch_contains, render_rgba

SUPERSAMPLE = 4
BASE_SIZE, KNOB_SIZE, KICK_SIZE = 240, 110, 180

GLASS = (0x10, 0x18, 0x22)
RIM = (0xE9, 0xEF, 0xF4)
KNOB_LIGHT = (0xF4, 0xF7, 0xFA)
KNOB_DARK = (0xAE, 0xB8, 0xC4)
KNOB_EDGE = (0x2A, 0x33, 0x3D)
PITCH = (0x2F, 0xC4, 0x6D)
PITCH_DARK = (0x1E, 0x8F, 0x4D)
BALL = (0xFF, 0xFF, 0xFF)
PATCH = (0x1B, 0x24, 0x2E)


def arrow_contains(x, y, angle):
    """A small triangle near the rim pointing outward at `angle`."""
    # Into the arrow's frame: u along the direction (outward), v across it.
    dx, dy = x - 0.5, y - 0.5
    u = dx * math.cos(angle) + dy * math.sin(angle)
    v = -dx * math.sin(angle) + dy * math.cos(angle)
    tip, back, half = 0.43, 0.35, 0.06
    if u < back or u > tip:
        return False
    return abs(v) <= half * (tip - u) / (tip - back)


def base_colour(x, y):
    d = math.hypot(x - 0.5, y - 0.5)
    if d > 0.49:
        return (0, 0, 0, 0)
    if d > 0.465:
        return RIM + (200,)
    for k in range(4):
        if arrow_contains(x, y, k * math.pi / 2):
            return RIM + (150,)
    if abs(d - 0.25) < 0.006:
        return RIM + (60,)
    # Darker towards the rim, so the knob stands out over grass and lines alike.
    return GLASS + (int(80 + 60 * d / 0.465),)


def knob_colour(x, y):
    d = math.hypot(x - 0.5, y - 0.5)
    if d > 0.48:
        return (0, 0, 0, 0)
    if d > 0.44:
        return KNOB_EDGE + (235,)
    # Lit from the upper left.
    light = math.hypot(x - 0.38, y - 0.36) / 0.62
    t = min(1.0, light)
    c = tuple(a + (b - a) * t for a, b in zip(KNOB_LIGHT, KNOB_DARK))
    return c + (245,)


def kick_colour(x, y):
    d = math.hypot(x - 0.5, y - 0.5)
    if d > 0.49:
        return (0, 0, 0, 0)
    if d > 0.45:
        return RIM + (225,)
    ball_r = 0.22
    if d < ball_r:
        if d > ball_r - 0.02:
            return PATCH + (240,)
        if ball_patch_contains(x, y, 0.5, 0.5, ball_r, 0.08):
            return PATCH + (240,)
        return BALL + (240,)
    # A lighter top half, as if lit from above; see-through enough to show a player beneath.
    t = max(0.0, min(1.0, (y - 0.1) / 0.8))
    c = tuple(a + (b - a) * t for a, b in zip(PITCH, PITCH_DARK))
    return c + (175,)


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets", "touch")
    os.makedirs(out_dir, exist_ok=True)
    for name, size, colour_at in (("joystick_base", BASE_SIZE, base_colour),
                                  ("joystick_knob", KNOB_SIZE, knob_colour),
                                  ("kick_button", KICK_SIZE, kick_colour)):
        rows = render_rgba(size, colour_at, SUPERSAMPLE)
        write_png(os.path.join(out_dir, name + ".png"), size, size, rows, "RGBA")


if __name__ == "__main__":
    main()
