/*
 * Treats a path's points, curve handles included, as one polygon and shifts its corners along
 * their mitred normals. A path is flattened to a point list, the list gives edge directions and
 * marks for repeated points, and those give the turning sense that tells which side is outside.
 * The moved points are written back in the order they were read, so counting, reading and writing
 * must agree on which elements carry points. For a whole path, each subpath is offset alone after
 * its nesting depth has fixed the sign of the distance.
 */
#include "geometry/PathOffsetting.h"

#include "geometry/PVBezierUtilities.h"
#include "geometry/VectorFunctions.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::PathElement;
using platform::Point;

namespace {

// Polygon points closer than this are one vertex.
constexpr double kCoincidentPointTolerance = 1e-4;
// Direction entry of a point that was jumped over.
constexpr double kNoDirection = -99;
// Below this an outline turns straight back, or runs straight on.
constexpr double kStraightTolerance = 1e-4;

// A trailing move starts no segment, so its point is kept out of the polygon; counting, reading
// and writing back all ask here to stay in step.
bool isLastMove(const BezierPath& path, int i)
{
  return i == path.elementCount() - 1 && path.elementAtIndex(i) == PathElement::MoveTo;
}

// First entry without the marker, walking from start by step (+1 or -1)
// through n entries cyclically; tries counts the entries looked at.
int findDirection(const std::vector<Point>& directions, int n, int start, int step, int& tries)
{
  // tries is not reset here, so a caller that passes the same counter again continues one budget
  // of n looks. That is what ends the search in polygonOrientation.
  for (int index = start; tries < n; index = (index + step + n) % n) {
    ++tries;
    if (directions[index].x != kNoDirection)
      return index;
  }
  return -1;
}

}  // namespace

int numPointsInBezierPath(const BezierPath& path)
{
  int count = 0;
  for (int i = 0; i < path.elementCount(); ++i) {
    PathElement kind = path.elementAtIndex(i);
    if (!isLastMove(path, i))
      count += BezierPath::pointCount(kind);
  }
  return count;
}

std::vector<Point> pointsInBezierPathWithNumPoints(const BezierPath& path, int n)
{
  // If n exceeds the path's points, the rest stay default points; a negative n gives an empty
  // list.
  std::vector<Point> points(std::max(n, 0));
  int written = 0;
  for (int i = 0; i < path.elementCount() && written < n; ++i) {
    Point pts[3];
    PathElement kind = path.elementAtIndex(i, pts);
    if (isLastMove(path, i))
      break;
    for (int k = 0; k < BezierPath::pointCount(kind) && written < n; ++k)
      points[written++] = pts[k];
  }
  return points;
}

std::optional<std::vector<Point>> polygonEdgeDirections(int n, const Point* points, std::vector<std::uint8_t>& marks)
{
  if (n <= 0)
    return std::nullopt;
  marks.assign(n, 0);
  std::vector<Point> directions(n, Point{kNoDirection, kNoDirection});

  int position = 0;
  while (position < n) {
    marks[position] = 0;
    const Point& here = points[position];
    int jumped = 0;
    int next = (position + 1) % n;
    // Stopping at n - 1 jumps keeps the scan from circling for ever when all points coincide. For
    // (0, 0), (0, 0), (3, 4) the second point is marked, the first gets (0.6, 0.8) and the third
    // (-0.6, -0.8).
    while (jumped < n - 1 && distanceBetweenPoints(points[next], here) < kCoincidentPointTolerance) {
      marks[next] = 1;
      ++jumped;
      next = (next + 1) % n;
    }
    if (jumped == n - 1)
      return std::nullopt;

    double length = distanceBetweenPoints(points[next], here);
    directions[position] = {(points[next].x - here.x) / length, (points[next].y - here.y) / length};
    // Jumped-over points have no direction; the first point keeps its own
    // when the closing run wraps round onto it.
    for (int k = 1; k <= jumped; ++k) {
      int skipped = (position + k) % n;
      // In a square whose last point repeats its first, point 0 ends up marked but keeps its
      // direction, which polygonOrientation needs because it drops the last point.
      if (skipped != 0)
        directions[skipped] = {kNoDirection, kNoDirection};
    }
    position += jumped + 1;
  }
  return directions;
}

int polygonOrientation(int n, const Point* points, const std::vector<Point>& directions)
{
  // A repeated start point as the last point is not a vertex of its own.
  int count = (n > 1 && points[n - 1] == points[0]) ? n - 1 : n;
  if (count <= 0 || static_cast<int>(directions.size()) < count)
    return kCounterClockwise;

  // No point lies above this one, so the turn here has the sense of the whole outline, whatever
  // dents it has elsewhere.
  int top = 0;
  for (int i = 1; i < count; ++i)
    if (points[i].y > points[top].y)
      top = i;

  int inTries = 0;
  int in = findDirection(directions, count, (top - 1 + count) % count, -1, inTries);
  int outTries = 0;
  int out = findDirection(directions, count, top, +1, outTries);
  if (in < 0 || out < 0)
    return kCounterClockwise;

  const Point& a = directions[in];
  double cross = a.x * directions[out].y - a.y * directions[out].x;
  // Running straight through the top: judge the next turn instead.
  while (std::fabs(cross) < kStraightTolerance) {
    // If the list starts midway along a flat top, as in (2, 4), (0, 4), (0, 0), (4, 0), (4, 4),
    // the first cross product is 0; the next edge, (0, -1), gives 1 and so counter-clockwise.
    out = findDirection(directions, count, (out + 1) % count, +1, outTries);
    if (out < 0)
      return kCounterClockwise;
    cross = a.x * directions[out].y - a.y * directions[out].x;
  }
  return cross > 0 ? kCounterClockwise : kClockwise;
}

