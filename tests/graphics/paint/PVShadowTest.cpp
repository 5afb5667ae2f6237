/*
 * Checks how a shadow keeps unscaled values, scales them only for drawing, and holds its colour
 * either as a plain colour or as a counted entry in a colour table. The plain cases cover scaling,
 * construction from another shadow, equality and hashing. The colorway cases install a table in
 * the hub first, because a shadow built from a platform shadow looks there for its entry. They
 * then follow that entry's use count through copying, release, reacquisition and conversion. A
 * last test covers the steps of the soft edge shades.
 */
#include "graphics/paint/PVShadow.h"

#include "graphics/fixtures/ColorTableFixtures.h"
#include "graphics/fixtures/HubFixtures.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/paint/PVSoftEdgeInfo.h"
#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

namespace {

const platform::Color kGrey = platform::Color::calibratedWhite(0.2, 0.5);

// The shadow scale of a drawing at 100 dpi with factor 2.
constexpr double kShadowScale = 1.44;

class ShadowDrawing : public ::testing::Test {
protected:
  // Declared before the context, so the hub is built first and destroyed last, and is in place for
  // the whole life of the context.
  InstalledHub hub_{100};
  std::unique_ptr<platform::ImageContext> context_ = platform::ImageContext::create({20, 20});
};

TEST_F(ShadowDrawing, SetScalesOffsetAndBlurButReadersSeeUnscaledValues)
{
  PVShadow shadow({2, -2}, 3, kGrey, true);
  shadow.set(*context_, kShadowScale);
  ASSERT_TRUE(context_->shadow());
  // The scale multiplies both offset parts and the blur: 2 × 1.44 = 2.88 and 3 × 1.44 = 4.32. The
  // sign of the height is kept.
  EXPECT_DOUBLE_EQ(context_->shadow()->offset.width, 2.88);
  EXPECT_DOUBLE_EQ(context_->shadow()->offset.height, -2.88);
  EXPECT_DOUBLE_EQ(context_->shadow()->blurRadius, 4.32);
  EXPECT_EQ(context_->shadow()->color, kGrey);
  EXPECT_EQ(shadow.shadowOffset().width, 2);
  EXPECT_EQ(shadow.shadowOffset().height, -2);
  EXPECT_EQ(shadow.shadowBlurRadius(), 3);

  // Changes made after set() must reach the next scaled shadow, so no earlier scaled result may be
  // reused: 0.5 × 1.44 = 0.72.
  shadow.setShadowOffset({1, 1});
  shadow.setShadowBlurRadius(0.5);
  EXPECT_DOUBLE_EQ(shadow.scaledShadow(kShadowScale).offset.width, 1.44);
  EXPECT_DOUBLE_EQ(shadow.scaledShadow(kShadowScale).blurRadius, 0.72);
}

TEST(PVShadow, MadeFromAnotherShadowTakesItsUnscaledValues)
{
  InstalledHub hub(100);
  PVShadow original({2, -2}, 3, kGrey, true);
  PVShadow again(original, true);
  EXPECT_EQ(again, original);
  PVShadow fromPlatform(original.unscaledShadow(), true);
  EXPECT_EQ(fromPlatform, original);
  EXPECT_TRUE(original.hasSameValuesAs(original.unscaledShadow()));
  // The scaled shadow has offset 2.88 and blur 4.32 against the stored 2 and 3, so the comparison
  // works on unscaled values.
  EXPECT_FALSE(original.hasSameValuesAs(original.scaledShadow(kShadowScale)));
}

TEST(PVShadow, EqualityAndHashFollowTheValues)
{
  const PVShadow base({2, -2}, 3, kGrey, true);
  EXPECT_EQ(base, PVShadow({2, -2}, 3, kGrey, true));
  EXPECT_EQ(base.hash(), PVShadow({2, -2}, 3, kGrey, true).hash());

  // Each entry departs from the base in one value: height, width, blur, colour alpha, then the
  // plain-colour flag. An equality that skipped one of them would fail on that entry.
  const PVShadow different[] = {
      PVShadow({2, -1}, 3, kGrey, true),
      PVShadow({1, -2}, 3, kGrey, true),
      PVShadow({2, -2}, 4, kGrey, true),
      PVShadow({2, -2}, 3, platform::Color::calibratedWhite(0.2, 0.6), true),
      PVShadow({2, -2}, 3, kGrey, false),
  };
  for (const auto& d : different)
    EXPECT_FALSE(base == d);
  // Swapped offsets must not collide by construction of the hash.
  EXPECT_NE(PVShadow({1, 2}, 0, kGrey, true).hash(), PVShadow({2, 1}, 0, kGrey, true).hash());
}

// A colour table current in the installed hub, as while a document is active.
class ColorwayShadow : public ::testing::Test {
protected:
  // SetUp runs once all members are built, so table_ can be handed over here although it is
  // declared after hub_.
  void SetUp() override { hub_.hub().setCurrentColorwayManager(table_); }

