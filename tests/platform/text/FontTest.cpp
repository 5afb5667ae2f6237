#include "support/PointExpectations.h"
#include "support/TestFonts.h"

#include "platform/text/Font.h"
#include "platform/text/FontManager.h"

#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QRawFont>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <vector>

using platform::BezierPath;
using platform::Font;
using platform::FontManager;
using platform::PathElement;

namespace {

class FontTest : public ::testing::Test {
protected:
  void SetUp() override { testfonts::registerTestFonts(); }

  static Font font(const char* name, double size = 24)
  {
    std::optional<Font> f = Font::named(name, size);
    if (!f)
      ADD_FAILURE() << name << " is not installed";
    return f ? *f : Font::systemFont(size);
  }

  static bool isFamily(const std::string& family)
  {
    const std::vector<std::string> families = FontManager::availableFontFamilies();
    return std::find(families.begin(), families.end(), family) != families.end();
  }
};

TEST_F(FontTest, InstalledNamesMatchExactly)
{
  struct Case {
    const char* name;
    const char* postScriptName;
    const char* face;
  };
  const Case cases[] = {
      {"DejaVuSans-Bold", "DejaVuSans-Bold", "Bold"},            // PostScript name
      {"DejaVu Sans Bold Oblique", "DejaVuSans-BoldOblique", "Bold Oblique"},  // display name
      {"DejaVu Sans", "DejaVuSans", "Book"},                     // the family's regular face
      {"dejavusans-oblique", "DejaVuSans-Oblique", "Oblique"},   // case does not matter
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::FontMatch match = Font::matching(c.name, 30);
    EXPECT_FALSE(match.substituted);
    EXPECT_EQ(match.font.fontName(), c.postScriptName);
    EXPECT_EQ(match.font.familyName(), testfonts::kSans);
    EXPECT_EQ(match.font.faceName(), c.face);
    EXPECT_EQ(match.font.pointSize(), 30);
    EXPECT_EQ(Font::named(c.name, 30), match.font);
  }
}

TEST_F(FontTest, MissingNamesGetAnInstalledSubstitute)
{
  // "Times" is usually a fontconfig alias of another family: still a substitute.
  for (const char* name : {"Times", "No Such Font Family", "NoSuchFont-BoldItalic"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(Font::named(name, 12));
    const platform::FontMatch match = Font::matching(name, 18);
    EXPECT_TRUE(match.substituted);
    EXPECT_NE(match.font.familyName(), name);
    EXPECT_TRUE(isFamily(match.font.familyName())) << match.font.familyName();
    EXPECT_EQ(match.font.pointSize(), 18);
    // The substitute itself is an installed font.
    EXPECT_EQ(Font::named(match.font.fontName(), 18), match.font);
  }
}

TEST_F(FontTest, SizesOutsideTheUsableRangeAreCorrected)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (auto [given, expected] : {std::pair{0.0, 12.0}, {-3.0, 12.0}, {nan, 12.0}, {1e9, Font::kMaxFontSize}}) {
    EXPECT_EQ(font("DejaVuSans", given).pointSize(), expected) << given;
  }
}

TEST_F(FontTest, SystemFontIsAnInstalledFont)
{
  const Font system = Font::systemFont(36);
  EXPECT_EQ(system.pointSize(), 36);
  EXPECT_TRUE(isFamily(system.familyName()));
  EXPECT_EQ(Font::named(system.fontName(), 36), system);
}

TEST_F(FontTest, FamiliesAndMembersListTheRegisteredFonts)
{
  EXPECT_TRUE(isFamily(testfonts::kSans));
  EXPECT_TRUE(isFamily(testfonts::kSerif));
  const std::vector<std::string> fonts = FontManager::availableFonts();
  EXPECT_NE(std::find(fonts.begin(), fonts.end(), "DejaVuSerif"), fonts.end());

  const std::vector<platform::FontFamilyMember> members =
      FontManager::availableMembersOfFontFamily(testfonts::kSans);
  for (const platform::FontFamilyMember& expected :
       {platform::FontFamilyMember{"DejaVuSans", "Book", 400, 0},
        {"DejaVuSans-Oblique", "Oblique", 400, platform::ItalicFontMask},
        {"DejaVuSans-Bold", "Bold", 700, platform::BoldFontMask},
        {"DejaVuSans-BoldOblique", "Bold Oblique", 700, platform::BoldFontMask | platform::ItalicFontMask}}) {
    EXPECT_NE(std::find(members.begin(), members.end(), expected), members.end()) << expected.postScriptName;
  }
  EXPECT_TRUE(std::is_sorted(members.begin(), members.end(),
                             [](const auto& a, const auto& b) { return a.weight < b.weight; }));
  EXPECT_TRUE(FontManager::availableMembersOfFontFamily("No Such Family").empty());
}

// Qt lists a family several foundries make once per foundry, and
// fontconfig splits even one set of files: "Nimbus Sans [UKWN]" holds the
// OpenType Regular and Bold, "Nimbus Sans [URW ]" the OpenType italics and
// "Nimbus Sans [urw]" all four as Type 1. The list offers each family once,
// under its own name, with every face any foundry makes, each face once.
TEST_F(FontTest, AFamilyOfSeveralFoundriesOffersEveryFaceOnce)
{
  // What the font database holds, by the family's own name.
  std::map<std::string, std::set<std::string>> installed;
  for (const QString& family : QFontDatabase::families()) {
    if (QFontDatabase::isPrivateFamily(family))
      continue;
    const qsizetype bracket = family.lastIndexOf(QStringLiteral(" ["));
    const QString own = bracket > 0 && family.endsWith(QLatin1Char(']')) ? family.left(bracket) : family;
    for (const QString& style : QFontDatabase::styles(family)) {
      const QRawFont raw = QRawFont::fromFont(QFontDatabase::font(family, style, 12));
      if (raw.isValid() && raw.familyName() == family && raw.styleName() == style)
        installed[own.toStdString()].insert(style.toStdString());
    }
  }
  ASSERT_TRUE(installed.count("Nimbus Sans")) << "the URW fonts are missing (run scripts/setup)";

  std::map<std::string, std::vector<std::string>> offered;
  std::set<std::string> names;
  for (const std::string& family : FontManager::availableFontFamilies()) {
    SCOPED_TRACE(family);
    EXPECT_EQ(family.find('['), std::string::npos) << "listed without a foundry";
    for (const platform::FontFamilyMember& member : FontManager::availableMembersOfFontFamily(family)) {
      offered[family].push_back(member.faceName);
      EXPECT_TRUE(names.insert(member.postScriptName).second) << member.postScriptName << " is offered twice";
    }
  }
  for (const auto& [family, faces] : installed) {
    SCOPED_TRACE(family);
    std::vector<std::string> shown = offered[family];
    std::sort(shown.begin(), shown.end());
    EXPECT_EQ(shown, std::vector<std::string>(faces.begin(), faces.end()));
  }
  std::vector<std::string> nimbusSans;
  for (const platform::FontFamilyMember& member : FontManager::availableMembersOfFontFamily("Nimbus Sans"))
    nimbusSans.push_back(member.postScriptName);
  EXPECT_EQ(nimbusSans, (std::vector<std::string>{"NimbusSans-Regular", "NimbusSans-Italic", "NimbusSans-Bold",
                                                  "NimbusSans-BoldItalic"}));
  // Found by its PostScript name, as a PDF's font is, and drawn.
  const Font regular = font("NimbusSans-Regular");
  EXPECT_EQ(regular.familyName(), "Nimbus Sans");
  EXPECT_FALSE(regular.glyphOutline(regular.glyphForCharacter(U'a')).isEmpty());
}

TEST_F(FontTest, TraitConversionsKeepFamilyAndSize)
{
  using platform::BoldFontMask;
  using platform::ItalicFontMask;
  struct Case {
    const char* from;
    bool add;
    unsigned mask;
    const char* to;
  };
  const Case cases[] = {
      {"DejaVuSans", true, BoldFontMask, "DejaVuSans-Bold"},
      {"DejaVuSans", true, ItalicFontMask, "DejaVuSans-Oblique"},
      {"DejaVuSans", true, BoldFontMask | ItalicFontMask, "DejaVuSans-BoldOblique"},
      {"DejaVuSans-Oblique", true, BoldFontMask, "DejaVuSans-BoldOblique"},
      {"DejaVuSans-Bold", true, BoldFontMask, "DejaVuSans-Bold"},
      {"DejaVuSans-BoldOblique", false, BoldFontMask, "DejaVuSans-Oblique"},
      {"DejaVuSans-BoldOblique", false, ItalicFontMask, "DejaVuSans-Bold"},
      {"DejaVuSans-BoldOblique", false, BoldFontMask | ItalicFontMask, "DejaVuSans"},
      {"DejaVuSans", false, ItalicFontMask, "DejaVuSans"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.from) + (c.add ? " + " : " - ") + std::to_string(c.mask));
    const Font from = font(c.from, 27);
    std::optional<Font> to = c.add ? FontManager::convertFontToHaveTrait(from, c.mask)
                                   : FontManager::convertFontToNotHaveTrait(from, c.mask);
    ASSERT_TRUE(to);
    EXPECT_EQ(to->fontName(), c.to);
    EXPECT_EQ(to->pointSize(), 27);
    EXPECT_EQ(FontManager::traitsOfFont(*to), font(c.to).traits());
  }
}

