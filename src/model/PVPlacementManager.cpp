/*
 * Passes the caller's count through each visible layer; with no view or no design it stays
 * untouched.
 */
#include "model/PVPlacementManager.h"

#include "model/PVDesign.h"

void PVPlacementManager::countElements(ElementCount& count) const
{
  PVDesign* design = owningView_ ? owningView_->currentDesign() : nullptr;
  if (!design)
    return;
  for (const auto& layer : design->graphicsLayers()) {
    if (layer->visible())
      layer->countElements(count);
  }
}
