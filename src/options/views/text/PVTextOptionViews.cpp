/*
 * Connects the text tool's option rows with the tool context: validate() copies the context's
 * values into the controls, and the handlers check what a control sent before storing it in the
 * context. Outlet tables bind widgets to members by name and action tables bind action names to
 * handlers; a class's table names its parent table, so inherited entries stay reachable. Sliders
 * count in whole steps, so points are multiplied by kSliderSteps on the way to a slider and
 * divided by it on the way back. A disclosure row only notes whether its second row is wanted and
 * asks for a new layout, which then places it.
 */
#include "options/views/text/PVTextOptionViews.h"

#include "model/PVToolContext.h"
#include "options/views/common/PVTypedNumber.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/gui/windows/View.h"

#include <cmath>

using platform::gui::ActionTable;
using platform::gui::Control;

namespace {

// The Control adapter lets spin box, line edit and slider take the same call; a widget for which
// attach() gives no Control is left as it is.
void setTextRowValue(QWidget* widget, double value)
{
  if (Control* control = Control::attach(widget))
    control->setDoubleValue(value);
}

// The number a stepper, field or slider (counting `sliderSteps` a point)
// sent; nothing for one that is not finite.
std::optional<double> sentTextRowNumber(platform::gui::ActionSender* sender, const QAbstractSlider* slider,
                                        double sliderSteps)
{
  // With no fallback passed, a number that cannot be used comes back as nothing, and the caller
  // decides what to show instead.
  std::optional<double> value = sentNumber(sender, std::nullopt);
  // The sender is compared with the slider because only its number is in steps: position 125 means
  // 12.5 points, while 12.5 from the field or stepper is already in points.
  const auto* control = dynamic_cast<const Control*>(sender);
  if (value && control && control->widget() == slider)
    *value /= sliderSteps;
  return value;
}

}  // namespace

// --- Disclosure rows ------------------------------------------------------------------------

const platform::gui::InterfaceOwner::OutletTable& PVTextDisclosureControlsView::outletTable() const
{
  using Self = PVTextDisclosureControlsView;
  // One table serves all four kinds of row, whose different outlet names lead to the same two
  // members. The setters take the owner as an argument and capture nothing, so the static table
  // can be shared between instances. An object of the wrong type leaves the member null.
  const auto row = [](InterfaceOwner& self, QObject* o) {
    static_cast<Self&>(self).revealedRow_ = dynamic_cast<platform::gui::View*>(o);
  };
  const auto button = [](InterfaceOwner& self, QObject* o) {
    static_cast<Self&>(self).showButton_ = qobject_cast<QAbstractButton*>(o);
  };
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"baselineControlView", row},
                                  {"kerningControlView", row},
                                  {"ligatureControlView", row},
                                  {"lineHeightControlView", row},
                                  {"baselineShowControlsButton", button},
                                  {"kerningShowControlsButton", button},
                                  {"ligatureShowControlsButton", button},
                                  {"lineHeightShowControlsButton", button}});
  return table;
}

platform::Size PVTextDisclosureControlsView::attachToSuperview(platform::gui::View& superview, platform::Point point)
{
  platform::gui::View* buttonRow = controlsView();
  if (!buttonRow)
    return {0, 0};
  double height = 0;
  if (controlsVisible_) {
    // The revealed row takes the given point and the button row moves up in y by its height:
    // revealed 30 high at y 10, the button row goes to y 40, and a button row 24 high makes the
    // total 54. The width returned is the button row's alone.
    const double revealed = addRow(revealedRow_, superview, point).height;
    point.y += revealed;
    height += revealed;
  }
  const platform::Size size = addRow(buttonRow, superview, point);
  return {size.width, height + size.height};
}

void PVTextDisclosureControlsView::detachFromSuperview()
{
  PVToolControlsView::detachFromSuperview();
  // Removed without asking controlsVisible_, which may have been switched off since the row was
  // attached; testing it would leave the row behind.
  removeRow(revealedRow_);
}

