/*
 * Draws closed and open path previews into a 100 by 100 bitmap and reads pixels back to see what
 * the context's settings did. The fixture supplies an arrowhead, a context with red fill and blue
 * stroke, and the image; the tests change settings, draw through two small helpers and compare.
 * Drawing twice adds to the same image, so a test that needs a blank surface has to create a new
 * one. Some results are read from the path instead, because drawing writes the line width and join
 * style into it.
 */
#include "ToolContextFixtures.h"

#include "graphics/linestyle/PVArrowheadManager.h"
#include "graphics/paint/PVGradientFill.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>

using platform::BezierPath;
using platform::Color;

namespace {

using Pixel = std::array<int, 4>;

class ToolContextPreviewTest : public ToolContextTest {
protected:
  ToolContextPreviewTest()
  {
    auto arrowheads = std::make_shared<PVArrowheadManager>();
    arrowheads->loadSystemArrowheadsFromText("1\nTriangle 3 m 1.5 0 l -3 2.25 l -3 -2.25\n");
    hub.setArrowheadManager(arrowheads);
    context = makeContext();
    context->setFillColor(Color::deviceRGB(1, 0, 0));
    context->setStrokeColor(Color::deviceRGB(0, 0, 1));
    image = platform::ImageContext::create({100, 100});
  }

  // The pixel whose lower-left corner is (x, y) in model units.
  Pixel pixel(int x, int y)
  {
    const std::vector<std::uint8_t> rows = image->rgbaRows();
    // Image rows run from the top while y runs upwards, so y is flipped: pixel (50, 79) lies in
    // row 20 and starts at byte (20 * 100 + 50) * 4 = 8200. Both coordinates must stay within 0 to
    // 99.
    const std::size_t at = (static_cast<std::size_t>(99 - y) * 100 + static_cast<std::size_t>(x)) * 4;
    return {rows[at], rows[at + 1], rows[at + 2], rows[at + 3]};
  }

  int paintedPixels()
  {
    int count = 0;
    const std::vector<std::uint8_t> rows = image->rgbaRows();
    // Byte 3 is the first pixel's alpha and the next one is 4 bytes on, so a pixel counts as
    // painted whatever its colour.
    for (std::size_t i = 3; i < rows.size(); i += 4)
      count += rows[i] != 0;
    return count;
  }

  void drawClosed(BezierPath& path, double width = 4)
  {
    context->drawClosedPathWithCurrentState(*image, options, path, width);
  }

  void drawOpen(BezierPath& path, double width = 6)
  {
    context->drawOpenPathWithCurrentState(*image, options, path, width);
  }

  PVDrawOptions options;
  std::shared_ptr<PVToolContext> context;
  std::unique_ptr<platform::ImageContext> image;
};

const Pixel kRed{255, 0, 0, 255};
const Pixel kBlue{0, 0, 255, 255};
const Pixel kClear{0, 0, 0, 0};

}  // namespace

TEST_F(ToolContextPreviewTest, ClosedPreviewFillsAndStrokesAsTheSwitchesSay)
{
  struct Case {
    bool filled;
    std::uint64_t fillType;
    bool stroked;
    Pixel inside;
    Pixel onEdge;
  };
  for (const Case& c : {Case{true, 1, true, kRed, kBlue}, Case{true, 0, true, kClear, kBlue},
                        Case{true, 1, false, kRed, kRed}, Case{false, 1, false, kClear, kClear}}) {
    SCOPED_TRACE(testing::Message() << c.filled << c.fillType << c.stroked);
    // A new image for each case keeps the paint of the previous one from answering for this one.
    image = platform::ImageContext::create({100, 100});
    context->setIsFilled(c.filled);
    context->setFillType(c.fillType);
    context->setIsStroked(c.stroked);
    BezierPath path = BezierPath::withRect({20, 20, 60, 60});
    drawClosed(path);
    EXPECT_EQ(pixel(50, 50), c.inside);
    // The rectangle's top edge is at y = 80 and the stroke is 4 wide, so it covers 78 to 82 and
    // hides the fill at 79. Without the stroke the same pixel shows the fill.
    EXPECT_EQ(pixel(50, 79), c.onEdge);
    EXPECT_EQ(pixel(5, 5), kClear);
    EXPECT_EQ(path.lineCapStyle(), platform::LineCap::Butt);
  }
}

