#include "commands/PVApplyBrushRuns.h"

#include "commands/PVCommandStep.h"
#include "commands/PVGraphicViewActions.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/view/PVGraphicView.h"

#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVBrushApplicator.h"
#include "graphics/display/PVDisplayList.h"
#include "graphics/kinds/PVGraphicEnumerator.h"
#include "graphics/kinds/PVGraphicOwner.h"
#include "graphics/paint/PVShadow.h"
#include "graphics/services/PVSettingsHub.h"

#include <algorithm>
#include <utility>

namespace {

// A text object's glyph outlines pair with its characters: a stroke in a
// glyph's place would be lost at the next edit of the text.
bool heldByTextGroup(const PVGraphic& graphic)
{
  PVGraphicOwner* owner = graphic.owner();
  const PVGraphic* group = owner ? owner->ownerAsGraphic() : nullptr;
  return group && group->className() == "PVTextGroupGraphic";
}

bool objectBrushWithoutMotif(const PVBrush& brush)
{
  if (brush.brushType() != PVBrush::kObject)
    return false;
  const std::shared_ptr<PVDisplayList> motif = brush.graphicsList();
  return !motif || motif->graphics().empty();
}

}  // namespace

PVApplyBrushRuns::PVApplyBrushRuns(PVGraphicViewActions& actions, platform::RunLoop& loop)
    : actions_(actions), queue_(platform::NotificationCenter::defaultCenter(), loop)
{
  observer_ = platform::NotificationCenter::defaultCenter().addObserver(
      PVGraphicViewActionsApplyBrushFinishedChanging, &actions_,
      [this](const platform::Notification&) { applyBrushFinishedChanging(); });
}

// A run still waiting for idle leaves no step (its notification goes with
// the queue), but the colour palettes must not stay frozen.
PVApplyBrushRuns::~PVApplyBrushRuns()
{
  if (runOpen_)
    PVSettingsHub::shared().thawColorUIUpdates();
}

// --- One application --------------------------------------------------------------------------

void PVApplyBrushRuns::applyCurrentBrushSelectedObjects()
{
  PVSelectionList* selection = actions_.selectionList();
  PVToolContext* context = actions_.toolContext();
  PVBrushApplicator* applicator = PVBrushApplicator::sharedBrushApplicator();
  if (!selection || selection->count() == 0 || !context || !applicator)
    return;
  const std::shared_ptr<PVBrush> brush = context->currentBrush();
  if (!brush || objectBrushWithoutMotif(*brush))
    return;

  const bool wasPosting = selection->postsNotifications();
  selection->setPostsNotifications(false);
  const bool runWasOpen = runOpen_;
  if (!runWasOpen)
    openRun();

  auto area = PVDamageArea::damageArea();
  const std::vector<Replacement> replacements = paintReplacements(eligibleGraphics());
  // The selection is rebuilt once for all of them, not once per graphic.
  std::vector<GraphicPtr> leaving;
  std::vector<GraphicPtr> joining;
  for (const Replacement& replacement : replacements) {
    if (!replacement.onSelectionList)
      continue;
    leaving.push_back(replacement.graphic);
    joining.insert(joining.end(), replacement.strokes.begin(), replacement.strokes.end());
  }
  if (!leaving.empty())
    selection->removeAllGraphicsInArray(leaving);
  for (const Replacement& replacement : replacements)
    replace(replacement, *area);
  if (!joining.empty())
    selection->addAllGraphicsInArray(joining);

  selection->setBboxDirty();
  platform::NotificationCenter::defaultCenter().post(PVSelectionListBboxChanged, selection);
  postDesignChanged(actions_.owningView().currentDesign(), PVDesignChangeGraphicsChanged, area);

  if (!replacements.empty() && actions_.postsCoalescedUndos()) {
    runOpen_ = true;
    queue_.enqueueWhenIdle({PVGraphicViewActionsApplyBrushFinishedChanging, &actions_, {}},
                           platform::CoalesceOnName | platform::CoalesceOnSender);
  } else if (!runWasOpen) {
    // An open run stays open whatever this application did: its originals
    // are what undo must bring back.
    endRun();
  }
  selection->setPostsNotifications(wasPosting);
}

void PVApplyBrushRuns::openRun()
{
  PVSettingsHub::shared().freezeColorUIUpdates();
  PVGraphicView& view = actions_.owningView();
  savedCursor_ = view.currentCursor();
  view.setCursor(PVCursors::watchCursor());
  savedDamageArea_ = PVDamageArea::damageArea();
  originals_.clear();
  originalOfStroke_.clear();
  // Marked open only once something was replaced; until then a failed
  // application ends it at once.
}

void PVApplyBrushRuns::endRun()
{
  PVSettingsHub::shared().thawColorUIUpdates();
  runOpen_ = false;
  originals_.clear();
  originalOfStroke_.clear();
  savedDamageArea_.reset();
  if (savedCursor_)
    actions_.owningView().setCursor(*savedCursor_);
  savedCursor_.reset();
}

