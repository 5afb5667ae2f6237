#pragma once
// Which graphics of a large display list meet a rectangle, without a look
// at every graphic: a pick, the repair of a small area and the snap points
// of a zoomed view need a few of a layer's tens of thousands.
//
// The index is a packed tree over the graphics' total boxes, built on the
// first question after it was let go. It follows the list cheaply where it
// can and lets go of itself where it cannot:
// - graphics added on top are looked at one by one until there are many,
//   and taking such a graphic out again (the undo of a new graphic) moves
//   no indexed one;
// - a graphic whose boxes changed (each graphic reports that itself) is
//   looked at one by one, at its current box, until there are many;
// - when someone says that the list's boxes changed without saying which,
//   every graphic's box is compared with the index's once;
// - anything that moves graphics to other places in the list (insertion
//   below the top, removal, clearing), or a change the list cannot place,
//   lets the whole index go.
// The answers are positions in the list, bottom first, so that callers
// keep the list's painting order.

#include "geometry/PackedBoxTree.h"

#include "platform/values/Geometry.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class PVGraphic;

class PVDisplayListIndex {
public:
  using GraphicPtr = std::shared_ptr<PVGraphic>;

  // The positions in `graphics` (the list the index follows) of the
  // graphics whose total box meets `rect`, touching edges included,
  // ascending, into `positions`. False (and nothing found) for a rectangle
  // over much of the list, which one pass through the list in order
  // answers faster than the index.
  // Safe to ask from several threads at once (the tiles of one display):
  // the index builds and updates itself on a question.
  bool positionsMeeting(const std::vector<GraphicPtr>& graphics, const platform::Rect& rect,
                        std::vector<std::uint32_t>& positions);

  // `graphic` now stands at `position`, on top of the list.
  void graphicAppended(PVGraphic& graphic, std::size_t position);
  // The graphic at `position` left the list; every graphic above it moved
  // down by one.
  void graphicRemoved(std::size_t position);
  // `graphic`'s boxes changed.
  void graphicBoundsChanged(const std::vector<GraphicPtr>& graphics, const PVGraphic& graphic);
  // Some graphics may have changed their boxes unreported: the next
  // question first compares every graphic's box with the index's.
  void checkAllBoxes() { checkAllBoxes_ = true; }
  // Lets the index go; the next question builds it again.
  void invalidate();

  bool isBuilt() const { return built_; }

private:
  void build(const std::vector<GraphicPtr>& graphics);
  // Sorts positions below `count`, dropping repeats.
  void putInOrder(std::vector<std::uint32_t>& positions, std::size_t count);
  // Marks stale every indexed graphic whose box has left its box in the
  // tree; false when there are too many to look at one by one.
  bool findUnreportedChanges(const std::vector<GraphicPtr>& graphics);
  // Marks the indexed graphic at `position` stale; false when there are too
  // many to look at one by one.
  bool markStale(std::size_t position);
  // Whether the graphics looked at one by one are still few enough.
  bool fewLookedAtApart(std::size_t count) const;

  PackedBoxTree tree_;
  bool built_ = false;
  bool checkAllBoxes_ = false;
  // Graphics at positions from here on were added after the build.
  std::size_t indexedCount_ = 0;
  // Per indexed position: its box in the tree is out of date.
  std::vector<std::uint8_t> stale_;
  std::vector<std::uint32_t> stalePositions_;
  // Reused between questions: which positions one question found.
  std::vector<std::uint8_t> found_;
  // One question at a time.
  std::mutex questions_;
};
