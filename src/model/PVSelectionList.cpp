#include "model/PVSelectionList.h"

#include "graphics/kinds/PVGraphic.h"
#include "model/PVDamageArea.h"
#include "model/PVDesign.h"

#include "geometry/VectorFunctions.h"

#include "platform/runtime/NotificationCenter.h"

#include <algorithm>
#include <unordered_set>
#include <utility>

namespace {

// The places of `graphics` in selection-stamp order (none first), stable;
// empty when they are in that order already, as most selections are, which
// one pass finds. The stamps are sorted with their places rather than the
// graphics themselves.
std::vector<std::size_t> dateOrder(const std::vector<PVSelectionList::GraphicPtr>& graphics)
{
  std::vector<std::pair<PVGraphic::Date, std::size_t>> stamps;
  stamps.reserve(graphics.size());
  for (std::size_t i = 0; i < graphics.size(); ++i)
    stamps.emplace_back(graphics[i]->date().value_or(PVGraphic::kNoDate), i);
  if (std::ranges::is_sorted(stamps))
    return {};
  std::ranges::sort(stamps);  // the place breaks ties: stable
  std::vector<std::size_t> places;
  places.reserve(stamps.size());
  for (const auto& stamp : stamps)
    places.push_back(stamp.second);
  return places;
}

std::vector<PVSelectionList::GraphicPtr> sortedByDate(std::vector<PVSelectionList::GraphicPtr> graphics)
{
  const std::vector<std::size_t> places = dateOrder(graphics);
  if (places.empty())
    return graphics;
  std::vector<PVSelectionList::GraphicPtr> sorted;
  sorted.reserve(graphics.size());
  for (std::size_t place : places)
    sorted.push_back(std::move(graphics[place]));
  return sorted;
}

// Below this many listed graphics a look at each one's box costs less
// than asking the layers' indexes.
constexpr std::size_t kLookedUpSelection = 512;

// The listed graphics whose boxes meet `rect`, in the list's order, found
// through the spatial indexes of the layers that hold them: a zoomed view or
// a small repair of a large selection then costs what it shows. Nothing for
// a small selection or an area over much of the selection's box, which a
// pass through the list answers as fast. The list mirrors the graphics'
// selected flags, so a layer's selected graphics are its listed ones.
std::optional<std::vector<PVGraphic*>> listedGraphicsMeeting(const PVSelectionList& list, const platform::Rect& rect)
{
  const PVDesign* design = list.owningDesign();
  if (!design || list.graphics().size() < kLookedUpSelection)
    return std::nullopt;
  const platform::Rect box = list.totalBbox();
  const platform::Rect shared = platform::intersectionRect(rect, box);
  const double boxArea = box.width() * box.height();
  if (!(boxArea > 0) || shared.width() * shared.height() * 4 > boxArea)
    return std::nullopt;
  std::vector<PVGraphic*> found;
  for (const auto& layer : design->graphicsLayers()) {
    if (!layer->visible() || !list.layersInSelection().contains(layer.get()))
      continue;
    const auto first = static_cast<std::ptrdiff_t>(found.size());
    layer->appendObjectIDCandidatesFrontFirst(rect, found);
    found.erase(std::remove_if(found.begin() + first, found.end(),
                               [](const PVGraphic* graphic) { return !graphic->isSelected(); }),
                found.end());
    std::reverse(found.begin() + first, found.end());
  }
  return found;
}

}  // namespace

void PVSelectionList::postChanged() const
{
  if (postsNotifications_)
    platform::NotificationCenter::defaultCenter().post(PVSelectionChanged, this);
}

// --- Drawing -------------------------------------------------------------------------------

void PVSelectionList::drawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                             const platform::Rect& rect)
{
  if (!boxesMeet(rect, totalBbox()))
    return;
  for (const GraphicPtr& graphic : graphicsList_)
    graphic->drawMe(context, options, rect);
}

void PVSelectionList::selectedDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                                     const platform::Rect& rect)
{
  if (!boxesMeet(rect, totalBbox()))
    return;
  if (const std::optional<std::vector<PVGraphic*>> meeting = listedGraphicsMeeting(*this, rect)) {
    for (PVGraphic* graphic : *meeting)
      graphic->selectedDrawMe(context, options, rect);
    return;
  }
  for (const GraphicPtr& graphic : graphicsList_)
    graphic->selectedDrawMe(context, options, rect);
}

