#pragma once
// Whether the pen's next segment is a line (0) or a curve (1); the join
// rows depend on it, so every click asks for a validation.

#include "options/views/common/PVSegmentedOptionControlsView.h"

class PVBezierSegmentTypeControlsView : public PVSegmentedOptionControlsView {
public:
  static PVBezierSegmentTypeControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVBezierSegmentTypeControlsView>();
  }

  PVBezierSegmentTypeControlsView();

protected:
  int segmentFor(const PVToolContext& context) const override;
  void write(PVToolContext& context, int segment) override;
  void clicked() override { postNeedsValidation(); }
};
