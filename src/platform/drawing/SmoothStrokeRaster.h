#pragma once
// Coverage masks of thin strokes of two plain shapes, for drawing a hundred
// thousand of them (the outlines of a large selection) where a general
// stroker and scan converter spend tens of microseconds on each:
//
// - a closed outline that turns one way only, and gently at every vertex
//   once its curves are flattened (an oval, a circle, a rounded blob);
// - one straight line with butt ends.
//
// The stroke of such a shape is a ring (or a box) whose edges are the
// path's offsets, so its coverage comes from one pass over a few dozen
// edges: each pixel gets the exact area of the stroke inside it. A dash
// cuts the ring into pieces with butt ends, each outlined the same way.
// Anything else (sharp corners, several subpaths, other ends, a skewing
// transform, a huge box) is left to a general stroker: of() answers none.

#include "platform/values/AffineTransform.h"
#include "platform/values/BezierPath.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace platform {

class SmoothStrokeRaster {
public:
  // Alpha of the device pixels [x0, x0 + width) × [y0, y0 + height), row
  // after row, `stride` bytes a row (a multiple of four).
  struct Mask {
    // Pixels [x0, x1) of row `row` of the mask (both counted from the
    // mask's corner). Every pixel with some alpha lies in one of them: an
    // outline's mask is mostly empty, inside the ring or beside a slanted
    // line, and its user need look at the runs only.
    struct Run {
      int row = 0, x0 = 0, x1 = 0;
    };
    int x0 = 0, y0 = 0, width = 0, height = 0;
    std::size_t stride = 0;
    std::vector<std::uint8_t> alpha;
    std::vector<Run> runs;  // row after row, left to right
  };

  // The stroke of `path` at its own line width, mapped by `toDevice`
  // (which must only scale uniformly, turn, flip and move), its curves
  // flattened to within `tolerance` device pixels; none when the path is
  // not one of the shapes above or its box holds more than `maxPixels`.
  static std::optional<SmoothStrokeRaster> of(const BezierPath& path, const AffineTransform& toDevice, double tolerance,
                                              double maxPixels = 1 << 20);

  Mask solid() const;
  // Dashed by `dash` (device pixels, on and off by turns from the path's
  // start, each length positive); a closed path's last dash runs on into
  // its first when both are on where the path closes.
  Mask dashed(std::span<const double> dash) const;

  // How far the dash scales from user units to device pixels.
  double deviceScale() const { return scale_; }

private:
  // Closed polygons one after another, the i-th of points [ends[i - 1],
  // ends[i]): kept per thread and refilled for each mask, since a large
  // selection makes a few hundred thousand of them.
  struct Outline {
    std::vector<Point> points;
    std::vector<std::size_t> ends;
    void clear()
    {
      points.clear();
      ends.clear();
    }
    void close() { ends.push_back(points.size()); }
  };
  SmoothStrokeRaster(std::vector<Point> points, bool closed, double halfWidth, double scale);

  // Adds the outline of the piece of stroke along `points` (open, butt
  // ends, at least two points), which it may change.
  void addPieceOutline(std::vector<Point>& points, Outline& outline) const;
  Mask maskOf(const Outline& outline) const;

  std::vector<Point> points_;  // device pixels; a closed path's first point is not repeated
  bool closed_ = false;
  double halfWidth_ = 0;
  double scale_ = 1;
};

}  // namespace platform
