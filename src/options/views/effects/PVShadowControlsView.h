#pragma once
// The shadow row: a switch, and while the shadow is on a strip with its
// colour, blur radius and offset. The offset is shown as an angle (degrees
// counter-clockwise from the positive x axis; the angle slider measures
// the same direction clockwise from straight up) and a length, both with
// the blur radius in points. Typed values that are no number, or a blur or
// length outside its range, are refused and the stored value shown again.

#include "graphics/services/AttributeRecord.h"
#include "options/framework/PVToolControlsView.h"
#include "options/wells/PVColorWell.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

#include <QAbstractSlider>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include <optional>

class PVShadowControlsView : public PVToolControlsView {
public:
  static constexpr double kSliderSteps = 100;  // sliders count hundredths
  static constexpr double kMaxBlurRadius = 100;
  static constexpr double kMaxOffsetLength = 1000;
  static constexpr double kDegreesPerRadian = 57.29577951308232;
  static constexpr double kRadiansPerDegree = 0.017453292519943295;

  static PVShadowControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVShadowControlsView>();
  }

  PVShadowControlsView();

  void setValidateFromAttributeRecord(const AttributeRecord* record) { attributeRecord_ = record; }

  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  void validate() override;
  void deactivateColorWells() override;

  void handleShadowShowControlsSegmentedControl(platform::gui::ActionSender* sender);
  void handleShadowColorWell(platform::gui::ActionSender* sender);
  void handleBlurRadiusControls(platform::gui::ActionSender* sender);
  void handleAngleSlider(platform::gui::ActionSender* sender);
  void handleAngleTextFieldAndStepper(platform::gui::ActionSender* sender);
  void handleLengthControls(platform::gui::ActionSender* sender);
  // Sets the offset at `degrees` with the length shown.
  void handleAngle(double degrees);

  // The direction of an offset as the angle field shows it, 0 to 360, and
  // as the angle slider shows it.
  static double angleOfOffset(platform::Size offset);
  static double sliderAngleForAngle(double degrees);

  bool shadowControlsVisible() const { return shadowControlsVisible_; }
  platform::gui::SegmentedControl* shadowShowControlsSegmentedControl() const { return showControl_; }
  platform::gui::View* shadowControlView() const { return shadowControlView_; }
  PVColorWell* shadowColorWell() const { return shadowColorWell_; }
  QAbstractSlider* offsetAngleSlider() const { return angle_.slider; }
  QLineEdit* offsetAngleTextField() const { return angle_.field; }
  QDoubleSpinBox* offsetAngleStepper() const { return angle_.stepper; }
  QAbstractSlider* offsetLengthSlider() const { return length_.slider; }
  QLineEdit* offsetLengthTextField() const { return length_.field; }
  QDoubleSpinBox* offsetLengthStepper() const { return length_.stepper; }
  QAbstractSlider* blurRadiusSlider() const { return blur_.slider; }
  QLineEdit* blurRadiusTextField() const { return blur_.field; }
  QDoubleSpinBox* blurRadiusStepper() const { return blur_.stepper; }
  // The angle and length last shown, in full precision.
  double shownAngle() const { return shownAngle_; }
  double shownLength() const { return shownLength_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  // A field, slider and stepper showing one number.
  struct NumberControls {
    QPointer<QLineEdit> field;
    QPointer<QAbstractSlider> slider;
    QPointer<QDoubleSpinBox> stepper;
    QString suffix;  // after the number in the field

    void show(double value) const { show(value, value); }
    // With the slider at `sliderValue` (the angle's slider measures its
    // own way): each control is set once, so that one left as it was is
    // not drawn again.
    void show(double value, double sliderValue) const;
    void setEnabled(bool enabled) const;
    // The value the user gave through `sender`, one of the three; nothing
    // for text that is no number.
    std::optional<double> valueFrom(platform::gui::ActionSender* sender) const;
  };

  void showShadow(const PVToolContext& context);
  void setOffset(double length, double degrees);

  bool shadowControlsVisible_ = false;
  double shownAngle_ = 0;
  double shownLength_ = 0;
  const AttributeRecord* attributeRecord_ = nullptr;
  QPointer<platform::gui::View> shadowControlView_;
  QPointer<platform::gui::SegmentedControl> showControl_;
  QPointer<PVColorWell> shadowColorWell_;
  NumberControls length_;
  NumberControls angle_;
  NumberControls blur_;
};
