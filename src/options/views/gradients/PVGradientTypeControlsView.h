#pragma once
// The gradient tool's type switch (axial or radial) and, for an axial
// gradient, its angle as a slider and a combo box. It shows the gradient
// the tool edits and never writes it: each choice is posted for the tool
// to apply. Until the tool keeps a gradient every control is disabled.

#include "options/framework/PVToolControlsView.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/runtime/NotificationCenter.h"

#include <QAbstractSlider>
#include <QComboBox>

#include <string>
#include <vector>

class PVGradientFill;

class PVGradientTypeControlsView : public PVToolControlsView {
public:
  static PVGradientTypeControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVGradientTypeControlsView>();
  }

  PVGradientTypeControlsView();

  // The slider position of an angle in degrees: 360 − (a − 90), less 360
  // from 360 on; and back.
  static double sliderValueForAngle(double degrees);
  static double angleForSliderValue(double value);

  // The angle strip above the switch, for an axial gradient only.
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  void validate() override;

  void handleGradientTypeSegmentedControl(platform::gui::ActionSender* sender);
  void handleGradientAngleSlider(platform::gui::ActionSender* sender);
  void handleGradientAngleComboBox(platform::gui::ActionSender* sender);

  bool showAngleControls() const { return showAngleControls_; }
  platform::gui::View* gradientAngleControlsView() const { return gradientAngleControlsView_; }
  platform::gui::SegmentedControl* gradientTypeSegmentedControl() const { return typeControl_; }
  QAbstractSlider* gradientAngleSlider() const { return angleSlider_; }
  QComboBox* gradientAngleComboBox() const { return angleComboBox_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  // The gradient the tool edits; nothing until it keeps one.
  const PVGradientFill* editedGradient() const;
  void showAngle(double degrees);
  void postAngle(double degrees) const;

  bool showAngleControls_ = true;
  std::string shownAngleText_;
  QPointer<platform::gui::View> gradientAngleControlsView_;
  QPointer<platform::gui::SegmentedControl> typeControl_;
  QPointer<QAbstractSlider> angleSlider_;
  QPointer<QComboBox> angleComboBox_;
  std::vector<platform::ObserverToken> observers_;
};
