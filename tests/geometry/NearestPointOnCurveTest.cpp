/*
 * Checks the nearest-point solver for cubic Bezier curves, an unclamped line projection and the
 * root finder against answers worked out by hand or by sampling. The nearest-point functions
 * return the point and write the squared distance and the curve parameter through reference
 * arguments, so the tests look at three results that must agree. Special shapes cover ends, ties
 * and coincident control points. Random curves are then compared with a separate evaluator, so the
 * solver is not judged by its own arithmetic.
 */
#include "geometry/NearestPointOnCurve.h"

#include "support/PointExpectations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using platform::Point;
using Cubic = std::array<Point, 4>;

namespace {

// Weights the control points with the cubic Bernstein polynomials; at t = 0.5 the weights are 1/8,
// 3/8, 3/8 and 1/8.
Point evaluate(const Cubic& v, double t)
{
  double s = 1 - t;
  double b0 = s * s * s, b1 = 3 * t * s * s, b2 = 3 * t * t * s, b3 = t * t * t;
  return {b0 * v[0].x + b1 * v[1].x + b2 * v[2].x + b3 * v[3].x,
          b0 * v[0].y + b1 * v[1].y + b2 * v[2].y + b3 * v[3].y};
}

// Stays squared because the functions under test report squared distances: (0, 0) to (3, 4) gives
// 25.
double squared(const Point& a, const Point& b)
{
  return (a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y);
}

const Cubic kArch{Point{0, 0}, Point{2, 8}, Point{8, 8}, Point{10, 0}};

}  // namespace

TEST(NearestPointOnBezierCurve, EndsAndBeyond)
{
  struct Case {
    Point p;
    double t;
    Point nearest;
  };
  const Case cases[] = {
      {{0, 0}, 0, {0, 0}},      // on the start
      {{10, 0}, 1, {10, 0}},    // on the end
      {{30, -20}, 1, {10, 0}},  // far off the end
      {{-5, -5}, 0, {0, 0}},    // far off the start
  };
  for (const Case& c : cases) {
    // Neither -1 is a possible answer, so an output left unwritten fails the checks below.
    double d = -1, t = -1;
    Point q = nearestPointOnBezierCurve(kArch, c.p, d, t);
    // Compared exactly: an end must come back as 0 or 1 itself, not as a nearby root.
    EXPECT_EQ(t, c.t);
    expectNear(q, c.nearest);
    EXPECT_DOUBLE_EQ(d, squared(c.p, c.nearest));
  }
}

TEST(NearestPointOnBezierCurve, StraightCubicGivesClampedProjection)
{
  const Cubic line{Point{0, 0}, Point{3, 3}, Point{6, 6}, Point{9, 9}};
  const Point probes[] = {{4, 2}, {0, 9}, {9, 0}, {-3, -1}, {12, 13}};
  for (const Point& p : probes) {
    // Evenly spaced control points make t the fraction of the line covered, so projecting on (9,
    // 9) gives (9x + 9y) / 162 = (x + y) / 18. Probe (4, 2) gives 1/3, while (12, 13) gives 25/18
    // and is clamped to 1.
    double t = std::clamp((p.x + p.y) / 18, 0.0, 1.0);
    double d = 0, tt = 0;
    Point q = nearestPointOnBezierCurve(line, p, d, tt);
    EXPECT_NEAR(tt, t, 1e-9);
    expectNear(q, {9 * t, 9 * t}, 1e-9);
  }
}

TEST(NearestPointOnBezierCurve, TieWithTheStartKeepsTheStart)
{
  // A U whose start, end and the root at t = 0 all lie 5 from p.
  const Cubic u{Point{0, 0}, Point{0, -10}, Point{10, -10}, Point{10, 0}};
  double d = 0, t = -1;
  Point q = nearestPointOnBezierCurve(u, {5, 0}, d, t);
  EXPECT_EQ(t, 0);
  expectNear(q, {0, 0});
  EXPECT_EQ(d, 25);
}

TEST(NearestPointOnBezierCurve, DegenerateCurvesGiveTheStart)
{
  const Cubic dot{Point{3, 4}, Point{3, 4}, Point{3, 4}, Point{3, 4}};
  // Both ends have zero velocity, yet the curve moves: x = 5(3t² - 2t³), which is 2.5 at t = 0.5.
  const Cubic pairs{Point{0, 0}, Point{0, 0}, Point{5, 0}, Point{5, 0}};
  double d = 0, t = -1;
  Point q = nearestPointOnBezierCurve(dot, {0, 0}, d, t);
  EXPECT_EQ(t, 0);
  EXPECT_EQ(q, (Point{3, 4}));
  EXPECT_EQ(d, 25);

  q = nearestPointOnBezierCurve(pairs, {2.5, 1}, d, t);
  EXPECT_NEAR(t, 0.5, 1e-9);
  expectNear(q, {2.5, 0}, 1e-9);
}

