/*
 * Checks how colour spaces report their model, component count and profile bytes, and when two
 * spaces count as equal. Spaces come from named factories, from a kind, or from ICC bytes passed
 * to fromICCProfileData, which gives null for bytes it can't use. The reference bytes are read
 * from the installed profile files by fileBytes or taken from the built-in data of ColorProfile,
 * so several tests need those files on disk. The last test goes one step further and converts
 * colours through the built-in CMYK profile.
 */
#include "platform/color/ColorSpace.h"
#include "platform/color/Color.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace platform;

namespace {

// A file that can't be opened gives an empty vector instead of an error, because the iterator of a
// failed stream equals the end iterator at once. Callers see a missing file as a failed comparison
// or as a null space.
std::vector<std::uint8_t> fileBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct GenericCase {
  const char* path;
  ColorSpacePtr space;
  ColorSpaceModel model;
  int components;
};

std::vector<GenericCase> genericCases()
{
  return {{ColorProfile::systemRGBProfilePath(), ColorSpace::genericRGB(), ColorSpaceModel::RGB, 3},
          {ColorProfile::systemGrayProfilePath(), ColorSpace::genericGray(), ColorSpaceModel::Gray, 1},
          {ColorProfile::systemCMYKProfilePath(), ColorSpace::genericCMYK(), ColorSpaceModel::CMYK, 4}};
}

}  // namespace

TEST(ColorSpace, GenericSpacesStandOnTheInstalledSystemProfiles)
{
  for (const GenericCase& c : genericCases()) {
    SCOPED_TRACE(c.path);
    // Without this stop a missing file would only show up as a byte mismatch against an empty
    // vector. ASSERT leaves the whole test, so the remaining cases are not tried either.
    ASSERT_TRUE(std::filesystem::exists(c.path)) << "scripts/setup installs the default profiles";
    EXPECT_EQ(c.space->iccProfileData(), fileBytes(c.path));
    EXPECT_EQ(c.space->model(), c.model);
    EXPECT_EQ(c.space->numberOfColorComponents(), c.components);
    EXPECT_TRUE(c.space->isProfileBased());
  }
}

TEST(ColorSpace, DeviceAndCalibratedSpacesAnswerTheirModel)
{
  struct Case {
    ColorSpacePtr space;
    ColorSpaceModel model;
    int components;
  };
  for (const Case& c : {Case{ColorSpace::deviceRGB(), ColorSpaceModel::RGB, 3},
                        Case{ColorSpace::calibratedRGB(), ColorSpaceModel::RGB, 3},
                        Case{ColorSpace::deviceGray(), ColorSpaceModel::Gray, 1},
                        Case{ColorSpace::calibratedWhite(), ColorSpaceModel::Gray, 1},
                        Case{ColorSpace::deviceCMYK(), ColorSpaceModel::CMYK, 4}}) {
    SCOPED_TRACE(c.space->localizedName());
    EXPECT_EQ(c.space->model(), c.model);
    EXPECT_EQ(c.space->numberOfColorComponents(), c.components);
    // Carrying profile bytes and being profile based are separate answers: these spaces say false
    // here and still return non-empty data below.
    EXPECT_FALSE(c.space->isProfileBased());
    EXPECT_FALSE(c.space->iccProfileData().empty()) << "every space carries the profile it is read with";
  }
}

