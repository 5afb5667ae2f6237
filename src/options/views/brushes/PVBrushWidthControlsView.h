#pragma once
// The minimum and maximum width of the current brush, in the user's unit:
// two sliders beside a live example (the bottom edge of its quadrilateral
// is the minimum, the top edge the maximum), and on demand a row of exact
// values for each. The maximum never falls below the minimum nor below
// half a point; the minimum never rises above the maximum nor below 0.
// Units without a format of their own show points, as their factor is 1.

#include "options/views/brushes/PVBrushControlsView.h"
#include "platform/gui/controls/common/NumberFormat.h"
#include "platform/gui/windows/View.h"
#include "platform/runtime/NotificationCenter.h"

#include <QAbstractButton>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPointer>
#include <QSlider>

#include <optional>

// The example: a quadrilateral m pixels wide at the bottom and M at the
// top (the widths in screen pixels), in the brush colour on the canvas's
// background, with the context's blend mode and opacity.
class PVBrushWidthExampleView : public platform::gui::View {
public:
  explicit PVBrushWidthExampleView(QWidget* parent = nullptr);
  void setToolContext(PVToolContext* context) { toolContext_ = context; }
  void drawRect(const platform::Rect& dirtyRect) override;

private:
  PVToolContext* toolContext_ = nullptr;
};

class PVBrushWidthControlsView : public PVBrushControlsView {
public:
  static constexpr double kSliderSteps = 100;  // slider counts per unit shown
  static constexpr double kSliderMaximumPoints = 108;
  static constexpr double kSmallestMaximumWidth = 0.5;

  static PVBrushWidthControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVBrushWidthControlsView>();
  }

  PVBrushWidthControlsView();

  void setToolContext(PVToolContext* context) override;
  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  void validate() override;
  void unitsChanged();

  void handleBrushMinWidth(platform::gui::ActionSender* sender);
  void handleBrushMaxWidth(platform::gui::ActionSender* sender);
  void handleBrushWidthShowExactButton(platform::gui::ActionSender* sender);

  bool exactVisible() const { return exactVisible_; }
  PVBrushWidthExampleView* brushWidthExampleView() const { return brushWidthExampleView_; }
  QLineEdit* brushMinWidthTextField() const { return brushMinWidthTextField_; }
  QLineEdit* brushMaxWidthTextField() const { return brushMaxWidthTextField_; }
  QDoubleSpinBox* brushMinWidthStepper() const { return brushMinWidthStepper_; }
  QDoubleSpinBox* brushMaxWidthStepper() const { return brushMaxWidthStepper_; }
  QSlider* brushMinWidthSlider() const { return brushMinWidthSlider_; }
  QSlider* brushMaxWidthSlider() const { return brushMaxWidthSlider_; }
  QAbstractButton* brushWidthShowExactButton() const { return brushWidthShowExactButton_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;

private:
  struct Row {
    QLineEdit* field;
    QDoubleSpinBox* stepper;
    QSlider* slider;
  };
  Row minimumRow() const { return {brushMinWidthTextField_, brushMinWidthStepper_, brushMinWidthSlider_}; }
  Row maximumRow() const { return {brushMaxWidthTextField_, brushMaxWidthStepper_, brushMaxWidthSlider_}; }
  void presentUnit();
  void showWidth(const Row& row, double points);
  // The value a control of `row` sent, in the user's unit; nothing for
  // text that is not a finite number.
  std::optional<double> sentValue(const Row& row, platform::gui::ActionSender* sender) const;
  void redrawExample();

  double unitsScaleFactor_;
  bool exactVisible_ = false;
  std::optional<platform::gui::NumberFormat> format_;
  platform::ObserverToken unitsObserver_;
  QPointer<PVBrushWidthExampleView> brushWidthExampleView_;
  QPointer<QAbstractButton> brushWidthShowExactButton_;
  QPointer<platform::gui::View> brushMinWidthControlsView_;
  QPointer<platform::gui::View> brushMaxWidthControlsView_;
  QPointer<QDoubleSpinBox> brushMinWidthStepper_;
  QPointer<QLineEdit> brushMinWidthTextField_;
  QPointer<QSlider> brushMinWidthSlider_;
  QPointer<QDoubleSpinBox> brushMaxWidthStepper_;
  QPointer<QLineEdit> brushMaxWidthTextField_;
  QPointer<QSlider> brushMaxWidthSlider_;
};
