/*
 * Exercises helpers that inspect, edit, split and measure a BezierPath, which is treated as an
 * indexed list of elements. Tests mostly start from a small closed triangle or an open
 * line-and-curve path, call one helper, then reduce the result to its element kinds or its
 * on-curve points for comparison. Some helpers change the path or write to reference arguments,
 * while others return a new path. A close element takes up an index and stands for the side back
 * to the subpath's start, but it has no point of its own, which is behind many of the edge cases.
 */
#include "geometry/PVBezierUtilities.h"

#include "support/PointExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using platform::BezierPath;
using platform::PathElement;
using platform::Point;
using platform::Rect;

namespace {

constexpr PathElement M = PathElement::MoveTo;
constexpr PathElement L = PathElement::LineTo;
constexpr PathElement C = PathElement::CurveTo;
constexpr PathElement Z = PathElement::ClosePath;

// Drops the coordinates so that structure can be compared alone. Close elements are kept here,
// unlike in vertices().
std::vector<PathElement> kinds(const BezierPath& path)
{
  std::vector<PathElement> out;
  for (const auto& e : path.elements())
    out.push_back(e.kind);
  return out;
}

// The on-curve points in order (close elements skipped).
std::vector<Point> vertices(const BezierPath& path)
{
  std::vector<Point> out;
  for (const auto& e : path.elements()) {
    // A curve stores its two control points first, so its end is points[2]; moves and lines have
    // their single point at index 0.
    if (e.kind == C)
      out.push_back(e.points[2]);
    else if (e.kind != Z)
      out.push_back(e.points[0]);
  }
  return out;
}

// The close is element 3 and stands for the side from (10, 10) back to (0, 0), so tests can
// address that side by index.
BezierPath triangle()  // M(0,0) L(10,0) L(10,10) Z
{
  BezierPath path;
  path.appendPolygon({{0, 0}, {10, 0}, {10, 10}});
  path.closePath();
  return path;
}

BezierPath lineAndCurve()  // M(0,0) L(10,0) C(10,0)(20,10)->(20,20)
{
  BezierPath path;
  path.moveTo({0, 0});
  path.lineTo({10, 0});
  // curveTo() takes the end point first, but the element stores it last: (20, 0), (20, 10), (20,
  // 20).
  path.curveTo({20, 20}, {20, 0}, {20, 10});
  return path;
}

}  // namespace

TEST(PVBezierUtilities, RoundRect)
{
  BezierPath rounded = bezierPathWithRoundRect(Rect(0, 0, 100, 40), 10);
  EXPECT_EQ(kinds(rounded), (std::vector<PathElement>{M, L, C, L, C, L, C, L, C, Z}));
  // The outline starts one radius in from the corner, and the last curve returns to (10, 0) before
  // the close, so that point is listed twice.
  EXPECT_EQ(vertices(rounded), (std::vector<Point>{{10, 0}, {90, 0}, {100, 10}, {100, 30}, {90, 40}, {10, 40},
                                                   {0, 30}, {0, 10}, {10, 0}}));
  EXPECT_EQ(rounded.bounds(), Rect(0, 0, 100, 40));

  // A radius beyond half the short side makes a stadium: the sides at the
  // ends vanish into semicircles.
  BezierPath stadium = bezierPathWithRoundRect(Rect(0, 0, 100, 40), 50);
  // The radius is capped at 40 / 2 = 20. The right side's line, element 3, then has zero length
  // but stays in the list, directly after the curve ending at the same point.
  EXPECT_EQ(stadium.element(3).points[0], (Point{100, 20}));
  EXPECT_EQ(stadium.element(2).points[2], (Point{100, 20}));
  EXPECT_EQ(stadium.bounds(), Rect(0, 0, 100, 40));
  // A negative radius must not push anything outside the rectangle; controlPointBounds() also
  // takes in the off-curve points.
  EXPECT_EQ(bezierPathWithRoundRect(Rect(0, 0, 10, 10), -3).controlPointBounds(), Rect(0, 0, 10, 10));
}

