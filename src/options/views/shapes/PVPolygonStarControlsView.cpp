/*
 * Builds the polygon or star template from a type, a side count and two radii, and publishes it
 * with its radius in pathDictionary_, which validate() installs in the tool context. A handler
 * checks its input, updates the members, rebuilds with setUpPath() and then asks for layout or
 * validation. The inner radius is stored as a length but shown as a percentage of the outer one,
 * so a new outer radius means computing it again. For a regular star it follows from the side
 * count instead of the slider.
 */
#include "options/views/shapes/PVPolygonStarControlsView.h"

#include "model/PVToolContext.h"
#include "options/views/common/PVTypedNumber.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/runtime/Localization.h"

#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include <algorithm>
#include <cmath>
#include <numbers>

using platform::gui::Control;

namespace {

// Angle 0 points straight up; angles grow counter-clockwise.
platform::Point polygonPoint(double angle, double distance)
{
  // A quarter turn at distance 1 gives (-1, 0), to the left, and angle 0 gives (0, 1).
  return {-std::sin(angle) * distance, std::cos(angle) * distance};
}

}  // namespace

// With the field defaults this first template is a hexagon of radius 1.
PVPolygonStarControlsView::PVPolygonStarControlsView() : PVToolControlsView("PVPolygonStarControlsView")
{
  // A first template, so that the tool has a shape before any panel set
  // a radius.
  setUpPath();
}

const platform::gui::InterfaceOwner::OutletTable& PVPolygonStarControlsView::outletTable() const
{
  using Self = PVPolygonStarControlsView;
  // An outlet missing from the interface, or of another type, stays null; the methods below allow
  // for that.
  static const OutletTable table(
      &PVToolControlsView::outletTable(),
      {{"polygonStarPopUp",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).polygonStarPopUp_ = qobject_cast<QComboBox*>(o);
        }},
       {"numSidesLabel",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).numSidesLabel_ = qobject_cast<QLabel*>(o); }},
       {"numSidesTextField",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).numSidesTextField_ = qobject_cast<QLineEdit*>(o);
        }},
       {"numSidesStepper", [](InterfaceOwner& self,
                              QObject* o) { static_cast<Self&>(self).numSidesStepper_ = qobject_cast<QSpinBox*>(o); }},
       {"innerRadiusSlider",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).innerRadiusSlider_ = qobject_cast<QAbstractSlider*>(o);
        }},
       {"innerRadiusTextField",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).innerRadiusTextField_ = qobject_cast<QLineEdit*>(o);
        }},
       {"innerRadiusControlsView", [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).innerRadiusControlsView_ = dynamic_cast<platform::gui::View*>(o);
        }}});
  return table;
}

const platform::gui::ActionTable& PVPolygonStarControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVPolygonStarControlsView;
  static const ActionTable table(&PVToolControlsView::actionTable(),
                                 {{"handlePolygonStarPopUp:", ActionTable::member(&Self::handlePolygonStarPopUp)},
                                  {"handleNumSides:", ActionTable::member(&Self::handleNumSides)},
                                  {"handleInnerRadius:", ActionTable::member(&Self::handleInnerRadius)}});
  return table;
}

void PVPolygonStarControlsView::awakeFromInterface()
{
  if (auto* popUp = dynamic_cast<platform::gui::ComboBoxControl*>(Control::attach(polygonStarPopUp_.data()))) {
    // The items are rebuilt so that they carry the tags handlePolygonStarPopUp() switches on.
    popUp->removeAllItems();
    popUp->addItem(platform::localized("Polygon"), kPolygonTag);
    popUp->addItem(platform::localized("Regular Star"), kRegularStarTag);
    popUp->addItem(platform::localized("Custom Star"), kCustomStarTag);
    // Matches the initial polygonType_, so that pop-up and template agree from the start.
    popUp->selectItemWithTag(kPolygonTag);
  }
  // The slider's initial position sets the inner radius: 40 with radius 1 gives 0.4. This must
  // come before showInnerPercent(), which writes to the slider.
  if (innerRadiusSlider_)
    innerRadius_ = radius_ * 0.01 * innerRadiusSlider_->value();
  showSides();
  showInnerPercent(innerPercent());
  setUpPath();
}

