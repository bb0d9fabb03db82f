#!/usr/bin/env python3
"""Draws Korva's icon (a white K on a teal rounded square) at every bundle size.

Run from this folder; writes the PNG files beside it. Pure Python, no imaging
library: each pixel is the coverage of 4x4 samples.
"""
import struct
import zlib

TEAL = (15, 118, 110)
WHITE = (255, 255, 255)


def inside_rounded_square(x, y):
    r = 0.22
    cx = min(max(x, r), 1 - r)
    cy = min(max(y, r), 1 - r)
    return (x - cx) ** 2 + (y - cy) ** 2 <= r * r and 0 <= x <= 1 and 0 <= y <= 1


def near_segment(x, y, ax, ay, bx, by, half_width):
    dx, dy = bx - ax, by - ay
    t = max(0.0, min(1.0, ((x - ax) * dx + (y - ay) * dy) / (dx * dx + dy * dy)))
    px, py = ax + t * dx, ay + t * dy
    return (x - px) ** 2 + (y - py) ** 2 <= half_width ** 2


def in_k(x, y):
    w = 0.075
    return (near_segment(x, y, 0.36, 0.26, 0.36, 0.74, w)
            or near_segment(x, y, 0.40, 0.52, 0.66, 0.26, w)
            or near_segment(x, y, 0.46, 0.46, 0.68, 0.74, w))


def render(size):
    rows = []
    n = 4
    for py in range(size):
        row = bytearray([0])
        for px in range(size):
            bg = fg = 0
            for sy in range(n):
                for sx in range(n):
                    x = (px + (sx + 0.5) / n) / size
                    y = (py + (sy + 0.5) / n) / size
                    if inside_rounded_square(x, y):
                        if in_k(x, y):
                            fg += 1
                        else:
                            bg += 1
            cover = bg + fg
            if cover == 0:
                row += bytes(4)
                continue
            mix = [round((TEAL[i] * bg + WHITE[i] * fg) / cover) for i in range(3)]
            row += bytes(mix + [round(255 * cover / (n * n))])
        rows.append(bytes(row))
    raw = b"".join(rows)

    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)

    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


for name, size in [("32x32.png", 32), ("64x64.png", 64), ("128x128.png", 128), ("128x128@2x.png", 256), ("icon.png", 512)]:
    with open(name, "wb") as f:
        f.write(render(size))
