// The X marker of the measuring tools, the event-location transformer and
// the window–screen point conversions.

#include "canvas/window/PVEventLocationXformer.h"
#include "canvas/view/ScreenPointConversions.h"
#include "canvas/view/StrokeXMarker.h"

#include "platform/drawing/ImageContext.h"
#include "platform/values/BezierPath.h"
#include "support/gui/GuiTestApplication.h"
#include "support/gui/WindowDriver.h"

#include <gtest/gtest.h>

namespace {

using platform::AffineTransform;
using platform::Point;

// The columns of the image in which anything was drawn.
std::pair<int, int> inkedColumns(platform::ImageContext& image, int width)
{
  // The alpha values lie row after row, one per pixel, so an index modulo the width gives the
  // column: with a width of 100, index 250 is column 50.
  const std::vector<std::uint8_t> alpha = image.alphaRows();
  // The start values stand outside the image, so one without any ink gives {width, -1} and fails
  // both position checks of the caller.
  int first = width;
  int last = -1;
  for (std::size_t i = 0; i < alpha.size(); ++i)
    if (alpha[i] != 0) {
      const int x = static_cast<int>(i % static_cast<std::size_t>(width));
      first = std::min(first, x);
      last = std::max(last, x);
    }
  return {first, last};
}

TEST(StrokeXMarker, IsSizeScreenPixelsWideAtAnyMagnificationAndLeavesTheThinnestLine)
{
  // The default line width is shared by the whole process, so it is kept here and put back after
  // the loop.
  const double savedWidth = platform::BezierPath::defaultLineWidth();
  struct Case {
    int size;
    double magnification;
  };
  for (const Case c : {Case{5, 2}, Case{5, 1}, Case{9, 4}}) {
    SCOPED_TRACE(c.magnification);
    // A width other than 0 goes in first; otherwise the check for 0 at the end of the pass would
    // hold even if the marker left the width alone.
    platform::BezierPath::setDefaultLineWidth(3);
    auto image = platform::ImageContext::create(platform::Size{100, 100});
    image->concatTransform(AffineTransform::scaling(c.magnification, c.magnification));
    platform::GraphicsContext::pushCurrent(*image);
    strokeXMarker(c.size, c.magnification, Point{20, 20});
    platform::GraphicsContext::popCurrent();
    // size / magnification model units, at magnification pixels each: the
    // hairline's own pixel on either end at most.
    const auto [first, last] = inkedColumns(*image, 100);
    // The transform scales about the origin, so the marker's centre moves as well. For size 5 at
    // magnification 2 it is column 40, and the ink should run from about 37.5 to 42.5.
    const double centre = 20 * c.magnification;
    EXPECT_NEAR(first, centre - c.size / 2.0, 1.0);
    EXPECT_NEAR(last, centre + c.size / 2.0, 1.0);
    EXPECT_EQ(platform::BezierPath::defaultLineWidth(), 0);
  }
  platform::BezierPath::setDefaultLineWidth(savedWidth);
}

TEST(PVEventLocationXformer, BackwardUndoesForwardAndASingularTransformKeepsTheLastInverse)
{
  PVEventLocationXformer xformer;
  // Until a transform is set, points come back unchanged.
  EXPECT_EQ(xformer.backwardXform(Point{3, 4}), (Point{3, 4}));
  AffineTransform rotated = AffineTransform::rotationByDegrees(30);
  // Unequal scales on top of a rotation, followed by a shift, make an inverse that no shortcut for
  // plain translations or rotations would get right.
  rotated.scaleBy(2, 0.5);
  rotated.translateBy(15, -7);
  for (const AffineTransform& t : {AffineTransform::translation(10, 5), rotated}) {
    xformer.setXform(t);
    for (const Point p : {Point{0, 0}, Point{12.5, -3}, Point{1e4, 2e4}}) {
      const Point back = xformer.backwardXform(xformer.forwardXform(p));
      // The tolerance grows with the coordinate, because rounding errors do: it is 1e-5 for 1e4,
      // and stays at 1e-9 for values up to 1.
      EXPECT_NEAR(back.x, p.x, 1e-9 * std::max(1.0, std::abs(p.x)));
      EXPECT_NEAR(back.y, p.y, 1e-9 * std::max(1.0, std::abs(p.y)));
    }
  }
  // The inverse in use here is that of the rotated transform, the last one the loop set.
  const Point before = xformer.backwardXform(Point{8, 9});
  // Scaling x by 0 loses the x coordinate, so no inverse exists. The new transform is still
  // stored, while mapping back goes on with the earlier inverse.
  xformer.setXform(AffineTransform::scaling(0, 1));
  EXPECT_EQ(xformer.xform(), AffineTransform::scaling(0, 1));
  EXPECT_EQ(xformer.backwardXform(Point{8, 9}), before);
}

TEST(ScreenPointConversions, WindowAndScreenPointsConvertBothWays)
{
  pellmark::testing::guiTestApplication();
  platform::gui::Window window(platform::Rect(140, 90, 300, 200), platform::gui::WindowKind::Document);
  pellmark::testing::WindowDriver::showAndWait(window);
  for (const Point p : {Point{0, 0}, Point{10.5, 20}, Point{299, 199}}) {
    const Point screen = pvConvertBaseToScreen(window, p);
    EXPECT_EQ(screen, window.convertBaseToScreen(p));
    const Point back = pvConvertPointFromScreen(window, screen);
    EXPECT_NEAR(back.x, p.x, 1e-9);
    EXPECT_NEAR(back.y, p.y, 1e-9);
  }
  // The content's bottom-left corner lies at the content rectangle's origin.
  EXPECT_EQ(pvConvertBaseToScreen(window, Point{0, 0}), (Point{140, 90}));
}

}  // namespace
