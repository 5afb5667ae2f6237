/*
 * Holds shared colours in order in a tree whose nodes sit in one vector and refer to each other by
 * index. Two hash maps lead into it, one from the colour object and one from the hash of its
 * active colour. insert() and erase() cut the tree with split(), join it with merge() and finish
 * in setRoot(). While flatValid_ holds, a flat copy answers positions instead of the tree;
 * appending or removing the last entry keeps it, other insertions and removals drop it until
 * inOrder() or assign() fills it again.
 */
#include "graphics/paint/PVColorTableIndex.h"

#include "graphics/paint/PVColor.h"

#include <utility>

namespace {

// splitmix64: well-spread priorities from a counter, the same in every run,
// so the tree's shape (and any fault it hides) is reproducible.
std::uint32_t nextRandom(std::uint64_t& state)
{
  std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
  z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
  z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
  return static_cast<std::uint32_t>((z ^ (z >> 31)) >> 32);
}

}  // namespace

PVColorTableIndex::PVColorTableIndex() : nodes_(1), nextPriority_(0) {}

PVColorTableIndex::~PVColorTableIndex() = default;

// --- Looking up ------------------------------------------------------------------

std::int64_t PVColorTableIndex::indexOf(const PVColor& color) const
{
  const auto found = entries_.find(&color);
  if (found == entries_.end())
    return kNotFound;
  if (flatValid_)
    return nodes_[found->second].flatIndex;
  return positionOf(found->second);
}

const std::shared_ptr<PVColor>& PVColorTableIndex::at(std::int64_t index) const
{
  if (flatValid_)
    return flat_[static_cast<std::size_t>(index)];
  NodeId id = root_;
  auto remaining = static_cast<std::uint32_t>(index);
  for (;;) {
    const Node& node = nodes_[id];
    const std::uint32_t before = sizeOf(node.left);
    if (remaining == before)
      return node.color;
    if (remaining < before) {
      id = node.left;
    } else {
      // Skips the left subtree and this node: index 5 with three nodes on the left becomes index 1
      // in the right subtree.
      remaining -= before + 1;
      id = node.right;
    }
  }
}

std::shared_ptr<PVColor> PVColorTableIndex::firstWithActiveColor(const platform::Color& color) const
{
  const auto [begin, end] = byValue_.equal_range(color.hash());
  NodeId first = kNone;
  std::int64_t firstIndex = kNotFound;
  for (auto it = begin; it != end; ++it) {
    const NodeId id = it->second;
    // Different colours can share a hash, so the colours themselves are compared as well.
    if (!(nodes_[id].color->nsColor() == color))
      continue;
    // Several colours share an active colour only after colorways were
    // edited or switched; only then are positions compared.
    if (first == kNone) {
      first = id;
      continue;
    }
    // The first match's position is worked out only once a second match turns up, so the usual
    // single match costs no climb through the tree.
    if (firstIndex == kNotFound)
      firstIndex = indexOf(*nodes_[first].color);
    const std::int64_t index = indexOf(*nodes_[id].color);
    if (index < firstIndex) {
      first = id;
      firstIndex = index;
    }
  }
  return first == kNone ? nullptr : nodes_[first].color;
}

const std::vector<std::shared_ptr<PVColor>>& PVColorTableIndex::inOrder() const
{
  if (flatValid_)
    return flat_;
  flat_.reserve(entries_.size());
  // In-order walk without recursion: the tree is shallow, but a stack
  // keeps the walk's cost independent of it.
  std::vector<NodeId> pending;
  NodeId id = root_;
  while (id != kNone || !pending.empty()) {
    while (id != kNone) {
      pending.push_back(id);
      id = nodes_[id].left;
    }
    id = pending.back();
    pending.pop_back();
    // The position is stored in the node too, so that indexOf() can answer from it while the copy
    // is valid.
    nodes_[id].flatIndex = static_cast<std::uint32_t>(flat_.size());
    flat_.push_back(nodes_[id].color);
    id = nodes_[id].right;
  }
  flatValid_ = true;
  return flat_;
}

