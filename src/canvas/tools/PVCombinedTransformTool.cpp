/*
 * Moves, scales and rotates the selection by means of a handle box and a rotation centre that can
 * itself be dragged. setToolCursor decides from the pointer's place which gesture a press would
 * start; mouseDown stores that in toolState_ with the starting points and boxes, and mouseDragged
 * and mouseUp branch on it. Moving and rotating show only an image until the release, but scaling
 * changes the graphics at each accepted step, so lastBbox_ must keep matching what they look like.
 * Between gestures the overlay is drawn from dragBox_ and rotationCenter_, and notifications of
 * outside changes make it read the selection's box again.
 */
#include "canvas/tools/PVCombinedTransformTool.h"

#include "canvas/view/OverlayDrawing.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/engine/PVAlignmentGuidesEngine.h"
#include "canvas/interfaces/PVCanvasActions.h"
#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/engine/PVHandleBox.h"
#include "canvas/engine/PVHotPoint.h"
#include "canvas/tools/PVMeasuredAngle.h"
#include "canvas/view/PVReadoutFormatter.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "geometry/VectorFunctions.h"
#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVGrid.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVToolContextChanged.h"
#include "model/PVUndoer.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/UndoManager.h"

#include <cmath>

using platform::AffineTransform;
using platform::Point;
using platform::Rect;

namespace {

Point minus(Point a, Point b)
{
  return {a.x - b.x, a.y - b.y};
}

Point plus(Point a, Point b)
{
  return {a.x + b.x, a.y + b.y};
}

Point farCorner(const Rect& r)
{
  return {r.maxX(), r.maxY()};
}

// The map of `from` onto `to`, origin onto origin and far corner onto far
// corner; an axis on which `from` has no extent is only moved.
AffineTransform boxMapping(const Rect& from, const Rect& to)
{
  // Mapping a 10 by 20 box at (0, 0) onto a 20 by 20 box at (5, 5) doubles x and adds 5, while y
  // only gains 5.
  return AffineTransform(transformMappingPointPair(from.origin, farCorner(from), to.origin, farCorner(to)));
}

// (cos, sin, −sin, cos) about `center`.
AffineTransform rotationAbout(Point center, double sine, double cosine)
{
  // The centre is brought to the origin, the turn is made there, and the centre is put back;
  // another order would turn about a different point. With centre (10, 0), sine 1 and cosine 0,
  // the point (12, 0) goes to (2, 0), then (0, 2), then (10, 2).
  AffineTransform t = AffineTransform::translation(-center.x, -center.y);
  t.appendTransform(AffineTransform(platform::TransformStruct{cosine, sine, -sine, cosine, 0, 0}));
  t.appendTransform(AffineTransform::translation(center.x, center.y));
  return t;
}

std::string formatted(double value)
{
  return PVReadoutFormatter::sharedReadoutFormatter().formattedDimensionFor(value).value_or("");
}

}  // namespace

// undoHandle_ owns a small cell that holds this tool's address. Undo steps keep only a weak
// reference to the cell, so once the tool is destroyed they find it expired and do nothing.
PVCombinedTransformTool::PVCombinedTransformTool() : undoHandle_(std::make_shared<PVCombinedTransformTool*>(this))
{
  toolType_ = 8;
  toolName_ = "Combined Transform Tool";
}

PVCombinedTransformTool::~PVCombinedTransformTool() = default;

bool PVCombinedTransformTool::constrainAspect() const
{
  return toolContext_ && toolContext_->constrainAspect();
}

// --- Beginning and ending -------------------------------------------------------------------

void PVCombinedTransformTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                       PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  // Beginning again without an endTool in between must not leave the old subscriptions beside the
  // new ones.
  observers_.clear();
  if (toolEngine_)
    toolEngine_->readoutSpriteSetBackgroundColor(PVSettingsHub::defaultReadoutSpriteBackgroundColor());
  tmpGraphicsColor_ = PVSettingsHub::shared().tmpGraphicsColor();
  rotationCenterGlyph_ = std::make_unique<PVHotPoint>(owner_, tmpGraphicsColor_, kGlyphSizePixels);
  auto* canvas = dynamic_cast<PVGraphicView*>(owner_);
  // Without a PVGraphicView as owner there is no handle box. setToolCursor then finds no handle,
  // so scaling cannot start, while the other gestures still can.
  handleBox_ = canvas ? std::make_unique<PVHandleBox>(*canvas, tmpGraphicsColor_, kHandleSizePixels, constrainAspect())
                      : nullptr;
  activeHandle_ = -1;
  inMouseUp_ = false;
  initializeTmpGraphics();
  drawTmpGraphics();
  toolState_ = kIdle;
  postMeasuredAngle(owner_, 0);
  // Subscribed last, so that notifications sent during the setup above do not reach a tool that is
  // only half set up.
  observeChanges();
}

