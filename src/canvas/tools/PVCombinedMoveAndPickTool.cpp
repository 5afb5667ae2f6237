/*
 * Turns a press, drag and release into a click selection, a marquee or a move of the selection.
 * mouseDown sorts the press into toolState_ by what lies under the pointer; the first mouseDragged
 * that no longer counts as a click turns that state into kMarquee or kMoving, and mouseUp reads it
 * to decide what to commit. Until the release, a move or marquee exists only as drawing on the
 * overlay, built from initialPoint_, dragBox_ and dragImage_. Selecting by click or marquee
 * records its own undo step, while moving and deselecting everything go through the owner's
 * actions.
 */
#include "canvas/tools/PVCombinedMoveAndPickTool.h"

#include "canvas/view/OverlayDrawing.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/engine/PVAlignmentGuidesEngine.h"
#include "canvas/interfaces/PVCanvasActions.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVGraphicPickerView.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/view/PVReadoutFormatter.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "geometry/VectorFunctions.h"
#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVDamageArea.h"
#include "model/PVDesign.h"
#include "model/PVDesignChanged.h"
#include "model/PVDesignLayer.h"
#include "model/PVGrid.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/values/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

using platform::Point;
using platform::Rect;
using GraphicPtr = std::shared_ptr<PVGraphic>;

namespace {

constexpr std::uint64_t kTextTool = 21;

}  // namespace

PVCombinedMoveAndPickTool::PVCombinedMoveAndPickTool()
{
  toolType_ = 10;
  toolName_ = "Combined Move And Pick Tool";
}

void PVCombinedMoveAndPickTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                         PVToolDataPtr data, PVToolSelector selector)
{
  PVClickSelectingTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  // The colours are read each time the tool begins, so a changed setting shows up at the next
  // start of the tool and not in the middle of a gesture.
  dragBoxColor_ = PVSettingsHub::shared().tmpGraphicsColor();
  alignmentGuideColor_ = PVSettingsHub::shared().attentionColor();
  if (toolEngine_)
    toolEngine_->readoutSpriteSetBackgroundColor(PVSettingsHub::defaultReadoutSpriteBackgroundColor());
}

void PVCombinedMoveAndPickTool::endTool()
{
  // A gesture cut short leaves no image, readout or marquee behind.
  if (toolState_ == kMoving || toolState_ == kMarquee) {
    clearOverlayView(overlayView_);
    if (toolEngine_)
      toolEngine_->hideReadoutSprite();
  }
  toolState_ = kPickedNothing;
  dragImage_.reset();
  forgetPicking();
}

// Returns true when the press was passed on; mouseDown must then stop at once, because another
// tool may be current by now.
bool PVCombinedMoveAndPickTool::handOverDoubleClickOnText(_ToolEngineEvent& event)
{
  if (!event.systemEvent || event.systemEvent->clickCount <= 1 || !owner_ || !toolEngine_)
    return false;
  PVDesign* design = owner_->currentDesign();
  if (!design || !design->doTextPickAtPoint(event.point))
    return false;
  // The engine keeps this tool alive until the event is handled.
  const std::optional<platform::gui::Event> received = event.systemEvent;
  // The text tool gets the press as a single click. The received event is put back afterwards, so
  // the caller finds its click count unchanged.
  platform::gui::Event single = *received;
  single.clickCount = 1;
  event.systemEvent = single;
  PVToolDriver* engine = toolEngine_;
  engine->setTool(kTextTool);
  // If the switch left this tool current, nothing is forwarded, which keeps mouseDown from being
  // entered again from within itself.
  if (PVTool* textTool = engine->currentTool(); textTool && textTool != this)
    textTool->mouseDown(event);
  event.systemEvent = received;
  return true;
}

void PVCombinedMoveAndPickTool::mouseDown(_ToolEngineEvent& event)
{
  if (handOverDoubleClickOnText(event))
    return;
  initialPoint_ = event.point;
  initialWindowPoint_ = event.windowPoint;
  dragImage_.reset();
  if (toolEngine_)
    toolEngine_->resetDragConstrainStartPoint(initialPoint_);
  // The order of these tests matters. A graphic that is already selected is recognised before the
  // colour filter is asked, so it can still be dragged or deselected when the filter would refuse
  // it; an unselected one that the filter refuses counts as nothing picked.
  pointPickedObject_ = pickAt(initialPoint_);
  if (!pointPickedObject_ || !canSelect(*pointPickedObject_))
    toolState_ = kPickedNothing;
  else if (pointPickedObject_->isSelected())
    toolState_ = kPickedSelected;
  else if (toolContext_ && !toolContext_->filterGraphicByColor(*pointPickedObject_))
    toolState_ = kPickedNothing;
  else
    selectPicked();
}

