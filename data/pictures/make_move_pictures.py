#!/usr/bin/env python3
"""Draws the two glyphs of the main window's entry-mode button (Move1.BMP for
the dish mode, an arrow to the left; Move2.BMP for the list mode, an arrow to
the right): 20 x 20 pixels, 24-bit BMP, a dark blue arrow on the light grey
of a button. Drawn by this script, which writes them into ../sdb/Image/
(shipped as SdbFile/Image/).
"""
import os
import struct

SIZE = 20
FACE = (0xF0, 0xF0, 0xF0)
ARROW = (0x20, 0x40, 0xA0)


def arrow_right(x, y):
    # Shaft from x 3 to 10, rows 8..11; head a triangle from x 10 to 16.
    if 3 <= x <= 10 and 8 <= y <= 11:
        return True
    if 10 <= x <= 16:
        half = 16 - x  # 6 at the base, 0 at the tip
        return abs(y - 9.5) <= half + 0.5
    return False


def write_bmp(path, pixel):
    row_bytes = (SIZE * 3 + 3) // 4 * 4
    data = bytearray()
    for y in reversed(range(SIZE)):  # bottom-up rows
        row = bytearray()
        for x in range(SIZE):
            r, g, b = ARROW if pixel(x, y) else FACE
            row += bytes((b, g, r))
        row += b"\0" * (row_bytes - len(row))
        data += row
    header = struct.pack("<2sIHHI", b"BM", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, SIZE, SIZE, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(path, "wb") as f:
        f.write(header + info + data)


OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "sdb", "Image")
write_bmp(os.path.join(OUT, "Move1.BMP"), lambda x, y: arrow_right(SIZE - 1 - x, y))
write_bmp(os.path.join(OUT, "Move2.BMP"), arrow_right)
