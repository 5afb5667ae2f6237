#pragma once
// How a length in the user's unit is shown in option rows: the number
// format of its field and the step of its stepper, by the settings hub's
// unit code (0 inches, 1 centimetres, 2 points, 3 millimetres). Another
// code has none, and rows keep what they showed.


#include <cstdint>
#include <optional>

struct PVUnitPresentation {
  const char* format;
  double increment;

  static std::optional<PVUnitPresentation> forUnit(std::int64_t unit)
  {
    switch (unit) {
    case 0:
      return PVUnitPresentation{"0.00# in", 0.01};
    case 1:
      return PVUnitPresentation{"0.0# cm", 0.1};
    case 2:
      return PVUnitPresentation{"0.# pt", 1.0};
    case 3:
      return PVUnitPresentation{"0.0# mm", 0.1};
    default:
      return std::nullopt;
    }
  }
};
