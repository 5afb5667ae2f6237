#pragma once
// Channels of a grey or CMYK drawing. cairo draws only RGB, so a grey or
// CMYK bitmap is drawn in passes of up to three of its channels: every
// colour, shading sample, shadow colour and image pixel is replaced by the
// RGB whose red, green and blue (the pass's lanes) hold those channels'
// values in the target space, and the lanes of each drawn pixel are kept.
// cairo treats red, green and blue alike and apart for everything the
// separable operators do, so three channels cost one drawing; a lane left
// over repeats the first channel.
//
// Values are additive (grey as it is, CMYK as 1 − ink), so that source-over
// compositing, alpha, antialiasing and shadows give exact ink, and cairo's
// separable blend modes act per channel on these values: PDF's rule for
// subtractive spaces. Known losses: the non-separable modes (Hue,
// Saturation, Color, Luminosity) mix channels, so in a pass they blend the
// channel's value as a grey; placed PDF pages and recordings arrive drawn in
// RGB, and each pass takes their red. Both mix lanes: a pass of several
// channels that meets them says so, and is drawn again one channel at a time.

#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"
#include "platform/color/RenderingIntent.h"
#include "platform/images/Bitmap.h"

#include <array>
#include <cstdint>
#include <span>
#include <unordered_map>
#include <vector>

namespace platform {

class ChannelPass {
public:
  static constexpr int kMaxLanes = 3;

  // `space` is grey or CMYK; `channels` (one to three) count its colour
  // components, drawn in red, green and blue in that order.
  ChannelPass(ColorSpacePtr space, RenderingIntent intent, std::span<const int> channels);
  ChannelPass(ColorSpacePtr space, RenderingIntent intent, int channel);

  int laneCount() const { return laneCount_; }
  int channelOfLane(int lane) const { return channels_[static_cast<std::size_t>(lane)]; }

  // The stored value a fully drawn pixel of no colour has: black for grey,
  // no ink for CMYK.
  double zeroValue() const;
  // The colour as drawn in this pass: the lanes' values, the colour's own
  // alpha.
  RGBA drawnRGBA(const Color& color) const;
  // The bitmap's pixels as cairo draws them (premultiplied 32-bit words,
  // rows of 4 × width bytes) in this pass's lanes.
  std::vector<std::uint8_t> premultipliedARGB32(const Bitmap& bitmap) const;
  // The same, kept with the bitmap's pixels for their next drawing in a
  // pass of the same space, intent and channels.
  ConvertedPixelsCache::Pixels drawingPixels(const Bitmap& bitmap) const;

  // The samples of this pass's channels from a drawn row of `width`
  // premultiplied 32-bit words, into pixels of `step` bytes from `out`.
  void writeSamplesOfRow(const std::uint32_t* drawn, int width, std::uint8_t* out, std::size_t step) const;

  // Drawing that combines red, green and blue (non-separable blend modes,
  // pictures drawn in RGB) reports itself here: a pass of several lanes
  // that saw it must be drawn again one channel at a time.
  void noteLanesMixed() const { lanesMixed_ = true; }
  bool lanesMixed() const { return lanesMixed_; }

private:
  double storedOfComponent(double component) const;

  ColorSpacePtr space_;
  RenderingIntent intent_;
  std::array<int, kMaxLanes> channels_{};
  int laneCount_ = 0;
  bool subtractive_;
  mutable bool lanesMixed_ = false;
  // A design repeats its colours: each is converted once a pass.
  mutable std::unordered_map<Color, std::array<double, kMaxLanes>> storedValues_;
};

}  // namespace platform
