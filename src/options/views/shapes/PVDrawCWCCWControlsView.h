#pragma once
// Which way the circle multi-copy tool places its copies ("draw
// clockwise": segment 0 clockwise).

#include "options/views/common/PVSegmentedOptionControlsView.h"

class PVDrawCWCCWControlsView : public PVSegmentedOptionControlsView {
public:
  static PVDrawCWCCWControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVDrawCWCCWControlsView>();
  }

  PVDrawCWCCWControlsView();

protected:
  int segmentFor(const PVToolContext& context) const override;
  void write(PVToolContext& context, int segment) override;
};
