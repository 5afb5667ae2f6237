/*
 * Converts axial and radial shadings to gradient fills by reading PDF dictionaries into plain
 * values first and building the gradient last. gradientFillFromPDFPattern() finds the pattern,
 * hands its shading to gradientFillFromPDFShading(), and moves the result into page space. That
 * function gathers the colour space, the end points and the stitched bands; each helper gives
 * nothing for data it cannot use, and one missing piece means no gradient at all. No state is kept
 * here: a pattern's outcome goes into the read context's current fill.
 */
#include "io/pdf/PVPDFShading.h"

#include "io/pdf/PVVectorReadContext.h"

#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"

#include <algorithm>
#include <cmath>
#include <vector>

using platform::Color;
using platform::ColorSpace;
using platform::PDFObject;

namespace {

// One band of the gradient: an exponential function run forward or
// backward by its Encode pair.
struct ShadingBand {
  Color startColor;
  Color endColor;
  // The position within the band, from 0 at startColor to 1 at endColor, where the two colours are
  // mixed half and half.
  double equalMixFraction;
};

// A dictionary entry of a dictionary or of a stream's dictionary.
bool isDictionaryLike(const PDFObject& object) { return object.isDictionary() || object.isStream(); }

// All or nothing: one entry that is no number rejects the whole array, so that later entries
// cannot slide into its place. An empty array gives an empty list, which the callers judge by its
// size.
std::optional<std::vector<double>> numbersOf(const PDFObject& array)
{
  if (!array.isArray())
    return std::nullopt;
  std::vector<double> values;
  values.reserve(array.count());
  for (std::size_t i = 0; i < array.count(); ++i) {
    const std::optional<double> n = array.at(i).number();
    if (!n)
      return std::nullopt;
    values.push_back(*n);
  }
  return values;
}

// The table of colorFromPDFComponents over numbers already read.
std::optional<Color> colorFromComponentValues(const std::vector<double>& c, const PVVRColorSpace& space)
{
  std::optional<Color> color;
  switch (space.type()) {
  case PVVRColorSpace::kDeviceGray:
    if (c.size() >= 1)
      color = Color::fromComponents(ColorSpace::deviceGray(), {c[0], 1});
    break;
  case PVVRColorSpace::kDeviceRGB:
    if (c.size() >= 3)
      color = Color::fromComponents(ColorSpace::deviceRGB(), {c[0], c[1], c[2], 1});
    break;
  case PVVRColorSpace::kCMYK:
    if (c.size() >= 4)
      color = Color::fromComponents(ColorSpace::deviceCMYK(), {c[0], c[1], c[2], c[3], 1});
    break;
  case PVVRColorSpace::kCalGray:
    if (c.size() >= 1)
      color = Color::fromComponents(ColorSpace::calibratedWhite(), {c[0], 1});
    break;
  case PVVRColorSpace::kCalRGB:
    // Made in calibrated RGB already.
    if (c.size() >= 3)
      return Color::fromComponents(ColorSpace::calibratedRGB(), {c[0], c[1], c[2], 1});
    return std::nullopt;
  case PVVRColorSpace::kICCBased: {
    // This program's PDF writer puts its gradients in the profile of the
    // fill's own space: made there, they read back as they were drawn.
    const auto n = static_cast<std::size_t>(space.numComponents());
    // The count bounds the copy below: with n = 3, c must hold at least three numbers, and the
    // alpha of 1 becomes the fourth component.
    if (!space.nsColorSpace() || n < 1 || n > 4 || c.size() < n)
      break;
    std::vector<double> components(c.begin(), c.begin() + static_cast<std::ptrdiff_t>(n));
    components.push_back(1);
    color = Color::fromComponents(space.nsColorSpace(), components);
    break;
  }
  default:
    return std::nullopt;
  }
  return color ? color->colorUsingColorSpace(ColorSpace::calibratedRGB()) : std::nullopt;
}

// "C0" or "C1" of an exponential function. PDF's defaults, [0] and [1],
// are grey values: they stand for a colour only in a one-component space.
std::optional<Color> endColorOf(const PDFObject& function, const char* key, double fallback,
                                const PVVRColorSpace& space)
{
  const PDFObject entry = function.get(key);
  // An entry that is present but malformed gives no colour; the default is for a missing entry
  // alone.
  if (!entry.isNull())
    return colorFromPDFComponents(entry, space);
  if (space.numComponents() != 1)
    return std::nullopt;
  return colorFromComponentValues({fallback}, space);
}

std::optional<ShadingBand> bandOf(const PDFObject& function, double encode0, double encode1,
                                  const PVVRColorSpace& space)
{
  if (!isDictionaryLike(function) || function.get("FunctionType").integer() != 2)
    return std::nullopt;
  // N is required; N <= 0 has no equal-mix point.
  const std::optional<double> n = function.get("N").number();
  if (!n || *n <= 0)
    return std::nullopt;
  const std::optional<Color> c0 = endColorOf(function, "C0", 0, space);
  const std::optional<Color> c1 = endColorOf(function, "C1", 1, space);
  if (!c0 || !c1)
    return std::nullopt;
  // The mix x^N is one half at x = 2^(-1/N): N = 1 gives 0.5 and N = 2 about 0.707, while N = 100
  // gives about 0.993 and is held at 0.99.
  const double f = std::clamp(std::exp(-std::log(2.0) / *n), kMinShadingMixFraction, kMaxShadingMixFraction);
  if (encode1 > encode0)
    return ShadingBand{*c0, *c1, f};
  // Run backward, the band starts at C1, so the colours change places and the equal-mix point is
  // mirrored: 0.707 becomes 0.293.
  return ShadingBand{*c1, *c0, 1 - f};
}

PVVRColorSpacePtr shadingColorSpace(const PDFObject& entry)
{
  if (const std::optional<std::string> name = entry.name())
    return colorSpaceFromPDFName(*name, nullptr);
  if (entry.isArray())
    return colorSpaceFromPDFArray(entry);
  return nullptr;
}

// Start and end points: axial from (x0, y0) to (x1, y1); radial from the
// first centre to the right by the larger radius.
std::optional<std::pair<platform::Point, platform::Point>> shadingPoints(const PDFObject& coords, bool radial)
{
  const std::optional<std::vector<double>> c = numbersOf(coords);
  if (!c || c->size() != (radial ? 6u : 4u))
    return std::nullopt;
  const platform::Point start{(*c)[0], (*c)[1]};
  if (!radial)
    return std::pair{start, platform::Point{(*c)[2], (*c)[3]}};
  const double r = (*c)[5] > (*c)[2] ? (*c)[5] : (*c)[2];
  const platform::Point end{(*c)[0] + r, (*c)[1]};
  // The sum can overflow even when both numbers are finite.
  if (!std::isfinite(end.x))
    return std::nullopt;
  return std::pair{start, end};
}

std::optional<platform::AffineTransform> patternMatrix(const PDFObject& array)
{
  const std::optional<std::vector<double>> m = numbersOf(array);
  if (!m || m->size() != 6)
    return std::nullopt;
  // A zero determinant would flatten the gradient onto a line or a point. Such a matrix is
  // dropped, and the caller then places the gradient without it.
  const double determinant = (*m)[0] * (*m)[3] - (*m)[1] * (*m)[2];
  if (!std::isfinite(determinant) || determinant == 0)
    return std::nullopt;
  return platform::AffineTransform(platform::TransformStruct{(*m)[0], (*m)[1], (*m)[2], (*m)[3], (*m)[4], (*m)[5]});
}

}  // namespace