double PVPolygonStarControlsView::regularStarInnerRatio(std::int64_t sides)
{
  const double n = static_cast<double>(sides);
  // Five points give cos 72° / cos 36° = 0.309 / 0.809, about 0.382. Three give -0.5 / 0.5 = -1,
  // which the clamp raises to 0.
  return std::clamp(std::cos(2 * std::numbers::pi / n) / std::cos(std::numbers::pi / n), 0.0, 1.0);
}

void PVPolygonStarControlsView::setUpPath()
{
  // The angle between neighbouring outer vertices, 60° for six sides. A star's inner corners lie
  // half a step further on.
  const double step = 2 * std::numbers::pi / static_cast<double>(numSides_);
  platform::BezierPath path;
  // This is vertex 0, so the loops below start at 1.
  path.moveTo({0, radius_});
  if (polygonType_ == kPolygon) {
    for (std::int64_t i = 1; i < numSides_; ++i)
      path.lineTo(polygonPoint(static_cast<double>(i) * step, radius_));
  } else {
    // The inner corner after vertex 0; the loop then adds an outer and inner pair for each
    // remaining point. Five points give 2 + 4 * 2 = 10 corners.
    path.lineTo(polygonPoint(step / 2, innerRadius_));
    for (std::int64_t i = 1; i < numSides_; ++i) {
      path.lineTo(polygonPoint(static_cast<double>(i) * step, radius_));
      path.lineTo(polygonPoint(static_cast<double>(i) * step + step / 2, innerRadius_));
    }
  }
  path.closePath();
  polygonPath_ = path;
  // The entries are replaced inside the same dictionary, whose address validate() passes on. Path
  // and radius are written together because the radius describes the size of this very path.
  pathDictionary_[PVToolInfoPath] = polygonPath_;
  pathDictionary_[PVToolInfoRadius] = radius_;
}

double PVPolygonStarControlsView::innerPercent() const
{
  return radius_ > 0 ? innerRadius_ * 100 / radius_ : 0;
}

void PVPolygonStarControlsView::showSides()
{
  // A polygon counts its sides, a star its points.
  if (numSidesLabel_)
    numSidesLabel_->setText(
        QString::fromStdString(platform::localized(polygonType_ == kPolygon ? "Sides" : "Points")));
  if (Control* field = Control::attach(numSidesTextField_.data()))
    field->setStringValue(std::to_string(numSides_));
  if (Control* stepper = Control::attach(numSidesStepper_.data()))
    stepper->setDoubleValue(static_cast<double>(numSides_));
}

void PVPolygonStarControlsView::showInnerPercent(double percent)
{
  // The slider holds whole numbers while the field shows one decimal: a regular star of five
  // points reads 38.2 in the field.
  if (Control* slider = Control::attach(innerRadiusSlider_.data()))
    slider->setDoubleValue(percent);
  if (Control* field = Control::attach(innerRadiusTextField_.data()))
    field->setStringValue(QString::number(percent, 'f', 1).toStdString());
}

void PVPolygonStarControlsView::useRegularStarRadius()
{
  // Depends on radius_ and numSides_, so it has to run after either changes and before
  // setUpPath().
  innerRadius_ = radius_ * regularStarInnerRatio(numSides_);
  showInnerPercent(innerPercent());
}

void PVPolygonStarControlsView::setRadius(double radius)
{
  // The negated comparison refuses NaN as well as zero and negatives; isfinite() refuses infinity.
  if (!(radius > 0) || !std::isfinite(radius))
    return;
  radius_ = radius;
  // The inner radius is a length and must follow the new outer one. With the slider at 40, a
  // radius of 5 gives 2; without a slider, half the radius is used.
  if (polygonType_ == kRegularStar)
    useRegularStarRadius();
  else
    innerRadius_ = radius_ * 0.01 * (innerRadiusSlider_ ? innerRadiusSlider_->value() : 50);
  setUpPath();
}

