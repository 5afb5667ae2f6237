/*
 * Moves outlines outwards or inwards by a distance, and checks the steps this rests on: listing a
 * path's points, edge directions and turning sense. A positive distance grows an outline whichever
 * way it runs, and a hole shrinks while the ring around it grows. Repeated points, spikes and
 * trailing moves get their own cases because they have no usable edge direction of their own.
 * Outlines that cannot be offset must come back unchanged.
 */
#include "geometry/PathOffsetting.h"

#include "PathFixtures.h"
#include "support/PointExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace {

// Closed unless asked otherwise.
BezierPath polygon(const std::vector<Point>& points, bool closed = true)
{
  return polylinePath(points, closed);
}

// The same corners in both directions, so that a result that differs between the two can only come
// from the direction.
const std::vector<Point> kSquareCCW{{0, 0}, {10, 0}, {10, 10}, {0, 10}};
const std::vector<Point> kSquareCW{{0, 0}, {0, 10}, {10, 10}, {10, 0}};

// Takes the points by value, since the shared squares must stay as they are.
std::vector<Point> withRepeatedStart(std::vector<Point> points)
{
  points.push_back(points.front());
  return points;
}

void expectRectNear(const Rect& actual, const Rect& expected)
{
  EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9);
  EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9);
  EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
  EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
}

}  // namespace

TEST(PathPointList, CountsAndOrder)
{
  BezierPath path = polygon({{0, 0}, {10, 0}, {5, 5}});
  path.moveTo({20, 20});  // a trailing move is not a point of the list
  // The close adds no point either: of the five elements, only the first move and the two lines
  // count.
  EXPECT_EQ(numPointsInBezierPath(path), 3);
  EXPECT_EQ(numPointsInBezierPath(BezierPath()), 0);

  BezierPath curve;
  curve.moveTo({0, 0});
  curve.curveTo({3, 0}, {1, 1}, {2, 1});
  EXPECT_EQ(numPointsInBezierPath(curve), 4);
  std::vector<Point> points = pointsInBezierPathWithNumPoints(curve, 4);
  // The list follows the curve, with controls before the end, although curveTo takes the end
  // first.
  EXPECT_EQ(points, (std::vector<Point>{{0, 0}, {1, 1}, {2, 1}, {3, 0}}));
  EXPECT_EQ(pointsInBezierPathWithNumPoints(curve, 2).size(), 2u);
}

TEST(PolygonEdgeDirections, MarksRepeatedPoints)
{
  const Point points[] = {{0, 0}, {10, 0}, {10, 0.00005}, {10, 10}, {0, 0}};
  std::vector<std::uint8_t> marks;
  auto directions = polygonEdgeDirections(5, points, marks);
  ASSERT_TRUE(directions);
  // Point 2 lies only 0.00005 from point 1 and is marked as its repeat. Point 0 is marked because
  // the last point falls on it.
  EXPECT_EQ(marks, (std::vector<std::uint8_t>{1, 0, 1, 0, 0}));
  expectNear((*directions)[0], {1, 0});  // the start keeps its own direction
  // The direction skips the repeat and aims at (10, 10). Aiming from or at the near-equal point
  // would rest on a tiny difference.
  expectNear((*directions)[1], {0, 1}, 1e-12);
  // A repeat inside the list has no direction and holds this filler, so the marks must be checked
  // before a direction is used.
  EXPECT_EQ((*directions)[2], (Point{-99, -99}));
  // The last point equals point 0, so its edge wraps round past it to point 1.
  expectNear((*directions)[4], {1, 0});  // across the repeated start

  const Point same[] = {{1, 1}, {1, 1.00001}, {1, 1}};
  // With no two distinct points there is no direction to give, and the result is empty.
  EXPECT_FALSE(polygonEdgeDirections(3, same, marks));
}

TEST(PathOrientation, TurningSense)
{
  struct Case {
    const char* what;
    std::vector<Point> points;
    int orientation;
  };
  const Case cases[] = {
      {"counter-clockwise", kSquareCCW, kCounterClockwise},
      {"clockwise", kSquareCW, kClockwise},
      {"counter-clockwise, start repeated", withRepeatedStart(kSquareCCW), kCounterClockwise},
      {"clockwise, start repeated", withRepeatedStart(kSquareCW), kClockwise},
      {"top vertex inside a horizontal edge, ccw", {{5, 10}, {0, 10}, {0, 0}, {10, 0}, {10, 10}}, kCounterClockwise},
      {"top vertex inside a horizontal edge, cw", {{5, 10}, {10, 10}, {10, 0}, {0, 0}, {0, 10}}, kClockwise},
      {"every point coincides", {{3, 3}, {3, 3}, {3, 3}}, kCounterClockwise},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(bezierPathOrientation(polygon(c.points)), c.orientation);
  }
}

