/*
 * Links the smooth join entry to a one-segment toggle, reading it through segmentFor and storing
 * it through write.
 */
#include "options/views/paths/PVSmoothJoinControlsView.h"

#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

PVSmoothJoinControlsView::PVSmoothJoinControlsView()
    : PVSegmentedOptionControlsView("PVSmoothJoinControlsView", "smoothJoinSegmentedControl",
                                    "handleSmoothJoinSegmentedControl:", Kind::Toggle, {"Smooth Join"})
{
}

int PVSmoothJoinControlsView::segmentFor(const PVToolContext&) const
{
  // Any nonzero entry shows as on, while write stores only a yes or no.
  return entry(PVToolInfoSmoothJoin) != 0 ? 1 : 0;
}

void PVSmoothJoinControlsView::write(PVToolContext&, int segment)
{
  setEntry(PVToolInfoSmoothJoin, segment == 1);
}
