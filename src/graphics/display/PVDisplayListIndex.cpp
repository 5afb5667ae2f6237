#include "graphics/display/PVDisplayListIndex.h"

#include "graphics/kinds/PVGraphic.h"

#include <algorithm>

namespace {

// The display list's rule: boxes that touch meet.
bool meets(const platform::Rect& a, const platform::Rect& b)
{
  return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

// Past this share of the list, marking found positions and reading them
// back in order is cheaper than sorting them.
constexpr std::size_t kSortedShare = 32;

}  // namespace

bool PVDisplayListIndex::fewLookedAtApart(std::size_t count) const
{
  return count <= std::max<std::size_t>(256, indexedCount_ / 16);
}

void PVDisplayListIndex::invalidate()
{
  built_ = false;
  checkAllBoxes_ = false;
  tree_.clear();
  indexedCount_ = 0;
  stale_.clear();
  stalePositions_.clear();
}

void PVDisplayListIndex::build(const std::vector<GraphicPtr>& graphics)
{
  std::vector<platform::Rect> boxes(graphics.size());
  for (std::size_t i = 0; i < graphics.size(); ++i) {
    boxes[i] = graphics[i]->totalBbox();
    graphics[i]->setIndexSlot(static_cast<std::uint32_t>(i));
  }
  tree_.build(boxes);
  checkAllBoxes_ = false;
  indexedCount_ = graphics.size();
  stale_.assign(indexedCount_, 0);
  stalePositions_.clear();
  built_ = true;
}

void PVDisplayListIndex::graphicAppended(PVGraphic& graphic, std::size_t position)
{
  graphic.setIndexSlot(static_cast<std::uint32_t>(position));
}

void PVDisplayListIndex::graphicRemoved(std::size_t position)
{
  // A graphic added since the build is in no box of the tree: the ones
  // above it are looked at by position anyway, so nothing indexed moved.
  if (position < indexedCount_)
    invalidate();
}

void PVDisplayListIndex::graphicBoundsChanged(const std::vector<GraphicPtr>& graphics, const PVGraphic& graphic)
{
  if (!built_)
    return;
  const std::size_t slot = graphic.indexSlot();
  if (slot >= graphics.size() || graphics[slot].get() != &graphic) {
    // Not where the index put it: nothing can be trusted.
    invalidate();
    return;
  }
  if (slot < indexedCount_ && !markStale(slot))
    invalidate();
}

bool PVDisplayListIndex::markStale(std::size_t position)
{
  if (!stale_[position]) {
    stale_[position] = 1;
    stalePositions_.push_back(static_cast<std::uint32_t>(position));
  }
  return fewLookedAtApart(stalePositions_.size());
}

bool PVDisplayListIndex::findUnreportedChanges(const std::vector<GraphicPtr>& graphics)
{
  // A box that shrank or stayed inside its box in the tree is still found
  // wherever it is; only one that left it is looked at apart.
  for (std::size_t position = 0; position < indexedCount_; ++position) {
    if (!stale_[position] && !tree_.holds(position, graphics[position]->totalBbox()) && !markStale(position))
      return false;
  }
  return true;
}

bool PVDisplayListIndex::positionsMeeting(const std::vector<GraphicPtr>& graphics, const platform::Rect& rect,
                                          std::vector<std::uint32_t>& positions)
{
  const std::lock_guard oneQuestion(questions_);
  positions.clear();
  const std::size_t count = graphics.size();
  if (built_ && checkAllBoxes_ && indexedCount_ <= count) {
    checkAllBoxes_ = false;
    if (!findUnreportedChanges(graphics))
      invalidate();
  }
  if (!built_ || indexedCount_ > count ||
      !fewLookedAtApart(count - indexedCount_ + stalePositions_.size()))
    build(graphics);
  // A rectangle over much of the list (a whole page shown) visits nearly
  // every graphic: in list order they are read from memory far faster.
  if (tree_.isMostlyCoveredBy(rect))
    return false;

  tree_.search(rect, [&](std::uint32_t position) {
    if (!stale_[position])
      positions.push_back(position);
  });
  positions.insert(positions.end(), stalePositions_.begin(), stalePositions_.end());
  for (std::size_t position = indexedCount_; position < count; ++position)
    positions.push_back(static_cast<std::uint32_t>(position));
  putInOrder(positions, count);
  // The tree holds single-precision boxes and stale or new graphics were
  // taken unseen: each candidate is tested at its exact box, in list order.
  std::erase_if(positions,
                [&](std::uint32_t position) { return !meets(graphics[position]->totalBbox(), rect); });
  return true;
}

void PVDisplayListIndex::putInOrder(std::vector<std::uint32_t>& positions, std::size_t count)
{
  if (positions.size() * kSortedShare < count) {
    std::sort(positions.begin(), positions.end());
    return;
  }
  found_.assign(count, 0);
  for (std::uint32_t position : positions)
    found_[position] = 1;
  positions.clear();
  for (std::size_t position = 0; position < count; ++position)
    if (found_[position])
      positions.push_back(static_cast<std::uint32_t>(position));
}
