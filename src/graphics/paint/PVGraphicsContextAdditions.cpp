/*
 * Forwards layer, blend, alpha, interpolation and transform calls to the graphics context it is
 * handed, keeping no state of its own, and turns a stored blend mode integer into its PDF name.
 */
#include "graphics/paint/PVGraphicsContextAdditions.h"

#include <array>

namespace {

// The position in the table is the mode's integer, so the order must follow platform::BlendMode:
// entry 3 is "/Overlay". A name left out would shift the later ones and leave a null pointer at
// the end.
constexpr std::array<const char*, platform::kBlendModeCount> kBlendModeNames{
    "/Normal",    "/Multiply",  "/Screen",     "/Overlay", "/Darken",     "/Lighten",
    "/ColorDodge", "/ColorBurn", "/SoftLight", "/HardLight", "/Difference", "/Exclusion",
    "/Hue",       "/Saturation", "/Color",     "/Luminosity",
};

}  // namespace

void PVGraphicsContextAdditions::beginTransparencyLayer(platform::GraphicsContext& context,
                                                        const std::optional<platform::Rect>& bounds)
{
  context.beginTransparencyLayer(bounds);
}

void PVGraphicsContextAdditions::endTransparencyLayer(platform::GraphicsContext& context)
{
  context.endTransparencyLayer();
}

void PVGraphicsContextAdditions::setBlendMode(platform::GraphicsContext& context, int mode)
{
  context.setBlendMode(mode);
}

void PVGraphicsContextAdditions::setAlpha(platform::GraphicsContext& context, double alpha)
{
  context.setAlpha(alpha);
}

void PVGraphicsContextAdditions::setImageInterpolation(platform::GraphicsContext& context,
                                                       platform::ImageInterpolation interpolation)
{
  context.setImageInterpolation(interpolation);
}

platform::AffineTransform PVGraphicsContextAdditions::getCTM(const platform::GraphicsContext& context)
{
  return context.transform();
}

const char* PVGraphicsContextAdditions::nameStringForBlendMode(int mode)
{
  // The integer becomes a valid mode before it indexes, so 16 or -1 reads entry 0.
  return kBlendModeNames[static_cast<std::size_t>(platform::blendModeFromInteger(mode))];
}
