// The sample stroke a brush is shown by: one stroke image per brush type
// through the real hair brush tools (and a stand-in for the object brush),
// the same picture each time, transparent around the stroke without a
// background, and none for a type no tool paints.

#include "tools/PVPlaybackStrokeImageGenerator.h"

#include "tools/BrushTools.h"
#include "tools/ObjectBrushStandIn.h"

#include "canvas/engine/PVToolEngineEvent.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVJitterGenerator.h"
#include "platform/images/Bitmap.h"

#include <QImage>

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace pellmark::testing {
namespace {

// Gives a null QImage when the image holds no bitmap. Its size is 0 by 0, so a caller that
// compares sizes first fails there instead of reading pixels.
QImage pixelsOfStrokeImage(const platform::Image& image)
{
  const platform::Bitmap* bitmap = image.firstBitmap();
  if (!bitmap)
    return {};
  const std::vector<std::uint8_t> pixels = bitmap->premultipliedARGB32(platform::RenderingIntent::Default);
  // QImage only wraps the vector's buffer here, and the vector dies on return, so copy() must give
  // the result pixels of its own. The row stride is four bytes a pixel with no padding: 1024 bytes
  // for a width of 256.
  return QImage(pixels.data(), bitmap->pixelsWide(), bitmap->pixelsHigh(), 4 * bitmap->pixelsWide(),
                QImage::Format_ARGB32_Premultiplied)
      .copy();
}

// Counts a pixel of any alpha above zero, so faint edge pixels count as much as solid ones.
int inkedPixels(const QImage& image)
{
  int count = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      count += qAlpha(image.pixel(x, y)) > 0;
  return count;
}

bool hasRedInk(const QImage& image)
{
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      // Only opaque pixels qualify: at alpha 255 premultiplied and plain components are equal, so
      // the thresholds need no division by alpha.
      if (qAlpha(p) == 255 && qRed(p) > 200 && qGreen(p) < 60 && qBlue(p) < 60)
        return true;
    }
  return false;
}

class StrokeImageGeneratorTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    for (auto& [type, factory] : brushToolFactories())
      registrations.push_back(std::make_unique<PVScopedToolRegistration>(type, std::move(factory)));
    objectBrush = ObjectBrushStandInTool::registration();
  }

  std::optional<platform::Image> imageOf(const PVBrush& brush)
  {
    // The jitter generator is shared, so without a new seed before each image the second would
    // carry on from the random state the first left, and the two could differ.
    PVJitterGenerator::shared().seed(3);
    return generator.strokeImageForBrush(brush, {256, 64}, 1.1, std::nullopt);
  }

  std::vector<std::unique_ptr<PVScopedToolRegistration>> registrations;
  std::unique_ptr<PVScopedToolRegistration> objectBrush;
  PVPlaybackStrokeImageGenerator generator;
};

TEST_F(StrokeImageGeneratorTest, TheRecordedStrokeRunsLeftToRightFromAPressToARelease)
{
  const auto& events = PVPlaybackStrokeImageGenerator::sampleStroke();
  ASSERT_EQ(events.size(), 40u);
  EXPECT_EQ(events.front().eventType, _playbackEvent::MouseDown);
  EXPECT_EQ(events.back().eventType, _playbackEvent::MouseUp);
  EXPECT_DOUBLE_EQ(events.front().point.x, 19.171597);
  EXPECT_DOUBLE_EQ(events.back().point.x, 256.33136);
  EXPECT_DOUBLE_EQ(events[27].point.y, 51.83432);
  EXPECT_DOUBLE_EQ(events[28].point.y, 52.544376);
  EXPECT_DOUBLE_EQ(events[36].point.y, 53.254436);
  // Runs over events 1 to 38, leaving out the press and the release. Equal neighbouring x values
  // pass, and the release's x is checked only by its exact value above.
  for (std::size_t i = 1; i + 1 < events.size(); ++i) {
    EXPECT_EQ(events[i].eventType, _playbackEvent::MouseDragged) << i;
    EXPECT_GE(events[i].point.x, events[i - 1].point.x) << i;
    EXPECT_EQ(events[i].pressure, 1.0) << i;
  }
}

TEST_F(StrokeImageGeneratorTest, EachBrushTypeGivesTheSameInkedTransparentImageEveryTime)
{
  struct Case {
    const char* name;
    std::shared_ptr<PVBrush> brush;
    bool red;
  };
  const Case cases[] = {
      {"smooth", PVBrush::defaultSmoothBrush(), false},
      {"multi-hair", PVBrush::defaultMultiHairBrush(), false},
      {"shaded", PVBrush::defaultShadedBrush(), false},
      {"object, red motif", squareMotifBrush(platform::Color::calibratedRGB(1, 0, 0)), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<platform::Image> first = imageOf(*c.brush);
    ASSERT_TRUE(first);
    const QImage pixels = pixelsOfStrokeImage(*first);
    // Stops the test before the corner reads below, which need all 256 by 64 pixels. Like any
    // failed ASSERT here it leaves the whole test, so later brushes are not tried.
    ASSERT_EQ(pixels.size(), QSize(256, 64));
    EXPECT_GT(inkedPixels(pixels), 100);
    EXPECT_EQ(hasRedInk(pixels), c.red);
    for (const QPoint corner : {QPoint(0, 0), QPoint(255, 0), QPoint(0, 63), QPoint(255, 63)})
      EXPECT_EQ(qAlpha(pixels.pixel(corner)), 0) << corner.x() << "," << corner.y();

    // imageOf seeds the jitter again, so a difference from the first image points to state kept
    // between the two calls.
    const std::optional<platform::Image> second = imageOf(*c.brush);
    ASSERT_TRUE(second);
    EXPECT_EQ(pixelsOfStrokeImage(*second), pixels) << "the list and brush are cleared after each image";
  }
}

TEST_F(StrokeImageGeneratorTest, ABrushNoToolPaintsOrThatPaintsNothingHasNoImage)
{
  PVBrush unknown;
  unknown.setBrushType(5);
  EXPECT_FALSE(imageOf(unknown));

  // An object brush without a motif makes no graphic.
  PVBrush empty;
  // Unlike type 5, this type has a tool registered in SetUp, so the missing image comes from
  // nothing being painted.
  empty.setBrushType(PVBrush::kObject);
  EXPECT_FALSE(imageOf(empty));
  // The generator is not left holding anything: the next brush still draws.
  EXPECT_TRUE(imageOf(*PVBrush::defaultSmoothBrush()));
}

}  // namespace
}  // namespace pellmark::testing
