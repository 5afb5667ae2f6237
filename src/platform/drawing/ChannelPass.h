#pragma once
// One channel of a grey or CMYK drawing. cairo draws only RGB, so a grey or
// CMYK bitmap is drawn once per channel: every colour, shading sample,
// shadow colour and image pixel is replaced by the grey of that channel's
// value in the target space, and one byte of each drawn pixel is kept.
//
// Values are additive (grey as it is, CMYK as 1 − ink), so that source-over
// compositing, alpha, antialiasing and shadows give exact ink, and cairo's
// separable blend modes act per channel on these values: PDF's rule for
// subtractive spaces. Known losses: the non-separable modes (Hue,
// Saturation, Color, Luminosity) mix channels, so in a pass they blend the
// channel's value as a grey; placed PDF pages and recordings arrive drawn in
// RGB, and each pass takes their red.

#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"
#include "platform/color/RenderingIntent.h"
#include "platform/images/Bitmap.h"

#include <cstdint>
#include <unordered_map>
#include <vector>

namespace platform {

class ChannelPass {
public:
  // `space` is grey or CMYK; `channel` counts its colour components.
  ChannelPass(ColorSpacePtr space, RenderingIntent intent, int channel);

  // The stored value a fully drawn pixel of no colour has: black for grey,
  // no ink for CMYK.
  double zeroValue() const;
  // The colour as drawn in this pass: a grey of the channel's value, the
  // colour's own alpha.
  RGBA drawnRGBA(const Color& color) const;
  // The bitmap's pixels as cairo draws them (premultiplied 32-bit words,
  // rows of 4 × width bytes) in this pass's grey.
  std::vector<std::uint8_t> premultipliedARGB32(const Bitmap& bitmap) const;

  // A stored byte back into the sample written to the bitmap.
  std::uint8_t sampleOfStored(std::uint8_t stored) const;

private:
  double storedOfComponent(double component) const;

  ColorSpacePtr space_;
  RenderingIntent intent_;
  int channel_;
  bool subtractive_;
  // A design repeats its colours: each is converted once a pass.
  mutable std::unordered_map<Color, double> storedValues_;
};

}  // namespace platform
