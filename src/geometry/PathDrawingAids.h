#pragma once
// Drawing a path as the editing tools and the selection show it, and the
// snap points a path offers: the selection highlight, the handles of the
// path-editing tools and the interesting points of point snapping.

#include "geometry/PVInterestingPoint.h"

#include "platform/values/BezierPath.h"
#include "platform/drawing/GraphicsContext.h"

#include <memory>
#include <vector>

// The selection highlight: the path stroked 1.5 pixels wide in solid white,
// then in black dashes whose dash and gap are both `dashLength`, so it shows
// on any background. `pixelWidth` is one screen pixel in drawing units. The
// path's dash is cleared afterwards; its line width stays at the highlight's.
void strokePathAsHilite(platform::BezierPath& path, platform::GraphicsContext& context, double pixelWidth,
                        double dashLength);

// The handles of the path-editing tools in the context's current colours:
// a `size` square on every move (but a trailing one) and line end, and for a
// curve a `size` circle on each control point, thinnest lines from the
// on-curve points to their control points and a square on its end. Sets the
// default line width of new paths to 0 (the thinnest line) and leaves it so.
void drawControlPointsSize(const platform::BezierPath& path, platform::GraphicsContext& context, double size);
// The same marks, leaving out those that lie more than `size` away from
// `area`: for a redraw clipped to it, where they would paint nothing.
void drawControlPointsSizeNear(const platform::BezierPath& path, platform::GraphicsContext& context, double size,
                               const platform::Rect& area);

// The marks drawControlPointsSize() draws, in element order: `square(p)`
// for a vertex, `circle(p)` for a curve handle, `line(from, to)` from a
// handle's vertex to the handle. For callers that draw marks their own way.
template <typename Square, typename Circle, typename Line>
void forEachControlPointMark(const platform::BezierPath& path, Square square, Circle circle, Line line)
{
  const int count = path.elementCount();
  platform::Point current;
  platform::Point subpathStart;
  for (int i = 0; i < count; ++i) {
    const platform::BezierPath::Element e = path.element(i);
    switch (e.kind) {
    case platform::PathElement::MoveTo:
      // A trailing move is where the next subpath would start, not a vertex;
      // a path that is only a move still shows it.
      if (i + 1 < count || count == 1)
        square(e.points[0]);
      current = subpathStart = e.points[0];
      break;
    case platform::PathElement::LineTo:
      square(e.points[0]);
      current = e.points[0];
      break;
    case platform::PathElement::CurveTo:
      circle(e.points[0]);
      circle(e.points[1]);
      line(current, e.points[0]);
      line(e.points[1], e.points[2]);
      square(e.points[2]);
      current = e.points[2];
      break;
    case platform::PathElement::ClosePath:
      current = subpathStart;
      break;
    }
  }
}

// Appends the path's snap points, each with a square of `size`: every move,
// every line's end and then its middle, every curve's end, the middle of
// every closing segment, and last the centre of the path's bounds. Nothing
// for an empty path.
void setInterestingPoints(const platform::BezierPath& path, std::vector<std::shared_ptr<PVInterestingPoint>>& points,
                          platform::Size size);
