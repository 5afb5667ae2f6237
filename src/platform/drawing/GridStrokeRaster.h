#pragma once
// Coverage of thin strokes of an outline whose lines all run along the
// device's rows and columns: an unturned box, as most of a large
// selection's highlights are. Such a stroke, and each of its dashes, is a
// union of boxes, so a pixel's coverage is the area of it they cover, a
// few multiplications, where a general stroker and rasteriser spend
// microseconds on every outline.
//
// The boxes are the ones cairo's stroker makes for such an outline, on
// its grid of 1/256 pixel: each line's piece widened by half the line on
// either side, corners mitred, a dash that ends where a line does given
// the corner's mitre, its dashes stepped with the same arithmetic. A
// pixel's alpha is its covered area in 1/65536ths shifted down by 8, as
// cairo's box rasteriser gives it. Anything else (curves, slanted lines,
// open or several subpaths, round or square ends, bevelled or round
// corners, a turned or skewed transform) is left to a general stroker, or
// for a straight line to SmoothStrokeRaster: of() answers none.

#include "platform/values/AffineTransform.h"
#include "platform/values/BezierPath.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <type_traits>
#include <vector>

namespace platform {

class GridStrokeRaster {
public:
  // [x0, x1) × [y0, y1) in 1/256 device pixels.
  struct Box {
    std::int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  // Whole device pixels [x0, x1) × [y0, y1).
  struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };

  // The stroke of `path` at its own line width, mapped by `toDevice`
  // (which must only scale, flip and move); none when the path is not one
  // closed outline of lines along the grid.
  static std::optional<GridStrokeRaster> of(const BezierPath& path, const AffineTransform& toDevice);

  // The boxes of the solid stroke, in `out`; they may overlap.
  void solid(std::vector<Box>& out) const;
  // The boxes of the stroke dashed by `dash` (user units, on and off by
  // turns from the path's start), in `out`; false, and no boxes, for a
  // dash too fine to draw this way (a general stroker approximates it).
  bool dashed(std::span<const double> dash, std::vector<Box>& out) const;

  // Calls `paint(pixel, under, over)` once for each pixel of `area` that
  // either of two strokes covers, given by boxes that may overlap, with
  // the alpha (0 to 255) of each at the pixel: the area of it their boxes
  // cover, counted once where they overlap. `rowOf(y)` is where row y's
  // pixel x is at [x]. Both strokes at once, so that a pixel is read and
  // written once for the two. Where `paint` takes them, two pixels side
  // by side go to `paint(&pixels[x], under0, over0, under1, over1)`
  // together, one of them perhaps at nought in both.
  template <typename RowOf, typename Paint>
  static void paintCoverage(std::span<const Box> under, std::span<const Box> over, const PixelBox& area, RowOf rowOf,
                            Paint paint);

  // The smallest box around `boxes`, in device pixels (empty: all zero).
  static std::array<double, 4> extents(std::span<const Box> boxes);

private:
  // Each stroke's area of a pixel, in 1/65536ths.
  struct Cell {
    std::uint32_t under = 0, over = 0;
  };
  // The strokes' boxes cut to an area, overlapping no other of their
  // stroke, and the cells their areas are summed in: the rows of pixels
  // [left, left + width) from `top` to `end`, `stripRows` at a time.
  // Kept per thread, the cells all nought between uses: a large selection
  // draws a hundred thousand outlines.
  struct Grid {
    std::array<std::span<const Box>, 2> boxes;
    int left = 0, width = 0, top = 0, end = 0, stripRows = 1;
    Cell* cells = nullptr;
  };
  static Grid gridFor(std::span<const Box> under, std::span<const Box> over, const PixelBox& area);
  // Adds the boxes' areas in rows [top, bottom) to the cells (the rows of
  // one strip, from the strip's first).
  static void sumStrip(const Grid& grid, int top, int bottom);

  struct Piece;
  struct Scratch;
  static Scratch& scratch();

  struct FixedPoint {
    std::int32_t x = 0, y = 0;
    friend bool operator==(const FixedPoint&, const FixedPoint&) = default;
  };
  // Outlines of more corners than this go to a general stroker.
  static constexpr std::size_t kMostPoints = 16;

  std::array<FixedPoint, kMostPoints> points_{};  // closed: the first point is not repeated
  std::size_t count_ = 0;
  std::int32_t halfX_ = 0;  // half the line across a column, across a row
  std::int32_t halfY_ = 0;
  double scaleX_ = 1;  // user units to device pixels along a row, along a column
  double scaleY_ = 1;
};

template <typename RowOf, typename Paint>
void GridStrokeRaster::paintCoverage(std::span<const Box> under, std::span<const Box> over, const PixelBox& area,
                                     RowOf rowOf, Paint paint)
{
  const Grid grid = gridFor(under, over, area);
  // Held apart from `grid`, whose fields the pixels' writes might alias.
  const int left = grid.left;
  const int width = grid.width;
  const int stripRows = grid.stripRows;
  const int end = grid.end;
  Cell* const cells = grid.cells;
  for (int top = grid.top; top < end; top += stripRows) {
    const int bottom = std::min(end, top + stripRows);
    sumStrip(grid, top, bottom);
    // Every cell written lies under a box: those of each box are painted
    // and cleared, so a pixel boxes share is painted once. The second
    // stroke mostly lies on the first, whose boxes have painted its pixels.
    const auto pixelsOf = [](const Box& b) {
      return PixelBox{b.x0 >> 8, b.y0 >> 8, ((b.x1 - 1) >> 8) + 1, ((b.y1 - 1) >> 8) + 1};
    };
    const auto paintedAlready = [&](const PixelBox& p) {
      return std::ranges::any_of(grid.boxes[0], [&](const Box& u) {
        const PixelBox q = pixelsOf(u);
        return q.x0 <= p.x0 && q.y0 <= p.y0 && p.x1 <= q.x1 && p.y1 <= q.y1;
      });
    };
    for (std::size_t stroke = 0; stroke < grid.boxes.size(); ++stroke)
      for (const Box& b : grid.boxes[stroke]) {
        const PixelBox reach = pixelsOf(b);
        if (stroke == 1 && paintedAlready(reach))
          continue;
        const int firstRow = std::max(top, reach.y0);
        const int lastRow = std::min(bottom, reach.y1) - 1;
        const int firstColumn = reach.x0;
        const int endColumn = reach.x1;
        for (int y = firstRow; y <= lastRow; ++y) {
          Cell* row = cells + static_cast<std::ptrdiff_t>(y - top) * width - left;
          auto* pixels = rowOf(y);
          // A whole pixel is 65536, which reads 255.
          const auto alphaOf = [](std::uint32_t covered) { return std::min<std::uint32_t>(255, covered >> 8); };
          int x = firstColumn;
          if constexpr (std::is_invocable_v<Paint&, std::uint32_t*, std::uint32_t, std::uint32_t, std::uint32_t,
                                            std::uint32_t>)
            for (; x + 1 < endColumn; x += 2) {
              const Cell c0 = row[x];
              const Cell c1 = row[x + 1];
              if ((c0.under | c0.over | c1.under | c1.over) == 0)
                continue;
              row[x] = {};
              row[x + 1] = {};
              paint(&pixels[x], alphaOf(c0.under), alphaOf(c0.over), alphaOf(c1.under), alphaOf(c1.over));
            }
          for (; x < endColumn; ++x)
            if (const Cell c = row[x]; (c.under | c.over) != 0) {
              row[x] = {};
              paint(pixels[x], alphaOf(c.under), alphaOf(c.over));
            }
        }
      }
  }
}

}  // namespace platform
