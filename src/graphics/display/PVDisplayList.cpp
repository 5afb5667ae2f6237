/*
 * Keeps an ordered array of graphics in step with what is derived from it: three cached union
 * boxes, a change counter and an optional spatial index. Methods that add, insert, remove or clear
 * graphics change the array, call listChanged(), grow, reset or mark the boxes, and tell the
 * index. Drawing, picking and snapping get their graphics from the forEachCandidate walkers, which
 * use the index when it answers and the whole array otherwise, so visitors still apply their own
 * tests. Image making walks the array directly with selected flags cleared, and reading a property
 * list feeds addGraphic().
 */
#include "graphics/display/PVDisplayList.h"
#include "graphics/kinds/GraphicKeys.h"

#include "graphics/paint/PVColorwayManager.h"
#include "graphics/display/PVDisplayListView.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/kinds/PVGraphicClassLoader.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVPictureConversionBatch.h"
#include "graphics/services/PVSettingsHub.h"

#include "geometry/VectorFunctions.h"

#include "graphics/paint/ColorAdditions.h"

#include "platform/values/AffineTransform.h"
#include "platform/color/RenderingIntent.h"
#include "platform/plist/PlistTreeWriter.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace {

// How far around its box a list answers a text pick, in screen pixels.
constexpr double kTextPickSlop = 10;
// Drag images are 10 % larger than the list's box: half of it on each side.
constexpr double kDragImageEnlargement = 1.1;
// This and the enlargement have to change together, since 1 + 2 × 0.05 = 1.1. Otherwise the list's
// box would no longer sit centred in the drag image.
constexpr double kDragImageMargin = 0.05;

// Compares the class name rather than casting, so a graphic of a derived class with its own name
// does not count.
bool isExactly(const PVGraphic& graphic, std::string_view className)
{
  return graphic.className() == className;
}

// Whether a graphic takes part, given the two switches every pass reads.
bool passesSwitches(const PVGraphic& graphic, bool showGuidelines, bool selectedOnly)
{
  if (!showGuidelines && graphic.isGuideline())
    return false;
  return !selectedOnly || graphic.isSelected();
}

// Clears a graphic's selected flag for the life of the scope.
class UnselectedForDrawing {
public:
  // The flag is remembered first, so that a graphic which was not selected is left untouched both
  // here and in the destructor.
  explicit UnselectedForDrawing(PVGraphic& graphic) : graphic_(graphic), wasSelected_(graphic.isSelected())
  {
    if (wasSelected_)
      graphic_.setSelected(false);
  }
  // Runs on every way out of the scope, an exception from the drawing included, so a graphic
  // cannot stay deselected after an image was made.
  ~UnselectedForDrawing()
  {
    if (wasSelected_)
      graphic_.setSelected(true);
  }
  // A copy would restore the same flag a second time, at the end of its own life.
  UnselectedForDrawing(const UnselectedForDrawing&) = delete;
  UnselectedForDrawing& operator=(const UnselectedForDrawing&) = delete;

private:
  PVGraphic& graphic_;
  bool wasSelected_;
};

}  // namespace

bool boxesMeet(const platform::Rect& a, const platform::Rect& b)
{
  // The comparisons include equality. A box from y = 5 to y = 5 meets one from 0 to 5, while a
  // strict test would drop flat boxes lying on an edge.
  return a.minX() <= b.maxX() && b.minX() <= a.maxX() && a.minY() <= b.maxY() && b.minY() <= a.maxY();
}

PVDisplayList::~PVDisplayList()
{
  // Graphics are shared pointers and may outlive the list, so a back pointer to it must not
  // remain. The owner test spares graphics that another owner has taken over since.
  for (const GraphicPtr& graphic : graphicsList_) {
    if (graphic->owner() == this)
      graphic->setOwner(nullptr);
  }
}

// --- Boxes ---------------------------------------------------------------------------------

void PVDisplayList::Boxes::add(const PVGraphic& graphic)
{
  bbox = platform::unionRect(bbox, graphic.bbox());
  totalBbox = platform::unionRect(totalBbox, graphic.totalBbox());
  pathBbox = platform::unionRect(pathBbox, graphic.pathBbox());
}

void PVDisplayList::setZeroBoxes()
{
  boxes_ = Boxes();
}

void PVDisplayList::unionBoxesWith(const PVGraphic& graphic)
{
  boxes_.add(graphic);
}

void PVDisplayList::setBboxDirty()
{
  // Nothing is computed here: the next read of a box pays for the walk, so many changes in a row
  // cost one recomputation.
  bboxDirty_ = true;
  if (index_)
    index_->checkAllBoxes();
}

void PVDisplayList::setBboxDirtyWithBoxes(const Boxes& boxes)
{
  // The order matters: setBboxDirty() raises the flag and alerts the index, and only then are the
  // given boxes stored and the flag lowered. With the call last, the boxes would be thrown away on
  // the next read.
  setBboxDirty();
  boxes_ = boxes;
  bboxDirty_ = false;
}

void PVDisplayList::graphicBoundsChanged(const PVGraphic& graphic)
{
  // The union has to be rebuilt because the graphic may have shrunk, but the index hears about
  // this one graphic only, where setBboxDirty() makes it check them all.
  bboxDirty_ = true;
  if (index_)
    index_->graphicBoundsChanged(graphicsList_, graphic);
}

