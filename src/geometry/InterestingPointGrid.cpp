/*
 * Sorts interesting points into a flat table of square cells, so that a pointer is tested against
 * one cell's points plus those kept apart. A build measures the points, picks a cell size, counts
 * the entries of each cell and then files the indices. A look-up relies on indices rising within
 * both lists, and on getting the list the grid was built from.
 */
#include "geometry/InterestingPointGrid.h"

#include <algorithm>
#include <cmath>

namespace {

bool isFinite(const platform::Rect& r)
{
  return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.maxX()) && std::isfinite(r.maxY());
}

}  // namespace

std::int64_t InterestingPointGrid::cellOf(double v, double origin, std::int64_t cells) const
{
  const double t = std::floor((v - origin) / cellSide_);
  // Negated so that NaN also lands in cell 0. The upper bound is compared as a double, before a
  // cast that could overflow: with side 10, origin 0 and 3 cells, 25 gives 2 and so does 30.
  if (!(t > 0))
    return 0;
  return t >= static_cast<double>(cells) ? cells - 1 : static_cast<std::int64_t>(t);
}

void InterestingPointGrid::build(const std::vector<std::shared_ptr<PVInterestingPoint>>& points)
{
  // Zero columns mean there is no grid, and firstHolding() then goes by unfiled_ alone.
  columns_ = rows_ = 0;
  cellStarts_.clear();
  entries_.clear();
  unfiled_.clear();

  double maxSide = 0;
  double minX = std::numeric_limits<double>::infinity();
  double minY = minX;
  double maxX = -minX;
  double maxY = -minX;
  std::size_t filed = 0;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const platform::Rect& r = points[i]->rect();
    if (!isFinite(r)) {
      unfiled_.push_back(static_cast<std::uint32_t>(i));
      continue;
    }
    ++filed;
    maxSide = std::max({maxSide, r.width(), r.height()});
    minX = std::min(minX, r.minX());
    minY = std::min(minY, r.minY());
    maxX = std::max(maxX, r.maxX());
    maxY = std::max(maxY, r.maxY());
  }
  if (filed == 0)
    return;
  if (!std::isfinite(maxX - minX) || !std::isfinite(maxY - minY)) {
    // Spread past what a grid can span: every point is looked at.
    unfiled_.clear();
    for (std::size_t i = 0; i < points.size(); ++i)
      unfiled_.push_back(static_cast<std::uint32_t>(i));
    return;
  }

  // Cells twice the largest square keep each square in at most four; the
  // grid never gets more cells than about two per point.
  cellSide_ = maxSide > 0 ? 2 * maxSide : 1;
  const double cellLimit = 2.0 * static_cast<double>(filed) + 16;
  double columns = std::floor((maxX - minX) / cellSide_) + 1;
  double rows = std::floor((maxY - minY) / cellSide_) + 1;
  // Doubling the side trades fuller cells for fewer: 100 squares 4 wide over 1000 by 1000 start at
  // side 8 with 126 × 126 cells and stop at 128 with 8 × 8, under the limit of 216.
  while (!(columns * rows <= cellLimit)) {
    cellSide_ *= 2;
    columns = std::floor((maxX - minX) / cellSide_) + 1;
    rows = std::floor((maxY - minY) / cellSide_) + 1;
  }
  originX_ = minX;
  originY_ = minY;
  columns_ = static_cast<std::int64_t>(columns);
  rows_ = static_cast<std::int64_t>(rows);

  // Counted first, then filed in list order, so each cell lists its points
  // the earliest first.
  cellStarts_.assign(static_cast<std::size_t>(columns_ * rows_) + 1, 0);
  auto forEachCell = [&](const platform::Rect& r, auto&& take) {
    const std::int64_t c0 = cellOf(r.minX(), originX_, columns_);
    const std::int64_t c1 = cellOf(r.maxX(), originX_, columns_);
    const std::int64_t r0 = cellOf(r.minY(), originY_, rows_);
    const std::int64_t r1 = cellOf(r.maxY(), originY_, rows_);
    for (std::int64_t row = r0; row <= r1; ++row)
      for (std::int64_t column = c0; column <= c1; ++column)
        take(static_cast<std::size_t>(row * columns_ + column));
  };
  // Counts go one slot ahead, so the running sum turns them into starts: counts 2, 0, 1 become 0,
  // 2, 2, 3.
  for (const std::shared_ptr<PVInterestingPoint>& point : points)
    if (isFinite(point->rect()))
      forEachCell(point->rect(), [&](std::size_t cell) { ++cellStarts_[cell + 1]; });
  for (std::size_t cell = 1; cell < cellStarts_.size(); ++cell)
    cellStarts_[cell] += cellStarts_[cell - 1];
  entries_.resize(cellStarts_.back());
  // A write position for each cell, copied so that cellStarts_ stays intact for look-ups.
  std::vector<std::uint32_t> next(cellStarts_.begin(), cellStarts_.end() - 1);
  for (std::size_t i = 0; i < points.size(); ++i)
    if (isFinite(points[i]->rect()))
      forEachCell(points[i]->rect(), [&](std::size_t cell) { entries_[next[cell]++] = static_cast<std::uint32_t>(i); });
}

std::size_t InterestingPointGrid::firstHolding(const std::vector<std::shared_ptr<PVInterestingPoint>>& points,
                                               platform::Point at) const
{
  auto holds = [&](std::size_t i) { return i < points.size() && platform::mouseInRect(at, points[i]->rect()); };
  std::size_t first = kNone;
  for (std::uint32_t i : unfiled_) {
    if (holds(i)) {
      first = i;
      break;
    }
  }
  if (columns_ == 0)
    return first;
  const auto cell =
      static_cast<std::size_t>(cellOf(at.y, originY_, rows_) * columns_ + cellOf(at.x, originX_, columns_));
  for (std::uint32_t e = cellStarts_[cell]; e < cellStarts_[cell + 1]; ++e) {
    const std::size_t i = entries_[e];
    // Indices only rise from here, so none can come before the unfiled point already found.
    if (i >= first)
      break;
    if (holds(i))
      return i;
  }
  return first;
}
