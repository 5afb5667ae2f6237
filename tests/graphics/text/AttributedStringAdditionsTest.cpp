/*
 * Checks that convertColorAttributesFromColorway replaces the foreground, stroke and shadow
 * colours of an attributed string with their counterparts in another colorway, and leaves the rest
 * as it was. Each test fills a ColorTable, converts a string in place from colorway 0 and compares
 * the whole result with a string built separately. The comparison therefore also catches a lost
 * font, kern or shadow offset. The edge cases are neighbouring runs whose colours chain, a missing
 * table, a colorway out of range, an empty string and a live text storage.
 */
#include "graphics/text/AttributedStringAdditions.h"

#include "graphics/paint/PVColorwayManager.h"

#include "support/TestFonts.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using platform::AttributedString;
using platform::Color;
using platform::Font;
using platform::TextAttributes;
using platform::TextShadow;

namespace {

const Color red = Color::deviceRGB(1, 0, 0);
const Color green = Color::deviceRGB(0, 1, 0);
const Color blue = Color::deviceRGB(0, 0, 1);
const Color yellow = Color::deviceRGB(1, 1, 0);
// In neither colorway of the table, so a conversion must leave it alone.
const Color purple = Color::deviceRGB(0.5, 0, 0.5);

// A colour table with the colours (colorway 0 → 1) red → green, blue →
// yellow and green → blue.
class ColorTable {
public:
  ColorTable() : table_(std::make_shared<PVColorwayManager>())
  {
    add(red, green);
    add(blue, yellow);
    // Green is the result for red and also a source of its own, so a red run converted twice would
    // end up blue and be noticed.
    add(green, blue);
  }

  PVColorwayManager& table() { return *table_; }

private:
  void add(const Color& first, const Color& second)
  {
    std::shared_ptr<PVColor> color = table_->pvColorForNSColor(first);
    color->incrementRef();
    color->changeNSColor(second, 1);
    // Leaves the colour on colorway 0, the one the tests convert from.
    color->setColorway(0);
  }

  std::shared_ptr<PVColorwayManager> table_;
};

TextAttributes withColors(std::optional<Color> foreground, std::optional<Color> stroke = {})
{
  TextAttributes attributes;
  attributes.foregroundColor = std::move(foreground);
  attributes.strokeColor = std::move(stroke);
  return attributes;
}

TextAttributes withShadow(std::optional<Color> color)
{
  TextAttributes attributes;
  attributes.shadow = TextShadow{{3, -3}, 2, std::move(color)};
  return attributes;
}

class AttributedStringAdditionsTest : public ::testing::Test {
protected:
  void SetUp() override { testfonts::registerTestFonts(); }
};

TEST_F(AttributedStringAdditionsTest, ConvertsTheColoursTheTableHasInTheFirstColorway)
{
  TextAttributes dressed = withColors(red);
  dressed.font = Font::named("DejaVuSans", 24);
  dressed.strokeWidth = -3;
  dressed.kern = 1.5;
  dressed.unsubstitutedFontName = "Chosen-Font";
  // Copied when everything but the expected foreground is set, so before and after differ in that
  // one attribute.
  TextAttributes dressedConverted = dressed;
  TextAttributes kerned;
  kerned.kern = 2;
  dressedConverted.foregroundColor = green;

  const struct {
    const char* name;
    TextAttributes before;
    TextAttributes after;
  } cases[] = {
      {"foreground", withColors(red), withColors(green)},
      {"stroke converted beside a foreground the table lacks", withColors(purple, blue), withColors(purple, yellow)},
      {"a colour only of the target colorway", withColors(yellow), withColors(yellow)},
      {"same components in another space", withColors(Color::calibratedRGB(1, 0, 0)),
       withColors(Color::calibratedRGB(1, 0, 0))},
      {"shadow colour, offset and blur kept", withShadow(red), withShadow(green)},
      {"shadow in the default colour", withShadow(std::nullopt), withShadow(std::nullopt)},
      {"no colours", kerned, kerned},
      {"other attributes kept", dressed, dressedConverted},
  };
  // Yellow stands in the table only as blue's counterpart in colorway 1, so a lookup from colorway
  // 0 must not find it. Calibrated red has the components of device red but must not match it.
  ColorTable table;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    AttributedString string("text", c.before);
    convertColorAttributesFromColorway(string, &table.table(), 0, 1);
    EXPECT_EQ(string, AttributedString("text", c.after));
  }
}

TEST_F(AttributedStringAdditionsTest, EachRunIsConvertedOnceFromItsOwnColours)
{
  ColorTable table;
  // Red becomes green, as the next run already is: the merged run must not
  // be converted again (green → blue) for its first part.
  AttributedString string("ab", withColors(red));
  // Location 1, length 1: only the "b" turns green, which gives two runs, red then green.
  string.addAttributes(withColors(green), {1, 1});
  convertColorAttributesFromColorway(string, &table.table(), 0, 1);

  AttributedString expected("ab", withColors(green));
  expected.addAttributes(withColors(blue), {1, 1});
  EXPECT_EQ(string, expected);
}

TEST_F(AttributedStringAdditionsTest, ChangesNothingWithoutATableColorwayOrText)
{
  ColorTable table;
  {
    AttributedString string("x", withColors(red));
    convertColorAttributesFromColorway(string, nullptr, 0, 1);
    EXPECT_EQ(string, AttributedString("x", withColors(red)));
  }
  // The nearest indices outside the range: one below the first, and the count itself, as indices
  // start at 0.
  for (std::int64_t to : {std::int64_t{-1}, table.table().numColorways()}) {
    SCOPED_TRACE(to);
    AttributedString string("x", withColors(red));
    convertColorAttributesFromColorway(string, &table.table(), 0, to);
    EXPECT_EQ(string, AttributedString("x", withColors(red)));
  }
  AttributedString empty;
  convertColorAttributesFromColorway(empty, &table.table(), 0, 1);
  EXPECT_EQ(empty, AttributedString());
}

TEST_F(AttributedStringAdditionsTest, ConvertsTheEditorsStorageSoThatItIsLaidOutAgain)
{
  ColorTable table;
  platform::TextStorage storage(AttributedString("ab", withColors(red, blue)));
  // Read after the storage has its text, so that only the conversion can account for a higher
  // count.
  const std::uint64_t before = storage.changeCount();
  convertColorAttributesFromColorway(storage, &table.table(), 0, 1);
  EXPECT_EQ(storage.attributedString(), AttributedString("ab", withColors(green, yellow)));
  EXPECT_GT(storage.changeCount(), before);
}

}  // namespace
