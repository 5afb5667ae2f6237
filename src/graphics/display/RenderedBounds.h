#pragma once
// Finding the box of what was drawn into an off-screen image, to a fraction
// of a pixel: each edge is the first pixel with any alpha met by a scan
// from that side, moved in by how much of that pixel the antialiasing
// says was covered (its alpha against the alpha of the pixel one step
// further in).

#include <cstdint>
#include <optional>
#include <span>

// Edges in pixels; rows count down from the top, columns from the left.
// `top` < `bottom` and `left` < `right` for anything drawn.
struct PixelEdges {
  double top = 0;
  double bottom = 0;
  double left = 0;
  double right = 0;
};

// `alpha`: one byte per pixel, `width` bytes per row, the top row first.
// Nothing when every pixel is clear (or the sizes do not fit the data).
std::optional<PixelEdges> findDrawnEdges(std::span<const std::uint8_t> alpha, int width, int height);