void PVDisplayList::enableSpatialIndex()
{
  // A second call keeps the index already there. A new one starts without the graphics in the
  // list, and queries hand it graphicsList_ when they ask.
  if (!index_)
    index_ = std::make_unique<PVDisplayListIndex>();
}

template <class Visit>
void PVDisplayList::forEachCandidatePositionMeeting(const platform::Rect& rect, Visit&& visit) const
{
  // The positions are a copy: a graphic may report a change of its boxes
  // while it is visited, which can let the index go.
  std::vector<std::uint32_t> positions;
  // The index may decline to answer, and then every graphic is visited whether its box meets the
  // rectangle or not. Visitors that depend on the box must test it themselves.
  if (!index_ || !index_->positionsMeeting(graphicsList_, rect, positions)) {
    for (std::size_t position = 0; position < graphicsList_.size(); ++position)
      visit(position, *graphicsList_[position]);
    return;
  }
  for (std::uint32_t position : positions) {
    // The visitor may have shortened the list since the positions were copied, so each one is
    // checked again before use.
    if (position < graphicsList_.size())
      visit(position, *graphicsList_[position]);
  }
}

template <class Visit>
void PVDisplayList::forEachCandidateMeeting(const platform::Rect& rect, Visit&& visit) const
{
  forEachCandidatePositionMeeting(rect, [&visit](std::size_t, PVGraphic& graphic) { visit(graphic); });
}

void PVDisplayList::resetBbox()
{
  // Starting from zero boxes is what lets the unions shrink, and it discards anything that
  // additions merged into outdated boxes while the flag was up.
  setZeroBoxes();
  for (const GraphicPtr& graphic : graphicsList_)
    unionBoxesWith(*graphic);
  bboxDirty_ = false;
}

platform::Rect PVDisplayList::bbox() const
{
  // A read is const for callers but may refresh the cache. One refresh rebuilds all three boxes,
  // so reading the other two afterwards costs nothing more.
  if (bboxDirty_)
    const_cast<PVDisplayList*>(this)->resetBbox();
  return boxes_.bbox;
}

platform::Rect PVDisplayList::totalBbox() const
{
  if (bboxDirty_)
    const_cast<PVDisplayList*>(this)->resetBbox();
  return boxes_.totalBbox;
}

platform::Rect PVDisplayList::pathBbox() const
{
  if (bboxDirty_)
    const_cast<PVDisplayList*>(this)->resetBbox();
  return boxes_.pathBbox;
}

// --- Content -------------------------------------------------------------------------------

void PVDisplayList::addGraphic(GraphicPtr graphic)
{
  if (!graphic)
    return;
  // Ownership moves here: a graphic that another list also holds now names this list as its owner,
  // which is why removal compares owner() before clearing it.
  graphic->setOwner(this);
  unionBoxesWith(*graphic);
  // Called before the push, while size() is still the position the graphic is about to take. The
  // pointer is also still valid here, as the next statement moves it away.
  if (index_)
    index_->graphicAppended(*graphic, graphicsList_.size());
  graphicsList_.push_back(std::move(graphic));
  listChanged();
}

void PVDisplayList::removeGraphic(PVGraphic& graphic)
{
  const std::int64_t position = positionOfGraphic(graphic);
  if (position == kNotFound)
    return;
  if (graphic.owner() == this)
    graphic.setOwner(nullptr);
  graphicsList_.erase(graphicsList_.begin() + position);
  listChanged();
  // A union cannot be reduced by taking one box out, as another graphic may reach the same edge,
  // so the boxes are rebuilt on the next read.
  bboxDirty_ = true;
  if (index_)
    index_->graphicRemoved(static_cast<std::size_t>(position));
}

std::optional<std::vector<std::int64_t>> PVDisplayList::slotsOf(const std::vector<PVGraphic*>& graphics) const
{
  // All or nothing: a single outdated slot makes the whole answer empty, and removeGraphics() then
  // takes its general walk instead of mixing both ways.
  std::vector<std::int64_t> slots;
  slots.reserve(graphics.size());
  for (const PVGraphic* graphic : graphics) {
    const std::optional<std::int64_t> slot = slotOf(*graphic);
    if (!slot)
      return std::nullopt;
    slots.push_back(*slot);
  }
  return slots;
}

std::optional<std::int64_t> PVDisplayList::slotOf(const PVGraphic& graphic) const
{
  // The slot is only a hint. It counts when it lies inside the list and this very graphic stands
  // there, so a slot left over from an earlier order, or from another list, is rejected rather
  // than believed.
  const std::size_t slot = graphic.indexSlot();
  if (slot >= graphicsList_.size() || graphicsList_[slot].get() != &graphic)
    return std::nullopt;
  return static_cast<std::int64_t>(slot);
}