// The points of all subpaths run together into one polygon here, so the answer describes an
// outline only for a path with a single subpath.
int bezierPathOrientation(const BezierPath& path)
{
  int n = numPointsInBezierPath(path);
  std::vector<Point> points = pointsInBezierPathWithNumPoints(path, n);
  std::vector<std::uint8_t> marks;
  auto directions = polygonEdgeDirections(n, points.data(), marks);
  if (!directions)
    return kCounterClockwise;
  return polygonOrientation(n, points.data(), *directions);
}

void offsetSingleSubpathBezierPath(BezierPath& path, double distance)
{
  const int n = numPointsInBezierPath(path);
  if (n < 3)
    return;
  const std::vector<Point> points = pointsInBezierPathWithNumPoints(path, n);
  std::vector<std::uint8_t> marks;
  auto found = polygonEdgeDirections(n, points.data(), marks);
  if (!found)
    return;
  const std::vector<Point>& directions = *found;
  const int orientation = polygonOrientation(n, points.data(), directions);

  // Only unmarked points have an edge of their own; going through this list makes the previous
  // entry the true neighbour across any repeats.
  std::vector<int> vertices;
  for (int i = 0; i < n; ++i)
    if (marks[i] == 0)
      vertices.push_back(i);
  const int vertexCount = static_cast<int>(vertices.size());
  if (vertexCount == 0)
    return;

  std::vector<Point> moved = points;
  for (int k = 0; k < vertexCount; ++k) {
    // A direction is stored at the edge's start, so the previous vertex holds the edge arriving
    // here and this vertex the one leaving.
    const Point& a = directions[vertices[(k - 1 + vertexCount) % vertexCount]];
    const Point& b = directions[vertices[k]];
    Point s{a.x + b.x, a.y + b.y};
    double length = std::hypot(s.x, s.y);
    if (length < kStraightTolerance)
      return;  // a spike: no sensible normal, keep the outline as drawn
    Point t{s.x / length, s.y / length};
    double halfTurnCosine = std::sqrt(std::max(0.0, (1 + dotProduct(a, b)) / 2));
    // Dividing by the cosine of half the turn moves both edges by the full distance. At corner (4,
    // 0) of a counter-clockwise square, distance 1 gives a mitre of 1.414 along (0.707, -0.707),
    // so the corner goes to (5, -1). The floor limits the shift to 10,000 times the distance.
    double mitre = distance / std::max(halfTurnCosine, 1e-4);
    Point normal = orientation == kCounterClockwise ? Point{t.y, -t.x} : Point{-t.y, t.x};
    moved[vertices[k]] = {points[vertices[k]].x + mitre * normal.x, points[vertices[k]].y + mitre * normal.y};
  }
  // Repeated points follow the vertex they repeat.
  for (int step = 1; step < n; ++step) {
    // Starting from an unmarked point ensures that each repeat copies a neighbour already in its
    // final place, also across the wrap from the last point to the first.
    int i = (vertices[0] + step) % n;
    if (marks[i] != 0)
      moved[i] = moved[(i - 1 + n) % n];
  }

  int next = 0;
  for (int i = 0; i < path.elementCount(); ++i) {
    Point pts[3];
    PathElement kind = path.elementAtIndex(i, pts);
    if (kind == PathElement::ClosePath)
      continue;
    if (isLastMove(path, i)) {
      // This point is not in the list, so it takes the first point's new place and next does not
      // advance.
      pts[0] = moved[0];
    } else {
      for (int k = 0; k < BezierPath::pointCount(kind); ++k)
        pts[k] = moved[next++];
    }
    path.setAssociatedPoints(pts, i);
  }
}

void offsetBezierPath(BezierPath& path, double distance)
{
  std::vector<BezierPath> subpaths = splitPathIntoSubpaths(path);
  const int count = static_cast<int>(subpaths.size());

  std::vector<int> depths(count, 0);
  for (int i = 0; i < count; ++i) {
    // Nesting is judged by the subpath's first point alone. An outline has depth 0, a hole in it 1
    // and an island in that hole 2, so they move by +distance, -distance and +distance, whichever
    // way each was drawn.
    Point start = getControlPointNumber(subpaths[i], 0, 0);
    for (int j = 0; j < count; ++j)
      if (j != i && subpaths[j].containsPoint(start))
        ++depths[i];
  }
  // Depths are taken before anything moves, so holes stay holes.
  for (int i = 0; i < count; ++i)
    offsetSingleSubpathBezierPath(subpaths[i], depths[i] % 2 == 0 ? distance : -distance);

  path.removeAllPoints();
  for (const BezierPath& subpath : subpaths)
    path.appendPath(subpath);
}
