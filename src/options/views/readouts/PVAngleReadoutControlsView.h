#pragma once
// The size of the angle a tool measures, in degrees; fed by the panels
// from the tools' measurement notifications.

#include "options/framework/PVToolControlsView.h"

#include <QLineEdit>

class PVAngleReadoutControlsView : public PVToolControlsView {
public:
  static PVAngleReadoutControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVAngleReadoutControlsView>();
  }

  PVAngleReadoutControlsView();

  void setAngleReadout(double radians);

  QLineEdit* angleReadoutTextField() const { return angleReadoutTextField_; }
  const OutletTable& outletTable() const override;

private:
  QPointer<QLineEdit> angleReadoutTextField_;
};
