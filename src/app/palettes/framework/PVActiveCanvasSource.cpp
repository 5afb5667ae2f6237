/*
 * Finds the active canvas by a dynamic_cast of the shared settings hub; a hub that is no canvas
 * source gives null.
 */
#include "app/palettes/framework/PVActiveCanvasSource.h"

#include "graphics/services/PVSettingsHub.h"

const PVActiveCanvas* PVActiveCanvasSource::activeCanvas()
{
  const auto* source = dynamic_cast<const PVActiveCanvasSource*>(&PVSettingsHub::shared());
  return source ? source->currentMainView() : nullptr;
}
