/*
 * Checks a single table colour, the value type that wraps either a plain colour or a table colour,
 * and the free colour functions. A table colour keeps one colour per colorway and shows the active
 * one, so most tests edit one colorway and then look at both the stored list and the shown colour.
 * Editing also switches the active colorway, which is why setups call setColorway or
 * setCurrentColorway before they compare.
 */
#include "graphics/paint/ColorAdditions.h"
#include "graphics/paint/PVColor.h"
#include "graphics/paint/PVColorValue.h"
#include "graphics/paint/PVColorwayManager.h"

#include "graphics/fixtures/ColorTableFixtures.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using platform::Color;
using platform::ColorSpace;
using platform::ColorSpaceModel;

namespace {

// A table whose colour has a different colour in each colorway (i/10 grey
// in colorway i), with one user counted on it.
struct ColorWithColorways {
  PVColorwayManager table;
  std::shared_ptr<PVColor> color;

  ColorWithColorways()
  {
    color = table.pvColorForNSColor(Color::calibratedRGB(0.0, 0.5, 1.0));
    color->incrementRef();
    // Colorways 1 to 3 get red 0.1, 0.2 and 0.3 with the same green and blue, so together with the
    // first colour all four differ and a mix-up between colorways shows.
    for (std::int64_t i = 1; i < table.numColorways(); ++i)
      color->changeNSColor(Color::calibratedRGB(0.1 * static_cast<double>(i), 0.2, 0.3), i);
    // Each changeNSColor made its own colorway active, so the loop ends on 3; this goes back to
    // the table's current one.
    color->setColorway(0);
  }
};

}  // namespace

TEST(PVColor, ChangeNSColorChangesOnlyThatColorwayAndMakesItActive)
{
  ColorWithColorways f;
  // A copy, so that the edit below cannot change what the other colorways are compared with.
  const std::vector<Color> before = f.color->colorwayColors();
  const Color edited = Color::deviceCMYK(0.1, 0.2, 0.3, 0.4);
  f.color->changeNSColor(edited, 2);

  EXPECT_EQ(f.color->activeColorway(), 2);
  EXPECT_EQ(f.color->nsColor(), edited);
  for (std::int64_t i : {0, 1, 3})
    EXPECT_EQ(f.color->nsColorForColorway(i), before[static_cast<std::size_t>(i)]);

  // Four colorways have the indices 0 to 3. An edit past them is dropped whole: it neither stores
  // the colour nor moves the active colorway.
  f.color->changeNSColor(Color::white(), 4);  // no such colorway
  EXPECT_EQ(f.color->colorwayColors()[2], edited);
  EXPECT_EQ(f.color->activeColorway(), 2);
}

TEST(PVColor, MatchToColorSpaceIsUndoneAndRedoneAsOneStepKeepingTheActiveColorway)
{
  ColorWithColorways f;
  std::shared_ptr<PVColor> second = f.table.pvColorForNSColor(Color::deviceRGB(1, 1, 0));
  // A colorway other than 0, so that an undo or redo which reset the active colorway would be
  // noticed.
  f.table.setCurrentColorway(2);
  const std::vector<Color> firstBefore = f.color->colorwayColors();
  const std::vector<Color> secondBefore = second->colorwayColors();

  FakeUndoRecorder undoer;
  f.table.matchToColorSpace(ColorSpace::genericCMYK(), undoer);
  const std::vector<Color> firstMatched = f.color->colorwayColors();
  for (const Color& c : firstMatched)
    EXPECT_EQ(c.colorSpaceModel(), ColorSpaceModel::CMYK);
  // One entry per colour in the table, in table order, each covering all four colorways of its
  // colour.
  ASSERT_EQ(undoer.entries.size(), 2u);
  EXPECT_EQ(undoer.entries[0].target, f.color.get());

  undoer.undoAll();
  EXPECT_EQ(f.color->colorwayColors(), firstBefore);
  EXPECT_EQ(second->colorwayColors(), secondBefore);
  EXPECT_EQ(f.color->activeColorway(), 2);
  EXPECT_EQ(f.color->nsColor(), firstBefore[2]);

  undoer.redoAll();
  EXPECT_EQ(f.color->colorwayColors(), firstMatched);
  EXPECT_EQ(f.color->activeColorway(), 2);
}

TEST(PVColor, AssignColorSpaceKeepsComponentsAndSkipsOtherModels)
{
  PVColorwayManager table;
  std::shared_ptr<PVColor> color = table.pvColorForNSColor(Color::deviceRGB(0.25, 0.5, 0.75));
  // Colorway 1 now holds a grey, which has no RGB components to carry over, so assigning an RGB
  // space has to leave it alone.
  color->changeNSColor(Color::deviceWhite(0.5), 1);
  color->setColorway(0);

  color->assignColorSpace(ColorSpace::genericRGB());

  const Color& rgb = color->nsColorForColorway(0);
  EXPECT_EQ(rgb.colorSpace()->kind(), ColorSpace::Kind::GenericRGB);
  EXPECT_EQ(std::vector(rgb.components().begin(), rgb.components().end()), (std::vector{0.25, 0.5, 0.75, 1.0}));
  EXPECT_EQ(color->nsColorForColorway(1), Color::deviceWhite(0.5));
  // The shown colour has to follow the stored one; a shown colour kept from before the assignment
  // would still be in device RGB.
  EXPECT_EQ(color->nsColor(), rgb);
}

