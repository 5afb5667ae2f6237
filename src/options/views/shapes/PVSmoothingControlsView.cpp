/*
 * Switches freehand smoothing on or off and edits its strength as a whole percentage. The tool
 * context owns both values: validate copies them into smoothingOn_ and the widgets, and the
 * handlers write edits back. attachToSuperview stacks the percentage row according to
 * smoothingOn_, so validate must come before layout. The field and slider show the same number,
 * with no unit conversion between them.
 */
#include "options/views/shapes/PVSmoothingControlsView.h"

#include "model/PVToolContext.h"
#include "options/views/common/PVTypedNumber.h"
#include "platform/gui/controls/common/Control.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/runtime/Localization.h"

#include <QAbstractSlider>
#include <QLineEdit>

#include <cmath>

using platform::gui::Control;
using platform::gui::SegmentedControl;

PVSmoothingControlsView::PVSmoothingControlsView() : PVToolControlsView("PVSmoothingControlsView") {}

const platform::gui::InterfaceOwner::OutletTable& PVSmoothingControlsView::outletTable() const
{
  using Self = PVSmoothingControlsView;
  // Built once and chained to the base class's table, so inherited outlets still resolve. A widget
  // of the wrong type leaves its pointer null.
  static const OutletTable table(
      &PVToolControlsView::outletTable(),
      {{"smoothingOnOffSegmentedControl",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).onOff_ = dynamic_cast<SegmentedControl*>(o); }},
       {"smoothingControlsView",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).row_ = dynamic_cast<platform::gui::View*>(o);
        }},
       {"smoothingPercentTextField",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).field_ = qobject_cast<QLineEdit*>(o); }},
       {"smoothingPercentSlider", [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).slider_ = qobject_cast<QAbstractSlider*>(o);
        }}});
  return table;
}

const platform::gui::ActionTable& PVSmoothingControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVSmoothingControlsView;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleSmoothingPercent:", ActionTable::member(&Self::handleSmoothingPercent)},
       {"handleSmoothingOnOffSegmentedControl:", ActionTable::member(&Self::handleSmoothingOnOffSegmentedControl)}});
  return table;
}

void PVSmoothingControlsView::awakeFromInterface()
{
  // Runs only for a switch with no segments yet; the segment must exist before it can be labelled.
  if (onOff_ && onOff_->segmentCount() == 0) {
    onOff_->setSegmentCount(1);
    onOff_->setTrackingMode(SegmentedControl::Tracking::SelectAny);
    onOff_->setLabel(platform::localized("Smoothing"), 0);
  }
}

platform::Size PVSmoothingControlsView::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  platform::gui::View* switchRow = controlsView();
  if (!switchRow)
    return {0, 0};
  platform::Size size = switchRow->frame().size;
  // The percentage row comes first and pushes the switch row along by its height: rows of 20 and
  // 30 put the switch at y + 20 and return a height of 50.
  if (smoothingOn_) {
    const double height = addRow(row_, superview, point).height;
    point.y += height;
    size.height += height;
  }
  addRow(switchRow, superview, point);
  return size;
}

void PVSmoothingControlsView::detachFromSuperview()
{
  PVToolControlsView::detachFromSuperview();
  // Done even when smoothing is now off, because the row may have been attached while it was on.
  removeRow(row_);
}

void PVSmoothingControlsView::show(std::int64_t percent)
{
  if (Control* field = Control::attach(field_.data()))
    field->setStringValue(std::to_string(percent));
  // The slider counts whole percents, so unlike the radius slider it needs no step factor.
  if (Control* slider = Control::attach(slider_.data()))
    slider->setDoubleValue(static_cast<double>(percent));
}

void PVSmoothingControlsView::validate()
{
  PVToolContext* context = toolContext();
  for (QWidget* control : std::initializer_list<QWidget*>{onOff_, field_, slider_})
    if (control)
      control->setEnabled(context != nullptr);
  if (!context)
    return;
  smoothingOn_ = context->smoothingOn();
  if (onOff_)
    onOff_->setSelected(smoothingOn_, 0);
  // The percentage is refreshed only while its row is in use; an off switch leaves the old number
  // in the widgets.
  if (smoothingOn_)
    show(context->smoothingPercent());
}

void PVSmoothingControlsView::handleSmoothingPercent(platform::gui::ActionSender* sender)
{
  PVToolContext* context = toolContext();
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!context || !control)
    return;
  // Only the field is read as text, with the percent sign handed to the parser; a slider gives its
  // number directly.
  const std::optional<double> value = control->widget() == field_
                                          ? parseTypedNumber(field_->text(), QStringLiteral("%"))
                                          : std::optional<double>(control->doubleValue());
  // Fractions are dropped before the range test, so 45.9 becomes 45 and 100.9 passes as 100. Text
  // that does not parse becomes -1, which the test below refuses.
  const double percent = value ? std::trunc(*value) : -1;
  // Written as a negated range so that NaN is refused too; the widgets then return to the
  // context's percentage.
  if (!(percent >= 0 && percent <= 100)) {
    show(context->smoothingPercent());
    return;
  }
  show(static_cast<std::int64_t>(percent));
  context->setSmoothingPercent(static_cast<std::int64_t>(percent));
}

void PVSmoothingControlsView::handleSmoothingOnOffSegmentedControl(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !onOff_)
    return;
  // Stored before the context is told, so a layout started by that call already sees the new
  // state.
  smoothingOn_ = onOff_->isSelected(0);
  context->setSmoothingOn(smoothingOn_);
}
