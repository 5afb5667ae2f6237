/*
 * Draws small pictures into images of different colour models and checks the stored 8-bit samples,
 * the bitmap layout and the size in points. The drawing tests go through leftHalfRendered, which
 * paints columns 0 and 1 of a 4 × 4 image, and then drawnSamplesAt, which reads one pixel back. A
 * pixel at x 0 or 1 therefore shows the drawn result, and one at x 3 the untouched background. The
 * callback runs before the helper's own rectangle, so the colour and blend mode it sets last
 * decide how that rectangle is painted.
 */
#include "platform/drawing/GraphicsContext.h"
#include "platform/images/Image.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using namespace platform;

namespace {

// Inks and alpha are fractions from 0 to 1, so 0.4 cyan is expected as 0.4 × 255 = 102 in the
// bitmap.
Color inkColor(double c, double m, double y, double k, double alpha = 1)
{
  return *Color::fromComponents(ColorSpace::genericCMYK(), {c, m, y, k, alpha});
}

// A 4 × 4 pixel image whose left half is filled by `fill`.
Bitmap leftHalfRendered(const ColorSpacePtr& space, bool alpha, const std::function<void(GraphicsContext&)>& fill)
{
  const auto image = Image::withPixelSize({4, 4}, space, RenderingIntent::RelativeColorimetric, alpha,
                                          [&](GraphicsContext& context) {
                                            // What `fill` sets must still be in force for the
                                            // rectangle below, so nothing may reset the context in
                                            // between.
                                            fill(context);
                                            context.fillRect(Rect(0, 0, 2, 4));
                                          });
  EXPECT_TRUE(image);
  // Returned by value, because the image that owns the bitmap ends with this function.
  return *image->firstBitmap();
}

// Reads samples as single bytes, so it suits 8-bit bitmaps only. Alpha, where there is one, is the
// last value.
std::vector<int> drawnSamplesAt(const Bitmap& b, int x, int y)
{
  const std::uint8_t* p = b.row(y) + x * b.samplesPerPixel();
  return {p, p + b.samplesPerPixel()};
}

}  // namespace

TEST(ImageChannelRendering, LayoutsOfEveryModelAndAlpha)
{
  // The expected count is the model's channels plus one for alpha, so CMYK with alpha has 4 + 1 =
  // 5.
  const struct {
    ColorSpacePtr space;
    bool alpha;
    int samples;
  } cases[] = {{ColorSpace::genericRGB(), true, 4},  {ColorSpace::genericCMYK(), false, 4},
               {ColorSpace::genericGray(), false, 1}, {ColorSpace::genericRGB(), false, 3},
               {ColorSpace::genericCMYK(), true, 5},  {ColorSpace::genericGray(), true, 2}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.space->localizedName() + (c.alpha ? " with alpha" : ""));
    // The image keeps the fractional size while its bitmap rounds up to whole pixels: 10.2 × 5.5
    // becomes 11 × 6.
    const auto image = Image::withPixelSize({10.2, 5.5}, c.space, RenderingIntent::Perceptual, c.alpha, {});
    ASSERT_TRUE(image);
    EXPECT_EQ(image->size(), (Size{10.2, 5.5}));
    const Bitmap& b = *image->firstBitmap();
    EXPECT_EQ(b.pixelsWide(), 11);
    EXPECT_EQ(b.pixelsHigh(), 6);
    EXPECT_EQ(b.samplesPerPixel(), c.samples);
    EXPECT_EQ(b.hasAlpha(), c.alpha);
    EXPECT_EQ(b.bitsPerSample(), 8);
    // Rows are padded to a multiple of 16 bytes: 11 RGB pixels need 33 bytes, so their row takes
    // at least 48.
    EXPECT_EQ(b.bytesPerRow() % 16, 0u);
    EXPECT_GE(b.bytesPerRow(), static_cast<std::size_t>(11 * c.samples));
    EXPECT_EQ(b.colorSpace(), c.space);
  }
  EXPECT_FALSE(Image::withPixelSize({4, 4}, ColorSpace::fromICCProfileData({}), RenderingIntent::Default, true, {}));
}

