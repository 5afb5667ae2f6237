/*
 * Empties the submenu and rebuilds it from the active canvas's design, so that the items match the
 * layers and selection of the moment; with no canvas or design it stays empty.
 */
#include "app/menus/PVMoveToLayerMenuDelegate.h"

#include "app/palettes/framework/PVActiveCanvasSource.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "model/PVDesign.h"
#include "model/PVSelectionList.h"
#include "platform/gui/menus/MenuItem.h"

#include <memory>

void PVMoveToLayerMenuDelegate::menuNeedsUpdate(platform::gui::Menu& menu)
{
  // The states set here are the items' own; the responder chain is not asked.
  menu.setAutoenablesItems(false);
  menu.removeAllItems();
  const PVActiveCanvas* canvas = PVActiveCanvasSource::activeCanvas();
  const PVDesign* design = canvas ? canvas->currentDesign() : nullptr;
  if (!design)
    return;
  const PVSelectionList* selection = canvas->selectionList();
  const bool movable = selection && selection->topLevelUnlockedCount() >= 1;
  // Counting down puts the highest index first: three layers give items tagged 2, 1 and 0. The
  // tag, not the item's position, names the layer.
  for (std::int64_t index = design->numGraphicsLayers() - 1; index >= 0; --index) {
    const auto layer = design->graphicsLayer(index);
    auto item = std::make_unique<platform::gui::MenuItem>(layer->layerName(), "moveObjectsToLayer:");
    item->setTag(static_cast<int>(index));
    item->setTarget(nullptr);
    item->setEnabled(movable && layer->writeable());
    menu.addItem(std::move(item));
  }
}
