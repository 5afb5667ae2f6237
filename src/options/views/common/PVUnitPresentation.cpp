/*
 * Puts the user's length unit on a row's field, stepper and slider, whichever of them are present.
 * The slider's range follows the passed scale even when the unit code has no format, while the
 * field and stepper then stay as they were.
 */
#include "options/views/common/PVUnitPresentation.h"

#include "graphics/services/PVSettingsHub.h"
#include "platform/gui/controls/common/ControlAdapters.h"

#include <QAbstractSlider>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalBlocker>

#include <cmath>

std::optional<platform::gui::NumberFormat> presentLengthInUserUnit(const PVLengthControls& controls,
                                                                   double maximumPoints, double unitsScaleFactor)
{
  if (controls.slider) {
    const QSignalBlocker quiet(controls.slider);
    // With 144 points, a factor of 1/72 and 100 steps, the maximum is 200 counts, shown as 2.00
    // units.
    controls.slider->setMaximum(
        static_cast<int>(std::lround(maximumPoints * unitsScaleFactor * controls.sliderSteps)));
  }
  const auto unit = PVUnitPresentation::forUnit(PVSettingsHub::shared().units());
  if (!unit)
    return std::nullopt;
  const auto format = platform::gui::NumberFormat::fromPattern(unit->format);
  if (auto* field = dynamic_cast<platform::gui::LineEditControl*>(platform::gui::Control::attach(controls.field)))
    field->setNumberFormat(format);
  if (controls.stepper)
    controls.stepper->setSingleStep(unit->increment);
  return format;
}