std::vector<std::int64_t> PVDisplayList::removeGraphics(const std::vector<PVGraphic*>& graphics)
{
  // Where the spatial index last saw each is checked first: then only the
  // graphics above the lowest one taken move, with no lookup for each.
  std::optional<std::vector<std::int64_t>> slots = slotsOf(graphics);
  // Sorting is done on a copy because the answer must keep the order in which the caller named the
  // graphics.
  std::vector<std::int64_t> sorted = slots ? *slots : std::vector<std::int64_t>();
  std::ranges::sort(sorted);
  // A graphic named twice is taken once: that is left to the general walk.
  if (!sorted.empty() && std::ranges::adjacent_find(sorted) == sorted.end()) {
    // Owners are cleared before the array is compacted, because overwriting an entry drops the
    // list's reference, which may be the last one.
    for (PVGraphic* graphic : graphics)
      if (graphic->owner() == this)
        graphic->setOwner(nullptr);
    // Closes the gaps in one pass. With A B C D E F and slots 1 and 3 taken, kept starts at 1: C
    // moves to 1, E to 2 and F to 3, and the resize to 4 cuts off the emptied tail. A, below the
    // lowest slot, is never touched.
    auto kept = static_cast<std::size_t>(sorted.front());
    std::size_t next = 0;
    for (std::size_t position = kept; position < graphicsList_.size(); ++position) {
      if (next < sorted.size() && sorted[next] == static_cast<std::int64_t>(position)) {
        ++next;
        continue;
      }
      graphicsList_[kept++] = std::move(graphicsList_[position]);
    }
    graphicsList_.resize(kept);
    listChanged();
    bboxDirty_ = true;
    if (index_)
      index_->invalidate();  // the graphics above the first one moved down
    return std::move(*slots);
  }
  // The general walk serves outdated slots, duplicates and an empty request. Each graphic starts
  // as kNotFound, and one that is not in the list keeps that value in the answer.
  std::unordered_map<const PVGraphic*, std::int64_t> positions;
  positions.reserve(graphics.size());
  for (const PVGraphic* graphic : graphics)
    positions.emplace(graphic, kNotFound);
  std::size_t kept = 0;
  for (std::size_t position = 0; position < graphicsList_.size(); ++position) {
    GraphicPtr& graphic = graphicsList_[position];
    // The kNotFound test means that a graphic standing in the list twice loses only its lowest
    // place. The later entry finds a position already recorded and is kept.
    if (const auto found = positions.find(graphic.get()); found != positions.end() && found->second == kNotFound) {
      found->second = static_cast<std::int64_t>(position);
      if (graphic->owner() == this)
        graphic->setOwner(nullptr);
      continue;
    }
    if (kept != position)
      graphicsList_[kept] = std::move(graphic);
    ++kept;
  }
  // Nothing is marked as changed when none of the named graphics was found, so the generation and
  // the cached boxes stay valid.
  const bool removed = kept != graphicsList_.size();
  graphicsList_.resize(kept);
  if (removed) {
    listChanged();
    bboxDirty_ = true;
    if (index_)
      index_->invalidate();  // the graphics above the first one moved down
  }
  std::vector<std::int64_t> answer;
  answer.reserve(graphics.size());
  // Positions are those before the removal, one for each name in the caller's order. A graphic
  // named twice that stood at 2 gives 2 both times.
  for (const PVGraphic* graphic : graphics)
    answer.push_back(positions.at(graphic));
  return answer;
}

void PVDisplayList::insertGraphicsAtPositions(std::vector<std::pair<std::int64_t, GraphicPtr>> placed)
{
  // Null entries go first, since the merge below dereferences each graphic.
  std::erase_if(placed, [](const auto& entry) { return !entry.second; });
  if (placed.empty())
    return;
  // Positions are those of the finished list, so they have to be met in ascending order. The
  // stable sort keeps entries with the same position in the order given.
  std::ranges::stable_sort(placed, {}, &std::pair<std::int64_t, GraphicPtr>::first);
  // Merged into a new array: each lands where it stood among those before
  // it, as inserting them lowest first would put them.
  std::vector<GraphicPtr> merged;
  merged.reserve(graphicsList_.size() + placed.size());
  std::size_t from = 0;
  // Existing graphics are moved over until the target is reached. With A B C and X for 1, Y for 3,
  // the merge takes A, X, B, Y, and the loop below adds C, which leaves X at 1 and Y at 3. A
  // position past the end lands on top and a negative one at the bottom.
  for (auto& [position, graphic] : placed) {
    const auto target = static_cast<std::size_t>(std::max<std::int64_t>(position, 0));
    while (merged.size() < target && from < graphicsList_.size())
      merged.push_back(std::move(graphicsList_[from++]));
    graphic->setOwner(this);
    unionBoxesWith(*graphic);
    merged.push_back(std::move(graphic));
  }
  while (from < graphicsList_.size())
    merged.push_back(std::move(graphicsList_[from++]));
  graphicsList_ = std::move(merged);
  listChanged();
  if (index_)
    index_->invalidate();
}

void PVDisplayList::clearList()
{
  for (const GraphicPtr& graphic : graphicsList_) {
    // Done for every graphic whoever owns it, whereas the owner is cleared only where it is this
    // list.
    graphic->setSelected(false);
    if (graphic->owner() == this)
      graphic->setOwner(nullptr);
  }
  graphicsList_.clear();
  listChanged();
  // The boxes of an empty list are known to be zero, so they are set at once and marked current
  // instead of being left to a recomputation.
  setZeroBoxes();
  bboxDirty_ = false;
  if (index_)
    index_->invalidate();
}

