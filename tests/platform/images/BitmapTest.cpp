/*
 * Checks how a picture's samples are stored, shared, converted between colour spaces and prepared
 * for drawing, and how an image holds such pictures among other representations. The bitmap tests
 * start either from a tiny RGBA picture whose four pixels cover opaque, transparent and
 * half-transparent cases, or from a blank bitmap written through its rows. Conversions are then
 * read back sample by sample, exactly where the result is fixed and within a small tolerance where
 * the colour engine may round. The image tests build on the same picture and on drawing through a
 * graphics context.
 */
#include "platform/images/Bitmap.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/images/Image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>
#include <vector>

using namespace platform;

namespace {

// A 2 × 2 RGBA picture: opaque white, opaque black, fully transparent red,
// and half-transparent white; rows padded to 12 bytes.
constexpr std::size_t kRowBytes = 12;
// The 9s are row padding. A reader that steps by 8 bytes instead of 12 takes them for pixels, and
// the expected values below no longer match.
const std::vector<std::uint8_t> kRGBA = {
    255, 255, 255, 255, 0, 0, 0, 255, 9, 9, 9, 9,
    255, 0, 0, 0, 255, 255, 255, 128, 9, 9, 9, 9,
};

// Only the 8 pixel bytes of each 12-byte source row are copied, and the destination is addressed
// through mutableRow, so neither side's padding matters to the other.
Bitmap rgbaBitmap()
{
  auto b = Bitmap::create(2, 2, ColorSpace::genericRGB(), true);
  for (int y = 0; y < 2; ++y)
    std::copy_n(kRGBA.begin() + y * static_cast<std::ptrdiff_t>(kRowBytes), 8, b->mutableRow(y));
  return *b;
}

}  // namespace

TEST(Bitmap, CreateChecksItsGeometry)
{
  // Four inks and alpha make 5 samples of 8 bits, so 40 bits a pixel, 3 × 5 = 15 bytes a row and
  // 30 bytes in all. The size, not being given, equals the pixel counts.
  auto cmyk = Bitmap::create(3, 2, ColorSpace::genericCMYK(), true, 8);
  ASSERT_TRUE(cmyk);
  EXPECT_EQ(cmyk->samplesPerPixel(), 5);
  EXPECT_EQ(cmyk->numberOfColorSamples(), 4);
  EXPECT_EQ(cmyk->bitsPerPixel(), 40);
  EXPECT_EQ(cmyk->bytesPerRow(), 15u);
  EXPECT_EQ(cmyk->data().size(), 30u);
  EXPECT_EQ(cmyk->size(), (Size{3, 2}));

  // Three 16-bit grey samples need 6 bytes. The caller's longer row of 8 is kept, not trimmed.
  auto grey16 = Bitmap::create(3, 2, ColorSpace::deviceGray(), false, 16, 8);
  ASSERT_TRUE(grey16);
  EXPECT_EQ(grey16->bytesPerRow(), 8u);

  // Each call breaks one rule: no width, a negative height, a depth of 12 bits, a row of 7 bytes
  // where 2 RGBA pixels need 8, no colour space, and a picture of 2^62 bytes. Creation answers
  // with an empty result in each case.
  EXPECT_FALSE(Bitmap::create(0, 2, ColorSpace::genericRGB(), false));
  EXPECT_FALSE(Bitmap::create(2, -1, ColorSpace::genericRGB(), false));
  EXPECT_FALSE(Bitmap::create(2, 2, ColorSpace::genericRGB(), false, 12));
  EXPECT_FALSE(Bitmap::create(2, 2, ColorSpace::genericRGB(), true, 8, 7));
  EXPECT_FALSE(Bitmap::create(2, 2, nullptr, false));
  EXPECT_FALSE(Bitmap::create(1 << 30, 1 << 30, ColorSpace::genericRGB(), true));
}

