// The tree must find exactly what a look at every box finds (touching
// boxes meet), for boxes of every size and for the odd ones: empty,
// infinite, not a number, far out.

#include "geometry/PackedBoxTree.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>
#include <vector>

namespace {

using platform::Rect;

bool meets(const Rect& a, const Rect& b)
{
  return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

std::vector<std::size_t> found(const PackedBoxTree& tree, const Rect& rect)
{
  std::vector<std::size_t> items;
  tree.search(rect, [&](std::size_t item) { items.push_back(item); });
  std::sort(items.begin(), items.end());
  return items;
}

TEST(PackedBoxTree, FindsWhatALookAtEveryBoxFinds)
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  for (std::size_t count : {0u, 1u, 15u, 16u, 17u, 300u, 5000u}) {
    SCOPED_TRACE(count);
    std::mt19937 random(static_cast<unsigned>(count));
    std::uniform_real_distribution<double> at(-100, 1000);
    std::uniform_real_distribution<double> side(0, 40);
    std::vector<Rect> boxes;
    for (std::size_t i = 0; i < count; ++i)
      boxes.emplace_back(at(random), at(random), side(random), side(random));
    if (count >= 15) {
      boxes[3] = Rect(0, 0, inf, 10);          // reaches out for ever
      boxes[5] = Rect(nan, 0, 10, 10);         // meets nothing
      boxes[7] = Rect(1e30, -1e30, 1, 1);      // beyond single precision's reach of the rest
      boxes[9] = Rect(500.1, 500.2, 0, 0);     // a point
      boxes[11] = Rect(0.1, 0.1, 1e-9, 1e-9);  // smaller than single precision can tell
    }
    PackedBoxTree tree;
    tree.build(boxes);
    std::vector<Rect> queries{Rect(500.1, 500.2, 0, 0), Rect(0.1 + 1e-9, 0.1 + 1e-9, 0, 0), Rect(-1e31, -1e31, 2e31, 2e31),
                              Rect(1e30, -1e30, 0, 0), Rect(2000, 2000, 5, 5)};
    for (int i = 0; i < 200; ++i)
      queries.emplace_back(at(random), at(random), side(random) * 3, side(random) * 3);
    for (const Rect& q : queries) {
      std::vector<std::size_t> expected;
      for (std::size_t i = 0; i < boxes.size(); ++i)
        if (meets(boxes[i], q))
          expected.push_back(i);
      // Single precision may add a box that misses by a rounding error,
      // never drop one.
      const std::vector<std::size_t> answer = found(tree, q);
      for (std::size_t i : expected)
        EXPECT_TRUE(std::binary_search(answer.begin(), answer.end(), i)) << "box " << i;
      std::vector<std::size_t> exact;
      std::copy_if(answer.begin(), answer.end(), std::back_inserter(exact),
                   [&](std::size_t i) { return meets(boxes[i], q); });
      EXPECT_EQ(exact, expected);
      EXPECT_EQ(std::adjacent_find(answer.begin(), answer.end()), answer.end()) << "an item twice";
    }
    for (std::size_t i = 0; i < boxes.size(); ++i) {
      if (!std::isnan(boxes[i].minX())) {
        EXPECT_TRUE(tree.holds(i, boxes[i])) << "box " << i;
      }
    }
  }
}

}  // namespace
