/*
 * Edits the shadow of the tool context through a switch and three groups of field, slider and
 * stepper for length, angle and blur radius. The context stores the offset as width and height, so
 * showShadow converts it to an angle and a length for display, and setOffset converts them back.
 * Both numbers are also kept unrounded in shownAngle_ and shownLength_, because a change to one is
 * combined with the other. Angle and length handlers finish in validate, which shows again what
 * the context holds. The switch instead asks for a new layout, since attachToSuperview decides
 * whether the detail panel is present.
 */
#include "options/views/effects/PVShadowControlsView.h"

#include "model/PVToolContext.h"
#include "options/views/common/PVTypedNumber.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/runtime/Localization.h"

#include <cmath>

using platform::gui::Control;
using platform::gui::SegmentedControl;

PVShadowControlsView::PVShadowControlsView() : PVToolControlsView("PVShadowControlsView")
{
  // valueFrom passes these to the number parser, so they have to agree with the units in the
  // formats set by awakeFromInterface.
  length_.suffix = blur_.suffix = QStringLiteral("pt");
  angle_.suffix = QStringLiteral("°");
}

const platform::gui::InterfaceOwner::OutletTable& PVShadowControlsView::outletTable() const
{
  using Self = PVShadowControlsView;
  // Each of these three helpers returns a setter for one control of the group that `member` points
  // to, so length, angle and blur share the code. An object of another type is stored as null,
  // which the later checks skip.
  auto field = [](NumberControls Self::* member) {
    return [member](InterfaceOwner& self, QObject* o) { (static_cast<Self&>(self).*member).field = qobject_cast<QLineEdit*>(o); };
  };
  auto slider = [](NumberControls Self::* member) {
    return [member](InterfaceOwner& self, QObject* o) {
      (static_cast<Self&>(self).*member).slider = qobject_cast<QAbstractSlider*>(o);
    };
  };
  auto stepper = [](NumberControls Self::* member) {
    return [member](InterfaceOwner& self, QObject* o) {
      (static_cast<Self&>(self).*member).stepper = qobject_cast<QDoubleSpinBox*>(o);
    };
  };
  static const OutletTable table(
      &PVToolControlsView::outletTable(),
      {{"shadowControlView",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).shadowControlView_ = dynamic_cast<platform::gui::View*>(o);
        }},
       {"shadowShowControlsSegmentedControl",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).showControl_ = dynamic_cast<SegmentedControl*>(o);
        }},
       {"shadowColorWell",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).shadowColorWell_ = dynamic_cast<PVColorWell*>(o); }},
       {"offsetLengthTextField", field(&Self::length_)},
       {"offsetLengthSlider", slider(&Self::length_)},
       {"offsetLengthStepper", stepper(&Self::length_)},
       {"offsetAngleTextField", field(&Self::angle_)},
       {"offsetAngleSlider", slider(&Self::angle_)},
       {"offsetAngleStepper", stepper(&Self::angle_)},
       {"blurRadiusTextField", field(&Self::blur_)},
       {"blurRadiusSlider", slider(&Self::blur_)},
       {"blurRadiusStepper", stepper(&Self::blur_)}});
  return table;
}

const platform::gui::ActionTable& PVShadowControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVShadowControlsView;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleShadowShowControlsSegmentedControl:", ActionTable::member(&Self::handleShadowShowControlsSegmentedControl)},
       {"handleShadowColorWell:", ActionTable::member(&Self::handleShadowColorWell)},
       {"handleBlurRadiusControls:", ActionTable::member(&Self::handleBlurRadiusControls)},
       {"handleAngleSlider:", ActionTable::member(&Self::handleAngleSlider)},
       {"handleAngleTextFieldAndStepper:", ActionTable::member(&Self::handleAngleTextFieldAndStepper)},
       {"handleLengthControls:", ActionTable::member(&Self::handleLengthControls)}});
  return table;
}

void PVShadowControlsView::awakeFromInterface()
{
  // Only a switch that arrives without segments is set up here; one that already has them keeps
  // its own labels and tracking.
  if (showControl_ && showControl_->segmentCount() == 0) {
    showControl_->setSegmentCount(1);
    showControl_->setTrackingMode(SegmentedControl::Tracking::SelectAny);
    showControl_->setLabel(platform::localized("Shadow"), 0);
  }
  // The text is rounded, to one decimal for the angle and three for the others, so calculations
  // use the stored numbers and not the field.
  for (const auto& [controls, pattern] : {std::pair{&length_, "0.### pt"}, {&blur_, "0.### pt"}, {&angle_, "0.#°"}})
    if (auto* field = dynamic_cast<platform::gui::LineEditControl*>(Control::attach(controls->field.data())))
      field->setNumberFormat(platform::gui::NumberFormat::fromPattern(pattern));
}