TEST(Bitmap, CopiesShareTheirRowsUntilOneWritesAndAWriteReachesOnlyItsOwn)
{
  Bitmap original = rgbaBitmap();
  Bitmap copy = original;
  EXPECT_EQ(copy.data().data(), original.data().data()) << "a copy costs no pixels";

  copy.mutableRow(0)[0] = 7;
  EXPECT_EQ(original.row(0)[0], 255);
  EXPECT_EQ(copy.row(0)[0], 7);
  // The comparison starts at the second byte because the first is the one just changed. The rest
  // must have been carried over when the copy took its own pixels.
  EXPECT_TRUE(std::equal(original.data().begin() + 1, original.data().end(), copy.data().begin() + 1));

  // This copy is taken before the whole span is asked for, so mutableData has to part from it just
  // as mutableRow does. Sample 4 of row 1 is the red of the half-transparent white pixel.
  Bitmap third = original;
  for (std::uint8_t& sample : original.mutableData())
    sample = 0;
  EXPECT_EQ(third.row(1)[4], 255) << "writing through the whole span leaves the copy alone";
}

// Small pictures take their pixels from the heap, large ones from memory
// mapped for them: both start blank, and copies share and part the same way.
TEST(Bitmap, SmallAndLargePicturesStartBlankAndPartOnTheFirstWrite)
{
  struct Case {
    int wide, high;
  };
  // The two sizes are 24 bytes and about 9 million bytes (2048 × 1100 × 4), so one falls on each
  // side of the choice of memory.
  for (const Case c : {Case{3, 2}, Case{2048, 1100}}) {
    SCOPED_TRACE(c.wide);
    auto made = Bitmap::create(c.wide, c.high, ColorSpace::genericCMYK(), false);
    ASSERT_TRUE(made);
    // Moved, since a plain copy would leave a second bitmap sharing the pixels and the first write
    // below would then part from it.
    Bitmap original = std::move(*made);
    const std::span<const std::uint8_t> pixels = original.data();
    ASSERT_EQ(pixels.size(), static_cast<std::size_t>(c.wide) * c.high * 4);
    EXPECT_TRUE(std::all_of(pixels.begin(), pixels.end(), [](std::uint8_t v) { return v == 0; }));

    // The mark goes in the very last byte of the picture, so that a copy cut short when the pixels
    // part would lose it.
    original.mutableRow(c.high - 1)[c.wide * 4 - 1] = 9;
    // Held in an optional so that this bitmap can be destroyed early, while another still shares
    // its pixels.
    std::optional<Bitmap> copy = original;
    copy->mutableRow(0)[0] = 7;
    EXPECT_EQ(original.row(0)[0], 0);
    EXPECT_EQ(copy->row(c.high - 1)[c.wide * 4 - 1], 9) << "the copy took every pixel along";

    const Bitmap survivor = *copy;
    copy.reset();
    EXPECT_EQ(survivor.row(0)[0], 7) << "pixels outlive the bitmap that made them";
  }
}

// A large picture's memory, once freed, goes to the next picture of its
// size: a blank one must still start blank, whatever the last one held.
TEST(Bitmap, ALargePictureTakingFreedMemoryStartsBlank)
{
  // The bitmap dies when the lambda returns, which frees its memory. The address returned is only
  // compared afterwards, never read through.
  const auto scribbled = [] {
    auto made = Bitmap::create(2048, 1100, ColorSpace::genericCMYK(), false);
    for (int y = 0; y < made->pixelsHigh(); ++y)
      std::fill_n(made->mutableRow(y), made->bytesPerRow(), std::uint8_t{0xab});
    return made->data().data();
  };
  const std::uint8_t* freed = scribbled();
  // Must follow the release directly and ask for the same size: another large picture made in
  // between could take the freed memory first.
  auto blank = Bitmap::create(2048, 1100, ColorSpace::genericCMYK(), false);
  ASSERT_TRUE(blank);
  // Without this match the blankness check below would say nothing about reused memory.
  EXPECT_EQ(blank->data().data(), freed) << "the freed memory is taken again";
  EXPECT_TRUE(std::ranges::all_of(blank->data(), [](std::uint8_t v) { return v == 0; }));
}

