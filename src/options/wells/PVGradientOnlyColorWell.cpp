#include "options/wells/PVGradientOnlyColorWell.h"

#include "canvas/interfaces/PVGradientPboardType.h"
#include "platform/gui/controls/InterfaceLoader.h"
#include "platform/gui/transfer/Pasteboard.h"

namespace {

const bool registeredGradientOnlyWell = [] {
  platform::gui::InterfaceLoader::registerWidgetClass("PVGradientOnlyColorWell", [](QWidget* parent) -> QWidget* {
    auto* well = new PVGradientOnlyColorWell(platform::Rect(), parent);
    well->awakeFromNib();
    return well;
  });
  return true;
}();

bool holdsGradientType(const platform::gui::DraggingInfo& info)
{
  return info.draggingPasteboard && info.draggingPasteboard->hasType(PVGradientPboardType);
}

}  // namespace

void PVGradientOnlyColorWell::mouseDown(platform::gui::Event& e)
{
  (void)registeredGradientOnlyWell;
  // Nothing but the press point, from which a held gradient is dragged.
  PVAllowsGradientColorWell::mouseDown(e);
}

platform::gui::DragOperation PVGradientOnlyColorWell::draggingUpdated(platform::gui::DraggingInfo& info)
{
  return holdsGradientType(info) ? PVAllowsGradientColorWell::draggingUpdated(info)
                                 : platform::gui::kDragOperationNone;
}

bool PVGradientOnlyColorWell::performDragOperation(platform::gui::DraggingInfo& info)
{
  return holdsGradientType(info) && PVAllowsGradientColorWell::performDragOperation(info);
}