void PVCombinedTransformTool::observeChanges()
{
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  // One handler serves all the subscriptions, since each of these changes may leave the drawn box
  // out of date. It holds a plain pointer to the tool, so the subscriptions must not outlive it;
  // endTool clears them.
  const auto reset = [this](const platform::Notification&) { resetTmpGraphics(); };
  observers_.push_back(center.addObserver(PVRedrawTmpGraphics, nullptr, reset));
  // Undo and redo can change the graphics without any gesture of this tool, so the box has to be
  // read again after either.
  if (platform::UndoManager* history = owner_ ? owner_->undoManager() : nullptr) {
    observers_.push_back(center.addObserver(platform::UndoManagerDidUndoChange, history, reset));
    observers_.push_back(center.addObserver(platform::UndoManagerDidRedoChange, history, reset));
  }
  if (selectionList_) {
    observers_.push_back(center.addObserver(PVSelectionListBboxChanged, selectionList_, reset));
    observers_.push_back(center.addObserver(PVSelectionChanged, selectionList_, reset));
  }
  if (const auto* canvas = dynamic_cast<const PVActiveCanvas*>(owner_))
    observers_.push_back(center.addObserver(PVGraphicViewBoundsChanged, canvas, reset));
  if (toolContext_)
    observers_.push_back(center.addObserver(PVToolContextChanged, toolContext_, reset));
  if (platform::gui::Window* window = owner_ ? owner_->window() : nullptr)
    observers_.push_back(center.addObserver(PVWindowCompletedLayout, window, reset));
}

void PVCombinedTransformTool::endTool()
{
  if (toolState_ != kIdle && toolEngine_)
    toolEngine_->hideReadoutSprite();
  // A scale cut short (the tool switched in the middle of it) would leave
  // the graphics changed without a step to undo it: they go back to where
  // the gesture found them, where the canvas still shows them.
  if (toolState_ == kScaling && selectionList_)
    selectionList_->xformMe(boxMapping(lastBbox_, initialBbox_), scaleXformType());
  // Reset only now, because the tests above need the state of the gesture that was cut short.
  toolState_ = kIdle;
  dragImage_.reset();
  handleBox_.reset();
  rotationCenterGlyph_.reset();
  observers_.clear();
  clearOverlayView(overlayView_);
}

void PVCombinedTransformTool::resumeTool()
{
  PVTool::resumeTool();
  // Draws the box and centre as last stored; the selection is not read again here.
  drawTmpGraphics();
}

// --- The box, the centre and the cursor between gestures -------------------------------------

void PVCombinedTransformTool::resetTmpGraphics()
{
  // Committing a gesture changes the selection, and the notifications of that arrive here while
  // mouseUp is still running. They are ignored because the finish methods update the box and
  // redraw once their work is done.
  if (inMouseUp_)
    return;
  resetDragBox();
  drawTmpGraphics();
}

// Leaves rotationCenter_ alone, so a centre the user has placed stays where it is when the
// selection changes. Only initializeTmpGraphics, at the start of the tool, puts it back in the
// middle of the selection.
void PVCombinedTransformTool::resetDragBox()
{
  dragBox_ = selectionList_ ? selectionList_->pathBbox() : Rect();
  selectionCenter_ = rectCenter(dragBox_);
}

void PVCombinedTransformTool::initializeTmpGraphics()
{
  resetDragBox();
  rotationCenter_ = selectionCenter_;
}

void PVCombinedTransformTool::drawTmpGraphics()
{
  // The glyph exists only from the beginning of the tool to endTool. An undo step that asks for a
  // redraw after that therefore draws nothing.
  if (!rotationCenterGlyph_)
    return;
  // Set again at each redraw, because the aspect constraint can be switched while the tool is in
  // use and that change leads here through resetTmpGraphics.
  if (handleBox_)
    handleBox_->setCornersOnly(constrainAspect());
  clearOverlayView(overlayView_);
  {
    OverlayFocus focus(overlayView_);
    if (focus.ok()) {
      rotationCenterGlyph_->drawHotPoint(rotationCenter_, false);
      if (handleBox_)
        handleBox_->drawHandleBox(dragBox_, handleBox_->getActiveHandle());
    }
  }
  if (handleBox_)
    handleBox_->setTrackingRects(dragBox_);
}

