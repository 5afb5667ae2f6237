#pragma once
// The texts of the readouts: lengths in the user's unit and angles in
// degrees, always with a decimal point whatever the desktop's locale.

#include <optional>
#include <string>

class PVReadoutFormatter {
public:
  static const PVReadoutFormatter& sharedReadoutFormatter();

  // A length in points in the unit setting: "1.00 in", "2.5 cm", "72.0 pt",
  // "25.4 mm"; nothing for a unit the program does not know.
  std::optional<std::string> formattedDimensionFor(double points) const;
  // The size of an angle in radians, in degrees: "45.00°".
  std::string formattedAbsoluteValueAngleFor(double radians) const;
};
