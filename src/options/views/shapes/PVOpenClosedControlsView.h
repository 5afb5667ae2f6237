#pragma once
// Whether the freehand and path tools draw open or closed paths; an open
// path is always stroked, or nothing of it would show.

#include "options/views/common/PVSegmentedOptionControlsView.h"

class PVOpenClosedControlsView : public PVSegmentedOptionControlsView {
public:
  static PVOpenClosedControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVOpenClosedControlsView>();
  }

  PVOpenClosedControlsView();

protected:
  int segmentFor(const PVToolContext& context) const override;
  void write(PVToolContext& context, int segment) override;
  void clicked() override { postNeedsLayout(); }
};
