#include "graphics/paint/PostScriptColor.h"

using platform::Color;
using platform::ColorSpace;
using platform::ColorSpaceModel;
using platform::ColorSpacePtr;

namespace {

bool isRGBOrCMYK(ColorSpaceModel model)
{
  return model == ColorSpaceModel::RGB || model == ColorSpaceModel::CMYK;
}

// The space whose model the colour must be written in.
ColorSpacePtr targetSpace(const Color& color, const ColorSpacePtr& documentColorSpace)
{
  if (documentColorSpace && isRGBOrCMYK(documentColorSpace->model()))
    return documentColorSpace;
  if (isRGBOrCMYK(color.colorSpaceModel()))
    return color.colorSpace();
  return ColorSpace::genericRGB();
}

// The colour in the target's model; the generic space of that model when
// the target's own profile cannot take it.
Color colorInModelOf(const Color& color, const ColorSpacePtr& target)
{
  if (color.colorSpaceModel() == target->model())
    return color;
  if (std::optional<Color> converted = color.colorUsingColorSpace(target))
    return *converted;
  const ColorSpacePtr generic =
      target->model() == ColorSpaceModel::CMYK ? ColorSpace::genericCMYK() : ColorSpace::genericRGB();
  if (std::optional<Color> converted = color.colorUsingColorSpace(generic))
    return *converted;
  // Profiles that convert nothing: black in the target's model still keeps
  // the drawing's shape visible.
  return target->model() == ColorSpaceModel::CMYK ? Color::deviceCMYK(0, 0, 0, 1) : Color::deviceRGB(0, 0, 0);
}

}  // namespace

void writePSColorLine(PVPSStream& stream, const Color& color, const ColorSpacePtr& documentColorSpace)
{
  const Color written = colorInModelOf(color, targetSpace(color, documentColorSpace));
  if (written.colorSpaceModel() == ColorSpaceModel::CMYK)
    stream.write("%.3f %.3f %.3f %.3f  sc\n", written.component(0), written.component(1), written.component(2),
                 written.component(3));
  else
    stream.write("%.3f %.3f %.3f sc\n", written.component(0), written.component(1), written.component(2));
}
