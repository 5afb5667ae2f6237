/*
 * Compares colours, picks black or white to stand out against a colour, and moves a colour's
 * components unconverted into another space of the same model.
 */
#include "graphics/paint/ColorAdditions.h"

using platform::Color;
using platform::ColorSpace;
using platform::ColorSpacePtr;

bool areColorsEqual(const Color& a, const Color& b)
{
  return a == b;
}

Color contrastingUIColor(const Color& color)
{
  std::optional<Color> grey = color.colorUsingColorSpace(ColorSpace::deviceGray());
  if (!grey) {
    // A space the engine cannot convert from directly still draws in RGB.
    const platform::RGBA& rgba = color.toRGBA();
    grey = Color::deviceRGB(rgba.red, rgba.green, rgba.blue).colorUsingColorSpace(ColorSpace::deviceGray());
  }
  // If the RGB detour fails too, the colour counts as dark and the answer is white.
  const double white = grey ? grey->component(0) : 0;
  return white > 0.5 ? Color::black() : Color::white();
}

std::optional<Color> assignColorSpace(const Color& color, const ColorSpacePtr& space)
{
  if (!space)
    return std::nullopt;
  if (platform::sameColorSpace(color.colorSpace(), space))
    return color;
  // Components carry over only between equal models: three RGB values would have no meaning as
  // CMYK.
  if (color.colorSpaceModel() != space->model())
    return std::nullopt;
  return Color::fromComponents(space, color.components());
}
