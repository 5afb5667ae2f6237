// The hot point glyph: its size in screen pixels at any zoom, the line it
// leaves as the default, the selected look and the hit test on the square
// drawn last.

#include "canvas/engine/PVHotPoint.h"

#include "canvas/ToolEngineFixtures.h"

#include "platform/drawing/ImageContext.h"
#include "platform/values/BezierPath.h"

using platform::Point;
using namespace pellmark::testing;

class PVHotPointTest : public ToolEngineTest {};

TEST_F(PVHotPointTest, TheGlyphIsItsSizeInScreenPixelsAtAnyZoomAndHitsOnlyItsLastSquare)
{
  const double savedWidth = platform::BezierPath::defaultLineWidth();
  for (double magnification : {1.0, 2.0}) {
    SCOPED_TRACE(magnification);
    canvas->setBoundsByOrigin({0, 0}, magnification);
    PVHotPoint glyph(canvas, platform::Color::deviceRGB(0, 0, 1), 10);
    EXPECT_FALSE(glyph.isPointInside({20, 20}));  // nothing drawn yet

    auto image = platform::ImageContext::create(platform::Size{100, 100});
    image->concatTransform(platform::AffineTransform::scaling(magnification, magnification));
    platform::GraphicsContext::pushCurrent(*image);
    glyph.drawHotPoint({20, 20}, true);
    platform::GraphicsContext::popCurrent();

    const double side = 10 / magnification;
    EXPECT_DOUBLE_EQ(glyph.glyphRect().width(), side);
    EXPECT_EQ(platform::BezierPath::defaultLineWidth(), 2 * canvas->oneScreenPixel());
    // The low edges are inside, the high edges are not.
    EXPECT_TRUE(glyph.isPointInside({20 - side / 2, 20 - side / 2}));
    EXPECT_FALSE(glyph.isPointInside({20 + side / 2, 20}));
    EXPECT_FALSE(glyph.isPointInside({20, 20 + side / 2}));

    // Selected: yellow under the cross, ten pixels across.
    const std::vector<std::uint8_t> rgba = image->rgbaRows();
    int inkedColumns = 0;
    int yellowColumns = 0;
    const int row = 100 - static_cast<int>(20 * magnification) - 3;
    for (int x = 0; x < 100; ++x) {
      const std::uint8_t* p = &rgba[4 * (row * 100 + x)];
      inkedColumns += p[3] != 0;
      yellowColumns += p[0] > 200 && p[1] > 200 && p[2] < 80;
    }
    EXPECT_NEAR(inkedColumns, 10, 1);
    EXPECT_GT(yellowColumns, 0);
  }
  platform::BezierPath::setDefaultLineWidth(savedWidth);
}
