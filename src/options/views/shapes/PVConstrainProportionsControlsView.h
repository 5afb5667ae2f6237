/*
 * Declares the two-segment form of the setting: the overrides translate between flag and segment,
 * and the public setters let a caller replace the texts.
 */
#pragma once
// Free or constrained proportions, as two segments (the context's
// constrainAspect).

#include "options/views/common/PVSegmentedOptionControlsView.h"

class PVConstrainProportionsControlsView : public PVSegmentedOptionControlsView {
public:
  static PVConstrainProportionsControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVConstrainProportionsControlsView>();
  }

  PVConstrainProportionsControlsView();
  // The indexes follow the constructor's label order: 0 is the segment write() stores as false, 1
  // the one it stores as true.
  void setFreeLabel(const std::string& label) { setSegmentLabel(label, 0); }
  void setConstrainedLabel(const std::string& label) { setSegmentLabel(label, 1); }
  void setToolTip(const std::string& toolTip) { setControlToolTip(toolTip); }

protected:
  int segmentFor(const PVToolContext& context) const override;
  void write(PVToolContext& context, int segment) override;
};