TEST_F(ToolContextPreviewTest, AWidthOfZeroOrLessTakesTheContextsLineWidth)
{
  context->setMaxLineWidth(7);
  context->setLineJoinStyle(1);
  context->setLineCapStyle(2);
  // Both widths fall back to 7, while the explicit 3 further down is used as given.
  for (double width : {0.0, -3.0}) {
    BezierPath path = BezierPath::withRect({20, 20, 60, 60});
    drawClosed(path, width);
    EXPECT_EQ(path.lineWidth(), 7);
    EXPECT_EQ(path.lineJoinStyle(), platform::LineJoin::Round);
  }
  BezierPath path = BezierPath::withRect({20, 20, 60, 60});
  drawClosed(path, 3);
  EXPECT_EQ(path.lineWidth(), 3);
}

TEST_F(ToolContextPreviewTest, GradientPreviewSpansThePathAndLeavesTheStateAsItFoundIt)
{
  context->setIsFilled(true);
  context->setFillType(PVToolContext::kGradientFill);
  context->setIsStroked(false);
  context->setHasShadow(true);
  context->setBlendMode(3);
  context->setAlpha(0.5);
  options.shadowScale = 1;  // shadows at real size
  BezierPath path = BezierPath::withRect({20, 10, 60, 80});
  drawClosed(path);

  // Black at the bottom to white at the top, over the previewed shape.
  EXPECT_NEAR(context->gradientFill()->startPoint().y, 10, 1e-9);
  EXPECT_NEAR(context->gradientFill()->endPoint().y, 90, 1e-9);
  EXPECT_LT(pixel(50, 12)[0], pixel(50, 85)[0]);
  EXPECT_GT(pixel(50, 50)[3], 0);
  // The shape ends at x = 80 and its shadow, moved 10 to the right, at 90, so only the shadow can
  // paint (85, 40). At (15, 40) neither reaches.
  EXPECT_GT(pixel(85, 40)[3], 0) << "the shadow, offset by (10, -10)";
  EXPECT_EQ(pixel(15, 40)[3], 0);
  // The preview used half alpha, blend mode 3 and a shadow; these checks show that none of them
  // leaks into what is drawn next.
  EXPECT_EQ(image->alpha(), 1);
  EXPECT_EQ(image->blendMode(), 0);
  EXPECT_FALSE(image->shadow().has_value());
  EXPECT_EQ(image->transparencyLayerDepth(), 0);
}

TEST_F(ToolContextPreviewTest, OpenPreviewStrokesEvenWhenUnstrokedAndAddsItsArrowheads)
{
  context->setIsStroked(false);
  context->setLineCapStyle(0);
  BezierPath line;
  line.moveTo({10, 50});
  line.lineTo({60, 50});
  drawOpen(line);
  EXPECT_EQ(pixel(30, 50), kBlue);
  // The line is 6 wide and ends at x = 60. The arrowhead added below reaches 1.5 * 6 = 9 further,
  // to 69, and so covers this pixel.
  EXPECT_EQ(pixel(64, 50), kClear) << "a butt cap ends at the end point";

  context->setEndArrowName("Triangle");
  drawOpen(line);
  EXPECT_EQ(pixel(64, 50), kBlue) << "the arrowhead reaches 1.5 line widths past the end";
  EXPECT_EQ(pixel(7, 50), kClear) << "no start arrowhead";
}

TEST_F(ToolContextPreviewTest, AOpenPathOfOneElementDrawsNothing)
{
  context->setStartArrowName("Triangle");
  context->setEndArrowName("Triangle");
  BezierPath lone;
  // A single move has no direction and no length. Both arrow names are set so that a stray
  // arrowhead would be counted too.
  lone.moveTo({50, 50});
  drawOpen(lone);
  EXPECT_EQ(paintedPixels(), 0);
}
