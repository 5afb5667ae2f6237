#include "graphics/paint/CopiedColors.h"

#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVSettingsHub.h"

namespace {

// True when a colorway copy for `table` can keep `color` as it is.
bool belongsToTable(const PVColorValue& color, const PVColorwayManager* table)
{
  const std::shared_ptr<PVColor> tableColor = color.pvColor();
  if (!tableColor)
    return false;
  return !table || tableColor->owner() == table;
}

// The colour as a plain colour; one already plain is shared, not made again.
PVColorValue plainCopy(const PVColorValue& color)
{
  return color.isColorway() ? PVColorValue(color.nsColor()) : color;
}

// Copies made for tools go to the current table.
PVColorwayManager* currentColorTable()
{
  return PVSettingsHub::shared().currentColorwayManager().get();
}

}  // namespace

std::optional<PVColorValue> colorForCopy(const std::optional<PVColorValue>& held, bool isNonColorway)
{
  return colorForCopy(held, isNonColorway, currentColorTable());
}

std::unique_ptr<PVShadow> shadowForCopy(const PVShadow& shadow, bool isNonColorway)
{
  return shadowForCopy(shadow, isNonColorway, currentColorTable());
}

std::optional<PVColorValue> colorForCopy(const std::optional<PVColorValue>& held, bool isNonColorway,
                                         PVColorwayManager* table)
{
  if (!held)
    return std::nullopt;
  if (isNonColorway)
    return plainCopy(*held);
  if (belongsToTable(*held, table))
    return *held;
  if (table)
    return PVColorValue(*table->pvColorForNSColor(held->nsColor()));
  return plainCopy(*held);
}

std::unique_ptr<PVShadow> shadowForCopy(const PVShadow& shadow, bool isNonColorway, PVColorwayManager* table)
{
  if (!isNonColorway && shadow.isNonColorway() == isNonColorway && belongsToTable(shadow.pvShadowColor(), table))
    return std::make_unique<PVShadow>(shadow);
  return std::make_unique<PVShadow>(shadow, isNonColorway, table);
}
