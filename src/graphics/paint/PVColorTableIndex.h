#pragma once
// The colours of one colour table in their order, found by entry and by
// active colour without walking the table. Graphics look their colour up by
// value whenever they are made, and saving asks every held colour for its
// index, so a walk over the table for each would make both grow with the
// square of the number of distinct colours.
//
// The order is a balanced tree that counts the entries below each node
// (a treap with random priorities), so inserting or removing at any
// position and finding an entry's position cost logarithmic time; entries
// leave and come back in the middle of the table as graphics are deleted
// and the deletion is undone. While nothing moves (saving, reading, making
// graphics, which only append), a flat copy of the order answers positions
// and entries in constant time.
//
// Entries are also filed by the hash of their active colour. A colour whose
// active colour changes (colorway switched, colour edited or converted)
// must be refiled with refile().

#include "platform/color/Color.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

class PVColor;

class PVColorTableIndex {
public:
  static constexpr std::int64_t kNotFound = -1;

  PVColorTableIndex();
  ~PVColorTableIndex();
  PVColorTableIndex(const PVColorTableIndex&) = delete;
  PVColorTableIndex& operator=(const PVColorTableIndex&) = delete;

  std::int64_t size() const { return static_cast<std::int64_t>(entries_.size()); }
  bool contains(const PVColor& color) const { return entries_.contains(&color); }
  // The colour's position; kNotFound when it is not in the table.
  std::int64_t indexOf(const PVColor& color) const;
  // The colour at `index`, which must be within the table.
  const std::shared_ptr<PVColor>& at(std::int64_t index) const;
  // The first colour in table order whose active colour equals `color`.
  std::shared_ptr<PVColor> firstWithActiveColor(const platform::Color& color) const;
  // The colours in table order.
  const std::vector<std::shared_ptr<PVColor>>& inOrder() const;

  // Puts a colour that is not in the table at `index` (0 to size()).
  void insert(std::int64_t index, std::shared_ptr<PVColor> color);
  // Takes the colour out and answers it; nothing when it was not in.
  std::shared_ptr<PVColor> erase(const PVColor& color);
  // Replaces the whole table.
  void assign(std::vector<std::shared_ptr<PVColor>> colors);
  // Files the colour again under its active colour, after that changed.
  void refile(const PVColor& color);
  // Counts the changes other than a colour appended at the end: while the
  // count stands, every colour keeps the position it had.
  std::uint64_t rearrangementCount() const { return rearrangements_; }

private:
  using NodeId = std::uint32_t;
  // Node 0 stands for no node: its size is 0.
  static constexpr NodeId kNone = 0;

  struct Node {
    std::shared_ptr<PVColor> color;
    NodeId left = kNone;
    NodeId right = kNone;
    NodeId parent = kNone;
    std::uint32_t priority = 0;
    std::uint32_t size = 0;  // nodes in this subtree
    std::size_t valueHash = 0;  // of the active colour it is filed under
    mutable std::uint32_t flatIndex = 0;  // its position while flat_ is valid
  };

  NodeId newNode(std::shared_ptr<PVColor> color);
  void freeNode(NodeId id);
  std::uint32_t sizeOf(NodeId id) const { return nodes_[id].size; }
  void update(NodeId id);
  // Splits `tree` into its first `count` nodes and the rest.
  void split(NodeId tree, std::uint32_t count, NodeId& first, NodeId& rest);
  NodeId merge(NodeId first, NodeId rest);
  void setRoot(NodeId root);
  std::int64_t positionOf(NodeId id) const;

  void fileByValue(NodeId id);
  void unfileByValue(NodeId id);

  void invalidateFlat();

  std::vector<Node> nodes_;
  std::vector<NodeId> freeNodes_;
  NodeId root_ = kNone;
  std::uint64_t nextPriority_;  // state of the priority generator
  std::unordered_map<const PVColor*, NodeId> entries_;
  std::unordered_multimap<std::size_t, NodeId> byValue_;
  mutable std::vector<std::shared_ptr<PVColor>> flat_;
  mutable bool flatValid_ = true;
  std::uint64_t rearrangements_ = 0;
};
