#pragma once
// Coverage masks of dashed lines one device pixel wide that run along the
// device's rows or columns, for drawing thousands of them at once (the
// alignment guides of a large design, say) where a general stroker pays
// for every dash of every line.
//
// The coverage is what cairo's stroker and box rasteriser give one such
// line, to the bit: coordinates on cairo's grid of 1/256 pixel, each dash
// a box of butt ends one pixel across, a pixel's alpha its covered area in
// 1/65536ths shifted down by 8. What makes it cheap is that lines sharing
// a start and a direction share their dashes: per row, the covered part
// of the row's height only shrinks as the shorter lines end, so a row
// costs one sweep over the dashes however many lines it holds. Where such
// lines overlap, the overlap counts once; lines of different starts add
// up, capped at full coverage.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace platform {

class HairlineRaster {
public:
  // A line in device pixels: along a row (horizontal) at `across` = y, or
  // along a column at `across` = x, from `from` to `to`; its dash starts
  // at `from`.
  struct Line {
    bool horizontal = true;
    double across = 0;
    double from = 0;
    double to = 0;
  };

  // Whole device pixels [x0, x1) × [y0, y1).
  struct Box {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };

  // Alpha of the pixels of `box`, row after row, each row `stride` bytes
  // (the width rounded up to four, as image surfaces want it).
  struct Mask {
    Box box;
    std::size_t stride = 0;
    std::vector<std::uint8_t> alpha;
  };

  // `dash`: lengths in device pixels, on and off by turns from the start of
  // each line; empty for solid lines. `clip`: nothing outside is covered.
  HairlineRaster(std::span<const double> dash, const Box& clip);

  // One mask per run of neighbouring rows (or columns) that hold lines;
  // none for lines outside the clip, not finite or of no length.
  std::vector<Mask> masks(std::span<const Line> lines) const;

  // Whether a dash is one this raster draws as given: finite lengths, none
  // negative, a whole round of at least a 64th of a pixel. Anything else
  // is left to a general stroker.
  static bool canDraw(std::span<const double> dash);

private:
  // A line's share of one row, in 1/256 pixel units: its dash starts at
  // `start` and runs `way` (+1 or -1) for `length`; it covers [lo, hi) of
  // the row's height.
  struct Share {
    std::int64_t row;
    std::int64_t start;
    int way;
    std::int64_t length;
    int lo;
    int hi;
  };

  void addShares(bool horizontal, std::span<const Line> lines, std::vector<Share>& shares) const;
  void sweepRows(bool horizontal, const std::vector<Share>& shares, std::vector<Mask>& out) const;
  void coverGroup(std::span<const Share> group, std::int64_t alongFrom, std::int64_t alongTo,
                  std::vector<std::uint32_t>& cover) const;

  std::vector<double> dash_;
  double period_ = 0;
  Box clip_;
};

}  // namespace platform
