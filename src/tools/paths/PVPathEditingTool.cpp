/*
 * Carries the state and steps that path editing tools share: showing control points, previewing a
 * gesture, and committing a new path as one undoable change. A derived tool sets activeGraphic_
 * and newPath_ for the length of a gesture; the drawing methods read them, and endGesture clears
 * them. A commit goes through updateGraphic, which either sets the path on the graphic or swaps in
 * a replacement, collecting the area to repaint on the way. Between begin and end the overlay can
 * call back into redrawControlPoints.
 */
#include "tools/paths/PVPathEditingTool.h"

#include "tools/paths/GraphicReplacement.h"

#include "canvas/view/OverlayDrawing.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/view/PVFlippableView.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/kinds/PVGraphicOwner.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/runtime/Localization.h"

using platform::BezierPath;

void PVPathEditingTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                 PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  tmpGraphicsColor_ = PVSettingsHub::shared().tmpGraphicsColor();
  // Has to come before the first drawing below, which uses the overlay's view. The callback holds
  // a plain `this`, which works because the overlay is a member of the tool.
  overlay_.begin(ownerInfo, [this] { redrawControlPoints(); });
  toolState_ = 0;
  drawControlPoints();
}

void PVPathEditingTool::endTool()
{
  // A gesture still open is dropped without a commit. This comes before overlay_.end(), because
  // restoring the selected flag asks the overlay whether the graphic is still in the selection.
  endGesture();
  overlay_.end();
}

void PVPathEditingTool::resumeTool()
{
  PVTool::resumeTool();
  drawControlPoints();
}

// --- Control points and preview -------------------------------------------------------

void PVPathEditingTool::drawControlPoints()
{
  OverlayFocus focus(overlay_.view());
  if (focus.ok())
    drawControlPointsInFocus(*platform::GraphicsContext::current());
}

void PVPathEditingTool::redrawControlPoints()
{
  // During a release the tool redraws by itself once the commit is over; a redraw halfway would
  // still use the gesture's working path.
  if (inMouseUp_)
    return;
  overlay_.clear();
  drawControlPoints();
}

void PVPathEditingTool::drawControlPointsInFocus(platform::GraphicsContext& context)
{
  // During a gesture the overlay also gets the working path and the graphic it belongs to;
  // otherwise both are null.
  overlay_.drawControlPoints(context, tmpGraphicsColor_, newPath_ ? &*newPath_ : nullptr, activeGraphic_.get());
}

void PVPathEditingTool::drawGesturePreview(bool hairline)
{
  if (!activeGraphic_ || !newPath_)
    return;
  overlay_.clear();
  OverlayFocus focus(overlay_.view());
  if (!focus.ok())
    return;
  platform::GraphicsContext& context = *platform::GraphicsContext::current();
  // A graphic that is slow to draw is not rendered at each drag step; its control points still
  // follow below.
  if (!activeGraphic_->isSlowDrawing()) {
    context.saveGraphicsState();
    activeGraphic_->drawMeWithAlternatePath(context, PVDrawingContext::currentOptions(), overlay_.view()->bounds(),
                                            *newPath_);
    context.restoreGraphicsState();
  }
  // Without a stroke the edited outline might not show, so it is traced in the temporary colour.
  if (!activeGraphic_->strokeColor()) {
    // A copy: the working path keeps the line settings it will be stored with.
    BezierPath outline = *newPath_;
    if (hairline)
      outline.setLineWidth(0);
    context.setStrokeColor(tmpGraphicsColor_);
    context.strokePath(outline);
  }
  drawControlPointsInFocus(context);
}

void PVPathEditingTool::setCursorWithLockCheck(const platform::gui::Cursor& cursor)
{
  // While a playback replays strokes nobody watches the cursor.
  if (!PVSettingsHub::shared().cursorChangesLockedOut())
    showCursor(cursor);
}

// --- Gestures ----------------------------------------------------------------------------

