/*
 * Checks the plane-geometry helpers for rectangles, vectors, angles, transforms and Bezier
 * segments against answers worked out by hand. Most tests feed literal inputs to a function and
 * compare the result, exactly where the arithmetic allows it and within a tolerance where roots,
 * sines or inexact factors enter. Much of the attention goes to degenerate input, such as zero
 * vectors, flat rectangles and coincident points, where a fixed fallback is expected instead of a
 * division by almost nothing.
 */
#include "geometry/VectorFunctions.h"

#include "support/PointExpectations.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

using platform::Point;
using platform::Rect;

TEST(VectorFunctions, RectangleConstruction)
{
  struct Case {
    const char* name;
    Rect actual, expected;
  };
  const Rect r(10, 20, 100, 50);
  // The offset-copy box covers both the rectangle and its moved copy: x from 6 to 110 and y from
  // 20 to 76 for (-4, 6), hence 104 by 56. In the pixel cases a half goes to the even neighbour,
  // so 0.5 gives 0 while 1.5 and 2.5 both give 2.
  const Case cases[] = {
      {"outset", outsetRect(r, 5), Rect(5, 15, 110, 60)},
      {"outset negative shrinks", outsetRectCopy(r, -5), Rect(15, 25, 90, 40)},
      {"scaled about centre", rectScaledAboutCenter(r, 2), Rect(-40, -5, 200, 100)},
      {"scale", scaleRect(r, 0.5), Rect(5, 10, 50, 25)},
      {"offset copy left and up", rectCoveringOffsetCopy(r, -4, 6), Rect(6, 20, 104, 56)},
      {"offset copy right and down", rectCoveringOffsetCopy(r, 3, -2), Rect(10, 18, 103, 52)},
      {"two points", rectFromTwoPoints({5, 1}, {1, 7}), Rect(1, 1, 4, 6)},
      {"centre and corner", rectFromCenterAndCorner({10, 10}, {4, 13}), Rect(4, 7, 12, 6)},
      {"huge", hugeRect(), Rect(-5e9, -5e9, 1e10, 1e10)},
      {"pixels at 72 dpi", rectToPixelsAtResolution(Rect(0.5, 1.5, 2.5, 3.49), 72), Rect(0, 2, 2, 3)},
      {"pixels at 144 dpi", rectToPixelsAtResolution(Rect(0.25, 1, 2, 3), 144), Rect(0, 2, 4, 6)},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.actual, c.expected) << c.name;
  Rect ten = rectEnlargedByTenPercent(r);
  EXPECT_NEAR(ten.width(), 110, 1e-12);
  expectNear(rectCenter(ten), rectCenter(r));
}

TEST(VectorFunctions, BoundsOfPointsAndTransformedRects)
{
  // No points give the default rectangle. A single point gives an empty box at that point, which
  // shows that the origin is not counted in.
  EXPECT_EQ(boundsOfPoints(nullptr, 0), Rect());
  EXPECT_EQ(boundsOfPoints({Point{3, 4}}), Rect(3, 4, 0, 0));
  EXPECT_EQ(boundsOfPoints({Point{3, 4}, Point{-1, 9}, Point{2, 0}}), Rect(-1, 0, 4, 9));

  // A quarter turn takes (x, y) to (-y, x), so the corner (10, 5) lands on (-5, 10) and the box
  // reaches left of the origin.
  Rect turned = boundsOfTransformedRect(platform::AffineTransform::rotationByDegrees(90), Rect(0, 0, 10, 5));
  EXPECT_EQ(turned, Rect(-5, 0, 5, 10));
}

TEST(VectorFunctions, ScaleToFitSize)
{
  // The side ratios are 5/10 and 5/20, and the smaller one wins so that both sides fit. A source
  // side below about a thousandth gives 1, even though the other side alone would ask for 0.25.
  EXPECT_EQ(scaleToFitSize(Rect(0, 0, 10, 20), Rect(0, 0, 5, 5)), 0.25);
  EXPECT_EQ(scaleToFitSize(Rect(0, 0, 0.0005, 20), Rect(0, 0, 5, 5)), 1);
  EXPECT_EQ(scaleToFitSize(Rect(0, 0, 20, 0.0009), Rect(0, 0, 5, 5)), 1);
}

TEST(VectorFunctions, UnitVectorTreatsTinyAsZero)
{
  struct Case {
    double x, y;
    Point expected;
  };
  // The input (0, -1e-6) shows that a tiny vector loses its direction: the answer is (1, 0), not
  // (0, -1).
  const Case cases[] = {{0, 0, {1, 0}}, {1e-7, 0, {1, 0}}, {0, -1e-6, {1, 0}}, {3, 4, {0.6, 0.8}}, {0, -2, {0, -1}}};
  for (const auto& c : cases)
    expectNear(unitVector(c.x, c.y), c.expected);
}