TEST(PVBezierUtilities, ControlPointAccess)
{
  BezierPath path = lineAndCurve();
  path.closePath();
  // The point number comes before the element index, and both count from 0. An element index out
  // of range yields a default Point.
  EXPECT_EQ(getControlPointNumber(path, 1, 2), (Point{20, 10}));
  EXPECT_EQ(getControlPointNumber(path, 0, 5), (Point{}));
  EXPECT_EQ(getControlPointNumber(path, 0, -1), (Point{}));
  EXPECT_EQ(getEndControlPointAtIndex(path, 2), (Point{20, 20}));
  EXPECT_EQ(getEndControlPointAtIndex(path, 1), (Point{10, 0}));
  EXPECT_EQ(getEndControlPointAtIndex(path, 3), (Point{}));  // close

  // The four edits touch different points, so the checks below also show that moving a curve's end
  // leaves its control points alone: the end goes to (20, 25) while the second control point stays
  // at (21, 11).
  setControlPointNumber(path, 0, 2, {1, 2});
  translateControlPointNumber(path, 1, 2, {1, 1});
  setEndControlPointAtIndex(path, 1, {11, 0});
  translateEndControlPointAtIndex(path, 2, {0, 5});
  EXPECT_EQ(path.element(2).points[0], (Point{1, 2}));
  EXPECT_EQ(path.element(2).points[1], (Point{21, 11}));
  EXPECT_EQ(path.element(2).points[2], (Point{20, 25}));
  EXPECT_EQ(path.element(1).points[0], (Point{11, 0}));

  // The three calls that follow name an element past the end, a point a line does not have, and a
  // close. Each must leave the path unchanged.
  BezierPath before = path;
  setControlPointNumber(path, 0, 9, {5, 5});
  setControlPointNumber(path, 2, 1, {5, 5});  // a line has no third point
  translateEndControlPointAtIndex(path, 3, {5, 5});
  EXPECT_EQ(path, before);
}

TEST(PVBezierUtilities, FirstAndLastPoints)
{
  Point first{9, 9}, last{9, 9};
  getFirstPoint(lineAndCurve(), first, last);
  EXPECT_EQ(first, (Point{0, 0}));
  EXPECT_EQ(last, (Point{20, 20}));
  // The path finishes with a close, which has no point, so last is reset to a default Point
  // instead of keeping (20, 20).
  getFirstPoint(triangle(), first, last);
  EXPECT_EQ(last, (Point{}));

  Point firstDir, lastDir;
  // Directions are unit vectors pointing outward, away from the path. At the start that is from
  // control point (20, 0) to (0, 0), giving (-1, 0); at the end it is from (20, 10) to (20, 20),
  // giving (0, 1).
  getFirstPoint(lineAndCurve(), first, firstDir, last, lastDir);
  EXPECT_EQ(first, (Point{0, 0}));
  EXPECT_EQ(firstDir, (Point{-1, 0}));
  EXPECT_EQ(last, (Point{20, 20}));
  EXPECT_EQ(lastDir, (Point{0, 1}));

  BezierPath endsWithLine;  // the last line's reference is the curve's end
  endsWithLine.moveTo({0, 0});
  endsWithLine.curveTo({0, 10}, {5, 0}, {5, 10});
  endsWithLine.lineTo({0, 20});
  // Measuring from the curve's last control point (5, 10) instead of its end (0, 10) would tilt
  // lastDir away from (0, 1).
  getFirstPoint(endsWithLine, first, firstDir, last, lastDir);
  expectNear(firstDir, {-1, 0});
  expectNear(lastDir, {0, 1});

  // A closed path has no free ends, so the points come back as defaults and both directions as (1,
  // 0).
  getFirstPoint(triangle(), first, firstDir, last, lastDir);
  EXPECT_EQ(first, (Point{}));
  EXPECT_EQ(last, (Point{}));
  EXPECT_EQ(firstDir, (Point{1, 0}));
  EXPECT_EQ(lastDir, (Point{1, 0}));

  BezierPath cusp;  // first control point on the start point
  cusp.moveTo({3, 3});
  cusp.curveTo({10, 3}, {3, 3}, {8, 5});
  // The start and its control point coincide, leaving a zero vector that cannot be normalised. The
  // fallback is the fixed direction (1, 0), not one taken from a later point.
  getFirstPoint(cusp, first, firstDir, last, lastDir);
  EXPECT_EQ(firstDir, (Point{1, 0}));
}