void PVPathEditingTool::hideActiveSelection()
{
  if (!activeGraphic_)
    return;
  activeGraphic_->setSelected(false);
  selectionHidden_ = true;
}

void PVPathEditingTool::restoreActiveSelection()
{
  // A graphic that left the selection meanwhile (an undo during the
  // gesture) stays unselected.
  if (selectionHidden_ && overlay_.isInSelection(activeGraphic_))
    activeGraphic_->setSelected(true);
  // Cleared in either case, so a second call, as from endGesture after a release has already
  // restored the flag, does nothing.
  selectionHidden_ = false;
}

void PVPathEditingTool::endGesture()
{
  restoreActiveSelection();
  activeGraphic_.reset();
  newPath_.reset();
  toolState_ = 0;
  pathChanged_ = false;
  dragOccurred_ = false;
  inMouseUp_ = false;
}

// --- The commit ----------------------------------------------------------------------------

void PVPathEditingTool::updateGraphic(const GraphicPtr& graphic, const BezierPath& path, const std::string& actionName)
{
  // A graphic that its owner no longer holds, for instance after an undo during the gesture, is
  // left alone and records no step.
  const PVGraphicOwner* owner = graphic ? graphic->owner() : nullptr;
  if (!undoer_ || !owner || owner->positionOfGraphic(*graphic) == PVGraphicOwner::kNotFound)
    return;
  auto area = PVDamageArea::damageArea();
  if (selectionList_)
    selectionList_->setBboxDirty();
  setCursorWithLockCheck(PVCursors::watchCursor());
  GraphicPtr replacement;
  // The replacement is made before the undo group opens, so a null result can return without
  // leaving an empty step behind. A missing tool context counts as no replacement.
  if (graphic->requiresNewGraphicForPathChange()) {
    replacement = toolContext_ ? graphic->newGraphicForNewPath(path, std::nullopt, *toolContext_) : nullptr;
    if (!replacement) {
      // Nothing changed: no step, no change announced.
      setCursorWithLockCheck(toolCursor_);
      return;
    }
  }
  const std::string name = platform::localized(actionName);
  undoer_->beginUndoGroupingWithUndoDamageArea(area);
  undoer_->setActionName(name);
  // The groups around the selection are added before and again after the change, since their
  // bounds may differ; the graphic's own bounds are likewise taken on both sides.
  if (selectionList_)
    selectionList_->addTopLevelGroupsToDamageArea(*area);
  area->addDamageRectOfGraphic(graphic->totalBbox(), graphic);
  refreshOwnerBboxRecorded(*undoer_, graphic);
  if (replacement) {
    area->addDamageRectOfGraphic(replacement->totalBbox(), replacement);
    replaceGraphicRecorded(*undoer_, selectionList_, graphic, {replacement});
  } else {
    recordPathChange(graphic, path, *area);
  }
  if (selectionList_)
    selectionList_->addTopLevelGroupsToDamageArea(*area);
  // The same area object is handed over at both ends of the group and filled in between. The
  // change is announced only once the group is closed.
  undoer_->endUndoGroupingWithRedoDamageArea(area);
  postDesignChanged(changeNotificationObject_, PVDesignChangeGraphicsChanged, area);
  setCursorWithLockCheck(toolCursor_);
}

void PVPathEditingTool::recordPathChange(const GraphicPtr& graphic, const BezierPath& path, PVDamageArea& area)
{
  // A copy, because setPath below replaces what getPath gives. The undo and redo actions hold
  // their paths by value and share ownership of the graphic, so they work after the gesture's
  // state is gone.
  const BezierPath old = *graphic->getPath();
  undoer_->recordUndo([graphic, old] { graphic->setPath(old); }, [graphic, path] { graphic->setPath(path); });
  graphic->setPath(path);
  // Measured after the new path is set; updateGraphic has already added the old bounds.
  area.addDamageRectOfGraphic(graphic->totalBbox(), graphic);
}
