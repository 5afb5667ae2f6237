#pragma once
// Coverage masks of thin strokes of two plain shapes, for drawing a hundred
// thousand of them (the outlines of a large selection) where a general
// stroker and scan converter spend tens of microseconds on each:
//
// - a closed outline that turns one way only, and gently at every vertex
//   once its curves are flattened (an oval, a circle, a rounded blob);
// - one straight line with butt ends;
// - a closed outline of curves that turns one way only, once round, but
//   sharply somewhere (a flat oval, whose tips turn within a few pixels),
//   with mitred corners.
//
// The stroke of one of the first two is a ring (or a box) whose edges are
// the path's offsets, so its coverage comes from one pass over a few dozen
// edges: each pixel gets the exact area of the stroke inside it. A dash
// cuts the ring into pieces with butt ends, each outlined the same way.
//
// A closed outline of curves alone, mitred, is cut up as cairo's strokers
// cut it (its curves where cairo splits them, a solid stroke as the offsets
// along the curves' normals, a dash as a box along each piece and a mitre
// at each corner), so that its offsets and its dashes' ends lie where
// theirs do. Where it turns sharply the inside offsets fold over each
// other, and a stroke is no longer the area between two offsets: there
// the pieces are scan converted with the non-zero rule on cairo's grid of
// 15 rows a pixel.
//
// Anything else (several subpaths, other ends, a skewing transform, a huge
// box, a curve so sharp between cairo's pieces of it that cairo rounds the
// turn) is left to a general stroker: of() answers none.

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
  // not one of the shapes above, or its box holds more than `maxPixels` or
  // is more than 4,000 pixels across.
  static std::optional<SmoothStrokeRaster> of(const BezierPath& path, const AffineTransform& toDevice, double tolerance,
                                              double maxPixels = 1 << 20);

  Mask solid() const;
  // Dashed by `dash` (device pixels, on and off by turns from the path's
  // start, each length positive); a closed path's last dash runs on into
  // its first when both are on where the path closes.
  Mask dashed(std::span<const double> dash) const;

  // How far the dash scales from user units to device pixels.
  double deviceScale() const { return scale_; }
  // Whether the outline is drawn from cairo's own pieces of it (a closed
  // outline of curves), rather than from a flattening of its own.
  bool usesStrokerPieces() const { return !faces_.empty(); }

  // A point of an outline of curves where cairo's strokers cut it:
  // the start of a curve or line (`join`: joined to the one before) or a
  // point a curve is split at, with the path's direction there.
  struct Face {
    Point at;
    Point direction;  // unit
    bool join = false;
  };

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
  // A closed outline of curves cut up as cairo's strokers cut it; none
  // where it is not one they mitre as the pieces here are, or its line is
  // wide against it.
  static std::optional<SmoothStrokeRaster> ofStrokerPieces(const BezierPath& path, const AffineTransform& toDevice,
                                                           double tolerance, double maxPixels);

  // The coverage of an outline's contours under the non-zero rule.
  static Mask windingMaskOf(const Outline& outline);
  Mask foldedSolid() const;
  Mask foldedDashed(std::span<const double> dash) const;
  // A straight piece of a dash, or a face of no length where it turns.
  struct Step {
    Point from, to, direction;
    double extent = 0;  // from `from` to `to`, once worked out
  };
  std::optional<Point> miterOf(const Step& in, const Step& out, double side) const;
  void sampledDashOutline(const std::vector<Step>& steps, const std::vector<std::size_t>& dashEnds,
                          Outline& outline) const;
  bool exactDashOutline(const std::vector<Step>& steps, const std::vector<std::size_t>& dashEnds,
                        Outline& outline) const;

  // Adds the outline of the piece of stroke along `points` (open, butt
  // ends, at least two points), which it may change.
  void addPieceOutline(std::vector<Point>& points, Outline& outline) const;
  Mask maskOf(const Outline& outline) const;

  std::vector<Point> points_;  // device pixels; a closed path's first point is not repeated
  bool closed_ = false;
  double halfWidth_ = 0;
  double scale_ = 1;
  // Set for an outline of curves, drawn from these instead.
  std::vector<Face> faces_;
  double miterLimit_ = 0;
  // Whether those turn gently at every face: the offsets on both sides
  // then never fold, and the solid stroke is the ring between them.
  bool gentle_ = false;
};

}  // namespace platform
