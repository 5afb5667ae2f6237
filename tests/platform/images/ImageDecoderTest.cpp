/*
 * Builds picture files in memory with the fixture writers, decodes them, and compares samples,
 * size in points, colour space and profile with what went in. Where a test uses decodedBitmap, it
 * stops a failed decode before samplesAt reads pixels from it. Further tests measure peak heap
 * use, or change bytes of a finished file to see whether it is refused with a reason or decoded
 * with its damage reported. A decode result tests true when it holds an image and otherwise gives
 * its reason through error().
 */
#include "support/HeapPeak.h"
#include "support/ImageFixtures.h"

#include "platform/color/ColorProfile.h"
#include "platform/images/DamageNotingDecoder.h"
#include "platform/images/ImageDecoder.h"
#include "platform/system/TemporaryFolder.h"

#include <gtest/gtest.h>

#include <png.h>
#include <tiffio.h>

#include <array>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <utility>

using namespace platform;
using namespace imagefixtures;

namespace {

// The samples of pixel (x, y), widened to 16 bits for 16-bit bitmaps.
std::vector<int> samplesAt(const Bitmap& b, int x, int y)
{
  std::vector<int> out;
  const int spp = b.samplesPerPixel();
  for (int s = 0; s < spp; ++s) {
    if (b.bitsPerSample() == 16) {
      // The row is addressed as bytes, so the value is copied out rather than read through a cast
      // pointer, which could break alignment and aliasing rules.
      std::uint16_t v;
      // The offset is counted in samples and then doubled: sample 1 of pixel 2 with three samples
      // a pixel is sample 7, at byte 14.
      std::memcpy(&v, b.row(y) + (static_cast<std::size_t>(x * spp + s)) * 2, 2);
      out.push_back(v);
    } else {
      out.push_back(b.row(y)[x * spp + s]);
    }
  }
  return out;
}

// The decoded bitmap, checked for its pixel size, or nothing (and a failure
// naming the reason).
const Bitmap* decodedBitmap(const ImageDecodeResult& result, int width, int height)
{
  if (!result || !result->firstBitmap()) {
    // Records the failure without ending the test, so a caller looping over cases can go on to the
    // next one.
    ADD_FAILURE() << "no image: " << result.error();
    return nullptr;
  }
  // The pointer leads into the image held by `result`, so the result must outlive its use.
  const Bitmap* b = result->firstBitmap();
  EXPECT_EQ(b->pixelsWide(), width);
  EXPECT_EQ(b->pixelsHigh(), height);
  return b;
}

::testing::AssertionResult near(const std::vector<int>& actual, const std::vector<int>& expected, int tolerance)
{
  // The counts must agree first, because the loop indexes both vectors by the size of `actual`.
  if (actual.size() != expected.size())
    return ::testing::AssertionFailure() << "sample count " << actual.size() << " != " << expected.size();
  for (std::size_t i = 0; i < actual.size(); ++i) {
    // The tolerance itself still passes: with 3, a sample of 93 matches 90 and 94 does not.
    if (std::abs(actual[i] - expected[i]) > tolerance) {
      // The first sample out of range ends the comparison, but the message lists the whole pixel
      // as actual/expected pairs.
      auto failure = ::testing::AssertionFailure() << "sample " << i << ":";
      for (std::size_t j = 0; j < actual.size(); ++j)
        failure << " " << actual[j] << "/" << expected[j];
      return failure;
    }
  }
  return ::testing::AssertionSuccess();
}

// High byte first, the order PNG uses for 16-bit samples: 0x1234 becomes 0x12, 0x34.
Bytes be16(std::initializer_list<int> values)
{
  Bytes out;
  for (int v : values) {
    out.push_back(static_cast<std::uint8_t>(v >> 8));
    out.push_back(static_cast<std::uint8_t>(v & 0xff));
  }
  return out;
}

// The same kind of list in the machine's own byte order, as the TIFF fixture takes it. On a
// little-endian machine 0xabcd becomes 0xcd, 0xab.
Bytes native16(std::initializer_list<int> values)
{
  Bytes out;
  for (int v : values) {
    const auto s = static_cast<std::uint16_t>(v);
    out.insert(out.end(), reinterpret_cast<const std::uint8_t*>(&s), reinterpret_cast<const std::uint8_t*>(&s) + 2);
  }
  return out;
}

Bytes bytesOf(const std::vector<std::uint8_t>& v) { return v; }

// An uncompressed 8-bit BMP of two colours (red and blue) whose every pixel
// is colour `index`.
Bytes writeTwoColourBMP(int side, std::uint8_t index)
{
  // BMP rows are padded to a multiple of four bytes: a side of 5 gives 8, and 1024 stays 1024.
  const auto rowBytes = static_cast<std::uint32_t>((side + 3) & ~3);
  // The pixels follow the 14-byte file header, the 40-byte info header and two palette entries of
  // four bytes, so they start at byte 62.
  const std::uint32_t pixelsAt = 14 + 40 + 8;
  // Appends the low byte first, as BMP stores its numbers: 62 in four bytes becomes 62, 0, 0, 0.
  auto le = [](Bytes& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i)
      out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
  };
  Bytes b{'B', 'M'};
  // The file header gives the length of the whole file, then four reserved bytes and the place of
  // the pixels.
  le(b, pixelsAt + rowBytes * static_cast<std::uint32_t>(side), 4);
  le(b, 0, 4);
  le(b, pixelsAt, 4);
  // The info header starts with its own size, the width and the height. A positive height means
  // rows run bottom up, which makes no difference while all pixels are alike.
  for (std::uint32_t v : {40u, static_cast<std::uint32_t>(side), static_cast<std::uint32_t>(side)})
    le(b, v, 4);
  // One plane of 8 bits a pixel, so a pixel is one byte that indexes the palette.
  le(b, 1, 2);
  le(b, 8, 2);
  // In order: no compression, the size of the pixel data, 2835 pixels per metre both ways (72
  // dpi), two palette colours used, and no count of important ones.
  for (std::uint32_t v : {0u, rowBytes * static_cast<std::uint32_t>(side), 2835u, 2835u, 2u, 0u})
    le(b, v, 4);
  b.insert(b.end(), {0, 0, 255, 0, 255, 0, 0, 0});  // red, blue as B G R 0
  // Fills the padding as well as the pixels. `index` must be 0 or 1, as the palette has no further
  // entries.
  b.insert(b.end(), std::size_t{rowBytes} * static_cast<std::size_t>(side), index);
  return b;
}

}  // namespace

