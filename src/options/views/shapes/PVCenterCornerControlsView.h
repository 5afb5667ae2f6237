#pragma once
// Draw from the centre or from a corner (the context's fromCenter).

#include "options/views/common/PVSegmentedOptionControlsView.h"

class PVCenterCornerControlsView : public PVSegmentedOptionControlsView {
public:
  static PVCenterCornerControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVCenterCornerControlsView>();
  }

  PVCenterCornerControlsView();
  void setLabel(const std::string& label) { setSegmentLabel(label, 0); }

protected:
  int segmentFor(const PVToolContext& context) const override;
  void write(PVToolContext& context, int segment) override;
};