void PVDisplayList::insertGraphic(GraphicPtr graphic, std::int64_t position)
{
  if (!graphic)
    return;
  // Clamping to count() rather than count() - 1 keeps the place above the last graphic reachable,
  // and makes the iterator arithmetic below valid for an empty list.
  position = std::clamp<std::int64_t>(position, 0, count());
  graphic->setOwner(this);
  unionBoxesWith(*graphic);
  if (index_) {
    // On top it is an addition; anywhere else every graphic above moves.
    if (position == count())
      index_->graphicAppended(*graphic, graphicsList_.size());
    else
      index_->invalidate();
  }
  graphicsList_.insert(graphicsList_.begin() + position, std::move(graphic));
  listChanged();
}

std::int64_t PVDisplayList::positionOfGraphic(const PVGraphic& graphic) const
{
  // Where the spatial index last saw it is checked first: replacing graphics
  // one by one in a long layer would otherwise search it for each.
  if (const std::size_t slot = graphic.indexSlot(); slot < graphicsList_.size() && graphicsList_[slot].get() == &graphic)
    return static_cast<std::int64_t>(slot);
  return positionIn(graphicsList_, graphic);
}

PVDisplayList::GraphicPtr PVDisplayList::lastObject() const
{
  return graphicsList_.empty() ? nullptr : graphicsList_.back();
}

std::vector<PVDisplayList::GraphicPtr> PVDisplayList::getUnlockedGraphics() const
{
  std::vector<GraphicPtr> unlocked;
  for (const GraphicPtr& graphic : graphicsList_) {
    if (!graphic->lockedOrLayerIsLocked())
      unlocked.push_back(graphic);
  }
  return unlocked;
}

PVGraphicEnumerator PVDisplayList::objectEnumerator() const
{
  return PVGraphicEnumerator(graphicsList_);
}

PVGraphicEnumerator PVDisplayList::reverseObjectEnumerator() const
{
  // Enumerates a reversed copy of the pointers, so later changes of the list do not show in it.
  return PVGraphicEnumerator(std::vector<GraphicPtr>(graphicsList_.rbegin(), graphicsList_.rend()));
}

std::int64_t PVDisplayList::primitiveCount() const
{
  std::int64_t total = 0;
  for (const GraphicPtr& graphic : graphicsList_)
    total += graphic->primitiveCount();
  return total;
}

// --- Questions -----------------------------------------------------------------------------

bool PVDisplayList::hasUnlockedGroupGraphics() const
{
  // Only the graphic's own lock is looked at here, not its layer's, unlike the flat-list question
  // below.
  return std::ranges::any_of(graphicsList_, [](const GraphicPtr& g) {
    return isExactly(*g, "PVGroupGraphic") && !g->isLocked();
  });
}

bool PVDisplayList::flatListHasUnlockedTextGroupGraphics() const
{
  return std::ranges::any_of(flatList(false), [](const GraphicPtr& g) {
    return isExactly(*g, "PVTextGroupGraphic") && !g->lockedOrLayerIsLocked();
  });
}

bool PVDisplayList::hasLockedGraphics() const
{
  return std::ranges::any_of(graphicsList_, [](const GraphicPtr& g) { return g->isLocked(); });
}

bool PVDisplayList::hasGraphic(const PVGraphic& graphic) const
{
  return positionOfGraphic(graphic) != kNotFound;
}

std::int64_t PVDisplayList::topLevelUnlockedCount() const
{
  // Counts by the graphic's own lock alone. On a locked layer this can therefore differ from the
  // size of getUnlockedGraphics(), which also heeds the layer.
  return std::ranges::count_if(graphicsList_, [](const GraphicPtr& g) { return !g->isLocked(); });
}

std::int64_t PVDisplayList::topLevelUnlockedPathCount() const
{
  return std::ranges::count_if(graphicsList_,
                               [](const GraphicPtr& g) { return !g->lockedOrLayerIsLocked() && g->isPath(); });
}

std::int64_t PVDisplayList::flatListUnlockedPathCount() const
{
  return std::ranges::count_if(flatList(true),
                               [](const GraphicPtr& g) { return !g->lockedOrLayerIsLocked() && g->isPath(); });
}

std::int64_t PVDisplayList::flatListUnparsedPDFCount() const
{
  return std::ranges::count_if(flatList(true), [](const GraphicPtr& g) { return g->hasPDFData(); });
}

PVDisplayList::GraphicPtr PVDisplayList::isPointInTextRectangle(platform::Point point) const
{
  // Turns the slop from screen pixels into model units: with a pixel width of 0.5 the box is
  // widened by 5 units. A point outside it is turned away without asking a single graphic.
  const double slop = kTextPickSlop * PVSettingsHub::shared().currentMainViewPixelWidth();
  if (!platform::pointInRect(point, outsetRectCopy(bbox(), slop)))
    return nullptr;
  const bool showGuidelines = PVDisplayListView::activeViewShowsGuidelines();
  // Walks from the top of the list down, so the first text found is the frontmost.
  for (auto it = graphicsList_.rbegin(); it != graphicsList_.rend(); ++it) {
    if (!showGuidelines && (*it)->isGuideline())
      continue;
    if (GraphicPtr text = textAtPointIn(*it, point))
      return text;
  }
  return nullptr;
}

