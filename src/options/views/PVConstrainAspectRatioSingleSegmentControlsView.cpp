/*
 * Offers the context's aspect ratio constraint as a single Constrain toggle, with segmentFor()
 * reading the flag and write() storing it.
 */
#include "options/views/PVConstrainAspectRatioSingleSegmentControlsView.h"

#include "model/PVToolContext.h"
#include "platform/gui/controls/SegmentedControl.h"

PVConstrainAspectRatioSingleSegmentControlsView::PVConstrainAspectRatioSingleSegmentControlsView()
    : PVSegmentedOptionControlsView("PVConstrainAspectRatioSingleSegmentControlsView",
                                    "constrainAspectRatioSegmentedControl",
                                    "handleConstrainAspectRatioSegmentedControl:", Kind::Toggle, {"Constrain"})
{
}

int PVConstrainAspectRatioSingleSegmentControlsView::segmentFor(const PVToolContext& context) const
{
  // With only one segment, the number is a state and not a position: 1 for on, 0 for off.
  return context.constrainAspect() ? 1 : 0;
}

void PVConstrainAspectRatioSingleSegmentControlsView::write(PVToolContext& context, int segment)
{
  context.setConstrainAspect(segment == 1);
}