// The expected model and count come from the bytes alone, since fromICCProfileData is given no
// hint about them. If the Lab file is not installed, its vector is empty, no space is made and the
// ASSERT_TRUE in the loop stops at "Lab".
TEST(ColorSpace, ICCSpacesTakeModelAndComponentsFromTheProfileHeader)
{
  struct Case {
    const char* name;
    std::vector<std::uint8_t> data;
    ColorSpaceModel model;
    int components;
  };
  const Case cases[] = {
      {"system CMYK file", fileBytes(ColorProfile::systemCMYKProfilePath()), ColorSpaceModel::CMYK, 4},
      {"system grey file", fileBytes(ColorProfile::systemGrayProfilePath()), ColorSpaceModel::Gray, 1},
      {"built-in sRGB", ColorProfile::builtInSRGBData(), ColorSpaceModel::RGB, 3},
      {"built-in CMYK", ColorProfile::builtInCMYKData(), ColorSpaceModel::CMYK, 4},
      {"Lab", fileBytes("/usr/share/color/icc/ghostscript/lab.icc"), ColorSpaceModel::Lab, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ColorSpacePtr space = ColorSpace::fromICCProfileData(c.data);
    ASSERT_TRUE(space);
    EXPECT_EQ(space->kind(), ColorSpace::Kind::ICCBased);
    EXPECT_EQ(space->model(), c.model);
    EXPECT_EQ(space->numberOfColorComponents(), c.components);
    // The space must hand back the exact bytes it was made from, because equality between spaces
    // relies on them.
    EXPECT_EQ(space->iccProfileData(), c.data);
    EXPECT_FALSE(space->localizedName().empty());
  }
  EXPECT_EQ(ColorSpace::fromICCProfileData(ColorProfile::builtInSRGBData())->localizedName(), "sRGB built-in");
}

TEST(ColorSpace, BadProfileBytesGiveNoSpace)
{
  std::vector<std::uint8_t> real = fileBytes(ColorProfile::systemCMYKProfilePath());
  // Guards the fixed offsets below: index 36 and begin() + 132 must lie inside the file, and a
  // third of it is then at least 333 bytes, more than the header.
  ASSERT_GT(real.size(), 1000u);
  std::vector<std::uint8_t> wrongMagic = real;
  wrongMagic[36] = 'x';  // "acsp"
  std::vector<std::uint8_t> truncated(real.begin(), real.begin() + static_cast<std::ptrdiff_t>(real.size() / 3));
  // An ICC header is 128 bytes and the tag count takes 4 more, so 132 bytes end just before the
  // first tag table entry.
  std::vector<std::uint8_t> headerOnly(real.begin(), real.begin() + 132);
  const std::vector<std::uint8_t> cases[] = {
      {}, {'n', 'o', 't'}, std::vector<std::uint8_t>(4096, 0xAB), wrongMagic, truncated, headerOnly,
  };
  for (const auto& bytes : cases)
    EXPECT_EQ(ColorSpace::fromICCProfileData(bytes), nullptr) << bytes.size() << " bytes";
}

TEST(ColorSpace, EqualityIsByKindOrByProfileBytes)
{
  auto genericBytes = ColorSpace::genericRGB()->iccProfileData();
  ColorSpacePtr a = ColorSpace::fromICCProfileData(genericBytes);
  ColorSpacePtr b = ColorSpace::fromICCProfileData(genericBytes);
  ColorSpacePtr srgb = ColorSpace::fromICCProfileData(ColorProfile::builtInSRGBData());
  ASSERT_TRUE(a && b && srgb);

  EXPECT_EQ(*a, *b);
  EXPECT_EQ(a->hash(), b->hash());
  // The two differ in kind, one made from bytes and one by name, so equal bytes must be enough.
  // Equal spaces must also hash alike, or hashed containers would keep both.
  EXPECT_EQ(*a, *ColorSpace::genericRGB()) << "an embedded copy of the generic profile is the generic space";
  EXPECT_EQ(a->hash(), ColorSpace::genericRGB()->hash());
  EXPECT_NE(*a, *srgb);
  // Same model and same component count do not make spaces equal.
  EXPECT_NE(*ColorSpace::deviceRGB(), *ColorSpace::calibratedRGB());
  EXPECT_NE(*ColorSpace::deviceRGB(), *ColorSpace::genericRGB());
  EXPECT_EQ(*ColorSpace::deviceCMYK(), *ColorSpace::withKind(ColorSpace::Kind::DeviceCMYK));
  // An ICC-based space can't be made from its kind alone, since it needs profile bytes.
  EXPECT_EQ(ColorSpace::withKind(ColorSpace::Kind::ICCBased), nullptr);
  EXPECT_TRUE(sameColorSpace(nullptr, nullptr));
  EXPECT_FALSE(sameColorSpace(a, nullptr));
}

TEST(ColorSpace, RenderingIntentsFollowTheStoredNumbers)
{
  // The stored numbers are 1 absolute, 2 relative, 3 perceptual and 4 saturation. Little CMS
  // numbers its intents differently (perceptual is 0, absolute is 3), so a stored number must pass
  // through this function and not go to the engine directly.
  EXPECT_EQ(renderingIntentFromInteger(3), RenderingIntent::Perceptual);
  EXPECT_EQ(renderingIntentFromInteger(1), RenderingIntent::AbsoluteColorimetric);
  EXPECT_EQ(renderingIntentFromInteger(2), RenderingIntent::RelativeColorimetric);
  EXPECT_EQ(renderingIntentFromInteger(4), RenderingIntent::Saturation);
  EXPECT_EQ(renderingIntentFromInteger(5), std::nullopt);
  EXPECT_EQ(renderingIntentFromInteger(-1), std::nullopt);
}

// The profile used when the system CMYK file is missing must still behave
// like a printer: paper white is no ink, black is mostly K.
TEST(ColorSpace, BuiltInCMYKProfileConvertsLikeAPrinter)
{
  ColorSpacePtr cmyk = ColorSpace::fromICCProfileData(ColorProfile::builtInCMYKData());
  ASSERT_TRUE(cmyk);
  auto white = Color::calibratedRGB(1, 1, 1).colorUsingColorSpace(cmyk);
  auto black = Color::calibratedRGB(0, 0, 0).colorUsingColorSpace(cmyk);
  auto red = Color::calibratedRGB(1, 0, 0).colorUsingColorSpace(cmyk);
  ASSERT_TRUE(white && black && red);
  // Indexes 0 to 3 are the inks; index 4 would be alpha, which is 1 here.
  for (int i = 0; i < 4; ++i)
    EXPECT_NEAR(white->component(i), 0, 0.02) << i;
  EXPECT_GT(black->component(3), 0.95);
  EXPECT_LT(red->component(0), 0.05);
  EXPECT_GT(red->component(1), 0.9);
  EXPECT_GT(red->component(2), 0.9);
  // The components are C, M, Y, K, alpha, so this is full black ink, opaque. Testing the sum
  // bounds all three channels at once.
  RGBA back = Color::fromComponents(cmyk, {0, 0, 0, 1, 1})->toRGBA();
  EXPECT_LT(back.red + back.green + back.blue, 0.1);
}
