/*
 * Lets the user switch a tool's rounded corners on or off and set their radius, with the tool
 * context holding the real values in points. validate copies the context into roundCornerOn_ and
 * the widgets, and the two handlers carry the user's edits back to the context. attachToSuperview
 * reads roundCornerOn_ to decide whether the radius row is stacked, so validate has to run before
 * layout for the rows to match the context. unitsScaleFactor_ turns points into the display unit
 * on the way out and is divided away on the way in.
 */
#include "options/views/shapes/PVRoundRectCornerControlsView.h"

#include "graphics/services/PVSettingsHub.h"
#include "model/PVToolContext.h"
#include "options/views/common/PVTypedNumber.h"
#include "options/views/common/PVUnitPresentation.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/runtime/Localization.h"

#include <QAbstractSlider>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include <cmath>

using platform::gui::Control;
using platform::gui::SegmentedControl;

PVRoundRectCornerControlsView::PVRoundRectCornerControlsView()
    : PVToolControlsView("PVRoundRectCornerControlsView"), unitsScaleFactor_(PVSettingsHub::shared().unitsScaleFactor())
{
  unitsChanged_ =
      platform::NotificationCenter::defaultCenter().addObserver(kPVUnitsChanged, nullptr, [this](const auto&) {
        // The cached factor is refreshed first because validate multiplies by it; the other order
        // would show the radius in the old unit.
        unitsScaleFactor_ = PVSettingsHub::shared().unitsScaleFactor();
        validate();
      });
}

const platform::gui::InterfaceOwner::OutletTable& PVRoundRectCornerControlsView::outletTable() const
{
  using Self = PVRoundRectCornerControlsView;
  // A widget of an unexpected type casts to null, which is why the methods test these pointers
  // before use.
  static const OutletTable table(
      &PVToolControlsView::outletTable(),
      {{"roundCornerOnOffSegmentedControl",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).onOff_ = dynamic_cast<SegmentedControl*>(o); }},
       {"roundCornerControlsView",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).row_ = dynamic_cast<platform::gui::View*>(o);
        }},
       {"roundCornerRadiusTextField",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).field_ = qobject_cast<QLineEdit*>(o); }},
       {"roundCornerRadiusSlider",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).slider_ = qobject_cast<QAbstractSlider*>(o); }},
       {"roundCornerRadiusStepper", [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).stepper_ = qobject_cast<QDoubleSpinBox*>(o);
        }}});
  return table;
}

const platform::gui::ActionTable& PVRoundRectCornerControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVRoundRectCornerControlsView;
  static const ActionTable table(&PVToolControlsView::actionTable(),
                                 {{"handleRoundCornerRadius:", ActionTable::member(&Self::handleRoundCornerRadius)},
                                  {"handleRoundCornerOnOffSegmentedControl:",
                                   ActionTable::member(&Self::handleRoundCornerOnOffSegmentedControl)}});
  return table;
}

void PVRoundRectCornerControlsView::awakeFromInterface()
{
  // A switch that already has segments from the interface keeps them. SelectAny lets the lone
  // segment be turned off again by a click.
  if (onOff_ && onOff_->segmentCount() == 0) {
    onOff_->setSegmentCount(1);
    onOff_->setTrackingMode(SegmentedControl::Tracking::SelectAny);
    onOff_->setLabel(platform::localized("Round Corners"), 0);
  }
}

double PVRoundRectCornerControlsView::sliderValue() const
{
  // The slider holds whole hundredths of the display unit, so position 1250 reads as 12.5.
  return slider_ ? slider_->value() / kSliderSteps : 0;
}

double PVRoundRectCornerControlsView::sliderMaximum() const
{
  return slider_ ? slider_->maximum() / kSliderSteps : 0;
}

platform::Size PVRoundRectCornerControlsView::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  platform::gui::View* switchRow = controlsView();
  if (!switchRow)
    return {0, 0};
  platform::Size size = switchRow->frame().size;
  // The radius row takes the given point and the switch row moves past it. With a switch row 30
  // high and a radius row 24 high, the switch lands at y + 24 and the returned height is 54.
  if (roundCornerOn_) {
    const double height = addRow(row_, superview, point).height;
    point.y += height;
    size.height += height;
  }
  addRow(switchRow, superview, point);
  return size;
}

void PVRoundRectCornerControlsView::detachFromSuperview()
{
  PVToolControlsView::detachFromSuperview();
  // Removed whatever roundCornerOn_ says, since the flag may have changed after the row was
  // attached.
  removeRow(row_);
}

// Shows a radius given in the display unit in the field, slider and stepper.
void PVRoundRectCornerControlsView::show(double radius)
{
  if (Control* field = Control::attach(field_.data()))
    field->setDoubleValue(radius);
  if (Control* slider = Control::attach(slider_.data()))
    slider->setDoubleValue(radius * kSliderSteps);
  if (Control* stepper = Control::attach(stepper_.data()))
    stepper->setDoubleValue(radius);
}

void PVRoundRectCornerControlsView::validate()
{
  PVToolContext* context = toolContext();
  // Without a tool context the widgets are greyed but keep their last values.
  for (QWidget* control : std::initializer_list<QWidget*>{onOff_, field_, slider_, stepper_})
    if (control)
      control->setEnabled(context != nullptr);
  if (!context)
    return;
  roundCornerOn_ = context->roundRect();
  if (onOff_)
    onOff_->setSelected(roundCornerOn_, 0);
  // While corners are square the radius widgets are left alone; the validate that follows
  // switching on fills them.
  if (!roundCornerOn_)
    return;
  // format_ is replaced only when a new format comes back, so the field goes on parsing with the
  // earlier one otherwise.
  if (auto format = presentLengthInUserUnit({field_, stepper_, slider_, kSliderSteps}, 720, unitsScaleFactor_))
    format_ = std::move(format);
  // With a factor of 0.5, a radius of 24 points shows as 12 and puts the slider at 1200.
  show(context->roundRectCornerRadius() * unitsScaleFactor_);
}

void PVRoundRectCornerControlsView::handleRoundCornerRadius(platform::gui::ActionSender* sender)
{
  PVToolContext* context = toolContext();
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!context || !control)
    return;
  std::optional<double> value = control->doubleValue();
  // The slider reports steps and the field reports text, so each is converted to the display unit
  // here; the stepper's value is already in it.
  if (control->widget() == slider_)
    value = *value / kSliderSteps;
  else if (control->widget() == field_)
    value = format_ ? format_->parse(field_->text().toStdString()) : parseTypedNumber(field_->text());
  // The negated comparison also catches NaN, and isfinite catches infinity. A refused entry is
  // overwritten with the context's radius; there is no upper limit here.
  if (!value || !(*value >= 0) || !std::isfinite(*value)) {
    show(context->roundRectCornerRadius() * unitsScaleFactor_);
    return;
  }
  // Brings the other two widgets into line with the one that was edited, before the value goes
  // back to points.
  show(*value);
  context->setRoundRectCornerRadius(*value / unitsScaleFactor_);
}

void PVRoundRectCornerControlsView::handleRoundCornerOnOffSegmentedControl(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !onOff_)
    return;
  roundCornerOn_ = onOff_->isSelected(0);
  // The context announces it, and the palette stacks the radius row in or out.
  context->setRoundRect(roundCornerOn_);
}
