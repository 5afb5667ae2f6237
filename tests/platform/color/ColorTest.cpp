/*
 * Tests colour values: how they store and compare components, convert between spaces, turn into
 * RGBA for drawing and answer as HSB. Colours are built by the named factories or by
 * fromComponents, with alpha as the last component, then converted with colorUsingColorSpace or
 * toRGBA. Results that stay within one profile are compared exactly, and those that pass through a
 * real transform within a tolerance. The cache that holds the transforms is tested on its own,
 * with counters for hits and misses.
 */
#include "platform/color/Color.h"
#include "platform/color/ColorTransformCache.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <unordered_set>
#include <vector>

using namespace platform;

namespace {

// `expected` includes alpha as its last entry. A wrong count ends only this helper, not the
// calling test, but it keeps the loop from reading past either list.
void expectComponentsNear(const Color& c, std::vector<double> expected, double tolerance)
{
  ASSERT_EQ(c.numberOfComponents(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i)
    EXPECT_NEAR(c.component(i), expected[i], tolerance) << "component " << i;
}

// A six-ink output space: more channels than a colour keeps in itself, so
// its components live on the heap. The tables are all zeros (everything
// maps to black), which is all these tests need.
ColorSpacePtr sixInkSpace()
{
  cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
  cmsSetProfileVersion(profile, 2.1);  // plain 16-bit tables, which the engine writes for any channel count
  cmsSetDeviceClass(profile, cmsSigOutputClass);
  cmsSetColorSpace(profile, cmsSigMCH6Data);
  cmsSetPCS(profile, cmsSigLabData);
  cmsPipeline* toLab = cmsPipelineAlloc(nullptr, 6, 3);
  // Two grid points for each of 6 inputs make 64 nodes with 3 outputs each, 192 entries. The
  // reverse table below needs only 8 nodes of 6, 48 entries. Two points is the smallest grid that
  // can be interpolated.
  cmsPipelineInsertStage(toLab, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 6, 3, nullptr));
  // The profile takes its own copy of the pipeline, so this function still owns toLab and fromLab
  // and must free both.
  cmsWriteTag(profile, cmsSigAToB0Tag, toLab);
  cmsPipeline* fromLab = cmsPipelineAlloc(nullptr, 3, 6);
  cmsPipelineInsertStage(fromLab, cmsAT_END, cmsStageAllocCLut16bit(nullptr, 2, 3, 6, nullptr));
  cmsWriteTag(profile, cmsSigBToA0Tag, fromLab);
  cmsUInt32Number size = 0;
  std::vector<std::uint8_t> bytes;
  // The first call, without a buffer, only reports the size; the second fills the buffer. If the
  // first fails, `bytes` stays empty, the returned space is null and the caller's ASSERT_TRUE
  // reports it.
  if (cmsSaveProfileToMem(profile, nullptr, &size)) {
    bytes.resize(size);
    cmsSaveProfileToMem(profile, bytes.data(), &size);
  }
  cmsPipelineFree(toLab);
  cmsPipelineFree(fromLab);
  cmsCloseProfile(profile);
  return ColorSpace::fromICCProfileData(bytes);
}

}  // namespace

