/*
 * Makes colours, converts them between spaces and derives their drawing RGBA and HSB values.
 * Colours built from components end in the private constructor, which turns non-finite values into
 * 0, stores the components and then computes rgba_ from them. fromComponents checks its input
 * first, while made relies on its caller to pass as many values as the space needs. Copies take
 * over rgba_ instead of converting again. Conversions between profiles go through the shared
 * ColorTransformCache.
 */
#include "platform/color/Color.h"

#include "platform/color/ColorTransformCache.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

namespace platform {

namespace {

struct HSB {
  double hue, saturation, brightness;
};

// Hue is measured in sixths of a turn from the largest channel, then scaled to 0 to 1. For (1, 0,
// 0.5) h is -0.5, or about -0.083 after the division, which wraps to 0.917. Greys have no hue and
// report 0, and black also gets saturation 0 without a division by zero.
HSB hsbFromRGB(double r, double g, double b)
{
  const double max = std::max({r, g, b});
  const double min = std::min({r, g, b});
  const double delta = max - min;
  HSB out{0, max > 0 ? delta / max : 0, max};
  if (delta > 0) {
    double h;
    if (max == r)
      h = (g - b) / delta;
    else if (max == g)
      h = 2 + (b - r) / delta;
    else
      h = 4 + (r - g) / delta;
    h /= 6;
    out.hue = h < 0 ? h + 1 : h;
  }
  return out;
}

std::array<double, 3> rgbFromHSB(double hue, double saturation, double brightness)
{
  const double s = std::clamp(saturation, 0.0, 1.0);
  const double v = std::clamp(brightness, 0.0, 1.0);
  const double h6 = (hue - std::floor(hue)) * 6;  // hue wraps around: 1 is red again
  // The remainder covers rounding: a hue of -1e-20 less its floor is exactly 1, so h6 is 6 and
  // must land in sector 0, red.
  const int sector = static_cast<int>(h6) % 6;
  const double f = h6 - std::floor(h6);
  const double p = v * (1 - s), q = v * (1 - s * f), t = v * (1 - s * (1 - f));
  // Hue 0.5 at full saturation and brightness gives sector 3 with p = 0 and q = 1, hence (0, 1,
  // 1), cyan.
  switch (sector) {
  case 0: return {v, t, p};
  case 1: return {q, v, p};
  case 2: return {p, v, t};
  case 3: return {p, q, v};
  case 4: return {t, p, v};
  default: return {v, p, q};
  }
}

double finiteOrZero(double v) { return std::isfinite(v) ? v : 0.0; }

}  // namespace

Color::Color(ColorSpacePtr space, std::span<const double> components) : space_(std::move(space))
{
  std::array<double, kMaxComponents> finite{};
  const std::size_t count = std::min(components.size(), kMaxComponents);
  std::transform(components.begin(), components.begin() + static_cast<std::ptrdiff_t>(count), finite.begin(),
                 finiteOrZero);
  // Must come before computeRGBA, which reads the stored components and count_. Values past
  // kMaxComponents have been dropped by now.
  storeComponents(finite.data(), count);
  rgba_ = computeRGBA();
}

Color::Color(const Color& other) : space_(other.space_), rgba_(other.rgba_)
{
  storeComponents(other.values(), other.count_);
}

Color& Color::operator=(const Color& other)
{
  if (this != &other) {
    // Copying first means that a failed allocation leaves this colour as it was; the move then
    // frees the old storage.
    Color copy(other);
    *this = std::move(copy);
  }
  return *this;
}

void Color::storeComponents(const double* source, std::size_t count)
{
  // Set first, because onHeap() and values() choose the storage by it. An array already held would
  // leak here, so this is for colours that own none yet.
  count_ = static_cast<std::uint8_t>(count);
  if (onHeap())
    heapValues_ = new double[count];
  std::copy_n(source, count, values());
}

std::optional<Color> Color::fromComponents(const ColorSpacePtr& space, std::span<const double> components)
{
  // The extra one is alpha: an RGB space needs four values.
  if (!space || components.size() != static_cast<std::size_t>(space->numberOfColorComponents()) + 1)
    return std::nullopt;
  if (!std::ranges::all_of(components, [](double v) { return std::isfinite(v); }))
    return std::nullopt;
  return Color(space, components);
}

std::optional<Color> Color::fromComponents(const ColorSpacePtr& space, std::initializer_list<double> components)
{
  return fromComponents(space, std::span<const double>(components.begin(), components.size()));
}

Color Color::made(const ColorSpacePtr& space, std::initializer_list<double> components)
{
  return Color(space, std::span<const double>(components.begin(), components.size()));
}

Color Color::deviceRGB(double red, double green, double blue, double alpha)
{
  return made(ColorSpace::deviceRGB(), {red, green, blue, alpha});
}

Color Color::calibratedRGB(double red, double green, double blue, double alpha)
{
  return made(ColorSpace::calibratedRGB(), {red, green, blue, alpha});
}

Color Color::deviceWhite(double white, double alpha) { return made(ColorSpace::deviceGray(), {white, alpha}); }

Color Color::calibratedWhite(double white, double alpha)
{
  return made(ColorSpace::calibratedWhite(), {white, alpha});
}

Color Color::deviceCMYK(double cyan, double magenta, double yellow, double black, double alpha)
{
  return made(ColorSpace::deviceCMYK(), {cyan, magenta, yellow, black, alpha});
}

Color Color::calibratedHSB(double hue, double saturation, double brightness, double alpha)
{
  // Cleaned before the constructor could do it, since a NaN hue would reach the cast to int in
  // rgbFromHSB, which is undefined. Alpha takes no part in that and is left to the constructor.
  auto rgb = rgbFromHSB(finiteOrZero(hue), finiteOrZero(saturation), finiteOrZero(brightness));
  return calibratedRGB(rgb[0], rgb[1], rgb[2], alpha);
}

Color Color::deviceHSB(double hue, double saturation, double brightness, double alpha)
{
  auto rgb = rgbFromHSB(finiteOrZero(hue), finiteOrZero(saturation), finiteOrZero(brightness));
  return deviceRGB(rgb[0], rgb[1], rgb[2], alpha);
}

Color Color::black() { return calibratedWhite(0, 1); }
Color Color::white() { return calibratedWhite(1, 1); }
Color Color::clear() { return calibratedWhite(0, 0); }

namespace {

HSB hsbOf(const Color& c)
{
  if (c.colorSpaceModel() == ColorSpaceModel::RGB)
    return hsbFromRGB(c.component(0), c.component(1), c.component(2));
  auto rgb = c.colorUsingColorSpace(ColorSpace::calibratedRGB());
  // A colour that cannot be converted reads as black: hue, saturation and brightness are all 0.
  if (!rgb)
    return {0, 0, 0};
  return hsbFromRGB(rgb->component(0), rgb->component(1), rgb->component(2));
}

}  // namespace

double Color::hueComponent() const { return hsbOf(*this).hue; }
double Color::saturationComponent() const { return hsbOf(*this).saturation; }
double Color::brightnessComponent() const { return hsbOf(*this).brightness; }

Color Color::withAlphaComponent(double alpha) const
{
  Color c = *this;
  // Only the alpha of rgba_ needs refreshing, as alpha plays no part in converting the other
  // channels. An alpha of 1.5 is stored as given but drawn as 1.
  c.values()[count_ - 1] = finiteOrZero(alpha);
  c.rgba_.alpha = std::clamp(c.values()[count_ - 1], 0.0, 1.0);
  return c;
}

std::optional<Color> Color::colorUsingColorSpace(const ColorSpacePtr& space, RenderingIntent intent) const
{
  if (!space)
    return std::nullopt;
  // Only the space pointer changes here, so rgba_ is kept along with the components.
  if (sameColorSpace(space, space_) || space->profilePtr() == space_->profilePtr()) {
    Color c = *this;
    c.space_ = space;
    return c;
  }
  std::array<double, kMaxComponents> out{};
  const auto outCount = static_cast<std::size_t>(space->numberOfColorComponents());
  if (!ColorTransformCache::shared().convertComponents(space_->profile(), space->profile(), intent,
                                                        components().first(count_ - 1),
                                                        std::span<double>(out.data(), outCount)))
    return std::nullopt;
  // Alpha bypasses the conversion and goes right after the converted channels, so a space may have
  // at most 15 of them to fit the array.
  out[outCount] = alphaComponent();
  return Color(space, std::span<const double>(out.data(), outCount + 1));
}

RGBA Color::computeRGBA() const
{
  const double alpha = std::clamp(alphaComponent(), 0.0, 1.0);
  double rgb[3] = {0, 0, 0};
  const ColorProfilePtr& output = ColorProfile::genericRGB();
  // Compared by pointer, so a space that shares the output profile skips the conversion and its
  // three channels are copied as they are.
  if (space_->profilePtr() == output) {
    std::copy_n(values(), 3, rgb);
  } else {
    // A space that cannot be converted draws black rather than nothing.
    ColorTransformCache::shared().convertComponents(space_->profile(), *output, RenderingIntent::Default,
                                                    components().first(count_ - 1), rgb);
  }
  // Clamping touches only the drawing values: a red of 1.2 draws as 1 but stays 1.2 in the
  // components.
  return {std::clamp(rgb[0], 0.0, 1.0), std::clamp(rgb[1], 0.0, 1.0), std::clamp(rgb[2], 0.0, 1.0), alpha};
}

std::size_t Color::hash() const
{
  std::size_t h = space_->hash();
  // Hashes the bit patterns, as operator== compares them, so equal components contribute equally.
  // The running value feeds each step, which makes the order of components count.
  for (std::size_t i = 0; i < count_; ++i)
    h ^= std::hash<std::uint64_t>{}(std::bit_cast<std::uint64_t>(values()[i])) + 0x9e3779b97f4a7c15ULL + (h << 6) +
         (h >> 2);
  return h;
}

bool operator==(const Color& a, const Color& b)
{
  if (a.count_ != b.count_ || !sameColorSpace(a.space_, b.space_))
    return false;
  for (std::size_t i = 0; i < a.count_; ++i) {
    // By bits, 0.0 and -0.0 are different. NaN does not arise, since non-finite values are
    // replaced before they are stored.
    if (std::bit_cast<std::uint64_t>(a.values()[i]) != std::bit_cast<std::uint64_t>(b.values()[i]))
      return false;
  }
  return true;
}

}  // namespace platform