std::optional<Color> colorFromPDFComponents(const PDFObject& components, const PVVRColorSpace& space)
{
  const std::optional<std::vector<double>> values = numbersOf(components);
  return values ? colorFromComponentValues(*values, space) : std::nullopt;
}

std::shared_ptr<PVGradientFill> gradientFillFromPDFShading(const PDFObject& shading,
                                                           const platform::ColorSpacePtr& documentColorSpace)
{
  const std::optional<long long> type = shading.get("ShadingType").integer();
  if (type != 2 && type != 3)
    return nullptr;
  const PVVRColorSpacePtr space = shadingColorSpace(shading.get("ColorSpace"));
  const auto points = shadingPoints(shading.get("Coords"), type == 3);
  if (!space || !points)
    return nullptr;

  const PDFObject function = shading.get("Function");
  if (!isDictionaryLike(function) || function.get("FunctionType").integer() != 3)
    return nullptr;
  const PDFObject functions = function.get("Functions");
  const std::size_t n = functions.count();
  const std::optional<std::vector<double>> encode = numbersOf(function.get("Encode"));
  const std::optional<std::vector<double>> bounds = numbersOf(function.get("Bounds"));
  // The test for n == 0 must come first, because n - 1 is unsigned and would wrap around. Two
  // functions need four Encode numbers and one bound.
  if (n == 0 || !encode || encode->size() < 2 * n || !bounds || bounds->size() < n - 1)
    return nullptr;
  std::vector<ShadingBand> bands;
  bands.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    std::optional<ShadingBand> band = bandOf(functions.at(i), (*encode)[2 * i], (*encode)[2 * i + 1], *space);
    if (!band)
      return nullptr;
    bands.push_back(std::move(*band));
  }

  // Band i's end colour sits at Bounds[i], the last band's at the end of the gradient. With three
  // bands and bounds 0.3 and 0.7, the first start colour opens the gradient, the first two end
  // colours become stops at 0.3 and 0.7, and the third closes it; the start colours of later bands
  // are not used. The kind passed is 0 for axial and 1 for radial.
  auto gradient = std::make_shared<PVGradientFill>(bands.front().startColor, bands.back().endColor, points->first,
                                                   points->second, static_cast<std::uint64_t>(*type - 2),
                                                   documentColorSpace, true);
  gradient->setEqualMixFractionForEndColor(bands.back().equalMixFraction);
  for (std::size_t i = 0; i + 1 < n; ++i)
    gradient->addGradientColor(
        std::make_shared<PVGradientColor>(bands[i].endColor, (*bounds)[i], bands[i].equalMixFraction, true));
  return gradient;
}