// Colours keep up to five components in themselves and more on the heap;
// copies, moves and assignments between the two kinds must keep every
// component and alpha, and leave nothing shared or leaked (the sanitizer
// build checks the latter).
TEST(Color, CopiesMovesAndAssignmentsKeepEveryComponent)
{
  const ColorSpacePtr sixInks = sixInkSpace();
  ASSERT_TRUE(sixInks);
  ASSERT_EQ(sixInks->numberOfColorComponents(), 6);
  // Six inks and then alpha, so 0.7 is the alpha and the count is 7, two above what a colour keeps
  // in itself.
  const std::vector<double> inks{0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7};
  const auto manyOrNone = Color::fromComponents(sixInks, inks);
  ASSERT_TRUE(manyOrNone);
  const Color many = *manyOrNone;
  EXPECT_EQ(std::vector<double>(many.components().begin(), many.components().end()), inks);
  EXPECT_EQ(many.alphaComponent(), 0.7);

  // The samples have 2, 4, 5 and 7 components. Five is the most that fits inside a colour, so both
  // sides of the limit are covered.
  const std::vector<Color> samples{Color::deviceWhite(0.25, 0.5), Color::calibratedRGB(0.1, 0.2, 0.3, 0.4),
                                   Color::deviceCMYK(0.1, 0.2, 0.3, 0.4, 0.5), many};
  for (const Color& source : samples) {
    SCOPED_TRACE(source.numberOfComponents());
    Color copy = source;
    EXPECT_EQ(copy, source);
    Color moved = std::move(copy);
    EXPECT_EQ(moved, source);
    // Every sample is assigned over every sample, 16 pairs, which includes heap over inline,
    // inline over heap and heap over heap. Each direction has to release or take over storage
    // differently.
    for (const Color& target : samples) {
      Color assigned = target;
      assigned = source;
      EXPECT_EQ(assigned, source);
      Color moveAssigned = target;
      // A new source is made for each move, because nothing may be assumed about the components of
      // a colour that was moved from.
      Color spare = source;
      moveAssigned = std::move(spare);
      EXPECT_EQ(moveAssigned, source);
    }
    // For the heap-held sample, self-assignment must not release the components before they are
    // copied.
    Color self = source;
    const Color& alias = self;
    self = alias;
    EXPECT_EQ(self, source);
  }

  const Color halfAlpha = many.withAlphaComponent(0.5);
  EXPECT_EQ(halfAlpha.alphaComponent(), 0.5);
  EXPECT_EQ(many.alphaComponent(), 0.7) << "the copy's components are its own";
  // Index 5 is the last ink and index 6 the alpha, so changing alpha must leave this one alone.
  EXPECT_EQ(halfAlpha.component(5), 0.6);
  EXPECT_NE(halfAlpha, many);
}

TEST(Color, ComponentCountsIncludeAlpha)
{
  EXPECT_EQ(Color::deviceWhite(0.5).numberOfComponents(), 2u);
  EXPECT_EQ(Color::calibratedRGB(1, 0, 0).numberOfComponents(), 4u);
  EXPECT_EQ(Color::deviceCMYK(0, 0, 0, 1).numberOfComponents(), 5u);
  EXPECT_EQ(Color::calibratedRGB(0.1, 0.2, 0.3, 0.4).alphaComponent(), 0.4);

  // Four values for a CMYK space are one short, because alpha must be given. The call refuses them
  // instead of assuming an opaque colour; a NaN component and a null space are refused too.
  EXPECT_FALSE(Color::fromComponents(ColorSpace::genericCMYK(), {0, 0, 0, 1}));
  EXPECT_FALSE(Color::fromComponents(ColorSpace::genericRGB(), {0, std::nan(""), 0, 1}));
  EXPECT_FALSE(Color::fromComponents(nullptr, {0, 1}));
  auto ok = Color::fromComponents(ColorSpace::genericCMYK(), {0.1, 0.2, 0.3, 0.4, 0.5});
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->alphaComponent(), 0.5);
}

