#include "options/views/brushes/PVBrushParameterControlsViews.h"

#include "graphics/brushes/PVBrush.h"
#include "model/PVToolContext.h"
#include "options/views/common/PVTypedNumber.h"
#include "platform/gui/controls/common/Control.h"
#include "platform/runtime/Localization.h"

#include <QAbstractSlider>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

using platform::gui::Control;
using platform::gui::SegmentedControl;

namespace {

void showOnSlider(QAbstractSlider* slider, double value, double steps)
{
  if (!slider)
    return;
  const QSignalBlocker quiet(slider);
  slider->setValue(static_cast<int>(std::lround(value * steps)));
}

}  // namespace

// --- Hair width ------------------------------------------------------------------------------------

PVHairWidthControlsView::PVHairWidthControlsView() : PVBrushControlsView("PVHairWidthControlsView") {}

const platform::gui::InterfaceOwner::OutletTable& PVHairWidthControlsView::outletTable() const
{
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"hairWidthSlider", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<PVHairWidthControlsView&>(self).hairWidthSlider_ =
                                         qobject_cast<QAbstractSlider*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVHairWidthControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleHairWidthSlider:", ActionTable::member(&PVHairWidthControlsView::handleHairWidthSlider)}});
  return table;
}

void PVHairWidthControlsView::validate()
{
  if (!hairWidthSlider_)
    return;
  hairWidthSlider_->setEnabled(toolContext() != nullptr);
  if (const std::shared_ptr<PVBrush> brush = currentBrush()) {
    const QSignalBlocker quiet(hairWidthSlider_);
    hairWidthSlider_->setValue(static_cast<int>(std::lround(brush->hairWidth() * kSliderSteps)));
  }
}

void PVHairWidthControlsView::handleHairWidthSlider(platform::gui::ActionSender*)
{
  const std::shared_ptr<PVBrush> brush = currentBrush();
  if (!brush || !hairWidthSlider_)
    return;
  brush->setHairWidth(hairWidthSlider_->value() / kSliderSteps);
  postSingleParameterChanged();
}

// --- Counts ------------------------------------------------------------------------------------------

const platform::gui::InterfaceOwner::OutletTable& PVBrushCountControlsView::outletTable() const
{
  auto field = [](InterfaceOwner& self, QObject* o) {
    static_cast<PVBrushCountControlsView&>(self).field_ = qobject_cast<QLineEdit*>(o);
  };
  auto stepper = [](InterfaceOwner& self, QObject* o) {
    static_cast<PVBrushCountControlsView&>(self).stepper_ = qobject_cast<QSpinBox*>(o);
  };
  // Each interface file holds one of the two pairs.
  static const OutletTable table(&PVToolControlsView::outletTable(), {{"numHairsTextField", field},
                                                                      {"numHairsStepper", stepper},
                                                                      {"numShadesTextField", field},
                                                                      {"numShadesStepper", stepper}});
  return table;
}

void PVBrushCountControlsView::show(std::int64_t count)
{
  if (field_)
    field_->setText(QString::number(count));
  if (stepper_) {
    const QSignalBlocker quiet(stepper_);
    stepper_->setValue(static_cast<int>(count));
  }
}

void PVBrushCountControlsView::validate()
{
  const bool enabled = toolContext() != nullptr;
  for (QWidget* control : {static_cast<QWidget*>(field_), static_cast<QWidget*>(stepper_)})
    if (control)
      control->setEnabled(enabled);
  if (const std::shared_ptr<PVBrush> brush = currentBrush())
    show(storedCount(*brush));
}

void PVBrushCountControlsView::handleCount(platform::gui::ActionSender* sender)
{
  const std::shared_ptr<PVBrush> brush = currentBrush();
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!brush || !control)
    return;
  std::optional<double> value =
      field_ && control->widget() == field_ ? parseTypedNumber(field_->text()) : control->doubleValue();
  if (!value || !std::isfinite(*value)) {
    show(storedCount(*brush));
    return;
  }
  // The stepper's range is the brush's.
  if (stepper_)
    value = std::clamp(*value, double(stepper_->minimum()), double(stepper_->maximum()));
  const auto count = static_cast<std::int64_t>(std::trunc(*value));
  storeCount(*brush, count);
  show(count);
  postSingleParameterChanged();
}

PVNumHairsControlsView::PVNumHairsControlsView() : PVBrushCountControlsView("PVNumHairsControlsView") {}

const platform::gui::ActionTable& PVNumHairsControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleNumHairsTextField:", ActionTable::member(&PVNumHairsControlsView::handleCount)}});
  return table;
}

std::int64_t PVNumHairsControlsView::storedCount(const PVBrush& brush) const
{
  return brush.numHairs();
}

void PVNumHairsControlsView::storeCount(PVBrush& brush, std::int64_t count) const
{
  brush.setNumHairs(count);
}

PVNumShadesControlsView::PVNumShadesControlsView() : PVBrushCountControlsView("PVNumShadesControlsView") {}

const platform::gui::ActionTable& PVNumShadesControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleNumShadesTextField:", ActionTable::member(&PVNumShadesControlsView::handleCount)}});
  return table;
}

std::int64_t PVNumShadesControlsView::storedCount(const PVBrush& brush) const
{
  return brush.numShades();
}

void PVNumShadesControlsView::storeCount(PVBrush& brush, std::int64_t count) const
{
  brush.setNumShades(count);
}

// --- Motif spacing -------------------------------------------------------------------------------

PVMotifSpacingControlsView::PVMotifSpacingControlsView() : PVBrushControlsView("PVMotifSpacingControlsView") {}