TEST(VectorFunctions, SinCosBetweenVectors)
{
  struct Case {
    Point u, v;
    double sine, cosine;
  };
  // The sine is positive when the turn from u to v goes from the x axis towards the y axis, so
  // swapping the arguments flips its sign. A zero vector counts as parallel: sine 0, cosine 1.
  const Case cases[] = {
      {{1, 0}, {0, 1}, 1, 0},    {{0, 1}, {1, 0}, -1, 0},    {{2, 2}, {5, 5}, 0, 1},
      {{0, 0}, {1, 0}, 0, 1},    {{1, 0}, {-3, 0}, 0, -1},   {{1, 0}, {1, 1}, std::sqrt(0.5), std::sqrt(0.5)},
      {{1e-4, 0}, {0, 1e-3}, 0, 1},  // product of lengths below 1e-6
  };
  for (const auto& c : cases) {
    // Neither a sine nor a cosine can be 9, so an output the function left unset would fail the
    // checks.
    double s = 9, k = 9;
    sinCosBetweenVectors(s, k, c.u, c.v);
    EXPECT_NEAR(s, c.sine, 1e-12);
    EXPECT_NEAR(k, c.cosine, 1e-12);
  }
}

TEST(VectorFunctions, SignedAngleAtVertex)
{
  const double half = std::numbers::pi / 2;
  EXPECT_NEAR(signedAngleAtVertex({1, 0}, {0, 0}, {0, 1}), half, 1e-15);
  EXPECT_NEAR(signedAngleAtVertex({0, 1}, {0, 0}, {1, 0}), -half, 1e-15);
  // An arm of no length, or one as short as 5e-8, has no usable direction and gives an angle of 0.
  EXPECT_EQ(signedAngleAtVertex({0, 0}, {0, 0}, {0, 1}), 0);
  EXPECT_EQ(signedAngleAtVertex({1, 0}, {0, 0}, {5e-8, 0}), 0);
  // Opposite arms could give either sign of pi; the positive one is expected.
  EXPECT_NEAR(signedAngleAtVertex({1, 0}, {0, 0}, {-1, 0}), std::numbers::pi, 1e-15);
}

TEST(VectorFunctions, PointAwayFrom)
{
  // The result starts at the second point and moves away from the first. When they coincide the
  // step goes towards negative x, as if the first point lay to the right.
  expectNear(pointAwayFrom({5, 5}, {5, 5}, 2), {3, 5});
  expectNear(pointAwayFrom({10, 0}, {0, 0}, 2), {-2, 0});
  expectNear(pointAwayFrom({0, -3}, {0, 0}, 1), {0, 1});
  expectNear(pointAwayFrom({3, 4}, {0, 0}, 5), {-3, -4});
}

TEST(VectorFunctions, RotationSquaresAndEllipses)
{
  // The sine comes before the cosine: with 1 and 0 the offset (1, 0) from the centre becomes (0,
  // 1), giving (1, 2).
  expectNear(rotatePointAbout({2, 1}, {1, 1}, 1, 0), {1, 2});
  expectNear(rotatePointAbout({2, 1}, {1, 1}, -1, 0), {1, 0});
  // The last argument is half the side, and the edge belongs to the square: 13 is exactly 10 + 3.
  EXPECT_TRUE(pointWithinSquare({13, 7}, {10, 10}, 3));
  EXPECT_FALSE(pointWithinSquare({13.0001, 10}, {10, 10}, 3));

  Point a, b;
  // The second output lies at the given angle and the first one opposite, so angle 0 puts b at the
  // right end.
  ellipseDiameterAtAngle(a, b, 0, Rect(0, 0, 20, 10));
  expectNear(a, {0, 5});
  expectNear(b, {20, 5});
  ellipseDiameterAtAngle(a, b, std::numbers::pi / 2, Rect(0, 0, 20, 10));
  expectNear(a, {10, 0});
  expectNear(b, {10, 10});
  ellipseDiameterAtAngle(a, b, std::numbers::pi / 4, Rect(-5, -5, 10, 10));
  EXPECT_NEAR(std::hypot(b.x, b.y), 5, 1e-12);
  // Flat or empty ellipses still answer finite points.
  ellipseDiameterAtAngle(a, b, 0.3, Rect(0, 0, 0, 10));
  expectNear(a, {0, 5});
  expectNear(b, {0, 5});
  ellipseDiameterAtAngle(a, b, 0.3, Rect(4, 4, 0, 0));
  expectNear(a, {4, 4});
}

