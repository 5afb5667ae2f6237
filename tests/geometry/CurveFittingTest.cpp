/*
 * Checks the fitting of smooth curves to strokes given as polylines. The helper fit turns a list
 * of points into a polyline path and fits it, and the tests go through it, save the one for input
 * too short to fit. Simple strokes are compared with exact handles and end points. Longer ones are
 * judged by their shape: one move followed by curves, finite numbers, the right end point, and a
 * path that passes near each input point.
 */
#include "geometry/CurveFitting.h"

#include "geometry/PathHitTesting.h"

#include "PathFixtures.h"
#include "support/PointExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

using platform::BezierPath;
using platform::PathElement;
using platform::Point;

namespace {

bool nearPath(const BezierPath& path, const Point& p, double tolerance)
{
  int segment = 0;
  Point nearest;
  double t = 0;
  return nearestPointOnPathTo(path, p, tolerance, false, 0, segment, nearest, t);
}

// The error is a squared distance, so the default of 0.25 allows half a unit. A refused fit is
// recorded as a failure and answered with an empty path, so the caller must check the element
// count before it reads an element.
BezierPath fit(const std::vector<Point>& points, double error = 0.25, bool closed = false)
{
  auto result = smoothedCurveFromLineSegmentsWithMaxSquaredError(polylinePath(points), error, closed);
  EXPECT_TRUE(result);
  return result ? *result : BezierPath();
}

bool allFinite(const BezierPath& path)
{
  for (const auto& e : path.elements())
    for (const Point& p : e.points)
      if (!std::isfinite(p.x) || !std::isfinite(p.y))
        return false;
  return true;
}

// A fitted path is one move followed by curves.
void expectMoveThenCurves(const BezierPath& path)
{
  // A failed ASSERT leaves this helper only, and the calling test runs on.
  ASSERT_GE(path.elementCount(), 1);
  EXPECT_EQ(path.elementAtIndex(0), PathElement::MoveTo);
  for (int i = 1; i < path.elementCount(); ++i)
    EXPECT_EQ(path.elementAtIndex(i), PathElement::CurveTo) << i;
}

std::vector<Point> lShape()
{
  std::vector<Point> points;
  // Eleven points run along the bottom and ten go up. The second loop starts at 1, so the corner
  // (10, 0) is in the list once.
  for (int i = 0; i <= 10; ++i)
    points.push_back({double(i), 0});
  for (int i = 1; i <= 10; ++i)
    points.push_back({10, double(i)});
  return points;
}

}  // namespace

TEST(CurveFitting, TooFewElementsGiveNoPath)
{
  EXPECT_FALSE(smoothedCurveFromLineSegmentsWithMaxSquaredError(BezierPath(), 1, false));
  BezierPath lone;
  lone.moveTo({1, 1});
  EXPECT_FALSE(smoothedCurveFromLineSegmentsWithMaxSquaredError(lone, 1, false));
}

TEST(CurveFitting, TwoPointsGiveAStraightSegment)
{
  BezierPath path = fit({{0, 0}, {9, 0}});
  ASSERT_EQ(path.elementCount(), 2);
  const auto& c = path.element(1).points;
  // The handles stand at thirds of the chord: 9 / 3 = 3 and 2 * 9 / 3 = 6.
  expectNear(c[0], {3, 0});
  expectNear(c[1], {6, 0});
  expectNear(c[2], {9, 0});
}

TEST(CurveFitting, CollinearPointsGiveOneSegmentOnTheLine)
{
  std::vector<Point> points;
  for (int i = 0; i <= 40; ++i)
    points.push_back({i * 0.5, i * 0.25});
  BezierPath path = fit(points);
  ASSERT_EQ(path.elementCount(), 2);
  for (const Point& p : path.element(1).points)
    EXPECT_NEAR(p.y, p.x / 2, 1e-9);
  expectNear(path.element(1).points[2], {20, 10});
}

TEST(CurveFitting, ThreePointsGiveOneSegmentWithoutAnErrorTest)
{
  // A bound this tight would normally force a split; with three points the single segment must
  // come out all the same.
  BezierPath path = fit({{0, 0}, {5, 5}, {10, 0}}, 1e-12);
  ASSERT_EQ(path.elementCount(), 2);
  expectNear(path.element(1).points[2], {10, 0});
}