TEST(PVBezierUtilities, FindingMovesAndCloses)
{
  // Elements 0 to 3 are the closed triangle, 4 to 6 an open subpath and 7 to 9 a closed one; the
  // indices below rely on this layout.
  BezierPath path = triangle();
  path.moveTo({50, 50});
  path.lineTo({60, 50});
  path.lineTo({60, 60});  // open second subpath
  path.moveTo({70, 70});
  path.lineTo({80, 70});
  path.closePath();

  Point point{7, 7};
  int index = 7;
  // The search runs backwards from just before the given index. That is why index 0, itself a
  // move, finds nothing further down.
  findMoveToPoint(path, point, index, 3);
  EXPECT_EQ(index, 0);
  EXPECT_EQ(point, (Point{0, 0}));
  findMoveToPoint(path, point, index, 9);
  EXPECT_EQ(index, 7);
  EXPECT_EQ(point, (Point{70, 70}));
  findMoveToPoint(path, point, index, 10);  // out of range writes nothing
  EXPECT_EQ(index, 7);
  point = {1, 1};
  findMoveToPoint(path, point, index, 0);  // nothing before: -1, point untouched
  EXPECT_EQ(index, -1);
  EXPECT_EQ(point, (Point{1, 1}));

  // The search for a close stops at the next move. From 4 it meets the move at 7 and gives -1
  // before reaching the close at 9.
  EXPECT_EQ(findIndexOfClosePathMatchingMoveToAtIndex(path, 0), 3);
  EXPECT_EQ(findIndexOfClosePathMatchingMoveToAtIndex(path, 4), -1);  // open, despite a later close
  EXPECT_EQ(findIndexOfClosePathMatchingMoveToAtIndex(path, 7), 9);
  EXPECT_EQ(findIndexOfClosePathMatchingMoveToAtIndex(path, -1), -1);
  BezierPath moveAndLine;
  moveAndLine.appendPolygon({{0, 0}, {1, 1}});
  EXPECT_EQ(findIndexOfClosePathMatchingMoveToAtIndex(moveAndLine, 0), -1);

  EXPECT_TRUE(hasVisibleSegments(path));
  BezierPath moves;
  moves.moveTo({1, 1});
  moves.moveTo({2, 2});
  EXPECT_FALSE(hasVisibleSegments(moves));
}

TEST(PVBezierUtilities, RemovingElements)
{
  BezierPath path = triangle();
  // Removing the first move while segments depend on it is refused and returns the path unchanged,
  // as does an index out of range. A move that stands alone can be removed.
  EXPECT_EQ(kinds(bezierPathByRemovingElementAtIndex(path, 2)), (std::vector<PathElement>{M, L, Z}));
  EXPECT_EQ(bezierPathByRemovingElementAtIndex(path, 0), path);
  EXPECT_EQ(bezierPathByRemovingElementAtIndex(path, 9), path);
  BezierPath single;
  single.moveTo({1, 1});
  single.setLineWidth(4);
  EXPECT_TRUE(bezierPathByRemovingElementAtIndex(single, 0).isEmpty());
  // Drawing attributes must survive even when no elements are left.
  EXPECT_EQ(bezierPathByRemovingElementAtIndex(single, 0).lineWidth(), 4);

  // The last segment of a closed path is its close, so removing it opens the triangle and keeps
  // all three points.
  EXPECT_EQ(kinds(bezierPathByRemovingLastSegment(path)), (std::vector<PathElement>{M, L, L}));
  EXPECT_TRUE(bezierPathByRemovingLastSegment(single).isEmpty());
}

TEST(PVBezierUtilities, LinesBecomeCurves)
{
  // The control points sit on the old line's two ends, so the curve still traces the same straight
  // side.
  BezierPath curved = replaceSegmentWithCurveToAtIndex(triangle(), 2);
  EXPECT_EQ(kinds(curved), (std::vector<PathElement>{M, L, C, Z}));
  EXPECT_EQ(curved.element(2).points[0], (Point{10, 0}));
  EXPECT_EQ(curved.element(2).points[1], (Point{10, 10}));
  EXPECT_EQ(curved.element(2).points[2], (Point{10, 10}));

  // The closing side has no element to convert in place, so a curve back to (0, 0) is inserted
  // before the close, and the path grows from four elements to five.
  BezierPath closing = replaceSegmentWithCurveToAtIndex(triangle(), 3);
  EXPECT_EQ(kinds(closing), (std::vector<PathElement>{M, L, L, C, Z}));
  EXPECT_EQ(closing.element(3).points[0], (Point{10, 10}));
  EXPECT_EQ(closing.element(3).points[2], (Point{0, 0}));

  // A move, an index past the end and a negative index all leave the path as it was; so does a
  // segment that is already a curve.
  for (int index : {0, 9, -1})
    EXPECT_EQ(replaceSegmentWithCurveToAtIndex(triangle(), index), triangle());
  EXPECT_EQ(replaceSegmentWithCurveToAtIndex(lineAndCurve(), 2), lineAndCurve());
}

