#!/usr/bin/env python3
"""Draws Vexmoor's icon and writes it as icon.ico, in every size Windows asks for, 16 to 256 px.

The mark is a white "V" on a rounded slate-blue square: few shapes, thick strokes, so it still
reads at 16 px. Each size is drawn, not scaled: the window's icons at 100 to 250 % (16 to 40 px
small, 32 to 64 px large), Explorer's views (48, 96, 128) and its largest ones, which take the
256 px image at any scaling of 150 % or more. Below 32 px the images are 32-bit DIBs, which
every Windows icon loader reads; from 32 px on PNG, which Windows reads since Vista and which
the 256 px image must be to stay small. Standard library only, so anyone can redraw it.

    python3 draw_icon.py [OUTPUT]        (default: icon.ico beside this script)
"""
import os
import struct
import sys
import zlib

SIZES = (16, 20, 24, 32, 40, 48, 64, 96, 128, 256)
PNG_FROM = 32  # px: sizes from here on are stored as PNG
BACKGROUND = (0x2B, 0x4C, 0x7E)
MARK = (0xFF, 0xFF, 0xFF)
SUBSAMPLES = 4  # per axis: 16 samples per pixel smooth the edges


def inside_rounded_square(x, y, radius):
    """x, y and radius in units of the icon's side (0..1)."""
    cx = min(max(x, radius), 1 - radius)
    cy = min(max(y, radius), 1 - radius)
    return (x - cx) ** 2 + (y - cy) ** 2 <= radius ** 2


def distance_to_segment(px, py, ax, ay, bx, by):
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    qx, qy = ax + t * dx, ay + t * dy
    return ((px - qx) ** 2 + (py - qy) ** 2) ** 0.5


def inside_v(x, y, half_width):
    left = distance_to_segment(x, y, 0.27, 0.27, 0.50, 0.74)
    right = distance_to_segment(x, y, 0.73, 0.27, 0.50, 0.74)
    return min(left, right) <= half_width


def draw(size):
    """Rows of (r, g, b, a) from the top, straight (not premultiplied) alpha."""
    # Thicker strokes and a smaller corner radius where pixels are few.
    half_width = 0.11 if size <= 16 else 0.095
    radius = 0.16 if size <= 16 else 0.2
    rows = []
    for py in range(size):
        row = []
        for px in range(size):
            square = mark = 0
            for sy in range(SUBSAMPLES):
                for sx in range(SUBSAMPLES):
                    x = (px + (sx + 0.5) / SUBSAMPLES) / size
                    y = (py + (sy + 0.5) / SUBSAMPLES) / size
                    if inside_rounded_square(x, y, radius):
                        square += 1
                        if inside_v(x, y, half_width):
                            mark += 1
            if square == 0:
                row.append((0, 0, 0, 0))
                continue
            share = mark / square
            colour = tuple(round(b + (m - b) * share) for b, m in zip(BACKGROUND, MARK))
            row.append(colour + (round(255 * square / SUBSAMPLES ** 2),))
        rows.append(row)
    return rows


def as_png(rows):
    size = len(rows)
    raw = b"".join(b"\0" + bytes(v for pixel in row for v in pixel) for row in rows)

    def chunk(kind, data):
        return (struct.pack(">I", len(data)) + kind + data
                + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF))

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)  # 8-bit RGBA
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header)
            + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b""))


def as_dib(rows):
    size = len(rows)
    # An icon's DIB is twice as tall: the colour rows, then the 1-bit AND mask, both bottom-up.
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    colour = b"".join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    stride = (size + 31) // 32 * 4
    mask = bytearray()
    for row in reversed(rows):
        bits = bytearray(stride)
        for x, pixel in enumerate(row):
            if pixel[3] == 0:
                bits[x // 8] |= 0x80 >> (x % 8)
        mask += bits
    return header + colour + bytes(mask)


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    output = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "icon.ico")
    images = [(size, as_png(draw(size)) if size >= PNG_FROM else as_dib(draw(size))) for size in SIZES]
    directory = struct.pack("<HHH", 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for size, data in images:
        side = size % 256  # 0 stands for 256
        directory += struct.pack("<BBBBHHII", side, side, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    with open(output, "wb") as out:
        out.write(directory + b"".join(data for _, data in images))


if __name__ == "__main__":
    main()