void PVSelectionList::xformMe(const platform::AffineTransform& transform, int type)
{
  xformUnlocked(transform, type, &PVGraphic::xformMe);
}

void PVSelectionList::xformMeWithCoveringBoxes(const platform::AffineTransform& transform, int type)
{
  xformUnlocked(transform, type, &PVGraphic::xformMeWithCoveringBox);
}

void PVSelectionList::xformUnlocked(const platform::AffineTransform& transform, int type, GraphicXform xform)
{
  for (std::size_t i = 0; i < graphicsList_.size(); ++i) {
    prefetchAheadOfTransform(graphicsList_, i);
    const GraphicPtr& graphic = graphicsList_[i];
    if (graphic->lockedOrLayerIsLocked())
      continue;
    ((*graphic).*xform)(transform, type);
    // The layer's cached boxes no longer cover the moved graphic.
    graphic->setOwnerBboxDirty();
  }
  setBboxDirty();
}

// --- Selecting -----------------------------------------------------------------------------

void PVSelectionList::addGraphic(GraphicPtr graphic)
{
  if (!graphic)
    return;
  changeFlagsAndList({std::move(graphic)}, true);
}

void PVSelectionList::addAllGraphicsInArray(const std::vector<GraphicPtr>& graphics)
{
  changeFlagsAndList(graphics, true);
}

void PVSelectionList::swapGraphic(const GraphicPtr& newGraphic, const GraphicPtr& oldGraphic)
{
  if (!newGraphic || !oldGraphic)
    return;
  const std::int64_t position = positionOfGraphic(*oldGraphic);
  oldGraphic->setSelected(false);
  newGraphic->setSelected(true);
  newGraphic->setDateToDate(oldGraphic->date());
  // A graphic put in the old one's place in its layer takes its place in
  // the list too: a rebuild would measure every listed graphic again for
  // each swap, and a command swaps many. The boxes are measured when next
  // asked for.
  if (position != kNotFound && newGraphic->owner() && newGraphic->owner() == oldGraphic->owner()) {
    graphicsList_[static_cast<std::size_t>(position)] = newGraphic;
    listChanged();
    setBboxDirty();
    postChanged();
    return;
  }
  rebuildList();
}

void PVSelectionList::removeGraphic(PVGraphic& graphic)
{
  changeFlagsAndList({graphic.shared_from_this()}, false);
}

void PVSelectionList::removeAllGuidelineGraphics()
{
  const std::vector<GraphicPtr> listed = graphicsList_;
  for (const GraphicPtr& graphic : listed) {
    if (graphic->isGuideline())
      graphic->setSelected(false);
  }
  rebuildList();
}

void PVSelectionList::removeAllGraphicsInArray(const std::vector<GraphicPtr>& graphics)
{
  changeFlagsAndList(graphics, false);
}

std::vector<PVSelectionList::GraphicPtr> PVSelectionList::takeListWithoutPosting()
{
  const bool wasCurrent = listIsCurrent();
  std::vector<GraphicPtr> former = std::exchange(graphicsList_, {});
  listChanged();
  for (const GraphicPtr& graphic : former)
    graphic->setSelected(false);
  resetBbox();
  layersInSelection_.clear();
  // Nothing selected is left where the list looks.
  if (wasCurrent)
    noteListed();
  return former;
}

void PVSelectionList::clearList()
{
  takeList();
}

std::vector<PVSelectionList::GraphicPtr> PVSelectionList::takeList()
{
  std::vector<GraphicPtr> former = takeListWithoutPosting();
  postChanged();
  return former;
}

void PVSelectionList::clearListAndAddAllGraphicsInArray(const std::vector<GraphicPtr>& graphics)
{
  replaceListWithGraphicsInArray(graphics);
}

std::vector<PVSelectionList::GraphicPtr>
PVSelectionList::replaceListWithGraphicsInArray(const std::vector<GraphicPtr>& graphics)
{
  setPostsNotifications(false);
  std::vector<GraphicPtr> former = takeListWithoutPosting();
  addAllGraphicsInArray(graphics);
  restorePostsNotificationsAndPostImmediate();
  return former;
}

