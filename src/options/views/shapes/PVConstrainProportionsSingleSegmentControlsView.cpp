/*
 * Couples a single toggle to constrainAspect, the same context flag the two-segment proportions
 * view uses, under the same outlet and action names. Here 1 and 0 mean on and off; they do not
 * pick between two labels.
 */
#include "options/views/shapes/PVConstrainProportionsSingleSegmentControlsView.h"

#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

PVConstrainProportionsSingleSegmentControlsView::PVConstrainProportionsSingleSegmentControlsView()
    : PVSegmentedOptionControlsView("PVConstrainProportionsSingleSegmentControlsView",
                                    "constrainAspectRatioSegmentedControl",
                                    "handleConstrainAspectRatioSegmentedControl:", Kind::Toggle, {"Constrain"})
{
}

int PVConstrainProportionsSingleSegmentControlsView::segmentFor(const PVToolContext& context) const
{
  return context.constrainAspect() ? 1 : 0;
}

void PVConstrainProportionsSingleSegmentControlsView::write(PVToolContext& context, int segment)
{
  context.setConstrainAspect(segment == 1);
}