PVDisplayList::GraphicPtr PVDisplayList::textAtPointIn(const GraphicPtr& graphic, platform::Point point)
{
  // The graphic itself is asked before its members, so a group that reports a hit is returned as a
  // whole.
  if (graphic->isPointInTextRectangle(point))
    return graphic;
  // A text inside a group is edited in its group.
  const auto* group = dynamic_cast<const PVGroupGraphic*>(graphic.get());
  // A group that is convertible to outlines is not opened, so its members are never returned from
  // here.
  if (!group || graphic->convertibleToOutlines())
    return nullptr;
  const auto& members = group->graphics();
  for (auto it = members.rbegin(); it != members.rend(); ++it)
    if (GraphicPtr text = textAtPointIn(*it, point))
      return text;
  return nullptr;
}

PVListColorsType PVDisplayList::getColorsInListTypeFillColor(std::optional<platform::Color>& fill,
                                                             std::optional<platform::Color>& stroke) const
{
  // Each reference is the first colour found. A graphic without a fill or stroke leaves it unset
  // for the next one and never counts as a difference: fills of red, none and red with no strokes
  // give PVListColorsFillOnly.
  std::optional<platform::Color> referenceFill;
  std::optional<platform::Color> referenceStroke;
  bool fillMixed = false;
  bool strokeMixed = false;
  for (const GraphicPtr& graphic : flatList(true)) {
    // A special fill has no single colour to compare, so it makes the answer mixed whatever the
    // other graphics have.
    if (graphic->hasSpecialFill()) {
      fillMixed = true;
    } else {
      std::optional<platform::Color> color = graphic->fillColor();
      if (!referenceFill)
        referenceFill = color;
      else if (color && !areColorsEqual(*color, *referenceFill))
        fillMixed = true;
    }
    std::optional<platform::Color> color = graphic->strokeColor();
    if (!referenceStroke)
      referenceStroke = color;
    else if (color && !areColorsEqual(*color, *referenceStroke))
      strokeMixed = true;
  }
  // Both colours are handed out even when the answer is mixed. For fills of red and then blue, the
  // caller gets red together with PVListColorsMixed.
  fill = referenceFill;
  stroke = referenceStroke;
  if (fillMixed || strokeMixed)
    return PVListColorsMixed;
  if (referenceFill && referenceStroke)
    return PVListColorsBoth;
  if (referenceFill)
    return PVListColorsFillOnly;
  if (referenceStroke)
    return PVListColorsStrokeOnly;
  return PVListColorsMixed;
}

// --- Colours -------------------------------------------------------------------------------

void PVDisplayList::convertToNonColorway()
{
  for (const GraphicPtr& graphic : graphicsList_)
    graphic->convertToNonColorway();
}

void PVDisplayList::convertToColorwayWithColorwayManager(PVColorwayManager& table)
{
  for (const GraphicPtr& graphic : graphicsList_)
    graphic->convertToColorwayWithColorwayManager(table);
}

void PVDisplayList::matchToColorSpace(const platform::ColorSpacePtr& space)
{
  for (const GraphicPtr& graphic : graphicsList_)
    graphic->matchToColorSpace(space, false);
}

// --- Drawing -------------------------------------------------------------------------------

void PVDisplayList::drawGraphics(platform::GraphicsContext& context, const PVDrawOptions& options,
                                 const platform::Rect& rect)
{
  const bool showGuidelines = PVDisplayListView::activeViewShowsGuidelines();
  // A step that belongs to another list is ignored here, since its position means nothing in this
  // one.
  const PVDrawingStep* step = options.step && options.step->list == this ? options.step : nullptr;
  bool stepReached = false;
  const auto reachStep = [&] {
    stepReached = true;
    if (!step->startsHere && step->reached)
      step->reached();
  };
  // With a step at position 3, a drawing that starts there skips 0 to 2. One that does not start
  // there draws them and calls reached() just before the first candidate from 3 upwards, even if
  // the switches then keep that graphic from being drawn.
  const auto drawAt = [&](std::size_t position, PVGraphic& graphic) {
    if (step && position < step->position) {
      if (step->startsHere)
        return;  // already in the target
    } else if (step && !stepReached) {
      reachStep();
    }
    // A graphic paints nothing outside its total box.
    if (passesSwitches(graphic, showGuidelines, options.selectedOnly) && boxesMeet(graphic.totalBbox(), rect))
      graphic.drawMe(context, options, rect);
  };
  // A plan replaces the search for candidates, yet its graphics still go through drawAt with the
  // same step, switch and box tests. Positions past the end of the list are skipped.
  if (const std::vector<std::uint32_t>* planned = options.plan ? options.plan->positionsFor(this) : nullptr) {
    for (std::uint32_t position : *planned)
      if (position < graphicsList_.size())
        drawAt(position, *graphicsList_[position]);
  } else {
    forEachCandidatePositionMeeting(rect, drawAt);
  }
  // Without a candidate at or above the step the loop never gets to it, so it is reported here,
  // after everything below has been drawn.
  if (step && !stepReached)
    reachStep();
}

