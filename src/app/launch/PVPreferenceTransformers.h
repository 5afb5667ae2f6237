#pragma once
// The transformers through which preference controls show stored settings:
// a fraction as a percentage, an opacity as its complement, colour data as a
// colour, and the two halves of "Initial Window Size" as separate numbers.
// Controls reach them only by the names below; each class is a few lines, so
// they share this header.

#include "platform/runtime/ValueTransformer.h"

namespace platform {
class UserDefaults;
}

inline constexpr const char* kFractionToPercentageTransformer = "FractionToPercentageTransformer";
inline constexpr const char* kOneMinusTransformer = "OneMinusTransformer";
inline constexpr const char* kColorFromDataTransformer = "ColorFromDataTransformer";
inline constexpr const char* kInitialWindowHeightTransformer = "InitialWindowHeightTransformer";
inline constexpr const char* kInitialWindowWidthTransformer = "InitialWindowWidthTransformer";

// Stored 0.7 shows as 70; a typed 50 stores 0.5.
class PVFractionToPercentageTransformer final : public platform::ValueTransformer {
public:
  platform::TransformableValue transformedValue(const platform::TransformableValue& value) const override;
  platform::TransformableValue reverseTransformedValue(const platform::TransformableValue& value) const override;
};

// Its own inverse: 0.25 ↔ 0.75.
class PVOneMinusTransformer final : public platform::ValueTransformer {
public:
  platform::TransformableValue transformedValue(const platform::TransformableValue& value) const override;
  platform::TransformableValue reverseTransformedValue(const platform::TransformableValue& value) const override;
};

// Colour preferences are stored as archived colour data; missing or damaged
// data shows as no colour.
class PVColorFromDataTransformer final : public platform::ValueTransformer {
public:
  platform::TransformableValue transformedValue(const platform::TransformableValue& value) const override;
  platform::TransformableValue reverseTransformedValue(const platform::TransformableValue& value) const override;
};

// One half of the size string "Initial Window Size". Storing a number writes
// a whole size string: the given half with the other half as stored now.
class PVInitialWindowSizeTransformer final : public platform::ValueTransformer {
public:
  enum class Half { Width, Height };
  // `userDefaults` is kept (not owned) and must outlive the transformer.
  PVInitialWindowSizeTransformer(platform::UserDefaults& userDefaults, Half half)
      : userDefaults_(userDefaults), half_(half) {}
  platform::TransformableValue transformedValue(const platform::TransformableValue& value) const override;
  platform::TransformableValue reverseTransformedValue(const platform::TransformableValue& value) const override;

private:
  platform::UserDefaults& userDefaults_;
  Half half_;
};

// Registers the five under their names; the window-size pair reads the
// stored size from `userDefaults`.
void registerPreferenceTransformers(platform::UserDefaults& userDefaults);