TEST_F(FontTest, FamilyFaceAndSizeConversions)
{
  const Font sans = font("DejaVuSans", 20);
  std::optional<Font> serif = FontManager::convertFontToFamily(sans, testfonts::kSerif);
  ASSERT_TRUE(serif);
  EXPECT_EQ(serif->fontName(), "DejaVuSerif");
  EXPECT_EQ(serif->pointSize(), 20);
  EXPECT_FALSE(FontManager::convertFontToFamily(sans, "No Such Family"));

  std::optional<Font> bold = FontManager::convertFontToFace(sans, "DejaVuSans-Bold");
  ASSERT_TRUE(bold);
  EXPECT_EQ(bold->fontName(), "DejaVuSans-Bold");
  EXPECT_EQ(bold->pointSize(), 20);
  EXPECT_FALSE(FontManager::convertFontToFace(sans, "NoSuchFont-Bold"));

  std::optional<Font> bigger = FontManager::convertFontToSize(*bold, 64.5);
  ASSERT_TRUE(bigger);
  EXPECT_EQ(bigger->fontName(), "DejaVuSans-Bold");
  EXPECT_EQ(bigger->pointSize(), 64.5);
  EXPECT_FALSE(FontManager::convertFontToSize(sans, 0));
  EXPECT_FALSE(FontManager::convertFontToSize(sans, std::numeric_limits<double>::infinity()));
}

