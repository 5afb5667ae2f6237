#pragma once
// Whether the pen joins a new curve smoothly to the one before; only for
// curves (it keeps its selection while lines are drawn).

#include "options/views/common/PVSegmentedOptionControlsView.h"

class PVSmoothJoinControlsView : public PVSegmentedOptionControlsView {
public:
  static PVSmoothJoinControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVSmoothJoinControlsView>();
  }

  PVSmoothJoinControlsView();

protected:
  int segmentFor(const PVToolContext& context) const override;
  void write(PVToolContext& context, int segment) override;
  bool applies(const PVToolContext&) const override { return entry(PVToolInfoNextSegmentType) == 1; }
  void clicked() override { postNeedsValidation(); }
};
