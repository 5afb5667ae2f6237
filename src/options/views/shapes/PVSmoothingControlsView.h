/*
 * Declares the view that ties a smoothing switch and percentage row to the current tool context.
 * The interface loader fills the widget pointers through the outlet table and reaches the handlers
 * through the action table. QPointer makes a destroyed widget read as null, which the methods
 * check for.
 */
#pragma once
// The freehand tool's smoothing: on or off, and while on a row with its
// percentage (0 to 100; anything else typed is refused).

#include "options/framework/PVToolControlsView.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"

#include <QAbstractSlider>
#include <QLineEdit>

class PVSmoothingControlsView : public PVToolControlsView {
public:
  static PVSmoothingControlsView& sharedControlsView()
  {
    return PVToolControlsView::sharedControlsView<PVSmoothingControlsView>();
  }

  PVSmoothingControlsView();

  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override;
  void detachFromSuperview() override;
  void validate() override;
  void handleSmoothingPercent(platform::gui::ActionSender* sender);
  void handleSmoothingOnOffSegmentedControl(platform::gui::ActionSender* sender);

  bool smoothingOn() const { return smoothingOn_; }
  platform::gui::SegmentedControl* smoothingOnOffSegmentedControl() const { return onOff_; }
  platform::gui::View* smoothingControlsView() const { return row_; }
  QLineEdit* smoothingPercentTextField() const { return field_; }
  QAbstractSlider* smoothingPercentSlider() const { return slider_; }

  const OutletTable& outletTable() const override;
  const platform::gui::ActionTable& actionTable() const override;
  void awakeFromInterface() override;

private:
  // Writes to the widgets only; the context is left unchanged.
  void show(std::int64_t percent);

  // A copy of the context's state, refreshed by validate and by the switch handler. Layout reads
  // this copy, not the context.
  bool smoothingOn_ = false;
  QPointer<platform::gui::SegmentedControl> onOff_;
  QPointer<platform::gui::View> row_;
  QPointer<QLineEdit> field_;
  QPointer<QAbstractSlider> slider_;
};
