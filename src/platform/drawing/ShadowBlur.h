#pragma once
// The blur of drawn shadows: a Gaussian of standard deviation r / 2 for a
// blur radius r, as the platform's shadows look, approximated by three box
// blurs (each pass is a running sum, so the cost does not grow with r).
// Works on one 8-bit alpha channel; pixels outside the buffer count as 0.

#include <array>
#include <cstddef>
#include <cstdint>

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

}  // namespace platform
