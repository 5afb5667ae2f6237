#pragma once
// Which of a long list of interesting points catches a pointer, without a
// look at every point: the list of a whole page shown holds hundreds of
// thousands, and the pointer is tested against it on every mouse event.
//
// The grid's cells are twice as wide as the largest snap square, and each
// point is filed in every cell its square reaches (at most four), in list
// order. The pointer's cell then holds every point whose square can hold
// the pointer, the earliest first, whatever the rounding: the cells of a
// square's edges and of a pointer between them are worked out the same
// way. Squares that are not finite are kept apart and always looked at.

#include "geometry/PVInterestingPoint.h"

#include "platform/values/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

class InterestingPointGrid {
public:
  static constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

  // Files `points` (which the grid does not keep: pass the same list to
  // firstHolding()).
  void build(const std::vector<std::shared_ptr<PVInterestingPoint>>& points);
  // The index of the first point in `points` whose square holds `at` as a
  // view holds a mouse point (platform::mouseInRect), or kNone.
  std::size_t firstHolding(const std::vector<std::shared_ptr<PVInterestingPoint>>& points, platform::Point at) const;

private:
  // The cell column (or row) of coordinate `v`, clamped to the grid.
  std::int64_t cellOf(double v, double origin, std::int64_t cells) const;

  double originX_ = 0;
  double originY_ = 0;
  double cellSide_ = 1;
  std::int64_t columns_ = 0;
  std::int64_t rows_ = 0;
  // The entries of cell c are entries_[cellStarts_[c]] to
  // entries_[cellStarts_[c + 1]] (exclusive): indices into the points.
  std::vector<std::uint32_t> cellStarts_;
  std::vector<std::uint32_t> entries_;
  // Points whose squares are not finite, in list order.
  std::vector<std::uint32_t> unfiled_;
};
