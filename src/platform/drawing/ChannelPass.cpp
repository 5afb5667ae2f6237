#include "platform/drawing/ChannelPass.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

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

// The components of a colour in the target space; none when it cannot be
// converted.
using TargetComponents = std::optional<std::array<double, 4>>;

// Colours converted into the latest target, kept from pass to pass and from
// band to band: a banded export draws the same design once a pass in every
// band, and a shading brings new colours by the hundred each time. Images
// can be drawn on several threads at once.
class ConvertedColors {
public:
  static ConvertedColors& shared()
  {
    static ConvertedColors colors;
    return colors;
  }

  TargetComponents components(const Color& opaque, const ColorSpacePtr& space, RenderingIntent intent)
  {
    {
      std::lock_guard lock(mutex_);
      if (space_ == space && intent_ == intent) {
        if (auto known = components_.find(opaque); known != components_.end())
          return known->second;
      }
    }
    // A colour already on the target's profile keeps its components.
    const std::optional<Color> converted = opaque.colorUsingColorSpace(space, intent);
    TargetComponents made;
    if (converted) {
      made.emplace();
      for (std::size_t i = 0; i < made->size(); ++i)
        made->at(i) = converted->component(i);
    }
    std::lock_guard lock(mutex_);
    if (space_ != space || intent_ != intent || components_.size() >= kMaxColors) {
      components_.clear();
      space_ = space;
      intent_ = intent;
    }
    components_.emplace(opaque, made);
    return made;
  }

private:
  // Enough for the colours of a few bands of a large design.
  static constexpr std::size_t kMaxColors = 16384;

  std::mutex mutex_;
  ColorSpacePtr space_;
  RenderingIntent intent_ = RenderingIntent::Default;
  std::unordered_map<Color, TargetComponents> components_;
};

}  // namespace

RGBA ChannelPass::drawnRGBA(const Color& color) const
{
  const double alpha = color.alphaComponent();
  const Color opaque = color.withAlphaComponent(1);
  auto known = storedValues_.find(opaque);
  if (known == storedValues_.end()) {
    const TargetComponents converted = ConvertedColors::shared().components(opaque, space_, intent_);
    std::array<double, kMaxLanes> lanes;
    for (std::size_t lane = 0; lane < kMaxLanes; ++lane)
      lanes[lane] =
          converted ? storedOfComponent(converted->at(static_cast<std::size_t>(channels_[lane]))) : zeroValue();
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

void ChannelPass::writeSamplesOfRow(const std::uint32_t* drawn, int width, std::uint8_t* out, std::size_t step) const
{
  // 255 − v is v with every bit flipped.
  const std::uint32_t flip = subtractive_ ? 0xff : 0;
  for (int x = 0; x < width; ++x, out += step) {
    const std::uint32_t word = drawn[x];
    // Red, green and blue, the lanes in order, lie at bits 16, 8 and 0.
    for (int lane = 0; lane < laneCount_; ++lane) {
      const std::uint32_t stored = (word >> (16 - 8 * lane)) & 0xff;
      out[channels_[static_cast<std::size_t>(lane)]] = static_cast<std::uint8_t>(stored ^ flip);
    }
  }
}

}  // namespace platform
