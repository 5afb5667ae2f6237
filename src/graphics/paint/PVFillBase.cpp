/*
 * Compares a stored class name with the gradient's and passes its dictionary on; another name
 * gives a null pointer.
 */
#include "graphics/paint/PVFillBase.h"

#include "graphics/paint/PVGradientFill.h"

std::shared_ptr<PVSpecialFill> PVSpecialFill::loadFromPropertyListRepresentation(
    std::string_view className, const platform::PlistDictionary& dict, PVContextInfo& context)
{
  if (className == PVGradientFill::kClassName)
    return PVGradientFill::loadFromPropertyListRepresentation(dict, context);
  return nullptr;
}