TEST(VectorFunctions, TransformMappingPointPair)
{
  // Each axis is scaled and moved on its own: x by (25 - 5) / (10 - 0) = 2, then moved by 5. The
  // zero m12 and m21 confirm that no rotation or shear is used.
  platform::AffineTransform t(transformMappingPointPair({0, 0}, {10, 20}, {5, 5}, {25, 45}));
  expectNear(t.transformPoint({0, 0}), {5, 5});
  expectNear(t.transformPoint({10, 20}), {25, 45});
  EXPECT_EQ(t.transformStruct().m12, 0);
  EXPECT_EQ(t.transformStruct().m21, 0);

  // Equal x: that axis is only moved.
  platform::AffineTransform flat(transformMappingPointPair({3, 0}, {3, 10}, {4, 0}, {4, 20}));
  expectNear(flat.transformPoint({3, 10}), {4, 20});
  EXPECT_EQ(flat.transformStruct().m11, 1);
}

TEST(VectorFunctions, SplitBezierSegmentAt)
{
  // At one half, each new point is a midpoint: q0 of the first two controls, q1 of q0 and (5, 10),
  // and s of q1 and r1. The later splits reuse g, so p0 and p3 must survive a split.
  BezierSegment g{{0, 0}, {0, 10}, {10, 10}, {10, 0}, {}, {}, {}, {}, {}};
  splitBezierSegmentAt(g, 0.5);
  expectNear(g.q0, {0, 5});
  expectNear(g.q1, {2.5, 7.5});
  expectNear(g.s, {5, 7.5});
  expectNear(g.r1, {7.5, 7.5});
  expectNear(g.r2, {10, 5});
  splitBezierSegmentAt(g, 0);
  expectNear(g.s, g.p0);
  splitBezierSegmentAt(g, 1);
  expectNear(g.s, g.p3);
}

TEST(VectorFunctions, SmoothControlPoints)
{
  Point h1, h2;
  // The unit arms are (-1, 0) and (0, 1); their difference (1, 1) sets the tangent.
  smoothControlPoints(false, h1, h2, {0, 0}, {-2, 0}, {0, 4});
  // Tangent along the bisector of the arms, each handle keeping its arm's length.
  const double r = std::sqrt(0.5);
  expectNear(h1, {-2 * r, -2 * r});
  expectNear(h2, {4 * r, 4 * r});
  // With true, both handles take the mean arm length, (2 + 4) / 2 = 3.
  smoothControlPoints(true, h1, h2, {0, 0}, {-2, 0}, {0, 4});
  expectNear(h1, {-3 * r, -3 * r});
  expectNear(h2, {3 * r, 3 * r});
  // When a neighbour coincides with the point, the handles are simply the two neighbours.
  smoothControlPoints(true, h1, h2, {1, 1}, {1, 1}, {5, 5});
  EXPECT_EQ(h1, (Point{1, 1}));
  EXPECT_EQ(h2, (Point{5, 5}));
  // Both neighbours on the same side: no NaN.
  smoothControlPoints(false, h1, h2, {0, 0}, {1, 0}, {2, 0});
  EXPECT_TRUE(std::isfinite(h1.x) && std::isfinite(h2.y));
}

TEST(VectorFunctions, VectorKit)
{
  Point zero{0, 0};
  // A zero vector has no direction, so normalizing or scaling it must leave it unchanged.
  normalizeVector(zero);
  EXPECT_EQ(zero, (Point{0, 0}));
  scaleVectorToLength(zero, 5);
  EXPECT_EQ(zero, (Point{0, 0}));
  Point v{3, 4};
  normalizeVector(v);
  expectNear(v, {0.6, 0.8});
  scaleVectorToLength(v, 10);
  expectNear(v, {6, 8});
  EXPECT_EQ(vectorSquaredLength({3, 4}), 25);
  EXPECT_EQ(dotProduct({1, 2}, {3, 4}), 11);
  EXPECT_EQ(addVectors({1, 2}, {3, 4}), (Point{4, 6}));
  EXPECT_EQ(subtractVectors({1, 2}, {3, 4}), (Point{-2, -2}));
  EXPECT_EQ(combineVectors(2, {1, 2}, -1, {3, 4}), (Point{-1, 0}));
  EXPECT_EQ(distanceBetweenPoints({1, 1}, {4, 5}), 5);
  EXPECT_EQ(addPoints({1, 1}, {4, 5}), (Point{5, 6}));
}
