/*
 * Links the keep join angle entry to a one-segment toggle, reading it through segmentFor and
 * storing it through write.
 */
#include "options/views/paths/PVKeepJoinAngleOnEditControlsView.h"

#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

PVKeepJoinAngleOnEditControlsView::PVKeepJoinAngleOnEditControlsView()
    : PVSegmentedOptionControlsView("PVKeepJoinAngleOnEditControlsView", "keepJoinAngleOnEditSegmentedControl",
                                    "handleKeepJoinAngleOnEditSegmentedControl:", Kind::Toggle, {"Keep Join Angle"})
{
}

int PVKeepJoinAngleOnEditControlsView::segmentFor(const PVToolContext&) const
{
  // Any nonzero entry shows as on, while write stores only whether the segment is 1.
  return entry(PVToolInfoKeepJoinAngle) != 0 ? 1 : 0;
}

void PVKeepJoinAngleOnEditControlsView::write(PVToolContext&, int segment)
{
  setEntry(PVToolInfoKeepJoinAngle, segment == 1);
}