std::vector<std::uint32_t> PVDisplayList::positionsShowingIn(const PVDrawOptions& options, const platform::Rect& rect,
                                                             PVPixelCover& cover) const
{
  const bool showGuidelines = PVDisplayListView::activeViewShowsGuidelines();
  const PVDrawingStep* step = options.step && options.step->list == this ? options.step : nullptr;
  bool belowStep = false;
  const auto passStep = [&] {
    // What a drawing keeps at its step must be what lies below it, hidden
    // or not by what lies above.
    belowStep = true;
    cover.clear();
  };
  // Covering works from the front backwards while the walker goes bottom first, so the positions
  // are collected and then read in reverse.
  std::vector<std::uint32_t> candidates;
  forEachCandidatePositionMeeting(rect, [&](std::size_t position, PVGraphic&) {
    candidates.push_back(static_cast<std::uint32_t>(position));
  });
  std::vector<std::uint32_t> showing;
  for (auto it = candidates.rbegin(); it != candidates.rend(); ++it) {
    // Taken once, at the first candidate below the step. With a step at 3 and candidates 1, 2, 4
    // and 5, the cover gathered from 5 and 4 is cleared before 2 is judged.
    if (step && !belowStep && *it < step->position) {
      if (step->startsHere)
        break;  // the drawing leaves out what lies below the step
      passStep();
    }
    const PVGraphic& graphic = *graphicsList_[*it];
    if (!passesSwitches(graphic, showGuidelines, options.selectedOnly))
      continue;
    const platform::Rect box = graphic.totalBbox();
    // The total box must be hidden for a graphic to be left out, while only its opaque interior
    // hides others. Soft or see-through parts thus never remove what lies below them.
    if (!boxesMeet(box, rect) || cover.hides(box))
      continue;
    showing.push_back(*it);
    if (const std::optional<platform::Rect> inside = graphic.opaqueInteriorRect())
      cover.cover(*inside);
  }
  // Reached when all candidates lie above the step or the loop broke off at it. The caller keeps
  // the cover, so it must not leave here with pixels from above the step.
  if (step && !belowStep)
    passStep();
  std::reverse(showing.begin(), showing.end());
  return showing;
}

void PVDisplayList::drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect)
{
  drawGraphics(context, options, rect);
}

void PVDisplayList::objectIDDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                                   const platform::Rect& rect)
{
  const bool showGuidelines = PVDisplayListView::activeViewShowsGuidelines();
  forEachCandidateMeeting(rect, [&](PVGraphic& graphic) {
    if (passesSwitches(graphic, showGuidelines, false) && boxesMeet(graphic.totalBbox(), rect))
      graphic.objectIDDrawMe(context, options, rect);
  });
}

void PVDisplayList::appendObjectIDCandidatesFrontFirst(const platform::Rect& rect, std::vector<PVGraphic*>& out)
{
  const bool showGuidelines = PVDisplayListView::activeViewShowsGuidelines();
  const std::size_t first = out.size();
  forEachCandidateMeeting(rect, [&](PVGraphic& graphic) {
    if (passesSwitches(graphic, showGuidelines, false) && boxesMeet(graphic.totalBbox(), rect))
      out.push_back(&graphic);
  });
  // Only the part appended here is reversed. With P and Q already in the array and A, B, C found
  // bottom first, it ends as P Q C B A.
  std::reverse(out.begin() + static_cast<std::ptrdiff_t>(first), out.end());
}

void PVDisplayList::countElements(ElementCount& count) const
{
  for (const GraphicPtr& graphic : graphicsList_)
    graphic->countElements(count);
}

void PVDisplayList::psDrawMe(PVPSContext& context) const
{
  const bool showGuidelines = PVDisplayListView::activeViewShowsGuidelines();
  // Walks the whole list, as there is no rectangle to choose by: only the two switches leave
  // graphics out.
  for (const GraphicPtr& graphic : graphicsList_) {
    if (passesSwitches(*graphic, showGuidelines, context.selectionOnly))
      graphic->psDrawMe(context);
  }
}

void PVDisplayList::setInterestingPoints(std::vector<std::shared_ptr<PVInterestingPoint>>& points,
                                         const platform::Rect& rect, platform::Size size)
{
  const bool showGuidelines = PVDisplayListView::activeViewShowsGuidelines();
  // Graphics offer only points of theirs inside `rect`, which lie in their
  // boxes: those whose boxes miss it need not be asked.
  forEachCandidateMeeting(rect, [&](PVGraphic& graphic) {
    if (passesSwitches(graphic, showGuidelines, false))
      graphic.setInterestingPoints(points, rect, size);
  });
}

std::size_t PVDisplayList::setAlignmentGuidesRects(std::span<PVAlignmentGuideRect> rects,
                                                   const platform::Rect& rect, std::size_t initialIndex) const
{
  const bool showGuidelines = PVDisplayListView::activeViewShowsGuidelines();
  std::size_t index = initialIndex;
  // A graphic's guide rectangle is its box, which lies in its total box:
  // graphics whose boxes miss `rect` need not be asked.
  forEachCandidateMeeting(rect, [&](const PVGraphic& graphic) {
    // The index advances only when a graphic has written its rectangle, so the table has no gaps.
    // Starting at 4 with three graphics asked and two writing, the answer is 6.
    if (passesSwitches(graphic, showGuidelines, false) && graphic.setAlignmentGuidesRects(rects, index, rect))
      ++index;
  });
  return index;
}

// --- Copies and flat lists ---------------------------------------------------------------------

