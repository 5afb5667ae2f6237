/*
 * Tests a drawing context that renders into memory owned by the caller. Each drawing test builds a
 * small zeroed buffer, draws in points with y running up, then checks either the pixels, whose
 * rows run down from the top, or the device boxes collected by an observer. Pixel reads go through
 * a helper that flushes first, while the boxes are read straight after the drawing calls. A last
 * test covers the arguments that creation rejects.
 */
#include "platform/drawing/PixelBufferContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace platform;

namespace {

// A 40 × 30 point buffer at `scale`, with the boxes its operations report.
struct Buffer {
  explicit Buffer(double scale)
      : width(static_cast<int>(40 * scale)), height(static_cast<int>(30 * scale)),
        pixels(static_cast<std::size_t>(width * height), 0),
        context(PixelBufferContext::create(reinterpret_cast<std::uint8_t*>(pixels.data()), width, height,
                                           static_cast<std::size_t>(width) * 4, scale))
  {
    // The observer captures this, so a Buffer must stay where it was constructed for as long as
    // its context can draw.
    context->observeDrawnBoxes([this](const DeviceArea& a) { reported.push_back(a); });
  }
  std::uint32_t at(int x, int y)
  {
    // Drawing may still be pending, so without the flush the vector could hold old pixels.
    context->flushDrawing();
    return pixels[static_cast<std::size_t>(y * width + x)];
  }

