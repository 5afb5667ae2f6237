#pragma once
// The blur of drawn shadows: a Gaussian of standard deviation r / 2 for a
// blur radius r, as the platform's shadows look, approximated by three box
// blurs (each pass is a running sum, so the cost does not grow with r).
// Works on one 8-bit alpha channel; pixels outside the buffer count as 0.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace platform {

// The standard deviation of the Gaussian a shadow blur radius stands for.
double gaussianSigmaForBlurRadius(double blurRadius);

// Half-widths of the three box blurs whose sequence has the variance of a
// Gaussian of `sigma` (all 0 for sigma <= 0).
std::array<int, 3> boxBlurRadiiForGaussian(double sigma);

// How far (in pixels) a blur of `sigma` spreads a pixel: every pass adds
// its half-width.
int blurSpread(double sigma);

// Blurs `width` × `height` samples in place, rows `stride` bytes apart.
// Only the samples within the spread of one that is not 0 can change, and
// only they are worked on.
void gaussianBlurAlpha(std::uint8_t* samples, int width, int height, std::size_t stride, double sigma);
// The same for samples whose inked box (see below) is known. With
// `boxesAsProducts`, the alpha of an opaque box along the axes (every row
// one profile across, scaled) is blurred as the product of its sides
// blurred, and a frame's (such a box less a smaller one) as the difference
// of two such products, in a fraction of the time: within two steps of the
// samples the passes over the whole image give, which round after every
// pass.
void gaussianBlurAlpha(std::uint8_t* samples, int width, int height, std::size_t stride, double sigma,
                       const std::array<int, 4>& inked, bool boxesAsProducts = false);

// The smallest box holding every sample that is not 0, as x0, y0, x1, y1
// (ends excluded); none when all are 0.
std::optional<std::array<int, 4>> inkedAlphaBox(const std::uint8_t* samples, int width, int height,
                                                std::size_t stride);

// An alpha image placed at a fractional device position is read by the
// rasteriser between two of its pixels in each direction, which is many
// times slower than placing it on whole pixels. These resample it as that
// filter does (weights in steps of 1/128 pixel, 8-bit sums cut off), so
// that the result can be placed on whole pixels with the same samples.
struct PixelPlacement {
  int origin = 0;  // the device pixel of the resampled image's first column or row
  int weight = 0;  // of the image pixel after, in 1/256 (even, below 256)
};
PixelPlacement pixelPlacementAt(double position);

// Writes the (width + 1) × (height + 1) samples of `samples` resampled for
// placements of these weights into `out`, rows `outStride` bytes apart.
void resampleAlphaForPlacement(const std::uint8_t* samples, int width, int height, std::size_t stride,
                               std::uint8_t* out, std::size_t outStride, int weightX, int weightY);

}  // namespace platform
