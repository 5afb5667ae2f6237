// The buckets must answer what reading the whole list answers: every
// position whose value lies in the range, ends included, and nothing else;
// values that are not finite lie in no range.

#include "geometry/ValueBuckets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

// Gives the reference answer by a plain scan, so positions come out ascending. Reversed bounds or
// a NaN bound find nothing, because no value passes both comparisons.
std::vector<std::uint32_t> byReading(const std::vector<double>& values, double lo, double hi)
{
  std::vector<std::uint32_t> found;
  for (std::size_t i = 0; i < values.size(); ++i)
    if (std::isfinite(values[i]) && values[i] >= lo && values[i] <= hi)
      found.push_back(static_cast<std::uint32_t>(i));
  return found;
}

// Sorting makes the result comparable with the ascending scan, so the tests ask nothing about the
// order in which collect reports positions.
std::vector<std::uint32_t> byBuckets(const ValueBuckets& buckets, double lo, double hi)
{
  std::vector<std::uint32_t> found;
  buckets.collect(lo, hi, found);
  std::sort(found.begin(), found.end());
  return found;
}

TEST(ValueBuckets, AnswersWhatReadingTheListFinds)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  std::mt19937 random(11);
  std::uniform_real_distribution<double> spread(-300, 900);
  // A quarter of the values, 500, are rounded to tens. Only 121 tens lie from -300 to 900, so
  // repeats are certain.
  std::vector<double> scattered;
  for (int i = 0; i < 2000; ++i)
    // Many repeated values, as aligned edges are, and some crowded together.
    scattered.push_back(i % 4 == 0 ? std::round(spread(random) / 10) * 10 : i % 7 == 0 ? spread(random) / 100
                                                                                       : spread(random));
  struct Case {
    const char* name;
    std::vector<double> values;
  };
  // The span from -1e308 to 1e308 overflows a double to infinity, so no finite bucket width can be
  // derived from it.
  const std::vector<Case> cases{
      {"scattered and repeated", scattered},
      {"all the same", std::vector<double>(50, 4.25)},
      {"one", {7}},
      {"too far apart to divide", {-1e308, 0, 1e308, 1e308}},
      {"not finite among them", {nan, 3, inf, -inf, 5, nan, 3}},
  };
  std::vector<std::pair<double, double>> ranges{{-inf, inf}, {4.25, 4.25}, {3, 5}, {-1e308, -1e308}, {5, 3},
                                                {nan, 10},   {1e308, inf}, {-inf, -1e307}};
  for (int i = 0; i < 300; ++i) {
    const double at = spread(random);
    ranges.push_back({at - 2.5, at + 2.5});
  }
  // The cut at -290 keeps roughly one value in a hundred, enough to test both inclusive ends
  // without thousands of extra ranges.
  for (const double v : scattered)
    if (v < -290)  // ranges ending exactly on a value
      ranges.push_back({v, v + 1}), ranges.push_back({v - 1, v});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ValueBuckets buckets;
    buckets.assign(c.values);
    for (const auto& [lo, hi] : ranges)
      ASSERT_EQ(byBuckets(buckets, lo, hi), byReading(c.values, lo, hi)) << lo << " to " << hi;
  }
}

TEST(ValueBuckets, AssigningAgainForgetsTheOldValues)
{
  // The second list is shorter than the first, and 1, 2 and 3 all lie in 0 to 5, so anything left
  // over would show in the first query.
  ValueBuckets buckets;
  buckets.assign(std::vector<double>{1, 2, 3});
  buckets.assign(std::vector<double>{10});
  EXPECT_EQ(byBuckets(buckets, 0, 5), std::vector<std::uint32_t>{});
  EXPECT_EQ(byBuckets(buckets, 0, 20), std::vector<std::uint32_t>{0});
  buckets.assign({});
  EXPECT_EQ(byBuckets(buckets, -1e300, 1e300), std::vector<std::uint32_t>{});
}

}  // namespace