platform::Size PVPolygonStarControlsView::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  platform::gui::View* row = controlsView();
  if (!row)
    return {0, 0};
  platform::Size size = row->frame().size;
  // The inner radius row takes the given point and moves the main row up by its height, which is
  // also added to the returned size.
  if (innerRadiusVisible_) {
    const double height = addRow(innerRadiusControlsView_, superview, point).height;
    point.y += height;
    size.height += height;
  }
  addRow(row, superview, point);
  return size;
}

void PVPolygonStarControlsView::detachFromSuperview()
{
  PVToolControlsView::detachFromSuperview();
  // Not tied to innerRadiusVisible_, which the pop-up may have cleared since the row was attached.
  removeRow(innerRadiusControlsView_);
}

void PVPolygonStarControlsView::validate()
{
  PVToolContext* context = toolContext();
  for (QWidget* control : std::initializer_list<QWidget*>{polygonStarPopUp_, numSidesTextField_, numSidesStepper_,
                                                          innerRadiusSlider_, innerRadiusTextField_})
    if (control)
      control->setEnabled(context != nullptr);
  // The handlers for sides and inner radius ask for validation after rebuilding the path, so that
  // the dictionary is installed again here.
  if (context)
    context->setToolInfo(&pathDictionary_);
}

void PVPolygonStarControlsView::handlePolygonStarPopUp(platform::gui::ActionSender* sender)
{
  const auto* popUp = dynamic_cast<const Control*>(sender);
  // A sender that is not a Control gives -1, which matches no tag and leaves the shape unchanged.
  switch (popUp ? popUp->selectedTag() : -1) {
  case kPolygonTag:
    polygonType_ = kPolygon;
    innerRadiusVisible_ = false;
    break;
  case kRegularStarTag:
    polygonType_ = kRegularStar;
    // The inner radius may still come from the slider or a typed percentage, so it is replaced
    // before the path is rebuilt.
    useRegularStarRadius();
    innerRadiusVisible_ = false;
    break;
  case kCustomStarTag:
    // The inner radius is kept, so switching from Regular Star starts the custom star with the
    // same shape.
    polygonType_ = kCustomStar;
    innerRadiusVisible_ = true;
    break;
  default:
    return;
  }
  showSides();
  setUpPath();
  // The inner radius row may have to appear or go, which takes a new layout.
  postNeedsLayout();
}

void PVPolygonStarControlsView::handleNumSides(platform::gui::ActionSender* sender)
{
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!control)
    return;
  // Text from the field needs parsing; another sender, such as the stepper, gives its number
  // directly.
  const std::optional<double> value = control->widget() == numSidesTextField_
                                          ? parseTypedNumber(numSidesTextField_->text())
                                          : std::optional<double>(control->doubleValue());
  // Fractions are cut before the range check: 100.5 counts as 100 and is accepted, 2.9 becomes 2
  // and is refused. Unreadable text becomes 0 and is refused the same way.
  const double sides = value ? std::trunc(*value) : 0;
  if (sides < kMinimumSides || sides > kMaximumSides) {
    // Puts the current count back in place of the refused one.
    showSides();
    return;
  }
  numSides_ = static_cast<std::int64_t>(sides);
  // Brings field and stepper to the same number, whichever of them was used.
  showSides();
  // The regular star's ratio changes with the count; a custom star keeps its inner radius.
  if (polygonType_ == kRegularStar)
    useRegularStarRadius();
  setUpPath();
  postNeedsValidation();
}

void PVPolygonStarControlsView::handleInnerRadius(platform::gui::ActionSender* sender)
{
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!control)
    return;
  const std::optional<double> percent = control->widget() == innerRadiusTextField_
                                            ? parseTypedNumber(innerRadiusTextField_->text(), QStringLiteral("%"))
                                            : std::optional<double>(control->doubleValue());
  // Both ends are accepted: 0 puts the inner corners at the centre, 100 on the outer circle.
  if (!percent || *percent < 0 || *percent > 100) {
    // The stored length still gives the old percentage, so this undoes the refused entry in slider
    // and field.
    showInnerPercent(innerPercent());
    return;
  }
  showInnerPercent(*percent);
  // Back to a length: 25 percent of radius 2 is stored as 0.5.
  innerRadius_ = radius_ * 0.01 * *percent;
  setUpPath();
  postNeedsValidation();
}
