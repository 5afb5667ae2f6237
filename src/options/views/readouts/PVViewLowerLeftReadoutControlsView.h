#pragma once
// Where the canvas's lower-left corner lies in the drawing, in the user's
// unit; it follows every scroll and zoom of the canvas it serves.

#include "options/framework/PVToolControlsView.h"
#include "platform/runtime/NotificationCenter.h"

#include <QLineEdit>

#include <cstdint>

class PVViewLowerLeftReadoutControlsView : public PVToolControlsView {
public:
  static PVViewLowerLeftReadoutControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVViewLowerLeftReadoutControlsView>();
  }

  PVViewLowerLeftReadoutControlsView();

  void validate() override;

  QLineEdit* lowerLeftXReadoutTextField() const { return lowerLeftXReadoutTextField_; }
  QLineEdit* lowerLeftYReadoutTextField() const { return lowerLeftYReadoutTextField_; }
  const OutletTable& outletTable() const override;
  void awakeFromInterface() override;

private:
  double unitsScaleFactor_ = 1;
  std::int64_t units_ = 0;
  QPointer<QLineEdit> lowerLeftXReadoutTextField_;
  QPointer<QLineEdit> lowerLeftYReadoutTextField_;
  platform::ObserverToken unitsChanged_;
  platform::ObserverToken boundsChanged_;
};
