/*
 * Checks how a graphic stores its alpha, colours, gradient fill and shadow, and how an
 * AttributeRecord sums up the attributes of several graphics. The fixture installs one colour
 * table in the hub before a test body runs, so colours set on a graphic become shared table
 * entries, and numRefs shows how many users still count on them. Record tests either let graphics
 * report into a record or call its merge methods directly. The first merge of a group writes its
 * values; later merges compare with them and set mixedAttributes on a difference.
 */
#include "graphics/services/AttributeRecord.h"
#include "graphics/kinds/PVGraphic.h"

#include "graphics/fixtures/GradientFixtures.h"
#include "graphics/fixtures/GraphicFixtures.h"
#include "graphics/fixtures/HubFixtures.h"
#include "graphics/paint/PVColorwayManager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

const platform::Color kRed = platform::Color::deviceRGB(1, 0, 0);
const platform::Color kBlue = platform::Color::deviceRGB(0, 0, 1);
const double kNaN = std::numeric_limits<double>::quiet_NaN();

class GraphicAttributes : public ::testing::Test {
protected:
  // table_ is built by its member initializer before SetUp runs, so the hub already has a table
  // when a test makes its first graphic.
  void SetUp() override { hub_.hub().setCurrentColorwayManager(table_); }

  InstalledHub hub_;
  std::shared_ptr<PVColorwayManager> table_ = std::make_shared<PVColorwayManager>();
};

TEST_F(GraphicAttributes, AlphaOutsideZeroToOneIsStoredAsOne)
{
  auto graphic = TestRectGraphic::make({});
  // Values out of range are not clamped to the nearer end: -0.2 becomes 1, fully opaque, not 0.
  // Zero itself is in range and is kept, and NaN is stored as 1.
  const std::pair<double, double> cases[] = {{1.5, 1}, {-0.2, 1}, {0, 0}, {0.3, 0.3}, {kNaN, 1}};
  for (const auto& [given, stored] : cases) {
    graphic->setAlpha(given);
    EXPECT_EQ(graphic->alpha(), stored) << given;
  }
  // This setter goes through single precision. 0.1 has no exact binary form, so 0.1f widened to
  // double differs from the double 0.1, and the expected value has to take the same route.
  graphic->setAlphaAsNSNumber(0.1);
  EXPECT_EQ(graphic->alpha(), static_cast<double>(0.1f));
}

TEST_F(GraphicAttributes, ColourSettersCountOnTableColours)
{
  auto graphic = TestRectGraphic::make({});
  graphic->setStrokeColor(kRed);
  // Keeping the table colour here lets the test read its count after the graphic has let go of it.
  const std::shared_ptr<PVColor> red = graphic->pvStrokeColor()->pvColor();
  ASSERT_TRUE(red);
  EXPECT_TRUE(graphic->flags().stroked());
  EXPECT_EQ(red->numRefs(), 1);

  graphic->setStrokeColor(kRed);  // the same table colour again
  EXPECT_EQ(red->numRefs(), 1);
  EXPECT_EQ(table_->numColorsInColorway(), 1);

  // Clearing the colour also clears the stroked flag and gives back the one count, so red goes
  // from 1 to 0.
  graphic->setStrokeColor(std::nullopt);
  EXPECT_FALSE(graphic->flags().stroked());
  EXPECT_FALSE(graphic->strokeColor());
  EXPECT_EQ(red->numRefs(), 0);

  graphic->setFill(kBlue);
  EXPECT_EQ(graphic->fillType(), 1u);
  EXPECT_EQ(graphic->fillColor(), kBlue);
  EXPECT_EQ(graphic->pvFillColor()->pvColor()->numRefs(), 1);
}

