/*
 * Checks the drawing switches and the shadow scale that PVDrawingContext keeps behind static
 * functions, and the PVDrawOptions made from them. One table pairs each switch's getter and setter
 * with its option, and the tests loop over it. The state outlives a test, so the tests set or
 * reset what they rely on, and they install a hub with a known screen resolution before they read
 * the shadow scale.
 */
#include "graphics/display/PVDrawingContext.h"

#include "graphics/fixtures/HubFixtures.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

struct Switch {
  const char* name;
  std::function<bool()> get;
  std::function<void(bool)> set;
  // The member that must follow this switch, read in a loop as options.*option.
  bool PVDrawOptions::*option;
};

const Switch kSwitches[] = {
    {"suppressShadows", PVDrawingContext::suppressShadows, PVDrawingContext::setSuppressShadows,
     &PVDrawOptions::suppressShadows},
    {"suppressHilite", PVDrawingContext::suppressHilite, PVDrawingContext::setSuppressHilite,
     &PVDrawOptions::suppressHilite},
    {"suppressPageBounds", PVDrawingContext::suppressPageBounds, PVDrawingContext::setSuppressPageBounds,
     &PVDrawOptions::suppressPageBounds},
    {"suppressBackground", PVDrawingContext::suppressBackground, PVDrawingContext::setSuppressBackground,
     &PVDrawOptions::suppressBackground},
    {"selectedOnly", PVDrawingContext::selectedOnly, PVDrawingContext::setSelectedOnly, &PVDrawOptions::selectedOnly},
    {"drawingToPDF", PVDrawingContext::drawingToPDF, PVDrawingContext::setDrawingToPDF, &PVDrawOptions::drawingToPDF},
    {"drawingToBitmap", PVDrawingContext::drawingToBitmap, PVDrawingContext::setDrawingToBitmap,
     &PVDrawOptions::drawingToBitmap},
};

TEST(PVDrawingContext, ShadowScaleIsScreenPointsTimesTheFactor)
{
  struct Case {
    double dpi, factor, expected;
  };
  // The scale is 72 / dpi × factor: 72 / 100 × 2 = 1.44 and 72 / 144 × 1 = 0.5. A factor of 0
  // gives 0.
  const Case cases[] = {{100, 2, 1.44}, {72, 1, 1}, {144, 1, 0.5}, {100, 0, 0}};
  for (const auto& c : cases) {
    InstalledHub hub(c.dpi);
    PVDrawingContext::setShadowScaleFactor(c.factor);
    EXPECT_DOUBLE_EQ(PVDrawingContext::shadowScale(), c.expected) << c.dpi << " dpi, factor " << c.factor;
  }
}

TEST(PVDrawingContext, ResetSwitchesEverySwitchOffAndKeepsTheShadowScale)
{
  InstalledHub hub(100);
  PVDrawingContext::setShadowScaleFactor(2);
  for (const auto& s : kSwitches) {
    s.set(true);
    EXPECT_TRUE(s.get()) << s.name;
  }
  // Each switch is its own: setting one sets no other.
  PVDrawingContext::resetContext();
  // The inner loop tells switches apart by address, so both loops must go over the same table by
  // reference.
  for (const auto& s : kSwitches) {
    s.set(true);
    for (const auto& other : kSwitches)
      EXPECT_EQ(other.get(), &other == &s) << s.name << " set, " << other.name << " read";
    s.set(false);
  }

  for (const auto& s : kSwitches)
    s.set(true);
  PVDrawingContext::resetContext();
  for (const auto& s : kSwitches)
    EXPECT_FALSE(s.get()) << s.name;
  EXPECT_DOUBLE_EQ(PVDrawingContext::shadowScale(), 1.44);
}

TEST(PVDrawingContext, CurrentOptionsCarryEachSwitchToItsOwnOption)
{
  InstalledHub hub(100);
  PVDrawingContext::resetContext();
  PVDrawingContext::setShadowScaleFactor(2);
  EXPECT_EQ(PVDrawingContext::currentOptions(), (PVDrawOptions{.shadowScale = 1.44}));
  for (const auto& s : kSwitches) {
    s.set(true);
    // Taken while the switch is on and checked once it is off again: the options are a snapshot.
    const PVDrawOptions options = PVDrawingContext::currentOptions();
    s.set(false);
    for (const auto& other : kSwitches)
      EXPECT_EQ(options.*other.option, &other == &s) << s.name << " set, " << other.name << " read";
    EXPECT_DOUBLE_EQ(options.shadowScale, 1.44) << s.name;
  }
  // The factor is shared state and would otherwise stay at 2 after this test.
  PVDrawingContext::setShadowScaleFactor(0);
}

}  // namespace