// Returns the state a press at this point would start, and sets the cursor and activeHandle_ to
// match. The first hit wins: a handle, then the rotation centre, then the inside of the box, and
// anywhere else means rotating.
int PVCombinedTransformTool::setToolCursor(Point point)
{
  // The handle under the event's own point: the pointer may have moved on
  // since the event was made.
  activeHandle_ = handleBox_ ? handleBox_->handleAtPoint(point) : -1;
  if (activeHandle_ >= 0) {
    switch (activeHandle_) {
    case 1:
    case 3:
      chooseCursor(PVCursors::diagonalArrow1Cursor());
      break;
    case 0:
    case 2:
      chooseCursor(PVCursors::diagonalArrow2Cursor());
      break;
    case 4:
    case 6:
      chooseCursor(PVCursors::verticalArrowCursor());
      break;
    default:
      chooseCursor(PVCursors::horizontalArrowCursor());
      break;
    }
    return kScaling;
  }
  // Tested before the box, because the centre starts out in the middle of it; the other way round,
  // a press there would move the selection and the centre could not be grabbed.
  if (rotationCenterGlyph_ && rotationCenterGlyph_->isPointInside(point)) {
    chooseCursor(PVCursors::grabbedCornerCursor());
    return kMovingCenter;
  }
  if (platform::pointInRect(point, dragBox_)) {
    chooseCursor(PVCursors::moveCursor());
    return kMoving;
  }
  setRotationCursor(point);
  return kRotating;
}

// Chooses by the quadrant the pointer is in as seen from the rotation centre. Points on the axes
// fall to a neighbouring quadrant: straight above the centre gives the second cursor, and the
// centre itself the third.
void PVCombinedTransformTool::setRotationCursor(Point point)
{
  const Point c = rotationCenter_;
  if (point.x > c.x && point.y > c.y)
    chooseCursor(PVCursors::rotateCursor1());
  else if (point.y > c.y)
    chooseCursor(PVCursors::rotateCursor2());
  else if (point.x <= c.x)
    chooseCursor(PVCursors::rotateCursor3());
  else
    chooseCursor(PVCursors::rotateCursor4());
}

// Stores the cursor as well as showing it: setSnappingCursorForEvent builds on savedCursor_
// without replacing it, and finishScale returns to toolCursor_.
void PVCombinedTransformTool::chooseCursor(const platform::gui::Cursor& cursor)
{
  toolCursor_ = cursor;
  savedCursor_ = cursor;
  showCursor(cursor);
}

void PVCombinedTransformTool::setSnappingCursorForEvent(const _ToolEngineEvent& event)
{
  showCursor(PVCursors::snappingCursor(event.isPointSnapped, event.isPathSnapped, savedCursor_));
}

void PVCombinedTransformTool::mouseMoved(_ToolEngineEvent& event)
{
  // Only the cursor and activeHandle_ matter while hovering; the returned state is dropped, so no
  // gesture begins.
  setToolCursor(event.point);
}

// --- Mouse-down ----------------------------------------------------------------------------------

void PVCombinedTransformTool::mouseDown(_ToolEngineEvent& event)
{
  toolState_ = setToolCursor(event.point);
  initialUnsnappedMousePoint_ = event.point;
  lastMousePoint_ = event.point;
  initialRotationCenter_ = rotationCenter_;
  // Dragging the centre leaves the graphics as they are, so it needs neither their box nor an
  // image.
  if (toolState_ == kMovingCenter)
    return;
  if (toolEngine_)
    toolEngine_->resetDragConstrainStartPoint(event.point);
  initialBbox_ = selectionList_ ? selectionList_->pathBbox() : Rect();
  // Starts equal to initialBbox_, so a scale that ends before its first step is mapped back by the
  // identity.
  lastBbox_ = initialBbox_;
  // Scaling gets no image, since its feedback draws the graphics themselves in their changed
  // shape.
  if (toolState_ == kMoving || toolState_ == kRotating)
    makeDragImage();
  if (toolState_ == kMoving) {
    const Rect box = selectionList_ ? selectionList_->bbox() : Rect();
    alignmentTestRect_ = {box.origin, rectCenter(box), farCorner(box)};
    centerCorrection_ = {0, 0};
  } else if (toolState_ == kScaling) {
    startScaling();
  } else if (toolState_ == kRotating) {
    postMeasuredAngle(owner_, 0);
  }
}

