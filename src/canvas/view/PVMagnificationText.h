#pragma once
// How a canvas's magnification is shown and typed in percent, one rule for
// every field that offers it (the view palette, the zoom tool's panel).

#include <optional>
#include <string>

namespace PVMagnificationText {

// The magnifications a typed value is held to: from 1 % to 6400 %. Far
// beyond them the canvas's bounds leave the range in which its drawing and
// its arithmetic stay exact (and at the extremes become infinite or 0).
inline constexpr double kSmallestTyped = 0.01;
inline constexpr double kLargestTyped = 64;

// The percentage typed ("150", "150%"); nothing for anything that is not a
// positive finite number.
std::optional<double> parse(const std::string& text);
// "50.0%" below 1, "200%" from 1.
std::string format(double magnification);
// The factor that takes the canvas from `current` to the typed percentage,
// held to the range above; nothing for text that is refused or a
// magnification that cannot be zoomed from (0 or below, not finite).
std::optional<double> zoomFactor(const std::string& text, double current);

}  // namespace PVMagnificationText