std::vector<PVApplyBrushRuns::GraphicPtr> PVApplyBrushRuns::eligibleGraphics() const
{
  std::vector<GraphicPtr> graphics;
  PVGraphicEnumerator walk = actions_.selectionList()->flatListEnumerator();
  while (GraphicPtr graphic = walk.nextEditableSplineGraphic()) {
    if (!graphic->lockedOrLayerIsLocked() && !heldByTextGroup(*graphic) && graphic->getPath())
      graphics.push_back(std::move(graphic));
  }
  return graphics;
}

// The strokes for each graphic, painted before anything changes; graphics
// the applicator paints nothing for are left out.
std::vector<PVApplyBrushRuns::Replacement> PVApplyBrushRuns::paintReplacements(
    const std::vector<GraphicPtr>& graphics) const
{
  PVToolContext& context = *actions_.toolContext();
  const std::shared_ptr<PVBrush> brush = context.currentBrush();
  PVBrushApplicator& applicator = *PVBrushApplicator::sharedBrushApplicator();
  const PVSelectionList& selection = *actions_.selectionList();
  std::vector<Replacement> replacements;
  for (const GraphicPtr& graphic : graphics) {
    std::optional<platform::BezierPath> pressure;
    if (const platform::BezierPath* spline = graphic->pressureSpline())
      pressure = *spline;
    std::vector<GraphicPtr> strokes = applicator.brushObjectsForPath(*graphic->getPath(), pressure, brush, context);
    if (strokes.empty() || !graphic->owner())
      continue;
    replacements.push_back({graphic, selection.hasGraphic(*graphic), std::move(strokes)});
  }
  return replacements;
}

void PVApplyBrushRuns::replace(const Replacement& replacement, PVDamageArea& area)
{
  const GraphicPtr& graphic = replacement.graphic;
  const std::size_t original = originalIndexOf(replacement);
  area.addDamageRect(graphic->totalBbox());
  PVGraphicOwner* owner = graphic->owner();
  std::vector<platform::BezierPath> clips;
  if (graphic->hasClips() && graphic->clips())
    clips = *graphic->clips();
  graphic->deleteMe();
  // Where it stood, as deleting found it: a second search of a long layer
  // for each graphic would cost as much again.
  const std::int64_t position = graphic->oldPositionInList();

  const PVToolContext& context = *actions_.toolContext();
  for (const GraphicPtr& stroke : replacement.strokes) {
    if (context.hasShadow())
      stroke->setShadow(context.shadow().unscaledShadow());
    for (const platform::BezierPath& clip : clips)
      stroke->addClip(clip);
    area.addDamageRect(stroke->totalBbox());
    // Each below the ones inserted before it.
    owner->insertGraphic(stroke, position);
    originals_[original].results.push_back(stroke);
    originalOfStroke_[stroke.get()] = original;
  }
}

std::size_t PVApplyBrushRuns::originalIndexOf(const Replacement& replacement)
{
  const GraphicPtr& graphic = replacement.graphic;
  if (const auto found = originalOfStroke_.find(graphic.get()); found != originalOfStroke_.end()) {
    const std::size_t index = found->second;
    originalOfStroke_.erase(found);
    std::erase(originals_[index].results, graphic);
    return index;
  }
  savedDamageArea_->addDamageRect(graphic->totalBbox());
  originals_.push_back({graphic, replacement.onSelectionList, {}});
  return originals_.size() - 1;
}

// --- Recording the run ----------------------------------------------------------------------------

void PVApplyBrushRuns::applyBrushFinishedChanging()
{
  if (!runOpen_)
    return;
  PVUndoer* undoer = actions_.owningView().undoer();
  PVSelectionList* list = actions_.selectionList();
  if (undoer && list) {
    std::vector<GraphicPtr> selectedOriginals;
    std::vector<GraphicPtr> selectedResults;
    for (const Original& original : originals_) {
      if (!original.onSelectionList)
        continue;
      selectedOriginals.push_back(original.graphic);
      selectedResults.insert(selectedResults.end(), original.results.begin(), original.results.end());
    }
    for (const Original& original : originals_)
      for (const GraphicPtr& result : original.results)
        savedDamageArea_->addDamageRect(result->totalBbox());

    // Shown already: the step posts nothing now. Undo puts the originals
    // back before it selects them, redo brings the strokes back before it
    // selects them; the selection is rebuilt once each way.
    PVCommandStep step(*undoer, savedDamageArea_, "Apply Brush");
    step.record([list] { list->setPostsNotificationsAsNumber(true); },
                [list] { list->setPostsNotificationsAsNumber(false); });
    step.record([list, selectedOriginals] { list->addAllGraphicsInArray(selectedOriginals); },
                [list, selectedOriginals] { list->removeAllGraphicsInArray(selectedOriginals); });
    for (const Original& original : originals_) {
      const GraphicPtr graphic = original.graphic;
      step.record([graphic] { graphic->undeleteMe(); }, [graphic] { graphic->deleteMe(); });
      for (const GraphicPtr& result : original.results)
        step.record([result] { result->deleteMe(); }, [result] { result->undeleteMe(); });
    }
    step.record([list, selectedResults] { list->removeAllGraphicsInArray(selectedResults); },
                [list, selectedResults] { list->addAllGraphicsInArray(selectedResults); });
    step.record([list] { list->setPostsNotificationsAsNumber(false); },
                [list] { list->setPostsNotificationsAsNumber(true); });
  }
  endRun();
}
