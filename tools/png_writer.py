"""Minimal PNG encoder (standard library only) for the asset generators."""

import struct
import zlib


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def _paeth(a, b, c):
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def _filter_rows(rows, bpp):
    """Picks per row the filter with the smallest sum of absolute bytes, the usual heuristic."""
    out = bytearray()
    prev = bytes(len(rows[0]))
    for row in rows:
        n = len(row)
        candidates = [bytes(row)]
        candidates.append(bytes((row[i] - (row[i - bpp] if i >= bpp else 0)) & 0xFF for i in range(n)))
        candidates.append(bytes((row[i] - prev[i]) & 0xFF for i in range(n)))
        candidates.append(bytes(
            (row[i] - (((row[i - bpp] if i >= bpp else 0) + prev[i]) >> 1)) & 0xFF for i in range(n)))
        candidates.append(bytes(
            (row[i] - _paeth(row[i - bpp] if i >= bpp else 0, prev[i], prev[i - bpp] if i >= bpp else 0))
            & 0xFF for i in range(n)))
        best = min(range(5), key=lambda k: sum(b if b < 128 else 256 - b for b in candidates[k]))
        out.append(best)
        out += candidates[best]
        prev = row
    return bytes(out)


def write_png(path, width, height, rows, mode, palette=None):
    """Writes rows (one bytes-like per scanline) as an 8-bit PNG.

    mode is "RGB", "RGBA" or "P"; "P" takes palette, a list of (r, g, b) tuples, and
    leaves rows unfiltered because filters only hurt indexed images.
    """
    color_type, bpp = {"RGB": (2, 3), "RGBA": (6, 4), "P": (3, 1)}[mode]
    assert len(rows) == height and all(len(r) == width * bpp for r in rows)
    if mode == "P":
        raw = b"".join(b"\x00" + bytes(r) for r in rows)
    else:
        raw = _filter_rows(rows, bpp)
    png = b"\x89PNG\r\n\x1a\n"
    png += _chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, color_type, 0, 0, 0))
    if mode == "P":
        png += _chunk(b"PLTE", b"".join(struct.pack("BBB", *c) for c in palette))
    png += _chunk(b"IDAT", zlib.compress(raw, 9))
    png += _chunk(b"IEND", b"")
    with open(path, "wb") as f:
        f.write(png)
