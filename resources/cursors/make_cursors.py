#!/usr/bin/env python3
"""Draws the program's cursor images as 16 x 16 line art and writes them as
uncompressed RGBA TIFF files (72 dpi, so one pixel is one point) beside this
script. Black lines get a one-pixel white halo so that every cursor shows on
dark and light designs alike.

Run it again after changing a drawing: python3 make_cursors.py
The hot spot of each cursor is chosen by the program (PVCursors), from the
image's size; keep the drawings' tips where those hot spots fall.
"""

import math
import os
import struct

SIZE = 16
BLACK = (0, 0, 0, 255)
WHITE = (255, 255, 255, 255)
CLEAR = (0, 0, 0, 0)


class Raster:
    def __init__(self, size=SIZE):
        self.size = size
        self.pixels = [[CLEAR] * size for _ in range(size)]

    def dot(self, x, y, colour=BLACK):
        x, y = int(round(x)), int(round(y))
        if 0 <= x < self.size and 0 <= y < self.size:
            self.pixels[y][x] = colour

    def line(self, x0, y0, x1, y1, colour=BLACK):
        steps = int(max(abs(x1 - x0), abs(y1 - y0))) * 2 + 1
        for i in range(steps + 1):
            t = i / steps
            self.dot(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, colour)

    def polyline(self, points, colour=BLACK):
        for (x0, y0), (x1, y1) in zip(points, points[1:]):
            self.line(x0, y0, x1, y1, colour)

    def arc(self, cx, cy, r, start, end, colour=BLACK):
        """Degrees, counter-clockwise on screen (y runs down)."""
        steps = max(8, int(abs(end - start) / 4))
        for i in range(steps + 1):
            a = math.radians(start + (end - start) * i / steps)
            self.dot(cx + r * math.cos(a), cy - r * math.sin(a), colour)

    def circle(self, cx, cy, r, colour=BLACK):
        self.arc(cx, cy, r, 0, 360, colour)

    def rect(self, x0, y0, x1, y1, colour=BLACK, filled=False):
        if filled:
            for y in range(y0, y1 + 1):
                self.line(x0, y, x1, y, colour)
        else:
            self.polyline([(x0, y0), (x1, y0), (x1, y1), (x0, y1), (x0, y0)], colour)

    def arrow_head(self, x, y, dx, dy, length=3):
        """A head at (x, y) pointing along (dx, dy)."""
        n = math.hypot(dx, dy)
        ux, uy = dx / n, dy / n
        for side in (1, -1):
            a = math.atan2(uy, ux) + math.pi + side * math.radians(40)
            self.line(x, y, x + length * math.cos(a), y + length * math.sin(a))

    def double_arrow(self, x0, y0, x1, y1):
        self.line(x0, y0, x1, y1)
        self.arrow_head(x1, y1, x1 - x0, y1 - y0)
        self.arrow_head(x0, y0, x0 - x1, y0 - y1)

    def with_halo(self):
        out = [row[:] for row in self.pixels]
        for y in range(self.size):
            for x in range(self.size):
                if self.pixels[y][x] != CLEAR:
                    continue
                for dy in (-1, 0, 1):
                    for dx in (-1, 0, 1):
                        nx, ny = x + dx, y + dy
                        if 0 <= nx < self.size and 0 <= ny < self.size and self.pixels[ny][nx] == BLACK:
                            out[y][x] = WHITE
        return out


def write_tiff(path, pixels):
    height, width = len(pixels), len(pixels[0])
    data = b"".join(bytes(p) for row in pixels for p in row)
    entries = []
    extra = b""
    header_size = 8
    count = 14
    ifd_size = 2 + count * 12 + 4
    extra_offset = header_size + ifd_size

    def add_extra(blob):
        nonlocal extra
        offset = extra_offset + len(extra)
        extra += blob
        return offset

    bits = add_extra(struct.pack("<4H", 8, 8, 8, 8))
    resolution = add_extra(struct.pack("<II", 72, 1))
    data_offset = extra_offset + len(extra)
    SHORT, LONG, RATIONAL = 3, 4, 5
    entries = [
        (256, SHORT, 1, width),
        (257, SHORT, 1, height),
        (258, SHORT, 4, bits),
        (259, SHORT, 1, 1),                 # no compression
        (262, SHORT, 1, 2),                 # RGB
        (273, LONG, 1, data_offset),
        (277, SHORT, 1, 4),
        (278, SHORT, 1, height),
        (279, LONG, 1, len(data)),
        (282, RATIONAL, 1, resolution),
        (283, RATIONAL, 1, resolution),
        (284, SHORT, 1, 1),                 # contiguous samples
        (296, SHORT, 1, 2),                 # inches
        (338, SHORT, 1, 2),                 # unassociated alpha
    ]
    assert len(entries) == count
    ifd = struct.pack("<H", count)
    for tag, kind, n, value in entries:
        if kind == SHORT and n == 1:
            ifd += struct.pack("<HHIHH", tag, kind, n, value, 0)
        else:
            ifd += struct.pack("<HHII", tag, kind, n, value)
    ifd += struct.pack("<I", 0)
    with open(path, "wb") as f:
        f.write(b"II*\x00" + struct.pack("<I", header_size) + ifd + extra + data)


def magnifier(r, sign):
    r.circle(6, 6, 4.5)
    r.line(9.5, 9.5, 14, 14)
    r.line(10, 9.5, 14.5, 14)
    r.line(4, 6, 8, 6)
    if sign == "+":
        r.line(6, 4, 6, 8)


