/*
 * Finds what lies under a position on a path: the nearest point on a segment, a vertex, or a curve
 * handle. Segments and vertices are named by element index, where moves and closes count too.
 * Results go into records passed by the caller, and several tests fill these with odd values first
 * to show what a miss leaves untouched. The cases centre on subpath starts and closes, where the
 * neighbour of a vertex is not simply the next or previous element.
 */
#include "geometry/PathHitTesting.h"

#include "geometry/PVBezierUtilities.h"

#include "PathFixtures.h"
#include "support/PointExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::BezierPath;
using platform::Point;

namespace {

// The -7 values cannot come from the paths used here, so a field that still holds -7 was not
// written.
struct Hit {
  bool found = false;
  int segment = -7;
  Point point{-7, -7};
  double t = -7;
};

Hit nearest(const BezierPath& path, Point p, double e, bool snap = false, double snapEpsilon = 0)
{
  Hit h;
  h.found = nearestPointOnPathTo(path, p, e, snap, snapEpsilon, h.segment, h.point, h.t);
  return h;
}

// Two curves from (0, 0) through (10, 0) to (20, 0), handles above and below.
BezierPath twoCurves()
{
  BezierPath path;
  path.moveTo({0, 0});
  path.curveTo({10, 0}, {1, 1}, {9, 1});
  path.curveTo({20, 0}, {11, -1}, {19, -1});
  return path;
}

// A closed subpath whose last curve ends on its start point.
BezierPath closedByCurve()
{
  BezierPath path;
  path.moveTo({0, 0});
  path.lineTo({10, 0});
  path.curveTo({0, 0}, {10, 10}, {0, 10});
  path.closePath();
  return path;
}

}  // namespace

// --- nearest point ---------------------------------------------------------------------

