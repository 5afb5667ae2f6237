/*
 * Finds what part of a path lies under a point: a place on a segment, a vertex or a curve handle.
 * Each search walks the elements in order; the nearest-point search keeps the best candidate
 * unless an end snaps, while the vertex and handle searches stop at the first hit. A vertex hit is
 * described by vertexInfo, which looks at the elements on both sides and, for a move, goes round
 * to the segment that closes the subpath. The handle search reuses the vertex search to find the
 * handle on the other side of its vertex.
 */
#include "geometry/PathHitTesting.h"

#include "geometry/NearestPointOnCurve.h"
#include "geometry/PVBezierUtilities.h"
#include "geometry/VectorFunctions.h"

#include <algorithm>
#include <cmath>
#include <limits>

using platform::BezierPath;
using platform::PathElement;
using platform::Point;

namespace {

// A closing segment shorter than this on both axes is already drawn by the
// subpath's last segment.
constexpr double kCoincidentVertexTolerance = 1e-5;

// The infinite starting distance lets the first real candidate win, and makes the final tolerance
// test fail when there was none.
struct Candidate {
  double squaredDistance = std::numeric_limits<double>::infinity();
  int segmentIndex = 0;
  Point point;
  double t = 0;
};

// End snapping: true (and the answer written) when p is near a segment end.
bool snapsToEnd(const Point& p, const Point& start, const Point& end, double snapEpsilon, int index,
                int& segmentIndex, Point& point, double& tValue)
{
  // The start is tested first, so it wins when p is near both ends of a short segment, even if the
  // end is nearer.
  if (distanceBetweenPoints(p, start) < snapEpsilon) {
    segmentIndex = index;
    point = start;
    tValue = 0;
    return true;
  }
  if (distanceBetweenPoints(p, end) < snapEpsilon) {
    segmentIndex = index;
    point = end;
    tValue = 1;
    return true;
  }
  return false;
}

Candidate nearestOnLine(const Point& a, const Point& b, const Point& p)
{
  Candidate c;
  double squared = 0;
  double t = 0;
  nearestPointOnLineSegment(a, b, squared, t, p);
  // The point and distance are worked out again from the clamped t, so they stay on the segment.
  // With a (0, 0), b (10, 0) and p (12, 1), a t of 1.2 becomes 1, the point (10, 0) and the
  // squared distance 4 + 1 = 5.
  c.t = std::clamp(t, 0.0, 1.0);
  c.point = {a.x + c.t * (b.x - a.x), a.y + c.t * (b.y - a.y)};
  double dx = p.x - c.point.x;
  double dy = p.y - c.point.y;
  c.squaredDistance = dx * dx + dy * dy;
  return c;
}

// The vertex record's "before" fields for a move: the segment that closes
// the subpath, if the subpath is closed.
void describeSegmentBeforeMove(const BezierPath& path, BezierVertexInfo& info, int moveIndex)
{
  // Set for an open subpath too, so beforeSegment has to be read to learn whether anything closes
  // onto this vertex.
  info.crossedMoveTo = true;
  int closeIndex = findIndexOfClosePathMatchingMoveToAtIndex(path, moveIndex);
  if (closeIndex < 0) {
    info.beforeSegment = kBezierSegmentNone;
    info.beforeIndex = 0;
    return;
  }
  Point last[3];
  PathElement lastKind = path.elementAtIndex(closeIndex - 1, last);
  bool lastEndsOnStart = getEndControlPointAtIndex(path, closeIndex - 1) == info.point;
  if (lastEndsOnStart && lastKind == PathElement::LineTo) {
    info.beforeSegment = kBezierSegmentLine;
    info.beforeIndex = closeIndex - 1;
  } else if (lastEndsOnStart && lastKind == PathElement::CurveTo) {
    info.beforeSegment = kBezierSegmentCurve;
    info.beforeIndex = closeIndex - 1;
    info.beforeInteriorCP = last[1];
  } else {
    // The close draws a segment of its own (or the subpath has no segment
    // but the close, which is then the only one to report).
    info.beforeSegment = kBezierSegmentClose;
    info.beforeIndex = closeIndex;
  }
}

}  // namespace

