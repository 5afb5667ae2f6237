#include "graphics/paint/CopiedColors.h"

#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVSettingsHub.h"

namespace {

// True when a colorway copy can keep `color` as it is.
bool belongsToCurrentTable(const PVColorValue& color)
{
  const std::shared_ptr<PVColor> tableColor = color.pvColor();
  if (!tableColor)
    return false;
  const std::shared_ptr<PVColorwayManager> current = PVSettingsHub::shared().currentColorwayManager();
  return !current || tableColor->owner() == current.get();
}

}  // namespace

std::optional<PVColorValue> colorForCopy(const std::optional<PVColorValue>& held, bool isNonColorway)
{
  if (!held)
    return std::nullopt;
  if (isNonColorway)
    return PVColorValue(held->nsColor());
  if (belongsToCurrentTable(*held))
    return *held;
  if (const std::shared_ptr<PVColorwayManager> table = PVSettingsHub::shared().currentColorwayManager())
    return PVColorValue(*table->pvColorForNSColor(held->nsColor()));
  return PVColorValue(held->nsColor());
}

std::unique_ptr<PVShadow> shadowForCopy(const PVShadow& shadow, bool isNonColorway)
{
  if (!isNonColorway && shadow.isNonColorway() == isNonColorway && belongsToCurrentTable(shadow.pvShadowColor()))
    return std::make_unique<PVShadow>(shadow);
  return std::make_unique<PVShadow>(shadow, isNonColorway);
}