TEST(PVColor, PropertyListReadsExactlyTheOwnersColorways)
{
  ColorWithColorways f;
  const platform::PlistDictionary stored = f.color->propertyListRepresentation();
  const std::vector<Color>& colors = f.color->colorwayColors();

  std::shared_ptr<PVColor> same = PVColor::fromPropertyListRepresentation(stored, nullptr, 4);
  ASSERT_TRUE(same);
  EXPECT_EQ(same->colorwayColors(), colors);
  // Uses are not stored: the source colour has one user, while the colour read starts at none.
  EXPECT_EQ(same->numRefs(), 0);
  EXPECT_EQ(same->activeColorway(), 0);

  std::shared_ptr<PVColor> padded = PVColor::fromPropertyListRepresentation(stored, nullptr, 6);
  ASSERT_TRUE(padded);
  // Four colours are stored and six asked for, so the last one fills colorways 4 and 5.
  EXPECT_EQ(padded->colorwayColors(), (std::vector{colors[0], colors[1], colors[2], colors[3], colors[3], colors[3]}));

  std::shared_ptr<PVColor> cut = PVColor::fromPropertyListRepresentation(stored, nullptr, 2);
  ASSERT_TRUE(cut);
  EXPECT_EQ(cut->colorwayColors(), (std::vector{colors[0], colors[1]}));
}

TEST(PVColorValue, PlainColoursAreNotCountedAndTableColoursAre)
{
  PVColorwayManager table;
  const Color red = Color::deviceRGB(1, 0, 0);
  const PVColorValue plain(red);
  plain.incrementRef();
  plain.decrementRef();
  // One more release than uses: on a plain colour, counting has no effect in either direction.
  plain.decrementRef();
  EXPECT_FALSE(plain.isColorway());
  EXPECT_EQ(plain.nsColor(), red);
  EXPECT_EQ(plain.nsColorConsideringOveride(), red);
  EXPECT_EQ(plain.pvColor(), nullptr);

  std::shared_ptr<PVColor> tableRed = table.pvColorForNSColor(red);
  const PVColorValue colorway(*tableRed);
  const PVColorValue copy = colorway;
  copy.incrementRef();
  colorway.incrementRef();
  EXPECT_TRUE(colorway.isColorway());
  // One use was counted through the copy and one through the original, and both reach the same
  // table colour.
  EXPECT_EQ(tableRed->numRefs(), 2);
  EXPECT_EQ(copy.pvColor(), tableRed);
  EXPECT_EQ(copy, colorway);
  EXPECT_NE(plain, colorway);  // the same colour, but not the same kind
  EXPECT_EQ(plain, PVColorValue(Color::deviceRGB(1, 0, 0)));

  // Editing the table colour shows through every value holding it.
  tableRed->changeNSColor(Color::white(), 0);
  EXPECT_EQ(copy.nsColor(), Color::white());
  tableRed->setOverrideColor(Color::black());
  tableRed->setUsesOverrideColor(true);
  // The override shows only through the call that considers it; nsColor keeps giving the colour of
  // the active colorway.
  EXPECT_EQ(colorway.nsColorConsideringOveride(), Color::black());
  EXPECT_EQ(colorway.nsColor(), Color::white());
}

TEST(ColorAdditions, ContrastingUIColorIsBlackOnlyAboveHalfWhite)
{
  struct Case {
    const char* name;
    Color color;
    Color expected;
  };
  // The threshold itself belongs to the dark side: white 0.5 gets white on it, 0.51 gets black.
  // The RGB and CMYK rows show that colours of other models are judged as well.
  const std::vector<Case> cases = {
      {"white", Color::calibratedWhite(1), Color::black()},
      {"exactly half white", Color::calibratedWhite(0.5), Color::white()},
      {"just above half", Color::deviceWhite(0.51), Color::black()},
      {"black", Color::black(), Color::white()},
      {"light yellow in RGB", Color::deviceRGB(1, 1, 0.6), Color::black()},
      {"dark blue in CMYK", Color::deviceCMYK(1, 1, 0, 0.5), Color::white()},
  };
  for (const Case& c : cases)
    EXPECT_EQ(contrastingUIColor(c.color), c.expected) << c.name;
}

TEST(ColorAdditions, AssignColorSpaceNeedsTheSameModel)
{
  const Color rgb = Color::deviceRGB(0.1, 0.2, 0.3, 0.4);
  EXPECT_EQ(assignColorSpace(rgb, ColorSpace::deviceRGB()), rgb);
  std::optional<Color> calibrated = assignColorSpace(rgb, ColorSpace::calibratedRGB());
  ASSERT_TRUE(calibrated);
  EXPECT_EQ(calibrated->colorSpace()->kind(), ColorSpace::Kind::CalibratedRGB);
  // The components are relabelled, not converted, and the alpha of 0.4 stays with them. A space of
  // another model, or none, gives no colour.
  EXPECT_TRUE(std::ranges::equal(calibrated->components(), rgb.components()));
  EXPECT_FALSE(assignColorSpace(rgb, ColorSpace::genericCMYK()));
  EXPECT_FALSE(assignColorSpace(rgb, nullptr));
}
