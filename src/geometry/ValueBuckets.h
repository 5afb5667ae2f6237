#pragma once
// Which of a long list of numbers lie in a small range, without a look at
// every number: the alignment guides ask, on every drag step, which of the
// edges and centres of a whole design's graphics lie within a few pixels
// of the moving selection's.
//
// The numbers are filed, in list order, into as many buckets of equal
// width as there are numbers; a range looks only at the buckets it
// reaches and answers exactly the numbers inside it. Numbers that are not
// finite lie in no range and are not filed.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class ValueBuckets {
public:
  // Files `values` (copied; position i is values[i]; past the 2^32nd,
  // which no list of graphics reaches, none).
  void assign(std::span<const double> values);
  // Appends to `out` the positions of the values v with lo <= v <= hi, in
  // list order within each bucket.
  void collect(double lo, double hi, std::vector<std::uint32_t>& out) const;

private:
  struct Entry {
    double value;
    std::uint32_t position;
  };

  std::size_t bucketOf(double v) const;

  double min_ = 0;
  double width_ = 0;
  // The entries of bucket b are entries_[starts_[b]] to entries_[starts_[b + 1]].
  std::vector<std::uint32_t> starts_;
  std::vector<Entry> entries_;
};
