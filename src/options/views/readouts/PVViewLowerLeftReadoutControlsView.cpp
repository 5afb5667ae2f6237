/*
 * Shows the origin of the owning canvas's bounds in two fields, scaled to the user's unit. Unit
 * changes and bounds changes both end in validate, which works from the cached unit and factor
 * rather than asking the settings hub, so the unit observer renews them first.
 */
#include "options/views/readouts/PVViewLowerLeftReadoutControlsView.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "graphics/services/PVSettingsHub.h"
#include "options/views/common/PVUnitPresentation.h"
#include "platform/gui/controls/common/ControlAdapters.h"

#include <QLineEdit>

using platform::gui::Control;
using platform::gui::LineEditControl;

PVViewLowerLeftReadoutControlsView::PVViewLowerLeftReadoutControlsView()
    : PVToolControlsView("PVViewLowerLeftReadoutControlsView"),
      unitsScaleFactor_(PVSettingsHub::shared().unitsScaleFactor()), units_(PVSettingsHub::shared().units())
{
  auto& center = platform::NotificationCenter::defaultCenter();
  unitsChanged_ = center.addObserver(kPVUnitsChanged, nullptr, [this](const auto&) {
    // Both members change before validate runs, so the format and the factor belong to the same
    // unit.
    units_ = PVSettingsHub::shared().units();
    unitsScaleFactor_ = PVSettingsHub::shared().unitsScaleFactor();
    validate();
  });
  // Takes bounds changes from any sender, since validate reads only the owning canvas.
  boundsChanged_ = center.addObserver(kPVGraphicViewBoundsChanged, nullptr, [this](const auto&) { validate(); });
}

const platform::gui::InterfaceOwner::OutletTable& PVViewLowerLeftReadoutControlsView::outletTable() const
{
  using Self = PVViewLowerLeftReadoutControlsView;
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"lowerLeftXReadoutTextField",
                                   [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).lowerLeftXReadoutTextField_ = qobject_cast<QLineEdit*>(o);
                                   }},
                                  {"lowerLeftYReadoutTextField", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<Self&>(self).lowerLeftYReadoutTextField_ = qobject_cast<QLineEdit*>(o);
                                   }}});
  return table;
}

void PVViewLowerLeftReadoutControlsView::awakeFromInterface()
{
  // Gives both fields a starting number, which stays until a validate finds a canvas.
  for (QLineEdit* field : {lowerLeftXReadoutTextField_.data(), lowerLeftYReadoutTextField_.data()})
    if (Control* control = Control::attach(field))
      control->setDoubleValue(0);
}

// Without a context (woken by units or bounds) only the formats change.
void PVViewLowerLeftReadoutControlsView::validate()
{
  const PVActiveCanvas* canvas = owningCanvas();
  const auto unit = PVUnitPresentation::forUnit(units_);
  // Fields and values share an index, x first and then y, so the two arrays must keep the same
  // order.
  QLineEdit* fields[] = {lowerLeftXReadoutTextField_.data(), lowerLeftYReadoutTextField_.data()};
  const platform::Point origin = canvas ? canvas->bounds().origin : platform::Point{};
  const double values[] = {origin.x, origin.y};
  for (int i = 0; i < 2; ++i) {
    auto* field = dynamic_cast<LineEditControl*>(Control::attach(fields[i]));
    if (!field)
      continue;
    // Enabling depends on the tool context, while the number below depends on the canvas.
    field->setEnabled(toolContext() != nullptr);
    // The format is set before the value, so the new number is shown in the new unit's format. A
    // unit without a presentation leaves the format as it was.
    if (unit)
      field->setNumberFormat(platform::gui::NumberFormat::fromPattern(unit->format));
    if (canvas)
      field->setDoubleValue(values[i] * unitsScaleFactor_);
  }
}
