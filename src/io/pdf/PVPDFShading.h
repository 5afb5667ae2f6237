#pragma once
// Axial and radial PDF shadings, and shading patterns, as gradient fills.
// Only shadings whose function stitches exponential functions fit the
// gradient model: each exponential becomes one band, its exponent N the
// band's equal-mix fraction 2^(-1/N). Everything else gives no gradient.

#include "io/pdf/PVVectorReadContextRecord.h"

#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"
#include "platform/pdf/PDFContentScanner.h"

#include <memory>
#include <optional>
#include <string>

class PVGradientFill;
class PVVectorReadContext;

// Equal-mix fractions stay within these: near 0 or 1 the gradient's
// exponent would divide by the logarithm of almost 1.
inline constexpr double kMinShadingMixFraction = 0.01;
inline constexpr double kMaxShadingMixFraction = 0.99;

// A shading dictionary (or a shading stream's dictionary) as a gradient in
// `documentColorSpace`; none when it is of another type, has another kind
// of function, a colour space whose colours cannot be made, or data
// missing.
std::shared_ptr<PVGradientFill> gradientFillFromPDFShading(const platform::PDFObject& shading,
                                                           const platform::ColorSpacePtr& documentColorSpace);

// "scn" with a pattern name: a shading pattern's gradient, moved by the
// pattern's /Matrix, becomes the fill; a tiling pattern paints the
// unsupported colour and says so; a pattern that cannot be converted only
// clears the gradient fill.
void gradientFillFromPDFPattern(const std::string& name, const platform::PDFContentStream& stream,
                                PVVectorReadContext& context);

// Components of `space` (the array's first numbers) as a calibrated RGB
// colour at alpha 1 (ICC-based ones made in their profile first); none for
// unsupported and pattern spaces, or too few numbers.
std::optional<platform::Color> colorFromPDFComponents(const platform::PDFObject& components,
                                                      const PVVRColorSpace& space);