def pen(r):
    # The nib's point at the top middle.
    r.polyline([(8, 0), (5, 6), (6, 10), (10, 10), (11, 6), (8, 0)])
    r.line(8, 3, 8, 6)
    r.rect(6, 11, 10, 14)


def rotate(r, quadrant):
    # Three quarters of a circle with a head at the end, the gap turned to
    # each quadrant in turn.
    start = 90 * quadrant + 45
    r.arc(8, 8, 5.5, start, start + 270)
    end = math.radians(start + 270)
    x, y = 8 + 5.5 * math.cos(end), 8 - 5.5 * math.sin(end)
    r.arrow_head(x, y, -math.sin(end), -math.cos(end), 4)
    r.dot(8, 8)


def draw(name):
    r = Raster()
    if name == "MagnifyingGlassPlus":
        magnifier(r, "+")
    elif name == "MagnifyingGlassMinus":
        magnifier(r, "-")
    elif name == "Cross":
        r.line(8, 1, 8, 6); r.line(8, 10, 8, 15); r.line(1, 8, 6, 8); r.line(10, 8, 15, 8)
    elif name == "Net":
        for v in (3, 8, 13):
            r.line(v, 3, v, 13); r.line(3, v, 13, v)
    elif name == "Move":
        r.double_arrow(1, 8, 15, 8); r.double_arrow(8, 1, 8, 15)
    elif name == "PixelPick":
        r.line(1, 15, 9, 7); r.line(2, 15, 10, 7); r.rect(10, 2, 13, 5, filled=True); r.line(8, 5, 11, 8)
    elif name == "HorizontalArrow":
        r.double_arrow(1, 8, 15, 8)
    elif name == "VerticalArrow":
        r.double_arrow(8, 1, 8, 15)
    elif name == "DiagonalArrow1":
        r.double_arrow(2, 14, 14, 2)
    elif name == "DiagonalArrow2":
        r.double_arrow(2, 2, 14, 14)
    elif name.startswith("Rotate"):
        rotate(r, int(name[-1]) - 1)
    elif name == "PickOne":
        r.polyline([(0, 0), (0, 11), (3, 8), (6, 13), (8, 12), (5, 7), (9, 7), (0, 0)])
        r.rect(11, 11, 14, 14, filled=True)
    elif name == "Watch":
        r.circle(8, 8, 6); r.line(8, 8, 8, 4); r.line(8, 8, 11, 8); r.rect(6, 0, 10, 1, filled=True)
    elif name == "Lock":
        r.arc(8, 6, 3.5, 0, 180); r.line(4.5, 6, 4.5, 8); r.line(11.5, 6, 11.5, 8)
        r.rect(3, 8, 13, 14, filled=True)
    elif name == "Magnet":
        r.arc(8, 8, 5, 180, 360); r.arc(8, 8, 2, 180, 360)
        r.line(3, 8, 3, 2); r.line(6, 8, 6, 2); r.line(13, 8, 13, 2); r.line(10, 8, 10, 2)
        r.line(3, 4, 6, 4); r.line(10, 4, 13, 4)
    elif name == "SnapToPoint":
        r.line(8, 1, 8, 15); r.line(1, 8, 15, 8); r.rect(5, 5, 11, 11)
    elif name == "Brush":
        # The bristles' tip at the bottom-left corner.
        r.polyline([(0, 15), (1, 12), (4, 11), (4, 14), (0, 15)]); r.line(4, 11, 13, 2); r.line(5, 12, 14, 3)
    elif name == "Pencil":
        r.polyline([(0, 15), (1, 11), (11, 1), (14, 4), (4, 14), (0, 15)]); r.line(1, 11, 4, 14)
    elif name == "Pen":
        pen(r)
    elif name == "PenDeletePoint":
        pen(r); r.line(12, 13, 15, 13)
    elif name == "PenAddPoint":
        pen(r); r.line(12, 13, 15, 13); r.line(13.5, 11.5, 13.5, 14.5)
    elif name == "Corner":
        r.polyline([(2, 14), (2, 2), (14, 2)]); r.rect(1, 1, 3, 3, filled=True)
    elif name == "GrabbedCorner":
        r.rect(0, 0, 4, 4, filled=True); r.line(4, 4, 12, 12); r.arrow_head(12, 12, 1, 1)
    elif name == "GrabbedCurve":
        r.arc(7, 14, 8, 40, 140); r.rect(6, 5, 8, 7, filled=True)
    elif name == "Scissors":
        # The blades meet at the right middle.
        r.line(5, 5, 14, 8); r.line(5, 11, 14, 8); r.circle(3, 4, 2); r.circle(3, 12, 2)
    elif name == "NoWrite":
        r.circle(8, 8, 6); r.line(4, 4, 12, 12)
    else:
        raise ValueError(name)
    return r.with_halo()


NAMES = [
    "MagnifyingGlassPlus", "MagnifyingGlassMinus", "Cross", "Net", "Move", "PixelPick",
    "HorizontalArrow", "VerticalArrow", "DiagonalArrow1", "DiagonalArrow2",
    "Rotate1", "Rotate2", "Rotate3", "Rotate4", "PickOne", "Watch", "Lock", "Magnet",
    "SnapToPoint", "Brush", "Pencil", "Pen", "PenDeletePoint", "PenAddPoint", "Corner",
    "GrabbedCorner", "GrabbedCurve", "Scissors", "NoWrite",
]


def file_name(name):
    # The rotation cursors carry their number after "Cursor".
    if name.startswith("Rotate"):
        return "PVRotateCursor%s.tif" % name[-1]
    return "PV%sCursor.tif" % name


if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name in NAMES:
        write_tiff(os.path.join(here, file_name(name)), draw(name))
