#pragma once
// Whether a smooth join gets handles of equal length; only for smooth
// curve joins, and cleared while it does not apply.

#include "options/views/common/PVSegmentedOptionControlsView.h"

class PVEqualWingsControlsView : public PVSegmentedOptionControlsView {
public:
  static PVEqualWingsControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVEqualWingsControlsView>();
  }

  PVEqualWingsControlsView();

protected:
  int segmentFor(const PVToolContext& context) const override;
  void write(PVToolContext& context, int segment) override;
  bool applies(const PVToolContext&) const override
  {
    return entry(PVToolInfoNextSegmentType) == 1 && entry(PVToolInfoSmoothJoin) != 0;
  }
  void whileNotApplying() override;
};