void PVCombinedTransformTool::startScaling()
{
  aspectRatio_ = dragBox_.size.height / dragBox_.size.width;
  // A flat box has a ratio of 0, a NaN or an infinity; none can be kept.
  if (constrainAspect() && !(std::isfinite(aspectRatio_) && aspectRatio_ >= kMinimumAspectRatio)) {
    // In the idle state neither the drags nor the release that follow will scale anything.
    toolState_ = kIdle;
    return;
  }
  // Taken before the first step changes the graphics, because finishScale hands it on as the
  // extent they had at the start.
  initialTotalBbox_ = selectionList_ ? selectionList_->totalBbox() : Rect();
  corners_ = cornersForHandle(dragBox_, activeHandle_);
  currentMoveableCorner_ = corners_.moveable;
}

PVCombinedTransformTool::Corners PVCombinedTransformTool::cornersForHandle(const Rect& box, int handle)
{
  const double x = box.origin.x;
  const double y = box.origin.y;
  const double w = box.size.width;
  const double h = box.size.height;
  // Handles 0 to 3 are the corners and follow the pointer on both axes. A higher handle uses the
  // same pair of opposite corners as handle % 4 but follows one axis: 5 takes the corners of 1 and
  // changes only x, 4 those of 0 and changes only y.
  const bool corner = handle < 4;
  switch (handle % 4) {
  case 0:
    return {{x + w, y + h}, {x, y}, corner, true};
  case 1:
    return {{x, y + h}, {x + w, y}, true, corner};
  case 2:
    return {{x, y}, {x + w, y + h}, corner, true};
  default:
    return {{x + w, y}, {x, y + h}, true, corner};
  }
}

void PVCombinedTransformTool::makeDragImage()
{
  // Dropped first, so that a failure further down leaves no image of an earlier selection;
  // drawDragImage then simply draws nothing.
  dragImage_.reset();
  auto* canvas = dynamic_cast<PVGraphicView*>(owner_);
  if (!canvas || !selectionList_)
    return;
  std::optional<PVListDragImage> image = selectionList_->screenResImageForSelectionInView(
      canvas->displayListView(), PVDrawingContext::currentOptions(), false);
  if (!image)
    return;
  dragImage_ = image->image;
  const double k = image->imageScale > 0 ? image->imageScale : 1;
  // The factor from model units to image pixels, which the drawing code undoes with 1 /
  // imageScale_. An image scale of 0 or less counts as 1.
  imageScale_ = PVSettingsHub::shared().screenDPI() * owner_->magnification() / (k * 72);
  const Point origin = selectionList_->totalBbox().origin;
  // In image pixels, margin included. With a factor of 2, a box starting at (30, 40) and a margin
  // of (5, 5) this is (50, 70), which shrinks back to (25, 35) in model units when drawn.
  imageOrigin_ = {imageScale_ * (origin.x - image->marginOffset.x), imageScale_ * (origin.y - image->marginOffset.y)};
}

// --- Dragging --------------------------------------------------------------------------------------

void PVCombinedTransformTool::mouseDragged(_ToolEngineEvent& event)
{
  switch (toolState_) {
  case kMovingCenter:
    dragCenter(event);
    break;
  case kMoving:
    dragMove(event);
    break;
  case kScaling:
    dragScale(event);
    break;
  case kRotating:
    dragRotate(event);
    break;
  default:
    break;
  }
  if (toolEngine_)
    toolEngine_->showReadoutSprite();
}

void PVCombinedTransformTool::showReadout(Point at, const std::string& text) const
{
  if (!toolEngine_)
    return;
  toolEngine_->readoutSpriteSetLocation(at);
  toolEngine_->readoutSpriteSetText(text);
}

void PVCombinedTransformTool::showPointReadout(Point at, const char* label, Point value) const
{
  showReadout(at, platform::localized(label) + "\nX: " + formatted(value.x) + "\nY: " + formatted(value.y));
}

