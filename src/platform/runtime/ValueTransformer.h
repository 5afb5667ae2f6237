#pragma once
// Value transformers: named conversions between the form a setting is stored
// in and the form a control shows (a fraction shown as a percentage, colour
// data shown as a colour...). Controls bound to a setting name the
// transformer they go through; the program registers its transformers by
// name once at start-up.

#include "platform/color/Color.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace platform {

// Nothing (std::monostate) stands for a missing value: a setting that is not
// stored, or data that does not read as what it should be.
using TransformableValue =
    std::variant<std::monostate, bool, std::int64_t, double, std::string, std::vector<std::uint8_t>, Color>;

// A number held in `value` as a double (integers and booleans convert),
// or nothing.
std::optional<double> transformableNumber(const TransformableValue& value);

class ValueTransformer {
public:
  virtual ~ValueTransformer() = default;
  // Whether reverseTransformedValue may be used to store a shown value.
  virtual bool allowsReverseTransformation() const { return true; }
  // Stored form → shown form.
  virtual TransformableValue transformedValue(const TransformableValue& value) const = 0;
  // Shown form → stored form; by default the value unchanged.
  virtual TransformableValue reverseTransformedValue(const TransformableValue& value) const { return value; }
};

// The process's transformers by name. Registering a name again replaces the
// transformer (the old one is freed); main thread only.
class ValueTransformerRegistry {
public:
  static void setValueTransformer(const std::string& name, std::shared_ptr<ValueTransformer> transformer);
  // The transformer registered under `name`, or nullptr.
  static std::shared_ptr<ValueTransformer> valueTransformer(const std::string& name);
  static std::vector<std::string> valueTransformerNames();
  // Forgets every transformer (tests; the program never needs it).
  static void removeAll();
};

}  // namespace platform