TEST_F(FontTest, GlyphOutlinesAreInPointsWithYUp)
{
  const Font f = font("DejaVuSans", 100);
  const std::uint32_t l = f.glyphForCharacter(U'l');
  const std::uint32_t p = f.glyphForCharacter(U'p');
  ASSERT_NE(l, 0u);
  ASSERT_NE(p, 0u);

  // "l" stands on the baseline and rises to the ascender; "p" hangs below it.
  const platform::Rect lBounds = f.glyphOutline(l).bounds();
  EXPECT_NEAR(lBounds.minY(), 0, 0.5);
  EXPECT_GT(lBounds.maxY(), 70);
  EXPECT_LT(lBounds.maxY(), 100);
  EXPECT_LT(f.glyphOutline(p).bounds().minY(), -15);

  // Outlines scale with the size; contours are closed.
  const platform::Rect doubled = font("DejaVuSans", 200).glyphOutline(l).bounds();
  EXPECT_NEAR(doubled.height(), 2 * lBounds.height(), 1e-6);
  const BezierPath outline = f.glyphOutline(l);
  EXPECT_EQ(outline.element(outline.elementCount() - 1).kind, PathElement::ClosePath);
  EXPECT_EQ(outline.windingRule(), platform::WindingRule::NonZero);

  // A space has an advance and no outline; glyph 0 and unknown glyphs neither outline.
  const std::uint32_t space = f.glyphForCharacter(U' ');
  EXPECT_NE(space, 0u);
  EXPECT_TRUE(f.glyphOutline(space).isEmpty());
  EXPECT_GT(f.advancementForGlyph(space).x, 10);
  EXPECT_TRUE(f.glyphOutline(0).isEmpty());
  EXPECT_TRUE(f.glyphOutline(0xFFFFFF).isEmpty());
  EXPECT_EQ(f.glyphForCharacter(U'\u0378'), 0u);  // not assigned in Unicode
}

