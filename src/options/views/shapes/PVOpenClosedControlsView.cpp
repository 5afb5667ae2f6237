/*
 * Couples the two segments to the context's closed flag, with a side effect on the stroke when
 * Open is chosen.
 */
#include "options/views/shapes/PVOpenClosedControlsView.h"

#include "model/PVToolContext.h"

PVOpenClosedControlsView::PVOpenClosedControlsView()
    : PVSegmentedOptionControlsView("PVOpenClosedControlsView", "openClosedSegmentedControl",
                                    "handleOpenClosedSegmentedControl:", Kind::TwoWay, {"Open", "Closed"})
{
}

int PVOpenClosedControlsView::segmentFor(const PVToolContext& context) const
{
  return context.closed() ? 1 : 0;
}

void PVOpenClosedControlsView::write(PVToolContext& context, int segment)
{
  if (segment == 0) {
    // Choosing Closed later does not undo this: the stroke stays on.
    context.setIsStroked(true);
    context.setClosed(false);
  } else {
    context.setClosed(true);
  }
}
