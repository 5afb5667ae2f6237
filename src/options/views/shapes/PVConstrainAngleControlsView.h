#pragma once
// Whether drags are constrained to angle steps, and the step: a switch
// row, and below it, while the constraint is on, a row with the step in
// degrees (chosen or typed). The context stores both silently, so the row
// asks for the layout and validation itself.

#include "options/framework/PVToolControlsView.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

#include <QComboBox>

class PVConstrainAngleControlsView : public PVToolControlsView {
public:
  static PVConstrainAngleControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVConstrainAngleControlsView>();
  }

  PVConstrainAngleControlsView();

  // The step row below the switch row while the constraint is on.
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  void validate() override;

  void handleConstrainOnOffSegmentedControl(platform::gui::ActionSender* sender);
  // Takes the typed or chosen step; text that is not a positive number is
  // refused and the stored step shown again.
  void handleAngleIncrementComboBox(platform::gui::ActionSender* sender);

  bool constrainOn() const { return constrainOn_; }
  platform::gui::SegmentedControl* constrainOnOffSegmentedControl() const { return constrainOnOffSegmentedControl_; }
  platform::gui::View* angleIncrementControlsView() const { return angleIncrementControlsView_; }
  QComboBox* angleIncrementComboBox() const { return angleIncrementComboBox_; }

  // How a step in radians is shown: whole degrees, rounded half up ("23°").
  static std::string incrementText(double radians);

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  void showIncrement();

  bool constrainOn_ = false;
  QPointer<platform::gui::SegmentedControl> constrainOnOffSegmentedControl_;
  QPointer<platform::gui::View> angleIncrementControlsView_;
  QPointer<QComboBox> angleIncrementComboBox_;
};
