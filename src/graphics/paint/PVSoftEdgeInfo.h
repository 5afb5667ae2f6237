#pragma once
// The application-wide soft-edge parameters: a soft-edged path is stroked
// with a few shades before its fill, each wider and more opaque than the
// one before, so that its edge fades out.

#include "platform/color/Color.h"

#include <cstdint>

class PVSoftEdgeInfo {
public:
  std::int64_t numShades() const { return numShades_; }
  double lineWidthIncrement() const { return lineWidthIncrement_; }

  // `baseColor` with alpha (shade + 1) × 0.05.
  platform::Color colorForShade(std::int64_t shade, const platform::Color& baseColor) const;
  // (shade + 1) × the line-width increment.
  double widthIncrementForShade(std::int64_t shade) const;
  // How much the widest shade adds: numShades × the increment.
  double totalWidthIncrement() const;

private:
  double lineWidthIncrement_ = 0.375;
  std::int64_t numShades_ = 4;
};