TEST(PVBezierUtilities, AddingAVertex)
{
  BezierPath line = pathWithAddedControlPointInSegment(triangle(), 1, 0.25);
  EXPECT_EQ(vertices(line), (std::vector<Point>{{0, 0}, {2.5, 0}, {10, 0}, {10, 10}}));
  // The midpoint of (10, 10) and (0, 0) goes in as a line before the close, which then runs from
  // (5, 5) to the start.
  BezierPath close = pathWithAddedControlPointInSegment(triangle(), 3, 0.5);
  EXPECT_EQ(kinds(close), (std::vector<PathElement>{M, L, L, L, Z}));
  EXPECT_EQ(close.element(3).points[0], (Point{5, 5}));

  BezierPath curve = pathWithAddedControlPointInSegment(lineAndCurve(), 2, 0.5);
  EXPECT_EQ(kinds(curve), (std::vector<PathElement>{M, L, C, C}));
  // At t = 0.5 the point is (10 + 3·20 + 3·20 + 20) / 8 = 18.75 across and (0 + 0 + 3·10 + 20) / 8
  // = 6.25 up. Subdividing must not alter the shape, hence the bounds check after it.
  EXPECT_EQ(curve.element(2).points[2], (Point{18.75, 6.25}));
  EXPECT_EQ(curve.bounds(), lineAndCurve().bounds());
  EXPECT_EQ(pathWithAddedControlPointInSegment(triangle(), 8, 0.5), triangle());
}

TEST(PVBezierUtilities, OpeningClosedPaths)
{
  // The close is replaced by an explicit line to the start, so the outline looks the same but has
  // free ends.
  BezierPath opened = openPathFromClosedBezierPath(triangle());
  EXPECT_EQ(kinds(opened), (std::vector<PathElement>{M, L, L, L}));
  EXPECT_EQ(opened.element(3).points[0], (Point{0, 0}));

  BezierPath trailing = triangle();
  trailing.moveTo({0, 0});
  // A move left after the close is dropped, otherwise the result would carry a stray empty
  // subpath.
  EXPECT_EQ(openPathFromClosedBezierPath(trailing), opened);

  BezierPath returning;  // ends on its start already: no extra line
  returning.appendPolygon({{0, 0}, {10, 0}, {0, 0}});
  returning.closePath();
  EXPECT_EQ(kinds(openPathFromClosedBezierPath(returning)), (std::vector<PathElement>{M, L, L}));

  EXPECT_EQ(openPathFromClosedBezierPath(lineAndCurve()), lineAndCurve());
  EXPECT_TRUE(openPathFromClosedBezierPath(BezierPath()).isEmpty());
}

TEST(PVBezierUtilities, AppendingWithoutMove)
{
  BezierPath base;
  base.appendPolygon({{0, 0}, {10, 0}});
  BezierPath near;
  near.appendPolygon({{10.0005, 0}, {20, 0}});
  near.closePath();
  BezierPath joined = base;
  // The gap of 0.0005 counts as touching, so no joining line is added. The appended path's close
  // is dropped along with its move.
  appendBezierPathWithoutMoveTo(joined, near);
  EXPECT_EQ(kinds(joined), (std::vector<PathElement>{M, L, L}));
  EXPECT_EQ(joined.element(2).points[0], (Point{20, 0}));

  BezierPath far;
  far.moveTo({10.002, 0});
  far.curveTo({30, 0}, {15, 5}, {25, 5});
  BezierPath bridged = base;
  // A gap of 0.002 is too wide to ignore, so the dropped move becomes a line to (10.002, 0) ahead
  // of the curve.
  appendBezierPathWithoutMoveTo(bridged, far);
  EXPECT_EQ(kinds(bridged), (std::vector<PathElement>{M, L, L, C}));
  EXPECT_EQ(bridged.element(3).points[1], (Point{25, 5}));
}

TEST(PVBezierUtilities, SplittingOpenPaths)
{
  // The cut point ends the first part and starts the second. A cut at either extreme of the path
  // leaves one part as a lone move, not as an empty path.
  struct Case {
    const char* name;
    int index;
    double t;
    std::vector<Point> first, second;
  };
  const Case cases[] = {
      {"middle of a line", 1, 0.5, {{0, 0}, {5, 0}}, {{5, 0}, {10, 0}, {20, 20}}},
      {"start of the first segment", 1, 0, {{0, 0}}, {{0, 0}, {10, 0}, {20, 20}}},
      {"end of the last segment", 2, 1, {{0, 0}, {10, 0}, {20, 20}}, {{20, 20}}},
      {"middle of a curve", 2, 0.5, {{0, 0}, {10, 0}, {18.75, 6.25}}, {{18.75, 6.25}, {20, 20}}},
  };
  for (const auto& c : cases) {
    BezierPath a, b;
    ASSERT_TRUE(splitOpenPathAtSegment(lineAndCurve(), c.index, c.t, a, b)) << c.name;
    EXPECT_EQ(vertices(a), c.first) << c.name;
    EXPECT_EQ(vertices(b), c.second) << c.name;
  }
  // Filling both outputs beforehand shows that a failed split leaves a alone. The successful split
  // below must then replace these contents, not append to them.
  BezierPath a = triangle(), b = triangle();
  EXPECT_FALSE(splitOpenPathAtSegment(lineAndCurve(), 3, 0.5, a, b));
  EXPECT_EQ(a, triangle());

  // A closing segment is cut like a line; a trailing move is dropped.
  BezierPath closed = triangle();
  closed.moveTo({0, 0});
  ASSERT_TRUE(splitOpenPathAtSegment(closed, 3, 0.5, a, b));
  EXPECT_EQ(vertices(a), (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}, {5, 5}}));
  EXPECT_EQ(vertices(b), (std::vector<Point>{{5, 5}, {0, 0}}));
}