// Selects at the press rather than at the release, so that the same gesture can go on to drag the
// graphic. mouseUp has no case for kPickedAndSelected, so releasing this click leaves the graphic
// selected, whereas kPickedSelected would deselect it.
void PVCombinedMoveAndPickTool::selectPicked()
{
  toolState_ = kPickedAndSelected;
  if (!selectionList_)
    return;
  PVSelectionList* list = selectionList_;
  // The undo steps capture these locals and not the tool, since mouseUp resets pointPickedObject_.
  // The shared pointer keeps the graphic alive for as long as a step holds it.
  const GraphicPtr graphic = pointPickedObject_;
  auto area = PVDamageArea::damageArea();
  if (undoer_)
    undoer_->beginUndoGroupingWithUndoDamageArea(area);
  area->addDamageRectOfHighlights(graphic->totalBbox());
  if (toolContext_ && toolContext_->addSelectMode()) {
    list->addGraphic(graphic);
    if (undoer_)
      undoer_->recordUndo([list, graphic] { list->removeGraphic(*graphic); },
                          [list, graphic] { list->addGraphic(graphic); });
  } else {
    // Copied before the list is cleared, so that undo can put the whole selection back. The
    // highlights of the graphics that drop out need redrawing too.
    const std::vector<GraphicPtr> previous = list->graphics();
    for (const GraphicPtr& selected : previous)
      area->addDamageRectOfHighlights(selected->totalBbox());
    const std::vector<GraphicPtr> only{graphic};
    list->clearListAndAddAllGraphicsInArray(only);
    if (undoer_)
      undoer_->recordUndo([list, previous] { list->clearListAndAddAllGraphicsInArray(previous); },
                          [list, only] { list->clearListAndAddAllGraphicsInArray(only); });
  }
  if (undoer_) {
    undoer_->setActionName(platform::localized("Selection Change"));
    undoer_->endUndoGroupingWithRedoDamageArea(area);
  }
  postDesignChanged(changeNotificationObject_, PVDesignChangeGraphicsChanged, area);
}

void PVCombinedMoveAndPickTool::mouseDragged(_ToolEngineEvent& event)
{
  if (stillAClick(event))
    return;
  switch (toolState_) {
  case kPickedNothing:
    toolState_ = kMarquee;
    drawMarquee(event);
    break;
  case kMarquee:
    drawMarquee(event);
    break;
  case kPickedAndSelected:
  case kPickedSelected:
    // This step only draws the image at the press point. lastPoint_ stays there as well, so the
    // next drag event covers the whole distance since the press.
    startMove();
    break;
  case kMoving:
    moveTo(event);
    break;
  default:
    break;
  }
}

void PVCombinedMoveAndPickTool::drawMarquee(const _ToolEngineEvent& event)
{
  // Set before the focus is tried, because selectInMarquee relies on the latest box even when it
  // could not be drawn.
  dragBox_ = rectFromTwoPoints(initialPoint_, event.point);
  clearOverlayView(overlayView_);
  OverlayFocus focus(overlayView_);
  if (!focus.ok())
    return;
  platform::GraphicsContext& context = *platform::GraphicsContext::current();
  context.saveGraphicsState();
  context.setFillColor(dragBoxColor_.withAlphaComponent(0.5));
  context.fillRect(dragBox_);
  platform::BezierPath::setDefaultLineWidth(0);
  platform::BezierPath outline = platform::BezierPath::withRect(dragBox_);
  outline.setLineWidth(0);
  context.setStrokeColor(dragBoxColor_);
  context.strokePath(outline);
  context.restoreGraphicsState();
}