void PVShadowControlsView::NumberControls::show(double value, double sliderValue) const
{
  // Through the controls, so that showing a value sends no action.
  if (Control* control = Control::attach(field.data()))
    control->setDoubleValue(value);
  // Slider positions are whole hundredths: 12.347 is set as 1235.
  if (Control* control = Control::attach(slider.data()))
    control->setDoubleValue(std::round(sliderValue * kSliderSteps));
  if (Control* control = Control::attach(stepper.data()))
    control->setDoubleValue(value);
}

void PVShadowControlsView::NumberControls::setEnabled(bool enabled) const
{
  for (QWidget* control : std::initializer_list<QWidget*>{field, slider, stepper})
    if (control)
      control->setEnabled(enabled);
}

std::optional<double> PVShadowControlsView::NumberControls::valueFrom(platform::gui::ActionSender* sender) const
{
  // A null sender, or one that is not a control, gives nothing, which the callers treat like
  // unreadable text.
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!control)
    return std::nullopt;
  // Position 1250 means 12.5. For the angle group this would be the slider's own clockwise
  // measure, which is why handleAngleSlider reads the slider itself and converts.
  if (control->widget() == slider)
    return slider->value() / kSliderSteps;
  if (control->widget() == field)
    return parseTypedNumber(field->text(), suffix);
  if (control->widget() == stepper)
    return stepper->value();
  return std::nullopt;
}

double PVShadowControlsView::angleOfOffset(platform::Size offset)
{
  // atan2 gives -180 to 180, so negative results move up a full turn: an offset of (0, -5) gives
  // -90 and is shown as 270. A zero offset gives 0.
  const double a = std::atan2(offset.height, offset.width) * kDegreesPerRadian;
  return a < 0 ? a + 360 : a;
}

double PVShadowControlsView::sliderAngleForAngle(double degrees)
{
  // Angle 90 gives 360, wrapped to 0; angle 0 gives 450, wrapped to 90; angle 180 gives 270. For
  // input from 0 to 360 the result is at most 450, so one subtraction is enough.
  const double s = 360 - (degrees - 90);
  return s >= 360 ? s - 360 : s;
}

platform::Size PVShadowControlsView::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  platform::gui::View* strip = controlsView();
  if (!strip)
    return {0, 0};
  const PVToolContext* context = toolContext();
  const bool hasShadow = context && context->hasShadow();
  // Visibility is settled before measuring, because the returned height depends on it.
  if (!attributeRecord_)
    shadowControlsVisible_ = hasShadow;
  else if (attributeRecord_->mixedAttributes)
    // The selection's shadows differ: the switch says what the user asked for.
    shadowControlsVisible_ = showControl_ && showControl_->isSelected(0) && attributeRecord_->allowsShadow;
  else
    shadowControlsVisible_ = hasShadow && attributeRecord_->allowsShadow;
  platform::Size size = strip->frame().size;
  // The panel takes the given point and the strip moves up in y by the panel's height. With a
  // strip 24 high and a panel 90 high, the strip goes to y + 90 and the returned height is 114.
  if (shadowControlsVisible_) {
    const double height = addRow(shadowControlView_, superview, point).height;
    point.y += height;
    size.height += height;
  }
  addRow(strip, superview, point);
  return size;
}

void PVShadowControlsView::detachFromSuperview()
{
  PVToolControlsView::detachFromSuperview();
  // The panel is a row of its own beside the strip, so it is removed separately, whether or not it
  // was showing.
  removeRow(shadowControlView_);
}

void PVShadowControlsView::showShadow(const PVToolContext& context)
{
  const PVShadow& shadow = context.shadow();
  if (shadowColorWell_)
    shadowColorWell_->setColor(shadow.shadowColor());
  blur_.show(shadow.shadowBlurRadius());
  const platform::Size offset = shadow.shadowOffset();
  // An offset of (3, 4) gives length 5 and angle 53.13, with the angle slider at 36.87.
  shownAngle_ = angleOfOffset(offset);
  shownLength_ = std::hypot(offset.width, offset.height);
  angle_.show(shownAngle_, sliderAngleForAngle(shownAngle_));
  length_.show(shownLength_);
}

