/*
 * Offers the context's aspect ratio constraint as a choice between Free and Constrained, with
 * segmentFor() reading the flag and write() storing it.
 */
#include "options/views/PVConstrainAspectRatioControlsView.h"

#include "model/PVToolContext.h"
#include "platform/gui/controls/SegmentedControl.h"

PVConstrainAspectRatioControlsView::PVConstrainAspectRatioControlsView()
    : PVSegmentedOptionControlsView("PVConstrainAspectRatioControlsView", "constrainAspectRatioSegmentedControl",
                                    "handleConstrainAspectRatioSegmentedControl:", Kind::TwoWay,
                                    {"Free", "Constrained"})
{
}

int PVConstrainAspectRatioControlsView::segmentFor(const PVToolContext& context) const
{
  return context.constrainAspect() ? 1 : 0;
}

void PVConstrainAspectRatioControlsView::write(PVToolContext& context, int segment)
{
  // Segment numbers follow the order of the titles given to the constructor, so swapping those
  // would reverse the meaning.
  context.setConstrainAspect(segment == 1);
}
