#pragma once
// The shear tool's direction: segment 0 horizontal (the context's
// orientation 1), segment 1 vertical (0).

#include "options/views/common/PVSegmentedOptionControlsView.h"

class PVHVOrientationControlsView : public PVSegmentedOptionControlsView {
public:
  static PVHVOrientationControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVHVOrientationControlsView>();
  }

  PVHVOrientationControlsView();

protected:
  int segmentFor(const PVToolContext& context) const override;
  void write(PVToolContext& context, int segment) override;
};
