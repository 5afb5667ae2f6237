#pragma once
// Turns a shading's colour function into gradient stops for engines that
// draw gradients by interpolating between stops: enough stops that the
// straight line between neighbours stays within a tolerance of the function
// everywhere it was checked. The stops are plain values, so equal shadings
// give equal stop lists and a backend can share its patterns by them.

#include "platform/color/Color.h"

#include <functional>
#include <vector>

namespace platform {

struct ShadingStop {
  double offset = 0;  // t, 0 to 1
  RGBA color;         // straight device values
  friend bool operator==(const ShadingStop&, const ShadingStop&) = default;
};

// Half a step of 8-bit output: interpolation error this small cannot move a
// drawn sample by more than one step.
inline constexpr double kShadingTolerance = 0.5 / 255;

// Stops from t = 0 to t = 1 (at least two). Each interval is checked at its
// quarter points and split until they are within `tolerance` of the
// function or the interval is 1/4096 wide.
std::vector<ShadingStop> sampleShadingStops(const std::function<RGBA(double)>& colorAt,
                                            double tolerance = kShadingTolerance);

// The stops without those that the straight line between the stops kept
// on either side passes within `tolerance` of; the first and the last stay.
// For outputs that store every stop (a PDF writes a function for each pair
// of neighbours): with the default, half the sampling tolerance, the line
// stays within one 8-bit step of the colour function.
std::vector<ShadingStop> withoutInterpolatedStops(const std::vector<ShadingStop>& stops,
                                                  double tolerance = kShadingTolerance / 2);

}  // namespace platform
