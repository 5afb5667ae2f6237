/*
 * Pins down the order in which transforms combine, and that quarter turns, inversion and mapped
 * sizes and paths give the expected numbers. Steps added with translateBy, rotate and scaleBy act
 * on a point in reverse: the last one added comes first.
 */
#include "platform/values/AffineTransform.h"
#include "platform/values/BezierPath.h"

#include "support/PointExpectations.h"

#include <gtest/gtest.h>

#include <cmath>

using platform::AffineTransform;
using platform::Point;
using platform::TransformStruct;

TEST(AffineTransform, ArrowheadPlacementAppliesScaleFirst)
{
  // An arrowhead at (100, 0) pointing along (1, 0), drawn twice its size.
  AffineTransform t;
  t.translateBy(100, 0);
  t.rotateByRadians(std::atan2(0.0, 1.0));
  t.scaleBy(2);
  expectNear(t.transformPoint({0, 0}), {100, 0});
  // Scaling comes first, giving (-6, 3), then the move by 100 gives (94, 3).
  expectNear(t.transformPoint({-3, 1.5}), {94, 3});
  expectNear(t.transformPoint({-3, -1.5}), {94, -3});

  AffineTransform up;
  up.translateBy(10, 20);
  up.rotateByDegrees(90);
  up.scaleBy(2);
  // Scaled to (-6, 3), turned by 90 degrees to (-3, -6), then moved by (10, 20) to (7, 14).
  expectNear(up.transformPoint({-3, 1.5}), {7, 14});
}

TEST(AffineTransform, AppendAndPrependOrder)
{
  AffineTransform a = AffineTransform::translation(10, 0);
  a.appendTransform(AffineTransform::scaling(2, 3));  // translate, then scale
  // (1 + 10) * 2 = 22: the move is scaled too.
  expectNear(a.transformPoint({1, 1}), {22, 3});

  AffineTransform b = AffineTransform::translation(10, 0);
  b.prependTransform(AffineTransform::scaling(2, 3));  // scale, then translate
  // 1 * 2 + 10 = 12: the move is not scaled.
  expectNear(b.transformPoint({1, 1}), {12, 3});
}

TEST(AffineTransform, QuarterTurnsAreExact)
{
  AffineTransform r = AffineTransform::rotationByDegrees(90);
  // Compared exactly: a cosine of 90 degrees computed in radians is not quite zero.
  EXPECT_EQ(r.transformPoint({1, 0}), (Point{0, 1}));
  EXPECT_EQ(AffineTransform::rotationByDegrees(-270).transformStruct(), r.transformStruct());
  EXPECT_EQ(AffineTransform::rotationByDegrees(180).transformPoint({2, 3}), (Point{-2, -3}));
}

TEST(AffineTransform, InvertUndoesAndRefusesSingular)
{
  AffineTransform t(TransformStruct{2, 1, -0.5, 3, 7, -4});
  AffineTransform inverse = t;
  ASSERT_TRUE(inverse.invert());
  for (Point p : {Point{0, 0}, Point{1, -2}, Point{1e3, 5}})
    expectNear(inverse.transformPoint(t.transformPoint(p)), p);

  // The determinant is 1 * 4 - 2 * 2 = 0.
  AffineTransform singular(TransformStruct{1, 2, 2, 4, 5, 6});
  EXPECT_FALSE(singular.invert());
  EXPECT_EQ(singular.transformStruct(), (TransformStruct{1, 2, 2, 4, 5, 6}));
}

TEST(AffineTransform, SizesAndPaths)
{
  AffineTransform t = AffineTransform::translation(100, 100);
  t.scaleBy(2, 3);
  // A size has no position, so the translation is left out.
  EXPECT_EQ(t.transformSize({1, 1}), (platform::Size{2, 3}));

  platform::BezierPath path;
  path.moveTo({1, 1});
  path.curveTo({4, 4}, {2, 2}, {3, 3});
  path.setLineWidth(5);
  platform::BezierPath moved = t.transformBezierPath(path);
  EXPECT_EQ(moved.lineWidth(), 5);
  Point pts[3];
  moved.elementAtIndex(1, pts);
  // Points come back with the handles first and the end last: the handle (2, 2) becomes (104,
  // 106).
  EXPECT_EQ(pts[0], (Point{104, 106}));
  EXPECT_EQ(pts[2], (Point{108, 112}));
}
