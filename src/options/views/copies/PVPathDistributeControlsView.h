#pragma once
// The path multi-copy tool's options: whether copies turn with the path
// ("align to path"), and the spacing of the copies ("motif spacing", in
// points), shown in the user's unit in a field, a stepper and a slider up
// to two inches. A spacing of 0 or less would place copies without end:
// it is refused and the stored spacing shown again.

#include "options/framework/PVToolControlsView.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/runtime/NotificationCenter.h"

#include <QAbstractSlider>
#include <QDoubleSpinBox>
#include <QLineEdit>

class PVPathDistributeControlsView : public PVToolControlsView {
public:
  // The slider counts in hundredths of the unit.
  static constexpr double kSliderSteps = 100;

  static PVPathDistributeControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVPathDistributeControlsView>();
  }

  PVPathDistributeControlsView();

  void validate() override;
  void handleSpacing(platform::gui::ActionSender* sender);
  void handleAlignToPathSegmentedControl(platform::gui::ActionSender* sender);

  double unitsScaleFactor() const { return unitsScaleFactor_; }
  double spacingSliderValue() const;
  double spacingSliderMaximum() const;
  platform::gui::SegmentedControl* alignToPathSegmentedControl() const { return alignToPathSegmentedControl_; }
  QLineEdit* spacingTextField() const { return spacingTextField_; }
  QDoubleSpinBox* spacingStepper() const { return spacingStepper_; }
  QAbstractSlider* spacingSlider() const { return spacingSlider_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  void show(double spacing);
  double storedSpacing() const;

  double unitsScaleFactor_ = 1;
  QPointer<platform::gui::SegmentedControl> alignToPathSegmentedControl_;
  QPointer<QLineEdit> spacingTextField_;
  QPointer<QDoubleSpinBox> spacingStepper_;
  QPointer<QAbstractSlider> spacingSlider_;
  platform::ObserverToken unitsChanged_;
};
