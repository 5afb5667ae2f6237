/*
 * Geometry for pointer snapping that keeps no state between calls. A drag is held to a ray from
 * its start at a multiple of 45 degrees, and the multiple comes back with the point so the caller
 * can store it and pass it in again. A grid-snapped point can then be brought back onto that ray's
 * line.
 */
#include "canvas/engine/ToolEventSnapping.h"

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::Point;

namespace {

constexpr double kQuarterPi = std::numbers::pi / 4;

}  // namespace

bool isBeyondDragConstrainDistance(Point start, Point point, double oneScreenPixel)
{
  return std::hypot(point.x - start.x, point.y - start.y) > kDragConstrainMinimumPixels * oneScreenPixel;
}

std::int64_t nearestDragConstrainAngleMultiple(Point start, Point point)
{
  const double theta = std::atan2(point.y - start.y, point.x - start.x);
  // Multiples run from -4 to 4, and both ends mean the same leftward ray. A drag of (10, 4) gives
  // 0.48 and so 0; (10, 5) gives 0.59 and so 1.
  return static_cast<std::int64_t>(std::rint(theta / kQuarterPi));
}

Point projectOntoDragConstrainRay(Point start, Point point, std::int64_t angleMultiple)
{
  const double dx = point.x - start.x;
  const double dy = point.y - start.y;
  const double phi = static_cast<double>(angleMultiple) * kQuarterPi;
  // ℓ cos(θ − φ) is the dot product with the ray's unit direction.
  const double along = dx * std::cos(phi) + dy * std::sin(phi);
  // With a held multiple, along can be negative, which puts the result behind the start.
  return {start.x + along * std::cos(phi), start.y + along * std::sin(phi)};
}

DragConstraint constrainToDragConstrainRay(Point start, Point point, std::int64_t storedMultiple,
                                           bool multipleMayChange)
{
  const std::int64_t nearest = nearestDragConstrainAngleMultiple(start, point);
  const std::int64_t multiple = multipleMayChange || nearest == storedMultiple ? nearest : storedMultiple;
  return {projectOntoDragConstrainRay(start, point, multiple), multiple};
}

Point projectPointOnDragConstrainLine(Point point, Point lineEnd0, Point lineEnd1)
{
  const double dx = lineEnd1.x - lineEnd0.x;
  const double dy = lineEnd1.y - lineEnd0.y;
  const double lengthSquared = dx * dx + dy * dy;
  // Written as a negation so that NaN is rejected too.
  if (!(lengthSquared > 0) || !std::isfinite(lengthSquared))
    return point;
  const double t = ((point.x - lineEnd0.x) * dx + (point.y - lineEnd0.y) * dy) / lengthSquared;
  return {lineEnd0.x + t * dx, lineEnd0.y + t * dy};
}

Point snapPointToGrid(Point point, double spacing, double recipSpacing)
{
  if (!(spacing > 0) || !std::isfinite(recipSpacing))
    return point;
  // Ties go to the even step: with spacing 4, 10 becomes 8 but 14 becomes 16.
  return {std::rint(point.x * recipSpacing) * spacing, std::rint(point.y * recipSpacing) * spacing};
}

double pathSnapTolerance(double oneScreenPixel, double maxLineWidth)
{
  return std::max(10 * oneScreenPixel, 2 * maxLineWidth);
}

Point bringGridPointOntoDragConstrainLine(Point gridPoint, Point start, Point constrained, std::int64_t angleMultiple)
{
  // Even multiples are horizontal or vertical, so projecting leaves one grid coordinate intact; on
  // a diagonal it could shift both.
  if (angleMultiple % 2 == 0)
    return projectPointOnDragConstrainLine(gridPoint, start, constrained);
  const double run = constrained.x - start.x;
  if (run == 0 || !std::isfinite(run))
    return gridPoint;
  const double s = (constrained.y - start.y) / run < 0 ? -1 : 1;
  const double tx = constrained.x - gridPoint.x;
  const double ty = constrained.y - gridPoint.y;
  // Keeps the coordinate the grid moved less and solves the line for the other. With start (1, 0),
  // constrained (11, 10) and grid point (12, 8), x stays 12 and y becomes 11.
  if (std::abs(ty) > std::abs(tx))
    return {gridPoint.x, constrained.y + s * (gridPoint.x - constrained.x)};
  return {constrained.x + s * (gridPoint.y - constrained.y), gridPoint.y};
}
