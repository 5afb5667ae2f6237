#pragma once
// The colour function behind a gradient's shading: t in 0 to 1 → the
// components of the gradient's colour space followed by alpha.
//
// Each band between two neighbouring stops blends the lower stop's colour
// into the upper one's; the upper stop's exponent bends the blend so that
// the equal mix falls at its equal-mix fraction of the band. A caller that
// samples many t keeps the band last used, because a shading samples t
// mostly in increasing order and then finds each band without a search;
// any order of calls still gets the right band. The band is kept apart from
// the stops: tiles draw one gradient on several threads at once, each with
// its own shading, and the stops are only read while drawing.

#include "platform/color/Color.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

using GradientComponents = std::array<double, platform::Color::kMaxComponents>;

// One stop as the function sees it; its components are in the record's
// table. A band blends from the stop before into this one, taking their
// difference as it goes rather than keeping it in every stop.
struct GradInterpStop {
  double tValue = 0;
  double interpolationExponent = 1;
  double equalMixFraction = 0.5;
};

// The band last used by one sampler, as it was worked out from the stops.
// It is taken again only while the stops still give the same band, so a
// sampler kept across a change of its gradient finds the new band.
struct GradInterpBand {
  double bandLowerLimitTValue = 0;
  double bandUpperLimitTValue = 0;
  double recipBandDeltaT = 0;
  double bandExponent = 1;
  double bandEqualMixFraction = 0.5;
  std::int64_t bandUpperColorIndex = 0;  // 0: no band chosen yet
};

struct GradInterpFnInfo {
  std::int64_t numComponents = 0;
  std::vector<GradInterpStop> gradientColors;
  // Each stop's components in the gradient's colour space, numComponents
  // of them per stop in stop order, so a gradient keeps only the
  // components its space has. A gradient without stops holds one colour
  // here, which it draws flat. The first and last colours are the ones the
  // ends extend with.
  std::vector<double> components;

  // The components of colour `index` of the table.
  std::span<const double> componentsOf(std::size_t index) const;
  std::size_t colorCount() const;
};

// Writes min(numComponents, out.size()) values, each in 0 to 1. t is taken
// into 0 to 1 (a NaN as 0). Before the first stop's t and after the last
// stop's t the end colours extend; a band of zero width is a hard step to
// its upper colour; fewer than two stops give the flat first colour.
// `band` is the caller's own, kept from one call to the next.
void evaluateGradientFunction(const GradInterpFnInfo& info, GradInterpBand& band, double t, std::span<double> out);

// The exponent that puts the equal mix of a band at `equalMixFraction` of it:
// 1 for 0.5, else ln 0.5 / ln m with m the fraction or its complement,
// whichever is above 0.5.
double interpolationExponentForFraction(double equalMixFraction);