TEST(Bitmap, ProfileIsEmbeddedOnlyForProfileBasedSpaces)
{
  auto device = Bitmap::create(1, 1, ColorSpace::deviceRGB(), false);
  EXPECT_TRUE(device->profileData().empty());
  // Both refusals, a profile for the wrong number of samples and 200 bytes that are no profile,
  // must leave the bitmap's colour space as it was.
  EXPECT_FALSE(device->assignProfileData(ColorSpace::genericCMYK()->iccProfileData())) << "4 inks on 3 samples";
  EXPECT_FALSE(device->assignProfileData(std::vector<std::uint8_t>(200, 1)));
  EXPECT_EQ(device->colorSpace(), ColorSpace::deviceRGB());

  const auto srgb = ColorProfile::builtInSRGBData();
  ASSERT_TRUE(device->assignProfileData(srgb));
  // The profile comes back byte for byte as it was assigned.
  EXPECT_TRUE(std::ranges::equal(device->profileData(), srgb));
  EXPECT_EQ(device->colorSpaceModel(), ColorSpaceModel::RGB);
}

TEST(Bitmap, CMYKFromRGBARowsKeepsAlphaAndLeavesTransparentPixelsBlank)
{
  auto cmyk = Bitmap::fromRGBARows(kRGBA.data(), 2, 2, kRowBytes, ColorSpace::genericCMYK(),
                                   RenderingIntent::Perceptual, true);
  ASSERT_TRUE(cmyk);
  EXPECT_EQ(cmyk->samplesPerPixel(), 5);
  EXPECT_TRUE(cmyk->hasAlpha());
  const std::uint8_t* top = cmyk->row(0);
  const std::uint8_t* bottom = cmyk->row(1);
  // Samples run C, M, Y, K, alpha, so the second pixel begins at 5, with its black at 5 + 3 and
  // its alpha at 9.
  EXPECT_EQ(std::vector<std::uint8_t>(top, top + 5), (std::vector<std::uint8_t>{0, 0, 0, 0, 255})) << "white";
  EXPECT_GT(top[5 + 3], 200) << "black is mostly K";
  EXPECT_EQ(top[9], 255);
  // The source still holds red at 255 under an alpha of 0. It must not turn into ink, or the
  // colour would show up wherever the alpha is later ignored.
  EXPECT_EQ(std::vector<std::uint8_t>(bottom, bottom + 5), (std::vector<std::uint8_t>{0, 0, 0, 0, 0}))
      << "transparent red";
  EXPECT_EQ(std::vector<std::uint8_t>(bottom + 5, bottom + 10), (std::vector<std::uint8_t>{0, 0, 0, 0, 128}))
      << "half-transparent white";

  // Without alpha there is one sample a pixel. Only the top row is checked, whose two pixels are
  // opaque.
  auto opaqueGrey = Bitmap::fromRGBARows(kRGBA.data(), 2, 2, kRowBytes, ColorSpace::genericGray(),
                                         RenderingIntent::Perceptual, false);
  ASSERT_TRUE(opaqueGrey);
  EXPECT_EQ(opaqueGrey->samplesPerPixel(), 1);
  EXPECT_EQ(opaqueGrey->row(0)[0], 255);
  EXPECT_EQ(opaqueGrey->row(0)[1], 0);

  // A row of 7 bytes cannot hold 2 RGBA pixels. Below, a Lab space is refused as a target though
  // the rows themselves are valid.
  EXPECT_FALSE(Bitmap::fromRGBARows(kRGBA.data(), 2, 2, 7, ColorSpace::genericCMYK(), RenderingIntent::Default, true));
  auto lab = ColorSpace::fromICCProfileData(ColorProfile::fromFile("/usr/share/color/icc/ghostscript/lab.icc")->data());
  EXPECT_FALSE(Bitmap::fromRGBARows(kRGBA.data(), 2, 2, kRowBytes, lab, RenderingIntent::Default, true));
}

