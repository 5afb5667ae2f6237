/*
 * Keeps a segmented type switch, an angle slider and an angle combo box in step with the gradient
 * fill held by the tool context. Data flows in through validate, which works out the angle from
 * the fill's end points, and flows out through the handlers, which post notifications naming the
 * owning canvas. Angles are degrees inside this view and radians in what it posts or hands to the
 * context. Two members tie the paths together: showAngleControls_ decides both the layout and the
 * selected segment, and shownAngleText_ lets the combo box handler tell typed text from text the
 * view wrote itself.
 */
#include "options/views/gradients/PVGradientTypeControlsView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/tools/PVMeasuredAngle.h"
#include "graphics/paint/PVGradientFill.h"
#include "model/PVToolContext.h"
#include "options/views/common/PVTypedNumber.h"
#include "platform/gui/controls/common/Control.h"
#include "platform/runtime/Localization.h"
#include "tools/gradient/PVGradientToolNotifications.h"

#include <cmath>
#include <cstdio>
#include <numbers>

using platform::gui::SegmentedControl;
using platform::gui::View;

namespace {

constexpr std::int64_t kAxial = 0;
constexpr std::int64_t kRadial = 1;

std::string angleText(double degrees)
{
  char text[32];
  // Rounds to whole degrees, so 44.6 becomes "45°". The combo box handler compares this exact
  // text, so the format must stay the same wherever an angle is shown.
  std::snprintf(text, sizeof text, "%.0f°", degrees);
  return text;
}

}  // namespace

PVGradientTypeControlsView::PVGradientTypeControlsView() : PVToolControlsView("PVGradientTypeControlsView")
{
  auto& center = platform::NotificationCenter::defaultCenter();
  // The observers are registered without a sender, so the check runs on delivery against the
  // canvas owned at that moment. Without an owning canvas the notification is ignored.
  const auto fromOwningCanvas = [this](const platform::Notification& n) {
    const PVActiveCanvas* canvas = owningCanvas();
    return canvas && n.object == canvas;
  };
  // The number of stops or the type may have changed.
  observers_.push_back(center.addObserver(PVGradientFillChanged, nullptr, [this, fromOwningCanvas](const auto& n) {
    if (fromOwningCanvas(n))
      postNeedsLayout();
  }));
  // A new angle changes only values, not which rows are stacked, so validating is enough and no
  // layout is requested.
  observers_.push_back(center.addObserver(PVMeasuredAngleeChanged, nullptr, [this, fromOwningCanvas](const auto& n) {
    if (fromOwningCanvas(n))
      validate();
  }));
}

const platform::gui::InterfaceOwner::OutletTable& PVGradientTypeControlsView::outletTable() const
{
  using Self = PVGradientTypeControlsView;
  // Built once and shared by all instances, which is why the setters receive the object to fill.
  // An object of another class leaves its outlet null, hence the null tests in validate and the
  // handlers.
  static const OutletTable table(
      &PVToolControlsView::outletTable(),
      {{"gradientAngleControlsView",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).gradientAngleControlsView_ = dynamic_cast<View*>(o);
        }},
       {"gradientTypeSegmentedControl",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).typeControl_ = dynamic_cast<SegmentedControl*>(o);
        }},
       {"gradientAngleSlider",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).angleSlider_ = qobject_cast<QAbstractSlider*>(o);
        }},
       {"gradientAngleComboBox", [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).angleComboBox_ = qobject_cast<QComboBox*>(o);
        }}});
  return table;
}

const platform::gui::ActionTable& PVGradientTypeControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVGradientTypeControlsView;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleGradientTypeSegmentedControl:", ActionTable::member(&Self::handleGradientTypeSegmentedControl)},
       {"handleGradientAngleSlider:", ActionTable::member(&Self::handleGradientAngleSlider)},
       {"handleGradientAngleComboBox:", ActionTable::member(&Self::handleGradientAngleComboBox)}});
  return table;
}

void PVGradientTypeControlsView::awakeFromInterface()
{
  // Typed entries take the same path as the box's action; the handler ignores its sender, so null
  // will do.
  onComboBoxTyped(angleComboBox_, [this] { handleGradientAngleComboBox(nullptr); });
  // Segments already set up by the interface are kept. Segment 0 must be the axial type, because
  // validate and the type handler rely on that order.
  if (typeControl_ && typeControl_->segmentCount() == 0) {
    typeControl_->setSegmentCount(2);
    typeControl_->setLabel(platform::localized("Linear"), 0);
    typeControl_->setLabel(platform::localized("Radial"), 1);
  }
}

double PVGradientTypeControlsView::sliderValueForAngle(double degrees)
{
  // The slider runs the opposite way and has its zero at 90 degrees: 90 gives 360 and wraps to 0,
  // 0 gives 450 and wraps to 90, 180 gives 270. One subtraction is enough for angles above -270
  // and up to 450.
  const double value = 360 - (degrees - 90);
  return value >= 360 ? value - 360 : value;
}

double PVGradientTypeControlsView::angleForSliderValue(double value)
{
  // Slider values from 0 to 360 give angles from 0 to below 360: 90 gives 360 and wraps to 0, 180
  // gives 270. validate shows that last direction as -90, since atan2 returns -180 to 180.
  const double degrees = 360 - value + 90;
  return degrees >= 360 ? degrees - 360 : degrees;
}

