#pragma once
// The box tool's corners: round or square, and while round a row with the
// corner radius in the user's unit (field, slider up to 720 points,
// stepper). A radius below 0 or text that is no number is refused.

#include "options/framework/PVToolControlsView.h"
#include "platform/gui/controls/common/NumberFormat.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/runtime/NotificationCenter.h"

#include <QAbstractSlider>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include <optional>

class PVRoundRectCornerControlsView : public PVToolControlsView {
public:
  static constexpr double kSliderSteps = 100;  // the slider counts hundredths

  static PVRoundRectCornerControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVRoundRectCornerControlsView>();
  }

  PVRoundRectCornerControlsView();

  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  void validate() override;
  void handleRoundCornerRadius(platform::gui::ActionSender* sender);
  void handleRoundCornerOnOffSegmentedControl(platform::gui::ActionSender* sender);

  bool roundCornerOn() const { return roundCornerOn_; }
  double sliderValue() const;
  double sliderMaximum() const;
  platform::gui::SegmentedControl* roundCornerOnOffSegmentedControl() const { return onOff_; }
  platform::gui::View* roundCornerControlsView() const { return row_; }
  QLineEdit* roundCornerRadiusTextField() const { return field_; }
  QDoubleSpinBox* roundCornerRadiusStepper() const { return stepper_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  void show(double radius);

  double unitsScaleFactor_ = 1;
  bool roundCornerOn_ = false;
  std::optional<platform::gui::NumberFormat> format_;
  QPointer<platform::gui::SegmentedControl> onOff_;
  QPointer<platform::gui::View> row_;
  QPointer<QLineEdit> field_;
  QPointer<QAbstractSlider> slider_;
  QPointer<QDoubleSpinBox> stepper_;
  platform::ObserverToken unitsChanged_;
};