TEST(Bitmap, MatchToColorSpaceKeepsAlphaSizeAndAttachesTheProfile)
{
  Bitmap rgba = rgbaBitmap();
  // Two pixels at 300 to the inch measure 2 × 72 / 300 = 0.48 points, a size unlike the pixel
  // count, so losing it in the conversion would show.
  rgba.setSize({0.48, 0.48});  // 300 dpi

  auto cmyk = rgba.matchToColorSpace(ColorSpace::genericCMYK(), RenderingIntent::Perceptual);
  ASSERT_TRUE(cmyk);
  EXPECT_EQ(cmyk->size(), rgba.size());
  EXPECT_EQ(cmyk->samplesPerPixel(), 5);
  EXPECT_TRUE(std::ranges::equal(cmyk->profileData(), ColorSpace::genericCMYK()->iccProfileData()));
  EXPECT_EQ(cmyk->row(0)[4], 255);
  EXPECT_EQ(cmyk->row(1)[4], 0);
  EXPECT_EQ(cmyk->row(1)[9], 128);

  // Only the white pixel is compared on the way back, its alpha included, with room for rounding
  // in two conversions.
  auto back = cmyk->matchToColorSpace(ColorSpace::genericRGB(), RenderingIntent::RelativeColorimetric);
  ASSERT_TRUE(back);
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(back->row(0)[i], rgba.row(0)[i], 3) << "white round trip, sample " << i;

  // The space is built anew from the same profile bytes, so equality has to be found by profile
  // and not by object. The samples then stay untouched, even the red under the fully transparent
  // pixel, which a conversion through RGBA rows blanks.
  auto same = rgba.matchToColorSpace(ColorSpace::fromICCProfileData(ColorSpace::genericRGB()->iccProfileData()),
                                     RenderingIntent::Perceptual);
  ASSERT_TRUE(same);
  EXPECT_TRUE(std::ranges::equal(same->data(), rgba.data())) << "same profile keeps the samples";

  auto lab = ColorSpace::fromICCProfileData(ColorProfile::fromFile("/usr/share/color/icc/ghostscript/lab.icc")->data());
  EXPECT_FALSE(rgba.matchToColorSpace(lab, RenderingIntent::Perceptual));
}

TEST(Bitmap, SixteenBitGreyMatchesToEightBitRGB)
{
  auto grey = Bitmap::create(2, 1, ColorSpace::deviceGray(), true, 16);
  // Samples are written as 16-bit words in the machine's own byte order, grey and alpha in turn,
  // which makes 8 bytes for the two pixels.
  auto* samples = reinterpret_cast<std::uint16_t*>(grey->mutableRow(0));
  samples[0] = 65535;  // white
  samples[1] = 32768;  // half alpha
  samples[2] = 0;      // black
  samples[3] = 65535;
  auto rgb = grey->matchToColorSpace(ColorSpace::genericRGB(), RenderingIntent::Perceptual);
  ASSERT_TRUE(rgb);
  EXPECT_EQ(rgb->bitsPerSample(), 8);
  const std::uint8_t* p = rgb->row(0);
  EXPECT_GE(p[0], 253);
  // Half alpha scales as 32768 / 65535 × 255 = 127.5, which comes out as 128. Alpha is exact,
  // while the grey values get a tolerance because they pass through a colour conversion.
  EXPECT_EQ(p[3], 128);
  EXPECT_LE(p[4], 2);
  EXPECT_EQ(p[7], 255);
}

TEST(Bitmap, PremultipliedPixelsForDrawing)
{
  const std::vector<std::uint8_t> argb = rgbaBitmap().premultipliedARGB32(RenderingIntent::Perceptual);
  ASSERT_EQ(argb.size(), 16u);
  auto pixel = [&](int i) { return std::vector<int>(argb.begin() + 4 * i, argb.begin() + 4 * i + 4); };
  EXPECT_EQ(pixel(0), (std::vector<int>{255, 255, 255, 255}));  // B G R A
  EXPECT_EQ(pixel(1), (std::vector<int>{0, 0, 0, 255}));
  EXPECT_EQ(pixel(2), (std::vector<int>{0, 0, 0, 0}));
  // White at alpha 128 is stored as 255 × 128 / 255 = 128 in each colour. The red under alpha 0 is
  // multiplied away altogether.
  EXPECT_EQ(pixel(3), (std::vector<int>{128, 128, 128, 128}));

  // A blank CMYK bitmap holds no ink, so it draws as white paper and not as black.
  auto cmyk = Bitmap::create(1, 1, ColorSpace::deviceCMYK(), false);
  const std::vector<std::uint8_t> paper = cmyk->premultipliedARGB32(RenderingIntent::Perceptual);
  EXPECT_EQ(paper[3], 255) << "a bitmap without alpha is opaque";
  EXPECT_GE(paper[0], 250);
}

