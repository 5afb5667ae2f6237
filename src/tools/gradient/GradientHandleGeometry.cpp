/*
 * Places stops and mix points on the gradient line and decides what a point hits. project is the
 * base of lineHitT and mixFractionAt, while handleAt and stopHandleAt test boxes around the
 * computed positions. No state is kept between calls.
 */
#include "tools/gradient/GradientHandleGeometry.h"

#include <algorithm>
#include <cmath>

using platform::Point;

namespace gradient_handles {

Point stopPosition(const GradientLine& line, double t)
{
  return {line.start.x + t * line.delta.x, line.start.y + t * line.delta.y};
}

Point mixPosition(const GradientLine& line, std::span<const StopHandle> stops, std::size_t i)
{
  // For i = 1 the lower end is the line's start whatever t stop 0 holds. i = 0 is not allowed, as
  // i - 1 would wrap round.
  const Point lower = i == 1 ? line.start : stopPosition(line, stops[i - 1].t);
  const Point upper = stopPosition(line, stops[i].t);
  const double f = stops[i].equalMixFraction;
  return {lower.x + f * (upper.x - lower.x), lower.y + f * (upper.y - lower.y)};
}

bool inHandleBox(Point p, Point centre, double halfSide)
{
  return std::abs(p.x - centre.x) <= halfSide && std::abs(p.y - centre.y) <= halfSide;
}

std::optional<Projection> project(const GradientLine& line, Point p)
{
  const Point d = line.delta;
  const double length2 = d.x * d.x + d.y * d.y;
  // Negated so that a NaN length also answers none.
  if (!(length2 >= kCoincidentDeltaSquared))
    return std::nullopt;
  // For a line from (0, 0) with delta (10, 0), the point (5, 3) gives t = 50 / 100 = 0.5 and a
  // squared distance of 9.
  const double t = ((p.x - line.start.x) * d.x + (p.y - line.start.y) * d.y) / length2;
  const Point foot = stopPosition(line, t);
  const double dx = p.x - foot.x;
  const double dy = p.y - foot.y;
  return Projection{t, dx * dx + dy * dy};
}

std::optional<double> lineHitT(const GradientLine& line, Point p, double pixel)
{
  const std::optional<Projection> foot = project(line, p);
  const double reach = kLineReachPixels * pixel;
  if (!foot || !(foot->t > -0.05 && foot->t < 1.05) || !(foot->distanceSquared < reach * reach))
    return std::nullopt;
  // A press at t = 1.03 still counts but answers 0.95.
  return std::clamp(foot->t, kMinStopT, kMaxStopT);
}

std::int64_t stopHandleAt(const GradientLine& line, std::span<const StopHandle> stops, Point p, double pixel)
{
  for (std::size_t i = 0; i < stops.size(); ++i)
    if (inHandleBox(p, stopPosition(line, stops[i].t), kHandleBoxPixels * pixel))
      return static_cast<std::int64_t>(i);
  return -1;
}

HandleHit handleAt(const GradientLine& line, std::span<const StopHandle> stops, Point p, double pixel)
{
  const double h = kHandleBoxPixels * pixel;
  if (inHandleBox(p, line.start, h))
    return {HandleHit::Start, 0};
  for (std::size_t i = 1; i < stops.size(); ++i) {
    if (inHandleBox(p, stopPosition(line, stops[i].t), h))
      return {HandleHit::Stop, i};
    if (inHandleBox(p, mixPosition(line, stops, i), h))
      return {HandleHit::MixPoint, i};
  }
  return {};
}

std::optional<double> mixFractionAt(const GradientLine& line, Point p, double lowerT, double upperT)
{
  const std::optional<Projection> foot = project(line, p);
  const double band = upperT - lowerT;
  if (!foot || !(std::abs(band) >= kMinMixBand))
    return std::nullopt;
  // In a band from 0.2 to 0.6 a foot at 0.3 gives 0.25, and one at 0.2 gives 0.13.
  return std::clamp((foot->t - lowerT) / band, kMinMixFraction, kMaxMixFraction);
}

std::array<Point, 3> endTriangle(const GradientLine& line, Point at, double side)
{
  const double length = std::hypot(line.delta.x, line.delta.y);
  const Point u = length > 1e-6 ? Point{line.delta.x / length, line.delta.y / length} : Point{1, 0};
  const double h = side / 2;
  // Along +x with side 6 the corners are the tip at (+3, 0) and the back at (-3, +3) and (-3, -3)
  // from `at`.
  return {Point{at.x + h * u.x, at.y + h * u.y}, Point{at.x - h * (u.x + u.y), at.y + h * (u.x - u.y)},
          Point{at.x - h * (u.x - u.y), at.y - h * (u.x + u.y)}};
}

}  // namespace gradient_handles