void PVTextDisclosureControlsView::validate()
{
  const bool enabled = toolContext() != nullptr;
  for (QWidget* row : std::initializer_list<QWidget*>{controlsView(), revealedRow_})
    if (row)
      for (QAbstractButton* button : row->findChildren<QAbstractButton*>())
        button->setEnabled(enabled);
  // The button is set from the flag, so that it agrees with the layout even if its own state was
  // changed elsewhere.
  if (Control* button = Control::attach(showButton_.data()))
    button->setState(controlsVisible_);
}

void PVTextDisclosureControlsView::handleShowControlsButton(platform::gui::ActionSender*)
{
  if (!showButton_)
    return;
  // Nothing is moved here: attachToSuperview() reads the flag when the rows are next laid out.
  controlsVisible_ = showButton_->isChecked();
  postNeedsLayout();
}

PVBaselineControlsView::PVBaselineControlsView() : PVTextDisclosureControlsView("PVBaselineControlsView") {}

const ActionTable& PVBaselineControlsView::actionTable() const
{
  // The parent is PVToolControlsView's table because the disclosure class has none of its own;
  // each subclass therefore has to list the show button's action itself.
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleBaselineShowControlsButton:", ActionTable::member(&PVBaselineControlsView::handleShowControlsButton)}});
  return table;
}

PVKerningControlsView::PVKerningControlsView() : PVTextDisclosureControlsView("PVKerningControlsView") {}

const ActionTable& PVKerningControlsView::actionTable() const
{
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleKerningShowControlsButton:", ActionTable::member(&PVKerningControlsView::handleShowControlsButton)}});
  return table;
}

PVLigatureControlsView::PVLigatureControlsView() : PVTextDisclosureControlsView("PVLigatureControlsView") {}

const ActionTable& PVLigatureControlsView::actionTable() const
{
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleLigatureShowControlsButton:", ActionTable::member(&PVLigatureControlsView::handleShowControlsButton)}});
  return table;
}

// --- Line height ------------------------------------------------------------------------------

PVLineHeightControlsView::PVLineHeightControlsView() : PVTextDisclosureControlsView("PVLineHeightControlsView") {}

const platform::gui::InterfaceOwner::OutletTable& PVLineHeightControlsView::outletTable() const
{
  using Self = PVLineHeightControlsView;
  // Chained to the disclosure table, not to PVToolControlsView's directly, or the show button and
  // the revealed row would stay unconnected.
  static const OutletTable table(
      &PVTextDisclosureControlsView::outletTable(),
      {{"lineHeightStepper",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).stepper_ = qobject_cast<QDoubleSpinBox*>(o); }},
       {"lineHeightTextField",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).field_ = qobject_cast<QLineEdit*>(o); }},
       {"lineHeightSlider", [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).slider_ = qobject_cast<QAbstractSlider*>(o);
        }}});
  return table;
}

const ActionTable& PVLineHeightControlsView::actionTable() const
{
  using Self = PVLineHeightControlsView;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleLineHeightShowControlsButton:", ActionTable::member(&Self::handleShowControlsButton)},
       {"handleLineHeight:", ActionTable::member(&Self::handleLineHeight)}});
  return table;
}

double PVLineHeightControlsView::sliderValue() const
{
  // kSliderSteps is a double, so the division keeps the tenths: position 144 gives 14.4. Without a
  // slider the answer is 0.
  return slider_ ? slider_->value() / kSliderSteps : 0;
}

void PVLineHeightControlsView::show(double leading)
{
  setTextRowValue(stepper_, leading);
  setTextRowValue(field_, leading);
  setTextRowValue(slider_, leading * kSliderSteps);
}