TEST(CurveFitting, KeepsARightAngleCorner)
{
  BezierPath path = fit(lShape(), 0.01);
  expectMoveThenCurves(path);
  int corner = -1;
  // The comparison is exact, so a curve has to end on the input corner itself and not merely near
  // it.
  for (int i = 1; i < path.elementCount(); ++i)
    if (path.element(i).points[2] == Point{10, 0})
      corner = i;
  ASSERT_GT(corner, 0);
  // A curve must follow the corner, as its first handle is read below.
  ASSERT_LT(corner, path.elementCount() - 1);
  // The handles either side of the corner lie along their own legs.
  Point in = path.element(corner).points[1];
  Point out = path.element(corner + 1).points[0];
  EXPECT_NEAR(in.y, 0, 1e-9);
  EXPECT_LT(in.x, 10);
  EXPECT_NEAR(out.x, 10, 1e-9);
  EXPECT_GT(out.y, 0);
}

TEST(CurveFitting, IgnoresPointsCloserThanAThousandth)
{
  std::vector<Point> clean = lShape();
  std::vector<Point> jittery;
  for (const Point& p : clean) {
    jittery.push_back(p);
    jittery.push_back({p.x + 0.0004, p.y});  // a mouse held still
  }
  // The copies lie 0.0004 away, under the limit, so both fits see the same points and must agree
  // exactly.
  EXPECT_EQ(fit(jittery, 0.01).elements(), fit(clean, 0.01).elements());

  // The second and third points are about 0.00103 apart but lie 0.0005 and 0.0009 from the first.
  // Only distances measured from the last point kept drop them both, which leaves the lone move.
  BezierPath still = fit({{1, 1}, {1.0005, 1}, {1, 1.0009}});
  EXPECT_EQ(still.elementCount(), 1);
}

TEST(CurveFitting, ClosedFlagOnlyChangesTheEndTangents)
{
  std::vector<Point> ring;
  for (int i = 0; i < 36; ++i)
    ring.push_back({10 * std::cos(i * M_PI / 18), 10 * std::sin(i * M_PI / 18)});
  BezierPath open = fit(ring, 0.5, false);
  BezierPath closed = fit(ring, 0.5, true);
  expectMoveThenCurves(closed);
  EXPECT_NE(open.elements(), closed.elements());
  // Closed: the curve leaves the start straight up, across the joint.
  Point first = closed.element(1).points[0];
  // The neighbours of the start, at 10 and 350 degrees, mirror each other about the x axis, so the
  // line between them is vertical.
  EXPECT_NEAR(first.x, 10, 1e-9);
  EXPECT_GT(first.y, 0);
}

// A closed stroke that comes back along itself has a zero tangent at the
// joint; the fit must still cover every point without gaps or non-numbers.
TEST(CurveFitting, ZeroEndTangentStillGivesAConnectedFit)
{
  std::vector<Point> outAndBack;
  for (int i = 0; i <= 10; ++i)
    outAndBack.push_back({double(i), 0.3 * std::sin(i)});
  for (int i = 9; i >= 1; --i)
    outAndBack.push_back({double(i), 0.3 * std::sin(i) + 1});
  // The start now has the same point on both sides, so the difference between its neighbours is
  // zero.
  outAndBack.push_back(outAndBack[1]);  // back onto the second point

  BezierPath path = fit(outAndBack, 0.01, true);
  expectMoveThenCurves(path);
  ASSERT_TRUE(allFinite(path));
  expectNear(path.currentPoint(), outAndBack.back());
  for (const Point& p : outAndBack)
    EXPECT_TRUE(nearPath(path, p, 0.5)) << p.x << ", " << p.y;
}

// Random strokes: every input point stays near the fitted path, and nothing
// but finite numbers comes out.
TEST(CurveFitting, RandomStrokesStayCloseToTheirPoints)
{
  std::mt19937 rng(7);
  std::normal_distribution<double> step(0, 1);
  for (int stroke = 0; stroke < 30; ++stroke) {
    std::vector<Point> points{{0, 0}};
    Point velocity{1, 0};
    for (int i = 0; i < 200; ++i) {
      velocity = {velocity.x + 0.3 * step(rng), velocity.y + 0.3 * step(rng)};
      points.push_back({points.back().x + velocity.x, points.back().y + velocity.y});
    }
    // As a distance this is about 0.71; the check below allows 1.5. Odd strokes are fitted as
    // closed ones.
    const double error = 0.5;
    BezierPath path = fit(points, error, stroke % 2 == 1);
    expectMoveThenCurves(path);
    ASSERT_TRUE(allFinite(path));
    expectNear(path.currentPoint(), points.back());
    for (const Point& p : points)
      ASSERT_TRUE(nearPath(path, p, 1.5)) << "stroke " << stroke;
  }
}
