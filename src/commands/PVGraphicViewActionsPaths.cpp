// Path operations of PVGraphicViewActions: the cookie cutter, close path and
// join paths.

#include "commands/PVGraphicViewActions.h"

#include "commands/PVCommandStep.h"
#include "commands/PVPathJoiner.h"

#include "model/PVSelectionList.h"

#include "graphics/kinds/PVGraphicOwner.h"
#include "graphics/kinds/PVPathGraphic.h"

#include "geometry/PathOffsetting.h"
#include "geometry/VectorFunctions.h"

#include <algorithm>
#include <utility>

using platform::BezierPath;

namespace {

// Keeping what lies outside a cutter clips with the cutter's outline cut
// out of a rectangle this many times the selection's size: far larger than
// anything the clip has to keep.
constexpr double kKeepOutsideScale = 100;

// The clip path that keeps the inside of `outline`, or with `outside` set
// the rest of `area`. The outline runs clockwise and the rectangle
// counter-clockwise, so where they overlap the winding numbers cancel and
// the non-zero rule leaves a hole, whichever way the cutter was drawn.
BezierPath cookieCutterClip(const BezierPath& outline, bool outside, const platform::Rect& area)
{
  BezierPath clip = bezierPathOrientation(outline) == kCounterClockwise ? outline.reversed() : outline;
  if (outside)
    clip.appendRect(rectScaledAboutCenter(area, kKeepOutsideScale));
  return clip;
}

void setClosedPath(PVGraphic& graphic, const BezierPath& path, bool closed)
{
  // The flag first: the box worked out for the new path depends on it
  // (an open path's box holds its arrowheads).
  graphic.setClosed(closed);
  graphic.setPath(path);
  graphic.setOwnerBboxDirty();
}

// Only path graphics have ends to join; other graphics that answer isPath
// (an object-brush stroke whose motif holds a path) stay as they are.
bool isJoinCandidate(const PVGraphic& graphic)
{
  return graphic.isPath() && !graphic.isClosed() && !graphic.lockedOrLayerIsLocked() &&
         dynamic_cast<const PVPathGraphic*>(&graphic) && graphic.getPath();
}

// A new path graphic along `chain`, painted like `model` but unfilled.
std::shared_ptr<PVPathGraphic> joinedGraphic(const PVGraphic& model, const PVPathJoiner::Chain& chain)
{
  PVPathGraphic::Attributes a;
  a.path = chain.path;
  a.strokeColor = model.strokeColor();
  a.isClosed = chain.closed;
  a.lineWidth = model.maxLineWidth();
  a.lineCapStyle = static_cast<std::uint64_t>(chain.path.lineCapStyle());
  a.lineJoinStyle = static_cast<std::uint64_t>(chain.path.lineJoinStyle());
  a.startArrowName = model.startArrowName();
  a.endArrowName = model.endArrowName();
  a.lineDashName = model.lineDashName();
  a.softEdges = model.softEdges();
  if (const PVShadow* shadow = model.shadow())
    a.shadow = shadow->unscaledShadow();
  a.blendMode = model.blendMode();
  a.alpha = model.alpha();
  a.isNonColorway = model.isNonColorway();
  return PVPathGraphic::make(a);
}

// Joins the candidates whose ends meet inside `step`: the new paths go in,
// the joined sources leave the selection and the design.
void recordJoin(PVCommandStep& step, PVSelectionList& list, const std::vector<std::shared_ptr<PVGraphic>>& candidates,
                std::vector<BezierPath> paths, PVDamageArea& area)
{
  // Undo brings the sources back and takes the joined paths out with the
  // list silent, and tells the list's observers once at the end.
  PVSelectionList* selection = &list;
  step.record([selection] { selection->restorePostsNotificationsAndPostImmediate(); },
              [selection] { selection->setPostsNotifications(false); });

  std::vector<std::size_t> joined;
  for (const PVPathJoiner::Chain& chain : PVPathJoiner(std::move(paths)).join()) {
    const std::shared_ptr<PVGraphic>& first = candidates[chain.members.front()];
    PVGraphicOwner* owner = first->owner();
    if (!owner)
      continue;
    const std::shared_ptr<PVGraphic> result = joinedGraphic(*first, chain);
    // Just below the chain's first path: once that is gone, the result
    // stands where it stood.
    owner->insertGraphic(result, owner->positionOfGraphic(*first));
    // The result may reach beyond its sources: arrowheads now sit at other
    // ends, a closed outline gets a corner where it meets itself.
    area.addDamageRect(result->totalBbox());
    step.record([result] { result->deleteMe(); }, [result] { result->undeleteMe(); });
    joined.insert(joined.end(), chain.members.begin(), chain.members.end());
  }

  std::ranges::sort(joined);
  std::vector<std::shared_ptr<PVGraphic>> sources;
  sources.reserve(joined.size());
  for (std::size_t index : joined)
    sources.push_back(candidates[index]);
  // One rebuild of the selection for all of them.
  list.removeAllGraphicsInArray(sources);
  for (const std::shared_ptr<PVGraphic>& source : sources) {
    source->deleteMe();
    step.record([source] { source->undeleteMe(); }, [source] { source->deleteMe(); });
  }

  step.record([selection] { selection->setPostsNotifications(false); },
              [selection] { selection->restorePostsNotificationsAndPostImmediate(); });
}

}  // namespace