TEST(ImageChannelRendering, CMYKColoursKeepTheirInk)
{
  const struct {
    const char* name;
    Color color;
    std::vector<int> expected;
  } cases[] = {
      {"pure black ink", inkColor(0, 0, 0, 1), {0, 0, 0, 255}},
      {"40 % cyan", inkColor(0.4, 0, 0, 0), {102, 0, 0, 0}},
      {"a four-colour mix", inkColor(0.2, 0.6, 0.8, 0.2), {51, 153, 204, 51}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bitmap b = leftHalfRendered(ColorSpace::genericCMYK(), false,
                                      [&](GraphicsContext& context) { context.setFillColor(c.color); });
    EXPECT_EQ(drawnSamplesAt(b, 0, 1), c.expected);
    EXPECT_EQ(drawnSamplesAt(b, 3, 1), (std::vector<int>{0, 0, 0, 0})) << "no ink where nothing was drawn";
  }
}

TEST(ImageChannelRendering, AlphaPassGivesAssociatedAlphaOverTheZeroColour)
{
  // The CMYK ink for this grey depends on colour conversion, so the opaque rendering serves as the
  // reference instead of fixed numbers.
  const Color grey = Color::calibratedWhite(0.5);
  const Bitmap opaque =
      leftHalfRendered(ColorSpace::genericCMYK(), false, [&](GraphicsContext& c) { c.setFillColor(grey); });
  const Bitmap cmyk =
      leftHalfRendered(ColorSpace::genericCMYK(), true, [&](GraphicsContext& c) { c.setFillColor(grey); });
  std::vector<int> inside = drawnSamplesAt(opaque, 1, 2);
  inside.push_back(255);
  EXPECT_EQ(drawnSamplesAt(cmyk, 1, 2), inside) << "the colour pass's ink, fully opaque";
  EXPECT_EQ(drawnSamplesAt(cmyk, 3, 2), (std::vector<int>{0, 0, 0, 0, 0}));

  const Bitmap gray = leftHalfRendered(ColorSpace::genericGray(), true, [&](GraphicsContext& c) {
    c.setFillColor(*Color::fromComponents(ColorSpace::genericGray(), {1, 0.5}));
  });
  EXPECT_EQ(drawnSamplesAt(gray, 0, 0), (std::vector<int>{128, 128})) << "white at half alpha, premultiplied";
  EXPECT_EQ(drawnSamplesAt(gray, 3, 0), (std::vector<int>{0, 0}));

  // Half alpha scales the ink too: 1 × 0.5 × 255 = 127.5, stored as 128 for both black and alpha.
  const Bitmap halfInk = leftHalfRendered(ColorSpace::genericCMYK(), true,
                                          [&](GraphicsContext& c) { c.setFillColor(inkColor(0, 0, 0, 1, 0.5)); });
  EXPECT_EQ(drawnSamplesAt(halfInk, 0, 0), (std::vector<int>{0, 0, 0, 128, 128}));
}

TEST(ImageChannelRendering, SeparableBlendModesFollowTheSubtractiveRule)
{
  // Yellow is zero below and magenta zero above, so those channels must keep the other colour's
  // ink unchanged.
  const double below[] = {0.4, 0.2, 0, 0.1};
  const double above[] = {0.3, 0, 0.5, 0.2};
  const Bitmap b = leftHalfRendered(ColorSpace::genericCMYK(), false, [&](GraphicsContext& context) {
    context.setFillColor(inkColor(below[0], below[1], below[2], below[3]));
    context.fillRect(Rect(0, 0, 2, 4));
    context.setBlendMode(1);  // Multiply
    context.setFillColor(inkColor(above[0], above[1], above[2], above[3]));
  });
  const std::vector<int> got = drawnSamplesAt(b, 0, 0);
  for (int i = 0; i < 4; ++i) {
    // Multiply acts on 1 − ink, so ink adds up as a screen does.
    const double ink = 1 - (1 - below[i]) * (1 - above[i]);
    // For cyan, 1 − 0.6 × 0.7 = 0.58, which is about 148; one step either way allows for rounding.
    EXPECT_NEAR(got[static_cast<std::size_t>(i)], ink * 255, 1) << "channel " << i;
  }
}

TEST(ImageChannelRendering, MatchingKeepsPixelsAndSizeInPoints)
{
  // 300 dpi: 300 × 150 pixels in 72 × 36 points.
  auto bitmap = Bitmap::create(300, 150, ColorSpace::genericRGB(), true);
  ASSERT_TRUE(bitmap);
  bitmap->setSize({72, 36});
  const Image image = Image::withBitmap(std::move(*bitmap));
  const auto matched = image.matchToColorSpace(ColorSpace::genericCMYK(), RenderingIntent::Perceptual);
  ASSERT_TRUE(matched);
  // A size taken from the pixels would give 300 × 150 points here.
  EXPECT_EQ(matched->size(), (Size{72, 36}));
  const Bitmap& b = *matched->firstBitmap();
  EXPECT_EQ(b.size(), (Size{72, 36}));
  EXPECT_EQ(b.pixelsWide(), 300);
  EXPECT_EQ(b.pixelsHigh(), 150);
  EXPECT_TRUE(b.hasAlpha());
  EXPECT_EQ(b.colorSpaceModel(), ColorSpaceModel::CMYK);
}

TEST(ImageChannelRendering, NonSeparableModesBlendEachChannelAlone)
{
  // Cyan, magenta and yellow share one drawing; Luminosity would mix them
  // there. Drawn one channel at a time, a grey's luminosity over a grey is
  // the source's grey: each channel takes the upper colour's ink.
  const double below[] = {0.4, 0.2, 0, 0.1};
  // Magenta rises from 0.2 to 0.9, so about 230 is expected whatever lay below.
  const double above[] = {0.3, 0.9, 0.5, 0.2};
  const Bitmap b = leftHalfRendered(ColorSpace::genericCMYK(), false, [&](GraphicsContext& context) {
    context.setFillColor(inkColor(below[0], below[1], below[2], below[3]));
    context.fillRect(Rect(0, 0, 2, 4));
    context.setBlendMode(15);  // Luminosity
    context.setFillColor(inkColor(above[0], above[1], above[2], above[3]));
  });
  const std::vector<int> got = drawnSamplesAt(b, 0, 0);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(got[static_cast<std::size_t>(i)], above[i] * 255, 1) << "channel " << i;
  EXPECT_EQ(drawnSamplesAt(b, 3, 0), (std::vector<int>{0, 0, 0, 0}));
}
