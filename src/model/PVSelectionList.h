#pragma once
// The selection of one document. Being selected is a flag of the graphics
// themselves; the selection list mirrors it: it holds the selected
// top-level graphics of the visible layers, bottom layer first and in
// painting order within a layer, with their cached boxes and the set of
// layers that hold them. Every operation that selects or deselects sets the
// flags and rebuilds the list from the design, then posts
// PVSelectionChanged (object: the list, no user information).
//
// Selected graphics stay owned by their layers: the list only refers to
// them. A command that selects and deselects several times switches
// posting off, works, and ends with restorePostsNotificationsAndPostImmediate()
// so that observers hear one notification.

#include "graphics/display/PVDisplayList.h"

#include "platform/values/AffineTransform.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <vector>

class PVDamageArea;
class PVDesign;
class PVDesignLayer;

// After the list was rebuilt or cleared: the selected graphics may differ.
inline constexpr char PVSelectionChanged[] = "PVSelectionChanged";
// Posted by tools and commands, never by the list, after selected graphics
// moved, were reshaped or changed what they cover.
inline constexpr char PVSelectionListBboxChanged[] = "PVSelectionListBboxChanged";

class PVSelectionList : public PVDisplayList {
public:
  PVSelectionList() = default;

  // Not owned; it must outlive its use here.
  void setOwningDesign(PVDesign* design) { owningDesign_ = design; }
  PVDesign* owningDesign() const { return owningDesign_; }

  // --- Drawing -----------------------------------------------------------------
  // Nothing unless `rect` meets the selection's total box.
  void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect) override;
  // The selected look (handles and outlines) of every listed graphic.
  void selectedDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect);
  // Transforms the listed graphics that are neither locked nor on a locked layer.
  void xformMe(const platform::AffineTransform& transform, int type);
  // The same, each graphic with a box that need only cover what it draws
  // (PVGraphic::xformMeWithCoveringBox): for the steps of a gesture whose
  // end transforms the graphics again.
  void xformMeWithCoveringBoxes(const platform::AffineTransform& transform, int type);

  // --- Selecting ---------------------------------------------------------------
  // Stamps the selection date, selects, rebuilds.
  void addGraphic(GraphicPtr graphic) override;
  void addAllGraphicsInArray(const std::vector<GraphicPtr>& graphics);
  // The new graphic takes the old one's place and selection date.
  void swapGraphic(const GraphicPtr& newGraphic, const GraphicPtr& oldGraphic);
  // Deselects, rebuilds.
  void removeGraphic(PVGraphic& graphic) override;
  void removeAllGuidelineGraphics();
  void removeAllGraphicsInArray(const std::vector<GraphicPtr>& graphics);
  // Deselects every listed graphic and empties the list.
  void clearList() override;
  // The same, handing back the former list rather than dropping it: a
  // command keeping it for its undo saves copying a large selection.
  std::vector<GraphicPtr> takeList();
  // One notification whatever posting was; posting is on afterwards.
  void clearListAndAddAllGraphicsInArray(const std::vector<GraphicPtr>& graphics);
  // The same, handing back the former list, as takeList() does.
  std::vector<GraphicPtr> replaceListWithGraphicsInArray(const std::vector<GraphicPtr>& graphics);
  // Whether select all takes a graphic of a writeable layer.
  using SelectionFilter = std::function<bool(const PVGraphic&)>;
  // What select all hands back: the former list and the newly selected
  // graphics.
  struct Replacement {
    std::vector<GraphicPtr> former;
    std::vector<GraphicPtr> selected;
  };
  // Select all: deselects the listed graphics, then selects the graphics of
  // the design's writeable layers that `takes` accepts, stamping them in
  // painting order, and rebuilds the list, all in one walk of the design: on
  // a large design, walking it once keeps each graphic in the cache. Posts
  // once, and leaves posting on, as replaceListWithGraphicsInArray() does.
  Replacement replaceListWithAllGraphicsTaken(const SelectionFilter& takes);
  // The selected top-level graphics of the visible layers, bottom first.
  void rebuildList();

  // --- Questions ---------------------------------------------------------------
  // Adds the total box of every listed graphic that is exactly a group.
  void addTopLevelGroupsToDamageArea(PVDamageArea& area) const;
  // The centre of the listed graphics' box; the zero point for none.
  platform::Point centerOfSelectedObjects() const;
  const std::set<PVDesignLayer*>& layersInSelection() const { return layersInSelection_; }
  // In the order the user selected them, earliest first.
  PVGraphicEnumerator dateOrderedEnumerator() const;
  PVGraphicEnumerator dateOrderedFlatListEnumerator() const;
  // The same order without taking a share in each graphic, until `visit`
  // answers false: for walks that read the first few of many graphics and
  // change neither them nor the selection. The order is kept until the list
  // changes.
  void visitInDateOrder(const std::function<bool(const PVGraphic&)>& visit) const;

  // --- Notifications -----------------------------------------------------------
  bool postsNotifications() const { return postsNotifications_; }
  void setPostsNotifications(bool on) { postsNotifications_ = on; }
  // The same, as the undo history replays it.
  void setPostsNotificationsAsNumber(bool on) { setPostsNotifications(on); }
  void restorePostsNotificationsAndPostImmediate();

