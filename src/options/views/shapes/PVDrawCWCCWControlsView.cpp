/*
 * Keeps the drawing direction in the PVToolInfoDrawClockwise entry, not in a property of the
 * context, so both overrides ignore their context argument.
 */
#include "options/views/shapes/PVDrawCWCCWControlsView.h"

#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

PVDrawCWCCWControlsView::PVDrawCWCCWControlsView()
    : PVSegmentedOptionControlsView("PVDrawCWCCWControlsView", "drawCWCCWSegmentedControl",
                                    "handleDrawCWCCWSegmentedControl:", Kind::TwoWay,
                                    {"Clockwise", "Counter-clockwise"})
{
}

int PVDrawCWCCWControlsView::segmentFor(const PVToolContext&) const
{
  // Clockwise is the first label, so the flag is the reverse of the segment number.
  return entry(PVToolInfoDrawClockwise) != 0 ? 0 : 1;
}

void PVDrawCWCCWControlsView::write(PVToolContext&, int segment)
{
  setEntry(PVToolInfoDrawClockwise, segment == 0);
}
