"""Shape tests and the supersampled rasteriser that the drawn-from-shapes generators share."""

import math


def pentagon_contains(x, y, cx, cy, r, turn):
    """True inside the regular pentagon of circumradius r around (cx, cy)."""
    apothem = r * math.cos(math.pi / 5)
    for k in range(5):
        a = turn + (k + 0.5) * 2 * math.pi / 5
        if (x - cx) * math.cos(a) + (y - cy) * math.sin(a) > apothem:
            return False
    return True


def ball_patch_contains(x, y, cx, cy, ball_r, patch_r):
    """True on one of a football's dark patches: a pentagon in the middle of the ball of
    radius ball_r around (cx, cy), and five slightly smaller ones cut by its edge, between
    the arms of the middle one."""
    if pentagon_contains(x, y, cx, cy, patch_r, -math.pi / 2):
        return True
    for k in range(5):
        a = -math.pi / 2 + (k + 0.5) * 2 * math.pi / 5
        px = cx + math.cos(a) * ball_r * 0.95
        py = cy + math.sin(a) * ball_r * 0.95
        if pentagon_contains(x, y, px, py, patch_r * 0.9, a + math.pi):
            return True
    return False


def render_rgba(size, colour_at, supersample):
    """RGBA rows of a size x size image; colour_at(x, y) gives (r, g, b, a) in 0..255 at a
    point in 0..1 coordinates, sampled supersample x supersample times per pixel."""
    rows = []
    n = supersample
    for py in range(size):
        row = bytearray()
        for px in range(size):
            acc = [0.0, 0.0, 0.0, 0.0]
            for sy in range(n):
                for sx in range(n):
                    r, g, b, a = colour_at((px + (sx + 0.5) / n) / size, (py + (sy + 0.5) / n) / size)
                    # Premultiplied, so the edge does not darken.
                    acc[0] += r * a
                    acc[1] += g * a
                    acc[2] += b * a
                    acc[3] += a
            alpha = acc[3] / (n * n)
            if acc[3] > 0:
                row += bytes(int(round(acc[i] / acc[3])) for i in range(3))
            else:
                row += b"\x00\x00\x00"
            row.append(int(round(alpha)))
        rows.append(bytes(row))
    return rows