  int width;
  int height;
  // Declared before the context, which is built on this storage and, by reverse destruction order,
  // goes away first.
  std::vector<std::uint32_t> pixels;
  std::unique_ptr<PixelBufferContext> context;
  std::vector<DeviceArea> reported;
};

TEST(PixelBufferContext, DrawsIntoTheCallersPixelsYUpFromTheBottom)
{
  Buffer b(1);
  b.context->setFillColor(Color::deviceRGB(1, 0, 0));
  // Covers y 3 to 4 from the bottom, which in 30 rows is row 26 from the top (30 - 4); row 27 lies
  // just below it.
  b.context->fillRect(Rect(2, 3, 1, 1));
  EXPECT_EQ(b.at(2, 26), 0xffff0000u);  // premultiplied ARGB, rows from the top
  EXPECT_EQ(b.at(2, 27), 0u);
}

TEST(PixelBufferContext, EachOperationReportsItsClippedDeviceBox)
{
  for (double scale : {1.0, 2.0}) {
    SCOPED_TRACE(scale);
    Buffer b(scale);
    const int s = static_cast<int>(scale);
    b.context->fillRect(Rect(2, 3, 1, 1));
    b.context->saveGraphicsState();
    b.context->clipToRect(Rect(0, 0, 10, 10));
    b.context->fillRect(Rect(5, 5, 20, 20));  // mostly clipped away
    b.context->fillRect(Rect(20, 20, 5, 5));  // entirely clipped away: nothing to report
    // Without this the 10 by 10 clip would still apply and hide the next fill, which starts at x
    // 38.
    b.context->restoreGraphicsState();
    b.context->fillRect(Rect(38, 0, 10, 2));  // beyond the buffer's edge
    // Asserted, not just expected, because the lines below index the vector.
    ASSERT_EQ(b.reported.size(), 3u);
    EXPECT_EQ(b.reported[0], (DeviceArea{2 * s, 26 * s, 3 * s, 27 * s}));
    // The clip cuts the fill to 5..10 on both axes; flipped, that is rows 20 to 25, with the end
    // edges exclusive.
    EXPECT_EQ(b.reported[1], (DeviceArea{5 * s, 20 * s, 10 * s, 25 * s}));
    EXPECT_EQ(b.reported[2], (DeviceArea{38 * s, 28 * s, 40 * s, 30 * s}));
  }
}

TEST(PixelBufferContext, AShadowWidensTheReportedBox)
{
  Buffer b(1);
  b.context->setShadow(Shadow{Size{3, -3}, 0});
  b.context->fillRect(Rect(10, 10, 2, 2));
  ASSERT_EQ(b.reported.size(), 1u);
  // The fill alone spans x 10..12 and rows 18..20, and the offset copy x 13..15 and rows 21..23.
  // Inequalities leave room for a wider box.
  EXPECT_LE(b.reported[0].x0, 10);
  EXPECT_GE(b.reported[0].x1, 15);  // the shadow lies 3 to the right
  EXPECT_GE(b.reported[0].y1, 21);  // and 3 lower
}

TEST(PixelBufferContext, ATransparencyLayerReportsItsBoxWhenComposited)
{
  Buffer b(1);
  b.context->beginTransparencyLayer(Rect(0, 0, 20, 20));
  b.context->fillRect(Rect(2, 3, 1, 1));
  b.context->fillRect(Rect(10, 10, 5, 5));
  EXPECT_TRUE(b.reported.empty());  // the buffer is untouched until then
  b.context->endTransparencyLayer();
  ASSERT_EQ(b.reported.size(), 1u);
  // The box must hold both fills: x 2..3 in row 26, and x 10..15 in rows 15..20.
  const DeviceArea& layer = b.reported[0];
  EXPECT_LE(layer.x0, 2);
  EXPECT_GE(layer.x1, 15);
  EXPECT_LE(layer.y0, 15);
  EXPECT_GE(layer.y1, 27);
}

TEST(PixelBufferContext, AnOpaquePixelIsWhatAFillLeavesOnEveryPixelItCoversWhole)
{
  // Values either side of where a channel's byte changes, the ends, and
  // colours that reach the pixels through a conversion.
  const Color cases[] = {
      Color::deviceRGB(0, 0, 0),
      Color::deviceRGB(1, 1, 1),
      Color::deviceRGB(0.5, 0.25, 0.75),
      Color::deviceRGB(127.5 / 255, 128.5 / 255, 0.5 / 255),
      Color::deviceRGB(127.49 / 255, 128.51 / 255, 254.5 / 255),
      Color::deviceRGB(1 / 3.0, 2 / 3.0, 0.1),
      Color::calibratedRGB(0.8, 0.3, 0.1),
      Color::calibratedWhite(0.93),
      Color::calibratedWhite(0.53),
      Color::deviceCMYK(0.1, 0.6, 0.3, 0.2),
      Color::calibratedHSB(0.6, 0.7, 0.4),
  };
  for (double scale : {1.0, 2.0}) {
    for (const Color& c : cases) {
      SCOPED_TRACE(testing::Message() << "scale " << scale << ", " << c.toRGBA().red << " " << c.toRGBA().green
                                      << " " << c.toRGBA().blue);
      Buffer b(scale);
      // Over something already drawn, as a chip's interior is.
      b.context->setFillColor(Color::deviceRGB(0.2, 0.9, 0.4, 0.6));
      b.context->fillRect(Rect(0, 0, 40, 30));
      b.context->setFillColor(c);
      b.context->fillRect(Rect(3, 4, 5, 6));
      // Computed without drawing, so the loop compares the prediction with what the fill really
      // left.
      const std::uint32_t expected = PixelBufferContext::opaquePixel(c.toRGBA());
      const int s = static_cast<int>(scale);
      for (int y = 20 * s; y < 26 * s; ++y)
        for (int x = 3 * s; x < 8 * s; ++x)
          ASSERT_EQ(b.at(x, y), expected) << x << ", " << y;
      // Shows that the backdrop differs from the expected value, so the loop cannot pass on pixels
      // the fill missed.
      EXPECT_NE(b.at(2 * s, 20 * s), expected) << "the pixel beside the fill";
    }
  }
}

TEST(PixelBufferContext, RefusesBuffersItCannotDrawInto)
{
  std::vector<std::uint32_t> pixels(100);
  auto* data = reinterpret_cast<std::uint8_t*>(pixels.data());
  // Each refused call changes one argument of the accepted call at the end. Ten pixels need 40
  // bytes a row: 39 is too short, and 42 is long enough but not a multiple of four.
  EXPECT_EQ(PixelBufferContext::create(nullptr, 10, 10, 40, 1), nullptr);
  EXPECT_EQ(PixelBufferContext::create(data, 10, 10, 39, 1), nullptr);
  EXPECT_EQ(PixelBufferContext::create(data, 10, 10, 42, 1), nullptr);
  EXPECT_EQ(PixelBufferContext::create(data, 0, 10, 40, 1), nullptr);
  EXPECT_EQ(PixelBufferContext::create(data, 10, 10, 40, 0), nullptr);
  EXPECT_NE(PixelBufferContext::create(data, 10, 10, 40, 1), nullptr);
}

}  // namespace