TEST(NearestPointOnPath, LinesAndCurves)
{
  struct Case {
    const char* what;
    BezierPath path;
    Point p;
    double e;
    bool found;
    int segment;
    Point point;
    double t;
  };
  const Case cases[] = {
      {"inside a line", polylinePath({{0, 0}, {10, 0}}), {4, 0.5}, 1, true, 1, {4, 0}, 0.4},
      {"a little beyond a line's end", polylinePath({{0, 0}, {10, 0}}), {10.5, 0.2}, 1, true, 1, {10, 0}, 1},
      {"in the box but farther than e", polylinePath({{0, 0}, {10, 10}}), {0.9, 9}, 1, false, 1, {4.95, 4.95}, 0.495},
      {"closing segment", polylinePath({{0, 0}, {10, 0}, {10, 10}}, true), {4, 5}, 1, true, 3, {4.5, 4.5}, 0.55},
      {"curve apex", twoCurves(), {5, 1}, 1, true, 1, {5, 0.75}, 0.5},
      {"equal segments keep the earlier", [] {
         BezierPath p = polylinePath({{0, 0}, {10, 0}});
         p.appendPath(polylinePath({{0, 0}, {10, 0}}));
         return p;
       }(), {5, 1}, 2, true, 1, {5, 0}, 0.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Hit h = nearest(c.path, c.p, c.e);
    EXPECT_EQ(h.found, c.found);
    EXPECT_EQ(h.segment, c.segment);
    expectNear(h.point, c.point, 1e-9);
    EXPECT_NEAR(h.t, c.t, 1e-9);
  }
}

TEST(NearestPointOnPath, OutsideEverySegmentBoxWritesNothing)
{
  for (const BezierPath& path : {polylinePath({{0, 0}, {10, 0}}), twoCurves(), BezierPath()}) {
    // The point is 30 above the line and the distance is 2, so no segment comes near enough to be
    // measured. Unlike a near miss inside a box, this leaves the outputs alone.
    Hit h = nearest(path, {5, 30}, 2);
    EXPECT_FALSE(h.found);
    EXPECT_EQ(h.segment, -7);
    EXPECT_EQ(h.point, (Point{-7, -7}));
    EXPECT_EQ(h.t, -7);
  }
}

TEST(NearestPointOnPath, SnapsToASegmentEndBeforeLookingFurther)
{
  BezierPath path = polylinePath({{0, 0}, {10, 0}});
  path.appendPath(polylinePath({{20, 0}, {30, 0}}));
  path.appendPath(polylinePath({{20.4, -5}, {20.4, 5}}));  // passes right through p

  // The start of element 3 at (20, 0) is hypot(0.4, 0.3) = 0.5 away, within the snap distance of
  // 0.6. It wins although element 5 passes through the point at distance 0.
  Hit h = nearest(path, {20.4, 0.3}, 1, true, 0.6);
  EXPECT_TRUE(h.found);
  EXPECT_EQ(h.segment, 3);
  EXPECT_EQ(h.point, (Point{20, 0}));
  EXPECT_EQ(h.t, 0);

  // With snapping off the snap distance has no effect, and the line at distance 0 is found.
  h = nearest(path, {20.4, 0.3}, 1, false, 0.6);
  EXPECT_EQ(h.segment, 5);
}

TEST(NearestPointOnPath, ClosingSegmentOfAnAlreadyClosedSubpathIsSkipped)
{
  // The last line stops 2e-6 short of the start; its close would be the
  // nearest segment to p if it were measured.
  BezierPath path = polylinePath({{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 2e-6}}, true);
  // The close would be element 5. The point's height of 1.5e-6 lies between its ends at 2e-6 and
  // 0, which makes it the closest candidate if it is not skipped.
  Hit h = nearest(path, {-1, 1.5e-6}, 2);
  EXPECT_TRUE(h.found);
  EXPECT_NE(h.segment, 5);
}

TEST(NearestPointOnPath, ZeroLengthSegmentsGiveTheirPoint)
{
  // Projecting onto a segment without length would divide by zero, so t is given as 0 and the
  // point as the segment's start.
  Hit h = nearest(polylinePath({{5, 5}, {5, 5}}), {6, 5}, 2);
  EXPECT_TRUE(h.found);
  EXPECT_EQ(h.segment, 1);
  EXPECT_EQ(h.t, 0);
  EXPECT_EQ(h.point, (Point{5, 5}));

  // At full radius the round rectangle's straight sides have no length.
  BezierPath circle = bezierPathWithRoundRect({0, 0, 10, 10}, 5);
  // Each probe lies 0.5 outside the circle, beside one of the zero-length sides. A NaN from such a
  // side would spoil the distance comparison, hence the check for finite values. The tolerance of
  // 0.01 allows for curves that only approximate a circle.
  for (Point p : {Point{5, -0.5}, Point{10.5, 5}, Point{5, 10.5}, Point{-0.5, 5}}) {
    h = nearest(circle, p, 1);
    EXPECT_TRUE(h.found);
    EXPECT_TRUE(std::isfinite(h.point.x) && std::isfinite(h.point.y) && std::isfinite(h.t));
    EXPECT_NEAR(std::hypot(h.point.x - 5, h.point.y - 5), 5, 0.01);
  }
}

// --- vertex records ---------------------------------------------------------------------

TEST(VertexInfo, SegmentsBeforeAndAfter)
{
  BezierVertexInfo info;
  vertexInfo(closedByCurve(), info, 0);
  EXPECT_TRUE(info.crossedMoveTo);
  EXPECT_EQ(info.point, (Point{0, 0}));
  // The curve already ends on the start, so the close has no length and the curve, element 2,
  // counts as the segment before vertex 0. Its second handle is the one next to the vertex.
  EXPECT_EQ(info.beforeSegment, kBezierSegmentCurve);
  EXPECT_EQ(info.beforeIndex, 2);
  EXPECT_EQ(info.beforeInteriorCP, (Point{0, 10}));
  EXPECT_EQ(info.afterSegment, kBezierSegmentLine);
  EXPECT_EQ(info.afterIndex, 1);

  info = {};
  vertexInfo(closedByCurve(), info, 1);
  EXPECT_FALSE(info.crossedMoveTo);
  EXPECT_EQ(info.beforeSegment, kBezierSegmentLine);
  EXPECT_EQ(info.beforeIndex, 1);
  EXPECT_EQ(info.afterSegment, kBezierSegmentCurve);
  EXPECT_EQ(info.afterIndex, 2);
  EXPECT_EQ(info.afterInteriorCP, (Point{10, 10}));

  info = {};
  // Seen from the other side the close is not skipped: the curve's end reports it as the segment
  // after, even without length.
  vertexInfo(closedByCurve(), info, 2);  // the element before a close
  EXPECT_EQ(info.afterSegment, kBezierSegmentClose);
  EXPECT_EQ(info.afterIndex, 3);
}

TEST(VertexInfo, OpenAndLineClosedSubpaths)
{
  BezierPath open = twoCurves();
  BezierVertexInfo info;
  // A leftover value, to show that a vertex with nothing before it still gets its index written.
  info.beforeIndex = 99;
  vertexInfo(open, info, 0);
  EXPECT_TRUE(info.crossedMoveTo);
  EXPECT_EQ(info.beforeSegment, kBezierSegmentNone);
  EXPECT_EQ(info.beforeIndex, 0);

  vertexInfo(open, info, 2);  // the last element
  // The record still holds afterIndex 1 from the call before, so the 0 shows that the last element
  // resets it.
  EXPECT_EQ(info.afterSegment, kBezierSegmentNone);
  EXPECT_EQ(info.afterIndex, 0);

  // The close draws a segment of its own back to the start.
  BezierPath triangle = polylinePath({{0, 0}, {10, 0}, {10, 10}}, true);
  triangle.moveTo({50, 50});
  vertexInfo(triangle, info, 0);
  // Here the last line ends at (10, 10), away from the start, so the close itself, element 3, is
  // the segment before vertex 0.
  EXPECT_EQ(info.beforeSegment, kBezierSegmentClose);
  EXPECT_EQ(info.beforeIndex, 3);

  // An element followed by a move has nothing after it.
  BezierPath twoLines = polylinePath({{0, 0}, {10, 0}});
  twoLines.appendPath(polylinePath({{20, 0}, {30, 0}}));
  vertexInfo(twoLines, info, 1);
  EXPECT_EQ(info.afterSegment, kBezierSegmentNone);
  // Element 2 is a move, so nothing is drawn after vertex 1 and the index stays at the vertex's
  // own. This differs from the last element of a path, which gives 0.
  EXPECT_EQ(info.afterIndex, 1);
}

TEST(VertexInfo, MoveClosedWithoutSegmentsIsNotCalledACurve)
{
  BezierPath path;
  path.moveTo({1, 1});
  path.closePath();
  path.moveTo({5, 5});
  // Index 1 below means the close only if closePath adds one element and the next move another.
  ASSERT_EQ(path.elementCount(), 3);
  BezierVertexInfo info;
  vertexInfo(path, info, 0);
  EXPECT_EQ(info.beforeSegment, kBezierSegmentClose);
  EXPECT_EQ(info.beforeIndex, 1);
}

TEST(VertexInfo, OutOfRangeWritesNothing)
{
  BezierVertexInfo info;
  info.point = {42, 42};
  // The path has elements 0 to 2, so 3 is just past the end and -1 just before the start.
  vertexInfo(twoCurves(), info, 3);
  vertexInfo(twoCurves(), info, -1);
  EXPECT_EQ(info.point, (Point{42, 42}));
}

TEST(HitVertex, FirstVertexInTheSquareWins)
{
  BezierPath path = closedByCurve();  // the curve ends on the move's point
  BezierVertexInfo info;
  ASSERT_TRUE(hitVertexWithin(path, 1, {0.5, -1}, info));  // edge of the square counts
  // Elements 0 and 2 both lie on (0, 0). The crossed move and afterIndex 1 show that element 0 was
  // taken.
  EXPECT_TRUE(info.crossedMoveTo);
  EXPECT_EQ(info.afterIndex, 1);

  ASSERT_TRUE(hitVertexWithin(path, 1, {9.5, 0.5}, info));
  EXPECT_EQ(info.point, (Point{10, 0}));

  info.point = {42, 42};
  EXPECT_FALSE(hitVertexWithin(path, 1, {5, 5}, info));
  EXPECT_EQ(info.point, (Point{42, 42}));
}

// --- handle records -----------------------------------------------------------------------

TEST(HitInteriorCP, HandleAndItsPartnerAcrossTheVertex)
{
  // Handle types are 0 for the first control point of a curve, 1 for the second and 3 for none. A
  // first handle belongs to the vertex where its curve starts, so vertexIndex is one less than
  // cpIndex; a second handle belongs to its own curve's end, so the two are equal. The partner is
  // the handle on the other side of that vertex, with index -1 if there is none.
  struct Case {
    const char* what;
    BezierPath path;
    Point p;
    double d;
    std::int64_t cpIndex;
    std::uint64_t type;
    Point vertex;
    std::int64_t vertexIndex;
    std::uint64_t otherType;
    std::int64_t otherIndex;
    Point other;
  };
  const Case cases[] = {
      {"first handle after an open start", twoCurves(), {1, 1}, 0.5, 1, 0, {0, 0}, 0, 3, -1, {}},
      {"second handle, partner on the next curve", twoCurves(), {9, 1}, 0.5, 1, 1, {10, 0}, 1, 0, 2, {11, -1}},
      {"first handle, partner on the curve before", twoCurves(), {11, -1}, 0.5, 2, 0, {10, 0}, 1, 1, 1, {9, 1}},
      {"last handle of an open path", twoCurves(), {19, -1}, 0.5, 2, 1, {20, 0}, 2, 3, -1, {}},
      {"second handle of a closing curve meets a line", closedByCurve(), {0, 10}, 0.5, 2, 1, {0, 0}, 2, 3, -1, {}},
      {"overlapping handles: the first of one curve wins", twoCurves(), {5, 1}, 5, 1, 0, {0, 0}, 0, 3, -1, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    BezierInteriorCPInfo info;
    ASSERT_TRUE(hitInteriorCPWithin(c.path, c.d, c.p, info));
    EXPECT_EQ(info.cpIndex, c.cpIndex);
    EXPECT_EQ(info.interiorCPType, c.type);
    EXPECT_EQ(info.vertex, c.vertex);
    EXPECT_EQ(info.vertexIndex, c.vertexIndex);
    EXPECT_EQ(info.otherInteriorCPType, c.otherType);
    EXPECT_EQ(info.otherCPIndex, c.otherIndex);
    // Without a partner the other point has no meaning and is not compared.
    if (c.otherType != kBezierNoControlPoint) {
      EXPECT_EQ(info.otherInteriorCP, c.other);
    }
  }
}

TEST(HitInteriorCP, ClosedSubpathPairsTheFirstHandleWithTheLastCurve)
{
  BezierPath path;
  path.moveTo({0, 0});
  path.curveTo({10, 0}, {0, -5}, {10, -5});
  path.curveTo({0, 0}, {10, 5}, {0, 5});
  path.closePath();
  BezierInteriorCPInfo info;
  ASSERT_TRUE(hitInteriorCPWithin(path, 0.5, {0, -5}, info));
  // The start of a closed subpath is reported as the end of its last curve, element 2, not as the
  // move at 0. The partner is therefore that curve's second handle.
  EXPECT_EQ(info.vertexIndex, 2);
  EXPECT_EQ(info.otherInteriorCPType, kBezierSecondControlPoint);
  EXPECT_EQ(info.otherCPIndex, 2);
  EXPECT_EQ(info.otherInteriorCP, (Point{0, 5}));
}

TEST(HitInteriorCP, MissesLeaveTheRecordAlone)
{
  BezierInteriorCPInfo info;
  info.cpIndex = 42;
  EXPECT_FALSE(hitInteriorCPWithin(twoCurves(), 0.5, {5, 5}, info));
  // A line has no handles, so even a position right on its vertex is a miss.
  EXPECT_FALSE(hitInteriorCPWithin(polylinePath({{0, 0}, {1, 1}}), 5, {0, 0}, info));
  BezierPath lone;
  lone.moveTo({1, 1});
  EXPECT_FALSE(hitInteriorCPWithin(lone, 5, {1, 1}, info));
  EXPECT_EQ(info.cpIndex, 42);
}
