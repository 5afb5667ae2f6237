/*
 * Converts stored preference values to what the bound fields show, and back. Each transformer
 * answers an empty value for input of the wrong kind, so callers must expect nothing as a result.
 * Most work from the value alone; the window size one also reads the stored defaults on the way
 * back, since a field holds only half of the size. registerPreferenceTransformers() puts them all
 * in the registry under their names.
 */
#include "app/launch/PVPreferenceTransformers.h"

#include "geometry/KeyedArchiving.h"
#include "platform/system/UserDefaults.h"
#include "platform/values/Geometry.h"

#include <memory>

using platform::TransformableValue;

namespace {

constexpr const char* kInitialWindowSizeKey = "Initial Window Size";

// Anything that is not a number gives nothing rather than a made-up zero.
template <typename Convert>
TransformableValue mapNumber(const TransformableValue& value, Convert convert)
{
  if (auto number = platform::transformableNumber(value))
    return convert(*number);
  return std::monostate{};
}

}  // namespace

TransformableValue PVFractionToPercentageTransformer::transformedValue(const TransformableValue& value) const
{
  // 0.25 shows as 25, and 25 typed back is stored as 0.25; nothing is clamped, so 150 becomes 1.5.
  return mapNumber(value, [](double fraction) { return fraction * 100; });
}

TransformableValue PVFractionToPercentageTransformer::reverseTransformedValue(const TransformableValue& value) const
{
  return mapNumber(value, [](double percentage) { return percentage * 0.01; });
}

TransformableValue PVOneMinusTransformer::transformedValue(const TransformableValue& value) const
{
  return mapNumber(value, [](double number) { return 1 - number; });
}

TransformableValue PVOneMinusTransformer::reverseTransformedValue(const TransformableValue& value) const
{
  // Its own inverse: 0.25 gives 0.75, and 0.75 gives 0.25 again.
  return transformedValue(value);
}

TransformableValue PVColorFromDataTransformer::transformedValue(const TransformableValue& value) const
{
  const auto* data = std::get_if<std::vector<std::uint8_t>>(&value);
  if (!data)
    return std::monostate{};
  // Data that does not unarchive to a colour shows nothing, not a substitute colour.
  if (auto color = unarchiveColor(*data))
    return *color;
  return std::monostate{};
}

TransformableValue PVColorFromDataTransformer::reverseTransformedValue(const TransformableValue& value) const
{
  const auto* color = std::get_if<platform::Color>(&value);
  if (!color)
    return std::monostate{};
  auto data = archiveColor(*color);
  // Empty data means the archiving failed; it is answered as nothing, so that no empty data passes
  // for a colour.
  if (data.empty())
    return std::monostate{};
  return data;
}

TransformableValue PVInitialWindowSizeTransformer::transformedValue(const TransformableValue& value) const
{
  const auto* text = std::get_if<std::string>(&value);
  if (!text)
    return std::monostate{};
  platform::Size size = platform::sizeFromString(*text);
  return half_ == Half::Width ? size.width : size.height;
}

TransformableValue PVInitialWindowSizeTransformer::reverseTransformedValue(const TransformableValue& value) const
{
  auto number = platform::transformableNumber(value);
  if (!number)
    return std::monostate{};
  // The other half comes from the stored text: with 800 by 600 stored, 1000 from the width field
  // gives 1000 by 600. Nothing is written here, so the second of two edits keeps the first only
  // once that has been stored.
  platform::Size size = platform::sizeFromString(userDefaults_.stringForKey(kInitialWindowSizeKey).value_or(""));
  (half_ == Half::Width ? size.width : size.height) = *number;
  return platform::stringFromSize(size);
}

void registerPreferenceTransformers(platform::UserDefaults& userDefaults)
{
  using platform::ValueTransformerRegistry;
  using Half = PVInitialWindowSizeTransformer::Half;
  ValueTransformerRegistry::setValueTransformer(kFractionToPercentageTransformer,
                                                std::make_shared<PVFractionToPercentageTransformer>());
  ValueTransformerRegistry::setValueTransformer(kOneMinusTransformer, std::make_shared<PVOneMinusTransformer>());
  ValueTransformerRegistry::setValueTransformer(kColorFromDataTransformer,
                                                std::make_shared<PVColorFromDataTransformer>());
  // One class under two names: the half is chosen when the object is made, and both work on the
  // same stored size.
  ValueTransformerRegistry::setValueTransformer(
      kInitialWindowHeightTransformer, std::make_shared<PVInitialWindowSizeTransformer>(userDefaults, Half::Height));
  ValueTransformerRegistry::setValueTransformer(
      kInitialWindowWidthTransformer, std::make_shared<PVInitialWindowSizeTransformer>(userDefaults, Half::Width));
}
