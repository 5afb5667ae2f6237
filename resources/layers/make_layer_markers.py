#!/usr/bin/env python3
"""Draws the layers palette's markers as 16 x 16 line art and writes them as
uncompressed RGBA TIFF files beside this script, with the cursor drawing
helpers: the eye of a shown layer and its closed lid for a hidden one, a
shut and an open padlock, and the pen that marks the layer receiving new
graphics.

Run it again after changing a drawing: python3 make_layer_markers.py
"""

import os
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "cursors"))
from make_cursors import BLACK, Raster, write_tiff  # noqa: E402

GREY = (150, 150, 150, 255)


def visible(r):
    r.arc(8, 13, 7, 20, 160)
    r.arc(8, 3, 7, 200, 340)
    r.circle(8, 8, 2)
    r.rect(7, 7, 9, 9, filled=True)


def invisible(r):
    # A closed lid with its lashes, in grey: the layer is there but not shown.
    r.arc(8, 13, 7, 20, 160, GREY)
    for x in (4, 8, 12):
        r.line(x, 9, x, 11, GREY)


def padlock(r, shut):
    r.rect(3, 8, 12, 14, filled=True)
    if shut:
        r.arc(7.5, 8, 3.5, 0, 180)
    else:
        r.arc(11.5, 8, 3.5, 0, 180)


def active(r):
    # A pen nib pointing down to the left.
    r.polyline([(3, 13), (5, 8), (11, 2), (14, 5), (8, 11), (3, 13)])
    r.line(3, 13, 6, 10)


DRAWINGS = {
    "layerVisibleMarker.tif": visible,
    "layerInvisibleMarker.tif": invisible,
    "layerLockedMarker.tif": lambda r: padlock(r, True),
    "layerUnlockedMarker.tif": lambda r: padlock(r, False),
    "activeLayerMarker.tif": active,
}

if __name__ == "__main__":
    here = os.path.dirname(os.path.abspath(__file__))
    for name, draw in DRAWINGS.items():
        raster = Raster()
        draw(raster)
        write_tiff(os.path.join(here, name), raster.pixels)