TEST(PVBezierUtilities, SplittingClosedPaths)
{
  BezierPath result;
  // The cut is at (10, 5). The result runs from there to the old start, then through the first
  // part back to the cut, so (0, 0) appears once and the path is open with both ends at the cut.
  ASSERT_TRUE(splitClosedPathAtSegment(triangle(), 2, 0.5, result));
  EXPECT_EQ(kinds(result), (std::vector<PathElement>{M, L, L, L, L}));
  EXPECT_EQ(vertices(result), (std::vector<Point>{{10, 5}, {10, 10}, {0, 0}, {10, 0}, {10, 5}}));

  // Cut at the very start: the second part alone is the whole outline.
  ASSERT_TRUE(splitClosedPathAtSegment(triangle(), 1, 0, result));
  EXPECT_EQ(vertices(result), (std::vector<Point>{{0, 0}, {10, 0}, {10, 10}, {0, 0}}));
  EXPECT_FALSE(splitClosedPathAtSegment(triangle(), 4, 0.5, result));
}

TEST(PVBezierUtilities, SplittingIntoSubpaths)
{
  BezierPath path = triangle();
  path.moveTo({0, 0});
  // A trailing move does not count as a subpath, whereas the lone move in the middle of the next
  // path does.
  auto one = splitPathIntoSubpaths(path);
  ASSERT_EQ(one.size(), 1u);
  EXPECT_EQ(one[0], triangle());

  BezierPath mixed;
  mixed.moveTo({5, 5});  // a lone move closed off by the next one
  mixed.appendPolygon({{0, 0}, {1, 0}});
  mixed.appendPolygon({{3, 3}, {4, 4}});
  mixed.closePath();
  mixed.appendPolygon({{7, 7}, {8, 8}});
  auto parts = splitPathIntoSubpaths(mixed);
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(kinds(parts[0]), (std::vector<PathElement>{M}));
  EXPECT_EQ(kinds(parts[1]), (std::vector<PathElement>{M, L}));
  EXPECT_EQ(kinds(parts[2]), (std::vector<PathElement>{M, L, Z}));
  EXPECT_EQ(vertices(parts[3]), (std::vector<Point>{{7, 7}, {8, 8}}));
  EXPECT_TRUE(splitPathIntoSubpaths(BezierPath()).empty());
}

TEST(PVBezierUtilities, ArcLength)
{
  // The two sides of 10 and the closing diagonal √200 give about 34.14, so the close must be
  // measured too.
  EXPECT_NEAR(arcLengthForFlatness(triangle(), 0.6), 20 + std::hypot(10.0, 10.0), 1e-12);
  BezierPath two = triangle();
  two.appendPolygon({{100, 100}, {200, 100}});
  // The second subpath's 100 units are left out: measuring ends with the first subpath.
  EXPECT_NEAR(arcLengthForFlatness(two, 0.6), 20 + std::hypot(10.0, 10.0), 1e-12);

  BezierPath circle = BezierPath::withOvalInRect(Rect(0, 0, 20, 20));
  circle.setFlatness(0.6);
  // A circle of radius 10 has circumference 20π, about 62.83. The fine flatness passed in is what
  // brings the result within 0.01, and the path's own setting of 0.6 must be unchanged afterwards.
  EXPECT_NEAR(arcLengthForFlatness(circle, 0.001), 20 * std::numbers::pi, 0.01);
  EXPECT_EQ(circle.flatness(), 0.6);
  EXPECT_EQ(arcLengthForFlatness(BezierPath(), 0.6), 0);
  BezierPath lone;
  lone.moveTo({1, 1});
  lone.lineTo({4, 5});
  lone.moveTo({9, 9});
  // The line spans 3 by 4, so its length is 5, and the move after it adds nothing.
  EXPECT_EQ(arcLengthForFlatness(lone, 0.6), 5);
}