TEST(Color, EqualityNeedsTheSameSpaceAndIdenticalComponents)
{
  const double a = 0.3;
  // The closest double above 0.3. A comparison with even the smallest tolerance would call the two
  // colours equal.
  const double nextToA = std::nextafter(a, 1.0);
  const Color base = Color::calibratedRGB(a, 0.5, 0.7, 1);
  const auto icc = ColorSpace::fromICCProfileData(ColorSpace::calibratedRGB()->iccProfileData());

  EXPECT_EQ(base, Color::calibratedRGB(a, 0.5, 0.7, 1));
  EXPECT_EQ(base.hash(), Color::calibratedRGB(a, 0.5, 0.7, 1).hash());
  // One space is made from the bytes of calibratedRGB and the other is the generic space, so
  // colours follow the equality of their spaces and do not compare space pointers.
  EXPECT_EQ(*Color::fromComponents(icc, {a, 0.5, 0.7, 1}), *Color::fromComponents(ColorSpace::genericRGB(), {a, 0.5, 0.7, 1}));

  EXPECT_NE(base, Color::calibratedRGB(nextToA, 0.5, 0.7, 1)) << "one bit apart";
  EXPECT_NE(base, Color::calibratedRGB(a, 0.5, 0.7, 0.999));
  EXPECT_NE(base, Color::deviceRGB(a, 0.5, 0.7, 1)) << "same numbers, other space";
  // 0.0 == -0.0 is true for doubles, so components can't be compared with plain ==; the sign bit
  // counts too.
  EXPECT_NE(Color::deviceWhite(0), Color::deviceWhite(-0.0));

  // The first two entries are equal and merge, while the third has the same numbers in another
  // space and stays, which leaves 2.
  std::unordered_set<Color> set{base, Color::calibratedRGB(a, 0.5, 0.7, 1), Color::deviceRGB(a, 0.5, 0.7, 1)};
  EXPECT_EQ(set.size(), 2u);
}

// Device and calibrated RGB are unequal spaces, yet going from one to the other and back must
// return the same bits. Values such as 1/3 would hardly survive a numeric transform unchanged, so
// the components must be carried over as they are.
TEST(Color, ComponentsSurviveConversionWithinOneProfileBitForBit)
{
  const double odd = 0.1234567890123456789;
  const Color rgb = Color::deviceRGB(odd, 1.0 / 3, 2.0 / 3, 0.25);
  auto calibrated = rgb.colorUsingColorSpace(ColorSpace::calibratedRGB());
  ASSERT_TRUE(calibrated);
  auto back = calibrated->colorUsingColorSpace(ColorSpace::deviceRGB());
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, rgb);
  EXPECT_EQ(*rgb.colorUsingColorSpace(ColorSpace::deviceRGB()), rgb);

  const Color grey = Color::calibratedWhite(odd, 0.5);
  auto generic = grey.colorUsingColorSpace(ColorSpace::genericGray());
  ASSERT_TRUE(generic);
  EXPECT_EQ(*generic->colorUsingColorSpace(ColorSpace::calibratedWhite()), grey);
}

TEST(Color, ConvertsBetweenRGBCMYKAndGreyThroughTheProfiles)
{
  struct Case {
    const char* name;
    Color from;
    ColorSpacePtr to;
    std::vector<double> expected;
    double tolerance;
  };
  const auto cmyk = ColorSpace::genericCMYK();
  const auto rgb = ColorSpace::calibratedRGB();
  const auto grey = ColorSpace::calibratedWhite();
  // Each expected list ends with alpha, which no profile touches: 0.5 goes into CMYK as 0.5 and
  // 0.3 into RGB as 0.3. Colours made without alpha are expected to be opaque.
  const Case cases[] = {
      {"RGB white is no ink", Color::calibratedRGB(1, 1, 1, 0.5), cmyk, {0, 0, 0, 0, 0.5}, 0.01},
      {"CMYK paper is RGB white", Color::deviceCMYK(0, 0, 0, 0), rgb, {1, 1, 1, 1}, 0.02},
      {"grey white is no ink", Color::calibratedWhite(1), cmyk, {0, 0, 0, 0, 1}, 0.01},
      {"mid grey keeps its level in RGB", Color::calibratedWhite(0.5, 0.3), rgb, {0.5, 0.5, 0.5, 0.3}, 0.01},
      {"RGB mid grey keeps its level in grey", Color::calibratedRGB(0.5, 0.5, 0.5), grey, {0.5, 1}, 0.01},
      {"RGB black is black in grey", Color::calibratedRGB(0, 0, 0), grey, {0, 1}, 0.01},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto converted = c.from.colorUsingColorSpace(c.to, RenderingIntent::RelativeColorimetric);
    ASSERT_TRUE(converted);
    EXPECT_EQ(*converted->colorSpace(), *c.to);
    expectComponentsNear(*converted, c.expected, c.tolerance);
  }

  // Primaries land on the expected inks and back.
  auto red = Color::calibratedRGB(1, 0, 0).colorUsingColorSpace(cmyk, RenderingIntent::Perceptual);
  ASSERT_TRUE(red);
  // Red light needs magenta and yellow but hardly any cyan. The limits are loose because the exact
  // inks depend on the installed profile.
  EXPECT_LT(red->component(0), 0.1);
  EXPECT_GT(red->component(1), 0.8);
  EXPECT_GT(red->component(2), 0.8);
  auto cyan = Color::deviceCMYK(1, 0, 0, 0).colorUsingColorSpace(rgb);
  ASSERT_TRUE(cyan);
  EXPECT_LT(cyan->component(0), 0.3);
  EXPECT_GT(cyan->component(2), 0.8);
  auto rich = Color::calibratedRGB(0, 0, 0).colorUsingColorSpace(cmyk);
  ASSERT_TRUE(rich);
  EXPECT_GT(rich->component(3), 0.8) << "black is mostly K";
}