// The solver must never lose to brute force: dense sampling can only find
// points at least as far as the true nearest point.
TEST(NearestPointOnBezierCurve, NeverFartherThanDenseSampling)
{
  std::mt19937 rng(20240611);
  std::uniform_real_distribution<double> coordinate(-100, 100);
  auto randomPoint = [&] { return Point{coordinate(rng), coordinate(rng)}; };

  for (int trial = 0; trial < 400; ++trial) {
    Cubic v{randomPoint(), randomPoint(), randomPoint(), randomPoint()};
    // Makes the derivative vanish at t = 0 in 40 of the 400 trials.
    if (trial % 10 == 0)
      v[1] = v[0];  // coincident control points now and then
    Point p = randomPoint();

    double sampled = std::numeric_limits<double>::infinity();
    constexpr int kSamples = 4000;
    for (int i = 0; i <= kSamples; ++i)
      sampled = std::min(sampled, squared(p, evaluate(v, double(i) / kSamples)));

    double d = 0, t = -1;
    Point q = nearestPointOnBezierCurve(v, p, d, t);
    ASSERT_GE(t, 0);
    ASSERT_LE(t, 1);
    // One-sided on purpose: the solver may beat the samples but not lose to them beyond rounding.
    ASSERT_LE(d, sampled + 1e-9 * (1 + sampled)) << "trial " << trial;
    ASSERT_NEAR(d, squared(p, q), 1e-6 * (1 + d));
  }
}

TEST(NearestPointOnLineSegment, ProjectsOntoTheLineUnclamped)
{
  double d = 0, t = 0;
  // The projection is 150 / 100 = 1.5, past the segment's end, and the squared distance is 2² = 4.
  Point q = nearestPointOnLineSegment({0, 0}, {10, 0}, d, t, {15, 2});
  EXPECT_DOUBLE_EQ(t, 1.5);
  EXPECT_EQ(q, (Point{15, 0}));
  EXPECT_DOUBLE_EQ(d, 4);

  q = nearestPointOnLineSegment({0, 0}, {10, 0}, d, t, {4, -3});
  EXPECT_DOUBLE_EQ(t, 0.4);
  EXPECT_DOUBLE_EQ(d, 9);
}

TEST(NearestPointOnLineSegment, ZeroLengthSegmentGivesItsPoint)
{
  // A projection would divide by a squared length of zero here, so t = 0 is the agreed result.
  double d = -1, t = -1;
  Point q = nearestPointOnLineSegment({2, 2}, {2, 2}, d, t, {5, 6});
  EXPECT_EQ(t, 0);
  EXPECT_EQ(q, (Point{2, 2}));
  EXPECT_EQ(d, 25);
}

TEST(FindBezierRoots, FindsTheRootsOfKnownPolynomials)
{
  std::array<Point, 6> w;
  std::array<double, 5> roots{};

  // t - 0.3 in degree-five Bernstein form.
  for (int k = 0; k <= 5; ++k)
    w[k] = {k / 5.0, k / 5.0 - 0.3};
  // The coefficients run from -0.3 to 0.7 and change sign once.
  ASSERT_EQ(findBezierRoots(w, roots), 1);
  EXPECT_NEAR(roots[0], 0.3, 1e-12);

  // (t - 0.25)(t - 0.75) = t² - t + 0.1875.
  for (int k = 0; k <= 5; ++k)
    w[k] = {k / 5.0, k * (k - 1) / 20.0 - k / 5.0 + 0.1875};
  // In degree five, t² has coefficients k(k - 1) / 20. The sum starts and ends at 0.1875 and is
  // negative between, giving two sign changes; the roots are expected in ascending order.
  ASSERT_EQ(findBezierRoots(w, roots), 2);
  EXPECT_NEAR(roots[0], 0.25, 1e-12);
  EXPECT_NEAR(roots[1], 0.75, 1e-12);

  // Identically zero: zero is not negative, so no crossing and no root.
  for (int k = 0; k <= 5; ++k)
    w[k] = {k / 5.0, 0};
  EXPECT_EQ(findBezierRoots(w, roots), 0);
}
