#pragma once
// The text tool's rows besides the font row: baseline, kerning and
// ligature buttons, line height (leading) and the line width of stroked
// text. The first four are disclosure rows: a show button in the row that
// is always there reveals, under it, a row with the controls. The command
// buttons send their text commands along the responder chain to the first
// responder (the in-place text editor while text is edited). Line height
// and line width are points whatever the unit preference.

#include "options/framework/PVToolControlsView.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include <optional>

// A row with a show button that reveals a second row under it; whether it
// is revealed lasts for the process, since the row is shared.
class PVTextDisclosureControlsView : public PVToolControlsView {
public:
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  // Every button, the show button included, only with a context.
  void validate() override;
  void handleShowControlsButton(platform::gui::ActionSender* sender);

  bool controlsVisible() const { return controlsVisible_; }
  QAbstractButton* showControlsButton() const { return showButton_; }
  platform::gui::View* revealedRow() const { return revealedRow_; }

  const OutletTable& outletTable() const override;

protected:
  explicit PVTextDisclosureControlsView(std::string interfaceName) : PVToolControlsView(std::move(interfaceName)) {}

private:
  bool controlsVisible_ = false;
  QPointer<platform::gui::View> revealedRow_;
  QPointer<QAbstractButton> showButton_;
};

class PVBaselineControlsView : public PVTextDisclosureControlsView {
public:
  static PVBaselineControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVBaselineControlsView>();
  }
  PVBaselineControlsView();
  const platform::gui::ActionTable& actionTable() const override;
};

class PVKerningControlsView : public PVTextDisclosureControlsView {
public:
  static PVKerningControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVKerningControlsView>();
  }
  PVKerningControlsView();
  const platform::gui::ActionTable& actionTable() const override;
};

class PVLigatureControlsView : public PVTextDisclosureControlsView {
public:
  static PVLigatureControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVLigatureControlsView>();
  }
  PVLigatureControlsView();
  const platform::gui::ActionTable& actionTable() const override;
};

// Stepper, field and slider for the context's leading; a negative height
// is stored as 0 and one that is not a number is refused.
class PVLineHeightControlsView : public PVTextDisclosureControlsView {
public:
  static constexpr double kSliderSteps = 10;  // the slider counts tenths of a point

  static PVLineHeightControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVLineHeightControlsView>();
  }
  PVLineHeightControlsView();
  void validate() override;
  void handleLineHeight(platform::gui::ActionSender* sender);

  QDoubleSpinBox* lineHeightStepper() const { return stepper_; }
  QLineEdit* lineHeightTextField() const { return field_; }
  double sliderValue() const;

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  void show(double leading);

  QPointer<QDoubleSpinBox> stepper_;
  QPointer<QLineEdit> field_;
  QPointer<QAbstractSlider> slider_;
};

// Stepper, field and slider for the context's line width of stroked text.
// The slider stops at 36 points; a larger width can be typed. A negative
// width or one that is not a number is refused.
class PVTextLineWidthControlsView : public PVToolControlsView {
public:
  static constexpr double kSliderMaximum = 36;
  static constexpr double kSliderSteps = 10;  // the slider counts tenths of a point

  static PVTextLineWidthControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVTextLineWidthControlsView>();
  }
  PVTextLineWidthControlsView();
  void validate() override;
  void handleLineWidth(platform::gui::ActionSender* sender);

  QDoubleSpinBox* lineWidthStepper() const { return stepper_; }
  QLineEdit* lineWidthTextField() const { return field_; }
  double sliderValue() const;
  double sliderMaximum() const;

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  QPointer<QDoubleSpinBox> stepper_;
  QPointer<QLineEdit> field_;
  QPointer<QAbstractSlider> slider_;
};
