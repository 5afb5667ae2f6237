#pragma once
// The box of the ink a stroked path leaves, worked out from its geometry
// instead of by drawing it: the stroke's sides, its joins (miter within the
// limit, round, bevel), its caps (butt, round, square) and its dashes, as
// the drawing back end lays them out. Curves are followed as the back end
// follows them, by short chords with round turns between them; the box is
// widened by how far a chord can stray from its curve, so it may be a
// hair larger than the ink but never smaller.

#include "platform/values/BezierPath.h"
#include "platform/values/Geometry.h"

#include <optional>

// The box of `path` stroked `lineWidth` wide with the path's own cap, join,
// miter limit and dash pattern. Nothing for a line width that is not a
// positive number: such a line is one device pixel wide whatever the
// scale, so only drawing can say how far it reaches. An empty rectangle at
// the path's origin when the stroke leaves no ink.
std::optional<platform::Rect> strokeBounds(const platform::BezierPath& path, double lineWidth);
