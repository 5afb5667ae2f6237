/*
 * Checks that a drawing recorded once and stamped through a transform gives the same pixels as
 * drawing it in place. One scene function feeds both the recorder and a direct context, so the two
 * images differ just in the route taken. A second test covers cutting, alpha and refused
 * arguments.
 */
#include "support/PixelTestSupport.h"

#include "platform/drawing/ImageContext.h"
#include "platform/drawing/RecordingContext.h"

#include <gtest/gtest.h>

using namespace platform;
using pixeltest::Pixels;

namespace {

void drawScene(GraphicsContext& gc)
{
  gc.setFillColor(Color::deviceRGB(0.9, 0.2, 0.1));
  BezierPath oval = BezierPath::withOvalInRect(Rect(2, 3, 30, 20));
  gc.fillPath(oval);
  BezierPath line;
  line.moveTo({0, 0});
  line.curveTo({40, 30}, {10, 40}, {30, -10});
  line.setLineWidth(2.5);
  gc.setStrokeColor(Color::deviceRGB(0.1, 0.3, 0.8, 0.7));
  gc.strokePath(line);
  // Set after the oval and the curve, so it applies to the rectangle alone, which overlaps both.
  gc.setAlpha(0.5);
  gc.fillRect(Rect(15, 10, 20, 15));
}

}  // namespace

// Source-over is associative, so a stamp, composited as one image, equals
// drawing directly as long as nothing inside blends with the backdrop.
TEST(RecordingContext, AStampEqualsDrawingDirectly)
{
  // The curve's points span y from -10 to 40 and its line adds 1.25, so these bounds, y from -15
  // to 45, cut nothing off.
  auto recording = RecordingContext::record(Rect(-5, -15, 50, 60), 1, drawScene);
  ASSERT_TRUE(recording);
  EXPECT_EQ(recording->bounds(), Rect(-5, -15, 50, 60));

  AffineTransform placement = AffineTransform::rotationByDegrees(20);
  placement.appendTransform(AffineTransform::translation(30.25, 20.5));
  auto direct = ImageContext::create({100, 90});
  auto stamped = ImageContext::create({100, 90});
  ASSERT_TRUE(direct && stamped);
  // The backdrop fills half the height, so the turned scene can meet both opaque and clear pixels.
  for (ImageContext* c : {direct.get(), stamped.get()}) {
    c->setFillColor(Color::deviceRGB(0.5, 0.9, 0.5));
    c->fillRect(Rect(0, 0, 100, 45));
  }
  direct->concatTransform(placement);
  drawScene(*direct);
  stamped->drawRecording(*recording, placement);
  EXPECT_TRUE(pixeltest::pixelsMatch("recording-stamp", Pixels::of(*stamped), Pixels::of(*direct), 2));
}

TEST(RecordingContext, StampsAreCutToTheRecordedBoundsAndTakeTheAlpha)
{
  auto recording = RecordingContext::record(Rect(0, 0, 10, 10), 2, [](GraphicsContext& gc) {
    gc.fillRect(Rect(-10, -10, 40, 40));
    gc.beginTransparencyLayer();  // left open: closed by the recording
  });
  ASSERT_TRUE(recording);
  EXPECT_EQ(recording->resolutionScale(), 2);
  auto context = ImageContext::create({40, 40});
  ASSERT_TRUE(context);
  context->setAlpha(0.5);
  context->drawRecording(*recording, AffineTransform::translation(10, 10));
  const Pixels p = Pixels::of(*context);
  // Half of 255 is 127.5, hence 128 within 1. The next two points map to x 15 and -5 in the
  // recording: painted there, but outside its bounds of 0 to 10.
  EXPECT_NEAR(p.atModel(15, 15)[3], 128, 1);
  EXPECT_EQ(p.atModel(25, 15)[3], 0);
  EXPECT_EQ(p.atModel(5, 15)[3], 0);

  EXPECT_FALSE(RecordingContext::record(Rect(0, 0, 0, 10), 1, {}));
  EXPECT_FALSE(RecordingContext::record(Rect(0, 0, 10, 10), 0, {}));
}
