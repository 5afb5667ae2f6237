/*
 * Checks that a shadow keeps the values it was given while handing scaled ones to the drawing
 * context, and that equality and hash depend on those values. The scale comes from shared state:
 * the installed hub's screen resolution and the factor set on PVDrawingContext, so both are put in
 * place before a scaled value is read. The last test covers the shades of a soft edge.
 */
#include "graphics/PVShadow.h"

#include "HubFixtures.h"
#include "graphics/PVDrawingContext.h"
#include "graphics/PVSoftEdgeInfo.h"
#include "platform/ImageContext.h"

#include <gtest/gtest.h>

namespace {

const platform::Color kGrey = platform::Color::calibratedWhite(0.2, 0.5);

// Draws with a shadow scale of 1.44 (100 dpi, factor 2).
class ShadowDrawing : public ::testing::Test {
protected:
  void SetUp() override { PVDrawingContext::setShadowScaleFactor(2); }

  // Built with the fixture, so the hub is installed before SetUp and the test body run.
  InstalledHub hub_{100};
  std::unique_ptr<platform::ImageContext> context_ = platform::ImageContext::create({20, 20});
};

TEST_F(ShadowDrawing, SetScalesOffsetAndBlurButReadersSeeUnscaledValues)
{
  PVShadow shadow({2, -2}, 3, kGrey, true);
  {
    // set() takes no context and writes to the current one, so context_ must be made current
    // first.
    platform::GraphicsContext::CurrentScope scope(*context_);
    shadow.set();
  }
  ASSERT_TRUE(context_->shadow());
  // 2 × 1.44 = 2.88 and 3 × 1.44 = 4.32, while the readers below still return 2 and 3.
  EXPECT_DOUBLE_EQ(context_->shadow()->offset.width, 2.88);
  EXPECT_DOUBLE_EQ(context_->shadow()->offset.height, -2.88);
  EXPECT_DOUBLE_EQ(context_->shadow()->blurRadius, 4.32);
  EXPECT_EQ(context_->shadow()->color, kGrey);
  EXPECT_EQ(shadow.shadowOffset().width, 2);
  EXPECT_EQ(shadow.shadowOffset().height, -2);
  EXPECT_EQ(shadow.shadowBlurRadius(), 3);

  shadow.setShadowOffset({1, 1});
  shadow.setShadowBlurRadius(0.5);
  EXPECT_DOUBLE_EQ(shadow.scaledShadow().offset.width, 1.44);
  EXPECT_DOUBLE_EQ(shadow.scaledShadow().blurRadius, 0.72);
}

TEST_F(ShadowDrawing, SetWithoutACurrentContextDoesNothing)
{
  PVShadow({2, -2}, 3, kGrey, true).set();
  EXPECT_FALSE(context_->shadow());
}

TEST(PVShadow, MadeFromAnotherShadowTakesItsUnscaledValues)
{
  InstalledHub hub(100);
  // A scale other than 1 is needed here, or the scaled shadow would equal the unscaled one and the
  // last check would fail.
  PVDrawingContext::setShadowScaleFactor(2);
  PVShadow original({2, -2}, 3, kGrey, true);
  PVShadow again(original, true);
  EXPECT_EQ(again, original);
  PVShadow fromPlatform(original.unscaledShadow(), true);
  EXPECT_EQ(fromPlatform, original);
  EXPECT_TRUE(original.hasSameValuesAs(original.unscaledShadow()));
  EXPECT_FALSE(original.hasSameValuesAs(original.scaledShadow()));
}

TEST(PVShadow, EqualityAndHashFollowTheValues)
{
  const PVShadow base({2, -2}, 3, kGrey, true);
  EXPECT_EQ(base, PVShadow({2, -2}, 3, kGrey, true));
  EXPECT_EQ(base.hash(), PVShadow({2, -2}, 3, kGrey, true).hash());

  // Each entry differs from base in one value: height, width, blur, colour alpha, then the flag.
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

TEST(PVSoftEdgeInfo, ShadesGrowWiderAndMoreOpaque)
{
  PVSoftEdgeInfo info;
  const platform::Color red = platform::Color::calibratedRGB(1, 0, 0);
  const double alphas[] = {0.05, 0.10, 0.15, 0.20};
  const double widths[] = {0.375, 0.75, 1.125, 1.5};
  ASSERT_EQ(info.numShades(), 4);
  for (int shade = 0; shade < 4; ++shade) {
    const auto color = info.colorForShade(shade, red);
    EXPECT_DOUBLE_EQ(color.alphaComponent(), alphas[shade]) << shade;
    EXPECT_EQ(color.withAlphaComponent(1), red) << shade;
    EXPECT_DOUBLE_EQ(info.widthIncrementForShade(shade), widths[shade]) << shade;
  }
  // The total is the widest shade's increment, 1.5, and not the sum of the four, 3.75.
  EXPECT_DOUBLE_EQ(info.totalWidthIncrement(), 1.5);
}

}  // namespace