// A part of a picture converts for drawing to the very words the whole
// picture gives there: from padded rows, 16-bit samples and alpha, and
// through the colour engine or around it.
TEST(Bitmap, PartOfThePicturePremultipliesAsTheWholeDoes)
{
  struct Case {
    const char* name;
    ColorSpacePtr space;
    bool alpha;
    int bitsPerSample;
    std::size_t bytesPerRow;
  };
  // The first case has 28 bytes of inks and 3 of padding in each row; a row length of 0 leaves the
  // choice to create.
  const Case cases[] = {
      {"inks in padded rows", ColorSpace::genericCMYK(), false, 8, 7 * 4 + 3},
      {"16-bit RGB with alpha", ColorSpace::calibratedRGB(), true, 16, 0},
      {"drawing RGB with alpha", ColorSpace::genericRGB(), true, 8, 0},
  };
  constexpr int wide = 7, high = 5;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto bitmap = Bitmap::create(wide, high, c.space, c.alpha, c.bitsPerSample, c.bytesPerRow);
    ASSERT_TRUE(bitmap);
    std::span<std::uint8_t> bytes = bitmap->mutableData();
    // The padding is filled too, so a wrong row length gives wrong colours. As 53 is odd, the
    // pattern takes all 256 byte values before it repeats, and a shifted read is unlikely to
    // match.
    for (std::size_t i = 0; i < bytes.size(); ++i)
      bytes[i] = static_cast<std::uint8_t>(i * 53 + 11);
    const std::vector<std::uint8_t> whole = bitmap->premultipliedARGB32(RenderingIntent::Perceptual);
    // The part covers columns 2 to 5 of 7 and rows 1 to 3 of 5, leaving a margin on all four
    // sides, so an offset that is dropped or swapped shows.
    const int x = 2, y = 1, w = 4, h = 3;
    const std::vector<std::uint8_t> part = bitmap->premultipliedARGB32(RenderingIntent::Perceptual, x, y, w, h);
    ASSERT_EQ(part.size(), static_cast<std::size_t>(w * h * 4));
    for (int row = 0; row < h; ++row) {
      // Both results are packed without padding, the whole at 7 × 4 bytes a row and the part at 4
      // × 4. The part's first row thus matches the whole from byte (1 × 7 + 2) × 4 = 36.
      const auto from = whole.begin() + ((y + row) * wide + x) * 4;
      EXPECT_TRUE(std::equal(from, from + w * 4, part.begin() + row * w * 4)) << "row " << row;
    }
  }
}

TEST(Image, MatchesItsFirstBitmapAndKeepsOtherRepresentationsOpaque)
{
  Image pdfOnly({100, 50});
  pdfOnly.addRepresentation(DataImageRep{DataImageRep::Kind::PDF, {'%', 'P', 'D', 'F'}, {100, 50}});
  EXPECT_EQ(imageRepKind(pdfOnly.representations()[0]), ImageRepKind::PDF);
  EXPECT_EQ(pdfOnly.firstBitmap(), nullptr);
  // With no bitmap among the representations there is nothing to convert, and the match gives an
  // empty result.
  EXPECT_FALSE(pdfOnly.matchToColorSpace(ColorSpace::genericCMYK(), RenderingIntent::Perceptual));

  // The EPS data comes first, so firstBitmap has to search past it.
  Image mixed({20, 10});
  mixed.addRepresentation(DataImageRep{DataImageRep::Kind::EPS, {'%', '!'}, {20, 10}});
  mixed.addRepresentation(rgbaBitmap());
  ASSERT_NE(mixed.firstBitmap(), nullptr);
  EXPECT_NE(mixed.firstDataRep(DataImageRep::Kind::EPS), nullptr);
  EXPECT_EQ(mixed.firstDataRep(DataImageRep::Kind::PICT), nullptr);

  auto matched = mixed.matchToColorSpace(ColorSpace::genericGray(), RenderingIntent::Perceptual);
  ASSERT_TRUE(matched);
  // The image keeps its own size of 20 × 10 although the bitmap is 2 × 2. Only the converted
  // bitmap goes along, with grey and alpha as its 2 samples; the EPS data is left behind.
  EXPECT_EQ(matched->size(), (Size{20, 10}));
  ASSERT_EQ(matched->representations().size(), 1u);
  EXPECT_EQ(matched->firstBitmap()->colorSpaceModel(), ColorSpaceModel::Gray);
  EXPECT_EQ(matched->firstBitmap()->samplesPerPixel(), 2);

  // Removing the first entry moves the bitmap to index 0. Index 5 is then out of range and is
  // ignored.
  mixed.removeRepresentation(0);
  mixed.removeRepresentation(5);
  EXPECT_EQ(imageRepKind(mixed.representations()[0]), ImageRepKind::Bitmap);
}

