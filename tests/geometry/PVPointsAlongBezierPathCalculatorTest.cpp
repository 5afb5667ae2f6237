/*
 * Measures paths and looks up the point at a fraction of their length. setUpForPath comes first
 * and returns the total length, or -1 for a path it cannot measure; getPoint then turns fractions
 * into points. One calculator answers many queries and can be set up again for another path, so
 * the tests also look for state left over from earlier calls.
 */
#include "geometry/PVPointsAlongBezierPathCalculator.h"

#include "support/PointExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using platform::BezierPath;
using platform::Point;

namespace {

BezierPath polyline(std::vector<Point> points, bool closed = false)
{
  BezierPath path;
  path.appendPolygon(points);
  if (closed)
    path.closePath();
  return path;
}

}  // namespace

TEST(PVPointsAlongBezierPathCalculator, FractionsOfAnOpenPolyline)
{
  PVPointsAlongBezierPathCalculator calc;
  ASSERT_EQ(calc.setUpForPath(polyline({{0, 0}, {10, 0}, {10, 30}}), 0.6), 40);
  struct Case {
    double s;
    Point expected;
  };
  // The length is 10 + 30 = 40, so fraction 0.125 lies 5 along the first line, and 0.5 lies 20
  // along, which is 10 up the second. Fractions below 0 or above 1 are held at the ends.
  const Case cases[] = {{0, {0, 0}},     {0.125, {5, 0}}, {0.25, {10, 0}}, {0.5, {10, 10}},
                        {1, {10, 30}},   {-3, {0, 0}},    {7, {10, 30}}};
  for (const auto& c : cases) {
    Point p;
    calc.getPoint(p, c.s);
    expectNear(p, c.expected);
  }
}

TEST(PVPointsAlongBezierPathCalculator, BackwardQueriesMatchAFreshCalculator)
{
  BezierPath path;
  path.moveTo({0, 0});
  path.curveTo({100, 0}, {0, 80}, {100, 80});
  PVPointsAlongBezierPathCalculator walker, fresh;
  ASSERT_GT(walker.setUpForPath(path, 0.1), 0);
  std::vector<Point> forward;
  for (int k = 0; k <= 20; ++k) {
    Point p;
    walker.getPoint(p, k / 20.0);
    forward.push_back(p);
  }
  // The walker stands at the end and now goes back without a new setup, while fresh is set up
  // again before each query. Exact equality demands that a result does not depend on the queries
  // before it.
  for (int k = 20; k >= 0; --k) {
    Point again, reference;
    walker.getPoint(again, k / 20.0);
    fresh.setUpForPath(path, 0.1);
    fresh.getPoint(reference, k / 20.0);
    EXPECT_EQ(again, reference);
    EXPECT_EQ(again, forward[static_cast<std::size_t>(k)]);
  }
  expectNear(forward.front(), {0, 0});
  expectNear(forward.back(), {100, 0});
}

TEST(PVPointsAlongBezierPathCalculator, ClosingSegments)
{
  PVPointsAlongBezierPathCalculator calc;
  // A closing segment with length counts and brings fraction 1 back to the start.
  EXPECT_DOUBLE_EQ(calc.setUpForPath(polyline({{0, 0}, {10, 0}, {10, 10}}, true), 0.6), 20 + std::hypot(10.0, 10.0));
  Point p;
  calc.getPoint(p, 1);
  expectNear(p, {0, 0});
  // 20 of about 34.14 is the end of the second line, where the closing segment starts.
  calc.getPoint(p, 20 / calc.totalPathLength());
  expectNear(p, {10, 10});

  // One that already ends on its start does not count its close.
  EXPECT_DOUBLE_EQ(calc.setUpForPath(polyline({{0, 0}, {10, 0}, {10, 10}, {0, 0}}, true), 0.6),
            20 + std::hypot(10.0, 10.0));
  // This stops about 34.14 * 0.000001 = 0.00003 short of the end, well inside the 1e-4 tolerance.
  calc.getPoint(p, 0.999999);
  expectNear(p, {0, 0}, 1e-4);
}

TEST(PVPointsAlongBezierPathCalculator, TooShortPathsCannotBeMeasured)
{
  PVPointsAlongBezierPathCalculator calc;
  EXPECT_EQ(calc.setUpForPath(BezierPath(), 0.6), -1);
  EXPECT_EQ(calc.setUpForPath(polyline({{5, 5}}), 0.6), -1);
  EXPECT_EQ(calc.setUpForPath(polyline({{5, 5}, {5.0005, 5}}), 0.6), -1);
  // Starts away from the origin so that the write shows: after a failed setup getPoint sets the
  // point to (0, 0).
  Point p{7, 7};
  calc.getPoint(p, 0.5);
  EXPECT_EQ(p, (Point{}));

  // Zero-length lines in between are kept and do not disturb the walk.
  EXPECT_EQ(calc.setUpForPath(polyline({{0, 0}, {5, 0}, {5, 0}, {10, 0}}), 0.6), 10);
  calc.getPoint(p, 0.5);
  expectNear(p, {5, 0});
  calc.getPoint(p, 0.75);
  expectNear(p, {7.5, 0});
  calc.clear();
  EXPECT_EQ(calc.totalPathLength(), 0);
}
