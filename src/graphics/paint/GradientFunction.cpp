/*
 * Computes a gradient's colour at a position t by finding the band between two neighbouring stops,
 * bending the position inside it and mixing the components of both stops. Stop k belongs to
 * component group k. The caller's band keeps the last choice between calls, so neighbouring
 * samples seldom need a search, and it is checked against the stops before it is used again.
 */
#include "graphics/paint/GradientFunction.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLnHalf = -0.6931471805599453;

void writeComponents(std::span<const double> values, std::span<double> out)
{
  // Where out is longer than the values, its remaining entries are left untouched.
  const std::size_t n = std::min(values.size(), out.size());
  for (std::size_t i = 0; i < n; ++i)
    out[i] = std::clamp(values[i], 0.0, 1.0);
}

bool bandHolds(const GradInterpFnInfo& info, std::size_t k, double t)
{
  const auto& stops = info.gradientColors;
  // A band excludes its lower stop and includes its upper one, so a t on a shared stop belongs to
  // the band below it. Only the first band also takes its own lower stop.
  const bool aboveLower = t > stops[k - 1].tValue || (k == 1 && t == stops[0].tValue);
  return aboveLower && t <= stops[k].tValue;
}

// Whether what `band` keeps of stops k − 1 and k is what they hold now.
bool bandIsCurrent(const GradInterpFnInfo& info, const GradInterpBand& band, std::size_t k)
{
  const GradInterpStop& upper = info.gradientColors[k];
  return band.bandLowerLimitTValue == info.gradientColors[k - 1].tValue &&
         band.bandUpperLimitTValue == upper.tValue && band.bandExponent == upper.interpolationExponent &&
         band.bandEqualMixFraction == upper.equalMixFraction;
}

// The band of upper stop k, k ≥ 1 the smallest with t ≤ t(k).
void selectBand(const GradInterpFnInfo& info, GradInterpBand& band, double t)
{
  const auto& stops = info.gradientColors;
  auto k = static_cast<std::size_t>(band.bandUpperColorIndex);
  // Index 0 has no lower stop, and a negative index becomes a huge unsigned value; both fail here
  // before any stop is looked up.
  const bool kept = k >= 1 && k < stops.size() && bandIsCurrent(info, band, k);
  if (kept && bandHolds(info, k, t))
    return;
  if (kept && t > stops[k].tValue) {
    // Increasing samples: step on from the kept band.
    while (k + 1 < stops.size() && t > stops[k].tValue)
      ++k;
  } else {
    // The search skips stop 0, so k is at least 1 and k - 1 is valid; this needs the two stops the
    // caller has checked for. With stops at 0, 0.5, 0.5 and 1, t = 0.5 finds k = 1, and a t just
    // above finds k = 3.
    auto it = std::lower_bound(stops.begin() + 1, stops.end(), t,
                               [](const GradInterpStop& stop, double value) { return stop.tValue < value; });
    k = it == stops.end() ? stops.size() - 1 : static_cast<std::size_t>(it - stops.begin());
  }
  const GradInterpStop& upper = stops[k];
  const double lower = stops[k - 1].tValue;
  const double width = upper.tValue - lower;
  band.bandUpperColorIndex = static_cast<std::int64_t>(k);
  band.bandLowerLimitTValue = lower;
  band.bandUpperLimitTValue = upper.tValue;
  // Two stops at the same t have no width; 0 marks this, and the evaluation then uses the upper
  // colour.
  band.recipBandDeltaT = width > 0 ? 1 / width : 0;
  band.bandExponent = upper.interpolationExponent;
  band.bandEqualMixFraction = upper.equalMixFraction;
}

double bentPosition(double u, double exponent, double equalMixFraction)
{
  if (exponent == 1)
    return u;
  // Below one half the curve is turned around, so that the same exponent of 1 or more bends it the
  // other way.
  return equalMixFraction < 0.5 ? 1 - std::pow(1 - u, exponent) : std::pow(u, exponent);
}

}  // namespace

std::size_t GradInterpFnInfo::colorCount() const
{
  const auto count = static_cast<std::size_t>(std::max<std::int64_t>(numComponents, 0));
  // The division drops an incomplete last group, and the test for 0 avoids dividing by zero.
  return count == 0 ? 0 : components.size() / count;
}

std::span<const double> GradInterpFnInfo::componentsOf(std::size_t index) const
{
  const auto count = static_cast<std::size_t>(std::max<std::int64_t>(numComponents, 0));
  if (index >= colorCount())
    return {};
  return std::span<const double>(components).subspan(index * count, count);
}

double interpolationExponentForFraction(double equalMixFraction)
{
  if (equalMixFraction == 0.5)
    return 1;
  // Solves m to the power e = 0.5 for e. A fraction of 0.25 gives m = 0.75 and e of about 2.41;
  // bentPosition(0.25) is then 1 - 0.75^2.41 = 0.5, an equal mix a quarter of the way along.
  const double m = equalMixFraction > 0.5 ? equalMixFraction : 1 - equalMixFraction;
  return kLnHalf / std::log(m);
}

void evaluateGradientFunction(const GradInterpFnInfo& info, GradInterpBand& band, double t, std::span<double> out)
{
  const auto& stops = info.gradientColors;
  // clamp would let NaN through, and each comparison with it below would be false.
  t = std::isnan(t) ? 0 : std::clamp(t, 0.0, 1.0);
  if (stops.size() < 2 || t < stops.front().tValue) {
    writeComponents(info.componentsOf(0), out);
    return;
  }
  if (t > stops.back().tValue) {
    // With no colours the index wraps to a huge value, for which componentsOf answers an empty
    // span, and nothing is written.
    writeComponents(info.componentsOf(info.colorCount() - 1), out);
    return;
  }
  selectBand(info, band, t);
  const auto upperIndex = static_cast<std::size_t>(band.bandUpperColorIndex);
  const std::span<const double> from = info.componentsOf(upperIndex - 1);
  const std::span<const double> to = info.componentsOf(upperIndex);
  // With stops at 0.2 and 0.6 and t = 0.3, the factor is 2.5 and u = 0.25. The clamp takes off
  // rounding errors that would put u just outside 0 to 1, where pow could be given a negative
  // base.
  const double u = band.recipBandDeltaT > 0
                       ? std::clamp((t - band.bandLowerLimitTValue) * band.recipBandDeltaT, 0.0, 1.0)
                       : 1.0;
  const double bent = bentPosition(u, band.bandExponent, band.bandEqualMixFraction);
  GradientComponents values{};
  const std::size_t count = std::min(from.size(), values.size());
  for (std::size_t i = 0; i < count; ++i)
    values[i] = from[i] + (to[i] - from[i]) * bent;
  writeComponents(std::span<const double>(values.data(), count), out);
}