PVSelectionList::Replacement PVSelectionList::replaceListWithAllGraphicsTaken(const SelectionFilter& takes)
{
  setPostsNotifications(false);
  Replacement replacement;
  // The former graphics are deselected as the walk meets them rather than
  // in a pass of their own.
  replacement.former = std::exchange(graphicsList_, {});
  listChanged();
  resetBbox();
  layersInSelection_.clear();
  std::size_t formerMet = 0;
  if (owningDesign_) {
    reserveForVisibleGraphics(replacement.selected);
    formerMet = selectTakenGraphicsInOneWalk(takes, replacement);
  }
  if (formerMet != replacement.former.size())
    deselectFormerGraphicsOutsideWalk(replacement);
  restorePostsNotificationsAndPostImmediate();
  return replacement;
}

void PVSelectionList::reserveForVisibleGraphics(std::vector<GraphicPtr>& selected)
{
  // Growing the lists of a large design would copy them several times over.
  std::size_t visibleGraphics = 0;
  for (const auto& layer : owningDesign_->graphicsLayers())
    if (layer->visible())
      visibleGraphics += layer->graphics().size();
  selected.reserve(visibleGraphics);
  graphicsList_.reserve(visibleGraphics);
}

std::size_t PVSelectionList::selectTakenGraphicsInOneWalk(const SelectionFilter& takes, Replacement& replacement)
{
  // The former list was built by this same walk, so its graphics come up in
  // its order: the next one not yet met is the only one to compare with.
  const std::vector<GraphicPtr>& former = replacement.former;
  std::size_t formerMet = 0;
  for (const auto& layer : owningDesign_->graphicsLayers()) {
    if (!layer->visible())
      continue;
    const bool writeable = layer->writeable();
    const std::size_t listedBefore = graphicsList_.size();
    for (const GraphicPtr& graphic : layer->graphics()) {
      const bool wasListed = formerMet < former.size() && former[formerMet] == graphic;
      if (wasListed)
        ++formerMet;
      if (writeable && takes(*graphic)) {
        graphic->setDate();
        graphic->setSelected(true);
        replacement.selected.push_back(graphic);
      } else if (wasListed) {
        graphic->setSelected(false);
        continue;
      } else if (!graphic->isSelected()) {
        continue;
      }
      graphicsList_.push_back(graphic);
      unionBoxesWith(*graphic);
    }
    if (graphicsList_.size() != listedBefore)
      layersInSelection_.insert(layer.get());
  }
  return formerMet;
}

void PVSelectionList::deselectFormerGraphicsOutsideWalk(const Replacement& replacement)
{
  // Some former graphic was not met in order: its layer was hidden since, it
  // left the design, the list no longer followed the painting order, or the
  // list has no design to walk.
  // Deselect every former graphic not taken, and list again from the flags.
  std::unordered_set<const PVGraphic*> taken;
  taken.reserve(replacement.selected.size());
  for (const GraphicPtr& graphic : replacement.selected)
    taken.insert(graphic.get());
  for (const GraphicPtr& graphic : replacement.former)
    if (!taken.contains(graphic.get()))
      graphic->setSelected(false);
  rebuildList();
}

PVSelectionList::ListedFrom PVSelectionList::currentState() const
{
  ListedFrom state;
  state.design = owningDesign_;
  if (owningDesign_) {
    state.layers.reserve(owningDesign_->graphicsLayers().size());
    for (const auto& layer : owningDesign_->graphicsLayers())
      state.layers.push_back({layer.get(), layer->visible(), layer->listGeneration()});
  }
  state.listGeneration = listGeneration();
  state.flagWrites = PVGraphic::selectedFlagWrites();
  return state;
}

bool PVSelectionList::listIsCurrent() const
{
  return listedFrom_ && *listedFrom_ == currentState();
}

void PVSelectionList::noteListed()
{
  listedFrom_ = currentState();
}

void PVSelectionList::changeFlagsAndList(const std::vector<GraphicPtr>& graphics, bool selected)
{
  const bool wasCurrent = listIsCurrent();
  std::vector<bool> wasSelected;
  wasSelected.reserve(graphics.size());
  for (const GraphicPtr& graphic : graphics) {
    wasSelected.push_back(graphic->isSelected());
    if (selected)
      graphic->setDate();
    graphic->setSelected(selected);
  }
  if (!wasCurrent || !listAgainFromChanged(graphics, wasSelected))
    rebuildList();
}