void PVCombinedTransformTool::dragCenter(const _ToolEngineEvent& event)
{
  setSnappingCursorForEvent(event);
  // The centre moves by the pointer's step and does not jump to the pointer. Grabbed at (52, 51),
  // a centre at (50, 50) goes to (60, 50) when the pointer reaches (62, 51).
  rotationCenter_ = plus(rotationCenter_, minus(event.dragConstrainedPoint, lastMousePoint_));
  lastMousePoint_ = event.dragConstrainedPoint;
  drawTmpGraphics();
  showPointReadout(rotationCenter_, "Rotation Center", rotationCenter_);
}

void PVCombinedTransformTool::drawDragImage(const AffineTransform& placement) const
{
  const platform::Bitmap* bitmap = dragImage_ ? dragImage_->firstBitmap() : nullptr;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!bitmap || !context || !(imageScale_ > 0))
    return;
  context->saveGraphicsState();
  context->concatTransform(placement);
  const platform::Size size = dragImage_->size();
  // The image has a clear margin round the graphics, so its edge needs no
  // clip.
  context->drawBitmapClearOutside(*bitmap, Rect(imageOrigin_.x, imageOrigin_.y, size.width, size.height),
                                  PVSettingsHub::shared().draggedObjectsOpacity());
  context->restoreGraphicsState();
}

void PVCombinedTransformTool::dragMove(const _ToolEngineEvent& event)
{
  const Point current = event.dragConstrainedPoint;
  // step is the way since the last event and suits what is carried along, the centre and the guide
  // points. moved is the way since the press and suits what is placed afresh from its start, the
  // image and the reported box.
  const Point step = minus(current, lastMousePoint_);
  const Point moved = minus(current, initialUnsnappedMousePoint_);
  // The centre travels with the selection.
  rotationCenter_ = plus(rotationCenter_, step);
  clearOverlayView(overlayView_);
  {
    OverlayFocus focus(overlayView_);
    if (focus.ok()) {
      // The image is shrunk to model units first, so that the shift appended after it is not
      // shrunk too.
      AffineTransform placement = AffineTransform::scaling(1 / imageScale_, 1 / imageScale_);
      placement.appendTransform(AffineTransform::translation(moved.x, moved.y));
      drawDragImage(placement);
      for (Point* corner : {&alignmentTestRect_.lowerLeft, &alignmentTestRect_.center, &alignmentTestRect_.upperRight})
        *corner = plus(*corner, step);
      if (toolEngine_ && toolEngine_->alignmentGuides() && owner_)
        if (PVAlignmentGuidesEngine* guides = toolEngine_->alignmentGuidesEngine())
          guides->drawAlignmentGuidesForAlignmentRect(alignmentTestRect_, centerCorrection_,
                                                      kGuideTolerancePixels * owner_->oneScreenPixel());
      if (rotationCenterGlyph_)
        rotationCenterGlyph_->drawHotPoint(rotationCenter_, false);
    }
  }
  lastMousePoint_ = current;
  // dragBox_ itself keeps its place during a move; finishMove reads it anew from the moved
  // selection.
  const Rect box(dragBox_.origin.x + moved.x, dragBox_.origin.y + moved.y, dragBox_.size.width, dragBox_.size.height);
  platform::NotificationCenter::defaultCenter().post(PVSelectionScaledOrMovedByDrag,
                                                     dynamic_cast<const PVActiveCanvas*>(owner_),
                                                     {{PVTransformedSelectionRectKey, box}});
  showPointReadout(event.point, "Selection Center", rectCenter(box));
}

std::optional<Rect> PVCombinedTransformTool::scaledBox(Point corner) const
{
  // Spans the box either around the selection's centre or from the fixed corner: a fixed corner at
  // (10, 10) and a dragged one at (40, 30) give a box of 30 by 20.
  Rect box = toolContext_ && toolContext_->fromCenter() ? rectFromCenterAndCorner(selectionCenter_, corner)
                                                        : rectFromTwoPoints(corners_.fixed, corner);
  // An axis the selection does not span (a straight line, a point) is not
  // scaled: there is nothing to scale, and a map from no extent onto some
  // could not be undone.
  if (!(initialBbox_.size.width >= kMinimumExtent)) {
    box.origin.x = initialBbox_.origin.x;
    box.size.width = initialBbox_.size.width;
  } else if (!(box.size.width >= kMinimumExtent)) {
    // Too thin to be mapped back reliably. dragScale then skips the step, and finishScale falls
    // back on the last box.
    return std::nullopt;
  }
  if (!(initialBbox_.size.height >= kMinimumExtent)) {
    box.origin.y = initialBbox_.origin.y;
    box.size.height = initialBbox_.size.height;
  } else if (!(box.size.height >= kMinimumExtent)) {
    return std::nullopt;
  }
  return box;
}