TEST(Image, WithPixelSizeDrawsIntoABitmapOfTheSpace)
{
  const struct {
    ColorSpacePtr space;
    bool alpha;
  } cases[] = {{ColorSpace::genericRGB(), true}, {ColorSpace::genericGray(), false}, {ColorSpace::genericCMYK(), false},
               {ColorSpace::genericCMYK(), true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.space->localizedName() + (c.alpha ? " with alpha" : ""));
    GraphicsContext* current = nullptr;
    const auto image = Image::withPixelSize({3.2, 2}, c.space, RenderingIntent::Perceptual, c.alpha,
                                            [&](GraphicsContext& context) {
                                              // Taken inside the callback, because the context is
                                              // current only while drawing: after the loop there
                                              // is none again.
                                              current = GraphicsContext::current();
                                              context.setFillColor(Color::black());
                                              context.fillRect(Rect(0, 0, 2, 1));  // the bottom-left corner
                                            });
    ASSERT_TRUE(image);
    EXPECT_NE(current, nullptr) << "the bitmap's context is current while drawing";
    EXPECT_EQ(image->size(), (Size{3.2, 2})) << "the image keeps the size asked for";
    const Bitmap* b = image->firstBitmap();
    ASSERT_NE(b, nullptr);
    // A width of 3.2 is rounded up to 4 whole pixels, while the image still reports 3.2.
    EXPECT_EQ(b->pixelsWide(), 4);
    EXPECT_EQ(b->bitsPerSample(), 8);
    EXPECT_EQ(b->hasAlpha(), c.alpha);
    EXPECT_EQ(b->colorSpace(), c.space) << "the space's profile travels with the bitmap";
    const int colours = b->numberOfColorSamples();
    // Drawing has its origin at the bottom left but rows count from the top, so the filled corner
    // lies in row 1, and the far pixel of row 0 stays outside the rectangle.
    const std::uint8_t* drawn = b->row(1);                          // bottom row, first pixel
    const std::uint8_t* untouched = b->row(0) + 3 * b->samplesPerPixel();  // top row, last pixel
    if (c.alpha) {
      EXPECT_EQ(drawn[colours], 255);
      EXPECT_EQ(untouched[colours], 0);
    }
    // Nothing drawn leaves samples of 0; black is 0 in grey and RGB and
    // much ink in CMYK.
    for (int s = 0; s < colours; ++s)
      EXPECT_LE(untouched[s], 2) << "sample " << s;
    if (c.space->model() == ColorSpaceModel::CMYK)
      EXPECT_GT(drawn[3], 128);
    else
      EXPECT_LE(drawn[0], 2);
  }
  EXPECT_EQ(GraphicsContext::current(), nullptr);
  // Refused are an empty width, a missing colour space, and a picture of 10^12 pixels.
  EXPECT_FALSE(Image::withPixelSize({0, 5}, ColorSpace::genericRGB(), RenderingIntent::Default, true, {}));
  EXPECT_FALSE(Image::withPixelSize({5, 5}, nullptr, RenderingIntent::Default, true, {}));
  EXPECT_FALSE(Image::withPixelSize({1e6, 1e6}, ColorSpace::genericRGB(), RenderingIntent::Default, true, {}));
}
