#!/usr/bin/env python3
"""Draws the application's icon set: a blue rounded square holding a white
speech bubble with three dots (the panel, spoken aloud).

Python standard library only, and deterministic: running it again writes the
same bytes, so the committed files can always be checked against it.

    python3 icons/draw_icons.py          # rewrites the files next to this script
    python3 icons/draw_icons.py --check  # fails if a committed file differs
"""

import math
import struct
import sys
import zlib
from pathlib import Path

SUPERSAMPLES = 4  # per axis, for smooth edges

TOP = (0x2B, 0x7B, 0xF0)
BOTTOM = (0x0B, 0x3D, 0x91)
WHITE = (0xFF, 0xFF, 0xFF)


def rounded_square(x, y, radius):
    """True inside a unit square with rounded corners."""
    if not (0.0 <= x <= 1.0 and 0.0 <= y <= 1.0):
        return False
    cx = min(max(x, radius), 1.0 - radius)
    cy = min(max(y, radius), 1.0 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius * radius


def in_triangle(px, py, a, b, c):
    def side(p1, p2):
        return (px - p2[0]) * (p1[1] - p2[1]) - (p1[0] - p2[0]) * (py - p2[1])

    d1, d2, d3 = side(a, b), side(b, c), side(c, a)
    negative = d1 < 0 or d2 < 0 or d3 < 0
    positive = d1 > 0 or d2 > 0 or d3 > 0
    return not (negative and positive)


def bubble(x, y):
    """The speech bubble: an ellipse with a tail at its lower left."""
    ex, ey = (x - 0.5) / 0.30, (y - 0.45) / 0.24
    if ex * ex + ey * ey <= 1.0:
        return True
    return in_triangle(x, y, (0.30, 0.58), (0.44, 0.66), (0.24, 0.80))


DOTS = [(0.37, 0.45), (0.50, 0.45), (0.63, 0.45)]
DOT_RADIUS = 0.045


def sample(x, y):
    """Colour and coverage (0 or 1) of one sample point."""
    if not rounded_square(x, y, 0.22):
        return None
    if bubble(x, y):
        for dx, dy in DOTS:
            if (x - dx) ** 2 + (y - dy) ** 2 <= DOT_RADIUS * DOT_RADIUS:
                break
        else:
            return WHITE
    t = y
    return tuple(round(TOP[i] + (BOTTOM[i] - TOP[i]) * t) for i in range(3))


def render(size):
    """RGBA rows, top to bottom, as bytes."""
    rows = []
    step = 1.0 / (size * SUPERSAMPLES)
    for py in range(size):
        row = bytearray()
        for px in range(size):
            r = g = b = covered = 0
            for sy in range(SUPERSAMPLES):
                for sx in range(SUPERSAMPLES):
                    x = (px * SUPERSAMPLES + sx + 0.5) * step
                    y = (py * SUPERSAMPLES + sy + 0.5) * step
                    colour = sample(x, y)
                    if colour is not None:
                        r += colour[0]
                        g += colour[1]
                        b += colour[2]
                        covered += 1
            if covered:
                row += bytes((r // covered, g // covered, b // covered,
                              round(255 * covered / SUPERSAMPLES ** 2)))
            else:
                row += bytes(4)
        rows.append(bytes(row))
    return rows


def png(rows, size):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body))

    raw = b"".join(b"\x00" + row for row in rows)  # filter type 0 on every row
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def ico(images):
    """An ICO file whose entries are PNG images (allowed since Windows Vista)."""
    header = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    directory = b""
    data = b""
    for size, image in images:
        dim = 0 if size >= 256 else size  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(image), offset)
        offset += len(image)
        data += image
    return header + directory + data


def icon_files():
    cache = {}

    def png_of(size):
        if size not in cache:
            cache[size] = png(render(size), size)
        return cache[size]

    return {
        "32x32.png": png_of(32),
        "128x128.png": png_of(128),
        "128x128@2x.png": png_of(256),
        "icon.png": png_of(512),
        "icon.ico": ico([(size, png_of(size)) for size in (16, 32, 48, 256)]),
    }


def main():
    check = "--check" in sys.argv[1:]
    here = Path(__file__).resolve().parent
    stale = []
    for name, data in icon_files().items():
        path = here / name
        if check:
            if not path.exists() or path.read_bytes() != data:
                stale.append(name)
        else:
            path.write_bytes(data)
    if stale:
        print("out of date: " + ", ".join(stale), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