// The steps of a drag, the way back in endTool and the release all take their type from here, so
// line widths are treated alike throughout.
int PVCombinedTransformTool::scaleXformType() const
{
  const bool lineWidths = toolContext_ && toolContext_->scaleLineWidth();
  return lineWidths ? kXformScale + kXformScalesLineWidths : kXformScale;
}

void PVCombinedTransformTool::dragScale(const _ToolEngineEvent& event)
{
  const Point current = event.point;
  Point d = minus(current, lastMousePoint_);
  if (constrainAspect()) {
    const double r = aspectRatio_;
    // At the corners of handles 1 and 3 the box grows when x and y move in opposite directions, so
    // the derived component takes the opposite sign.
    const double sign = activeHandle_ == 1 || activeHandle_ == 3 ? -1 : 1;
    // The larger component is kept and the other derived from the ratio. With a ratio of 0.5 and
    // handle 2, a step of (10, 3) becomes (10, 5) and one of (2, 6) becomes (12, 6); with handle
    // 1, (10, 3) becomes (10, -5).
    if (std::fabs(d.x) <= std::fabs(d.y))
      d.x = sign * d.y / r;
    else
      d.y = sign * r * d.x;
  } else {
    // Shown only without the aspect constraint, since finishScale applies a snapped point only in
    // that case.
    setSnappingCursorForEvent(event);
  }
  // An edge handle shifts the corner on one axis alone, so a step of (3, 7) counts as (3, 0) when
  // only x is followed, and the box keeps its height.
  const Point corner{currentMoveableCorner_.x + (corners_.followsX ? d.x : 0),
                     currentMoveableCorner_.y + (corners_.followsY ? d.y : 0)};
  const std::optional<Rect> box = scaledBox(corner);
  // Nothing has been advanced yet, so the next event's step includes the distance of this skipped
  // one.
  if (!box)
    return;
  // Each step's boxes need only cover the graphics for the feedback: the
  // release (or the tool's end) transforms them once more, which finds the
  // boxes themselves.
  if (selectionList_)
    selectionList_->xformMeWithCoveringBoxes(boxMapping(lastBbox_, *box), scaleXformType());
  lastMousePoint_ = current;
  // The next step maps from this box, so it must be the one the graphics were just fitted to.
  // Widths of 10, 12 and 15 give factors of 1.2 and 1.25, together the 1.5 of the whole drag.
  lastBbox_ = *box;
  dragBox_ = *box;
  currentMoveableCorner_ = corner;
  drawScaleFeedback();
  const auto* canvas = dynamic_cast<const PVActiveCanvas*>(owner_);
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  center.post(PVScaleChanged, canvas, {{PVScaleWidthKey, box->size.width}, {PVScaleHeightKey, box->size.height}});
  center.post(PVSelectionScaledOrMovedByDrag, canvas, {{PVTransformedSelectionRectKey, *box}});
  showReadout(current, platform::localized("Selection Size") + "\nW: " + formatted(box->size.width) +
                           "\nH: " + formatted(box->size.height));
}

void PVCombinedTransformTool::drawScaleFeedback()
{
  clearOverlayView(overlayView_);
  OverlayFocus focus(overlayView_);
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!focus.ok() || !context)
    return;
  if (selectionList_ && owner_)
    drawSelectionTranslucent(*context, *selectionList_, owner_->bounds(), overlayView_);
  if (rotationCenterGlyph_)
    rotationCenterGlyph_->drawHotPoint(rotationCenter_, false);
  if (handleBox_)
    handleBox_->drawHandleBox(dragBox_, activeHandle_);
}

