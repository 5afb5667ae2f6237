/*
 * Supplies the outlet and action names, the label and the option key of a toggle for turning
 * copies; the base class does the rest, calling segmentFor to show the option and write to store
 * it.
 */
#include "options/views/copies/PVRotateObjectsControlsView.h"

#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

PVRotateObjectsControlsView::PVRotateObjectsControlsView()
    : PVSegmentedOptionControlsView("PVRotateObjectsControlsView", "rotateObjectsSegmentedControl",
                                    "handleRotateObjectsSegmentedControl:", Kind::Toggle, {"Rotate Objects"})
{
}

int PVRotateObjectsControlsView::segmentFor(const PVToolContext&) const
{
  // An absent entry reads as 0, so the toggle then shows off.
  return entry(PVToolInfoRotateObjects) != 0 ? 1 : 0;
}

void PVRotateObjectsControlsView::write(PVToolContext&, int segment)
{
  setEntry(PVToolInfoRotateObjects, segment == 1);
}
