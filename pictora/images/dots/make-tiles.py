#!/usr/bin/env python3
# Writes the tiles of the drop zone's dot grid: one 50 x 50 cell of the grid
# the preview's background shader (pictora/shaders/image-bg.frag) draws, with
# dotSize 2.1, spacing 50 and white at alpha 0x24, sampled at the pixel
# centres the shader samples.
#
# The grid is measured from the canvas centre, so where a pixel centre falls
# in its cell depends on the canvas size: at one device pixel per unit the
# first pixel of a cell samples it at 0 along an axis of odd length and at 0.5
# along an even one ("o"/"e" in the name: width, then height); at two device
# pixels per unit, at 0.25 on either (the @2x tiles). The tile is placed with
# its first pixel on that cell's first pixel.
#
#   python3 make-tiles.py [folder]
import os
import struct
import sys
import zlib

SPACING = 50
RADIUS = 2.1 / 2
ALPHA = 0x24


def tile(first_x, first_y, scale):
    size = SPACING * scale
    rows = []
    for j in range(size):
        row = bytearray([0])  # no filter
        cy = first_y + j / scale
        for i in range(size):
            cx = first_x + i / scale
            inside = (cx - RADIUS) ** 2 + (cy - RADIUS) ** 2 <= RADIUS ** 2
            row += bytes((255, 255, 255, ALPHA)) if inside else bytes(4)
        rows.append(bytes(row))
    return size, b"".join(rows)


def png(size, data):
    def chunk(kind, body):
        return struct.pack(">I", len(body)) + kind + body + struct.pack(">I", zlib.crc32(kind + body))
    header = struct.pack(">IIBBBBB", size, size, 8, 6, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(data, 9)) + chunk(b"IEND", b"")


folder = sys.argv[1] if len(sys.argv) > 1 else os.path.dirname(os.path.abspath(__file__))
first = {"o": 0.0, "e": 0.5}
for wx in "oe":
    for hy in "oe":
        with open(os.path.join(folder, f"tile-{wx}{hy}.png"), "wb") as out:
            out.write(png(*tile(first[wx], first[hy], 1)))
        with open(os.path.join(folder, f"tile-{wx}{hy}@2x.png"), "wb") as out:
            out.write(png(*tile(0.25, 0.25, 2)))