TEST(Color, RGBAForDrawingIsDeviceRGBClampedWithAlpha)
{
  EXPECT_EQ(Color::calibratedRGB(0.25, 0.5, 0.75, 0.5).toRGBA(), (RGBA{0.25, 0.5, 0.75, 0.5}));
  // Out-of-range values are accepted when the colour is made and clamped on the way out: 1.5
  // becomes 1, -0.5 becomes 0 and alpha 2 becomes 1.
  EXPECT_EQ(Color::deviceRGB(1.5, -0.5, 0.5, 2).toRGBA(), (RGBA{1, 0, 0.5, 1}));

  const RGBA grey = Color::deviceWhite(0.5, 0.25).toRGBA();
  EXPECT_NEAR(grey.red, 0.5, 0.01);
  EXPECT_NEAR(grey.blue, 0.5, 0.01);
  EXPECT_EQ(grey.alpha, 0.25);

  const RGBA paper = Color::deviceCMYK(0, 0, 0, 0).toRGBA();
  EXPECT_GT(paper.red, 0.98);
  EXPECT_GT(paper.green, 0.98);
  EXPECT_GT(paper.blue, 0.98);
  const RGBA ink = Color::deviceCMYK(0, 0, 0, 1).toRGBA();
  // Black ink alone may print as a dark grey, so the limit is far from 0.
  EXPECT_LT(ink.red, 0.35);

  EXPECT_EQ(Color::calibratedRGB(1, 0, 0).withAlphaComponent(0.5).toRGBA(), (RGBA{1, 0, 0, 0.5}));
  EXPECT_EQ(Color::calibratedRGB(1, 0, 0).withAlphaComponent(0.5).alphaComponent(), 0.5);
}

