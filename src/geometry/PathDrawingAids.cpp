/*
 * Strokes selection highlights, paints editing handles and collects snap points for a path. Both
 * handle painters pass three lambdas to forEachControlPointMark, which walks the elements and
 * decides which marks exist; the lambdas decide how a mark is painted and, in the clipped variant,
 * whether it is. Handle lines take their width from the default for new paths, so that default is
 * set before the walk starts. Snap points come from a separate walk that tracks the current point
 * and the subpath start itself.
 */
#include "geometry/PathDrawingAids.h"

#include <algorithm>
#include <array>

using platform::BezierPath;
using platform::PathElement;
using platform::Point;

namespace {

Point midpoint(const Point& a, const Point& b)
{
  return {(a.x + b.x) / 2, (a.y + b.y) / 2};
}

// Centred on p: size 6 about (10, 10) spans (7, 7) to (13, 13), so a mark reaches size / 2 from
// its point.
platform::Rect squareAbout(const Point& p, double size)
{
  return platform::Rect(p.x - size / 2, p.y - size / 2, size, size);
}

void strokeLine(platform::GraphicsContext& context, const Point& from, const Point& to)
{
  BezierPath line;  // takes the default line width
  line.moveTo(from);
  line.lineTo(to);
  context.strokePath(line);
}

}  // namespace

void strokePathAsHilite(BezierPath& path, platform::GraphicsContext& context, double pixelWidth, double dashLength)
{
  path.setLineWidth(1.5 * pixelWidth);
  // The solid pass must not pick up a dash left on the path; the pattern goes to the context as an
  // argument instead.
  path.setLineDash({}, 0);
  const std::array<double, 2> dash{dashLength, dashLength};
  // Made once: a large selection draws a hundred thousand highlights, and
  // making a colour converts it to the output's space.
  static const platform::Color white = platform::Color::white();
  static const platform::Color black = platform::Color::black();
  context.strokeDashedOverSolid(path, white, black, dash);
}

void drawControlPointsSize(const BezierPath& path, platform::GraphicsContext& context, double size)
{
  BezierPath::setDefaultLineWidth(0);
  forEachControlPointMark(
      path, [&](const Point& p) { context.fillRect(squareAbout(p, size)); },
      [&](const Point& p) { context.fillPath(BezierPath::withOvalInRect(squareAbout(p, size))); },
      [&](const Point& from, const Point& to) { strokeLine(context, from, to); });
}

void drawControlPointsSizeNear(const BezierPath& path, platform::GraphicsContext& context, double size,
                               const platform::Rect& area)
{
  BezierPath::setDefaultLineWidth(0);
  // Antialiasing and the thinnest line reach less than `size` beyond a mark.
  const platform::Rect near = platform::insetRect(area, -size, -size);
  // Compares the bounding box of a and b with the grown area, edges included. A slanting line may
  // pass without crossing the area, which only costs a stroke, but a line that crosses it is not
  // dropped.
  const auto reaches = [&near](const Point& a, const Point& b) {
    return std::max(a.x, b.x) >= near.minX() && std::min(a.x, b.x) <= near.maxX() &&
           std::max(a.y, b.y) >= near.minY() && std::min(a.y, b.y) <= near.maxY();
  };
  forEachControlPointMark(
      path,
      [&](const Point& p) {
        if (reaches(p, p))
          context.fillRect(squareAbout(p, size));
      },
      [&](const Point& p) {
        if (reaches(p, p))
          context.fillPath(BezierPath::withOvalInRect(squareAbout(p, size)));
      },
      [&](const Point& from, const Point& to) {
        if (reaches(from, to))
          strokeLine(context, from, to);
      });
}

void setInterestingPoints(const BezierPath& path, std::vector<std::shared_ptr<PVInterestingPoint>>& points,
                          platform::Size size)
{
  if (path.isEmpty())
    return;
  const auto add = [&](const Point& p) { points.push_back(std::make_shared<PVInterestingPoint>(p, size)); };
  Point current;
  Point subpathStart;
  for (const BezierPath::Element& e : path.elements()) {
    switch (e.kind) {
    case PathElement::MoveTo:
      add(e.points[0]);
      current = subpathStart = e.points[0];
      break;
    case PathElement::LineTo:
      add(e.points[0]);
      // A line from (0, 0) to (10, 0) adds (10, 0), then (5, 0). current must still be the line's
      // start here, so it moves on afterwards.
      add(midpoint(current, e.points[0]));
      current = e.points[0];
      break;
    case PathElement::CurveTo:
      add(e.points[2]);
      current = e.points[2];
      break;
    case PathElement::ClosePath:
      // If the last segment already came back to the start, both points are equal and the start is
      // added again.
      add(midpoint(current, subpathStart));
      current = subpathStart;
      break;
    }
  }
  const platform::Rect bounds = path.bounds();
  add({bounds.midX(), bounds.midY()});
}
