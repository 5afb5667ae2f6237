#pragma once
// The arithmetic of snapping a tool event: the Shift constraint onto the
// nearest 45-degree ray from the drag's start, rounding to the grid, and
// bringing a grid, path or interesting point back onto the constraint line.
// The tool engine runs them in its snapping chain; they keep no state.
//
// Every result is finite for finite input: where a line has no direction
// (the pointer on the start point) a point is left where it was.

#include "platform/values/Geometry.h"

#include <cstdint>

// The constraint applies only beyond this many screen pixels from the start.
inline constexpr double kDragConstrainMinimumPixels = 5;

// Whether `point` lies far enough from `start` for the constraint to apply
// (strictly more than 5 screen pixels).
bool isBeyondDragConstrainDistance(platform::Point start, platform::Point point, double oneScreenPixel);

// The 45-degree multiple (-4 to 4) nearest the direction from `start` to
// `point`; exact halves go to the even multiple.
std::int64_t nearestDragConstrainAngleMultiple(platform::Point start, platform::Point point);

// `point` projected onto the ray from `start` at `angleMultiple` × 45
// degrees.
platform::Point projectOntoDragConstrainRay(platform::Point start, platform::Point point, std::int64_t angleMultiple);

struct DragConstraint {
  platform::Point point;
  std::int64_t angleMultiple = 0;
};

// The constrained point and the multiple to keep: the nearest ray when the
// multiple may change (first drag of the gesture, a tool that allows
// changes mid-drag) or the nearest ray is the stored one; otherwise the
// stored ray.
DragConstraint constrainToDragConstrainRay(platform::Point start, platform::Point point, std::int64_t storedMultiple,
                                           bool multipleMayChange);

// The perpendicular projection of `point` onto the infinite line through
// the two ends; `point` itself when the ends coincide.
platform::Point projectPointOnDragConstrainLine(platform::Point point, platform::Point lineEnd0,
                                                platform::Point lineEnd1);

// Each coordinate rounded to the nearest multiple of `spacing`
// (`recipSpacing` is 1 / spacing), halves to even; the point itself for a
// spacing that is not positive.
platform::Point snapPointToGrid(platform::Point point, double spacing, double recipSpacing);

// How far from the pointer path snapping looks for a path: 10 screen
// pixels, or twice the widest line of the drawing attributes when that is
// more, so that a wide stroke snaps anywhere on its ink.
double pathSnapTolerance(double oneScreenPixel, double maxLineWidth);

// A grid point brought back onto the constraint line from `start` through
// `constrained`. An even multiple (horizontal or vertical) projects it onto
// the line; an odd one (a diagonal) keeps the coordinate that needed the
// smaller grid correction (y on a tie) and moves the other onto the
// diagonal. A line without direction, or a diagonal through two points of
// equal x, leaves the grid point as it is.
platform::Point bringGridPointOntoDragConstrainLine(platform::Point gridPoint, platform::Point start,
                                                    platform::Point constrained, std::int64_t angleMultiple);