void PVShadowControlsView::validate()
{
  PVToolContext* context = toolContext();
  const bool allowsShadow = !attributeRecord_ || attributeRecord_->allowsShadow;
  if (shadowColorWell_)
    shadowColorWell_->setEnabled(context != nullptr);
  // These follow the context alone; the switch below also needs the record's permission.
  for (const NumberControls* controls : {&length_, &angle_, &blur_})
    controls->setEnabled(context != nullptr);
  if (showControl_)
    showControl_->setEnabled(context && allowsShadow);
  if (!context)
    return;
  showShadow(*context);
  // Without a record too: a switch left as the user clicked it would show
  // "on" for a context without a shadow, and the next click change nothing.
  if (showControl_)
    showControl_->setSelected(allowsShadow && context->hasShadow(), 0);
  // Only the flag changes here. The panel itself comes or goes at the next attachToSuperview.
  shadowControlsVisible_ = allowsShadow && context->hasShadow();
}

void PVShadowControlsView::deactivateColorWells()
{
  if (shadowColorWell_ && shadowColorWell_->isActive())
    shadowColorWell_->deactivate();
}

void PVShadowControlsView::handleShadowShowControlsSegmentedControl(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !showControl_)
    return;
  shadowControlsVisible_ = showControl_->isSelected(0);
  // Stored before the layout request, because attachToSuperview reads hasShadow from the context.
  context->setHasShadow(shadowControlsVisible_);
  postNeedsLayout();
}

void PVShadowControlsView::handleShadowColorWell(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !shadowColorWell_)
    return;
  // A well without a colour leaves the context's shadow colour as it was.
  if (const std::optional<platform::Color> color = shadowColorWell_->color())
    context->setShadowColor(*color);
}

void PVShadowControlsView::handleBlurRadiusControls(platform::gui::ActionSender* sender)
{
  PVToolContext* context = toolContext();
  if (!context)
    return;
  const std::optional<double> typed = blur_.valueFrom(sender);
  // Written as a negated range test so that NaN, which fails every comparison, is refused too.
  if (!typed || !(*typed >= 0 && *typed <= kMaxBlurRadius)) {
    blur_.show(context->shadow().shadowBlurRadius());
    return;
  }
  // Narrowed to single precision first, so that the controls and the context receive the same
  // number.
  const double radius = static_cast<float>(*typed);
  blur_.show(radius);
  context->setShadowBlurRadius(radius);
}

void PVShadowControlsView::handleAngleSlider(platform::gui::ActionSender*)
{
  if (!angle_.slider)
    return;
  // Reverses sliderAngleForAngle: slider 0 gives 450, wrapped to 90, and slider 270 gives 180.
  const double a = 360 - angle_.slider->value() / kSliderSteps + 90;
  handleAngle(a >= 360 ? a - 360 : a);
}

void PVShadowControlsView::handleAngleTextFieldAndStepper(platform::gui::ActionSender* sender)
{
  // Angles have no range check, since any number of turns is a direction: 450 gives the same
  // offset as 90, and validate then shows it as 90.
  const std::optional<double> typed = angle_.valueFrom(sender);
  if (!typed) {
    validate();
    return;
  }
  handleAngle(*typed);
}

void PVShadowControlsView::handleAngle(double degrees)
{
  setOffset(shownLength_, degrees);
}

void PVShadowControlsView::handleLengthControls(platform::gui::ActionSender* sender)
{
  const std::optional<double> typed = length_.valueFrom(sender);
  if (!typed || !(*typed >= 0 && *typed <= kMaxOffsetLength)) {
    validate();
    return;
  }
  length_.show(*typed);
  // Uses the unrounded angle last shown: with 53.13 showing, a typed length of 10 gives an offset
  // of about (6, 8).
  setOffset(*typed, shownAngle_);
}

void PVShadowControlsView::setOffset(double length, double degrees)
{
  PVToolContext* context = toolContext();
  if (!context)
    return;
  const double radians = degrees * kRadiansPerDegree;
  context->setShadowOffset({length * std::cos(radians), length * std::sin(radians)});
  // Reads the offset back, which brings the angle into 0 to 360 and refreshes shownAngle_ and
  // shownLength_ for the next edit.
  validate();
}
