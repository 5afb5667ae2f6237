/*
 * Links the equal wings entry to a one-segment toggle, where segment value 1 stands for on and 0
 * for off.
 */
#include "options/views/paths/PVEqualWingsControlsView.h"

#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

PVEqualWingsControlsView::PVEqualWingsControlsView()
    : PVSegmentedOptionControlsView("PVEqualWingsControlsView", "equalWingsSegmentedControl",
                                    "handleEqualWingsSegmentedControl:", Kind::Toggle, {"Equal Wings"})
{
}

int PVEqualWingsControlsView::segmentFor(const PVToolContext&) const
{
  // Any nonzero entry counts as on.
  return entry(PVToolInfoEqualWings) != 0 ? 1 : 0;
}

void PVEqualWingsControlsView::write(PVToolContext&, int segment)
{
  setEntry(PVToolInfoEqualWings, segment == 1);
}

void PVEqualWingsControlsView::whileNotApplying()
{
  // Clears only what the control shows; the stored entry is left alone.
  if (segmentedControl())
    segmentedControl()->setSelected(false, 0);
}
