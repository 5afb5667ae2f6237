/*
 * Couples the two segments to the context's constrainAspect flag. Segment 1 means constrained
 * because "Constrained" comes second in the constructor's labels; changing that order means
 * changing segmentFor() and write() together.
 */
#include "options/views/shapes/PVConstrainProportionsControlsView.h"

#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

PVConstrainProportionsControlsView::PVConstrainProportionsControlsView()
    : PVSegmentedOptionControlsView("PVConstrainProportionsControlsView", "constrainAspectRatioSegmentedControl",
                                    "handleConstrainAspectRatioSegmentedControl:", Kind::TwoWay,
                                    {"Free", "Constrained"})
{
}

int PVConstrainProportionsControlsView::segmentFor(const PVToolContext& context) const
{
  return context.constrainAspect() ? 1 : 0;
}

void PVConstrainProportionsControlsView::write(PVToolContext& context, int segment)
{
  context.setConstrainAspect(segment == 1);
}
