/*
 * Keeps a copy count in step between a text field, a stepper and the tool info. validate shows the
 * stored number; handleNumCopies takes what the field or the stepper sent, drops its fraction,
 * clamps it, shows the result in both controls and then stores it. The lower bound is
 * minimumCopies_, which can be changed from outside, so the same text can give different counts in
 * different panels.
 */
#include "options/views/copies/PVNumCopiesControlsView.h"

#include "model/PVToolContext.h"
#include "options/views/common/PVTypedNumber.h"
#include "platform/gui/controls/common/Control.h"
#include "tools/paths/PVPathToolInfo.h"

#include <QAbstractSpinBox>
#include <QLineEdit>

#include <algorithm>
#include <cmath>

using platform::gui::Control;

PVNumCopiesControlsView::PVNumCopiesControlsView() : PVToolControlsView("PVNumCopiesControlsView") {}

const platform::gui::InterfaceOwner::OutletTable& PVNumCopiesControlsView::outletTable() const
{
  using Self = PVNumCopiesControlsView;
  // Built on the first call and shared by all instances, so each setter works on the self it is
  // given.
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"numCopiesTextField",
                                   [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).numCopiesTextField_ = qobject_cast<QLineEdit*>(o);
                                   }},
                                  {"numCopiesStepper", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).numCopiesStepper_ = qobject_cast<QAbstractSpinBox*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVNumCopiesControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleNumCopies:", ActionTable::member(&PVNumCopiesControlsView::handleNumCopies)}});
  return table;
}

void PVNumCopiesControlsView::show(std::int64_t copies)
{
  if (Control* field = Control::of(numCopiesTextField_))
    field->setStringValue(std::to_string(copies));
  if (Control* stepper = Control::of(numCopiesStepper_))
    stepper->setDoubleValue(static_cast<double>(copies));
}

void PVNumCopiesControlsView::validate()
{
  PVToolContext* context = toolContext();
  for (QWidget* control : {static_cast<QWidget*>(numCopiesTextField_), static_cast<QWidget*>(numCopiesStepper_)})
    if (control)
      control->setEnabled(context != nullptr);
  // Without a context the controls keep the last number they showed.
  if (context)
    show(PVPathToolInfo::integerEntry(context, PVToolInfoNumCopies));
}

void PVNumCopiesControlsView::handleNumCopies(platform::gui::ActionSender* sender)
{
  PVToolContext* context = toolContext();
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!context || !control)
    return;
  std::optional<double> value;
  // The text is parsed here so that text which is no number can be told from a typed 0; the
  // stepper holds a number already.
  if (control->widget() == numCopiesTextField_)
    value = parseTypedNumber(numCopiesTextField_->text());
  else
    value = control->doubleValue();
  if (!value) {
    show(PVPathToolInfo::integerEntry(context, PVToolInfoNumCopies));
    return;
  }
  // The fraction goes first: 7.9 gives 7, while 1.5 gives 1 and is then raised to the starting
  // minimum of 2, and 5000 falls to 1000. The upper bound is never below the minimum, as
  // std::clamp requires, even if a panel sets a minimum above kMaximumCopies. Clamping before the
  // cast keeps a huge typed number from overflowing the integer.
  const double whole = std::clamp(std::trunc(*value), static_cast<double>(minimumCopies_),
                                  static_cast<double>(std::max(minimumCopies_, kMaximumCopies)));
  const auto copies = static_cast<std::int64_t>(whole);
  show(copies);
  if (PVToolInfo* info = toolInfo())
    (*info)[PVToolInfoNumCopies] = copies;
}
