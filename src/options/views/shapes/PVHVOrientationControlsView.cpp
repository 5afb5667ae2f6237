/*
 * Translates between segments and the context's orientation, whose numbers run opposite to the
 * label order, so both overrides have to swap them.
 */
#include "options/views/shapes/PVHVOrientationControlsView.h"

#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

PVHVOrientationControlsView::PVHVOrientationControlsView()
    : PVSegmentedOptionControlsView("PVHVOrientationControlsView", "horizontalVerticalSegmentedControl",
                                    "handleHVOrientationSegmentedControl:", Kind::TwoWay, {"Horizontal", "Vertical"})
{
}

int PVHVOrientationControlsView::segmentFor(const PVToolContext& context) const
{
  // An orientation other than 1 shows as Vertical.
  return context.orientation() == 1 ? 0 : 1;
}

void PVHVOrientationControlsView::write(PVToolContext& context, int segment)
{
  context.setOrientation(segment == 0 ? 1 : 0);
}