std::unique_ptr<PVDisplayList> PVDisplayList::deepCopyMe() const
{
  auto copy = std::make_unique<PVDisplayList>();
  for (const GraphicPtr& graphic : graphicsList_)
    copy->addGraphic(graphic->copyMe());
  // The boxes are taken from this list instead of those the additions built up. Reading them here
  // also refreshes this list's cache when it was out of date.
  copy->boxes_ = Boxes{bbox(), totalBbox(), pathBbox()};
  return copy;
}

std::vector<PVDisplayList::GraphicPtr> PVDisplayList::flatList(bool flattenText) const
{
  std::vector<GraphicPtr> flat;
  flat.reserve(graphicsList_.size());
  // Each graphic adds itself, which lets a group put its members in its place. The order of the
  // list carries over to the flat one.
  for (const GraphicPtr& graphic : graphicsList_)
    graphic->addSelfToFlatListArray(flat, flattenText);
  return flat;
}

// --- Images --------------------------------------------------------------------------------

void PVDisplayList::drawUnselected(platform::GraphicsContext& context, const PVDrawOptions& options,
                                   const platform::Rect& rect, bool showGuidelines, bool showLocked) const
{
  for (const GraphicPtr& graphic : graphicsList_) {
    if (!showGuidelines && graphic->isGuideline())
      continue;
    if (!showLocked && graphic->lockedOrLayerIsLocked())
      continue;
    // Lives for one turn of the loop, so each graphic has its flag back before the next is drawn.
    // The graphics are drawn directly, so neither a plan nor the selected-only switch is consulted
    // for this list.
    UnselectedForDrawing unselected(*graphic);
    graphic->drawMe(context, options, rect);
  }
}

std::optional<PVListDragImage> PVDisplayList::screenResImageForSelectionInView(const PVDisplayListView& view,
                                                                               const PVDrawOptions& options) const
{
  return dragImage(view, options, false, true);
}

std::optional<PVListDragImage> PVDisplayList::screenResImageForSelectionInView(const PVDisplayListView& view,
                                                                               const PVDrawOptions& options,
                                                                               bool showLocked) const
{
  return dragImage(view, options, true, showLocked);
}

std::optional<PVListDragImage> PVDisplayList::dragImage(const PVDisplayListView& view, const PVDrawOptions& options,
                                                        bool limitSize, bool showLocked) const
{
  const platform::Rect box = totalBbox();
  // Written as a negated comparison so that a side that is not a number is refused along with zero
  // and negative ones.
  if (graphicsList_.empty() || !(box.width() > 0) || !(box.height() > 0))
    return std::nullopt;

  PVListDragImage result;
  result.marginOffset = {box.width() * kDragImageMargin, box.height() * kDragImageMargin};
  platform::Size size = view.convertSizeToWindow(box.size);
  size.width *= kDragImageEnlargement;
  size.height *= kDragImageEnlargement;
  if (limitSize) {
    // A whole divisor is chosen. A 2000 by 500 window size grows to 2200 by 550, 2200 / 900 rounds
    // up to 3, and the image becomes about 733 by 183.
    const double largest = std::max(size.width, size.height);
    if (largest > kMaxDragImageSide) {
      result.imageScale = std::ceil(largest / kMaxDragImageSide);
      size.width /= result.imageScale;
      size.height /= result.imageScale;
    }
  }

  // Pixels per model unit. A screen DPI of 144 at magnification 1.5 gives 3, and an image scale of
  // 3 brings it back to 1, so the drawing shrinks by the same factor as the image size.
  const double scale =
      PVSettingsHub::shared().screenDPI() * view.magnification() / 72 / result.imageScale;
  // The origin lies one margin outside the box. A box 200 wide starting at 100 has a margin of 10,
  // so the image covers 90 to 310, which is 220 or 1.1 times the width.
  const platform::Point origin{box.minX() - result.marginOffset.x, box.minY() - result.marginOffset.y};
  if (PVColorwayManager* table = view.colorwayManager())
    table->setCurrentColorway(view.currentColorway());

  std::optional<platform::Image> image = platform::Image::withPixelSize(
      size, platform::ColorSpace::deviceRGB(), platform::RenderingIntent::Default, true,
      [&](platform::GraphicsContext& context) {
        context.saveGraphicsState();
        context.concatTransform(platform::AffineTransform::scaling(scale, scale));
        context.concatTransform(platform::AffineTransform::translation(-origin.x, -origin.y));
        drawUnselected(context, options, box, true, showLocked);
        context.restoreGraphicsState();
      });
  if (!image)
    return std::nullopt;
  // The image keeps the unrounded size; its bitmap covers it in whole pixels.
  image->setSize(size);
  result.image = std::move(*image);
  return result;
}

