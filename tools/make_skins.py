"""Generates the round team skins assets/teams/<team id>.png from data/teams.json.

A skin is a disc in the team's kit with an antialiased edge and transparency outside. The
game stretches it over a 28 x 28 square inside the player's border, so the pattern is bold
and the middle stays calm enough for the label drawn on top.
"""

import json
import math
import os
import sys

from png_writer import write_png

SIZE = 128
SUPERSAMPLE = 4
HOME_TEAM_ID = "gb0hZ6"
AWAY_TEAM_ID = "ugl8et"
# Least luminance difference between the label colour and any tone of the kit.
LABEL_CONTRAST = 0.3

# Used until the catalogue names the sides' colours: primary, text, label.
FALLBACK_COLORS = {
    HOME_TEAM_ID: ["#C8202F", "#FFFFFF", "#FFFFFF"],
    AWAY_TEAM_ID: ["#1F4FA3", "#FFFFFF", "#FFFFFF"],
}


def parse_hex(text):
    text = text.strip()
    if len(text) != 7 or text[0] != "#":
        raise ValueError("not a #rrggbb colour: %r" % text)
    return tuple(int(text[i:i + 2], 16) / 255.0 for i in (1, 3, 5))


def team_colors(catalogue_path, team_id):
    """The team's three colours from the catalogue, falling back per missing entry."""
    colors = list(FALLBACK_COLORS[team_id])
    try:
        with open(catalogue_path, encoding="utf-8") as f:
            entries = json.load(f)
    except (OSError, ValueError):
        entries = []
    found = False
    for entry in entries if isinstance(entries, list) else []:
        if isinstance(entry, dict) and entry.get("id") == team_id:
            for i, c in enumerate(entry.get("colors", [])[:3]):
                colors[i] = c
            found = True
    if not found:
        print("make_skins: %s not in %s, using the fallback palette" % (team_id, catalogue_path))
    return [parse_hex(c) for c in colors]


def mix(a, b, t):
    return tuple(x + (y - x) * t for x, y in zip(a, b))


def luminance(c):
    return 0.2126 * c[0] + 0.7152 * c[1] + 0.0722 * c[2]


def accent_of(primary, second, label):
    """The kit's second tone: as much of the text colour as the label drawn on top allows,
    else a darker shade of the primary, so that the label reads on every part of the kit."""
    for t in (0.78, 0.65, 0.5, 0.4):
        accent = mix(primary, second, t)
        if abs(luminance(accent) - luminance(label)) >= LABEL_CONTRAST:
            return accent
    darker = mix(primary, (0.0, 0.0, 0.0), 0.42)
    lighter = mix(primary, (1.0, 1.0, 1.0), 0.42)
    return max(darker, lighter, key=lambda c: abs(luminance(c) - luminance(label)))


def stripes(primary, accent):
    """Vertical stripes, the accent ones narrower, one centred under the label."""
    def kit(x, y):
        period = 0.64
        u = (x / period + 0.5) % 1.0
        return accent if abs(u - 0.5) < 0.17 else primary
    return kit


def sash(primary, accent):
    """A diagonal sash from the upper left, edged with a darker line."""
    edge = mix(primary, (0.0, 0.0, 0.0), 0.35)

    def kit(x, y):
        d = abs(x + y) / math.sqrt(2.0)
        if d < 0.24:
            return accent
        if d < 0.31:
            return edge
        return primary
    return kit


def shade(x, y):
    """Soft dome lighting from the upper left so the body reads as round."""
    z = math.sqrt(max(0.0, 1.0 - x * x - y * y))
    lx, ly, lz = -0.45, -0.55, 0.70
    n = math.sqrt(lx * lx + ly * ly + lz * lz)
    lambert = max(0.0, (x * lx + y * ly + z * lz) / n)
    return 0.80 + 0.30 * lambert


def render(kit, rim):
    rows = []
    radius = 1.0
    for py in range(SIZE):
        row = bytearray()
        for px in range(SIZE):
            acc = [0.0, 0.0, 0.0]
            cover = 0
            for sy in range(SUPERSAMPLE):
                for sx in range(SUPERSAMPLE):
                    x = ((px + (sx + 0.5) / SUPERSAMPLE) / SIZE) * 2.0 - 1.0
                    y = ((py + (sy + 0.5) / SUPERSAMPLE) / SIZE) * 2.0 - 1.0
                    r = math.hypot(x, y)
                    if r >= radius:
                        continue
                    c = rim if r > 0.90 else kit(x, y)
                    k = shade(x, y)
                    for i in range(3):
                        acc[i] += c[i] * k
                    cover += 1
            if cover == 0:
                row += bytes(4)
                continue
            # Colour is averaged over covered samples only: transparent pixels carry no dark fringe.
            rgb = [min(255, round(255.0 * v / cover)) for v in acc]
            row += bytes(rgb + [round(255.0 * cover / SUPERSAMPLE ** 2)])
        rows.append(row)
    return rows


def main(catalogue_path, out_dir):
    os.makedirs(out_dir, exist_ok=True)
    for team_id, pattern in ((HOME_TEAM_ID, stripes), (AWAY_TEAM_ID, sash)):
        primary, second, label = team_colors(catalogue_path, team_id)
        rim = mix(primary, (0.0, 0.0, 0.0), 0.45)
        rows = render(pattern(primary, accent_of(primary, second, label)), rim)
        write_png(os.path.join(out_dir, team_id + ".png"), SIZE, SIZE, rows, "RGBA")


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else "data/teams.json",
         sys.argv[2] if len(sys.argv) > 2 else "assets/teams")
