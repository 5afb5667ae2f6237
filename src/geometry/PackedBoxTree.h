#pragma once
// A static R-tree over a set of boxes: which of them meet a rectangle, in
// time that grows with the answer rather than with the set. The boxes are
// sorted along a Hilbert curve through their centres and packed sixteen to
// a node, level by level up to one root (as in the packed Hilbert R-tree),
// so building is one sort and the tree is a few flat arrays.
//
// The tree never changes after build(): callers that keep moving boxes in
// it look the moved ones up apart and rebuild now and then.
//
// Boxes are kept in single precision, rounded outwards, so an answer may
// hold a box that misses the rectangle by a rounding error: callers test
// each answer against its exact box. A box with a NaN side meets nothing,
// as in an exact test.

#include "platform/values/Geometry.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

class PackedBoxTree {
public:
  // Replaces the tree by one over `boxes`; item i is boxes[i].
  void build(std::span<const platform::Rect> boxes);
  void clear();
  std::size_t size() const { return itemCount_; }
  // Whether `rect` covers at least half the area of the box around all
  // the boxes (true for an empty tree): a search would visit much of the
  // tree.
  bool isMostlyCoveredBy(const platform::Rect& rect) const;

  // Whether item's box in the tree holds all of `rect` (which a search
  // would then find wherever the item's box is found).
  bool holds(std::size_t item, const platform::Rect& rect) const;

  // Calls visit(item) for every item whose box meets `rect`, touching
  // edges included, in no particular order.
  template <class Visit>
  void search(const platform::Rect& rect, Visit&& visit) const;

private:
  struct Box {
    float minX, minY, maxX, maxY;
    bool meets(const Box& other) const
    {
      return minX <= other.maxX && other.minX <= maxX && minY <= other.maxY && other.minY <= maxY;
    }
  };
  static constexpr std::size_t kNodeSize = 16;
  // Deep enough for any tree of 2^32 items: each level down leaves at
  // most kNodeSize − 1 siblings waiting.
  static constexpr std::size_t kMaxStack = kNodeSize * 10;

  static Box outwardBox(const platform::Rect& rect);
  // The end of the level that holds the node at `position`.
  std::size_t levelEndOf(std::size_t position) const;

  // Items first (sorted), then each level of nodes up to the root.
  std::vector<Box> boxes_;
  // For an item, its number; for a node, where its first child stands.
  std::vector<std::uint32_t> indices_;
  // Where each level ends in boxes_, the items' level first.
  std::vector<std::size_t> levelEnds_;
  // Where each item stands among the sorted items.
  std::vector<std::uint32_t> placeOfItem_;
  std::size_t itemCount_ = 0;
};

template <class Visit>
void PackedBoxTree::search(const platform::Rect& rect, Visit&& visit) const
{
  if (itemCount_ == 0)
    return;
  const Box query = outwardBox(rect);
  std::array<std::size_t, kMaxStack> stack;
  std::size_t depth = 0;
  stack[depth++] = boxes_.size() - 1;  // the root
  while (depth > 0) {
    const std::size_t node = stack[--depth];
    if (!boxes_[node].meets(query))
      continue;
    const std::size_t first = indices_[node];
    const std::size_t end = std::min(first + kNodeSize, levelEndOf(first));
    for (std::size_t child = first; child < end; ++child) {
      if (!boxes_[child].meets(query))
        continue;
      if (child < itemCount_)
        visit(indices_[child]);
      else
        stack[depth++] = child;
    }
  }
}
