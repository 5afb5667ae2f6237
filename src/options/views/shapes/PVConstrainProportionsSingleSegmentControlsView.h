/*
 * Declares the switch form of the setting, with the flag translated in the overrides and one text
 * to replace instead of two.
 */
#pragma once
// Constrained proportions as one switch (the context's constrainAspect).

#include "options/views/common/PVSegmentedOptionControlsView.h"

class PVConstrainProportionsSingleSegmentControlsView : public PVSegmentedOptionControlsView {
public:
  static PVConstrainProportionsSingleSegmentControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVConstrainProportionsSingleSegmentControlsView>();
  }

  PVConstrainProportionsSingleSegmentControlsView();
  // Index 0 is the position of the only segment, not the "off" value that segmentFor() returns.
  void setLabel(const std::string& label) { setSegmentLabel(label, 0); }
  void setToolTip(const std::string& toolTip) { setControlToolTip(toolTip); }

protected:
  int segmentFor(const PVToolContext& context) const override;
  void write(PVToolContext& context, int segment) override;
};
