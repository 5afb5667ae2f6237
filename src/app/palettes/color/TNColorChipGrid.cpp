/*
 * Computes the colours of a chip grid from a centre colour, one step per dimension and the
 * dimension held constant, and keeps at most one chip selected. The setters change one of these
 * inputs, rewrite the chips through setChipColors and ask the view to redraw. The selected chip is
 * a plain pointer into colorChips_, which owns the chips.
 */
#include "app/palettes/color/TNColorChipGrid.h"

#include "app/palettes/color/TNChipView.h"

namespace {

// Hue runs round: one turn either way brings it back into 0 to 1.
double wrappedHue(double hue)
{
  // Exactly 1 stays 1, while 1.1 becomes 0.1 and -0.1 becomes 0.9.
  if (hue > 1)
    hue -= 1;
  if (hue < 0)
    hue += 1;
  return hue;
}

}  // namespace

// The rectangle leaves an equal margin all round: with 5 columns from x = 0 it runs from -10.14 to
// 202.8, and the last chip ends at 192.66, again 10.14 short of the edge.
TNColorChipGrid::TNColorChipGrid(int rows, int columns, platform::Point origin, TNChipView& view)
    : origin_(origin),
      rect_(origin.x - kRectInset, origin.y - kRectInset, kChipPitch * columns + kRectExtra,
            kChipPitch * rows + kRectExtra),
      numRows_(rows), numColumns_(columns), centerColor_(platform::Color::calibratedHSB(0, 0, 0.7, 1)),
      owningView_(view)
{
  for (int i = 0; i < rows * columns; ++i) {
    const int column = i % columns, row = i / columns;
    auto chip = std::make_unique<TNColorChip>(
        platform::Rect(origin.x + kChipPitch * column, origin.y + kChipPitch * row, kChipSize, kChipSize), view);
    chip->setOwningGrid(this);
    colorChips_.push_back(std::move(chip));
  }
  // The steps are still 0 here, so every chip starts with the centre's grey of brightness 0.7.
  setChipColors();
  setSelectedChip(&centerChip());
}

void TNColorChipGrid::setSelectedChip(TNColorChip* chip)
{
  // The old chip is unmarked first, so passing the same chip again leaves it selected; null leaves
  // none selected.
  if (selectedChip_)
    selectedChip_->setIsSelected(false);
  selectedChip_ = chip;
  if (selectedChip_)
    selectedChip_->setIsSelected(true);
}

void TNColorChipGrid::setTrackingRects()
{
  for (const auto& chip : colorChips_)
    chip->setTrackingRect();
}

void TNColorChipGrid::setCenterColor(const platform::Color& color)
{
  // Copied before the chips are rewritten, so the argument may refer to a chip's own colour.
  centerColor_ = color;
  setChipColors();
  owningView_.setNeedsDisplay(true);
  setSelectedChip(&centerChip());
}

void TNColorChipGrid::centerSelectedColor()
{
  // Without a selected chip the centre colour stays as it was.
  if (selectedChip_)
    centerColor_ = selectedChip_->color();
  setSelectedChip(&centerChip());
}

void TNColorChipGrid::setChipColors()
{
  const double h = centerColor_.hueComponent(), s = centerColor_.saturationComponent();
  const double b = centerColor_.brightnessComponent(), a = centerColor_.alphaComponent();
  // In a 5 × 5 grid both halves are 2, so chip 12, at column 2 and row 2, gets an offset of 0 and
  // shows the centre colour itself.
  const int halfColumns = numColumns_ / 2, halfRows = numRows_ / 2;
  for (int i = 0; i < static_cast<int>(colorChips_.size()); ++i) {
    const int c = i % numColumns_, r = i / numColumns_;
    // With a centre hue of 0.1 and a step of 0.1, column 0 comes to -0.1, which wraps to 0.9.
    const double columnHue = wrappedHue(h - halfColumns * hStep_ + c * hStep_);
    double hue = h, saturation = s, brightness = b;
    switch (holdConstant_) {
    case kHoldHue:
      // With a centre brightness of 0.5 and a step of 0.1, columns 0 to 4 run from 0.3 to 0.7.
      brightness = b - halfColumns * bStep_ + c * bStep_;
      saturation = s - halfRows * sStep_ + r * sStep_;
      break;
    case kHoldSaturation:
      hue = columnHue;
      brightness = b - halfRows * bStep_ + r * bStep_;
      break;
    case kHoldBrightness:
      hue = columnHue;
      saturation = s - halfRows * sStep_ + r * sStep_;
      break;
    default:
      // An unknown dimension leaves the chips with their earlier colours.
      return;
    }
    colorChips_[std::size_t(i)]->setColor(platform::Color::calibratedHSB(hue, saturation, brightness, a));
  }
}

void TNColorChipGrid::setHoldConstant(int dimension)
{
  // This must come before the recomputation, which overwrites the selected chip's colour.
  centerSelectedColor();
  holdConstant_ = dimension;
  setChipColors();
  owningView_.setNeedsDisplay(true);
}

void TNColorChipGrid::setStepSize(double step, int dimension)
{
  // This happens for an unknown dimension too, though no step changes then.
  centerSelectedColor();
  if (dimension == kHoldHue)
    hStep_ = step;
  else if (dimension == kHoldSaturation)
    sStep_ = step;
  else if (dimension == kHoldBrightness)
    bStep_ = step;
  setChipColors();
  owningView_.setNeedsDisplay(true);
}

double TNColorChipGrid::stepSizeForDimension(int dimension) const
{
  switch (dimension) {
  case kHoldHue:
    return hStep_;
  case kHoldSaturation:
    return sStep_;
  case kHoldBrightness:
    return bStep_;
  default:
    return 0;
  }
}

void TNColorChipGrid::drawMe() const
{
  for (const auto& chip : colorChips_)
    chip->drawMe();
}
