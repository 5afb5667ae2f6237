/*
 * Edits the spacing of copies along a path and the switch that aligns them to it. Spacing is
 * stored in points while the controls show the user's unit, so validate multiplies by
 * unitsScaleFactor_ and handleSpacing divides by it. The slider holds whole counts and needs
 * kSliderSteps as a further factor. A change of units runs validate through a notification, which
 * refreshes the factor, then the formats and range, then the numbers.
 */
#include "options/views/copies/PVPathDistributeControlsView.h"

#include "graphics/services/PVSettingsHub.h"
#include "model/PVToolContext.h"
#include "options/views/common/PVUnitPresentation.h"
#include "platform/gui/controls/common/ControlAdapters.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/runtime/Localization.h"
#include "tools/paths/PVPathToolInfo.h"

#include <QAbstractSlider>
#include <QDoubleSpinBox>
#include <QLineEdit>

#include <cmath>

using platform::gui::Control;
using platform::gui::SegmentedControl;

namespace {

// A stored spacing of any numeric kind, in points; 0 when absent.
double spacingEntry(const PVToolContext* context)
{
  const PVToolInfo* info = context ? context->toolInfo() : nullptr;
  if (!info)
    return 0;
  // The double is tried first to keep its fraction, since the fallback reads whole numbers.
  if (const double* spacing = toolInfoValue<double>(*info, PVToolInfoMotifSpacing))
    return *spacing;
  return static_cast<double>(PVPathToolInfo::integerEntry(context, PVToolInfoMotifSpacing));
}

}  // namespace

PVPathDistributeControlsView::PVPathDistributeControlsView()
    : PVToolControlsView("PVPathDistributeControlsView"), unitsScaleFactor_(PVSettingsHub::shared().unitsScaleFactor())
{
  // The callback captures this, so the registration must not outlive the row; its token is kept as
  // a member.
  unitsChanged_ = platform::NotificationCenter::defaultCenter().addObserver(kPVUnitsChanged, nullptr,
                                                                            [this](const auto&) { validate(); });
}

const platform::gui::InterfaceOwner::OutletTable& PVPathDistributeControlsView::outletTable() const
{
  using Self = PVPathDistributeControlsView;
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"alignToPathSegmentedControl",
                                   [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).alignToPathSegmentedControl_ =
                                         dynamic_cast<SegmentedControl*>(o);
                                   }},
                                  {"spacingTextField",
                                   [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).spacingTextField_ = qobject_cast<QLineEdit*>(o);
                                   }},
                                  {"spacingStepper",
                                   [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).spacingStepper_ = qobject_cast<QDoubleSpinBox*>(o);
                                   }},
                                  {"spacingSlider", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).spacingSlider_ = qobject_cast<QAbstractSlider*>(o);
                                   }}});
  return table;
}

const platform::gui::ActionTable& PVPathDistributeControlsView::actionTable() const
{
  using platform::gui::ActionTable;
  using Self = PVPathDistributeControlsView;
  static const ActionTable table(
      &PVToolControlsView::actionTable(),
      {{"handleSpacing:", ActionTable::member(&Self::handleSpacing)},
       {"handleAlignToPathSegmentedControl:", ActionTable::member(&Self::handleAlignToPathSegmentedControl)}});
  return table;
}

void PVPathDistributeControlsView::awakeFromInterface()
{
  // Done once: a control that has segments already keeps them and their labels.
  if (alignToPathSegmentedControl_ && alignToPathSegmentedControl_->segmentCount() == 0) {
    alignToPathSegmentedControl_->setSegmentCount(1);
    alignToPathSegmentedControl_->setTrackingMode(SegmentedControl::Tracking::SelectAny);
    alignToPathSegmentedControl_->setLabel(platform::localized("Align to Path"), 0);
  }
}

double PVPathDistributeControlsView::spacingSliderValue() const
{
  // kSliderSteps is a double, so the division keeps the fraction: 150 counts read as 1.5.
  return spacingSlider_ ? spacingSlider_->value() / kSliderSteps : 0;
}

double PVPathDistributeControlsView::spacingSliderMaximum() const
{
  return spacingSlider_ ? spacingSlider_->maximum() / kSliderSteps : 0;
}

double PVPathDistributeControlsView::storedSpacing() const
{
  return spacingEntry(toolContext());
}

// Shows a spacing given in the display unit in all three controls.
void PVPathDistributeControlsView::show(double spacing)
{
  if (Control* field = Control::of(spacingTextField_))
    field->setDoubleValue(spacing);
  if (Control* stepper = Control::of(spacingStepper_))
    stepper->setDoubleValue(spacing);
  // The slider takes counts, not units: a spacing of 0.25 becomes 25.
  if (Control* slider = Control::of(spacingSlider_))
    slider->setDoubleValue(spacing * kSliderSteps);
}

void PVPathDistributeControlsView::validate()
{
  PVToolContext* context = toolContext();
  for (QWidget* control : {static_cast<QWidget*>(alignToPathSegmentedControl_),
                           static_cast<QWidget*>(spacingTextField_), static_cast<QWidget*>(spacingStepper_)})
    if (control)
      control->setEnabled(context != nullptr);
  if (!context)
    return;
  // The factor has to be fresh before it sets the slider's range and scales the stored spacing; it
  // may have changed since the constructor read it.
  unitsScaleFactor_ = PVSettingsHub::shared().unitsScaleFactor();
  // The range goes before the value, because a slider clamps to its maximum. Going from inches to
  // centimetres, with factors of 1/72 and 2.54/72, raises the maximum from 200 to 508 counts; a
  // spacing of 3 cm, 300 counts, shown before that would be cut to 200.
  presentLengthInUserUnit({spacingTextField_, spacingStepper_, spacingSlider_, kSliderSteps}, 144, unitsScaleFactor_);
  show(storedSpacing() * unitsScaleFactor_);
  if (alignToPathSegmentedControl_)
    alignToPathSegmentedControl_->setSelected(PVPathToolInfo::integerEntry(context, PVToolInfoAlignToPath) != 0, 0);
}

void PVPathDistributeControlsView::handleSpacing(platform::gui::ActionSender* sender)
{
  PVToolContext* context = toolContext();
  const auto* control = dynamic_cast<const Control*>(sender);
  if (!context || !control)
    return;
  // The field reads through its unit's format; text that is no number
  // reads as 0, which is refused below.
  double value = control->doubleValue();
  // The slider alone sends counts, so its 150 becomes 1.5; the field and the stepper already give
  // the number in the display unit.
  if (control->widget() == spacingSlider_)
    value /= kSliderSteps;
  // Single precision, as the controls hand it out.
  value = static_cast<float>(value);
  // Written as a negated comparison so that NaN, which compares false with everything, is refused
  // along with 0 and negative numbers; the second test catches infinity.
  if (!(value > 0) || !std::isfinite(value)) {
    show(storedSpacing() * unitsScaleFactor_);
    return;
  }
  // Sets all three controls, the sender included, so that they agree on the number after the
  // rounding to single precision.
  show(value);
  // Converts back to points: 0.5 with a factor of 1/72 is stored as 36. The entry is a double, the
  // kind spacingEntry looks for first.
  if (PVToolInfo* info = toolInfo())
    (*info)[PVToolInfoMotifSpacing] = value / unitsScaleFactor_;
}

void PVPathDistributeControlsView::handleAlignToPathSegmentedControl(platform::gui::ActionSender*)
{
  if (PVToolInfo* info = toolInfo(); info && alignToPathSegmentedControl_)
    (*info)[PVToolInfoAlignToPath] = alignToPathSegmentedControl_->isSelected(0);
}