namespace {

// Where a listed graphic goes: its layer's place among the design's
// layers, then its own place in that layer.
using ListKey = std::pair<std::size_t, std::int64_t>;

enum class Listing { Listed, NotListed, Unknown };

// Whether a walk of `design` would list `graphic` if selected, and where.
Listing placeInDesign(const PVDesign& design, const PVGraphic& graphic, ListKey& key)
{
  const auto& layers = design.graphicsLayers();
  for (std::size_t i = 0; i < layers.size(); ++i) {
    if (layers[i].get() != graphic.owner())
      continue;
    if (!layers[i]->visible())
      return Listing::NotListed;
    const std::optional<std::int64_t> slot = layers[i]->slotOf(graphic);
    if (!slot)
      return Listing::Unknown;
    key = {i, *slot};
    return Listing::Listed;
  }
  return Listing::NotListed;  // inside a group, or in no layer of the design
}

}  // namespace

bool PVSelectionList::listAgainFromChanged(const std::vector<GraphicPtr>& graphics,
                                           const std::vector<bool>& wasSelected)
{
  if (!owningDesign_)
    return false;
  std::vector<std::pair<ListKey, GraphicPtr>> listed;
  listed.reserve(graphicsList_.size() + graphics.size());
  ListKey key;
  for (const GraphicPtr& graphic : graphicsList_) {
    if (!graphic->isSelected())
      continue;
    if (placeInDesign(*owningDesign_, *graphic, key) != Listing::Listed)
      return false;
    listed.emplace_back(key, graphic);
  }
  std::unordered_set<const PVGraphic*> added;
  for (std::size_t i = 0; i < graphics.size(); ++i) {
    const GraphicPtr& graphic = graphics[i];
    if (wasSelected[i] || !graphic->isSelected() || !added.insert(graphic.get()).second)
      continue;
    const Listing listing = placeInDesign(*owningDesign_, *graphic, key);
    if (listing == Listing::Unknown)
      return false;
    if (listing == Listing::Listed)
      listed.emplace_back(key, graphic);
  }
  std::ranges::sort(listed, {}, &std::pair<ListKey, GraphicPtr>::first);

  graphicsList_.clear();
  listChanged();
  layersInSelection_.clear();
  resetBbox();
  for (auto& [place, graphic] : listed) {
    layersInSelection_.insert(owningDesign_->graphicsLayers()[place.first].get());
    unionBoxesWith(*graphic);
    graphicsList_.push_back(std::move(graphic));
  }
  noteListed();
  postChanged();
  return true;
}

void PVSelectionList::rebuildList()
{
  graphicsList_.clear();
  listChanged();
  layersInSelection_.clear();
  resetBbox();
  if (owningDesign_) {
    for (const auto& layer : owningDesign_->graphicsLayers()) {
      if (!layer->visible())
        continue;
      for (const GraphicPtr& graphic : layer->graphics()) {
        if (!graphic->isSelected())
          continue;
        layersInSelection_.insert(layer.get());
        graphicsList_.push_back(graphic);
        unionBoxesWith(*graphic);
      }
    }
  }
  noteListed();
  postChanged();
}

// --- Questions -----------------------------------------------------------------------------

void PVSelectionList::addTopLevelGroupsToDamageArea(PVDamageArea& area) const
{
  for (const GraphicPtr& graphic : graphicsList_) {
    if (graphic->className() == "PVGroupGraphic")
      area.addDamageRectOfGraphic(graphic->totalBbox(), graphic);
  }
}

platform::Point PVSelectionList::centerOfSelectedObjects() const
{
  return rectCenter(bbox());
}

PVGraphicEnumerator PVSelectionList::dateOrderedEnumerator() const
{
  return PVGraphicEnumerator(sortedByDate(graphicsList_));
}

const std::vector<std::size_t>& PVSelectionList::dateOrderPlaces() const
{
  if (dateOrderGeneration_ != listGeneration()) {
    dateOrderPlaces_ = dateOrder(graphicsList_);
    dateOrderGeneration_ = listGeneration();
  }
  return dateOrderPlaces_;
}

void PVSelectionList::visitInDateOrder(const std::function<bool(const PVGraphic&)>& visit) const
{
  const std::vector<std::size_t>& places = dateOrderPlaces();
  for (std::size_t i = 0; i < graphicsList_.size(); ++i) {
    const std::size_t place = places.empty() ? i : places[i];
    if (!visit(*graphicsList_[place]))
      return;
  }
}

PVGraphicEnumerator PVSelectionList::dateOrderedFlatListEnumerator() const
{
  return PVGraphicEnumerator(sortedByDate(flatList(true)));
}

void PVSelectionList::restorePostsNotificationsAndPostImmediate()
{
  setPostsNotifications(true);
  postChanged();
}
