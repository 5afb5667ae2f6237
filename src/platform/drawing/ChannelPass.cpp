#include "platform/drawing/ChannelPass.h"

#include <algorithm>
#include <cmath>

namespace platform {

ChannelPass::ChannelPass(ColorSpacePtr space, RenderingIntent intent, std::span<const int> channels)
    : space_(std::move(space)), intent_(intent),
      laneCount_(static_cast<int>(std::min<std::size_t>(channels.size(), kMaxLanes))),
      subtractive_(space_->model() == ColorSpaceModel::CMYK)
{
  for (std::size_t lane = 0; lane < kMaxLanes; ++lane)
    channels_[lane] = channels.empty() ? 0 : channels[lane < channels.size() ? lane : 0];
}

ChannelPass::ChannelPass(ColorSpacePtr space, RenderingIntent intent, int channel)
    : ChannelPass(std::move(space), intent, std::span<const int>(&channel, 1))
{
}

double ChannelPass::storedOfComponent(double component) const
{
  const double v = std::clamp(component, 0.0, 1.0);
  return subtractive_ ? 1 - v : v;
}

double ChannelPass::zeroValue() const { return storedOfComponent(0); }

namespace {

constexpr std::size_t kMaxRememberedColors = 4096;

}  // namespace

RGBA ChannelPass::drawnRGBA(const Color& color) const
{
  const double alpha = color.alphaComponent();
  const Color opaque = color.withAlphaComponent(1);
  auto known = storedValues_.find(opaque);
  if (known == storedValues_.end()) {
    // A colour already on the target's profile keeps its components.
    const std::optional<Color> converted = opaque.colorUsingColorSpace(space_, intent_);
    std::array<double, kMaxLanes> lanes;
    for (std::size_t lane = 0; lane < kMaxLanes; ++lane)
      lanes[lane] = converted ? storedOfComponent(converted->component(static_cast<std::size_t>(channels_[lane])))
                              : zeroValue();
    // Shadings bring a new colour for each sample: the table stays small.
    if (storedValues_.size() >= kMaxRememberedColors)
      storedValues_.clear();
    known = storedValues_.emplace(opaque, lanes).first;
  }
  const std::array<double, kMaxLanes>& v = known->second;
  return {v[0], v[1], v[2], std::clamp(alpha, 0.0, 1.0)};
}

std::vector<std::uint8_t> ChannelPass::premultipliedARGB32(const Bitmap& bitmap) const
{
  const int w = bitmap.pixelsWide();
  const int h = bitmap.pixelsHigh();
  std::vector<std::uint8_t> out(static_cast<std::size_t>(w) * 4 * static_cast<std::size_t>(h), 0);
  const std::optional<Bitmap> matched = bitmap.matchToColorSpace(space_, intent_);
  if (!matched)
    return out;  // nothing drawn rather than garbage
  const auto spp = static_cast<std::size_t>(matched->samplesPerPixel());
  const bool hasAlpha = matched->hasAlpha();
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* in = matched->row(y);
    std::uint8_t* o = out.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(w) * 4;
    for (int x = 0; x < w; ++x, in += spp, o += 4) {
      const unsigned a = hasAlpha ? in[spp - 1] : 255;
      // Red, green and blue lie in the little-endian word as bytes 2, 1, 0.
      for (std::size_t lane = 0; lane < kMaxLanes; ++lane) {
        const unsigned sample = in[channels_[lane]];
        const unsigned stored = subtractive_ ? 255 - sample : sample;
        o[2 - lane] = static_cast<std::uint8_t>((stored * a + 127) / 255);
      }
      o[3] = static_cast<std::uint8_t>(a);
    }
  }
  return out;
}

ConvertedPixelsCache::Pixels ChannelPass::drawingPixels(const Bitmap& bitmap) const
{
  // Two bits a lane's channel, then the lane count; the top bit keeps
  // these apart from the plain drawing pixels of Bitmap.
  std::uint64_t lanes = std::uint64_t{1} << 63 | static_cast<std::uint64_t>(laneCount_) << 8;
  for (std::size_t lane = 0; lane < kMaxLanes; ++lane)
    lanes |= static_cast<std::uint64_t>(channels_[lane] & 3) << (2 * lane);
  const ConvertedPixelsCache::Conversion inPass{
      .targetProfile = space_->profile().serial(), .intent = static_cast<int>(intent_), .variant = lanes};
  return bitmap.convertedPixels(inPass, [this, &bitmap] { return premultipliedARGB32(bitmap); });
}

std::uint8_t ChannelPass::sampleOfStored(std::uint8_t stored) const
{
  return subtractive_ ? static_cast<std::uint8_t>(255 - stored) : stored;
}

}  // namespace platform
