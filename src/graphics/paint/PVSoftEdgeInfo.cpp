/*
 * Turns a zero-based shade index into the opacity and extra width of one soft-edge stroke: with
 * four shades and an increment of 0.375, alpha runs from 0.05 to 0.2 and the added width from
 * 0.375 to 1.5.
 */
#include "graphics/paint/PVSoftEdgeInfo.h"

namespace {
constexpr double kAlphaStep = 0.05;
}

platform::Color PVSoftEdgeInfo::colorForShade(std::int64_t shade, const platform::Color& baseColor) const
{
  return baseColor.withAlphaComponent(static_cast<double>(shade + 1) * kAlphaStep);
}

double PVSoftEdgeInfo::widthIncrementForShade(std::int64_t shade) const
{
  return static_cast<double>(shade + 1) * lineWidthIncrement_;
}

double PVSoftEdgeInfo::totalWidthIncrement() const
{
  return static_cast<double>(numShades_) * lineWidthIncrement_;
}
