/*
 * Connects a slider and a percentage field to the alpha held by the tool context. Changes run one
 * way through the slider: a typed percentage is written to it first, and both handlers end in
 * handleOpacitySlider, which stores the alpha and refreshes the field. In the other direction,
 * validate reads the context's alpha back into both controls. When the row is marked for brushes,
 * storing an alpha here also posts a settings notification.
 */
#include "options/views/effects/PVOpacityControlsView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "model/PVToolContext.h"
#include "options/views/common/PVTypedNumber.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/runtime/NotificationCenter.h"

#include <QSignalBlocker>

#include <algorithm>
#include <cmath>

using platform::gui::Control;

PVOpacityControlsView::PVOpacityControlsView() : PVToolControlsView("PVOpacityControlsView") {}

const platform::gui::InterfaceOwner::OutletTable& PVOpacityControlsView::outletTable() const
{
  using Self = PVOpacityControlsView;
  static const OutletTable table(
      &PVToolControlsView::outletTable(),
      {{"opacitySlider",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).opacitySlider_ = qobject_cast<QAbstractSlider*>(o); }},
       {"opacityTextField", [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).opacityTextField_ = qobject_cast<QLineEdit*>(o);
        }}});
  return table;
}

const platform::gui::ActionTable& PVOpacityControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleOpacitySlider:", ActionTable::member(&PVOpacityControlsView::handleOpacitySlider)},
       {"handleOpacityTextField:", ActionTable::member(&PVOpacityControlsView::handleOpacityTextField)}});
  return table;
}

void PVOpacityControlsView::awakeFromInterface()
{
  // At most one decimal is shown: an alpha of 0.125 reads 12.5 and 0.5 reads 50.
  if (auto* field = dynamic_cast<platform::gui::LineEditControl*>(Control::attach(opacityTextField_.data())))
    field->setNumberFormat(platform::gui::NumberFormat::fromPattern("0.#"));
}

void PVOpacityControlsView::showAlpha(double alpha)
{
  // The slider takes whole hundredths while the field keeps the finer value: alpha 0.256 puts the
  // slider at 26 and hands 25.6 to the field.
  if (Control* slider = Control::attach(opacitySlider_.data()))
    slider->setDoubleValue(std::round(alpha * kSliderSteps));
  if (Control* field = Control::attach(opacityTextField_.data()))
    field->setDoubleValue(alpha * 100);
}

void PVOpacityControlsView::validate()
{
  PVToolContext* context = toolContext();
  // A record can only forbid: without one, having a context is enough.
  const bool enabled = context && !(attributeRecord_ && !attributeRecord_->allowsAlpha);
  // The field follows the slider: once disabled it must come back with it.
  for (QWidget* control : std::initializer_list<QWidget*>{opacitySlider_, opacityTextField_})
    if (control)
      control->setEnabled(enabled);
  // Being enabled implies a context to read from. Disabled controls keep the last number they
  // showed.
  if (enabled)
    showAlpha(context->alpha());
}

void PVOpacityControlsView::handleOpacitySlider(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !opacitySlider_)
    return;
  // kSliderSteps is a double, so this is no integer division: position 37 gives 0.37.
  const double alpha = opacitySlider_->value() / kSliderSteps;
  context->setAlpha(alpha);
  if (Control* field = Control::attach(opacityTextField_.data()))
    field->setDoubleValue(alpha * 100);
  // Posted after setAlpha, so an observer that reads the context finds the new alpha.
  if (usedForBrushes_)
    platform::NotificationCenter::defaultCenter().post(PVBrushUISettingsChanged,
                                                       static_cast<const PVActiveCanvas*>(owningCanvas()));
}

void PVOpacityControlsView::handleOpacityTextField(platform::gui::ActionSender*)
{
  PVToolContext* context = toolContext();
  if (!context || !opacitySlider_ || !opacityTextField_)
    return;
  const std::optional<double> percent = parseTypedNumber(opacityTextField_->text(), QStringLiteral("%"));
  if (!percent) {
    showAlpha(context->alpha());  // not a number: the field shows what holds
    return;
  }
  {
    // Blocked so that setValue emits no signal of its own and the change is applied once, by the
    // call below. Out-of-range input is clamped rather than refused: 150 becomes 100 and -5
    // becomes 0.
    const QSignalBlocker quiet(opacitySlider_);
    opacitySlider_->setValue(static_cast<int>(std::lround(std::clamp(*percent, 0.0, 100.0) / 100 * kSliderSteps)));
  }
  // The handler reads the slider, not the typed text, so 33.4 is stored as 0.33 and the field is
  // rewritten as 33.
  handleOpacitySlider(nullptr);
}
