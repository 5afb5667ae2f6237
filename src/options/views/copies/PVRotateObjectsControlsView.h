#pragma once
// Whether the circle and fan multi-copy tools turn their copies ("rotate
// objects").

#include "options/views/common/PVSegmentedOptionControlsView.h"

class PVRotateObjectsControlsView : public PVSegmentedOptionControlsView {
public:
  static PVRotateObjectsControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVRotateObjectsControlsView>();
  }

  PVRotateObjectsControlsView();

protected:
  int segmentFor(const PVToolContext& context) const override;
  void write(PVToolContext& context, int segment) override;
};
