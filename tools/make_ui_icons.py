"""Draws the in-match UI icons into assets/ui/:

  chat.png, team.png, menu.png  96x96  the heads-up menu buttons (and the team window's
                                       header shortcuts): a white glyph on a dark, slightly
                                       see-through disc with a light rim
  close.png                     64x64  the windows' close button: a white cross on a faint disc
  badge.png                     32x32  the unread-chat badge: a red dot with a white rim

Glyphs are white so that a tint greys them evenly when a button is held. Every shape is drawn
from its distance function, 4x4 supersampled; no randomness, so a run reproduces the files.
"""

import math
import os
import sys

from png_writer import write_png
from shapes import render_rgba

SUPERSAMPLE = 4

BACKING = (0x14, 0x1A, 0x22, 0.80)
RIM = (0xFF, 0xFF, 0xFF, 0.30)
GLYPH = (0xFF, 0xFF, 0xFF, 1.0)
GLYPH_BACK = (0xB8, 0xC2, 0xCC, 1.0)
CLOSE_BACKING = (0xFF, 0xFF, 0xFF, 0.14)
BADGE_RED = (0xE6, 0x39, 0x46, 1.0)

DISC_R = 0.47
RIM_W = 0.03


def length(x, y):
    return math.hypot(x, y)


def segment_distance(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)))
    return length(px - ax - t * dx, py - ay - t * dy)


def rounded_rect_distance(px, py, x0, y0, x1, y1, r):
    """Signed distance to a rectangle with corner radius r (negative inside)."""
    cx, cy = (x0 + x1) / 2, (y0 + y1) / 2
    hx, hy = (x1 - x0) / 2 - r, (y1 - y0) / 2 - r
    qx, qy = abs(px - cx) - hx, abs(py - cy) - hy
    return length(max(qx, 0.0), max(qy, 0.0)) + min(max(qx, qy), 0.0) - r


def inside_triangle(px, py, a, b, c):
    def side(p, q, r):
        return (p[0] - r[0]) * (q[1] - r[1]) - (q[0] - r[0]) * (p[1] - r[1])
    d1, d2, d3 = side((px, py), a, b), side((px, py), b, c), side((px, py), c, a)
    has_neg = d1 < 0 or d2 < 0 or d3 < 0
    has_pos = d1 > 0 or d2 > 0 or d3 > 0
    return not (has_neg and has_pos)


def backed(x, y, glyph, backing=BACKING):
    """The disc with its rim, and the glyph's colour where `glyph` says so."""
    d = length(x - 0.5, y - 0.5)
    if d > DISC_R:
        return None
    g = glyph(x, y)
    if g:
        return g
    return RIM if d > DISC_R - RIM_W else backing


def chat_glyph(x, y):
    bubble = rounded_rect_distance(x, y, 0.24, 0.27, 0.76, 0.63, 0.11) <= 0
    tail = inside_triangle(x, y, (0.31, 0.58), (0.46, 0.60), (0.28, 0.76))
    if not (bubble or tail):
        return None
    for cx in (0.37, 0.50, 0.63):
        if length(x - cx, y - 0.45) < 0.045:
            return BACKING  # the three dots of a message being typed
    return GLYPH


def person(x, y, cx, head_y, head_r, body_y, body_r):
    """Head and shoulders: a disc and the top of a larger disc, cut flat at its centre."""
    if length(x - cx, y - head_y) < head_r:
        return True
    return y <= body_y and length(x - cx, y - body_y) < body_r


def team_glyph(x, y):
    front = (0.42, 0.40, 0.105, 0.76, 0.21)
    back = (0.62, 0.35, 0.09, 0.68, 0.18)
    if person(x, y, *front):
        return GLYPH
    # A gap of the backing's colour keeps the two figures apart.
    gap = 0.03
    if person(x, y, front[0], front[1], front[2] + gap, front[3], front[4] + gap):
        return None
    if person(x, y, *back):
        return GLYPH_BACK
    return None


def menu_glyph(x, y):
    for cy in (0.35, 0.50, 0.65):
        if segment_distance(x, y, 0.31, cy, 0.69, cy) < 0.04:
            return GLYPH
    return None


def close_glyph(x, y):
    a, b = 0.33, 0.67
    if segment_distance(x, y, a, a, b, b) < 0.055 or segment_distance(x, y, a, b, b, a) < 0.055:
        return GLYPH
    return None


def chat_at(x, y):
    return backed(x, y, chat_glyph)


def team_at(x, y):
    return backed(x, y, team_glyph)


def menu_at(x, y):
    return backed(x, y, menu_glyph)


def close_at(x, y):
    d = length(x - 0.5, y - 0.5)
    if d > DISC_R:
        return None
    return close_glyph(x, y) or CLOSE_BACKING


def badge_at(x, y):
    d = length(x - 0.5, y - 0.5)
    if d > 0.46:
        return None
    return GLYPH if d > 0.34 else BADGE_RED


ICONS = {
    "chat.png": (96, chat_at),
    "team.png": (96, team_at),
    "menu.png": (96, menu_at),
    "close.png": (64, close_at),
    "badge.png": (32, badge_at),
}


def rgba_of(colour_at):
    """The shape's colour as render_rgba takes it: alpha in 0..255, transparent outside."""
    def rgba(x, y):
        c = colour_at(x, y)
        if c is None:
            return (0, 0, 0, 0)
        r, g, b, a = c
        return (r, g, b, 255 * a)
    return rgba


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else os.path.join(
        os.path.dirname(os.path.abspath(__file__)), "..", "assets", "ui")
    os.makedirs(out_dir, exist_ok=True)
    for name, (size, colour_at) in ICONS.items():
        rows = render_rgba(size, rgba_of(colour_at), SUPERSAMPLE)
        write_png(os.path.join(out_dir, name), size, size, rows, "RGBA")


if __name__ == "__main__":
    main()
