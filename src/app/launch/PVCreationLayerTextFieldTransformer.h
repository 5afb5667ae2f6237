#pragma once
// Shows the creation layer's name in fields bound through it as
// "Active Layer: <name>"; one way only.

#include "platform/runtime/ValueTransformer.h"

inline constexpr const char* kCreationLayerTextFieldTransformer = "CreationLayerTextFieldTransformer";

class PVCreationLayerTextFieldTransformer final : public platform::ValueTransformer {
public:
  bool allowsReverseTransformation() const override { return false; }
  // Nothing stays nothing; a name gets the prefix. Other values show nothing.
  platform::TransformableValue transformedValue(const platform::TransformableValue& value) const override;
};