void PVCombinedTransformTool::dragRotate(const _ToolEngineEvent& event)
{
  const Point current = event.point;
  setRotationCursor(current);
  double sine = 0;
  double cosine = 1;
  sinCosBetweenVectors(sine, cosine, minus(initialUnsnappedMousePoint_, rotationCenter_),
                       minus(current, rotationCenter_));
  lastMousePoint_ = current;
  // acos yields 0 to pi, so the posted and displayed angle has no direction; the direction is
  // carried by sine, which the drawing uses.
  const double angle = std::acos(cosine);
  postMeasuredAngle(owner_, angle);
  showReadout(current, platform::localized("Angle") + ": " +
                           PVReadoutFormatter::sharedReadoutFormatter().formattedAbsoluteValueAngleFor(angle));
  clearOverlayView(overlayView_);
  OverlayFocus focus(overlayView_);
  if (!focus.ok())
    return;
  // The image turns about the centre in its own pixels, then shrinks to
  // model units.
  AffineTransform placement =
      rotationAbout({rotationCenter_.x * imageScale_, rotationCenter_.y * imageScale_}, sine, cosine);
  // With a factor of 2, a centre at (50, 40) is turned about as (100, 80), and the shrinking by
  // 1/2 brings it back to (50, 40), where the glyph is drawn.
  placement.appendTransform(AffineTransform::scaling(1 / imageScale_, 1 / imageScale_));
  drawDragImage(placement);
  if (rotationCenterGlyph_)
    rotationCenterGlyph_->drawHotPoint(rotationCenter_, false);
}

// --- Mouse-up --------------------------------------------------------------------------------------

void PVCombinedTransformTool::mouseUp(_ToolEngineEvent& event)
{
  if (toolEngine_)
    toolEngine_->hideReadoutSprite();
  // Covers the whole of the finish methods, since the changes they commit send notifications back
  // to resetTmpGraphics.
  inMouseUp_ = true;
  switch (toolState_) {
  case kMovingCenter:
    finishCenter(event);
    break;
  case kMoving:
    finishMove(event);
    break;
  case kScaling:
    finishScale(event);
    break;
  case kRotating:
    finishRotate(event);
    break;
  default:
    break;
  }
  inMouseUp_ = false;
  // Once the release is committed the state must not stay at kScaling, or endTool would map the
  // finished scale back.
  toolState_ = kIdle;
}

void PVCombinedTransformTool::recordRotationCenterChange()
{
  if (!undoer_)
    return;
  // Callers open the undo group and give rotationCenter_ its new value before calling this,
  // because both centres are copied into the steps here. The steps reach the tool through the weak
  // handle only.
  const std::weak_ptr<PVCombinedTransformTool*> handle = undoHandle_;
  const auto setCenter = [handle](Point center) {
    return [handle, center] {
      if (const auto tool = handle.lock())
        (*tool)->setRotationCenter(center);
    };
  };
  const auto redraw = [handle] {
    if (const auto tool = handle.lock())
      (*tool)->drawTmpGraphics();
  };
  undoer_->recordUndo(setCenter(initialRotationCenter_), setCenter(rotationCenter_));
  undoer_->recordUndo(redraw, redraw);
}

void PVCombinedTransformTool::finishCenter(const _ToolEngineEvent& event)
{
  // A snapped release overrides the position the drag had reached. This has to come before the
  // redraw and the undo record, which both read rotationCenter_.
  if (event.isGridSnapped || event.isPointSnapped || event.isPathSnapped)
    rotationCenter_ = event.snappedPoint;
  drawTmpGraphics();
  if (!undoer_)
    return;
  undoer_->beginUndoGroupingWithUndoDamageArea(nullptr);
  undoer_->setActionName(platform::localized("Move Rotation Center"));
  recordRotationCenterChange();
  undoer_->endUndoGroupingWithRedoDamageArea(nullptr);
}

void PVCombinedTransformTool::finishMove(const _ToolEngineEvent& event)
{
  // The way back, from where the selection was dropped to where it was.
  Point v = minus(initialUnsnappedMousePoint_, event.dragConstrainedPoint);
  if (toolEngine_ && toolEngine_->alignmentGuides())
    v = plus(v, centerCorrection_);
  else if (PVGrid* grid = owner_ ? owner_->grid() : nullptr; grid && grid->snapToGrid())
    v = grid->snappedMoveVectorForRect(initialBbox_, v);
  // Computed from the starting centre and the final vector, replacing what dragMove added up, so
  // the centre gets the same snapping as the selection. As v points back, (-20, -15) takes a
  // centre at (50, 50) to (70, 65).
  rotationCenter_ = minus(initialRotationCenter_, v);
  if (undoer_) {
    // The group stays open across moveSelectedObjects, so the centre's change is recorded in the
    // same group as the move.
    undoer_->beginUndoGroupingWithUndoDamageArea(nullptr);
    undoer_->setActionName(platform::localized("Move Objects"));
    recordRotationCenterChange();
  }
  if (owner_ && owner_->actions())
    owner_->actions()->moveSelectedObjects(v);
  if (undoer_)
    undoer_->endUndoGroupingWithRedoDamageArea(nullptr);
  resetDragBox();
  drawTmpGraphics();
  dragImage_.reset();
}

