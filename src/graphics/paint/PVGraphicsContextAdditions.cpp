#include "graphics/paint/PVGraphicsContextAdditions.h"

#include <array>

namespace {

constexpr std::array<const char*, platform::kBlendModeCount> kBlendModeNames{
    "/Normal",    "/Multiply",  "/Screen",     "/Overlay", "/Darken",     "/Lighten",
    "/ColorDodge", "/ColorBurn", "/SoftLight", "/HardLight", "/Difference", "/Exclusion",
    "/Hue",       "/Saturation", "/Color",     "/Luminosity",
};

}  // namespace

void PVGraphicsContextAdditions::beginTransparencyLayer(const std::optional<platform::Rect>& bounds)
{
  if (auto* context = platform::GraphicsContext::current())
    context->beginTransparencyLayer(bounds);
}

void PVGraphicsContextAdditions::endTransparencyLayer()
{
  if (auto* context = platform::GraphicsContext::current())
    context->endTransparencyLayer();
}

void PVGraphicsContextAdditions::setBlendMode(int mode)
{
  if (auto* context = platform::GraphicsContext::current())
    context->setBlendMode(mode);
}

void PVGraphicsContextAdditions::setAlpha(double alpha)
{
  if (auto* context = platform::GraphicsContext::current())
    context->setAlpha(alpha);
}

void PVGraphicsContextAdditions::setImageInterpolation(platform::ImageInterpolation interpolation)
{
  if (auto* context = platform::GraphicsContext::current())
    context->setImageInterpolation(interpolation);
}

platform::GraphicsContext* PVGraphicsContextAdditions::getGCContextRef()
{
  return platform::GraphicsContext::current();
}

platform::AffineTransform PVGraphicsContextAdditions::getCTM()
{
  auto* context = platform::GraphicsContext::current();
  return context ? context->transform() : platform::AffineTransform{};
}

const char* PVGraphicsContextAdditions::nameStringForBlendMode(int mode)
{
  return kBlendModeNames[static_cast<std::size_t>(platform::blendModeFromInteger(mode))];
}