void gradientFillFromPDFPattern(const std::string& name, const platform::PDFContentStream& stream,
                                PVVectorReadContext& context)
{
  const PDFObject pattern = stream.resource("Pattern", name);
  if (isDictionaryLike(pattern) && pattern.get("PatternType").integer() != 2) {
    // The gradient has to go too: paintPath() would otherwise hand on a leftover one together with
    // the unsupported colour.
    context.setGradientFill(nullptr);
    context.setFillUnsupportedColor();
    context.setHasUnsupportedColorSpace();
    return;
  }
  std::shared_ptr<PVGradientFill> gradient;
  if (const PDFObject shading = pattern.get("Shading"); isDictionaryLike(shading))
    gradient = gradientFillFromPDFShading(shading, context.documentColorSpace());
  // Pattern space is the page's default space: the CTM does not apply, but
  // the page's own move onto its crop box does.
  if (gradient) {
    // The pattern's own matrix is applied before the page's move; the other way round, the matrix
    // would scale or turn that move as well.
    if (const std::optional<platform::AffineTransform> matrix = patternMatrix(pattern.get("Matrix")))
      gradient->xformMe(*matrix);
    gradient->xformMe(context.pageTransform());
  }
  // A null gradient is passed on as well: it removes the earlier gradient and leaves the plain
  // fill colour as it was.
  context.setGradientFill(std::move(gradient));
}
