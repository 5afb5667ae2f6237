#include "geometry/AngleRounding.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kHalfTolerance = 1e-9;

}  // namespace

double roundAngleToStep(double angle, double step)
{
  if (!(step > 0) || !std::isfinite(step))
    return angle;
  double q = angle / step;
  const double half = std::floor(q) + 0.5;
  if (std::abs(q - half) <= kHalfTolerance * std::max(1.0, std::abs(q)))
    q = half;
  // Ties to even, as the default rounding mode does.
  return step * std::nearbyint(q);
}
