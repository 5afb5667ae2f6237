// The preference transformers, reached by name as the controls reach them.
#include "app/launch/PVPreferenceTransformers.h"

#include "geometry/KeyedArchiving.h"
#include "platform/system/UserDefaults.h"

#include <gtest/gtest.h>

using platform::TransformableValue;
using platform::ValueTransformerRegistry;

namespace {

// Each test gets the transformers registered afresh by name in a registry shared by the whole
// process. TearDown empties that registry, so no transformer bound to one test's `defaults` is
// still reachable after the test is over.
class PreferenceTransformersTest : public ::testing::Test {
protected:
  void SetUp() override { registerPreferenceTransformers(defaults); }
  void TearDown() override { ValueTransformerRegistry::removeAll(); }

  // The reference stays good after the local pointer is gone because the registry goes on holding
  // the transformer until TearDown.
  static const platform::ValueTransformer& named(const char* name)
  {
    auto transformer = ValueTransformerRegistry::valueTransformer(name);
    EXPECT_NE(transformer, nullptr) << name;
    return *transformer;
  }

  // Registration hands this object to the transformers, so a size a test stores here is what the
  // window size halves read.
  platform::UserDefaults defaults{""};
};

// Where there is no number, the fallback of -1 makes the caller's comparison fail as well, since
// no expected value in these tests is negative.
double number(const TransformableValue& value)
{
  auto result = platform::transformableNumber(value);
  EXPECT_TRUE(result.has_value());
  return result.value_or(-1);
}

TEST_F(PreferenceTransformersTest, NumbersConvertBothWays)
{
  struct Case {
    const char* name;
    TransformableValue stored;
    double shown;
    TransformableValue typed;
    double storedBack;
  };
  // Each row checks both directions with separate inputs: a stored 0.7 shows as 70, and a typed 50
  // is stored as 0.5. The integer row shows that whole numbers are accepted beside doubles.
  const Case cases[] = {
      {kFractionToPercentageTransformer, 0.7, 70, 50.0, 0.5},
      {kFractionToPercentageTransformer, std::int64_t{1}, 100, std::int64_t{25}, 0.25},
      {kOneMinusTransformer, 0.25, 0.75, 0.75, 0.25},
      {kOneMinusTransformer, 1.0, 0, 0.0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto& transformer = named(c.name);
    EXPECT_TRUE(transformer.allowsReverseTransformation());
    EXPECT_DOUBLE_EQ(number(transformer.transformedValue(c.stored)), c.shown);
    EXPECT_DOUBLE_EQ(number(transformer.reverseTransformedValue(c.typed)), c.storedBack);
  }
}

TEST_F(PreferenceTransformersTest, NonNumbersGiveNothing)
{
  // The text "abc" and the empty value must both come back as the empty alternative, not as a zero
  // that would be stored as a real setting.
  for (const char* name : {kFractionToPercentageTransformer, kOneMinusTransformer, kInitialWindowWidthTransformer}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(std::holds_alternative<std::monostate>(named(name).reverseTransformedValue(std::string("abc"))));
    EXPECT_TRUE(std::holds_alternative<std::monostate>(named(name).reverseTransformedValue(std::monostate{})));
  }
}

TEST_F(PreferenceTransformersTest, WindowSizeHalvesKeepTheOtherHalfStored)
{
  // A half receives only its own number when converting back, so the other one has to come from
  // the defaults. Width 800 gives "{800, 700}"; height 650 then gives "{968, 650}" and not "{800,
  // 650}", so converting alone stores nothing.
  defaults.setString("Initial Window Size", "{968, 700}");
  const auto& width = named(kInitialWindowWidthTransformer);
  const auto& height = named(kInitialWindowHeightTransformer);
  EXPECT_DOUBLE_EQ(number(width.transformedValue(std::string("{968, 700}"))), 968);
  EXPECT_DOUBLE_EQ(number(height.transformedValue(std::string("{968, 700}"))), 700);
  EXPECT_EQ(std::get<std::string>(width.reverseTransformedValue(800.0)), "{800, 700}");
  EXPECT_EQ(std::get<std::string>(height.reverseTransformedValue(std::int64_t{650})), "{968, 650}");
}

TEST_F(PreferenceTransformersTest, ColourDataRoundTripsAndMissingDataIsNoColour)
{
  const auto& transformer = named(kColorFromDataTransformer);
  platform::Color red = platform::Color::calibratedRGB(1, 0, 0, 1);
  // The reverse direction archives the colour into bytes, and the forward direction reads them
  // back.
  TransformableValue data = transformer.reverseTransformedValue(red);
  ASSERT_TRUE(std::holds_alternative<std::vector<std::uint8_t>>(data));
  TransformableValue back = transformer.transformedValue(data);
  ASSERT_TRUE(std::holds_alternative<platform::Color>(back));
  EXPECT_EQ(std::get<platform::Color>(back), red);

  // An absent value and bytes that are no archive end alike, in the empty alternative, without an
  // exception.
  EXPECT_TRUE(std::holds_alternative<std::monostate>(transformer.transformedValue(std::monostate{})));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(
      transformer.transformedValue(std::vector<std::uint8_t>{'n', 'o', 't', ' ', 'a', 'r', 'c', 'h'})));
}

// This test runs without the fixture, so it removes its own entry: setting a null transformer
// takes the name out of the registry.
TEST(ValueTransformerRegistryTest, UnknownNameIsNullAndReRegisteringReplaces)
{
  EXPECT_EQ(ValueTransformerRegistry::valueTransformer("NoSuchTransformer"), nullptr);
  auto first = std::make_shared<PVOneMinusTransformer>();
  auto second = std::make_shared<PVFractionToPercentageTransformer>();
  ValueTransformerRegistry::setValueTransformer("T", first);
  ValueTransformerRegistry::setValueTransformer("T", second);
  EXPECT_EQ(ValueTransformerRegistry::valueTransformer("T"), second);
  ValueTransformerRegistry::setValueTransformer("T", nullptr);
  EXPECT_EQ(ValueTransformerRegistry::valueTransformer("T"), nullptr);
}

}  // namespace
