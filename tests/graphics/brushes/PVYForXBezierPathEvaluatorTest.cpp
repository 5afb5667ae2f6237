/*
 * Tests reading a pressure curve as a function: given x as a fraction of the curve's width, the
 * evaluator answers y. setUpForPath must succeed first and flattens the curve; queries then look
 * among the flattened points, and their order must not show in the answers.
 */
#include "graphics/brushes/PVYForXBezierPathEvaluator.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using platform::BezierPath;
using platform::Point;

BezierPath polyline(const std::vector<Point>& points)
{
  BezierPath path;
  path.appendPolygon(points);
  return path;
}

// A pressure rising and falling along a curve.
BezierPath swell()
{
  BezierPath path;
  path.moveTo({0, 0.2});
  path.curveTo({60, 0.5}, {10, 1.2}, {40, 1.1});
  path.lineTo({100, 0.9});
  return path;
}

TEST(PVYForXBezierPathEvaluator, InterpolatesAlongTheCurveAndClampsAtItsEnds)
{
  BezierPath line = polyline({{0, 0.2}, {100, 1}});
  PVYForXBezierPathEvaluator evaluator;
  ASSERT_TRUE(evaluator.setUpForPath(&line, 0.6));
  EXPECT_EQ(evaluator.maxX(), 100);
  struct Case {
    double x, y;
  };
  // On this line y is 0.2 + 0.8x: 0.25 gives 0.4 and 0.5 gives 0.6. Fractions below 0 or above 1
  // take the end values.
  for (Case c : {Case{0.5, 0.6}, {0, 0.2}, {-0.5, 0.2}, {1, 1}, {3, 1}, {0.25, 0.4}})
    EXPECT_NEAR(evaluator.getYForNormalizedX(c.x), c.y, 1e-12) << c.x;
}

TEST(PVYForXBezierPathEvaluator, RefusesCurvesItCannotRead)
{
  BezierPath closed = polyline({{0, 0}, {100, 1}, {50, 0}});
  closed.closePath();
  BezierPath single;
  single.moveTo({0, 1});
  BezierPath tooShort = polyline({{0, 0}, {0.0005, 1}});
  BezierPath trailingMoveOnly;
  trailingMoveOnly.moveTo({0, 0});
  trailingMoveOnly.moveTo({100, 1});
  struct Case {
    const char* name;
    const BezierPath* path;
  };
  const Case cases[] = {
      {"no curve", nullptr}, {"closed", &closed}, {"one element", &single},
      {"shorter than 0.001", &tooShort}, {"a move and a trailing move", &trailingMoveOnly},
  };
  for (const Case& c : cases) {
    PVYForXBezierPathEvaluator evaluator;
    BezierPath usable = polyline({{0, 0.5}, {10, 0.5}});
    // The evaluator first holds a good curve, so the checks below can show that a refused path
    // clears it; for a null path this is not asked.
    ASSERT_TRUE(evaluator.setUpForPath(&usable, 0.6));
    EXPECT_FALSE(evaluator.setUpForPath(c.path, 0.6)) << c.name;
    if (c.path) {
      EXPECT_EQ(evaluator.numElements(), 0) << c.name;
      EXPECT_EQ(evaluator.getYForNormalizedX(0.5), 0) << c.name << ": nothing kept";
    }
  }
}

TEST(PVYForXBezierPathEvaluator, QueriesInAnyOrderAnswerAsAFreshEvaluator)
{
  BezierPath curve = swell();
  PVYForXBezierPathEvaluator walking;
  ASSERT_TRUE(walking.setUpForPath(&curve, 0.1));
  EXPECT_GT(walking.numElements(), 3) << "the curve was flattened";
  for (double x : {0.1, 0.3, 0.7, 0.95, 0.2, 0.6, 0.05, 1.2, 0.4, -1.0, 0.8}) {
    PVYForXBezierPathEvaluator fresh;
    ASSERT_TRUE(fresh.setUpForPath(&curve, 0.1));
    // The comparison is exact: jumping back, as from 0.95 to 0.2, must give the very result of a
    // first query.
    EXPECT_EQ(walking.getYForNormalizedX(x), fresh.getYForNormalizedX(x)) << x;
  }
}

TEST(PVYForXBezierPathEvaluator, PointsTooCloseInXAnswerTheFirstOfThem)
{
  BezierPath step = polyline({{0, 0}, {50, 0.3}, {50.000001, 0.9}, {100, 1}});
  PVYForXBezierPathEvaluator evaluator;
  ASSERT_TRUE(evaluator.setUpForPath(&step, 0.6));
  // Interpolating between the two middle points would divide by a millionth, so the answer is the
  // earlier point's 0.3 and not 0.9.
  EXPECT_EQ(evaluator.getYForNormalizedX(0.5), 0.3);
}

}  // namespace
