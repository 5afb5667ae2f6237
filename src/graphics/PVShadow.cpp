/*
 * Holds a shadow's unscaled values and converts them to platform shadows on demand. Drawing goes
 * through set(), which takes the scaled form; comparisons and the hash use the stored values.
 */
#include "graphics/PVShadow.h"

#include "graphics/PVDrawingContext.h"

#include <bit>
#include <cstdint>

PVShadow::PVShadow(platform::Size offset, double blurRadius, const platform::Color& color, bool isNonColorway)
    : unscaledOffset_(offset), unscaledBlurRadius_(blurRadius), color_(color), isNonColorway_(isNonColorway)
{
}

PVShadow::PVShadow(const platform::Shadow& shadow, bool isNonColorway)
    : PVShadow(shadow.offset, shadow.blurRadius, shadow.color, isNonColorway)
{
}

PVShadow::PVShadow(const PVShadow& other, bool isNonColorway)
    : PVShadow(other.unscaledOffset_, other.unscaledBlurRadius_, other.shadowColor(), isNonColorway)
{
}

platform::Color PVShadow::shadowColor() const
{
  return color_;
}

void PVShadow::setShadowColor(const platform::Color& color)
{
  color_ = color;
}

platform::Shadow PVShadow::scaledShadow() const
{
  // The scale is read at each call, so a result should not be kept across a scale change. With
  // scale 2, offset (3, -3) and blur 5 become (6, -6) and 10.
  const double k = PVDrawingContext::shadowScale();
  return {{unscaledOffset_.width * k, unscaledOffset_.height * k}, unscaledBlurRadius_ * k, shadowColor()};
}

platform::Shadow PVShadow::unscaledShadow() const
{
  return {unscaledOffset_, unscaledBlurRadius_, shadowColor()};
}

void PVShadow::set() const
{
  if (auto* context = platform::GraphicsContext::current())
    context->setShadow(scaledShadow());
}

bool PVShadow::hasSameValuesAs(const platform::Shadow& other) const
{
  // Compares doubles exactly and ignores isNonColorway_, which operator== does take into account.
  return other.color == shadowColor() && other.blurRadius == unscaledBlurRadius_ &&
         other.offset.width == unscaledOffset_.width && other.offset.height == unscaledOffset_.height;
}

// The weights 37² = 1369, 37 and 1 make the position of a value count, so swapping width and
// height normally changes the hash. isNonColorway_ is left out: shadows that differ only there
// share a hash, and operator== tells them apart.
std::size_t PVShadow::hash() const
{
  // Unsigned arithmetic wraps, which is what a hash wants.
  const std::uint64_t h = std::bit_cast<std::uint64_t>(unscaledOffset_.width) * 1369 +
                          std::bit_cast<std::uint64_t>(unscaledOffset_.height) * 37 +
                          std::bit_cast<std::uint64_t>(unscaledBlurRadius_) + 861101;
  return static_cast<std::size_t>(h ^ color_.hash());
}

bool operator==(const PVShadow& a, const PVShadow& b)
{
  return a.unscaledBlurRadius_ == b.unscaledBlurRadius_ && a.unscaledOffset_.width == b.unscaledOffset_.width &&
         a.unscaledOffset_.height == b.unscaledOffset_.height && a.isNonColorway_ == b.isNonColorway_ &&
         a.color_ == b.color_;
}