TEST_F(FontTest, AppendedGlyphsSitSideBySide)
{
  const Font f = font("DejaVuSans", 50);
  const std::uint32_t l = f.glyphForCharacter(U'l');
  BezierPath path;
  path.moveTo({10, 20});
  platform::appendBezierPathWithGlyph(path, l, f);
  const double advance = f.advancementForGlyph(l).x;
  EXPECT_NEAR(path.currentPoint().x, 10 + advance, 1e-9);
  EXPECT_EQ(path.currentPoint().y, 20);
  // The path holds the start, the outline moved to it, and the move on.
  const BezierPath placed = f.glyphOutline(l).transformed(platform::AffineTransform::translation(10, 20));
  ASSERT_EQ(path.elementCount(), placed.elementCount() + 2);
  for (int i = 0; i < placed.elementCount(); ++i)
    EXPECT_EQ(path.element(i + 1), placed.element(i)) << i;
}

// Placing a glyph through a transform gives, to the last bit, what placing
// it and transforming the path afterwards gives: glyphs with and without
// contours, glyph 0, into a fresh path and into one that has room already.
// Where the placing answers the path's bounds, they are bounds() to the
// last bit, and so are they carried through a further step. A placer made
// once for the font places every glyph as the call for each glyph does.
TEST_F(FontTest, GlyphsPlacedThroughATransformMatchTransformingAfterwards)
{
  using platform::AffineTransform;
  const Font f = font("DejaVuSans", 13);
  AffineTransform turned = AffineTransform::rotationByDegrees(30);
  turned.scaleBy(2, 0.5);
  const AffineTransform transforms[] = {AffineTransform(), AffineTransform::translation(12.25, -7.5), turned,
                                        AffineTransform::scaling(-1, 0.3)};
  const std::uint32_t glyphs[] = {f.glyphForCharacter(U'g'), f.glyphForCharacter(U'@'), f.glyphForCharacter(U' '), 0};
  const platform::Point origin{3.5, -2.25};
  const AffineTransform laterSteps[] = {AffineTransform::translation(-3.5, 2.25), AffineTransform::scaling(-2, 7),
                                        AffineTransform::translation(0, 0)};
  const platform::GlyphPlacer placer(f);
  int answered = 0;
  for (const AffineTransform& then : transforms) {
    for (std::uint32_t glyph : glyphs) {
      SCOPED_TRACE(glyph);
      BezierPath expected;
      expected.moveTo(origin);
      platform::appendBezierPathWithGlyph(expected, glyph, f);
      expected.transformUsing(then);
      BezierPath fresh;
      const std::optional<platform::PathExtent> extent =
          platform::appendBezierPathWithGlyph(fresh, glyph, f, origin, then);
      EXPECT_EQ(fresh, expected);
      BezierPath withRoom = BezierPath::withOvalInRect({0, 0, 40, 40});
      withRoom.removeAllPoints();
      platform::appendBezierPathWithGlyph(withRoom, glyph, f, origin, then);
      EXPECT_EQ(withRoom, expected);
      BezierPath held = expected;
      EXPECT_FALSE(platform::appendBezierPathWithGlyph(held, glyph, f, origin, then));
      // Placed and taken on through a page's transform in one pass: the
      // points of transforming afterwards; the answer tells of the path
      // before the page's transform.
      for (const AffineTransform& onPage : transforms) {
        BezierPath onto;
        const platform::PlacedGlyph placed =
            platform::appendBezierPathWithGlyph(onto, glyph, f, origin, then, onPage);
        EXPECT_EQ(onto, expected.transformed(onPage));
        EXPECT_EQ(placed.end, expected.currentPoint());
        BezierPath run;
        const platform::PlacedGlyph fromRun = placer.append(run, glyph, origin, then, onPage);
        EXPECT_EQ(run, onto);
        EXPECT_EQ(std::memcmp(run.elements().allPoints().data(), onto.elements().allPoints().data(),
                              onto.elements().allPoints().size_bytes()),
                  0);
        EXPECT_EQ(std::memcmp(&fromRun.end, &placed.end, sizeof fromRun.end), 0);
        EXPECT_EQ(fromRun.extent.has_value(), placed.extent.has_value());
        ASSERT_EQ(placed.extent.has_value(), extent.has_value());
        if (extent) {
          EXPECT_TRUE(sameBits(placed.extent->rect(), extent->rect()));
        }
      }
      if (!extent)
        continue;
      ++answered;
      EXPECT_TRUE(sameBits(extent->rect(), expected.bounds()));
      for (const AffineTransform& later : laterSteps) {
        const std::optional<platform::PathExtent> carried = extent->transformed(std::span(&later, 1));
        if (carried) {
          EXPECT_TRUE(sameBits(carried->rect(), expected.transformed(later).bounds()));
        }
      }
    }
  }
  // The upright transforms, for every glyph.
  EXPECT_GE(answered, 8);
}

