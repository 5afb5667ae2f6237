/*
 * Turns a layer name into labelled text by joining it to a localized prefix whose trailing space
 * is part of the lookup key.
 */
#include "app/launch/PVCreationLayerTextFieldTransformer.h"

#include "platform/runtime/Localization.h"

#include <string>

platform::TransformableValue
PVCreationLayerTextFieldTransformer::transformedValue(const platform::TransformableValue& value) const
{
  const auto* name = std::get_if<std::string>(&value);
  if (!name)
    return std::monostate{};
  return platform::localized("Active Layer: ") + *name;
}