private:
  using GraphicXform = void (PVGraphic::*)(const platform::AffineTransform&, int);
  // Applies `xform` to the listed graphics that are neither locked nor on a
  // locked layer.
  void xformUnlocked(const platform::AffineTransform& transform, int type, GraphicXform xform);

  void postChanged() const;
  // Deselects every listed graphic and hands back the list, leaving it empty.
  std::vector<GraphicPtr> takeListWithoutPosting();
  // The parts of replaceListWithAllGraphicsTaken().
  void reserveForVisibleGraphics(std::vector<GraphicPtr>& selected);
  // Hands back how many former graphics the walk met in their order.
  std::size_t selectTakenGraphicsInOneWalk(const SelectionFilter& takes, Replacement& replacement);
  void deselectFormerGraphicsOutsideWalk(const Replacement& replacement);

  // --- Listing again from what changed ---------------------------------------
  // What the list was last made from. While nothing of it has changed, the
  // list holds exactly the selected top-level graphics of the visible
  // layers, and a change of a few graphics' flags can be listed from those
  // graphics alone.
  struct ListedFrom {
    const PVDesign* design = nullptr;
    struct Layer {
      const PVDesignLayer* layer;
      bool visible;
      std::uint64_t generation;
      friend bool operator==(const Layer&, const Layer&) = default;
    };
    std::vector<Layer> layers;
    std::uint64_t listGeneration = 0;
    std::uint64_t flagWrites = 0;
    friend bool operator==(const ListedFrom&, const ListedFrom&) = default;
  };
  ListedFrom currentState() const;
  // Whether the list still holds what a walk of the design would list.
  bool listIsCurrent() const;
  void noteListed();
  // Flags `graphics` (stamping each) or clears theirs, then lists again:
  // from them alone when the list was current, otherwise by a walk.
  void changeFlagsAndList(const std::vector<GraphicPtr>& graphics, bool selected);
  // Lists again after `graphics` changed flags (`wasSelected` before, in the
  // same order), keeping what else is listed. False, changing nothing, when
  // some graphic's place in its layer is not known at once.
  bool listAgainFromChanged(const std::vector<GraphicPtr>& graphics, const std::vector<bool>& wasSelected);
  std::optional<ListedFrom> listedFrom_;

  std::set<PVDesignLayer*> layersInSelection_;
  // The list's places in date order (empty: the list's own order), known
  // until the list changes. Dates change only as graphics are listed.
  const std::vector<std::size_t>& dateOrderPlaces() const;
  mutable std::vector<std::size_t> dateOrderPlaces_;
  mutable std::optional<std::uint64_t> dateOrderGeneration_;
  bool postsNotifications_ = true;
  PVDesign* owningDesign_ = nullptr;
};
