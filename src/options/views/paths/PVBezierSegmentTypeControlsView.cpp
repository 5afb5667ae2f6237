/*
 * Maps the pen's next segment type between its tool info entry and a two-way control, whose
 * segment index is also the stored number.
 */
#include "options/views/paths/PVBezierSegmentTypeControlsView.h"

#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

PVBezierSegmentTypeControlsView::PVBezierSegmentTypeControlsView()
    : PVSegmentedOptionControlsView("PVBezierSegmentTypeControlsView", "lineCurveSegmentedControl",
                                    "handleLineCurveSegmentedControl:", Kind::TwoWay, {"Line", "Curve"})
{
}

int PVBezierSegmentTypeControlsView::segmentFor(const PVToolContext&) const
{
  // Any value other than 1 is shown as a line.
  return entry(PVToolInfoNextSegmentType) == 1 ? 1 : 0;
}

void PVBezierSegmentTypeControlsView::write(PVToolContext&, int segment)
{
  setEntry(PVToolInfoNextSegmentType, std::int64_t{segment});
}
