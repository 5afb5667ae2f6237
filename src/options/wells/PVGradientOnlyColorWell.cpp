/*
 * Narrows the gradient well's drag updates and drops to pasteboards that carry
 * PVGradientPboardType.
 */
#include "options/wells/PVGradientOnlyColorWell.h"

#include "canvas/interfaces/PVGradientPboardType.h"
#include "platform/gui/transfer/Pasteboard.h"

namespace {

bool holdsGradientType(const platform::gui::DraggingInfo& info)
{
  // A drag without a pasteboard counts as holding no gradient.
  return info.draggingPasteboard && info.draggingPasteboard->hasType(PVGradientPboardType);
}

}  // namespace

void PVGradientOnlyColorWell::mouseDown(platform::gui::Event& e)
{
  // Nothing but the press point, from which a held gradient is dragged.
  PVAllowsGradientColorWell::mouseDown(e);
}

platform::gui::DragOperation PVGradientOnlyColorWell::draggingUpdated(platform::gui::DraggingInfo& info)
{
  // The type alone does not accept the drag: the base class still chooses the operation.
  return holdsGradientType(info) ? PVAllowsGradientColorWell::draggingUpdated(info)
                                 : platform::gui::kDragOperationNone;
}

bool PVGradientOnlyColorWell::performDragOperation(platform::gui::DraggingInfo& info)
{
  // Without the type the base class is not called, so its colour handling never runs.
  return holdsGradientType(info) && PVAllowsGradientColorWell::performDragOperation(info);
}
