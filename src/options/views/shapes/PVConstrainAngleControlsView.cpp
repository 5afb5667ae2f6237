/*
 * Drives a switch for the angle constraint and a combo box for its step, with the tool context
 * holding both values. The step is shown and typed in degrees but stored in radians. constrainOn_
 * mirrors the context's flag: attaching and validating refresh it, the switch sets it, and it
 * decides whether the step row is laid out. The handlers write to the context first and then ask
 * for layout or validation, which read the values back from there.
 */
#include "options/views/shapes/PVConstrainAngleControlsView.h"

#include "model/PVToolContext.h"
#include "options/views/common/PVTypedNumber.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/gui/windows/View.h"
#include "platform/runtime/Localization.h"

#include <QComboBox>
#include <QLineEdit>

#include <cmath>
#include <cstdio>
#include <numbers>

using platform::gui::SegmentedControl;
using platform::gui::View;

PVConstrainAngleControlsView::PVConstrainAngleControlsView() : PVToolControlsView("PVConstrainAngleControlsView") {}

const platform::gui::InterfaceOwner::OutletTable& PVConstrainAngleControlsView::outletTable() const
{
  using Self = PVConstrainAngleControlsView;
  // Built once and chained to the base class's table. A cast that fails stores null, so the
  // methods below check an outlet before they use it.
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"constrainOnOffSegmentedControl",
                                   [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).constrainOnOffSegmentedControl_ =
                                         dynamic_cast<SegmentedControl*>(o);
                                   }},
                                  {"angleIncrementControlsView",
                                   [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).angleIncrementControlsView_ = dynamic_cast<View*>(o);
                                   }},
                                  {"angleIncrementComboBox", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).angleIncrementComboBox_ = qobject_cast<QComboBox*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVConstrainAngleControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVConstrainAngleControlsView;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleConstrainOnOffSegmentedControl:", ActionTable::member(&Self::handleConstrainOnOffSegmentedControl)},
       {"handleAngleIncrementComboBox:", ActionTable::member(&Self::handleAngleIncrementComboBox)}});
  return table;
}

void PVConstrainAngleControlsView::awakeFromInterface()
{
  // Typed text takes the same path as a choice from the list. The null sender is fine because the
  // handler reads the combo box itself.
  onComboBoxTyped(angleIncrementComboBox_, [this] { handleAngleIncrementComboBox(nullptr); });
  // Sets the switch up only if it has no segments yet, so segments that already exist keep their
  // labels and mode.
  if (constrainOnOffSegmentedControl_ && constrainOnOffSegmentedControl_->segmentCount() == 0) {
    constrainOnOffSegmentedControl_->setSegmentCount(1);
    // The lone segment has to work as an on/off switch, which the handler reads with
    // isSelected(0).
    constrainOnOffSegmentedControl_->setTrackingMode(SegmentedControl::Tracking::SelectAny);
    constrainOnOffSegmentedControl_->setLabel(platform::localized("Constrain Angle"), 0);
  }
}

std::string PVConstrainAngleControlsView::incrementText(double radians)
{
  // Adding 0.5 before floor() rounds halves up: 22.5 degrees becomes floor(23.0), shown as 23°.
  // The %.0f format alone would round that tie to the even 22.
  const double degrees = std::floor(radians * 180 / std::numbers::pi + 0.5);
  char text[32];
  std::snprintf(text, sizeof text, "%.0f°", degrees);
  return text;
}

platform::Size PVConstrainAngleControlsView::attachToSuperview(View& superview, platform::Point point)
{
  View* switchRow = controlsView();
  if (!switchRow)
    return {0, 0};
  // Layout may come before the next validation, so the flag is read afresh. Without a context the
  // last known state stays.
  if (PVToolContext* context = toolContext())
    constrainOn_ = context->constrainAngle();
  platform::Size size = switchRow->frame().size;
  // The step row takes the given point and pushes the switch row to a higher y. With a step row 30
  // high and a switch row 24 high, the switch row lands at y + 30 and the returned height is 54.
  if (constrainOn_) {
    const double height = addRow(angleIncrementControlsView_, superview, point).height;
    point.y += height;
    size.height += height;
  }
  addRow(switchRow, superview, point);
  return size;
}

void PVConstrainAngleControlsView::detachFromSuperview()
{
  PVToolControlsView::detachFromSuperview();
  // Removed whatever constrainOn_ says now: the switch may have been turned off after the row was
  // attached.
  removeRow(angleIncrementControlsView_);
}

void PVConstrainAngleControlsView::validate()
{
  PVToolContext* context = toolContext();
  if (constrainOnOffSegmentedControl_)
    constrainOnOffSegmentedControl_->setEnabled(context != nullptr);
  if (angleIncrementComboBox_)
    angleIncrementComboBox_->setEnabled(context != nullptr);
  // Without a context there is nothing to read, so the disabled controls keep their last values.
  if (!context)
    return;
  constrainOn_ = context->constrainAngle();
  if (constrainOnOffSegmentedControl_)
    constrainOnOffSegmentedControl_->setSelected(constrainOn_, 0);
  // While the constraint is off the step row is not laid out, so its text can wait.
  if (constrainOn_)
    showIncrement();
}

void PVConstrainAngleControlsView::showIncrement()
{
  // Reads the stored step again, which also lets the step handler use this to undo a refused
  // entry.
  if (PVToolContext* context = toolContext(); context && angleIncrementComboBox_)
    angleIncrementComboBox_->setEditText(QString::fromStdString(incrementText(context->constrainAngleIncrement())));
}

void PVConstrainAngleControlsView::handleConstrainOnOffSegmentedControl(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !constrainOnOffSegmentedControl_)
    return;
  constrainOn_ = constrainOnOffSegmentedControl_->isSelected(0);
  // The context must have the new flag before the layout runs, because attachToSuperview() reads
  // it from there to decide on the step row.
  context->setConstrainAngle(constrainOn_);
  postNeedsLayout();
}

void PVConstrainAngleControlsView::handleAngleIncrementComboBox(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !angleIncrementComboBox_)
    return;
  // The field's own text ends in a degree sign, so the parser is given that suffix.
  const std::optional<double> degrees = parseTypedNumber(angleIncrementComboBox_->currentText(), QStringLiteral("°"));
  // Written as a negated comparison so that NaN is refused along with zero and negative numbers.
  if (!degrees || !(*degrees > 0)) {
    showIncrement();
    return;
  }
  // The step is kept in single precision, as the list offers it.
  context->setConstrainAngleIncrement(static_cast<double>(static_cast<float>(*degrees)) * std::numbers::pi / 180);
  // Validation shows the stored step in its rounded form: a typed 22.5 is stored unrounded but
  // appears as 23°.
  postNeedsValidation();
}