bool nearestPointOnPathTo(const BezierPath& path, const Point& p, double epsilon, bool snapToEnd,
                          double snapEpsilon, int& segmentIndex, Point& point, double& tValue)
{
  Candidate best;
  bool found = false;
  Point current;
  Point subpathStart;

  auto consider = [&](const Candidate& c, int index) {
    if (c.squaredDistance < best.squaredDistance) {
      best = c;
      best.segmentIndex = index;
      found = true;
    }
  };

  const int count = path.elementCount();
  for (int i = 0; i < count; ++i) {
    Point pts[3];
    PathElement kind = path.elementAtIndex(i, pts);
    switch (kind) {
    case PathElement::MoveTo:
      current = subpathStart = pts[0];
      break;
    case PathElement::CurveTo: {
      std::array<Point, 4> v{current, pts[0], pts[1], pts[2]};
      // A curve stays within the bounds of its four control points, so a p outside the box grown
      // by epsilon cannot be within epsilon of it and the costly search is skipped.
      platform::Rect box = outsetRectCopy(boundsOfPoints(v.data(), 4), epsilon);
      if (platform::mouseInRect(p, box)) {
        // A snap ends the whole search, even if an earlier segment gave a nearer candidate. It is
        // tried only inside the grown box, so a snapEpsilon larger than epsilon does not widen the
        // reach beyond that box.
        if (snapToEnd && snapsToEnd(p, v[0], v[3], snapEpsilon, i, segmentIndex, point, tValue))
          return true;
        Candidate c;
        c.point = nearestPointOnBezierCurve(v, p, c.squaredDistance, c.t);
        consider(c, i);
      }
      current = pts[2];
      break;
    }
    case PathElement::ClosePath:
    case PathElement::LineTo: {
      // A close is measured as a straight line back to the subpath's start and reported under its
      // own element index.
      Point end = kind == PathElement::LineTo ? pts[0] : subpathStart;
      bool alreadyClosed = kind == PathElement::ClosePath &&
                           std::fabs(current.x - end.x) < kCoincidentVertexTolerance &&
                           std::fabs(current.y - end.y) < kCoincidentVertexTolerance;
      if (!alreadyClosed) {
        platform::Rect box = outsetRectCopy(rectFromTwoPoints(current, end), epsilon);
        if (platform::mouseInRect(p, box)) {
          if (snapToEnd && snapsToEnd(p, current, end, snapEpsilon, i, segmentIndex, point, tValue))
            return true;
          consider(nearestOnLine(current, end, p), i);
        }
      }
      // Also needed after a skipped close: a segment that follows without a move starts from the
      // subpath's start.
      current = end;
      break;
    }
    }
  }

  if (found) {
    segmentIndex = best.segmentIndex;
    point = best.point;
    tValue = best.t;
  }
  // The box test lets corners through, so the distance is tested again. With epsilon 3, a p that
  // is 2.5 beyond a line's end on both axes is in the box, but 12.5 exceeds 9 and the answer is
  // false.
  return best.squaredDistance <= epsilon * epsilon;
}