// --- PNG -----------------------------------------------------------------------

TEST(ImageDecoder, PNGLayoutsDecodeToTheirSamples)
{
  struct Case {
    const char* name;
    PNGDescription description;
    int samplesPerPixel;
    int bits;
    std::vector<int> firstPixel;
    std::vector<int> lastPixel;
  };
  // The 2-bit byte 0b00011011 holds the greys 0, 1, 2 and 3, which spread over 8 bits so that 3
  // becomes 255. In the palette case, tRNS has a single value: entry 0 gets alpha 128, and entry
  // 1, beyond the table, is opaque. The interlaced picture needs 3 × 9 × 3 = 81 bytes.
  const Case cases[] = {
      {"RGBA", {2, 1, PNG_COLOR_TYPE_RGBA, 8, {10, 20, 30, 40, 50, 60, 70, 255}}, 4, 8, {10, 20, 30, 40},
       {50, 60, 70, 255}},
      {"grey 16", {2, 1, PNG_COLOR_TYPE_GRAY, 16, be16({0x1234, 0xfedc})}, 1, 16, {0x1234}, {0xfedc}},
      {"grey 2-bit", {4, 1, PNG_COLOR_TYPE_GRAY, 2, {0b00011011}}, 1, 8, {0}, {255}},
      {"palette with tRNS", {2, 1, PNG_COLOR_TYPE_PALETTE, 8, {0, 1}, {255, 0, 0, 0, 0, 255}, {128}}, 4, 8,
       {255, 0, 0, 128}, {0, 0, 255, 255}},
      {"interlaced RGB", {3, 9, PNG_COLOR_TYPE_RGB, 8, Bytes(81, 7), {}, {}, {}, 0, true}, 3, 8, {7, 7, 7}, {7, 7, 7}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = decodeImageData(writePNG(c.description));
    const Bitmap* decoded = decodedBitmap(result, c.description.width, c.description.height);
    if (!decoded)
      continue;
    const Bitmap& b = *decoded;
    EXPECT_EQ(b.samplesPerPixel(), c.samplesPerPixel);
    EXPECT_EQ(b.bitsPerSample(), c.bits);
    EXPECT_EQ(samplesAt(b, 0, 0), c.firstPixel);
    // The last pixel shows up errors in stepping along a row or between rows that the first one
    // would hide.
    EXPECT_EQ(samplesAt(b, c.description.width - 1, c.description.height - 1), c.lastPixel);
    EXPECT_TRUE(b.profileData().empty()) << "untagged files stay untagged";
    EXPECT_EQ(result->size(), (Size{double(c.description.width), double(c.description.height)})) << "72 dpi without pHYs";
  }
}

TEST(ImageDecoder, PNGKeepsProfileAndResolution)
{
  PNGDescription description{4, 2, PNG_COLOR_TYPE_RGB, 8, Bytes(24, 200)};
  description.iccProfile = ColorProfile::builtInSRGBData();
  description.pixelsPerMetre = 11811;  // 300 dpi
  const auto result = decodeImageData(writePNG(description));
  ASSERT_TRUE(result) << result.error();
  const Bitmap& b = *result->firstBitmap();
  // The profile must come through byte for byte, not merely describe an equal colour space.
  EXPECT_EQ(bytesOf(std::vector<std::uint8_t>(b.profileData().begin(), b.profileData().end())), description.iccProfile);
  EXPECT_EQ(b.colorSpace()->kind(), ColorSpace::Kind::ICCBased);
  // 11811 pixels per metre is 299.9994 dpi, while the comparison allows only a few units in the
  // last place. It holds because the resolution comes out as a whole 300: 4 × 72 / 300 = 0.96
  // points.
  EXPECT_DOUBLE_EQ(result->size().width, 4 * 72 / 300.0);
  EXPECT_DOUBLE_EQ(b.size().height, 2 * 72 / 300.0);
}

// --- JPEG ----------------------------------------------------------------------

TEST(ImageDecoder, JPEGDecodesGreyRGBAndBothCMYKConventions)
{
  struct Case {
    const char* name;
    JPEGSpec description;
    ColorSpaceModel model;
  };
  // All 16 × 8 pixels are alike, so the blocks have no detail for the lossy compression to blur,
  // and a tolerance of 3 is enough further down.
  auto flat = [](int components, std::vector<std::uint8_t> pixel) {
    Bytes samples;
    for (int i = 0; i < 16 * 8; ++i)
      samples.insert(samples.end(), pixel.begin(), pixel.end());
    (void)components;
    return samples;
  };
  // Both CMYK cases start from the same ink and must decode to the same ink. Adobe files store it
  // inverted, so reading one the plain way would turn a cyan of 20 into 235.
  const Case cases[] = {
      {"grey", {16, 8, 1, flat(1, {90})}, ColorSpaceModel::Gray},
      {"RGB", {16, 8, 3, flat(3, {200, 40, 90})}, ColorSpaceModel::RGB},
      {"progressive RGB", {16, 8, 3, flat(3, {10, 140, 250}), false, 0, {}, true}, ColorSpaceModel::RGB},
      {"plain CMYK", {16, 8, 4, flat(4, {20, 200, 60, 5})}, ColorSpaceModel::CMYK},
      {"Adobe CMYK", {16, 8, 4, flat(4, {20, 200, 60, 5}), true}, ColorSpaceModel::CMYK},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = decodeImageData(writeJPEG(c.description));
    const Bitmap* decoded = decodedBitmap(result, 16, 8);
    if (!decoded)
      continue;
    const Bitmap& b = *decoded;
    EXPECT_EQ(b.colorSpaceModel(), c.model);
    EXPECT_FALSE(b.hasAlpha());
    // As the pixels are all alike, the first one in the source stands for the pixel read at (5,
    // 3).
    const std::vector<int> expected(c.description.samples.begin(), c.description.samples.begin() + c.description.components);
    EXPECT_TRUE(near(samplesAt(b, 5, 3), expected, 3));
  }
}

// A damaged Adobe marker leaves the meaning of a CMYK picture's samples to
// a guess: the picture is still decoded, and the damage is reported.
TEST(ImageDecoder, JPEGWithADamagedAdobeMarkerDecodesAndIsReportedDamaged)
{
  Bytes samples;
  for (int i = 0; i < 16 * 8; ++i)
    samples.insert(samples.end(), {20, 200, 60, 5});
  const Bytes intact = writeJPEG({16, 8, 4, samples, true});
  const std::size_t adobe = adobeMarkerOffset(intact);
  // The cases below write at offsets from the marker, so the test must end here if there is none.
  ASSERT_LT(adobe, intact.size()) << "the picture has its Adobe marker";
  struct Case {
    const char* name;
    std::size_t offset;  // from the marker's start
    std::uint8_t value;
    bool damaged;
  };
  // Counted from the marker's FF EE, the length is at bytes 2 and 3, the letters "Adobe" at 4 to 8
  // and the transform at 15. Offset 8 thus changes the final "e", and offset 3 the low byte of the
  // length, which is normally 14. Known transforms are 0, 1 and 2. The intact case writes 0xff
  // over the same value and changes nothing.
  const Case cases[] = {
      {"intact", 0, 0xff, false},
      {"unknown transform 9", 15, 9, true},
      {"unknown transform 3", 15, 3, true},
      {"broken signature", 8, 'f', true},
      // Its bytes then stand as stray data before the next marker.
      {"length 2, no data", 3, 2, true},
      {"length 13, a byte short", 3, 13, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh copy for each case, so that damage does not add up.
    Bytes jpeg = intact;
    jpeg[adobe + c.offset] = c.value;
    platform::ProblemReport problems;
    const auto result = platform::decodeImageDataNotingDamage(jpeg, problems);
    EXPECT_TRUE(decodedBitmap(result, 16, 8)) << "still shown";
    // Asserted rather than expected, because the text of the first problem is read next.
    ASSERT_EQ(problems.size(), c.damaged ? 1u : 0u);
    if (c.damaged) {
      EXPECT_NE(problems.front().what.find("damaged"), std::string::npos) << problems.front().what;
    }
  }
}

// An Adobe marker whose length field is below the two bytes it counts
// would be read as empty, its bytes skipped as stray data: the samples of
// CMYK would come out other than they were made, without a word. Such a
// file is refused with its reason, whoever decodes it.
TEST(ImageDecoder, JPEGWithAnAdobeMarkerOfNoLengthIsRefused)
{
  Bytes samples;
  for (int i = 0; i < 16 * 8; ++i)
    samples.insert(samples.end(), {20, 200, 60, 5});
  const Bytes intact = writeJPEG({16, 8, 4, samples, true});
  std::size_t adobe = 0;
  // The marker and its 14-byte segment take 16 bytes, so this bound also keeps the length bytes
  // patched below inside the file.
  while (adobe + 16 < intact.size() && !(intact[adobe] == 0xff && intact[adobe + 1] == 0xee))
    ++adobe;
  ASSERT_LT(adobe + 16, intact.size()) << "the picture has its Adobe marker";
  for (const std::uint8_t length : {0, 1}) {
    SCOPED_TRACE(int{length});
    Bytes jpeg = intact;
    // With the high byte cleared, the low byte alone is the length, 0 or 1, whereas the smallest
    // valid length is 2.
    jpeg[adobe + 2] = 0;
    jpeg[adobe + 3] = length;
    const auto result = decodeImageData(jpeg);
    ASSERT_FALSE(result) << "decoded to other pixels";
    EXPECT_NE(result.error().find("Adobe marker"), std::string::npos) << result.error();
    platform::ProblemReport problems;
    // The decoder that notes damage must refuse the file too, and not pass it as a picture with a
    // remark.
    EXPECT_FALSE(platform::decodeImageDataNotingDamage(jpeg, problems));
  }
}

TEST(ImageDecoder, JPEGKeepsProfileAndResolution)
{
  JPEGSpec description{8, 8, 1, Bytes(64, 100)};
  description.iccProfile = ColorProfile::builtInGrayData();
  // At 144 dpi, 8 pixels measure 8 × 72 / 144 = 4 points.
  description.dotsPerInch = 144;
  const auto result = decodeImageData(writeJPEG(description));
  ASSERT_TRUE(result) << result.error();
  const Bitmap& b = *result->firstBitmap();
  EXPECT_EQ(Bytes(b.profileData().begin(), b.profileData().end()), description.iccProfile);
  EXPECT_EQ(result->size(), (Size{4, 4}));

  // A profile of the wrong model is dropped, not applied.
  description.iccProfile = ColorProfile::builtInSRGBData();
  // The sRGB profile describes three channels and the picture has one, so the picture falls back
  // to plain device grey.
  const auto mismatched = decodeImageData(writeJPEG(description));
  ASSERT_TRUE(mismatched);
  EXPECT_EQ(mismatched->firstBitmap()->colorSpace(), ColorSpace::deviceGray());
}

// --- TIFF ----------------------------------------------------------------------

TEST(ImageDecoder, TIFFLayoutsDecodeToTheirSamples)
{
  // Three pixels a row, three rows; pixel i has samples i*10 + s.
  auto samples = [](int spp) {
    // The last pixel has i = 8, so three samples give 80, 81, 82, the value expected below
    // wherever the layout leaves samples unchanged.
    Bytes out;
    for (int i = 0; i < 9; ++i)
      for (int s = 0; s < spp; ++s)
        out.push_back(static_cast<std::uint8_t>(i * 10 + s));
    return out;
  };
  struct Case {
    const char* name;
    TIFFLayout description;
    ColorSpaceModel model;
    std::vector<int> lastPixel;
  };
  // A 16-pixel tile is larger than the 3 × 3 picture, so the tile's padding must be cut off.
  TIFFLayout tiled{3, 3, 3, 8, PHOTOMETRIC_RGB, -1, false, 16, samples(3)};
  // The file holds one plane per ink, and the decoder must interleave them into pixels.
  TIFFLayout planes{3, 3, 4, 8, PHOTOMETRIC_SEPARATED, -1, true, 0, samples(4)};
  // Unassociated alpha means the colours are not multiplied by it, so these samples must come out
  // as they are.
  TIFFLayout rgba{3, 3, 4, 8, PHOTOMETRIC_RGB, EXTRASAMPLE_UNASSALPHA, false, 0, samples(4)};
  // Associated alpha is divided out again: 50 at alpha 100 becomes 50 × 255 / 100 = 127.5,
  // expected as 128.
  TIFFLayout premultiplied{1, 1, 2, 8, PHOTOMETRIC_MINISBLACK, EXTRASAMPLE_ASSOCALPHA, false, 0, {50, 100}};
  TIFFLayout grey16{3, 3, 1, 16, PHOTOMETRIC_MINISBLACK, -1, false, 0,
                  native16({0, 1, 2, 3, 4, 5, 6, 7, 0xabcd})};
  // Zero means white here, so values are inverted: the last sample, 80, comes out as 255 − 80 =
  // 175.
  TIFFLayout whiteIsZero{3, 3, 1, 8, PHOTOMETRIC_MINISWHITE, -1, false, 0, samples(1)};
  // The single byte 0x1f packs two 4-bit pixels, index 1 and then index 15.
  TIFFLayout palette{2, 1, 1, 4, PHOTOMETRIC_PALETTE, -1, false, 0, {0x1f}};
  // A TIFF colour map lists 16-bit values, all reds first, then greens, then blues: 3 × 16 = 48
  // for 4-bit indexes.
  palette.colourMap.assign(48, 0);
  palette.colourMap[15] = 0xffff;       // red of entry 15
  palette.colourMap[16 + 1] = 0x8080;   // green of entry 1
  // Read in bands of two rows, which come out bottom up: the file's first
  // pixel (index 0, black) is the picture's bottom left, its third (index
  // 20) the bottom right.
  TIFFLayout bottomUp{3, 3, 1, 8, PHOTOMETRIC_PALETTE, -1, false, 0, samples(1)};
  bottomUp.colourMap.assign(3 * 256, 0);
  bottomUp.colourMap[20] = 0xffff;  // red of entry 20
  // The file's first row is the bottom of the picture, so the last pixel on screen is the file's
  // third. Without the flip it would be entry 8, which is black.
  bottomUp.orientation = ORIENTATION_BOTLEFT;
  const Case cases[] = {
      {"RGB tiled", tiled, ColorSpaceModel::RGB, {80, 81, 82}},
      {"CMYK in planes", planes, ColorSpaceModel::CMYK, {80, 81, 82, 83}},
      {"RGBA", rgba, ColorSpaceModel::RGB, {80, 81, 82, 83}},
      {"premultiplied grey", premultiplied, ColorSpaceModel::Gray, {128, 100}},
      {"grey 16", grey16, ColorSpaceModel::Gray, {0xabcd}},
      {"white is zero", whiteIsZero, ColorSpaceModel::Gray, {255 - 80}},
      {"4-bit palette", palette, ColorSpaceModel::RGB, {255, 0, 0}},
      {"bottom-up palette", bottomUp, ColorSpaceModel::RGB, {255, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = decodeImageData(writeTIFF(c.description));
    const Bitmap* decoded = decodedBitmap(result, c.description.width, c.description.height);
    if (!decoded)
      continue;
    const Bitmap& b = *decoded;
    EXPECT_EQ(b.colorSpaceModel(), c.model);
    // Only 16-bit files stay at 16 bits; the 4-bit palette picture is widened to 8.
    EXPECT_EQ(b.bitsPerSample(), c.description.bitsPerSample == 16 ? 16 : 8);
    EXPECT_EQ(samplesAt(b, c.description.width - 1, c.description.height - 1), c.lastPixel);
  }
}

// The samples go straight into the bitmap as they are read: beside it the
// decoder holds a row, a tile or a band of pixels and the library's state,
// never a second copy of the picture, however the file lays it out.
TEST(ImageDecoder, TIFFIsReadStraightIntoItsBitmap)
{
  constexpr int kSide = 512;
  // As many rows per strip as the picture has puts a whole picture, or a whole plane, into one
  // strip. A decoder that read strip by strip would then hold a second copy and fail the limit.
  constexpr int kWholePicture = kSide;
  auto layout = [](int spp, int bits, int photometric, int extra, bool planes, int tile, int rowsPerStrip) {
    // The sample count follows from the bytes per pixel: 16-bit grey takes 2, so 512 × 512 × 2 =
    // 524,288 bytes.
    TIFFLayout description{kSide, kSide, spp, bits, photometric, extra, planes, tile,
                           Bytes(std::size_t{kSide} * kSide * static_cast<std::size_t>(spp * bits / 8), 0x40)};
    description.rowsPerStrip = rowsPerStrip;
    return description;
  };
  // The palette picture has strips of 16 rows, so it can be read in bands.
  TIFFLayout palette = layout(1, 8, PHOTOMETRIC_PALETTE, -1, false, 0, 16);
  palette.colourMap.assign(3 * 256, 0x8000);
  const std::pair<const char*, TIFFLayout> cases[] = {
      {"RGBA in one strip", layout(4, 8, PHOTOMETRIC_RGB, EXTRASAMPLE_UNASSALPHA, false, 0, kWholePicture)},
      {"premultiplied white-is-zero grey",
       layout(2, 8, PHOTOMETRIC_MINISWHITE, EXTRASAMPLE_ASSOCALPHA, false, 0, kWholePicture)},
      {"16-bit grey", layout(1, 16, PHOTOMETRIC_MINISBLACK, -1, false, 0, kWholePicture)},
      {"CMYK in planes", layout(4, 8, PHOTOMETRIC_SEPARATED, -1, true, 0, kWholePicture)},
      {"RGB in tiles", layout(3, 8, PHOTOMETRIC_RGB, -1, false, 64, 0)},
      {"palette through the RGBA reader", palette},
  };
  for (const auto& [name, description] : cases) {
    SCOPED_TRACE(name);
    const Bytes tiff = writeTIFF(description);
    // The first read makes what lives on after it (colour spaces, the
    // library's codecs); the second is measured.
    [[maybe_unused]] const ImageDecodeResult first = decodeImageData(tiff);
    // Declared outside the measured call, so the bitmap outlives it and can be checked afterwards.
    std::optional<ImageDecodeResult> result;
    const std::optional<std::uint64_t> peak = heappeak::peakBytesDuring([&] { result = decodeImageData(tiff); });
    if (!peak)
      GTEST_SKIP() << "allocations are counted only under AddressSanitizer";
    const Bitmap* decoded = decodedBitmap(*result, kSide, kSide);
    if (!decoded)
      continue;
    // Taken from bytesPerRow, so padding at the row ends counts as part of the bitmap.
    const std::uint64_t bitmapBytes = decoded->bytesPerRow() * kSide;
    // The allowance is 256 KiB. Even the two-byte layouts have bitmaps of at least 512 KiB, so
    // another full copy cannot hide in it.
    EXPECT_LE(*peak, bitmapBytes + (std::uint64_t{1} << 18)) << "for a bitmap of " << bitmapBytes << " bytes";
  }
}

// The other formats are decoded row by row into the bitmap too; Qt's
// reader (BMP) gives a picture of its own first, which is all it may hold
// beside the bitmap.
TEST(ImageDecoder, OtherFormatsAreReadStraightIntoTheirBitmap)
{
  constexpr int kSide = 1024;
  constexpr std::size_t kPixels = std::size_t{kSide} * kSide;
  // No pixel uses the transparent index 0 set on the next line; they are all index 1, red.
  GIFSpec gif{kSide, kSide, 0, 0, kSide, kSide, {0, 0, 0, 255, 0, 0}, Bytes(kPixels, 1)};
  gif.transparentIndex = 0;
  struct Case {
    const char* name;
    Bytes file;
    std::uint64_t besideBitmap;
  };
  // The last number is what may be held beside the bitmap: nothing for the formats decoded row by
  // row, four bytes a pixel for Qt's full-colour picture, and one for its indexed picture.
  const Case cases[] = {
      {"PNG", writePNG({kSide, kSide, PNG_COLOR_TYPE_RGBA, 8, Bytes(kPixels * 4, 0x40)}), 0},
      {"JPEG", writeJPEG({kSide, kSide, 4, Bytes(kPixels * 4, 0x40)}), 0},
      {"GIF", writeGIF(gif), 0},
      {"BMP", writeBMP(kSide, kSide, Bytes(kPixels * 3, 0x40), 0), kPixels * 4},
      {"two-colour BMP", writeTwoColourBMP(kSide, 1), kPixels},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // As in the TIFF test, this first decode keeps one-time allocations out of the measurement.
    [[maybe_unused]] const ImageDecodeResult first = decodeImageData(c.file);
    std::optional<ImageDecodeResult> result;
    const std::optional<std::uint64_t> peak = heappeak::peakBytesDuring([&] { result = decodeImageData(c.file); });
    if (!peak)
      GTEST_SKIP() << "allocations are counted only under AddressSanitizer";
    const Bitmap* decoded = decodedBitmap(*result, kSide, kSide);
    if (!decoded)
      continue;
    const std::uint64_t bitmapBytes = decoded->bytesPerRow() * kSide;
    // The allowance is 512 KiB, while a further copy at only one byte a pixel would already take 1
    // MiB.
    EXPECT_LE(*peak, bitmapBytes + c.besideBitmap + (std::uint64_t{1} << 19))
        << "for a bitmap of " << bitmapBytes << " bytes";
  }
}

// A Photometric tag of no value is ignored by libtiff, which takes its
// default (min-is-black grey, RGB for three or more samples); ExtraSamples of
// no value leaves the extra sample unspecified and the alpha dropped. Each
// still decodes, and the damage is reported.
TEST(ImageDecoder, TIFFWithAColourTagOfNoValueDecodesAndIsReportedDamaged)
{
  // Channels lie 40 apart, so a swapped or missing one shows. The largest value is 40 × 3 + 15 =
  // 135, which fits a byte.
  const auto samples = [](int spp) {
    Bytes out;
    for (int i = 0; i < 16; ++i)
      for (int s = 0; s < spp; ++s)
        out.push_back(static_cast<std::uint8_t>(40 * s + i));
    return out;
  };
  struct Case {
    const char* name;
    TIFFLayout layout;
    std::uint16_t emptiedTag;  // 0: intact
    const char* note;
  };
  const Case cases[] = {
      {"intact RGBA", {4, 4, 4, 8, PHOTOMETRIC_RGB, EXTRASAMPLE_UNASSALPHA, false, 0, samples(4)}, 0, nullptr},
      {"RGBA without its ExtraSamples",
       {4, 4, 4, 8, PHOTOMETRIC_RGB, EXTRASAMPLE_UNASSALPHA, false, 0, samples(4)},
       TIFFTAG_EXTRASAMPLES,
       "ExtraSamples tag holds 0 values"},
      {"CMYK without its Photometric",
       {4, 4, 4, 8, PHOTOMETRIC_SEPARATED, -1, false, 0, samples(4)},
       TIFFTAG_PHOTOMETRIC,
       "Photometric tag holds 0 values"},
      {"min-is-white grey without its Photometric",
       {4, 4, 1, 8, PHOTOMETRIC_MINISWHITE, -1, false, 0, samples(1)},
       TIFFTAG_PHOTOMETRIC,
       "Photometric tag holds 0 values"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes tiff = writeTIFF(c.layout);
    if (c.emptiedTag) {
      // If the tag were not found, the file would stay intact and the case would test nothing.
      ASSERT_TRUE(setTIFFTagCount(tiff, c.emptiedTag, 0));
    }
    platform::ProblemReport problems;
    const auto result = platform::decodeImageDataNotingDamage(tiff, problems);
    EXPECT_TRUE(decodedBitmap(result, 4, 4)) << "still shown";
    // The plain decoder must accept the same file: reporting adds a note but does not change what
    // can be read.
    EXPECT_TRUE(decodeImageData(tiff)) << "the same without a report";
    if (!c.note) {
      // The streamed text is evaluated only when the check fails, and then there is a first
      // problem to name.
      EXPECT_TRUE(problems.empty()) << problems.front().what;
      continue;
    }
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems.front().what.find("A TIFF picture is damaged"), std::string::npos) << problems.front().what;
    EXPECT_NE(problems.front().what.find(c.note), std::string::npos) << problems.front().what;
  }
}

TEST(ImageDecoder, TIFFKeepsProfileAndResolution)
{
  TIFFLayout description{6, 3, 1, 8, PHOTOMETRIC_MINISBLACK, -1, false, 0, Bytes(18, 9)};
  description.iccProfile = ColorProfile::builtInGrayData();
  // Below 72 dpi the size in points exceeds the pixels: 6 × 72 / 36 = 12 and 3 × 72 / 36 = 6.
  description.dotsPerInch = 36;
  const auto result = decodeImageData(writeTIFF(description));
  ASSERT_TRUE(result) << result.error();
  const Bitmap& b = *result->firstBitmap();
  EXPECT_EQ(Bytes(b.profileData().begin(), b.profileData().end()), description.iccProfile);
  EXPECT_EQ(result->size(), (Size{12, 6}));
}

// --- GIF and BMP ---------------------------------------------------------------

TEST(ImageDecoder, GIFGivesTheFirstFrameOnItsScreen)
{
  // A 2 × 2 frame lies at (1, 1) on a 4 × 3 screen, with indexes 1, 2, 3, 0 into black, red, green
  // and blue. Index 0 is the transparent one, so the frame's last pixel vanishes although its
  // palette entry is black.
  GIFSpec description{4, 3, 1, 1, 2, 2, {0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255}, {1, 2, 3, 0}, 0, false, 2};
  const auto result = decodeImageData(writeGIF(description));
  ASSERT_TRUE(result) << result.error();
  const Bitmap& b = *result->firstBitmap();
  EXPECT_EQ(b.pixelsWide(), 4);
  EXPECT_EQ(b.pixelsHigh(), 3);
  ASSERT_TRUE(b.hasAlpha());
  EXPECT_EQ(samplesAt(b, 0, 0), (std::vector<int>{0, 0, 0, 0})) << "outside the frame";
  EXPECT_EQ(samplesAt(b, 1, 1), (std::vector<int>{255, 0, 0, 255}));
  EXPECT_EQ(samplesAt(b, 2, 1), (std::vector<int>{0, 255, 0, 255}));
  EXPECT_EQ(samplesAt(b, 1, 2), (std::vector<int>{0, 0, 255, 255}));
  EXPECT_EQ(samplesAt(b, 2, 2), (std::vector<int>{0, 0, 0, 0})) << "the transparent index";
  EXPECT_EQ(result->size(), (Size{4, 3}));

  // An interlaced frame covering its screen, without transparency.
  GIFSpec interlaced{2, 10, 0, 0, 2, 10, {10, 20, 30, 40, 50, 60}, {}, -1, true, 1};
  // Neighbouring rows swap the two colours: even rows hold indexes 0, 1 and odd rows 1, 0.
  for (int y = 0; y < 10; ++y)
    interlaced.indexes.insert(interlaced.indexes.end(), {std::uint8_t(y % 2), std::uint8_t(1 - y % 2)});
  const auto second = decodeImageData(writeGIF(interlaced));
  ASSERT_TRUE(second) << second.error();
  const Bitmap& i = *second->firstBitmap();
  EXPECT_FALSE(i.hasAlpha());
  // Interlacing stores ten rows in the order 0, 8, 4, 2, 6, 1, 3, 5, 7, 9. Left in that order, row
  // 3 would show row 2 and row 8 would show row 7, both with the colours swapped, so these pixels
  // prove the rows were put back.
  EXPECT_EQ(samplesAt(i, 0, 3), (std::vector<int>{40, 50, 60}));
  EXPECT_EQ(samplesAt(i, 1, 3), (std::vector<int>{10, 20, 30}));
  EXPECT_EQ(samplesAt(i, 0, 8), (std::vector<int>{10, 20, 30}));
}

TEST(ImageDecoder, BMPDecodesThroughQt)
{
  const Bytes rgb = {255, 0, 0, 0, 255, 0, 0, 0, 255, 10, 20, 30, 40, 50, 60, 70, 80, 90};
  const auto result = decodeImageData(writeBMP(3, 2, rgb, 3780));  // 96 dpi
  ASSERT_TRUE(result) << result.error();
  const Bitmap& b = *result->firstBitmap();
  EXPECT_EQ(b.pixelsWide(), 3);
  EXPECT_EQ(b.pixelsHigh(), 2);
  EXPECT_EQ(b.colorSpaceModel(), ColorSpaceModel::RGB);
  // BMP stores rows bottom up, in B G R order and padded from 9 to 12 bytes here; the first and
  // last pixels show that all of this is undone.
  EXPECT_EQ(samplesAt(b, 0, 0), (std::vector<int>{255, 0, 0}));
  EXPECT_EQ(samplesAt(b, 2, 1), (std::vector<int>{70, 80, 90}));
  // 3780 pixels per metre is 96.012 dpi, so the 2.25 points expected here again need the
  // resolution as a whole number.
  EXPECT_DOUBLE_EQ(result->size().width, 3 * 72 / 96.0);
}

TEST(ImageDecoder, DecodesFilesAndReportsUnreadableOnes)
{
  auto folder = TemporaryFolder::create("decoder-test");
  ASSERT_TRUE(folder);
  const std::string path = folder->path() + "/picture.png";
  const Bytes png = writePNG({1, 1, PNG_COLOR_TYPE_GRAY, 8, {77}});
  // The stream is a temporary, so it is flushed and closed at the end of this statement, before
  // the file is decoded.
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
  const auto result = decodeImageFile(path);
  ASSERT_TRUE(result) << result.error();
  EXPECT_EQ(samplesAt(*result->firstBitmap(), 0, 0), std::vector<int>{77});

  const auto missing = decodeImageFile(folder->path() + "/missing.png");
  EXPECT_FALSE(missing);
  EXPECT_FALSE(missing.error().empty());
  // A path that exists is not enough; one that is not a file must be refused as well.
  EXPECT_FALSE(decodeImageFile(folder->path())) << "a folder";
}

// --- Hostile input ---------------------------------------------------------------

TEST(ImageDecoder, RefusesTruncatedFilesOfEveryFormat)
{
  Bytes rgb(64 * 64 * 3);
  // The fixed seed gives the same bytes on each run. Random samples compress poorly, so picture
  // data fills the files and a cut near the end still loses some.
  std::mt19937 random(7);
  for (auto& s : rgb)
    s = static_cast<std::uint8_t>(random());
  Bytes indexes(64 * 64);
  // Kept below 4 because the GIF palette has four entries.
  for (auto& s : indexes)
    s = static_cast<std::uint8_t>(random() % 4);
  const std::pair<const char*, Bytes> files[] = {
      {"PNG", writePNG({64, 64, PNG_COLOR_TYPE_RGB, 8, rgb})},
      {"JPEG", writeJPEG({64, 64, 3, rgb})},
      {"TIFF", writeTIFF({64, 64, 3, 8, PHOTOMETRIC_RGB, -1, false, 0, rgb})},
      {"GIF", writeGIF({64, 64, 0, 0, 64, 64, {0, 0, 0, 9, 9, 9, 99, 99, 99, 255, 255, 255}, indexes})},
      {"BMP", writeBMP(64, 64, rgb, 0)},
  };
  for (const auto& [name, bytes] : files) {
    SCOPED_TRACE(name);
    // Without this, a fixture that never decodes would pass all the checks on cut files.
    ASSERT_TRUE(decodeImageData(bytes)) << "the whole file reads";
    // The cuts run from almost nothing left to almost everything. At 0.97 a BMP lacks only about
    // 370 of its 12,288 sample bytes, and must still be refused rather than shown with missing
    // rows.
    for (double fraction : {0.02, 0.3, 0.7, 0.97}) {
      const Bytes cut(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() * fraction));
      const auto result = decodeImageData(cut);
      EXPECT_FALSE(result) << "cut at " << fraction;
      EXPECT_FALSE(result.error().empty());
    }
  }
}

TEST(ImageDecoder, RefusesHugeSizesBeforeAllocating)
{
  Bytes png = writePNG({1, 1, PNG_COLOR_TYPE_RGBA, 8, {1, 2, 3, 4}});
  // Only the header claims 100000 × 100000 pixels, which would take 40 GB as RGBA. The file has
  // data for one pixel, so the words "too large" show that the size was checked before the lack of
  // data was noticed.
  patchPNGHeaderSize(png, 100000, 100000);
  EXPECT_NE(decodeImageData(png).error().find("too large"), std::string::npos) << decodeImageData(png).error();

  Bytes jpeg = writeJPEG({8, 8, 3, Bytes(192, 5)});
  // The SOF0 segment: FFC0, length, precision, then height and width.
  for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
    // FF C0 starts a baseline frame header. The loop bound keeps the last byte patched, i + 8,
    // inside the file.
    if (jpeg[i] == 0xff && jpeg[i + 1] == 0xc0) {
      jpeg[i + 5] = jpeg[i + 7] = 0xff;
      jpeg[i + 6] = jpeg[i + 8] = 0x00;  // 65280 × 65280
      break;
    }
  }
  EXPECT_NE(decodeImageData(jpeg).error().find("too large"), std::string::npos) << decodeImageData(jpeg).error();

  Bytes gif = writeGIF({2, 2, 0, 0, 2, 2, {0, 0, 0, 255, 255, 255}, {0, 1, 1, 0}});
  // Bytes 6 to 9 follow the six-byte signature and hold the screen's width and height. The frame
  // stays 2 × 2, so it is the screen alone that must be refused.
  gif[6] = gif[7] = gif[8] = gif[9] = 0xff;  // a 65535 × 65535 screen
  EXPECT_NE(decodeImageData(gif).error().find("too large"), std::string::npos) << decodeImageData(gif).error();

  Bytes bmp = writeBMP(2, 2, Bytes(12, 0), 0);
  // The width is a little-endian number at byte 18, four bytes into the info header; 0x0fffffff is
  // 268,435,455.
  bmp[18] = bmp[19] = bmp[20] = 0xff;
  bmp[21] = 0x0f;  // 268 million pixels wide
  EXPECT_FALSE(decodeImageData(bmp)) << "refused by the length check or by the size";

  TIFFLayout description{1, 1, 1, 8, PHOTOMETRIC_MINISBLACK, -1, false, 0, {0}};
  Bytes tiff = writeTIFF(description);
  // Little-endian TIFF: the first directory's ImageWidth entry (tag 256)
  // holds the width as a short or long value.
  const std::uint32_t directory = tiff[4] | tiff[5] << 8 | tiff[6] << 16 | std::uint32_t(tiff[7]) << 24;
  // A directory starts with a two-byte count, followed by 12-byte entries: tag, type, count and
  // value.
  for (std::size_t e = directory + 2; e + 12 <= tiff.size(); e += 12) {
    const int tag = tiff[e] | tiff[e + 1] << 8;
    // Tags 256 and 257 are the width and the height, and both get the same value.
    if (tag == 256 || tag == 257) {
      // A short ends at 65535, so the type becomes LONG to hold 100000, which is 0x000186a0 stored
      // low byte first.
      tiff[e + 2] = 4;  // LONG
      tiff[e + 4] = 1;
      tiff[e + 8] = 0xa0;
      tiff[e + 9] = 0x86;
      tiff[e + 10] = 0x01;  // 100000
      tiff[e + 11] = 0;
    }
    // Entries are sorted by tag, so neither size can follow. Going on would also run past the
    // directory into other data.
    if (tag > 257)
      break;
  }
  EXPECT_NE(decodeImageData(tiff).error().find("too large"), std::string::npos) << decodeImageData(tiff).error();
}

// The limit counts decoded bytes as well as pixels: a picture at the pixel
// limit with 16-bit samples would take gigabytes. The file is long enough
// for its picture, so only the size of the decoded samples refuses it.
TEST(ImageDecoder, RefusesWideSamplesAtThePixelLimitBeforeAllocating)
{
  struct Case {
    const char* name;
    int colourType;
    std::size_t samples;
  };
  for (const Case& c : {Case{"16-bit RGBA", PNG_COLOR_TYPE_RGBA, 4}, Case{"16-bit RGB", PNG_COLOR_TYPE_RGB, 3}}) {
    SCOPED_TRACE(c.name);
    Bytes png = writePNG({1, 1, c.colourType, 16, Bytes(2 * c.samples, 9)});
    // 16384 × 16384 is 268,435,456 pixels: at 8 bytes each 2 GiB for RGBA, and at 6 bytes 1.5 GiB
    // for RGB.
    patchPNGHeaderSize(png, 16384, 16384);
    png.resize(png.size() + (std::size_t{3} << 20), 0);
    const ImageDecodeResult result = decodeImageData(png);
    ASSERT_FALSE(result);
    // The wording matters: it tells the limit on decoded bytes from the one on pixels, whose
    // message says "too large".
    EXPECT_NE(result.error().find("MB decoded"), std::string::npos) << result.error();
  }
}

TEST(ImageDecoder, RefusesGarbageBehindEverySignature)
{
  std::mt19937 random(11);
  // The two TIFF signatures contain a zero byte, so their length is given; built from the literal
  // alone, the strings would end there.
  const std::string signatures[] = {"\x89PNG\r\n\x1a\n", "\xff\xd8\xff", std::string("II*\0", 4),
                                    std::string("MM\0*", 4), "GIF89a", "BM", ""};
  for (const std::string& signature : signatures) {
    for (int round = 0; round < 20; ++round) {
      Bytes bytes(signature.begin(), signature.end());
      // Between 1 and 400 random bytes follow the signature, so some inputs end within a header
      // and others reach beyond it.
      const int length = 1 + static_cast<int>(random() % 400);
      for (int i = 0; i < length; ++i)
        bytes.push_back(static_cast<std::uint8_t>(random()));
      const auto result = decodeImageData(bytes);
      EXPECT_FALSE(result) << "signature " << signature.size() << " round " << round;
      EXPECT_FALSE(result.error().empty());
    }
  }
  // Empty input has no first byte to inspect and must be refused like the rest.
  EXPECT_FALSE(decodeImageData({}));
}