TEST_F(GraphicAttributes, ConversionBetweenColorwayAndPlainColoursKeepsTheColours)
{
  auto graphic = TestRectGraphic::make({});
  graphic->setStrokeColor(kRed);
  graphic->setFill(kBlue);
  // The shadow uses the same red as the stroke, so both share one table entry.
  graphic->setShadow(platform::Shadow{{1, 1}, 1, kRed});
  const std::shared_ptr<PVColor> red = graphic->pvStrokeColor()->pvColor();
  EXPECT_EQ(red->numRefs(), 2);  // stroke and shadow

  // The conversion has to reach the shadow as well as the stroke: if either kept its table colour,
  // red would stay at 1 instead of falling from 2 to 0.
  graphic->convertToNonColorway();
  EXPECT_TRUE(graphic->isNonColorway());
  EXPECT_FALSE(graphic->pvStrokeColor()->isColorway());
  EXPECT_TRUE(graphic->shadow()->isNonColorway());
  EXPECT_EQ(red->numRefs(), 0);
  // Converting a graphic that is already plain must leave its colours as they are.
  graphic->convertToNonColorway();
  EXPECT_EQ(graphic->strokeColor(), kRed);
  EXPECT_EQ(graphic->fillColor(), kBlue);

  // This is a different table from the one in the hub, so the owner check proves that the
  // conversion uses its argument and not the current table. Stroke and shadow share a red entry
  // again, which gives the count of 2.
  auto other = std::make_shared<PVColorwayManager>();
  graphic->convertToColorwayWithColorwayManager(*other);
  EXPECT_FALSE(graphic->isNonColorway());
  ASSERT_TRUE(graphic->pvStrokeColor()->isColorway());
  EXPECT_EQ(graphic->pvStrokeColor()->pvColor()->owner(), other.get());
  EXPECT_EQ(graphic->pvStrokeColor()->pvColor()->numRefs(), 2);
  EXPECT_EQ(graphic->strokeColor(), kRed);
  EXPECT_EQ(graphic->fillColor(), kBlue);
}

TEST_F(GraphicAttributes, MatchingToAColourSpaceConvertsBothColours)
{
  auto graphic = TestRectGraphic::make({});
  // Set before the colours, so that they are stored as plain colours and not as table entries.
  graphic->setIsNonColorway(true);
  graphic->setStrokeColor(kRed);
  graphic->setFill(kBlue);
  const platform::ColorSpacePtr grey = platform::Color::deviceWhite(0).colorSpace();
  graphic->matchToColorSpace(grey, false);
  EXPECT_EQ(graphic->strokeColor()->colorSpace(), grey);
  EXPECT_EQ(graphic->fillColor()->colorSpace(), grey);
}

TEST_F(GraphicAttributes, TheSpecialFillFollowsResourcesConversionsAndColourSpaces)
{
  auto graphic = TestRectGraphic::make({0, 0, 10, 10});
  auto gradient = std::make_shared<PVGradientFill>(kRed, kBlue, platform::Point{0, 0}, platform::Point{10, 0},
                                                   PVGradientFill::kAxial, platform::ColorSpace::genericRGB(), false);
  graphic->setFill(gradient);
  // The table was empty until the gradient was set, so its first colour, red, sits at index 0.
  const std::shared_ptr<PVColor> red = table_->pvColorForIndex(0);
  ASSERT_TRUE(red);
  ASSERT_EQ(red->numRefs(), 1);

  std::shared_ptr<PVGraphic> kept = graphic;
  TestOwner owner;
  owner.addGraphic(graphic);
  // A deleted graphic gives back the counts its gradient holds, and undeleting takes them again:
  // red goes 1, 0, 1.
  graphic->deleteMe();
  EXPECT_EQ(red->numRefs(), 0);
  graphic->undeleteMe();
  EXPECT_EQ(red->numRefs(), 1);

  // The conversions change the gradient object in place, which is why the pointer made above sees
  // both of them.
  graphic->convertToNonColorway();
  EXPECT_TRUE(gradient->isNonColorway());
  EXPECT_EQ(red->numRefs(), 0);
  graphic->convertToColorwayWithColorwayManager(*table_);
  EXPECT_FALSE(gradient->isNonColorway());

  const platform::ColorSpacePtr grey = platform::ColorSpace::genericGray();
  // Matching, unlike the conversions, puts a new gradient in the graphic. Code that holds the
  // earlier pointer must ask for specialFill() again.
  graphic->matchToColorSpace(grey, false);
  auto matched = std::dynamic_pointer_cast<PVGradientFill>(graphic->specialFill());
  ASSERT_TRUE(matched);
  EXPECT_NE(matched, gradient);
  EXPECT_EQ(matched->colorSpace(), grey);
}

