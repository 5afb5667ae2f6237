/*
 * Forces alpha to 1 before the base class receives the colour.
 */
#include "options/wells/PVOpaqueOnlyColorWell.h"

void PVOpaqueOnlyColorWell::setColor(const platform::Color& color)
{
  PVSetableBorderColorWell::setColor(color.withAlphaComponent(1));
}
