#pragma once
// How a length in the user's unit is shown in option rows: the number
// format of its field and the step of its stepper, by the settings hub's
// unit code (0 inches, 1 centimetres, 2 points, 3 millimetres). Another
// code has none, and rows keep what they showed.

#include "platform/gui/controls/common/NumberFormat.h"

#include <cstdint>
#include <optional>

class QAbstractSlider;
class QDoubleSpinBox;
class QLineEdit;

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

// The controls of a row that shows one length: any may be missing.
struct PVLengthControls {
  QLineEdit* field = nullptr;
  QDoubleSpinBox* stepper = nullptr;
  QAbstractSlider* slider = nullptr;
  double sliderSteps = 100;  // slider counts per unit shown
};

// Puts the user's unit on a length row: the field's number format and the
// stepper's step, and a slider reaching `maximumPoints` in that unit
// (`unitsScaleFactor` units to the point). The maximum is set without the
// slider answering: lowering it clamps the value still shown in the old
// unit, and that clamp is no choice of the user's. Answers the field's
// format, or none for a unit code without one.
std::optional<platform::gui::NumberFormat> presentLengthInUserUnit(const PVLengthControls& controls,
                                                                   double maximumPoints, double unitsScaleFactor);
