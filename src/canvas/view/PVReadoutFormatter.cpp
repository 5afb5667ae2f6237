/*
 * Turns lengths and angles into readout text; the shared formatter holds no state, because the
 * unit and its scale are read from PVSettingsHub at each length call, so a changed setting shows
 * in the next text.
 */
#include "canvas/view/PVReadoutFormatter.h"

#include "graphics/services/PVSettingsHub.h"

#include "platform/values/CNumbers.h"

#include <cmath>
#include <numbers>

const PVReadoutFormatter& PVReadoutFormatter::sharedReadoutFormatter()
{
  static const PVReadoutFormatter formatter;
  return formatter;
}

std::optional<std::string> PVReadoutFormatter::formattedDimensionFor(double points) const
{
  const PVSettingsHub& hub = PVSettingsHub::shared();
  const double length = points * hub.unitsScaleFactor();
  switch (hub.units()) {
  case 0:
    return platform::formatC("%.2f in", length);
  case 1:
    return platform::formatC("%.1f cm", length);
  case 2:
    return platform::formatC("%.1f pt", length);
  case 3:
    return platform::formatC("%.1f mm", length);
  default:
    return std::nullopt;
  }
}

std::string PVReadoutFormatter::formattedAbsoluteValueAngleFor(double radians) const
{
  // The sign is dropped, so -pi/4 and pi/4 both give 45.00.
  return platform::formatC("%.2f\u00B0", std::abs(radians) * 180 / std::numbers::pi);
}