void PVCombinedMoveAndPickTool::startMove()
{
  showCursor(PVCursors::moveCursor());
  toolState_ = kMoving;
  lastPoint_ = initialPoint_;
  if (!selectionList_)
    return;
  // Three boxes serve three ends: pathBbox is what the readout and the grid snap are reckoned
  // from, totalBbox places the image, and bbox gives the points tested against the guides.
  initialBbox_ = selectionList_->pathBbox();
  const Rect totalBox = selectionList_->totalBbox();
  auto* canvas = dynamic_cast<PVGraphicView*>(owner_);
  std::optional<PVListDragImage> image;
  if (canvas)
    image = selectionList_->screenResImageForSelectionInView(canvas->displayListView(),
                                                             PVDrawingContext::currentOptions(), false);
  // An image can only come from a canvas, which is owner_ itself, so owner_ is not null in this
  // branch.
  if (image) {
    dragImage_ = image->image;
    marginOffset_ = image->marginOffset;
    // An image scale of 0 or less counts as 1, which keeps the division defined. A screenDPI of
    // 144, a magnification of 1 and an image scale of 2 give 144 * 1 / (2 * 72) = 1.
    const double k = image->imageScale > 0 ? image->imageScale : 1;
    imageScale_ = PVSettingsHub::shared().screenDPI() * owner_->magnification() / (k * 72);
  }
  // The pointer's place within the image, margin included: a press at (50, 40) on a box that
  // starts at (30, 30), with a margin of (2, 2), gives (22, 12).
  imageOffset_ = {initialPoint_.x - totalBox.minX() + marginOffset_.x,
                  initialPoint_.y - totalBox.minY() + marginOffset_.y};
  const Rect box = selectionList_->bbox();
  alignmentTestRect_ = {box.origin, {box.midX(), box.midY()}, {box.maxX(), box.maxY()}};
  // Cleared so that the correction of an earlier move cannot end up in this one's commitMove.
  centerCorrection_ = {0, 0};
  OverlayFocus focus(overlayView_);
  if (!focus.ok())
    return;
  drawDragImageAt(initialPoint_);
  drawGuides();
}

void PVCombinedMoveAndPickTool::drawDragImageAt(Point q) const
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!dragImage_ || !context)
    return;
  context->saveGraphicsState();
  // With the origin moved to q, imageOffset_ alone decides which spot of the image lies under the
  // pointer, and that spot stays the same for the whole move.
  context->concatTransform(platform::AffineTransform::translation(q.x, q.y));
  drawSelectionImageAtOrigin(*dragImage_, imageScale_, imageOffset_, PVSettingsHub::shared().draggedObjectsOpacity());
  context->restoreGraphicsState();
}

void PVCombinedMoveAndPickTool::drawGuides()
{
  if (!toolEngine_ || !toolEngine_->alignmentGuides() || !owner_)
    return;
  if (PVAlignmentGuidesEngine* guides = toolEngine_->alignmentGuidesEngine()) {
    guides->setGuideColor(alignmentGuideColor_);
    // The tolerance is turned from screen pixels into canvas units: at 0.5 units per pixel, 2.5
    // pixels become 1.25. commitMove later adds whatever centerCorrection_ holds to the final
    // vector.
    guides->drawAlignmentGuidesForAlignmentRect(alignmentTestRect_, centerCorrection_,
                                                kGuideTolerancePixels * owner_->oneScreenPixel());
  }
}

void PVCombinedMoveAndPickTool::moveTo(const _ToolEngineEvent& event)
{
  const Point p = event.dragConstrainedPoint;
  clearOverlayView(overlayView_);
  {
    OverlayFocus focus(overlayView_);
    if (focus.ok()) {
      drawDragImageAt(p);
      // The guide points are carried along by the step since the last event, so lastPoint_ must
      // not be advanced before this.
      const Point step{p.x - lastPoint_.x, p.y - lastPoint_.y};
      for (Point* corner : {&alignmentTestRect_.lowerLeft, &alignmentTestRect_.center, &alignmentTestRect_.upperRight})
        *corner = {corner->x + step.x, corner->y + step.y};
      drawGuides();
    }
  }
  lastPoint_ = p;
  // Reckoned from the box at the start and not from the previous step, so rounding does not add
  // up. A box at (10, 20), pressed at (15, 25) and dragged to (25, 20), is reported at (20, 15).
  const Rect moved(initialBbox_.minX() + p.x - initialPoint_.x, initialBbox_.minY() + p.y - initialPoint_.y,
                   initialBbox_.size.width, initialBbox_.size.height);
  platform::NotificationCenter::defaultCenter().post(PVSelectionScaledOrMovedByDrag,
                                                     dynamic_cast<const PVActiveCanvas*>(owner_),
                                                     {{PVTransformedSelectionRectKey, moved}});
  if (!toolEngine_)
    return;
  const PVReadoutFormatter& formatter = PVReadoutFormatter::sharedReadoutFormatter();
  toolEngine_->readoutSpriteSetLocation(event.point);
  toolEngine_->readoutSpriteSetText(platform::localized("Selection Center") +
                                    "\nX: " + formatter.formattedDimensionFor(moved.midX()).value_or("") +
                                    "\nY: " + formatter.formattedDimensionFor(moved.midY()).value_or(""));
  toolEngine_->showReadoutSprite();
}