const platform::gui::InterfaceOwner::OutletTable& PVMotifSpacingControlsView::outletTable() const
{
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"motifSpacingSlider", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<PVMotifSpacingControlsView&>(self).motifSpacingSlider_ =
                                         qobject_cast<QAbstractSlider*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVMotifSpacingControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleMotifSpacingSlider:", ActionTable::member(&PVMotifSpacingControlsView::handleMotifSpacingSlider)}});
  return table;
}

void PVMotifSpacingControlsView::validate()
{
  if (!motifSpacingSlider_)
    return;
  motifSpacingSlider_->setEnabled(toolContext() != nullptr);
  if (const std::shared_ptr<PVBrush> brush = currentBrush())
    showOnSlider(motifSpacingSlider_, brush->motifSpacing(), kSliderSteps);
}

void PVMotifSpacingControlsView::handleMotifSpacingSlider(platform::gui::ActionSender*)
{
  const std::shared_ptr<PVBrush> brush = currentBrush();
  if (!brush || !motifSpacingSlider_)
    return;
  brush->setMotifSpacing(motifSpacingSlider_->value() / kSliderSteps);
  postSingleParameterChanged();
}

// --- Align to path --------------------------------------------------------------------------------

PVAlignToPathControlsView::PVAlignToPathControlsView() : PVBrushControlsView("PVAlignToPathControlsView") {}

const platform::gui::InterfaceOwner::OutletTable& PVAlignToPathControlsView::outletTable() const
{
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"alignToPathSegmentedControl", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<PVAlignToPathControlsView&>(self).alignToPathSegmentedControl_ =
                                         dynamic_cast<SegmentedControl*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVAlignToPathControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(&PVToolControlsView::actionTable(),
                                 {{"handleAlignToPathSegmentedControl:",
                                   ActionTable::member(&PVAlignToPathControlsView::handleAlignToPathSegmentedControl)}});
  return table;
}

void PVAlignToPathControlsView::awakeFromInterface()
{
  SegmentedControl* control = alignToPathSegmentedControl_;
  if (!control || control->segmentCount() > 0)
    return;
  control->setSegmentCount(1);
  control->setLabel(platform::localized("Align to Path"), 0);
  control->setTrackingMode(SegmentedControl::Tracking::SelectAny);
}

void PVAlignToPathControlsView::validate()
{
  SegmentedControl* control = alignToPathSegmentedControl_;
  if (!control)
    return;
  control->Control::setEnabled(toolContext() != nullptr);
  if (const std::shared_ptr<PVBrush> brush = currentBrush(); brush && control->segmentCount() > 0)
    control->setSelected(brush->alignToPath(), 0);
}

void PVAlignToPathControlsView::handleAlignToPathSegmentedControl(platform::gui::ActionSender*)
{
  const std::shared_ptr<PVBrush> brush = currentBrush();
  SegmentedControl* control = alignToPathSegmentedControl_;
  if (!brush || !control || control->segmentCount() == 0)
    return;
  brush->setAlignToPath(control->isSelected(0));
  postSingleParameterChanged();
}

// --- Smoothness -----------------------------------------------------------------------------------

PVSmoothingSliderControlsView::PVSmoothingSliderControlsView() : PVBrushControlsView("PVSmoothingSliderControlsView")
{
}

const platform::gui::InterfaceOwner::OutletTable& PVSmoothingSliderControlsView::outletTable() const
{
  using Self = PVSmoothingSliderControlsView;
  static const OutletTable table(
      &PVToolControlsView::outletTable(),
      {{"smoothingPercentTextField",
        [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).smoothingPercentTextField_ = qobject_cast<QLineEdit*>(o);
        }},
       {"smoothingPercentSlider", [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).smoothingPercentSlider_ = qobject_cast<QAbstractSlider*>(o);
        }}});
  return table;
}

const platform::gui::ActionTable& PVSmoothingSliderControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleSmoothingPercent:", ActionTable::member(&PVSmoothingSliderControlsView::handleSmoothingPercent)}});
  return table;
}

void PVSmoothingSliderControlsView::show(std::int64_t percent)
{
  if (smoothingPercentTextField_)
    smoothingPercentTextField_->setText(QString::number(percent));
  showOnSlider(smoothingPercentSlider_, static_cast<double>(percent), 1);
}

void PVSmoothingSliderControlsView::validate()
{
  const bool enabled = toolContext() != nullptr;
  for (QWidget* control :
       {static_cast<QWidget*>(smoothingPercentTextField_), static_cast<QWidget*>(smoothingPercentSlider_)})
    if (control)
      control->setEnabled(enabled);
  if (const std::shared_ptr<PVBrush> brush = currentBrush())
    show(static_cast<std::int64_t>(std::trunc(brush->brushSmoothnessPercent())));
}

void PVSmoothingSliderControlsView::handleSmoothingPercent(platform::gui::ActionSender* sender)
{
  const std::shared_ptr<PVBrush> brush = currentBrush();
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!brush || !control)
    return;
  const std::optional<double> value = smoothingPercentTextField_ && control->widget() == smoothingPercentTextField_
                                          ? parseTypedNumber(smoothingPercentTextField_->text(), "%")
                                          : std::optional<double>(control->doubleValue());
  // Beyond a billion per cent is no whole number we keep either.
  if (!value || !std::isfinite(*value) || std::abs(*value) > 1e9) {
    show(static_cast<std::int64_t>(std::trunc(brush->brushSmoothnessPercent())));
    return;
  }
  const auto percent = static_cast<std::int64_t>(std::trunc(*value));
  brush->setBrushSmoothnessPercent(static_cast<double>(percent));
  show(percent);
  postSingleParameterChanged();
}
