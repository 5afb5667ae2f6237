#include "platform/drawing/ImageContext.h"
#include "platform/images/Bitmap.h"
#include "platform/images/ConvertedPixelsCache.h"
#include "platform/images/Image.h"

#include <gtest/gtest.h>

#include <vector>

using namespace platform;

namespace {

constexpr int kSide = 8;

// Inks that run across the picture, so that every pixel converts apart.
Bitmap inkSweep(int shift = 0)
{
  auto b = Bitmap::create(kSide, kSide, ColorSpace::genericCMYK(), false);
  for (int y = 0; y < kSide; ++y) {
    std::uint8_t* p = b->mutableRow(y);
    for (int x = 0; x < kSide; ++x, p += 4) {
      p[0] = static_cast<std::uint8_t>(x * 30 + shift);
      p[1] = static_cast<std::uint8_t>(y * 30);
      p[2] = static_cast<std::uint8_t>((x + y) * 15);
      p[3] = static_cast<std::uint8_t>(shift);
    }
  }
  return *b;
}

std::vector<std::uint8_t> drawn(const Bitmap& bitmap, RenderingIntent intent = RenderingIntent::Perceptual)
{
  auto context = ImageContext::create({kSide, kSide});
  context->setRenderingIntent(intent);
  context->setImageInterpolation(ImageInterpolation::None);
  context->drawBitmap(bitmap, Rect(0, 0, kSide, kSide));
  return context->rgbaRows();
}

// What drawing gives when nothing is kept: every drawing converts.
std::vector<std::uint8_t> drawnFresh(const Bitmap& bitmap, RenderingIntent intent = RenderingIntent::Perceptual)
{
  ConvertedPixelsCache& cache = ConvertedPixelsCache::shared();
  const std::size_t capacity = cache.capacity();
  cache.setCapacity(0);
  std::vector<std::uint8_t> pixels = drawn(bitmap, intent);
  cache.setCapacity(capacity);
  return pixels;
}

std::size_t conversions() { return ConvertedPixelsCache::shared().conversionCount(); }

}  // namespace

TEST(BitmapDrawing, ConvertsOnceAndDrawsAsAFreshConversionDoes)
{
  const Bitmap bitmap = inkSweep();
  const std::vector<std::uint8_t> fresh = drawnFresh(bitmap);
  const std::size_t before = conversions();
  EXPECT_EQ(drawn(bitmap), fresh);
  const Bitmap copy = bitmap;  // shares the pixels and what was made of them
  EXPECT_EQ(drawn(copy), fresh);
  EXPECT_EQ(drawn(bitmap), fresh);
  EXPECT_EQ(conversions(), before + 1);
}

TEST(BitmapDrawing, ConvertsAgainWhenTheIntentOrThePixelsChange)
{
  Bitmap bitmap = inkSweep();
  drawn(bitmap);
  const std::size_t before = conversions();
  EXPECT_EQ(drawn(bitmap, RenderingIntent::AbsoluteColorimetric),
            drawnFresh(bitmap, RenderingIntent::AbsoluteColorimetric));
  EXPECT_EQ(conversions(), before + 2) << "the other intent, and the fresh drawing";

  // Written in place after drawing: the new inks are drawn, and a copy
  // made before goes on drawing the old ones.
  const Bitmap earlier = bitmap;
  const std::vector<std::uint8_t> earlierDrawn = drawn(earlier);
  const Bitmap shifted = inkSweep(40);
  for (int y = 0; y < kSide; ++y)
    std::copy_n(shifted.row(y), kSide * 4, bitmap.mutableRow(y));
  EXPECT_EQ(drawn(bitmap), drawnFresh(shifted));
  EXPECT_NE(drawn(bitmap), earlierDrawn);
  EXPECT_EQ(drawn(earlier), earlierDrawn);

  // Rewritten in place while no copy shares the pixels.
  Bitmap alone = inkSweep();
  drawn(alone);
  for (int y = 0; y < kSide; ++y)
    std::copy_n(shifted.row(y), kSide * 4, alone.mutableRow(y));
  EXPECT_EQ(drawn(alone), drawnFresh(shifted));
}

TEST(BitmapDrawing, EachChannelPassOfAnInkDrawingGetsItsOwnChannels)
{
  // An ink picture drawn into an ink image is drawn in two passes (three
  // channels, then black), both from the same picture: each must take its
  // own channels, the second drawing as the first.
  const Bitmap bitmap = inkSweep(20);
  const auto draw = [&] {
    return Image::withPixelSize({kSide, kSide}, ColorSpace::genericCMYK(), RenderingIntent::Perceptual, false,
                                [&](GraphicsContext& c) {
                                  c.setImageInterpolation(ImageInterpolation::None);
                                  c.drawBitmap(bitmap, Rect(0, 0, kSide, kSide));
                                });
  };
  for (int round = 0; round < 2; ++round) {
    const auto image = draw();
    ASSERT_TRUE(image && image->firstBitmap());
    const Bitmap& out = *image->firstBitmap();
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide * 4; ++x)
        ASSERT_EQ(out.row(y)[x], bitmap.row(y)[x]) << "round " << round << " at " << x / 4 << ", " << y;
  }
}