const PVGradientFill* PVGradientTypeControlsView::editedGradient() const
{
  const PVToolContext* context = toolContext();
  return context ? context->gradientToolGradientFill().get() : nullptr;
}

platform::Size PVGradientTypeControlsView::attachToSuperview(View& superview, platform::Point point)
{
  const PVGradientFill* gradient = editedGradient();
  // Read afresh from the fill at each attach, replacing what the type handler set. Without a
  // gradient the angle row stays out.
  showAngleControls_ = gradient && gradient->gradientType() == kAxial;
  platform::Size angle{0, 0};
  if (showAngleControls_)
    angle = addRow(gradientAngleControlsView_, superview, point);
  // The switch moves down by the height of the angle row, which is 0 when that row is left out.
  const platform::Size own = addRow(controlsView(), superview, {point.x, point.y + angle.height});
  return {own.width, own.height + angle.height};
}

void PVGradientTypeControlsView::detachFromSuperview()
{
  PVToolControlsView::detachFromSuperview();
  removeRow(gradientAngleControlsView_);
}

void PVGradientTypeControlsView::validate()
{
  const PVGradientFill* gradient = editedGradient();
  const bool enabled = gradient != nullptr;
  for (QWidget* control : {static_cast<QWidget*>(typeControl_.data()), static_cast<QWidget*>(angleSlider_.data()),
                           static_cast<QWidget*>(angleComboBox_.data())})
    if (control)
      control->setEnabled(enabled);
  // With no gradient the controls are disabled but keep the values they last showed.
  if (!gradient)
    return;
  // The segment follows showAngleControls_, not the fill, so it agrees with the rows as last laid
  // out or chosen.
  if (typeControl_)
    typeControl_->setSelectedSegment(showAngleControls_ ? 0 : 1);
  const platform::Point s = gradient->startPoint();
  const platform::Point e = gradient->endPoint();
  // From (0, 0) to (10, 10) this gives 45. Coinciding end points give 0.
  showAngle(std::rint(std::atan2(e.y - s.y, e.x - s.x) * 180 / std::numbers::pi));
}

void PVGradientTypeControlsView::showAngle(double degrees)
{
  // Stored before the box is changed, so that if the box reports the new text, the handler finds
  // it equal and posts nothing.
  shownAngleText_ = angleText(degrees);
  if (angleComboBox_)
    angleComboBox_->setEditText(QString::fromStdString(shownAngleText_));
  if (angleSlider_)
    if (platform::gui::Control* slider = platform::gui::Control::attach(angleSlider_))
      slider->setDoubleValue(sliderValueForAngle(degrees));
}

void PVGradientTypeControlsView::postAngle(double degrees) const
{
  // Converts to radians, so 180 degrees go out as pi.
  platform::NotificationCenter::defaultCenter().post(
      PVGradientAngleChanged, static_cast<const PVActiveCanvas*>(owningCanvas()),
      {{PVGradientAngleNumberKey, std::numbers::pi * degrees / 180}});
}

void PVGradientTypeControlsView::handleGradientTypeSegmentedControl(platform::gui::ActionSender*)
{
  if (!typeControl_ || !editedGradient())
    return;
  const bool axial = typeControl_->selectedSegment() == 0;
  // Set before posting, so a validate set off by the notification already selects the new segment.
  showAngleControls_ = axial;
  platform::NotificationCenter::defaultCenter().post(PVGradientTypeChanged,
                                                     static_cast<const PVActiveCanvas*>(owningCanvas()),
                                                     {{PVGradientTypeNumberKey, axial ? kAxial : kRadial}});
  postNeedsLayout();
}

void PVGradientTypeControlsView::handleGradientAngleSlider(platform::gui::ActionSender*)
{
  platform::gui::Control* slider = angleSlider_ ? platform::gui::Control::attach(angleSlider_) : nullptr;
  if (!slider || !editedGradient())
    return;
  const double degrees = angleForSliderValue(slider->doubleValue());
  // The box is updated at once while the slider moves, again with the remembered text set first.
  shownAngleText_ = angleText(degrees);
  if (angleComboBox_)
    angleComboBox_->setEditText(QString::fromStdString(shownAngleText_));
  postAngle(degrees);
  postNeedsValidation();
}

void PVGradientTypeControlsView::handleGradientAngleComboBox(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !angleComboBox_ || !editedGradient())
    return;
  // The angle shown again after a refusal matches an entry of the list,
  // which the box then reports as chosen: that is no new angle.
  if (angleComboBox_->currentText().toStdString() == shownAngleText_)
    return;
  const std::optional<double> typed = parseTypedNumber(angleComboBox_->currentText(), QStringLiteral("°"));
  if (!typed) {
    validate();  // refused: the angle shown again
    return;
  }
  // Passing through float cuts the typed number to single precision before it is used or posted.
  const double degrees = static_cast<float>(*typed);
  // The context gets the requested angle before the notification goes out, so whoever handles the
  // notification can already read it there.
  context->setRequestedGradientAngle(std::numbers::pi * degrees / 180);
  if (angleSlider_)
    if (platform::gui::Control* slider = platform::gui::Control::attach(angleSlider_))
      slider->setDoubleValue(sliderValueForAngle(degrees));
  postAngle(degrees);
  postNeedsValidation();
}
