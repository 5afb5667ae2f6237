/*
 * Samples a colour function into stops by splitting intervals until straight interpolation fits,
 * and thins stop lists that hold more than interpolation needs. Sampling starts from an even grid
 * and refines each interval from left to right, so offsets come out ascending. Both directions
 * measure error as the largest difference in one channel, alpha included.
 */
#include "platform/drawing/ShadingSampler.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

constexpr int kInitialIntervals = 8;
constexpr double kSmallestInterval = 1.0 / 4096;

RGBA mix(const RGBA& a, const RGBA& b, double f)
{
  return {a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f, a.blue + (b.blue - a.blue) * f,
          a.alpha + (b.alpha - a.alpha) * f};
}

double distance(const RGBA& a, const RGBA& b)
{
  return std::max({std::abs(a.red - b.red), std::abs(a.green - b.green), std::abs(a.blue - b.blue),
                   std::abs(a.alpha - b.alpha)});
}

struct Sampler {
  const std::function<RGBA(double)>& colorAt;
  double tolerance;
  std::vector<ShadingStop> stops;

  // Appends the stops after `a` up to and including `b`.
  void refine(double a, const RGBA& ca, double b, const RGBA& cb)
  {
    const double width = b - a;
    // An interval this narrow is accepted unchecked, which ends the recursion at a jump in the
    // function: from 1/8 wide, nine halvings reach 1/4096.
    if (width > kSmallestInterval) {
      for (double f : {0.25, 0.5, 0.75}) {
        if (distance(colorAt(a + width * f), mix(ca, cb, f)) > tolerance) {
          const double mid = a + width / 2;
          const RGBA cm = colorAt(mid);
          // Left half first keeps the stops in order; the midpoint is appended once, as the left
          // half's end.
          refine(a, ca, mid, cm);
          refine(mid, cm, b, cb);
          return;
        }
      }
    }
    stops.push_back({b, cb});
  }
};

// Whether the line from stops[from] to stops[to] passes within `tolerance`
// of every stop between them.
bool lineStandsForStopsBetween(const std::vector<ShadingStop>& stops, std::size_t from, std::size_t to,
                               double tolerance)
{
  const ShadingStop& a = stops[from];
  const ShadingStop& b = stops[to];
  const double width = b.offset - a.offset;
  if (!(width > 0))
    return false;  // a hard step stays
  for (std::size_t k = from + 1; k < to; ++k) {
    if (distance(stops[k].color, mix(a.color, b.color, (stops[k].offset - a.offset) / width)) > tolerance)
      return false;
  }
  return true;
}

}  // namespace

std::vector<ShadingStop> withoutInterpolatedStops(const std::vector<ShadingStop>& stops, double tolerance)
{
  if (stops.size() <= 2)
    return stops;
  std::vector<ShadingStop> kept{stops.front()};
  std::size_t anchor = 0;
  for (std::size_t next = 2; next < stops.size(); ++next) {
    if (!lineStandsForStopsBetween(stops, anchor, next, tolerance)) {
      // The line to the previous stop still held, so that stop is kept and becomes the new start.
      // With values 0, 0.25, 0.5, 0.5 at offsets 0, 0.25, 0.5, 1, the line to the last stop misses
      // 0.25 by 0.125, so the stop at 0.5 is kept.
      anchor = next - 1;
      kept.push_back(stops[anchor]);
    }
  }
  kept.push_back(stops.back());
  return kept;
}

std::vector<ShadingStop> sampleShadingStops(const std::function<RGBA(double)>& colorAt, double tolerance)
{
  Sampler sampler{colorAt, tolerance, {}};
  RGBA previous = colorAt(0);
  // Added here because refine appends only what follows its left end.
  sampler.stops.push_back({0, previous});
  for (int i = 1; i <= kInitialIntervals; ++i) {
    const double a = static_cast<double>(i - 1) / kInitialIntervals;
    const double b = static_cast<double>(i) / kInitialIntervals;
    const RGBA cb = colorAt(b);
    sampler.refine(a, previous, b, cb);
    previous = cb;
  }
  return std::move(sampler.stops);
}

}  // namespace platform
