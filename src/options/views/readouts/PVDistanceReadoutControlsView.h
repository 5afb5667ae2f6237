#pragma once
// The length a tool measures, in the user's unit. The length is kept in
// points and shown anew when the unit changes, so switching units back
// and forth does not wear the number down.

#include "options/framework/PVToolControlsView.h"
#include "platform/runtime/NotificationCenter.h"

#include <QLineEdit>

class PVDistanceReadoutControlsView : public PVToolControlsView {
public:
  static PVDistanceReadoutControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVDistanceReadoutControlsView>();
  }

  PVDistanceReadoutControlsView();

  void setDistanceReadout(double points);
  double distance() const { return distance_; }
  // Shows the distance in the current unit (never disabled).
  void validate() override;

  double unitsScaleFactor() const { return unitsScaleFactor_; }
  QLineEdit* distanceReadoutTextField() const { return distanceReadoutTextField_; }
  const OutletTable& outletTable() const override;
  void awakeFromInterface() override { validate(); }

private:
  double unitsScaleFactor_ = 1;
  double distance_ = 0;
  QPointer<QLineEdit> distanceReadoutTextField_;
  platform::ObserverToken unitsChanged_;
};