// The catalogue keeps outlines and advances per face: one glyph number
// asked of faces in turn, of one family too, answers each face's own.
TEST_F(FontTest, EachFaceAnswersItsOwnGlyphForTheSameGlyphNumber)
{
  const Font faces[] = {font("DejaVuSans", 40), font("DejaVuSerif", 40), font("DejaVuSans-Bold", 40)};
  const std::uint32_t glyph = faces[0].glyphForCharacter(U'a');
  ASSERT_NE(glyph, 0u);
  std::vector<BezierPath> outlines;
  std::vector<double> advances;
  for (const Font& face : faces) {
    outlines.push_back(face.glyphOutline(glyph));
    advances.push_back(face.advancementForGlyph(glyph).x);
  }
  for (std::size_t a = 0; a < std::size(faces); ++a) {
    SCOPED_TRACE(faces[a].fontName());
    EXPECT_FALSE(outlines[a].isEmpty());
    for (std::size_t b = a + 1; b < std::size(faces); ++b)
      EXPECT_NE(outlines[a].elements(), outlines[b].elements()) << faces[b].fontName();
    // Asked again after the others, and at another size.
    EXPECT_EQ(faces[a].glyphOutline(glyph).elements(), outlines[a].elements());
    EXPECT_NEAR(faces[a].withSize(80).advancementForGlyph(glyph).x, 2 * advances[a], 1e-9);
  }
  EXPECT_GT(advances[2], advances[0]);
}

}  // namespace

namespace {

// A process of its own, as a command-line reader would be: no display, no
// platform chosen, no application object.
TEST(GuiApplication, ProcessWithoutDisplayGetsOffscreenFonts)
{
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        unsetenv("QT_QPA_PLATFORM");
        unsetenv("DISPLAY");
        unsetenv("WAYLAND_DISPLAY");
        const Font font = Font::systemFont(20);
        const bool drawn = !font.glyphOutline(font.glyphForCharacter(U'x')).isEmpty();
        const char* chosen = std::getenv("QT_QPA_PLATFORM");
        std::exit(drawn && chosen && std::string(chosen) == "offscreen" ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

}  // namespace
