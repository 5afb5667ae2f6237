/*
 * Looks up whole quarter turns in tables and computes other angles through radians.
 */
#include "platform/values/Angles.h"

#include <cmath>
#include <numbers>

namespace platform {

void sinCosDegrees(double degrees, double& sine, double& cosine)
{
  double quarters = degrees / 90.0;
  if (std::isfinite(quarters) && quarters == std::floor(quarters)) {
    // Reducing before the cast keeps huge angles in range. For -90 the remainder is -1, which
    // becomes index 3: sine -1, cosine 0.
    long long q = static_cast<long long>(std::fmod(quarters, 4.0));
    if (q < 0)
      q += 4;
    static const double sines[4] = {0, 1, 0, -1};
    static const double cosines[4] = {1, 0, -1, 0};
    sine = sines[q];
    cosine = cosines[q];
    return;
  }
  double radians = degrees * std::numbers::pi / 180.0;
  sine = std::sin(radians);
  cosine = std::cos(radians);
}

}  // namespace platform
