#pragma once
// A grid of colour chips around a centre colour: one of hue, saturation
// and brightness is held constant, the other two step by column and by row
// from the centre chip. Changing a step or the held dimension first
// re-centres on the chip picked last, so the user goes on from there.
//
// Geometry (y up, row 0 at the bottom): chip i lies in column i mod
// columns and row i div columns, at origin + 39.546 × (column, row), 34.476
// square.

#include "app/palettes/color/TNColorChip.h"

#include <cstdint>
#include <memory>
#include <vector>

class TNChipView;

class TNColorChipGrid {
public:
  static constexpr double kChipPitch = 39.546;
  static constexpr double kChipSize = 34.476;
  static constexpr double kRectInset = 10.14;
  static constexpr double kRectExtra = 15.21;
  static constexpr int kHoldHue = 0;
  static constexpr int kHoldSaturation = 1;
  static constexpr int kHoldBrightness = 2;

  TNColorChipGrid(int rows, int columns, platform::Point origin, TNChipView& view);

  const std::vector<std::unique_ptr<TNColorChip>>& colorChips() const { return colorChips_; }
  TNColorChip& chip(int index) const { return *colorChips_.at(static_cast<std::size_t>(index)); }
  TNColorChip& centerChip() const { return chip(numRows_ * numColumns_ / 2); }
  TNColorChip* selectedChip() const { return selectedChip_; }
  void setSelectedChip(TNColorChip* chip);
  void setTrackingRects();

  // Recomputes the chips, redisplays and selects the centre chip.
  void setCenterColor(const platform::Color& color);
  const platform::Color& centerColor() const { return centerColor_; }
  // The selected chip's colour becomes the centre colour (chips unchanged).
  void centerSelectedColor();
  void setChipColors();

  void setHoldConstant(int dimension);
  int holdConstant() const { return holdConstant_; }
  // 0 hue, 1 saturation, 2 brightness, in the 0 to 1 scale.
  void setStepSize(double step, int dimension);
  double stepSizeForDimension(int dimension) const;

  const platform::Rect& rect() const { return rect_; }
  platform::Point origin() const { return origin_; }
  int numRows() const { return numRows_; }
  int numColumns() const { return numColumns_; }
  void drawMe() const;

private:
  double hStep_ = 0, sStep_ = 0, bStep_ = 0;
  platform::Point origin_;
  platform::Rect rect_;
  int numRows_;
  int numColumns_;
  platform::Color centerColor_;
  std::vector<std::unique_ptr<TNColorChip>> colorChips_;
  int holdConstant_ = kHoldBrightness;
  TNChipView& owningView_;
  TNColorChip* selectedChip_ = nullptr;
};
