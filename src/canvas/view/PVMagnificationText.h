#pragma once
// How a canvas's magnification is shown and typed in percent, one rule for
// every field that offers it (the view palette, the zoom tool's panel).

#include <optional>
#include <string>

namespace PVMagnificationText {

// The percentage typed ("150", "150%"); nothing for anything that is not a
// positive finite number.
std::optional<double> parse(const std::string& text);
// "50.0%" below 1, "200%" from 1.
std::string format(double magnification);
// The factor that takes the canvas from `current` to the typed percentage;
// nothing for text that is refused or a magnification that cannot be
// zoomed from (0 or below, not finite).
std::optional<double> zoomFactor(const std::string& text, double current);

}  // namespace PVMagnificationText
