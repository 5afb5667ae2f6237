#pragma once
// Whether moving one handle of a vertex turns the opposite one with it
// ("keep join angle").

#include "options/views/common/PVSegmentedOptionControlsView.h"

class PVKeepJoinAngleOnEditControlsView : public PVSegmentedOptionControlsView {
public:
  static PVKeepJoinAngleOnEditControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVKeepJoinAngleOnEditControlsView>();
  }

  PVKeepJoinAngleOnEditControlsView();

protected:
  int segmentFor(const PVToolContext& context) const override;
  void write(PVToolContext& context, int segment) override;
};
