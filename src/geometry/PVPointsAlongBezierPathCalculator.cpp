/*
 * Flattens a path into a table holding, for each flattened element, the fraction of the total
 * length reached at its end. getPoint() finds the two entries around a fraction and interpolates
 * between their vertices. It remembers where it stopped, so setUpForPath() resets that position
 * along with the table.
 */
#include "geometry/PVPointsAlongBezierPathCalculator.h"

#include "geometry/VectorFunctions.h"

#include <algorithm>
#include <cmath>

using platform::PathElement;
using platform::Point;

double PVPointsAlongBezierPathCalculator::setUpForPath(const platform::BezierPath& path, double flatness)
{
  clear();
  platform::BezierPath measured = path;
  measured.setFlatness(flatness);
  flattenedPath_ = measured.flattened();
  const platform::BezierPath& flat = *flattenedPath_;

  // A trailing move adds no length and gets no entry; a path that is only a move drops to a count
  // of 0 and fails.
  std::int64_t count = flat.elementCount();
  if (count > 0 && flat.element(static_cast<int>(count - 1)).kind == PathElement::MoveTo)
    --count;
  if (count <= 0) {
    clear();
    return -1;
  }
  numElements_ = count;
  fractionalDistanceToVertex_.assign(static_cast<std::size_t>(count), 0.0);
  vertex_.assign(static_cast<std::size_t>(count), Point{});

  firstPoint_ = flat.element(0).points[0];
  vertex_[0] = firstPoint_;
  Point previous = firstPoint_;
  Point subpathStart = firstPoint_;
  double length = 0;
  for (std::int64_t i = 1; i < numElements_; ++i) {
    const auto& e = flat.element(static_cast<int>(i));
    auto slot = static_cast<std::size_t>(i);
    switch (e.kind) {
    case PathElement::LineTo:
    case PathElement::CurveTo:  // not left after flattening
      length += distanceBetweenPoints(previous, e.points[0]);
      previous = e.points[0];
      break;
    case PathElement::MoveTo:
      // A further subpath continues the walk without counting the jump.
      previous = subpathStart = e.points[0];
      break;
    case PathElement::ClosePath: {
      double closing = distanceBetweenPoints(previous, subpathStart);
      previous = subpathStart;
      if (closing < 1e-4) {
        // A path that already ends on its start does not count its close.
        if (i == numElements_ - 1) {
          // The lower count ends the loop, and the resize below then cuts off the slot left
          // unfilled here.
          --numElements_;
          continue;
        }
      } else {
        length += closing;
      }
      break;
    }
    }
    fractionalDistanceToVertex_[slot] = length;
    vertex_[slot] = previous;
  }
  fractionalDistanceToVertex_.resize(static_cast<std::size_t>(numElements_));
  vertex_.resize(static_cast<std::size_t>(numElements_));

  // The negated comparison also rejects NaN, and a length of zero never reaches the division
  // below.
  if (!(length >= 0.001) || !std::isfinite(length)) {
    clear();
    return -1;
  }
  // Lines of length 3 and 1 give running lengths 0, 3, 4 and so fractions 0, 0.75, 1.
  for (double& entry : fractionalDistanceToVertex_)
    entry /= length;
  fractionalDistanceToVertex_.front() = 0;
  fractionalDistanceToVertex_.back() = 1;
  totalPathLength_ = length;
  lastSValue_ = 0;
  lastUpperBoundIndex_ = 0;
  return length;
}

void PVPointsAlongBezierPathCalculator::getPoint(Point& point, double s)
{
  if (numElements_ < 2) {
    point = Point{};
    return;
  }
  // Resuming is valid only when s has grown, since the scan below moves forward only; an equal or
  // smaller s, or NaN, starts again at 0.
  std::int64_t i = s > lastSValue_ ? lastUpperBoundIndex_ : 0;
  s = std::isnan(s) ? 0.0 : std::clamp(s, 0.0, 1.0);
  const auto& entry = fractionalDistanceToVertex_;
  // Using >= passes over entries of equal value, so a fraction that falls exactly on a jump
  // between subpaths gives the start of the later one.
  while (i < numElements_ - 1 && s >= entry[static_cast<std::size_t>(i)])
    ++i;
  i = std::max<std::int64_t>(i, 1);
  lastSValue_ = s;
  lastUpperBoundIndex_ = i;

  auto hi = static_cast<std::size_t>(i), lo = hi - 1;
  const Point& p0 = vertex_[lo];
  const Point& p1 = vertex_[hi];
  double span = entry[hi] - entry[lo];
  // With fractions 0, 0.75, 1, s = 0.9 lies 0.15 / 0.25 = 0.6 of the way along the second line. A
  // tiny span would make this division unstable, so its start point is used.
  if (span > 1e-5)
    point = combineVectors(1.0, p0, (s - entry[lo]) / span, subtractVectors(p1, p0));
  else
    point = p0;
}

void PVPointsAlongBezierPathCalculator::clear()
{
  totalPathLength_ = 0;
  lastSValue_ = 0;
  lastUpperBoundIndex_ = 0;
  numElements_ = 0;
  fractionalDistanceToVertex_.clear();
  vertex_.clear();
  flattenedPath_.reset();
}