  std::shared_ptr<PVColor> tableColor(const platform::Color& color) { return table_->pvColorForNSColor(color); }

  InstalledHub hub_{100};
  std::shared_ptr<PVColorwayManager> table_ = std::make_shared<PVColorwayManager>();
  const platform::Color red_ = platform::Color::calibratedRGB(1, 0, 0);
  const platform::Color blue_ = platform::Color::calibratedRGB(0, 0, 1);
};

TEST_F(ColorwayShadow, FollowsAColorwaySwitch)
{
  PVShadow shadow(platform::Shadow{{2, -2}, 3, red_}, false);
  auto color = shadow.pvShadowColor().pvColor();
  ASSERT_TRUE(color);
  // Compares pointers: the shadow must hold the table's own entry, since an equal copy would miss
  // later changes to it.
  EXPECT_EQ(color, tableColor(red_));
  // Gives the entry blue in colorway 1, then selects colorway 0, so the shadow still reads red
  // until the table itself switches.
  color->changeNSColor(blue_, 1);
  color->setColorway(0);

  EXPECT_EQ(shadow.scaledShadow(kShadowScale).color, red_);
  table_->setCurrentColorway(1);
  EXPECT_EQ(shadow.shadowColor(), blue_);
  EXPECT_EQ(shadow.scaledShadow(kShadowScale).color, blue_);
  EXPECT_EQ(shadow.unscaledShadow().color, blue_);
}

TEST_F(ColorwayShadow, CountsOnItsColorWhileItHoldsIt)
{
  PVShadow shadow(platform::Shadow{{1, 1}, 1, red_}, false);
  auto red = shadow.pvShadowColor().pvColor();
  EXPECT_EQ(red->numRefs(), 1);
  {
    // The copy counts as a second use of red. Assigning a blue shadow over it gives that use up,
    // taking red from 2 back to 1, and leaving the block ends the use of blue.
    PVShadow copy(shadow);
    EXPECT_EQ(red->numRefs(), 2);
    copy = PVShadow(platform::Shadow{{1, 1}, 1, blue_}, false);
    EXPECT_EQ(red->numRefs(), 1);
  }
  EXPECT_EQ(table_->numColorsInColorway(), 1);  // blue left with the copy

  // Deleting the graphic lets the colour leave the table; undoing it puts
  // the colour back.
  shadow.releaseResources();
  // A repeated release must not count twice, so the number of uses stops at 0.
  shadow.releaseResources();
  EXPECT_EQ(red->numRefs(), 0);
  // The local pointer keeps the colour object alive, so the table can still be asked about it
  // after its entry has gone.
  EXPECT_EQ(table_->indexForPVColor(*red), PVColorwayManager::kNotFound);
  shadow.reacquireResources();
  // Repeated for the same reason: the count returns to 1, not 2.
  shadow.reacquireResources();
  EXPECT_EQ(red->numRefs(), 1);
  EXPECT_EQ(table_->indexForPVColor(*red), 0);

  // Setting the colour it already holds never lets the colour leave.
  TableNotifications notifications(table_.get());
  // The count is 1 before and after, so it alone could not show a brief drop to 0. The
  // notifications would, because the table would have been resized on the way.
  shadow.setShadowColor(red_);
  EXPECT_EQ(red->numRefs(), 1);
  EXPECT_EQ(notifications.resized, 0);

  shadow.setShadowColor(blue_);
  EXPECT_EQ(red->numRefs(), 0);
  EXPECT_EQ(shadow.pvShadowColor().pvColor()->numRefs(), 1);
}

TEST_F(ColorwayShadow, ConvertsBetweenColorwayAndPlain)
{
  PVShadow shadow(platform::Shadow{{1, 1}, 1, red_}, false);
  auto red = shadow.pvShadowColor().pvColor();
  // Conversion keeps the visible colour but gives up the table entry, so red falls to 0 uses.
  shadow.convertToNonColorway();
  EXPECT_TRUE(shadow.isNonColorway());
  EXPECT_FALSE(shadow.pvShadowColor().isColorway());
  EXPECT_EQ(shadow.shadowColor(), red_);
  EXPECT_EQ(red->numRefs(), 0);
  shadow.releaseResources();  // plain: nothing to release
  // A plain shadow must not enter the released state, as it has no table use to take back later.
  EXPECT_FALSE(shadow.resourcesReleased());

  PVColorwayManager other;
  shadow.convertToColorwayWithColorwayManager(other);
  EXPECT_FALSE(shadow.isNonColorway());
  ASSERT_TRUE(shadow.pvShadowColor().isColorway());
  EXPECT_EQ(shadow.pvShadowColor().pvColor()->owner(), &other);
  EXPECT_EQ(shadow.pvShadowColor().pvColor()->numRefs(), 1);
  // The table is declared after the shadow and is thus destroyed first. Converting back ends the
  // shadow's use of an entry while its owner still exists.
  shadow.convertToNonColorway();  // before `other` goes
}

TEST_F(ColorwayShadow, EqualOnlyWithTheSameTableColor)
{
  PVShadow here(platform::Shadow{{2, -2}, 3, red_}, false);
  PVShadow sameColor(platform::Shadow{{2, -2}, 3, red_}, false);
  EXPECT_EQ(here, sameColor);
  EXPECT_EQ(here.hash(), sameColor.hash());

  PVColorwayManager otherTable;
  // Red here is an entry of a different table. Equality tells the entries apart, while
  // hasSameValuesAs compares the resulting platform values and finds them equal.
  PVShadow elsewhere({2, -2}, 3, PVColorValue(*otherTable.pvColorForNSColor(red_)), false);
  EXPECT_FALSE(here == elsewhere);
  EXPECT_TRUE(here.hasSameValuesAs(elsewhere.unscaledShadow()));
  EXPECT_FALSE(here == PVShadow(here, true));  // the plain colour of it
}

TEST(PVShadow, ColorwayShadowWithoutATableHoldsThePlainColor)
{
  InstalledHub hub(100);
  PVShadow shadow(platform::Shadow{{1, 1}, 1, kGrey}, false);
  // The flag asks for a table colour, but no table is current, so the shadow falls back to the
  // plain one.
  EXPECT_FALSE(shadow.pvShadowColor().isColorway());
  EXPECT_EQ(shadow.shadowColor(), kGrey);
}

TEST(PVSoftEdgeInfo, ShadesGrowWiderAndMoreOpaque)
{
  PVSoftEdgeInfo info;
  const platform::Color red = platform::Color::calibratedRGB(1, 0, 0);
  const double alphas[] = {0.05, 0.10, 0.15, 0.20};
  // Each shade adds 0.05 of alpha and 0.375 of width to the one before.
  const double widths[] = {0.375, 0.75, 1.125, 1.5};
  ASSERT_EQ(info.numShades(), 4);
  for (int shade = 0; shade < 4; ++shade) {
    const auto color = info.colorForShade(shade, red);
    EXPECT_DOUBLE_EQ(color.alphaComponent(), alphas[shade]) << shade;
    EXPECT_EQ(color.withAlphaComponent(1), red) << shade;
    EXPECT_DOUBLE_EQ(info.widthIncrementForShade(shade), widths[shade]) << shade;
  }
  // The total is the width of the last shade, not the sum of the four, which would be 3.75.
  EXPECT_DOUBLE_EQ(info.totalWidthIncrement(), 1.5);
}

}  // namespace