void PVCombinedMoveAndPickTool::mouseUp(_ToolEngineEvent& event)
{
  if (toolEngine_)
    toolEngine_->hideReadoutSprite();
  switch (toolState_) {
  case kPickedSelected:
    deselectPicked();
    break;
  case kPickedNothing:
    // Reached by a click on empty canvas, and also by one on a graphic that cannot be selected or
    // that the colour filter refused.
    if (owner_ && owner_->actions())
      owner_->actions()->deselectAll();
    break;
  case kMoving:
    commitMove(event);
    break;
  case kMarquee:
    selectInMarquee();
    break;
  default:
    break;
  }
  pointPickedObject_.reset();
}

void PVCombinedMoveAndPickTool::commitMove(const _ToolEngineEvent& event)
{
  showCursor(platform::gui::Cursor::arrowCursor());
  // The vector points back from the drop to the press: a press at (10, 10) dropped at (30, 25)
  // gives (-20, -15). The grid and moveSelectedObjects are both handed it in this sense.
  Point v{initialPoint_.x - event.dragConstrainedPoint.x, initialPoint_.y - event.dragConstrainedPoint.y};
  if (toolEngine_ && toolEngine_->alignmentGuides()) {
    // Guides take precedence: while they are on, the grid is not consulted, even if snapping to it
    // is on.
    v = {v.x + centerCorrection_.x, v.y + centerCorrection_.y};
  } else if (PVGrid* grid = owner_ ? owner_->grid() : nullptr; grid && grid->snapToGrid()) {
    v = grid->snappedMoveVectorForRect(initialBbox_, v);
  }
  if (owner_ && owner_->actions())
    owner_->actions()->moveSelectedObjects(v);
  clearOverlayView(overlayView_);
  dragImage_.reset();
}

std::vector<GraphicPtr> PVCombinedMoveAndPickTool::graphicsInMarquee() const
{
  // dragBox_ is the box of the latest drawMarquee, so the result only has meaning after a drag has
  // set it.
  return selectableGraphics(
      [this](const PVGraphic& graphic) { return platform::containsRect(dragBox_, graphic.bbox()); });
}

void PVCombinedMoveAndPickTool::selectInMarquee()
{
  clearOverlayView(overlayView_);
  if (!selectionList_)
    return;
  PVSelectionList* list = selectionList_;
  // Outside add-select mode a marquee that catches nothing leaves this list empty, and the
  // selection is cleared.
  std::vector<GraphicPtr> caught = graphicsInMarquee();
  const std::vector<GraphicPtr> previous = list->graphics();
  auto area = PVDamageArea::damageArea();
  for (const GraphicPtr& graphic : caught)
    area->addDamageRectOfHighlights(graphic->bbox());
  const bool addSelect = toolContext_ && toolContext_->addSelectMode();
  // Looked up rather than searched: both lists may hold most of a large design.
  std::unordered_set<const PVGraphic*> inMarquee;
  if (addSelect)
    for (const GraphicPtr& graphic : caught)
      inMarquee.insert(graphic.get());
  // In add-select mode the earlier selection is joined on behind the caught graphics without
  // duplicates: {A, B} selected and {B, C} caught gives {B, C, A}. Otherwise the loop only marks
  // the old highlights for redrawing.
  for (const GraphicPtr& graphic : previous) {
    area->addDamageRectOfHighlights(graphic->bbox());
    if (addSelect && !inMarquee.contains(graphic.get()))
      caught.push_back(graphic);
  }
  if (undoer_)
    undoer_->beginUndoGroupingWithUndoDamageArea(area);
  list->clearListAndAddAllGraphicsInArray(caught);
  if (undoer_) {
    undoer_->setActionName(platform::localized("Selection Change"));
    // Both lists are captured by copy, after caught has its final content, so undo and redo
    // restore complete selections whatever the list holds by then.
    undoer_->recordUndo([list, previous] { list->clearListAndAddAllGraphicsInArray(previous); },
                        [list, caught] { list->clearListAndAddAllGraphicsInArray(caught); });
    undoer_->endUndoGroupingWithRedoDamageArea(area);
  }
  postDesignChanged(changeNotificationObject_, PVDesignChangeGraphicsChanged, area);
}
