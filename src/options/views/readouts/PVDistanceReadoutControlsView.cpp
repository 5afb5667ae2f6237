/*
 * Shows a measured length as its value in points times a cached unit factor. Measurements enter
 * through setDistanceReadout, while a unit change runs validate, which renews the number format
 * and the factor and then shows the stored length again.
 */
#include "options/views/readouts/PVDistanceReadoutControlsView.h"

#include "graphics/services/PVSettingsHub.h"
#include "options/views/common/PVUnitPresentation.h"
#include "platform/gui/controls/common/ControlAdapters.h"

#include <QLineEdit>

PVDistanceReadoutControlsView::PVDistanceReadoutControlsView()
    : PVToolControlsView("PVDistanceReadoutControlsView"), unitsScaleFactor_(PVSettingsHub::shared().unitsScaleFactor())
{
  unitsChanged_ = platform::NotificationCenter::defaultCenter().addObserver(kPVUnitsChanged, nullptr,
                                                                            [this](const auto&) { validate(); });
}

const platform::gui::InterfaceOwner::OutletTable& PVDistanceReadoutControlsView::outletTable() const
{
  static const OutletTable table(&PVToolControlsView::outletTable(),
                                 {{"distanceReadoutTextField", [](InterfaceOwner& self, QObject* o) {
                                     static_cast<PVDistanceReadoutControlsView&>(self).distanceReadoutTextField_ =
                                         qobject_cast<QLineEdit*>(o);
                                   }}});
  return table;
}

void PVDistanceReadoutControlsView::setDistanceReadout(double points)
{
  // Stored even when there is no field yet, so a later validate can show it. With a factor of 0.5,
  // 72 points appear as 36.
  distance_ = points;
  if (auto* field = platform::gui::Control::of(distanceReadoutTextField_))
    field->setDoubleValue(distance_ * unitsScaleFactor_);
}

void PVDistanceReadoutControlsView::validate()
{
  const PVSettingsHub& hub = PVSettingsHub::shared();
  auto* field =
      dynamic_cast<platform::gui::LineEditControl*>(platform::gui::Control::attach(distanceReadoutTextField_.data()));
  // If the unit has no presentation, the field keeps its former format.
  if (const auto unit = PVUnitPresentation::forUnit(hub.units()); unit && field)
    field->setNumberFormat(platform::gui::NumberFormat::fromPattern(unit->format));
  // The factor must be renewed before the length is shown again, or the old unit's number would
  // appear in the new format.
  unitsScaleFactor_ = hub.unitsScaleFactor();
  setDistanceReadout(distance_);
}
