// The mask the path tools draw control points into: marks at the right
// device pixels (y up in the view, rows down in the mask), lines cut to the
// mask, and points that are no numbers left out.

#include "tools/paths/PVControlPointRaster.h"

#include <gtest/gtest.h>

#include <limits>

using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace {

int inkedPixels(const PVControlPointRaster& raster)
{
  int count = 0;
  for (int y = 0; y < raster.pixelsHigh(); ++y)
    for (int x = 0; x < raster.pixelsWide(); ++x)
      count += raster.isInked(x, y);
  return count;
}

}  // namespace

TEST(PVControlPointRaster, VerticesAreSquaresHandlesDotsAndLinesJoinThemAtTheirDevicePixels)
{
  // 100 × 50 view units over 200 × 100 pixels: two pixels per unit.
  PVControlPointRaster raster(Rect(0, 0, 100, 50), 200, 100);
  BezierPath path;
  path.moveTo({10, 40});
  path.curveTo({60, 40}, {30, 10}, {50, 40});  // to (60, 40) with handles (30, 10) and (50, 40)
  raster.addPath(path, 2);

  // The move's 4-pixel square about (20, 20) in pixels (y 40 is row 20).
  for (int y = 18; y < 22; ++y)
    for (int x = 18; x < 22; ++x)
      EXPECT_TRUE(raster.isInked(x, y)) << x << ", " << y;
  EXPECT_FALSE(raster.isInked(23, 20));
  EXPECT_FALSE(raster.isInked(20, 23));
  // The first handle's dot at pixel (60, 80) and the line from the move to it.
  EXPECT_TRUE(raster.isInked(60, 80));
  EXPECT_TRUE(raster.isInked(40, 50));
  EXPECT_FALSE(raster.isInked(30, 50));
  // The end square about pixel (120, 20), joined to the second handle's dot.
  EXPECT_TRUE(raster.isInked(120, 20));
  EXPECT_TRUE(raster.isInked(110, 20));
}

TEST(PVControlPointRaster, LinesAreCutToTheMaskAndPointsThatAreNoNumbersAreLeftOut)
{
  PVControlPointRaster raster(Rect(0, 0, 100, 100), 100, 100);
  BezierPath far;
  far.moveTo({50, 50});
  far.curveTo({50, 50}, {1e12, 50}, {1e12, 60});
  raster.addPath(far, 1);
  // The handle line from (50, 50) runs to the right edge and stops there.
  EXPECT_TRUE(raster.isInked(99, 50));
  EXPECT_FALSE(raster.isInked(99, 40));

  PVControlPointRaster clean(Rect(0, 0, 100, 100), 100, 100);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  BezierPath broken;
  broken.moveTo({nan, 10});
  broken.curveTo({20, std::numeric_limits<double>::infinity()}, {nan, nan}, {30, 30});
  clean.addPath(broken, 2);
  // Only the end square is drawn.
  EXPECT_EQ(inkedPixels(clean), 4);

  PVControlPointRaster empty(Rect(0, 0, 0, 100), 100, 100);
  empty.addPath(broken, 2);
  EXPECT_EQ(empty.pixelsWide(), 0);
}
