#pragma once
// The canvas's magnification in percent, which the user may type: a
// typed percentage zooms the canvas as one view-undo step, held to the
// range the canvas shows (PVMagnificationText). Text that is not a positive
// finite number zooms nothing and the magnification is shown again.

#include "options/framework/PVToolControlsView.h"
#include "platform/runtime/NotificationCenter.h"

#include <QLineEdit>

class PVZoomReadoutControlsView : public PVToolControlsView {
public:
  static PVZoomReadoutControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVZoomReadoutControlsView>();
  }

  PVZoomReadoutControlsView();

  void validate() override;
  void handleMagificationTextField(platform::gui::ActionSender* sender);

  QLineEdit* magnificationReadoutTextField() const { return magnificationReadoutTextField_; }
  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  QPointer<QLineEdit> magnificationReadoutTextField_;
  platform::ObserverToken boundsChanged_;
};