TEST(AttributeRecord, GradientFillsCompareByValue)
{
  InstalledHub hub;
  auto gradient = gradientWithStops({{0, 0.5, rgb(1, 0, 0)}, {1, 0.5, rgb(0, 0, 1)}});
  // A separate object with equal values, so a comparison by address would wrongly report a mix.
  auto sameValues = std::dynamic_pointer_cast<PVGradientFill>(gradient->copyMe());
  auto other = gradientWithStops({{0, 0.5, rgb(1, 0, 0)}, {1, 0.5, rgb(0, 1, 0)}});
  ASSERT_TRUE(gradient && sameValues && other);

  AttributeRecord record{};
  // The record is given a bare pointer and still holds this first one after the equal copy is
  // merged, so the gradient has to outlive the record's use.
  record.mergeFill(2, std::nullopt, gradient.get());
  record.mergeFill(2, std::nullopt, sameValues.get());
  EXPECT_FALSE(record.mixedAttributes);
  EXPECT_EQ(record.gradientFill, gradient.get());
  record.mergeFill(2, std::nullopt, other.get());
  EXPECT_TRUE(record.mixedAttributes);

  AttributeRecord colourThenGradient{};
  colourThenGradient.mergeFill(1, kRed, nullptr);
  colourThenGradient.mergeFill(2, std::nullopt, gradient.get());
  EXPECT_TRUE(colourThenGradient.mixedAttributes);
}

TEST_F(GraphicAttributes, ReportingOneGraphicNeverMixes)
{
  auto graphic = TestRectGraphic::make({});
  graphic->setBlendMode(3);
  graphic->setAlpha(0.5);
  graphic->setShadow(platform::Shadow{{2, 2}, 1, kRed});
  // Both reports go into one record. The test graphic allows shadow, blend mode and alpha, but
  // neither fill nor stroke.
  AttributeRecord record{};
  graphic->reportGroupableAttributes(record);
  graphic->reportOtherAttributes(record);
  EXPECT_FALSE(record.mixedAttributes);
  EXPECT_TRUE(record.hasShadow);
  EXPECT_EQ(record.shadow, graphic->shadow());
  EXPECT_EQ(record.blendMode, 3);
  EXPECT_EQ(record.alpha, 0.5);
  EXPECT_TRUE(record.allowsShadow && record.allowsBlendMode && record.allowsAlpha);
  EXPECT_FALSE(record.allowsFill || record.allowsStroke);
}

TEST_F(GraphicAttributes, GroupableAttributesMixOnAnyDifference)
{
  // The change is made to the second graphic while the first keeps its defaults. The "nothing" row
  // shows that two fresh graphics agree, so a mix in another row comes from its change.
  struct Case {
    const char* what;
    std::function<void(PVGraphic&)> change;
    bool mixed;
  };
  const Case cases[] = {
      {"nothing", [](PVGraphic&) {}, false},
      {"blend mode", [](PVGraphic& g) { g.setBlendMode(1); }, true},
      {"alpha", [](PVGraphic& g) { g.setAlpha(0.4); }, true},
      {"shadow added", [](PVGraphic& g) { g.setShadow(platform::Shadow{{1, 1}, 1, kRed}); }, true},
  };
  for (const Case& c : cases) {
    auto first = TestRectGraphic::make({});
    auto second = TestRectGraphic::make({});
    c.change(*second);
    AttributeRecord record{};
    first->reportGroupableAttributes(record);
    second->reportGroupableAttributes(record);
    EXPECT_EQ(record.mixedAttributes, c.mixed) << c.what;
  }

  // Shadows compare by value, not by the table colour object they hold.
  auto first = TestRectGraphic::make({});
  auto second = TestRectGraphic::make({});
  first->setShadow(platform::Shadow{{1, 1}, 1, kRed});
  // The second shadow now holds a plain red while the first holds a table entry, yet the values
  // are equal.
  second->setIsNonColorway(true);
  second->setShadow(platform::Shadow{{1, 1}, 1, kRed});
  AttributeRecord record{};
  first->reportGroupableAttributes(record);
  second->reportGroupableAttributes(record);
  EXPECT_FALSE(record.mixedAttributes);
  second->setShadow(platform::Shadow{{1, 2}, 1, kRed});
  second->reportGroupableAttributes(record);
  EXPECT_TRUE(record.mixedAttributes);
}

TEST(AttributeRecord, AlphaThatIsNotANumberAlwaysMixes)
{
  AttributeRecord record{};
  // The first merge writes without comparing, so nothing mixes yet. The second compares NaN with
  // NaN, which is unequal by the rules of floating point. setAlpha stores 1 for NaN, so the test
  // hands it to the record directly.
  record.mergeAlpha(kNaN);
  EXPECT_FALSE(record.mixedAttributes);
  record.mergeAlpha(kNaN);
  EXPECT_TRUE(record.mixedAttributes);
}

