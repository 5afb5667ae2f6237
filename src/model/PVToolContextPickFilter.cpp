// The colour filter the pick tools and select-all apply before they select
// a graphic.

#include "model/PVToolContext.h"

#include "graphics/paint/ColorAdditions.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/kinds/PVGraphic.h"

bool PVToolContext::filterGraphicByColor(const PVGraphic& graphic) const
{
  if (!pickFilteringOn_)
    return true;
  // Only a plain filter colour is compared with graphics' colours; a
  // colorway colour or a gradient never matches one.
  const platform::Color* plain = std::get_if<platform::Color>(&filterPickColor_);
  auto matches = [plain](const std::optional<platform::Color>& color) {
    return plain && color && areColorsEqual(*color, *plain);
  };
  switch (filterByColorType_) {
  case kFilterByFill:
    if (matches(graphic.fillColor()))
      return true;
    break;
  case kFilterByStroke:
    return matches(graphic.strokeColor());
  case kFilterByFillOrStroke:
    if (matches(graphic.fillColor()) || matches(graphic.strokeColor()))
      return true;
    break;
  default:
    return false;
  }

  const auto* gradient = std::get_if<std::shared_ptr<PVGradientFill>>(&filterPickColor_);
  if (!gradient || !*gradient || graphic.fillType() != kGradientFill)
    return false;
  const auto fill = std::dynamic_pointer_cast<PVGradientFill>(graphic.specialFill());
  return fill && fill->hasSameValuesAs(**gradient);
}
