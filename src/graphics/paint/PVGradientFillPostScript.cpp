// PostScript output of gradient fills: each fill becomes a shading
// dictionary whose function interpolates its stops in the document's colour
// space.
#include "graphics/paint/PVGradientFill.h"

#include "graphics/services/PVPSContext.h"

#include "geometry/PVPSStream.h"
#include "geometry/VectorFunctions.h"

using platform::Color;
using platform::ColorSpace;
using platform::ColorSpacePtr;

namespace {

// One stop as the PostScript function sees it.
struct PSStop {
  double tValue;
  double equalMixFraction;
  double interpolationExponent;
  GradientComponents components;
};

// PostScript stitches one exponential function per band, so it needs at
// least two stops: fewer write the one colour (black for none) flat.
std::vector<PSStop> psStops(const std::vector<std::shared_ptr<PVGradientColor>>& stops, const ColorSpacePtr& space)
{
  std::vector<PSStop> out;
  for (const std::shared_ptr<PVGradientColor>& stop : stops)
    out.push_back({stop->tValue(), stop->equalMixFraction(), stop->interpolationExponent(), stop->componentsIn(space)});
  if (out.size() >= 2)
    return out;
  const GradientComponents flat =
      out.empty() ? PVGradientColor(Color::black(), 0, 0.5, true).componentsIn(space) : out.front().components;
  return {{0, 0.5, 1, flat}, {1, 0.5, 1, flat}};
}

// The space the stops are written in: the fill's own, except that a grey
// gradient is written in the document's model (RGB when that is neither
// RGB nor CMYK), since the shading takes the page's RGB or CMYK space.
ColorSpacePtr psSpace(const ColorSpacePtr& fillSpace, const ColorSpacePtr& documentSpace)
{
  if (fillSpace->model() != platform::ColorSpaceModel::Gray)
    return fillSpace;
  if (documentSpace && (documentSpace->model() == platform::ColorSpaceModel::RGB ||
                        documentSpace->model() == platform::ColorSpaceModel::CMYK))
    return documentSpace;
  return ColorSpace::genericRGB();
}

void writePSColor(PVPSStream& fp, const char* name, const GradientComponents& c, bool threeValues)
{
  if (threeValues)
    fp.write("/%s [ %.5f %.5f %.5f ]\n", name, c[0], c[1], c[2]);
  else
    fp.write("/%s [ %.5f %.5f %.5f %.5f ]\n", name, c[0], c[1], c[2], c[3]);
}

}  // namespace

void PVGradientFill::specialFillToPS(PVPSContext& context) const
{
  if (!context.fp)
    return;
  PVPSStream& fp = *context.fp;
  fp.write("shadingDict begin\n");
  fp.write("/SHADING%lld {\n", static_cast<long long>(context.shadingIndex));
  writeShadingDictionary(fp, context.documentColorSpace);
  fp.write("} def\n");
  fp.write("end\n");
}

void PVGradientFill::writeShadingDictionary(PVPSStream& fp, const ColorSpacePtr& documentColorSpace) const
{
  if (isRadial()) {
    fp.write("<<\n/ShadingType 3\n/ColorSpace currentcolorspace\n");
    fp.write("/Coords [ %.3f %.3f %.3f %.3f %.3f %.3f ]\n", startPoint_.x, startPoint_.y, 0.0, startPoint_.x,
             startPoint_.y, distanceBetweenPoints(startPoint_, endPoint_));
  } else {
    fp.write("<<\n/ShadingType 2\n/ColorSpace currentcolorspace\n");
    fp.write("/Coords [ %.3f %.3f %.3f %.3f ]\n", startPoint_.x, startPoint_.y, endPoint_.x, endPoint_.y);
  }
  fp.write("/Extend [ true true ]\n/Function\n<<\n/FunctionType 3\n");
  fp.write("/Domain [ 0 1 ]\n");

  const ColorSpacePtr space = psSpace(nsColorSpace_, documentColorSpace);
  const bool threeValues = space->numberOfColorComponents() + 1 == 4;
  const std::vector<PSStop> stops = psStops(stopsForReading(), space);

  // A band bent towards its lower end runs its function backwards, so that
  // u' = 1 - (1 - u)^N as on screen.
  fp.write("/Encode [ ");
  for (std::size_t k = 1; k < stops.size(); ++k)
    fp.write(stops[k].equalMixFraction < 0.5 ? "1 0 " : "0 1 ");
  fp.write("]\n");

  fp.write("/Functions [\n");
  for (std::size_t k = 1; k < stops.size(); ++k) {
    const bool reversed = stops[k].equalMixFraction < 0.5;
    fp.write("<<\n");
    fp.write("/FunctionType 2\n/Domain [0 1]\n");
    fp.write("/N %.5f\n", stops[k].interpolationExponent);
    writePSColor(fp, "C0", reversed ? stops[k].components : stops[k - 1].components, threeValues);
    writePSColor(fp, "C1", reversed ? stops[k - 1].components : stops[k].components, threeValues);
    fp.write(">>\n");
  }
  fp.write("]\n");

  fp.write("/Bounds [ ");
  for (std::size_t k = 1; k + 1 < stops.size(); ++k)
    fp.write("%.5f ", stops[k].tValue);
  fp.write("]\n");
  fp.write(">>\n>>\n");
}