std::int64_t PVColorTableIndex::positionOf(NodeId id) const
{
  std::int64_t position = sizeOf(nodes_[id].left);
  for (NodeId parent = nodes_[id].parent; parent != kNone; id = parent, parent = nodes_[id].parent) {
    // Coming up from a right child, the parent and its left subtree lie before the node. A node
    // with two on its left, under a parent with three on its left, is at 2 + 3 + 1 = 6.
    if (nodes_[parent].right == id)
      position += sizeOf(nodes_[parent].left) + 1;
  }
  return position;
}

// --- Changing --------------------------------------------------------------------

void PVColorTableIndex::insert(std::int64_t index, std::shared_ptr<PVColor> color)
{
  const PVColor* key = color.get();
  // Must be taken before entries_ grows, since size() counts entries_.
  const bool appended = index == size();
  if (!appended)
    ++rearrangements_;
  const NodeId id = newNode(std::move(color));
  entries_.emplace(key, id);
  fileByValue(id);

  NodeId first = kNone, rest = kNone;
  // The first `index` nodes go before the new one and the rest after it; index 0 leaves `first`
  // empty, and size() leaves `rest` empty.
  split(root_, static_cast<std::uint32_t>(index), first, rest);
  setRoot(merge(merge(first, id), rest));

  if (appended && flatValid_) {
    nodes_[id].flatIndex = static_cast<std::uint32_t>(flat_.size());
    flat_.push_back(nodes_[id].color);
  } else {
    invalidateFlat();
  }
}

std::shared_ptr<PVColor> PVColorTableIndex::erase(const PVColor& color)
{
  const auto found = entries_.find(&color);
  if (found == entries_.end())
    return nullptr;
  const NodeId id = found->second;
  // Asked for before the entry is erased, because indexOf() finds the node through entries_.
  const std::int64_t index = indexOf(color);
  ++rearrangements_;
  entries_.erase(found);
  unfileByValue(id);

  NodeId first = kNone, middle = kNone, rest = kNone;
  split(root_, static_cast<std::uint32_t>(index), first, rest);
  // Cuts the single node at `index` off the front of the rest; it is left out of the merge that
  // follows.
  split(rest, 1, middle, rest);
  setRoot(merge(first, rest));

  // size() has already dropped by one here, so equality means the last entry went and the other
  // flat positions still hold.
  if (flatValid_ && index == size())
    flat_.pop_back();
  else
    invalidateFlat();
  std::shared_ptr<PVColor> removed = std::move(nodes_[id].color);
  freeNode(id);
  return removed;
}

void PVColorTableIndex::assign(std::vector<std::shared_ptr<PVColor>> colors)
{
  ++rearrangements_;
  // Slot 0 has to exist before any node is made, as sizeOf(kNone) reads it.
  nodes_.assign(1, Node{});
  freeNodes_.clear();
  entries_.clear();
  byValue_.clear();
  root_ = kNone;
  entries_.reserve(colors.size());
  nodes_.reserve(colors.size() + 1);
  for (const std::shared_ptr<PVColor>& color : colors) {
    const NodeId id = newNode(color);
    nodes_[id].flatIndex = static_cast<std::uint32_t>(entries_.size());
    entries_.emplace(color.get(), id);
    fileByValue(id);
    // Each colour is merged on as the last node, which keeps the tree in the order of the list.
    setRoot(merge(root_, id));
  }
  flat_ = std::move(colors);
  flatValid_ = true;
}

void PVColorTableIndex::refile(const PVColor& color)
{
  const auto found = entries_.find(&color);
  if (found == entries_.end())
    return;
  const NodeId id = found->second;
  // Most switches leave a colour as it was: colorways start as copies.
  if (color.nsColor().hash() == nodes_[id].valueHash)
    return;
  unfileByValue(id);
  fileByValue(id);
}