std::optional<platform::Image> PVDisplayList::imageOfListAtFixedSize(
    platform::Size pixelSize, double safetyFactor, const std::optional<platform::Color>& backgroundColor,
    bool showGuidelines, bool showLocked, const PVDrawOptions& options, const std::optional<platform::Rect>& useBbox,
    bool needsAlpha, const platform::ColorSpacePtr& space) const
{
  // An explicit box wins over both of the list's own. Leaving out the total box when shadows are
  // suppressed keeps room from being reserved for what will not be drawn.
  platform::Rect box = useBbox ? *useBbox : (options.suppressShadows ? bbox() : totalBbox());
  box = rectScaledAboutCenter(box, safetyFactor);
  if (graphicsList_.empty() || !(pixelSize.width > 0) || !(pixelSize.height > 0) || !(box.width() > 0) ||
      !(box.height() > 0))
    return std::nullopt;

  // The tighter side decides the scale, so the whole box fits undistorted. A box of 200 by 100 in
  // 100 by 100 pixels has ratios 2 and 1, hence s = 0.5, and the centring is 0 by 50 model units,
  // or 25 pixels above and below.
  const double s = 1 / std::max(box.width() / pixelSize.width, box.height() / pixelSize.height);
  const platform::Point centring{(pixelSize.width / s - box.width()) / 2, (pixelSize.height / s - box.height()) / 2};
  const auto intent = platform::renderingIntentFromInteger(PVSettingsHub::shared().renderingIntent())
                          .value_or(platform::RenderingIntent::Default);

  std::optional<platform::Image> image =
      platform::Image::withPixelSize(pixelSize, space, intent, needsAlpha, [&](platform::GraphicsContext& context) {
        context.saveGraphicsState();
        // The background is filled before any transform is applied, so that its rectangle is in
        // pixels and covers the whole image, the strips beside the box included.
        context.setFillColor(backgroundColor.value_or(platform::Color::clear()));
        context.fillRect(platform::Rect(0, 0, pixelSize.width, pixelSize.height));
        context.concatTransform(platform::AffineTransform::scaling(s, s));
        // Added after the scaling, so the offsets count in model units. It brings the box's corner
        // to the origin and then in by the centring.
        context.concatTransform(
            platform::AffineTransform::translation(centring.x - box.minX(), centring.y - box.minY()));
        drawUnselected(context, options, box, showGuidelines, showLocked);
        context.restoreGraphicsState();
      });
  return image;
}

// --- Property list ---------------------------------------------------------------------------

platform::PlistDictionary PVDisplayList::propertyListRepresentation(PVContextInfo& context) const
{
  // Goes through the virtual propertyListEntries(), so an override in a derived list shapes the
  // dictionary built here as well as what is saved.
  return platform::PlistTreeWriter::dictionary(
      [&](platform::PlistWriter& out) { return propertyListEntries(out, context); });
}

platform::PlistRefDictionary PVDisplayList::propertyListEntries(platform::PlistWriter& out,
                                                                PVContextInfo& context) const
{
  std::vector<platform::PlistRef> entries;
  entries.reserve(graphicsList_.size());
  for (const GraphicPtr& graphic : graphicsList_) {
    // Once the writer has failed, no further graphic's dictionary is built.
    if (out.failed())
      break;
    entries.push_back(out.write(graphic->propertyListRepresentation(context)));
  }
  platform::PlistRefDictionary dict;
  dict[kGraphicsCountKey] = out.write(count());
  dict[kGraphicsEntriesKey] = out.writeArray(entries);
  return dict;
}

void PVDisplayList::readGraphicsFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                               PVContextInfo& context)
{
  readGraphicsFromPropertyListRepresentation(dict, platform::PlistNode(dict.value(kGraphicsEntriesKey)), context);
}

void PVDisplayList::readGraphicsFromPropertyListRepresentation(const platform::PlistDictionary& dict,
                                                               const platform::PlistNode& entries,
                                                               PVContextInfo& context)
{
  // A missing or negative count becomes 0, so nothing is read, and the conversion to an unsigned
  // number below cannot turn it into a huge one.
  const std::int64_t storedCount = std::max<std::int64_t>(dict.integer(kGraphicsCountKey).value_or(0), 0);
  const std::size_t available = entries.count();
  if (static_cast<std::uint64_t>(storedCount) > available)
    context.reportProblem("A list of graphics claims more graphics than it holds; the missing ones were skipped.");
  // The smaller number wins. A count of 5 with 3 entries reads 3 and reports a problem, while a
  // count of 2 with 3 entries reads 2 and reports nothing. It also bounds the reservation by what
  // is really stored.
  const std::size_t toRead = std::min<std::size_t>(static_cast<std::size_t>(storedCount), available);
  // Sized once: a list grown by doubling holds up to twice its graphics.
  graphicsList_.reserve(graphicsList_.size() + toRead);
  // The list's EPS pictures are converted together once all are read.
  PVPictureConversionBatch pictures(context);
  for (std::size_t i = 0; i < toRead; ++i) {
    // Lives for one entry, so a problem met while loading is filed under that graphic, numbered
    // from 1.
    platform::ProblemReport::Place inGraphic(context.problems, "graphic", i + 1);
    GraphicPtr graphic = entries.element(i).read(
        [&](const platform::PlistValue& entry) { return PVGraphicClassLoader::loadGraphic(entry, context); });
    // An entry that gives no graphic is passed over and the ones after it close up, so a graphic's
    // position in the list can be lower than its place in the stored array.
    if (graphic)
      addGraphic(std::move(graphic));
  }
}

std::unique_ptr<PVDisplayList> PVDisplayList::loadDisplayListFromPropertyListRepresentation(
    const platform::PlistDictionary& dict, PVContextInfo& context)
{
  auto list = std::make_unique<PVDisplayList>();
  list->readGraphicsFromPropertyListRepresentation(dict, context);
  return list;
}
