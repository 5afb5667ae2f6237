/*
 * Sorts numbers into equal-width buckets by counting, then answers range queries from them.
 * assign() counts, sums the counts into offsets and places the entries. collect() sends both range
 * ends through the same bucketOf(), so no match falls outside the buckets scanned.
 */
#include "geometry/ValueBuckets.h"

#include <algorithm>
#include <cmath>
#include <limits>

void ValueBuckets::assign(std::span<const double> values)
{
  values = values.first(std::min<std::size_t>(values.size(), std::numeric_limits<std::uint32_t>::max()));
  starts_.clear();
  entries_.clear();
  double max = 0;
  min_ = 0;
  bool any = false;
  for (double v : values) {
    if (!std::isfinite(v))
      continue;
    min_ = any ? std::min(min_, v) : v;
    max = any ? std::max(max, v) : v;
    any = true;
  }
  if (!any)
    return;
  std::size_t buckets = std::max<std::size_t>(1, values.size());
  width_ = (max - min_) / static_cast<double>(buckets);
  // All equal, or a spread too wide to divide: one bucket holds them all.
  if (!(width_ > 0) || !std::isfinite(width_)) {
    buckets = 1;
    width_ = 0;
  }
  starts_.assign(buckets + 1, 0);
  // Counting one slot ahead makes the running sum yield starts: 0, 1, 4 fall in buckets 0, 0, 2,
  // giving 0, 2, 0, 1 and then 0, 2, 2, 3.
  for (double v : values)
    if (std::isfinite(v))
      ++starts_[bucketOf(v) + 1];
  for (std::size_t b = 1; b < starts_.size(); ++b)
    starts_[b] += starts_[b - 1];
  entries_.resize(starts_.back());
  std::vector<std::uint32_t> next(starts_.begin(), starts_.end() - 1);
  for (std::size_t i = 0; i < values.size(); ++i)
    if (std::isfinite(values[i]))
      entries_[next[bucketOf(values[i])]++] = {values[i], static_cast<std::uint32_t>(i)};
}

std::size_t ValueBuckets::bucketOf(double v) const
{
  const std::size_t last = starts_.size() - 2;
  if (width_ == 0 || !(v > min_))
    return 0;
  const double b = std::floor((v - min_) / width_);
  // The largest value divides out to one past the end, and an upper bound may lie far beyond, so
  // both are clamped before the cast.
  return b >= static_cast<double>(last) ? last : static_cast<std::size_t>(b);
}

void ValueBuckets::collect(double lo, double hi, std::vector<std::uint32_t>& out) const
{
  // Without entries starts_ may be empty, which bucketOf() cannot take; a NaN bound also stops
  // here.
  if (entries_.empty() || !(lo <= hi))
    return;
  const std::uint32_t from = starts_[bucketOf(lo)];
  const std::uint32_t to = starts_[bucketOf(hi) + 1];
  for (std::uint32_t i = from; i < to; ++i)
    if (entries_[i].value >= lo && entries_[i].value <= hi)
      out.push_back(entries_[i].position);
}
