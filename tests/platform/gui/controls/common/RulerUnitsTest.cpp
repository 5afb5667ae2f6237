// Ruler units: the built-in set, registering and replacing a unit, and units
// whose size or step cycles would make a ruler useless.

#include "platform/gui/controls/common/RulerUnits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace pellmark::testing {
namespace {

using platform::gui::RulerUnit;
using platform::gui::RulerUnits;

// Registers ruler units by name and checks which ones are kept. The registry is static and shared
// by the whole process, so TearDown puts the built-in set back after each test, even one that
// stopped at a failed assertion.
class RulerUnitsTest : public ::testing::Test {
protected:
  void TearDown() override { RulerUnits::resetToBuiltIns(); }
};

TEST_F(RulerUnitsTest, RegistersAndReplacesByName)
{
  EXPECT_FALSE(RulerUnits::unitNamed("Millimeters"));
  ASSERT_TRUE(RulerUnits::registerUnit({"Millimeters", "mm", 2.835, {5.0}, {0.2}}));
  auto millimetres = RulerUnits::unitNamed("Millimeters");
  ASSERT_TRUE(millimetres);
  EXPECT_EQ(millimetres->abbreviation, "mm");
  EXPECT_DOUBLE_EQ(millimetres->pointsPerUnit, 2.835);

  // Replacing a unit keeps its place: Points stays third in the list below, while the new
  // Millimeters goes to the end. Empty step cycles are accepted.
  ASSERT_TRUE(RulerUnits::registerUnit({"Points", "pts", 1.0, {}, {}}));
  EXPECT_EQ(RulerUnits::unitNamed("Points")->abbreviation, "pts");
  EXPECT_EQ(RulerUnits::names(),
            (std::vector<std::string>{"Inches", "Centimeters", "Points", "Millimeters"}));
}

TEST_F(RulerUnitsTest, RefusesUnitsARulerCannotUse)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Each row breaks one rule. A step of exactly 1 is refused in either cycle, as repeating it
  // would never change the size.
  const RulerUnit refused[] = {
      {"", "x", 1.0, {}, {}},
      {"Zero", "z", 0.0, {}, {}},
      {"NaN", "n", nan, {}, {}},
      {"Flat", "f", 1.0, {1.0}, {}},
      {"Down", "d", 1.0, {}, {1.0}},
      {"Negative", "g", 1.0, {}, {-0.5}},
  };
  for (const RulerUnit& unit : refused) {
    EXPECT_FALSE(RulerUnits::registerUnit(unit)) << unit.name;
    if (!unit.name.empty()) {
      // A refused unit must not be left in the registry either.
      EXPECT_FALSE(RulerUnits::unitNamed(unit.name)) << unit.name;
    }
  }
}

}  // namespace
}  // namespace pellmark::testing
