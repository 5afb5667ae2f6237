/*
 * Couples the "From Center" toggle to the context's fromCenter flag. The int passed around is the
 * on/off state (1 or 0), not a label index, so segmentFor() and write() must keep the same coding.
 */
#include "options/views/shapes/PVCenterCornerControlsView.h"

#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

PVCenterCornerControlsView::PVCenterCornerControlsView()
    : PVSegmentedOptionControlsView("PVCenterCornerControlsView", "centerCornerSegmentedControl",
                                    "handleCenterCornerSegmentedControl:", Kind::Toggle, {"From Center"})
{
}

int PVCenterCornerControlsView::segmentFor(const PVToolContext& context) const
{
  return context.fromCenter() ? 1 : 0;
}

void PVCenterCornerControlsView::write(PVToolContext& context, int segment)
{
  context.setFromCenter(segment == 1);
}
