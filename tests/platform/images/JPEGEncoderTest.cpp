// The JPEG writer: what it writes reads back through our decoder, and what
// JPEG cannot hold is refused.
#include "platform/images/ImageDecoder.h"
#include "platform/images/JPEGEncoder.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace platform;

namespace {

// Fills each small bitmap with a single sample value, encodes it, decodes the bytes and compares
// size, colour model and samples with the source. The encoder returns a result that carries either
// bytes or an error, so each step is asserted before the next one dereferences it. The second test
// checks the error side of the same result.
TEST(JPEGEncoderTest, GreyRGBAndCMYKReadBackAsWritten)
{
  struct Case {
    const char* name;
    ColorSpacePtr space;
    std::uint8_t sample;
    // CMYK carries Adobe's APP14 marker, which readers take as inverted.
    std::uint8_t readBack;
  };
  const Case cases[] = {
      {"grey", ColorSpace::deviceGray(), 200, 200},
      {"RGB", ColorSpace::deviceRGB(), 60, 60},
      {"CMYK", ColorSpace::deviceCMYK(), 0, 255},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bitmap = Bitmap::create(8, 6, c.space, false);
    ASSERT_TRUE(bitmap);
    for (std::uint8_t& s : bitmap->mutableData())
      s = c.sample;
    // For CMYK, a fill of 0 has to come back as 255, while grey 200 and RGB 60 keep their values.
    auto data = encodeJPEG(*bitmap);
    ASSERT_TRUE(data) << data.error();
    auto image = decodeImageData(*data);
    ASSERT_TRUE(image) << image.error();
    const Bitmap* decoded = image->firstBitmap();
    ASSERT_NE(decoded, nullptr);
    EXPECT_EQ(decoded->pixelsWide(), 8);
    EXPECT_EQ(decoded->pixelsHigh(), 6);
    EXPECT_EQ(decoded->colorSpaceModel(), c.space->model());
    // JPEG is lossy, so a difference of up to 2 passes: grey 200 may return as 198 to 202. The
    // image is flat, and only its first pixel is compared.
    for (std::uint8_t s : decoded->data().first(static_cast<std::size_t>(decoded->samplesPerPixel())))
      EXPECT_LE(std::abs(int(s) - int(c.readBack)), 2);
  }
}

TEST(JPEGEncoderTest, AlphaAndSixteenBitSamplesAreRefused)
{
  auto withAlpha = Bitmap::create(2, 2, ColorSpace::deviceRGB(), true);
  auto deep = Bitmap::create(2, 2, ColorSpace::deviceRGB(), false, 16);
  // Both bitmaps must exist first, so that a failure below comes from the encoder.
  ASSERT_TRUE(withAlpha && deep);
  EXPECT_FALSE(encodeJPEG(*withAlpha));
  EXPECT_FALSE(encodeJPEG(*deep));
}

}  // namespace
