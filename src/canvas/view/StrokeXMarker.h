#pragma once
// The X-shaped marker the measuring tools draw at the ends of a measurement,
// `size` screen pixels wide whatever the zoom, in the current stroke colour
// and the thinnest line the device draws.

#include "platform/values/Geometry.h"

// Strokes into the current context at `p` (model coordinates). Leaves the
// default line width of new paths at 0 (the thinnest line).
void strokeXMarker(int size, double magnification, platform::Point p);

// For a view that answers its magnification (the canvas or the overlay's
// owner).
template <class View>
void strokeXMarker(int size, const View& view, platform::Point p)
{
  strokeXMarker(size, view.magnification(), p);
}