// Fields that do not apply keep what the caller passed in, so an interior control point means
// something only when the segment kind beside it is a curve.
void vertexInfo(const BezierPath& path, BezierVertexInfo& info, int index)
{
  const int count = path.elementCount();
  if (index < 0 || index >= count)
    return;

  Point pts[3];
  PathElement kind = path.elementAtIndex(index, pts);
  // Must come before the switch: describeSegmentBeforeMove compares the last segment's end with
  // it.
  info.point = getEndControlPointAtIndex(path, index);

  switch (kind) {
  case PathElement::CurveTo:
    info.beforeSegment = kBezierSegmentCurve;
    info.beforeIndex = index;
    info.beforeInteriorCP = pts[1];
    info.crossedMoveTo = false;
    break;
  case PathElement::LineTo:
    info.beforeSegment = kBezierSegmentLine;
    info.beforeIndex = index;
    info.crossedMoveTo = false;
    break;
  case PathElement::MoveTo:
    describeSegmentBeforeMove(path, info, index);
    break;
  case PathElement::ClosePath:
    break;
  }

  if (index == count - 1) {
    info.afterSegment = kBezierSegmentNone;
    info.afterIndex = 0;
    return;
  }
  Point next[3];
  switch (path.elementAtIndex(index + 1, next)) {
  case PathElement::MoveTo:
    info.afterSegment = kBezierSegmentNone;
    // At the path's end afterIndex is 0, but before another move it is the vertex's own index; the
    // segment kind, not the index, tells that nothing follows.
    info.afterIndex = index;
    break;
  case PathElement::LineTo:
    info.afterSegment = kBezierSegmentLine;
    info.afterIndex = index + 1;
    break;
  case PathElement::CurveTo:
    info.afterSegment = kBezierSegmentCurve;
    info.afterIndex = index + 1;
    info.afterInteriorCP = next[0];
    break;
  case PathElement::ClosePath:
    info.afterSegment = kBezierSegmentClose;
    info.afterIndex = index + 1;
    break;
  }
}

bool hitVertexWithin(const BezierPath& path, double d, const Point& p, BezierVertexInfo& info)
{
  const int count = path.elementCount();
  for (int i = 0; i < count; ++i) {
    // A close adds no vertex of its own; it returns to the move's point, which was tested earlier
    // in the walk.
    if (path.elementAtIndex(i) == PathElement::ClosePath)
      continue;
    if (pointWithinSquare(p, getEndControlPointAtIndex(path, i), d)) {
      vertexInfo(path, info, i);
      return true;
    }
  }
  return false;
}

bool hitInteriorCPWithin(const BezierPath& path, double d, const Point& p, BezierInteriorCPInfo& info)
{
  const int count = path.elementCount();
  if (count < 2)
    return false;

  // A curve's first handle belongs to the vertex where the previous element ends, so the walk
  // starts at 1 and i - 1 is a valid index.
  for (int i = 1; i < count; ++i) {
    Point pts[3];
    if (path.elementAtIndex(i, pts) != PathElement::CurveTo)
      continue;
    for (int number = 0; number < 2; ++number) {
      if (!pointWithinSquare(p, pts[number], d))
        continue;
      bool first = number == 0;
      info.cpIndex = i;
      info.interiorCP = pts[number];
      info.interiorCPType = first ? kBezierFirstControlPoint : kBezierSecondControlPoint;
      info.vertex = first ? getEndControlPointAtIndex(path, i - 1) : pts[2];

      // The first vertex at that place tells which segment lies across it.
      BezierVertexInfo across;
      // Searching by place rather than by index joins the two ends of a closed subpath. With move
      // A, curve to B, curve back to A and close, the first handle of curve 1 finds the move at 0,
      // whose segment before is curve 2, so the handle across is curve 2's second one.
      hitVertexWithin(path, kCoincidentVertexTolerance, info.vertex, across);
      info.otherInteriorCPType = kBezierNoControlPoint;
      info.otherCPIndex = -1;
      if (first) {
        // The vertex is named by the element that ends on it, which for a closed subpath's start
        // is its last segment rather than the move.
        info.vertexIndex = across.beforeIndex;
        if (across.beforeSegment == kBezierSegmentCurve) {
          info.otherInteriorCP = across.beforeInteriorCP;
          info.otherInteriorCPType = kBezierSecondControlPoint;
          info.otherCPIndex = across.beforeIndex;
        }
      } else {
        info.vertexIndex = i;
        if (across.afterSegment == kBezierSegmentCurve) {
          info.otherInteriorCP = across.afterInteriorCP;
          info.otherInteriorCPType = kBezierFirstControlPoint;
          info.otherCPIndex = across.afterIndex;
        }
      }
      return true;
    }
  }
  return false;
}
