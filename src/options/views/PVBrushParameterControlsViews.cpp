/*
 * Edits the numeric settings of the current brush: the hair width by a slider, the numbers of
 * hairs and shades by a text field with a stepper. validate() carries values from the brush to the
 * controls; the action handlers carry them back and then call postSingleParameterChanged(). The
 * two count rows share a base that parses, limits and shows the number, while storedCount() and
 * storeCount() choose the brush property. Sliders and steppers are set with their signals blocked,
 * so that showing a value is not taken for an edit.
 */
#include "options/views/PVBrushParameterControlsViews.h"

#include "graphics/brushes/PVBrush.h"
#include "model/PVToolContext.h"
#include "options/views/PVTypedNumber.h"
#include "platform/gui/controls/Control.h"

#include <QAbstractSlider>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include <algorithm>
#include <cmath>

using platform::gui::Control;

// --- Hair width ------------------------------------------------------------------------------------

PVHairWidthControlsView::PVHairWidthControlsView() : PVBrushControlsView("PVHairWidthControlsView") {}

// The table is static and so built once, which is why its setter gets the view as an argument
// instead of capturing this. It is chained to the base table, so the base class's outlets still
// connect.
const platform::gui::InterfaceOwner::OutletTable& PVHairWidthControlsView::outletTable() const
{
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"hairWidthSlider", [](InterfaceOwner& self, QObject* o) {
                                     // The cast leaves null for an object that is no slider, which
                                     // is why the methods below test the pointer first.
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
  // Enabling follows the context alone. With a context but no brush the slider keeps its last
  // position, and the handler returns without storing anything.
  hairWidthSlider_->setEnabled(toolContext() != nullptr);
  if (const std::shared_ptr<PVBrush> brush = currentBrush()) {
    const QSignalBlocker quiet(hairWidthSlider_);
    // The slider holds whole steps, so the width is scaled up and rounded to the nearest one; the
    // handler divides by the same constant to get back.
    hairWidthSlider_->setValue(static_cast<int>(std::lround(brush->hairWidth() * kSliderSteps)));
  }
}

void PVHairWidthControlsView::handleHairWidthSlider(platform::gui::ActionSender*)
{
  const std::shared_ptr<PVBrush> brush = currentBrush();
  if (!brush || !hairWidthSlider_)
    return;
  brush->setHairWidth(hairWidthSlider_->value() / kSliderSteps);
  // Posted after the brush has the new width, because the validation it asks for reads the brush
  // again.
  postSingleParameterChanged();
}

// --- Counts ------------------------------------------------------------------------------------------

const platform::gui::InterfaceOwner::OutletTable& PVBrushCountControlsView::outletTable() const
{
  // Both hair and shade names lead to the same two members, so the base needs no knowledge of
  // which count its interface shows.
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

// Only the display changes here, never the brush. The field gets plain digits without group
// separators.
void PVBrushCountControlsView::show(std::int64_t count)
{
  if (field_)
    field_->setText(QString::number(count));
  if (stepper_) {
    const QSignalBlocker quiet(stepper_);
    // A spin box limits what it is given to its own range, so a stored count outside that range
    // appears in full only in the field.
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

// Serves the field and the stepper alike and tells them apart by the sender's widget. Typed text
// has to be parsed and may yield nothing, while the other control supplies a number directly.
void PVBrushCountControlsView::handleCount(platform::gui::ActionSender* sender)
{
  const std::shared_ptr<PVBrush> brush = currentBrush();
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!brush || !control)
    return;
  std::optional<double> value =
      field_ && control->widget() == field_ ? parseTypedNumber(field_->text()) : control->doubleValue();
  if (!value || !std::isfinite(*value)) {
    // Text such as "abc" is replaced by the count the brush still has, and nothing is posted
    // because nothing changed.
    show(storedCount(*brush));
    return;
  }
  // The stepper's range is the brush's.
  if (stepper_)
    value = std::clamp(*value, double(stepper_->minimum()), double(stepper_->maximum()));
  // The fraction is dropped, not rounded, after the limits are applied. With a stepper ranging
  // from 1 to 50, a typed 72.9 becomes 50 and 12.9 becomes 12.
  const auto count = static_cast<std::int64_t>(std::trunc(*value));
  storeCount(*brush, count);
  // Puts the count just stored into both controls, so the one that was not used follows, and typed
  // 12.9 now reads 12.
  show(count);
  postSingleParameterChanged();
}

PVNumHairsControlsView::PVNumHairsControlsView() : PVBrushCountControlsView("PVNumHairsControlsView") {}

const platform::gui::ActionTable& PVNumHairsControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  // The action name differs from that of the shades row, so each subclass has its own table,
  // though both lead to handleCount().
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
