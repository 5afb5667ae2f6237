// The TIFF writer: what it writes reads back through our decoder sample for
// sample, with alpha, profile and resolution; what it cannot write is
// refused.
#include "platform/images/ImageDecoder.h"
#include "platform/images/TIFFEncoder.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// Writes patterned bitmaps of several layouts as TIFF, decodes them and demands identical bytes,
// since nothing in this round trip may be lossy. Pixel size, alpha, colour model, profile length
// and size in points are checked before the samples. The second test covers the refusal of deeper
// samples.
TEST(TIFFEncoderTest, BitmapsReadBackSampleForSample)
{
  struct Case {
    const char* name;
    ColorSpacePtr space;
    bool alpha;
    int width;
    int height;
  };
  // The wide one spans several strips.
  const Case cases[] = {
      {"grey", ColorSpace::deviceGray(), false, 7, 5},
      {"RGB with alpha", ColorSpace::genericRGB(), true, 9, 4},
      {"CMYK", ColorSpace::deviceCMYK(), false, 3, 2},
      {"RGB, many strips", ColorSpace::deviceRGB(), true, 600, 90},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bitmap = Bitmap::create(c.width, c.height, c.space, c.alpha);
    ASSERT_TRUE(bitmap);
    std::span<std::uint8_t> samples = bitmap->mutableData();
    // Neighbouring bytes differ and the pattern repeats only after 251 of them, so swapped
    // channels or misplaced strips show up. Byte 7, for example, is 259 % 251 = 8.
    for (std::size_t i = 0; i < samples.size(); ++i)
      samples[i] = static_cast<std::uint8_t>((i * 37) % 251);
    // Half the pixels per point: 144 dpi.
    bitmap->setSize({c.width / 2.0, c.height / 2.0});

    auto tiff = encodeTIFF(*bitmap);
    ASSERT_TRUE(tiff) << tiff.error();
    auto image = decodeImageData(*tiff);
    ASSERT_TRUE(image) << image.error();
    const Bitmap* read = image->firstBitmap();
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->pixelsWide(), c.width);
    EXPECT_EQ(read->pixelsHigh(), c.height);
    EXPECT_EQ(read->hasAlpha(), c.alpha);
    EXPECT_EQ(read->colorSpaceModel(), bitmap->colorSpaceModel());
    // Only the profile's length is compared, not its bytes.
    EXPECT_EQ(read->profileData().size(), bitmap->profileData().size());
    // The size in points depends on the stored resolution, hence the tolerance: 7 pixels at two
    // per point give 3.5.
    EXPECT_NEAR(image->size().width, c.width / 2.0, 0.01);
    // This has to stop the test on a mismatch, because std::equal below reads as many bytes from
    // the decoded bitmap as the source holds and would run past a shorter one.
    ASSERT_EQ(read->bytesPerRow() * static_cast<std::size_t>(read->pixelsHigh()), samples.size());
    EXPECT_TRUE(std::equal(samples.begin(), samples.end(), read->data().begin()));
  }
}

TEST(TIFFEncoderTest, SixteenBitSamplesAreRefused)
{
  auto bitmap = Bitmap::create(2, 2, ColorSpace::deviceRGB(), false, 16);
  ASSERT_TRUE(bitmap);
  EXPECT_FALSE(encodeTIFF(*bitmap));
}

}  // namespace