TEST(Color, HSBMakesAndReadsRGB)
{
  struct Case {
    double h, s, b;
    double r, g, bl;
  };
  // For {0.5, 0.5, 0.8} the hue is cyan: green and blue take the brightness 0.8, and red drops to
  // 0.8 * (1 - 0.5) = 0.4. For hue 1/12, half way from red to yellow, green is 0.5.
  const Case cases[] = {
      {0, 1, 1, 1, 0, 0},           {1.0 / 3, 1, 1, 0, 1, 0}, {2.0 / 3, 1, 1, 0, 0, 1},
      {1, 1, 1, 1, 0, 0},           {0.5, 0.5, 0.8, 0.4, 0.8, 0.8}, {1.0 / 12, 1, 1, 1, 0.5, 0},
      {0.7, 0, 0.6, 0.6, 0.6, 0.6},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "hsb " << c.h << " " << c.s << " " << c.b);
    const Color color = Color::calibratedHSB(c.h, c.s, c.b, 0.5);
    EXPECT_EQ(*color.colorSpace(), *ColorSpace::calibratedRGB());
    expectComponentsNear(color, {c.r, c.g, c.bl, 0.5}, 1e-12);
    EXPECT_NEAR(color.brightnessComponent(), c.b, 1e-12);
    EXPECT_NEAR(color.saturationComponent(), c.s, 1e-12);
    // Hue is a circle, so 1 is the same red as 0 and reads back as 0. A grey has no hue: the 0.7
    // given in the last case is lost and exactly 0 comes back.
    if (c.s > 0)
      EXPECT_NEAR(color.hueComponent(), c.h == 1 ? 0 : c.h, 1e-12);
    else
      EXPECT_EQ(color.hueComponent(), 0);
  }
  EXPECT_EQ(*Color::deviceHSB(0, 1, 1).colorSpace(), *ColorSpace::deviceRGB());

  // A colour of another model answers through RGB.
  EXPECT_NEAR(Color::calibratedWhite(1).brightnessComponent(), 1, 0.01);
  EXPECT_NEAR(Color::calibratedWhite(1).saturationComponent(), 0, 0.01);
}

TEST(ColorTransformCache, ReusesTransformsPerProfilePairAndIntent)
{
  // Room for two transforms, so that a third one forces an eviction.
  ColorTransformCache cache(2);
  const ColorProfile& rgb = ColorSpace::genericRGB()->profile();
  const ColorProfile& cmyk = ColorSpace::genericCMYK()->profile();
  const ColorProfile& grey = ColorSpace::genericGray()->profile();
  const double in[3] = {1, 0, 0};
  // Sized for the largest target, CMYK. These are bare channels without alpha, unlike the
  // components of a Color.
  double out[4];

  ASSERT_TRUE(cache.convertComponents(rgb, cmyk, RenderingIntent::Perceptual, in, out));
  ASSERT_TRUE(cache.convertComponents(rgb, cmyk, RenderingIntent::Perceptual, in, out));
  EXPECT_EQ(cache.misses(), 1u);
  EXPECT_EQ(cache.hits(), 1u);
  EXPECT_EQ(cache.size(), 1u);

  // Default and relative colorimetric are one transform.
  ASSERT_TRUE(cache.convertComponents(rgb, cmyk, RenderingIntent::RelativeColorimetric, in, out));
  ASSERT_TRUE(cache.convertComponents(rgb, cmyk, RenderingIntent::Default, in, out));
  // Relative colorimetric is the second miss; Default then finds the same entry, so neither the
  // misses nor the size grow further.
  EXPECT_EQ(cache.misses(), 2u);
  EXPECT_EQ(cache.size(), 2u);

  // A third pair drops the least recently used (perceptual).
  ASSERT_TRUE(cache.convertComponents(rgb, grey, RenderingIntent::Perceptual, in, out));
  EXPECT_EQ(cache.size(), 2u);
  ASSERT_TRUE(cache.convertComponents(rgb, cmyk, RenderingIntent::Default, in, out));
  // The relative transform was used later than the perceptual one and so is still here: no new
  // miss. Asking for the perceptual one next has to build it again, the fourth miss.
  EXPECT_EQ(cache.misses(), 3u);
  ASSERT_TRUE(cache.convertComponents(rgb, cmyk, RenderingIntent::Perceptual, in, out));
  EXPECT_EQ(cache.misses(), 4u);

  // Drawing a colour in a CMYK space does not build a transform each time.
  auto& shared = ColorTransformCache::shared();
  (void)Color::deviceCMYK(0.1, 0.2, 0.3, 0.4);
  const std::size_t misses = shared.misses();
  for (int i = 0; i < 10; ++i)
    (void)Color::deviceCMYK(0.1 * i, 0.2, 0.3, 0.4).toRGBA();
  EXPECT_EQ(shared.misses(), misses);
}