TEST(PathOffset, SquareGrowsAndShrinksAboutItsCentre)
{
  struct Case {
    std::vector<Point> points;
    double distance;
    double side;
  };
  const Case cases[] = {
      {kSquareCCW, 1, 12}, {kSquareCCW, -1, 8}, {kSquareCW, 1, 12}, {kSquareCW, -1, 8},
      {withRepeatedStart(kSquareCCW), 1, 12}, {withRepeatedStart(kSquareCW), -1, 8},
  };
  for (const Case& c : cases) {
    BezierPath path = polygon(c.points);
    offsetBezierPath(path, c.distance);
    // The centre stays at (5, 5): a side of 12 starts at 5 - 6 = -1, a side of 8 at 5 - 4 = 1.
    double low = 5 - c.side / 2;
    expectRectNear(path.bounds(), Rect(low, low, c.side, c.side));
    // One element for each point plus the close, so repeated points are moved and not dropped.
    EXPECT_EQ(path.elementCount(), static_cast<int>(c.points.size()) + 1);
  }
}

TEST(PathOffset, RingGrowsOutsideAndShrinksItsHole)
{
  // The hole runs once in each direction, as its role must not depend on running against the outer
  // square.
  for (const auto& hole : {std::vector<Point>{{3, 3}, {7, 3}, {7, 7}, {3, 7}},
                           std::vector<Point>{{3, 3}, {3, 7}, {7, 7}, {7, 3}}}) {
    BezierPath ring = polygon(kSquareCCW);
    ring.appendPath(polygon(hole));
    offsetBezierPath(ring, 1);

    ASSERT_EQ(ring.elementCount(), 10);
    BezierPath outer;
    BezierPath inner;
    // Four corners and a close make five elements per subpath. They are split because the bounds
    // of the whole ring would hide the hole.
    for (int i = 0; i < 5; ++i) {
      outer.appendElement(ring.element(i));
      inner.appendElement(ring.element(i + 5));
    }
    expectRectNear(outer.bounds(), Rect(-1, -1, 12, 12));
    // The hole from 3 to 7 loses 1 on each side and runs from 4 to 6.
    expectRectNear(inner.bounds(), Rect(4, 4, 2, 2));
  }
}

TEST(PathOffset, CurveHandlesMoveWithTheOutline)
{
  BezierPath circle = BezierPath::withOvalInRect({0, 0, 20, 20});
  offsetBezierPath(circle, 1);
  Rect bounds = circle.bounds();
  EXPECT_NEAR(bounds.minX(), -1, 1e-9);
  // The width grows on both sides: 20 + 2 * 1 = 22.
  EXPECT_NEAR(bounds.width(), 22, 1e-9);
  EXPECT_NEAR(bounds.height(), 22, 1e-9);
}

TEST(PathOffset, LeavesUnoffsettableOutlinesAlone)
{
  const BezierPath cases[] = {
      polygon({{0, 0}, {10, 0}}, false),                     // a single line
      polygon({{0, 0}, {10, 0}, {5, 0}, {5, 5}}),            // a spike straight back
      polygon({{2, 2}, {2, 2}, {2, 2.00001}, {2, 2}}),       // every point coincides
      BezierPath(),
  };
  for (const BezierPath& original : cases) {
    BezierPath path = original;
    offsetBezierPath(path, 2);
    EXPECT_EQ(path.elements(), original.elements());
  }
}

TEST(PathOffset, RepeatedPointFollowsItsFirstOccurrence)
{
  BezierPath path = polygon({{0, 0}, {10, 0}, {10, 0}, {10, 10}, {0, 10}});
  offsetBezierPath(path, 1);
  // The corner moves 1 along both axes, as the edges meeting there are each pushed out by 1. The
  // repeat must get exactly the same place, or a tiny edge would appear between the two.
  expectNear(path.element(1).points[0], {11, -1});
  EXPECT_EQ(path.element(2).points[0], path.element(1).points[0]);
}

TEST(PathOffset, TrailingMoveTakesTheFirstPoint)
{
  BezierPath path = polygon(kSquareCCW, false);
  path.moveTo({50, 50});
  offsetSingleSubpathBezierPath(path, 1);
  expectNear(path.element(0).points[0], {-1, -1});
  // Element 4 is the move to (50, 50). It lands on the offset first point, and its own position is
  // lost.
  expectNear(path.element(4).points[0], {-1, -1});
}
