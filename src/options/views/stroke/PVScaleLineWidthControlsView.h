#pragma once
// Whether scaling the selection scales its line widths too (the context's
// scaleLineWidth, which each document keeps).

#include "options/views/common/PVSegmentedOptionControlsView.h"

class PVScaleLineWidthControlsView : public PVSegmentedOptionControlsView {
public:
  static PVScaleLineWidthControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVScaleLineWidthControlsView>();
  }

  PVScaleLineWidthControlsView();

protected:
  int segmentFor(const PVToolContext& context) const override;
  void write(PVToolContext& context, int segment) override;
};