// --- Cookie cutter -------------------------------------------------------------------------------

void PVGraphicViewActions::cookieCutSelectedWith(const GraphicPtr& cutter, bool keepInside)
{
  const BezierPath* outline = cutter ? cutter->getPath() : nullptr;
  if (!outline || !hasSelection())
    return;
  PVSelectionList* list = selectionList_;
  const BezierPath clip = cookieCutterClip(*outline, !keepInside, list->bbox());
  auto area = PVDamageArea::damageArea();
  {
    PVCommandStep step(*undoer(), area, "Cookie Cut");
    // A cutter inside a selected group clips its group, the cutter with it:
    // only the cutter itself is left out.
    for (const GraphicPtr& graphic : list->graphics()) {
      if (graphic == cutter || graphic->lockedOrLayerIsLocked())
        continue;
      area->addDamageRect(graphic->totalBbox());
      graphic->addClip(clip);
      graphic->setOwnerBboxDirty();
      area->addDamageRect(graphic->totalBbox());
      step.record(
          [graphic] {
            graphic->removeLastClip();
            graphic->setOwnerBboxDirty();
          },
          [graphic, clip] {
            graphic->addClip(clip);
            graphic->setOwnerBboxDirty();
          });
    }
    step.record([list] { list->setBboxDirty(); }, [list] { list->setBboxDirty(); });
  }
  list->setBboxDirty();
  postSelectionBboxChanged();
  postDesignChanged(area);
}

// --- Close path ---------------------------------------------------------------------------------

void PVGraphicViewActions::closePathSelectedObjects()
{
  if (!hasSelection())
    return;
  auto area = PVDamageArea::damageArea();
  {
    PVCommandStep step(*undoer(), area, "Close Path");
    // A selected group is outlined by its box, which its members' new
    // corners may widen: its outline is redrawn where it was and where it goes.
    selectionList_->addTopLevelGroupsToDamageArea(*area);
    for (const GraphicPtr& graphic : selectionList_->flatList(true)) {
      const BezierPath* path = graphic->getPath();
      if (!path || !graphic->isPath() || graphic->isClosed() || graphic->lockedOrLayerIsLocked())
        continue;
      const BezierPath before = *path;
      BezierPath closed = before;
      closed.closePath();
      area->addDamageRect(graphic->totalBbox());
      setClosedPath(*graphic, closed, true);
      area->addDamageRect(graphic->totalBbox());
      step.record([graphic, before] { setClosedPath(*graphic, before, false); },
                  [graphic, closed] { setClosedPath(*graphic, closed, true); });
    }
    selectionList_->addTopLevelGroupsToDamageArea(*area);
    // New corners may reach beyond the selection's cached box.
    PVSelectionList* list = selectionList_;
    step.record([list] { list->setBboxDirty(); }, [list] { list->setBboxDirty(); });
  }
  selectionList_->setBboxDirty();
  postDesignChanged(area);
}

// --- Join paths ---------------------------------------------------------------------------------

void PVGraphicViewActions::joinSelectedPaths()
{
  if (!selectionList_ || selectionList_->count() < 2 || !undoer())
    return;
  PVSelectionList* list = selectionList_;
  if (list->layersInSelection().size() > 1) {
    objectsFromDifferentLayersAlert();
    return;
  }
  list->setPostsNotifications(false);
  auto area = PVDamageArea::damageArea();
  std::vector<GraphicPtr> candidates;
  std::vector<BezierPath> paths;
  for (const GraphicPtr& graphic : list->graphics()) {
    if (!isJoinCandidate(*graphic))
      continue;
    area->addDamageRect(graphic->totalBbox());
    candidates.push_back(graphic);
    paths.push_back(*graphic->getPath());
  }
  if (candidates.size() >= 2) {
    {
      PVCommandStep step(*undoer(), area, "Join Paths");
      recordJoin(step, *list, candidates, std::move(paths), *area);
    }
    postDesignChanged(area);
  }
  // Observers hear of the selection once, also when nothing was joined.
  list->restorePostsNotificationsAndPostImmediate();
}
