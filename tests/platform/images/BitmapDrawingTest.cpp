#include "platform/drawing/ImageContext.h"
#include "platform/images/Bitmap.h"
#include "platform/images/ConvertedPixelsCache.h"
#include "platform/images/Image.h"
#include "platform/values/AffineTransform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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

// A canvas draws pictures from device tiles resampled once and kept. Drawn
// so, a picture larger than a tile, with a hard edge the filters reach
// across, gives the pixels the whole picture gives under each filter and
// placement; drawing it again resamples nothing, moved by whole pixels it
// moves unchanged, and no drawing converts the whole picture.
TEST(BitmapDrawing, KeptResampledTilesDrawAsTheWholePictureDoes)
{
  constexpr int wide = 300, high = 200;
  auto made = Bitmap::create(wide, high, ColorSpace::genericCMYK(), false);
  ASSERT_TRUE(made);
  Bitmap picture = *made;
  for (int y = 0; y < high; ++y) {
    std::uint8_t* p = picture.mutableRow(y);
    for (int x = 0; x < wide; ++x, p += 4) {
      p[0] = static_cast<std::uint8_t>(x * 255 / wide);
      p[1] = static_cast<std::uint8_t>(y * 255 / high);
      p[2] = x < 150 ? 0 : 230;
      p[3] = static_cast<std::uint8_t>((x * 7 + y * 3) % 64);
    }
  }
  struct Case {
    const char* name;
    ImageInterpolation interpolation;
    TransformStruct placement;
  };
  const Case cases[] = {
      {"enlarged off the pixel grid", ImageInterpolation::High, {1.3889, 0, 0, 1.3889, -137.3, -61.6}},
      {"reduced", ImageInterpolation::High, {0.31, 0, 0, 0.31, 3.7, 5.2}},
      {"reduced through boxes", ImageInterpolation::Medium, {0.45, 0, 0, 0.45, 0.5, 0.25}},
      {"nearest pixels", ImageInterpolation::None, {2.5, 0, 0, 2.5, -300.4, -100.2}},
      {"turned (drawn whole)", ImageInterpolation::Medium, {0.8, 0.46, -0.46, 0.8, 90.2, -20.7}},
  };
  constexpr int canvasWide = 160, canvasHigh = 120, scroll = 37;
  const auto draw = [&](const Case& c, bool keep, double scrollX = 0) {
    auto context = ImageContext::create({canvasWide, canvasHigh});
    context->setKeepsResampledBitmaps(keep);
    context->concatTransform(AffineTransform::translation(scrollX, 0));
    context->concatTransform(AffineTransform(c.placement));
    context->setImageInterpolation(c.interpolation);
    context->drawBitmap(picture, Rect(0, 0, wide, high));
    return context->rgbaRows();
  };
  const auto largestDifference = [](const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
    int largest = a.size() == b.size() ? 0 : 256;
    for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
      largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
  };
  ConvertedPixelsCache& cache = ConvertedPixelsCache::shared();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::uint8_t> whole = draw(c, false);
    const std::size_t conversions = cache.conversionCount();
    const std::vector<std::uint8_t> kept = draw(c, true);
    EXPECT_LE(largestDifference(kept, whole), 1);
    const std::size_t resamplings = cache.resamplingCount();
    EXPECT_EQ(draw(c, true), kept);
    EXPECT_EQ(cache.resamplingCount(), resamplings) << "drawn again from the kept tiles";
    EXPECT_EQ(cache.conversionCount(), conversions) << "nothing converted whole";
    if (c.placement.m12 != 0)
      continue;  // drawn whole, as before
    // Moved right by whole pixels, as a scroll moves it.
    const std::vector<std::uint8_t> scrolled = draw(c, true, scroll);
    for (int y = 0; y < canvasHigh; ++y) {
      const auto row = [&](const std::vector<std::uint8_t>& rows) { return rows.begin() + y * canvasWide * 4; };
      ASSERT_TRUE(std::equal(row(kept), row(kept) + (canvasWide - scroll) * 4, row(scrolled) + scroll * 4))
          << "scrolled, row " << y;
    }
  }
}