void PVLineHeightControlsView::validate()
{
  // The base class enables only the buttons, so the three value controls are handled here.
  PVTextDisclosureControlsView::validate();
  PVToolContext* context = toolContext();
  for (QWidget* control : std::initializer_list<QWidget*>{stepper_, field_, slider_})
    if (control)
      control->setEnabled(context != nullptr);
  // Without a context the controls are disabled but go on showing their last values.
  if (context)
    show(context->leading());
}

void PVLineHeightControlsView::handleLineHeight(platform::gui::ActionSender* sender)
{
  PVToolContext* context = toolContext();
  if (!context)
    return;
  const std::optional<double> typed = sentTextRowNumber(sender, slider_, kSliderSteps);
  // A refused entry is overwritten with the stored leading, so the field does not keep text that
  // has no effect.
  if (!typed) {
    show(context->leading());
    return;
  }
  // Raised to 0 rather than refused: typing -3 stores and shows 0.
  const double leading = std::max(0.0, *typed);
  // All three controls are set, so the two that were not touched follow the one that was.
  show(leading);
  // The context announces it with PVLeadingChanged, which the text editor follows.
  context->setLeading(leading);
}

// --- Line width -------------------------------------------------------------------------------

PVTextLineWidthControlsView::PVTextLineWidthControlsView() : PVToolControlsView("PVTextLineWidthControlsView") {}

const platform::gui::InterfaceOwner::OutletTable& PVTextLineWidthControlsView::outletTable() const
{
  using Self = PVTextLineWidthControlsView;
  static const OutletTable table(
      &PVToolControlsView::outletTable(),
      {{"lineWidthStepper",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).stepper_ = qobject_cast<QDoubleSpinBox*>(o); }},
       {"lineWidthTextField",
        [](InterfaceOwner& self, QObject* o) { static_cast<Self&>(self).field_ = qobject_cast<QLineEdit*>(o); }},
       {"lineWidthSlider", [](InterfaceOwner& self, QObject* o) {
          static_cast<Self&>(self).slider_ = qobject_cast<QAbstractSlider*>(o);
        }}});
  return table;
}

const ActionTable& PVTextLineWidthControlsView::actionTable() const
{
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleLineWidth:", ActionTable::member(&PVTextLineWidthControlsView::handleLineWidth)}});
  return table;
}

double PVTextLineWidthControlsView::sliderValue() const
{
  return slider_ ? slider_->value() / kSliderSteps : 0;
}

double PVTextLineWidthControlsView::sliderMaximum() const
{
  // In points, the inverse of what validate() sets: a maximum of 360 steps reads as 36.
  return slider_ ? slider_->maximum() / kSliderSteps : 0;
}

void PVTextLineWidthControlsView::validate()
{
  PVToolContext* context = toolContext();
  for (QWidget* control : std::initializer_list<QWidget*>{stepper_, field_, slider_})
    if (control)
      control->setEnabled(context != nullptr);
  if (!context)
    return;
  const double width = context->maxLineWidth();
  // The maximum has to come before the value, since a QAbstractSlider clamps its value to its
  // range: with Qt's default maximum of 99, a width of 20 points, 200 steps, would end up at 9.9.
  if (slider_)
    slider_->setMaximum(int(kSliderMaximum * kSliderSteps));
  setTextRowValue(field_, width);
  setTextRowValue(stepper_, width);
  // A width of 50 puts the slider at its end, 360 steps, while the field is given 50; the context
  // keeps 50 as long as the slider is not moved.
  setTextRowValue(slider_, std::min(width, kSliderMaximum) * kSliderSteps);
}

void PVTextLineWidthControlsView::handleLineWidth(platform::gui::ActionSender* sender)
{
  PVToolContext* context = toolContext();
  if (!context)
    return;
  const std::optional<double> width = sentTextRowNumber(sender, slider_, kSliderSteps);
  // A negative width would draw nothing sensible; the row shows the stored one again.
  if (width && *width >= 0)
    context->setMaxLineWidth(*width);
  // Run in both cases: after an accepted width it brings the other controls into line, after a
  // refused one it puts the stored width back.
  validate();
}