void PVCombinedTransformTool::finishScale(const _ToolEngineEvent& event)
{
  Point corner = currentMoveableCorner_;
  // Snapping sets each axis on its own and would spoil a constrained ratio, so it is left out
  // then. Otherwise only the axes the handle follows are snapped.
  if ((event.isGridSnapped || event.isPointSnapped || event.isPathSnapped) && !constrainAspect()) {
    if (corners_.followsX)
      corner.x = event.snappedPoint.x;
    if (corners_.followsY)
      corner.y = event.snappedPoint.y;
  }
  // A box snapped too thin keeps the last one the drag reached.
  const Rect box = scaledBox(corner).value_or(lastBbox_);
  // What was done is the map of the box at mouse-down onto the box now
  // (the product of the drag's steps, never a mirror); undo maps it back.
  const AffineTransform forward = boxMapping(initialBbox_, box);
  const AffineTransform backward = boxMapping(box, initialBbox_);
  // The graphics already have the shape of lastBbox_, so only the remainder is applied now, while
  // redo and undo get the maps of the whole gesture. For widths of 10 at the press, 16 at the last
  // step and 20 after snapping, these are factors of 1.25, 2 and 0.5.
  if (owner_ && owner_->actions())
    owner_->actions()->xformSelectedObjects(boxMapping(lastBbox_, box), forward, backward, "Scale Objects",
                                            scaleXformType(), initialTotalBbox_);
  resetDragBox();
  drawTmpGraphics();
  // The drag may have left a snapping cursor showing; this brings back the one for the handle.
  showCursor(toolCursor_);
}

double PVCombinedTransformTool::constrainedAngle(double theta, double increment)
{
  // An increment that is zero, negative, infinite or NaN gives no steps to round to, so the angle
  // is returned as it came.
  if (!(increment > 0) || !std::isfinite(increment))
    return theta;
  const double steps = theta / increment;
  double whole = std::floor(steps);
  const double fraction = steps - whole;
  // An angle read from the pointer carries rounding noise: a fraction this
  // close to a half is a tie.
  constexpr double kTie = 1e-9;
  // A tie goes to the even multiple. With an increment of 45 degrees, 22.5 is half a step and
  // becomes 0, 67.5 is one and a half and becomes 90, and 112.5 is two and a half and also becomes
  // 90. Negative angles mirror this: -67.5 becomes -90.
  if (std::fabs(fraction - 0.5) <= kTie)
    whole += std::fmod(whole, 2) == 0 ? 0 : 1;
  else
    whole = std::round(steps);
  return whole * increment;
}

void PVCombinedTransformTool::finishRotate(const _ToolEngineEvent& event)
{
  double sine = 0;
  double cosine = 1;
  sinCosBetweenVectors(sine, cosine, minus(initialUnsnappedMousePoint_, rotationCenter_),
                       minus(event.point, rotationCenter_));
  if (toolContext_ && toolContext_->constrainAngle()) {
    // atan2 keeps the direction of the turn, which acos would lose. It works in radians, so the
    // increment has to be in radians as well.
    const double theta = constrainedAngle(std::atan2(sine, cosine), toolContext_->constrainAngleIncrement());
    sine = std::sin(theta);
    cosine = std::cos(theta);
  }
  postMeasuredAngle(owner_, std::acos(cosine));
  // The graphics are turned only here, as the drag showed just an image. The way back is the same
  // turn about the same centre with the sine negated.
  if (owner_ && owner_->actions())
    owner_->actions()->xformSelectedObjects(rotationAbout(rotationCenter_, sine, cosine),
                                            rotationAbout(rotationCenter_, -sine, cosine), "Rotate Objects",
                                            kXformRotate);
  resetDragBox();
  drawTmpGraphics();
  dragImage_.reset();
}