// The groups a path graphic reports: the first graphic writes each group,
// later ones only compare.
TEST(AttributeRecord, StrokeGroupsCompareTheirValuesOnlyWhenBothAreStroked)
{
  const std::string dash = "2 12 12";
  AttributeRecord record{};
  record.mergeCommonStroke(true, kRed, 2, dash, 1);
  record.mergeCommonStroke(true, kRed, 2, std::string("2 12 12"), 1);
  EXPECT_FALSE(record.mixedAttributes);
  EXPECT_EQ(record.lineDashName, dash);
  EXPECT_EQ(record.lineJoinStyle, 1u);

  struct Case {
    bool stroked;
    platform::Color color;
    double width;
    std::optional<std::string> dash;
    std::uint64_t join;
    bool mixed;
  };
  // Each row departs from the baseline (stroked, red, 2, dash, 1) in exactly one value, so a
  // comparison left out of the merge fails its own row.
  const Case cases[] = {
      {true, kBlue, 2, dash, 1, true},
      {true, kRed, 3, dash, 1, true},
      {true, kRed, 2, std::nullopt, 1, true},
      {true, kRed, 2, dash, 2, true},
      {false, kRed, 2, dash, 1, true},
  };
  for (const Case& c : cases) {
    AttributeRecord r{};
    r.mergeCommonStroke(true, kRed, 2, dash, 1);
    r.mergeCommonStroke(c.stroked, c.color, c.width, c.dash, c.join);
    EXPECT_EQ(r.mixedAttributes, c.mixed);
  }

  AttributeRecord unstroked{};
  // Colour, width, dash and join all differ here, but without a stroke they are neither compared
  // nor recorded.
  unstroked.mergeCommonStroke(false, kRed, 2, dash, 1);
  unstroked.mergeCommonStroke(false, kBlue, 9, std::nullopt, 0);
  EXPECT_FALSE(unstroked.mixedAttributes);
  EXPECT_FALSE(unstroked.strokeColor);
}

TEST(AttributeRecord, FillOpenStrokeAndSoftEdgeGroupsMixOnDifferences)
{
  AttributeRecord fill{};
  fill.mergeFill(1, kRed, nullptr);
  fill.mergeFill(1, platform::Color::deviceRGB(1, 0, 0), nullptr);
  EXPECT_FALSE(fill.mixedAttributes);
  fill.mergeFill(0, std::nullopt, nullptr);
  EXPECT_TRUE(fill.mixedAttributes);

  AttributeRecord none{};
  none.mergeFill(0, kRed, nullptr);
  EXPECT_FALSE(none.fillColor);  // a colour counts only for fill type 1

  AttributeRecord open{};
  open.mergeOpenStroke(1, std::string("Arrow"), std::nullopt);
  open.mergeOpenStroke(1, std::string("Arrow"), std::nullopt);
  EXPECT_FALSE(open.mixedAttributes);
  EXPECT_EQ(open.startArrowName, "Arrow");
  // Two missing names count as equal, but a name against a missing one is a difference.
  open.mergeOpenStroke(1, std::string("Arrow"), std::string("Dot"));
  EXPECT_TRUE(open.mixedAttributes);

  AttributeRecord soft{};
  soft.mergeSoftEdges(true);
  soft.mergeSoftEdges(true);
  EXPECT_FALSE(soft.mixedAttributes);
  soft.mergeSoftEdges(false);
  EXPECT_TRUE(soft.mixedAttributes);
  EXPECT_TRUE(soft.isSet.softEdgesAttributes());
  EXPECT_FALSE(soft.isSet.fillAttributes());
}

TEST(AttributeRecord, SetBitsHaveTheirPlacesFromTheLowBit)
{
  // Merging a group marks it as set even when it brings only zeros, false or null. Seven groups
  // give the seven low bits, 0x7f.
  AttributeRecord record{};
  record.mergeFill(0, std::nullopt, nullptr);
  record.mergeCommonStroke(false, std::nullopt, 0, std::nullopt, 0);
  record.mergeOpenStroke(0, std::nullopt, std::nullopt);
  record.mergeShadow(false, nullptr);
  record.mergeSoftEdges(false);
  record.mergeBlendMode(0);
  record.mergeAlpha(1);
  EXPECT_EQ(record.isSet.word, 0x7fu);
}

}  // namespace