void PVColorTableIndex::fileByValue(NodeId id)
{
  nodes_[id].valueHash = nodes_[id].color->nsColor().hash();
  byValue_.emplace(nodes_[id].valueHash, id);
}

void PVColorTableIndex::unfileByValue(NodeId id)
{
  // Searches under the stored hash, since the colour's active colour may have changed since it was
  // filed. Entries sharing that hash are told apart by node.
  auto [it, end] = byValue_.equal_range(nodes_[id].valueHash);
  for (; it != end; ++it) {
    if (it->second == id) {
      byValue_.erase(it);
      return;
    }
  }
}

void PVColorTableIndex::invalidateFlat()
{
  if (!flatValid_)
    return;
  flat_.clear();
  flatValid_ = false;
}

// --- The tree ----------------------------------------------------------------------

PVColorTableIndex::NodeId PVColorTableIndex::newNode(std::shared_ptr<PVColor> color)
{
  NodeId id;
  if (freeNodes_.empty()) {
    id = static_cast<NodeId>(nodes_.size());
    nodes_.emplace_back();
  } else {
    id = freeNodes_.back();
    freeNodes_.pop_back();
  }
  // The reference is taken only after nodes_ has grown, because growth can move the nodes.
  Node& node = nodes_[id];
  node = Node{};
  node.color = std::move(color);
  node.priority = nextRandom(nextPriority_);
  node.size = 1;
  return id;
}

void PVColorTableIndex::freeNode(NodeId id)
{
  nodes_[id] = Node{};
  freeNodes_.push_back(id);
}

void PVColorTableIndex::update(NodeId id)
{
  Node& node = nodes_[id];
  node.size = 1 + sizeOf(node.left) + sizeOf(node.right);
  // Node 0 is skipped so that the shared empty node is never written to.
  if (node.left != kNone)
    nodes_[node.left].parent = id;
  if (node.right != kNone)
    nodes_[node.right].parent = id;
}

void PVColorTableIndex::split(NodeId tree, std::uint32_t count, NodeId& first, NodeId& rest)
{
  if (tree == kNone) {
    first = rest = kNone;
    return;
  }
  const std::uint32_t before = sizeOf(nodes_[tree].left);
  if (before < count) {
    NodeId right = kNone;
    // With three nodes on the left and a count of 5, the left subtree and this node make four, so
    // one more comes from the right subtree.
    split(nodes_[tree].right, count - before - 1, right, rest);
    nodes_[tree].right = right;
    first = tree;
  } else {
    NodeId left = kNone;
    split(nodes_[tree].left, count, first, left);
    nodes_[tree].left = left;
    rest = tree;
  }
  // Runs after the recursion, when the child's size is final. The roots of the two parts may keep
  // an old parent link until merge() or setRoot() sets it.
  update(tree);
}

PVColorTableIndex::NodeId PVColorTableIndex::merge(NodeId first, NodeId rest)
{
  if (first == kNone)
    return rest;
  if (rest == kNone)
    return first;
  // The higher priority becomes the root, which keeps the tree shallow on average. `first` takes
  // `rest` below its right side, or `rest` takes `first` below its left, so the order is kept
  // either way.
  if (nodes_[first].priority > nodes_[rest].priority) {
    const NodeId right = merge(nodes_[first].right, rest);
    nodes_[first].right = right;
    update(first);
    return first;
  }
  const NodeId left = merge(first, nodes_[rest].left);
  nodes_[rest].left = left;
  update(rest);
  return rest;
}

void PVColorTableIndex::setRoot(NodeId root)
{
  root_ = root;
  // positionOf() climbs until it meets kNone, so a link left over from an earlier parent would
  // lead it on past the root.
  if (root != kNone)
    nodes_[root].parent = kNone;
}
