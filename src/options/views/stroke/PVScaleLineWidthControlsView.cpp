/*
 * Shows the context's line-width scaling flag as a one-segment toggle: reading gives segment 1 for
 * on and 0 for off, and writing a segment other than 1 turns the flag off.
 */
#include "options/views/stroke/PVScaleLineWidthControlsView.h"

#include "model/PVToolContext.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

PVScaleLineWidthControlsView::PVScaleLineWidthControlsView()
    : PVSegmentedOptionControlsView("PVScaleLineWidthControlsView", "scaleLineWidthSegmentedControl",
                                    "handleScaleLineWidthSegmentedControl:", Kind::Toggle, {"Scale Line Width"})
{
}

int PVScaleLineWidthControlsView::segmentFor(const PVToolContext& context) const
{
  return context.scaleLineWidth() ? 1 : 0;
}

void PVScaleLineWidthControlsView::write(PVToolContext& context, int segment)
{
  context.setScaleLineWidth(segment == 1);
}
