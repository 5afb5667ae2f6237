/*
 * Builds a path press by press as a state machine. A press acts according to state_, a drag moves
 * what the press placed, and the release records the result as an undoable step and moves on to
 * the next state. Steps go through a private undoer, so that finishing can remove them together
 * and leave a single graphic in the history. The unfinished path is drawn into the window over a
 * cached image held by rubberBand_, and it must be redrawn from a fresh image when the canvas
 * beneath changes. Element 0 of the path is its move, so segment n is element n and
 * previousSegment_ is the index of the last one.
 */
#include "tools/pen/PVBezierPathTool.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/view/PVFlippableView.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "canvas/view/PVOverlayWindow.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "model/PVDesign.h"
#include "model/PVDesignChanged.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"
#include "tools/paths/PVPathToolInfo.h"

#include "geometry/PVBezierUtilities.h"
#include "geometry/PathDrawingAids.h"
#include "geometry/VectorFunctions.h"
#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/paint/PVGraphicsContextAdditions.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/drawing/CairoGraphicsContext.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UndoManager.h"

#include <algorithm>
#include <cmath>

using platform::BezierPath;
using platform::Point;

namespace {

constexpr std::int64_t kCurveSegment = 1;
constexpr std::uint64_t kFlatFill = 1;
constexpr std::uint64_t kGradientFill = 2;

BezierPath circle(Point center, double diameter)
{
  // The rectangle starts half a diameter before the centre on both axes: a diameter of 6 around
  // (10, 10) gives the origin (7, 7) and the size 6 by 6.
  const double r = diameter / 2;
  return BezierPath::withOvalInRect(platform::Rect(center.x - r, center.y - r, diameter, diameter));
}

}  // namespace

PVBezierPathTool::PVBezierPathTool()
{
  toolType_ = 31;
  toolName_ = "Bezier Path Tool";
  toolCursor_ = PVCursors::penCursor();
}

PVBezierPathTool::~PVBezierPathTool() = default;

// --- Life cycle ---------------------------------------------------------------------------------

void PVBezierPathTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                PVToolDataPtr data, PVToolSelector selector)
{
  PVCreationTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  // With no owner or undo manager the tool still draws and commits, but beginStep and record do
  // nothing. The shared pointer built below has an empty owner, so it refers to the undo manager
  // without ever deleting it.
  undoManager_ = owner_ ? owner_->undoManager() : nullptr;
  // A second undoer on the document's history: its entries can all be
  // taken out at once, and no others with them.
  localUndoer_ =
      undoManager_
          ? std::make_unique<PVUndoer>(owner_->currentDesign(),
                                       std::shared_ptr<platform::UndoManager>(std::shared_ptr<void>(), undoManager_))
          : nullptr;
  stepsCounted_ = 0;
  observeRedrawsAndEarlyEnds();
  const PVSettingsHub& hub = PVSettingsHub::shared();
  closurePointColor_ = hub.attentionColor();
  tmpGraphicsColor_ = hub.tmpGraphicsColor();
  state_ = NoPath;
  drawCurrentInteriorCP_ = 0;
  drawInitialPointClosureMarker_ = false;
  closeTol_ = pixels(kCloseTolerancePixels);
  // An open path is nothing but its stroke.
  if (toolContext_ && !toolContext_->closed())
    toolContext_->setIsStroked(true);
}

void PVBezierPathTool::observeRedrawsAndEarlyEnds()
{
  // The callbacks hold a bare this, so they have to be gone before the tool is; clearing here also
  // keeps a second begin from registering them twice.
  observers_.clear();
  if (!owner_)
    return;
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  const auto redraw = [this](const platform::Notification&) { refeshCacheAndRedrawCurveAndControlPoints(); };
  const auto on = [&](const char* name, const void* object, std::function<void(const platform::Notification&)> f) {
    observers_.push_back(center.addObserver(name, object, std::move(f)));
  };
  if (undoManager_) {
    // Undo and redo notices are observed at the undo manager's own center, not the default one.
    // The replays of the handles rely on them, as those change the state without drawing.
    platform::NotificationCenter& undoCenter = undoManager_->notificationCenter();
    observers_.push_back(undoCenter.addObserver(platform::UndoManagerDidUndoChange, undoManager_, redraw));
    observers_.push_back(undoCenter.addObserver(platform::UndoManagerDidRedoChange, undoManager_, redraw));
  }
  if (selectionList_) {
    on(PVSelectionListBboxChanged, selectionList_, redraw);
    on(PVSelectionChanged, selectionList_, redraw);
  }
  if (const auto* canvas = dynamic_cast<const PVActiveCanvas*>(owner_))
    on(PVGraphicViewBoundsChanged, canvas, redraw);
  if (const platform::gui::Window* window = owner_->window())
    on(PVWindowCompletedLayout, window, redraw);
  on(PVRedrawTmpGraphics, nullptr, redraw);
  if (const PVDesign* design = owner_->currentDesign()) {
    on(PVDesignChanged, design, redraw);
    // This end passes false and the one before a save passes true: the flag decides whether the
    // new path's step is left out of the document's change count.
    on(PVCreationLayerWillBecomeUnwriteable, design,
       [this](const platform::Notification&) { earlyEndObjectCreation(false); });
  }
  PVCanvasDocument* document = owner_->owningDocument();
  if (const PVGraphicsDocument* file = document ? document->graphicsDocument() : nullptr)
    on(PVDocumentWillSaveExportOrPrint, file, [this](const platform::Notification&) { earlyEndObjectCreation(true); });
}

void PVBezierPathTool::endTool()
{
  // A path still under construction is committed, not lost, when the tool ends. Without a path
  // there may still be building steps in the history, for instance after all of them were undone,
  // so the other branch clears those.
  if (currentPath_)
    createGraphicObject();
  else {
    rubberBand_.end();
    takeBackCountedSteps(dropBuildingSteps());
  }
  // Entries are found by the undoer as their target, so they have to be removed before the undoer
  // is destroyed on the next line.
  dropBuildingSteps();
  localUndoer_.reset();
  observers_.clear();
  state_ = NoPath;
  drawCurrentInteriorCP_ = 0;
}

void PVBezierPathTool::resumeTool()
{
  PVCreationTool::resumeTool();
  drawCurveAndControlPointsInOwner();
}

// --- Press ------------------------------------------------------------------------------------------

void PVBezierPathTool::mouseDown(_ToolEngineEvent& event)
{
  // An edit whose release never came (the platform kept it) ends here, so
  // that the building state it interrupted is not lost.
  if (state_ >= MovingVertex)
    state_ = pushedToolState_;
  // The attributes come first because the segment this press adds, and the preview drawn for it,
  // already use them.
  takeAttributes(event);
  if (hitTest(event.point))
    return;
  // The press uses the raw pointer position. The end of a segment is moved to the snapped point at
  // the release, while a handle stays where the press or the last drag left it.
  pressByState(event.point);
}

void PVBezierPathTool::takeAttributes(const _ToolEngineEvent& event)
{
  // Taken anew at each press, so the last press decides the closing, colours, width, cap and join
  // of the finished graphic. Without a tool context the values of the press before stay in force.
  mouseDownUnconstrained_ = event.point;
  currentConstrained_ = event.snappedPoint;
  drawInitialPointClosureMarker_ = drawFinalPointClosureMarker_ = false;
  keepJoinAngleOnEdit_ = PVPathToolInfo::keepJoinAngle(toolContext_);
  if (!toolContext_)
    return;
  const PVToolContext& c = *toolContext_;
  lineCapStyle_ = c.lineCapStyle();
  lineJoinStyle_ = c.lineJoinStyle();
  maxLineWidth_ = c.maxLineWidth();
  if (currentPath_)
    applyLineAttributes(*currentPath_);
  isClosed_ = c.closed();
  hasShadow_ = c.hasShadow();
  // Only a closed path is filled; an open one is always stroked.
  isFilled_ = isClosed_ && c.isFilled() && c.fillType() == kFlatFill;
  isStroked_ = !isClosed_ || c.isStroked();
  strokeColor_ = isStroked_ ? std::optional<platform::Color>(c.strokeColor()) : std::nullopt;
  // A gradient fill leaves this empty as well: isFilled_ stands for a flat colour alone, and
  // makeGraphic attaches the gradient as the special fill.
  fillColor_ = isFilled_ ? std::optional<platform::Color>(c.fillColor()) : std::nullopt;
}

void PVBezierPathTool::applyLineAttributes(BezierPath& path) const
{
  // The styles are plain numbers of which 0 to 2 can be cast to the enum; a larger one leaves the
  // path's own cap or join as it was.
  path.setLineWidth(maxLineWidth_);
  if (lineCapStyle_ <= 2)
    path.setLineCapStyle(static_cast<platform::LineCap>(lineCapStyle_));
  if (lineJoinStyle_ <= 2)
    path.setLineJoinStyle(static_cast<platform::LineJoin>(lineJoinStyle_));
}

void PVBezierPathTool::pressByState(Point p)
{
  // In the states that wait for a handle or a curve's end the state is left alone here and
  // advanced by the release, so that the drag in between still finds what it moves. From NoPath
  // and SegmentDone the called method sets the state itself, since the release must already find
  // the new one.
  switch (state_) {
  case NoPath:
    startPath(p);
    break;
  case PlacingFirstHandle:
    // Only the path's first curve is placed from here: it has no curve
    // before it to join smoothly.
    controlPoints_[0] = p;
    smoothJoinActive_ = false;
    // From here a constrained drag is measured from the vertex the handle belongs to, which for
    // the first curve is the path's first point.
    resetDragConstraint(firstPoint_);
    drawCurrentInteriorCP_ = 1;
    drawCurveAndControlPointsInOwner();
    break;
  case PlacingSecondHandle:
    controlPoints_[1] = p;
    drawCurrentInteriorCP_ = 2;
    drawCurveAndControlPointsInOwner();
    break;
  case PlacingCurveEnd:
    appendCurve(p);
    break;
  case PlacingLineEnd:
    linePress(p);
    break;
  case SegmentDone:
    // The option is read between segments, so switching between curves and lines in the panel
    // takes effect at the next segment and cannot change a curve whose handles are already placed.
    currentSegmentType_ = PVPathToolInfo::nextSegmentType(toolContext_);
    if (currentSegmentType_ == kCurveSegment)
      curveStart(p);
    else
      linePress(p);
    break;
  default:
    break;
  }
}

void PVBezierPathTool::startPath(Point p)
{
  // The band has to be renewed before the first drawing, because drawCurveAndControlPointsInOwner
  // returns at once while no image of the canvas is held.
  rubberBand_.renew(owner_);
  firstPoint_ = previousSegmentEnd_ = p;
  currentPath_.emplace();
  applyLineAttributes(*currentPath_);
  currentPath_->moveTo(p);
  currentSegmentType_ = PVPathToolInfo::nextSegmentType(toolContext_);
  // The path now holds just its move, element 0; appending a first segment raises this to 1, which
  // is that segment's index.
  previousSegment_ = 0;
  drawCurrentInteriorCP_ = 0;
  state_ = PlacingFirstPoint;
  drawCurveAndControlPointsInOwner();
}

void PVBezierPathTool::appendCurve(Point p)
{
  if (!currentPath_)
    return;
  controlPoints_[2] = p;
  resetDragConstraint(controlPoints_[1]);
  drawCurrentInteriorCP_ = 0;
  // The curve enters the path at the press, with both handles final, so dragging only has to move
  // its end point. The index is raised after the append and then names the new element.
  currentPath_->curveTo(p, controlPoints_[0], controlPoints_[1]);
  ++previousSegment_;
  // This merely allows the ring: it is drawn when the path is to be closed and the snapped pointer
  // also lies near enough to the first point.
  drawInitialPointClosureMarker_ = true;
  previousSegmentEnd_ = p;
  drawCurveAndControlPointsInOwner();
}

void PVBezierPathTool::linePress(Point p)
{
  if (!currentPath_)
    return;
  // Set here because this method is reached from SegmentDone too; the drag and the release would
  // otherwise ignore the line just added.
  state_ = PlacingLineEnd;
  drawCurrentInteriorCP_ = 0;
  controlPoints_[0] = p;
  currentPath_->lineTo(p);
  resetDragConstraint(previousSegmentEnd_);
  drawInitialPointClosureMarker_ = true;
  ++previousSegment_;
  previousSegmentEnd_ = p;
  drawCurveAndControlPointsInOwner();
}

void PVBezierPathTool::curveStart(Point p)
{
  state_ = PlacingFirstHandle;
  controlPoints_[0] = p;
  drawCurrentInteriorCP_ = 1;
  resetDragConstraint(previousSegmentEnd_);
  // The new curve is not in the path until its end is placed, so previousSegment_ still names the
  // curve before it, the one whose second handle is turned.
  smoothJoinActive_ = smoothJoinApplies();
  if (smoothJoinActive_) {
    // The handle is kept as it was before the turn, since the release needs it for the undo entry.
    // Its distance from the vertex is measured now because mirrorPreviousHandle overwrites the
    // handle at every drag.
    previousInteriorCP1_ = pointOf(previousSegment_, 1);
    otherCPDistance_ = distanceBetweenPoints(previousInteriorCP1_, previousSegmentEnd_);
    mirrorPreviousHandle();
  }
  drawCurveAndControlPointsInOwner();
}

bool PVBezierPathTool::smoothJoinApplies() const
{
  // Element 0 is a move and a line has no handles, so there must be a segment before this one and
  // it must be a curve.
  return PVPathToolInfo::smoothJoin(toolContext_) && previousSegment_ > 0 && isCurveAt(previousSegment_);
}

void PVBezierPathTool::mirrorPreviousHandle()
{
  // Puts the previous curve's second handle on the far side of the shared vertex from the new
  // handle. With the vertex at (10, 10), the new handle at (10, 14) and an old length of 3 it goes
  // to (10, 7); with equal wings it takes the new handle's length 4 and goes to (10, 6).
  const Point c0 = controlPoints_[0];
  const double length =
      PVPathToolInfo::equalWings(toolContext_) ? distanceBetweenPoints(previousSegmentEnd_, c0) : otherCPDistance_;
  setPointOf(previousSegment_, 1, pointAwayFrom(c0, previousSegmentEnd_, length));
}

// --- Drag ---------------------------------------------------------------------------------------------

void PVBezierPathTool::mouseDragged(_ToolEngineEvent& event)
{
  // Cleared at every move, so that a ring shows only if the state handling this move asks for it
  // again.
  drawInitialPointClosureMarker_ = drawFinalPointClosureMarker_ = false;
  currentConstrained_ = event.snappedPoint;
  dragOccurred_ = true;
  dragByState(event);
}

void PVBezierPathTool::dragByState(const _ToolEngineEvent& event)
{
  // This point obeys the constraint measured from the origin last given to resetDragConstraint.
  // The test for closing uses the snapped point stored in currentConstrained_ instead.
  const Point d = event.dragConstrainedPoint;
  switch (state_) {
  case PlacingFirstHandle:
    controlPoints_[0] = d;
    if (smoothJoinActive_)
      mirrorPreviousHandle();
    drawCurveAndControlPointsInOwner();
    break;
  case PlacingSecondHandle:
    controlPoints_[1] = d;
    drawCurveAndControlPointsInOwner();
    break;
  case PlacingCurveEnd:
  case PlacingLineEnd:
    setCursor(event, toolCursor_);
    // The segment is already in the path, so just its end moves; a curve keeps the handles it was
    // given.
    setEndPointOf(previousSegment_, d);
    previousSegmentEnd_ = d;
    drawInitialPointClosureMarker_ = true;
    drawCurveAndControlPointsInOwner();
    break;
  case PlacingFirstPoint:
    // The first point follows the pointer itself; it snaps at the release.
    setCursor(event, toolCursor_);
    firstPoint_ = previousSegmentEnd_ = event.point;
    setEndPointOf(0, event.point);
    drawCurveAndControlPointsInOwner();
    break;
  case NoPath:
  case SegmentDone:
    break;
  default:
    dragEdit(event);
    break;
  }
}

// --- Release -----------------------------------------------------------------------------------------

void PVBezierPathTool::mouseUp(_ToolEngineEvent& event)
{
  drawInitialPointClosureMarker_ = drawFinalPointClosureMarker_ = false;
  showCursor(toolCursor_);
  releaseByState(event);
}

void PVBezierPathTool::releaseByState(const _ToolEngineEvent& event)
{
  switch (state_) {
  case PlacingFirstHandle: {
    // The handle as the gesture left it: with Shift that is the
    // constrained point, not the release's own.
    const Point c0 = controlPoints_[0];
    // One step is recorded per gesture, at its end, so the positions passed through while dragging
    // leave no entries. The handle is captured by value, as controlPoints_ is reused by the next
    // curve.
    beginStep("Create Control Point");
    record([c0](PVBezierPathTool& t) { t.createInteriorCP0(c0, true); },
           [c0](PVBezierPathTool& t) { t.createInteriorCP0(c0, false); });
    // A smooth join also turned a handle of the previous curve, so that change goes into the same
    // step and one undo takes back both. The index is captured because previousSegment_ moves on
    // when the new curve is appended.
    if (smoothJoinActive_) {
      const std::int64_t index = previousSegment_;
      const Point before = previousInteriorCP1_;
      const Point after = pointOf(index, 1);
      record([=](PVBezierPathTool& t) { t.setCP1AtIndex(index, before); },
             [=](PVBezierPathTool& t) { t.setCP1AtIndex(index, after); });
    }
    state_ = PlacingSecondHandle;
    break;
  }
  case PlacingSecondHandle: {
    const Point c1 = controlPoints_[1];
    beginStep("Create Control Point");
    record([c1](PVBezierPathTool& t) { t.createInteriorCP1(c1, true); },
           [c1](PVBezierPathTool& t) { t.createInteriorCP1(c1, false); });
    state_ = PlacingCurveEnd;
    break;
  }
  case PlacingCurveEnd:
  case PlacingLineEnd:
    // The tested position is the snapped point of the last drag, or of the press when there was no
    // drag. A closing release records no building step, since finishing removes them all anyway.
    if (isClosed_ && withinHalfCloseTol(currentConstrained_, firstPoint_))
      closePathOntoFirstPoint();
    else
      releaseSegmentEnd(event.snappedPoint);
    break;
  case PlacingFirstPoint: {
    firstPoint_ = previousSegmentEnd_ = event.snappedPoint;
    // Element 0 is the move, so this shifts the start of the path itself to the snapped point, in
    // step with the two remembered copies.
    setEndPointOf(0, event.snappedPoint);
    if (toolEngine_)
      toolEngine_->addInterestingPoint(event.snappedPoint);
    drawCurveAndControlPointsInOwner();
    const std::optional<BezierPath> path = currentPath_;
    beginStep("Path Segment");
    record([](PVBezierPathTool& t) { t.setPath(std::nullopt); }, [path](PVBezierPathTool& t) { t.setPath(path); });
    // The segment type was read at the press in startPath. After an undo and redo of this step
    // setPath leaves SegmentDone instead, and the next press reads the option again.
    state_ = currentSegmentType_ == kCurveSegment ? PlacingFirstHandle : PlacingLineEnd;
    break;
  }
  case NoPath:
  case SegmentDone:
    break;
  default:
    releaseEdit(event);
    break;
  }
}

void PVBezierPathTool::releaseSegmentEnd(Point snapped)
{
  // The end is snapped before the path is copied for the redo entry, so that a redo brings back
  // the final position.
  setEndPointOf(previousSegment_, snapped);
  previousSegmentEnd_ = snapped;
  if (currentPath_) {
    // Each step stores whole paths: after a move and two curves the undo entry holds two elements
    // and the redo entry three. The shorter path still has the previous handle as the smooth join
    // turned it; the older step that created the first handle restores that one.
    const std::optional<BezierPath> shorter = bezierPathByRemovingLastSegment(*currentPath_);
    const std::optional<BezierPath> whole = currentPath_;
    beginStep("Path Segment");
    record([shorter](PVBezierPathTool& t) { t.setPath(shorter); }, [whole](PVBezierPathTool& t) { t.setPath(whole); });
  }
  drawCurveAndControlPointsInOwner();
  state_ = SegmentDone;
}

void PVBezierPathTool::closePathOntoFirstPoint()
{
  // The end is put exactly on the first point before the join is smoothed, as both handles are
  // then arranged around one common vertex.
  setEndPointOf(previousSegment_, firstPoint_);
  smoothClosingJoin(firstPoint_);
  finishPath();
}

void PVBezierPathTool::smoothClosingJoin(Point vertex)
{
  // Both sides of the join must be curves: a line has no handle to turn.
  if (!PVPathToolInfo::smoothJoin(toolContext_) || currentSegmentType_ != kCurveSegment || !isCurveAt(1) ||
      !isCurveAt(previousSegment_))
    return;
  Point before;
  Point after;
  smoothControlPoints(PVPathToolInfo::equalWings(toolContext_), before, after, vertex, pointOf(previousSegment_, 1),
                      pointOf(1, 0));
  // Both results were computed from the old handles before either is written back, so neither side
  // is smoothed against an already moved one.
  setPointOf(previousSegment_, 1, before);
  setPointOf(1, 0, after);
}

void PVBezierPathTool::finishPath()
{
  createGraphicObject();
  drawCurrentInteriorCP_ = 0;
  state_ = NoPath;
}

void PVBezierPathTool::mouseMoved(_ToolEngineEvent& event)
{
  // Between segments the cursor follows the snapping; while a handle or an end is awaited it stays
  // as the last release set it.
  if (state_ == NoPath || state_ == SegmentDone)
    setCursor(event, toolCursor_);
}

void PVBezierPathTool::setCursor(const _ToolEngineEvent& event, const platform::gui::Cursor& defaultCursor)
{
  showCursor(PVCursors::snappingCursor(event.isPointSnapped, event.isPathSnapped, defaultCursor));
}

// --- Commit --------------------------------------------------------------------------------------------

void PVBezierPathTool::createGraphicObject()
{
  // The building steps leave the history before the graphic is committed, so that undo afterwards
  // removes the finished path as a whole instead of walking back through its points.
  const std::int64_t counted = dropBuildingSteps();
  rubberBand_.end();
  // A path of one element is a lone starting point: no graphic is made, and the count its steps
  // added is taken back.
  if (!currentPath_ || currentPath_->elementCount() < 2) {
    takeBackCountedSteps(counted);
    currentPath_.reset();
    return;
  }
  std::shared_ptr<PVPathGraphic> graphic = makeGraphic();
  // The graphic has its own copy by now. Emptying the path before the commit means that an early
  // end set off by the commit finds nothing to create a second time.
  currentPath_.reset();
  // The band is already gone; the canvas draws the new path over a clean
  // window itself. Redrawing the whole canvas for the design change, as
  // other changes need, would only cost time: nothing of the pen's is left
  // to draw over it.
  redrawsHeld_ = true;
  commitNewGraphic(graphic, "Create Path", false);
  redrawsHeld_ = false;
  takeBackCountedSteps(counted);
  // What the redraw of the design change drew over the window image.
  rubberBand_.end();
}

std::shared_ptr<PVPathGraphic> PVBezierPathTool::makeGraphic()
{
  // The caller must have checked that there is a path. Closing is done on this copy, so the path
  // in progress never gets a closing element of its own. Dash, arrows, edges, blend mode and alpha
  // are read from the context now, while colours, width and join come from the last press.
  BezierPath path = *currentPath_;
  PVPathGraphic::Attributes a;
  a.lineCapStyle = lineCapStyle_;
  if (toolContext_) {
    const PVToolContext& c = *toolContext_;
    if (isClosed_) {
      path.closePath();
      // A closed path has no ends, so the cap is set to 0 whatever the user chose; for the same
      // reason arrow names are taken over just for an open one.
      a.lineCapStyle = 0;
      if (c.isFilled() && c.fillType() == kGradientFill && c.gradientFill()) {
        // The context's gradient is itself changed here: its start and end are fitted to the box
        // of this path before the graphic receives it.
        c.gradientFill()->setStartAndEndPointsFromRect(path.bounds());
        a.specialFill = c.gradientFill();
      }
    } else {
      a.startArrowName = c.startArrowName();
      a.endArrowName = c.endArrowName();
    }
    a.lineDashName = c.lineDashName();
    a.softEdges = c.softEdges();
    // The context owns its shadow and changes it in place: the one it
    // holds now, when the last press had shadows on.
    if (hasShadow_)
      a.shadow = c.shadow().unscaledShadow();
    a.blendMode = c.blendMode();
    a.alpha = c.alpha();
    a.isNonColorway = c.createAsNonColorway();
  } else if (isClosed_) {
    path.closePath();
    a.lineCapStyle = 0;
  }
  a.path = path;
  a.strokeColor = strokeColor_;
  a.fillColor = fillColor_;
  a.isClosed = isClosed_;
  a.lineWidth = maxLineWidth_;
  a.lineJoinStyle = lineJoinStyle_;
  return PVPathGraphic::make(a);
}

std::int64_t PVBezierPathTool::dropBuildingSteps()
{
  // Removal goes by target, so entries of other undoers in the same history stay.
  if (undoManager_ && localUndoer_)
    undoManager_->removeAllActionsWithTarget(localUndoer_.get());
  // Handing out the tally also empties it, so a second call returns 0 and the same steps cannot be
  // taken back twice.
  return std::exchange(stepsCounted_, 0);
}

void PVBezierPathTool::takeBackCountedSteps(std::int64_t n)
{
  if (PVCanvasDocument* document = owner_ ? owner_->owningDocument() : nullptr)
    document->decrementChangeCountBy(n);
}

void PVBezierPathTool::earlyEndObjectCreation(bool save)
{
  // Read before the commit empties the path. More than one element is the same limit
  // createGraphicObject uses: a lone point makes no graphic, so the document must not be told to
  // skip a count for it.
  const int elements = currentPath_ ? currentPath_->elementCount() : 0;
  // One unit of work, as an event is: the document counts the new path's
  // step at its end, after the building steps were taken back, and a save
  // then finds it already counted as one it holds.
  platform::EventScope scope(undoManager_ ? undoManager_->runLoop() : platform::RunLoop::main());
  createGraphicObject();
  drawCurrentInteriorCP_ = 0;
  state_ = NoPath;
  // Only a save holds the path: ended for any other reason, its step is a
  // change like any other.
  if (save && elements > 1)
    if (PVCanvasDocument* document = owner_ ? owner_->owningDocument() : nullptr)
      document->setSkipOneChangeCountIncrement();
}

// --- Drawing -------------------------------------------------------------------------------------------

void PVBezierPathTool::drawCurveAndControlPointsInOwner()
{
  // Without a cached image the drawing could never be taken off again.
  if (!owner_ || !rubberBand_.isActive())
    return;
  platform::gui::Window* window = owner_->window();
  // The drawing is first described as data and compared with the one last remembered; the outcome
  // is nothing to do, some rows, or everything.
  PVPenDrawingRecord::Drawing drawing = describeDrawing();
  const PVPenDrawingRecord::Repaint repaint =
      window ? drawn_.repaintFor(drawing, othersDrewOverCanvas(*window)) : PVPenDrawingRecord::Repaint{};
  // Only the rows the change reaches are put back and drawn again: the
  // rest of the window already shows what a whole drawing would.
  std::optional<RepaintArea> area;
  if (repaint.change == PVPenDrawingRecord::Change::Rows)
    area = repaintArea(repaint);
  if (repaint.change == PVPenDrawingRecord::Change::None ||
      (repaint.change == PVPenDrawingRecord::Change::Rows && !area)) {
    // Nothing visible changes, either because the drawing is the same or because the changed rows
    // lie outside the visible part. It is still remembered, so that the next comparison starts
    // from the current path.
    drawn_.remember(std::move(drawing));
    window->setViewsNeedDisplay(false);
    return;
  }
  if (!(area ? rubberBand_.beginDrawingIn(owner_, area->inWindow) : rubberBand_.beginDrawing(owner_))) {
    // What the window shows is no longer known to match the record, so the record is dropped and
    // cannot justify a partial repaint next time.
    drawn_.forget();
    return;
  }
  if (platform::GraphicsContext* context = platform::GraphicsContext::current())
    drawPathInProgress(*context, area ? std::optional<platform::Rect>(area->inView) : std::nullopt);
  rubberBand_.endDrawing(owner_, true);
  // Remembered after the drawing has ended, so the record describes what is really in the window.
  drawn_.remember(std::move(drawing));
  // Cleared after the tool's own drawing, which would otherwise be taken for somebody else's at
  // the next call and force a whole repaint.
  if (drawnByOthers_)
    drawnByOthers_->clear();
}

bool PVBezierPathTool::othersDrewOverCanvas(platform::gui::Window& window)
{
  if (!drawnByOthers_ || drawnByOthers_->windowGone || watchedWindow_ != &window) {
    // A new watch knows nothing of what was drawn before it began, so the first answer for a
    // window has to be that others drew.
    drawnByOthers_ = window.watchDrawnArea();
    watchedWindow_ = &window;
    return true;
  }
  const auto* view = dynamic_cast<const platform::gui::View*>(owner_);
  // If the owner is no view, its area cannot be compared and the cautious answer is true.
  // Otherwise just drawing that touches the visible canvas counts, in window coordinates.
  return !view || window.wasDrawnInto(*drawnByOthers_, view->convertRectToView(view->visibleRect(), nullptr));
}

std::optional<PVBezierPathTool::RepaintArea> PVBezierPathTool::repaintArea(
    const PVPenDrawingRecord::Repaint& rows) const
{
  const auto* view = dynamic_cast<const platform::gui::View*>(owner_);
  platform::gui::Window* window = owner_ ? owner_->window() : nullptr;
  if (!view || !window)
    return std::nullopt;
  // Whole rows across what the canvas shows.
  const platform::Rect visible = view->visibleRect();
  // Clips the rows to the visible part: with 0 to 100 visible, rows 90 to 120 become 90 to 100,
  // while rows 110 to 130 leave nothing and give no area.
  const platform::Rect band =
      platform::intersectionRect(platform::Rect(visible.minX(), rows.minY, visible.width(), rows.maxY - rows.minY),
                                 visible);
  if (platform::isEmptyRect(band))
    return std::nullopt;
  // The band is aligned to whole pixels in window coordinates and then converted back, so that the
  // part of the image put back and the part drawn again are the same.
  const platform::Rect inWindow = window->pixelAlignedRect(view->convertRectToView(band, nullptr));
  if (platform::isEmptyRect(inWindow))
    return std::nullopt;
  return RepaintArea{view->convertRectFromView(inWindow, nullptr), inWindow};
}

PVPenDrawingRecord::Style PVBezierPathTool::drawingStyle() const
{
  // Collects what can change the look of the drawing without the path changing. An attribute that
  // the preview newly depends on has to be added here too, or a change of it would go unnoticed
  // and leave the old drawing in the window.
  PVPenDrawingRecord::Style s;
  s.markColor = tmpGraphicsColor_.toRGBA();
  s.closureColor = closurePointColor_.toRGBA();
  s.markSize = pixels(kControlPointPixels);
  s.pixel = pixels(1);
  if (const auto* view = dynamic_cast<const platform::gui::View*>(owner_))
    s.visible = view->visibleRect();
  if (currentPath_)
    s.miterLimit = currentPath_->miterLimit();
  // Without a context drawPathInProgress paints no preview, just marks, so the attributes below
  // have no bearing.
  if (!toolContext_)
    return s;
  const PVToolContext& c = *toolContext_;
  s.closedPreview = c.closed();
  s.filled = c.isFilled();
  s.stroked = c.isStroked();
  s.fillType = c.fillType();
  s.strokeColor = c.strokeColor().toRGBA();
  s.fillColor = c.fillColor().toRGBA();
  s.lineWidth = c.maxLineWidth();
  // As the previews take them: a closed path has no ends to cap, and
  // numbers outside the styles draw as the first.
  s.cap = !s.closedPreview && c.lineCapStyle() <= 2 ? static_cast<platform::LineCap>(c.lineCapStyle())
                                                     : platform::LineCap::Butt;
  s.join = c.lineJoinStyle() <= 2 ? static_cast<platform::LineJoin>(c.lineJoinStyle()) : platform::LineJoin::Miter;
  s.dashName = c.lineDashName();
  s.alpha = c.alpha();
  s.blendMode = c.blendMode();
  // The gradient is recorded by its contents and not by its pointer, because it can be changed in
  // place and would then still compare equal to itself.
  if (s.closedPreview && s.filled && s.fillType == kGradientFill && c.gradientFill())
    s.gradient = c.gradientFill()->propertyListRepresentation();
  return s;
}

PVPenDrawingRecord::Drawing PVBezierPathTool::describeDrawing() const
{
  using Record = PVPenDrawingRecord;
  Record::Drawing d;
  d.style = drawingStyle();
  const Record::Style& s = d.style;
  const double pixel = s.pixel;
  // The farthest a miter join or a square cap reaches from the path.
  double factor = 1;
  if (s.join == platform::LineJoin::Miter)
    factor = std::max(factor, s.miterLimit);
  if (s.cap == platform::LineCap::Square)
    factor = std::max(factor, std::sqrt(2.0));
  // With a width of 4, a miter join and a limit of 10 the stroke may reach 20 from the path; with
  // a round join and a butt cap it reaches 2, and the size of the marks may then decide.
  const double strokeReach = s.lineWidth / 2 * factor;
  // The stroke, the marks on the path, and antialiasing.
  const double reach = std::max(strokeReach, s.markSize / 2) + 2 * pixel;
  const double markReach = s.markSize / 2 + 2 * pixel;
  // The closing ring has closeTol_ as its diameter, hence half of it as reach, plus a margin for
  // its line and antialiasing.
  const double markerReach = closeTol_ / 2 + 2 * pixel;

  if (toolContext_) {
    const PVToolContext& c = *toolContext_;
    // Painted from the path as a whole: the shadow of all of it, the
    // arrowheads at its ends. A fitted gradient changes everywhere only
    // when the box it is fitted to moves.
    d.dependsOnWholePath = c.hasShadow() || (!s.closedPreview && (c.startArrowName() || c.endArrowName()));
    // Dashes are laid along the path from its start, so a change in one segment can shift those in
    // the segments after it.
    d.dashed = c.lineDashName().has_value();
  }
  if (s.gradient && currentPath_)
    d.gradientBox = currentPath_->bounds();
  Point start;
  if (currentPath_) {
    const int count = currentPath_->elementCount();
    d.segments.reserve(static_cast<std::size_t>(count));
    // Elements store no starting point, so start carries the end of one over to the next. A curve
    // is described by all four of its points, since it never leaves the area they span.
    for (int i = 0; i < count; ++i) {
      const BezierPath::Element e = currentPath_->element(i);
      const int kind = static_cast<int>(e.kind);
      switch (e.kind) {
      case platform::PathElement::MoveTo:
        d.segments.push_back(Record::piece(kind, {e.points[0]}, reach));
        start = e.points[0];
        break;
      case platform::PathElement::LineTo:
        d.segments.push_back(Record::piece(kind, {start, e.points[0]}, reach));
        start = e.points[0];
        break;
      case platform::PathElement::CurveTo:
        d.segments.push_back(Record::piece(kind, {start, e.points[0], e.points[1], e.points[2]}, reach));
        start = e.points[2];
        break;
      case platform::PathElement::ClosePath:
        d.segments.push_back(Record::piece(kind, {start}, reach));
        break;
      }
    }
  }
  // Each mark has a fixed place in the list and an absent one is filled with this empty piece, so
  // that two drawings can be compared place by place.
  const Record::Piece none;
  d.marks.push_back(drawCurrentInteriorCP_ >= 2 ? Record::piece(10, {controlPoints_[1]}, markReach) : none);
  d.marks.push_back(drawCurrentInteriorCP_ >= 1
                        ? Record::piece(11, {controlPoints_[0], previousSegmentEnd_}, markReach)
                        : none);
  // These conditions for the rings have to stay the same as those in drawPathInProgress; if they
  // differed, a ring could appear or vanish without its rows being repainted.
  const bool initialMarker =
      isClosed_ && drawInitialPointClosureMarker_ && withinHalfCloseTol(currentConstrained_, firstPoint_);
  const bool finalMarker =
      isClosed_ && drawFinalPointClosureMarker_ && withinHalfCloseTol(currentConstrained_, previousSegmentEnd_);
  d.marks.push_back(initialMarker ? Record::piece(12, {firstPoint_}, markerReach) : none);
  d.marks.push_back(finalMarker ? Record::piece(13, {previousSegmentEnd_}, markerReach) : none);
  // A filled preview is closed by the edge back to the first point.
  d.marks.push_back(s.closedPreview && currentPath_ ? Record::piece(14, {start, firstPoint_}, reach) : none);
  return d;
}

void PVBezierPathTool::drawCurveAndControlPointsInOverlay()
{
  if (!overlayView_ || !overlayView_->lockFocus())
    return;
  if (platform::GraphicsContext* context = platform::GraphicsContext::current())
    drawPathInProgress(*context);
  overlayView_->unlockFocus();
  // Flushed at once, since the overlay has to show the path before the canvas beneath starts to
  // redraw.
  if (platform::gui::Window* window = overlayView_->window()) {
    window->flushWindow();
    window->setViewsNeedDisplay(false);
  }
}

void PVBezierPathTool::drawPathInProgress(platform::GraphicsContext& context, const std::optional<platform::Rect>& area)
{
  // A repaint of whole rows leaves each shape as a drawing of everything
  // paints it (the rows hold all of its edges there), so no shape is
  // first painted whole into a mask of its own, in a repaint or in a
  // drawing of everything: the two must paint a shape the same way.
  auto* cairo = dynamic_cast<platform::CairoGraphicsContext*>(&context);
  const bool cutShapesMatched = cairo && cairo->cutShapesMatchUncut();
  if (cairo)
    cairo->setCutShapesMatchUncut(false);
  context.saveGraphicsState();
  if (currentPath_ && toolContext_) {
    // The preview takes the line attributes it is drawn with; the path
    // itself keeps its own.
    BezierPath preview = *currentPath_;
    // Closed or open is read from the context as it is now, so a change in the panel shows at the
    // next redraw, while the rings below go by the value taken at the last press.
    if (toolContext_->closed())
      toolContext_->drawClosedPathWithCurrentState(context, PVDrawingContext::currentOptions(), preview, -1);
    else
      toolContext_->drawOpenPathWithCurrentState(context, PVDrawingContext::currentOptions(), preview, -1);
  }
  // Set after the preview, so that the marks get the tool's colour and blend mode whatever the
  // preview was painted with.
  context.setFillColor(tmpGraphicsColor_);
  context.setStrokeColor(tmpGraphicsColor_);
  PVGraphicsContextAdditions::setBlendMode(context, 0);
  const double size = pixels(kControlPointPixels);
  // A path takes the default width when it is made, so this has to come before the arm and the
  // circles are built.
  BezierPath::setDefaultLineWidth(0);
  if (currentPath_ && area)
    drawControlPointsSizeNear(*currentPath_, context, size, *area);
  else if (currentPath_)
    drawControlPointsSize(*currentPath_, context, size);
  if (drawCurrentInteriorCP_ >= 2)
    context.fillPath(circle(controlPoints_[1], size));
  // The first handle gets an arm to the vertex it belongs to. The second has none, because the end
  // of its curve is not placed yet.
  if (drawCurrentInteriorCP_ >= 1) {
    context.fillPath(circle(controlPoints_[0], size));
    BezierPath arm;
    arm.moveTo(controlPoints_[0]);
    arm.lineTo(previousSegmentEnd_);
    context.strokePath(arm);
  }
  if (isClosed_) {
    context.setStrokeColor(closurePointColor_);
    if (drawInitialPointClosureMarker_ && withinHalfCloseTol(currentConstrained_, firstPoint_))
      context.strokePath(circle(firstPoint_, closeTol_));
    if (drawFinalPointClosureMarker_ && withinHalfCloseTol(currentConstrained_, previousSegmentEnd_))
      context.strokePath(circle(previousSegmentEnd_, closeTol_));
  }
  context.restoreGraphicsState();
  // The flag is not left to restoreGraphicsState; it is put back by hand to the value found on
  // entry, for whoever draws in this context next.
  if (cairo)
    cairo->setCutShapesMatchUncut(cutShapesMatched);
}

void PVBezierPathTool::refeshCacheAndRedrawCurveAndControlPoints()
{
  // Redrawing the canvas can post the very notifications that lead here, so the flag stops the
  // method from entering itself. createGraphicObject sets the same flag during its commit.
  if (redrawsHeld_ || !owner_)
    return;
  redrawsHeld_ = true;
  // The cached image shows the canvas before the change; putting it back later would bring the old
  // content onto the screen again.
  rubberBand_.discard();
  // The path stays on the screen, on the overlay, while the canvas redraws
  // beneath it.
  drawCurveAndControlPointsInOverlay();
  if (auto* view = dynamic_cast<platform::gui::View*>(owner_))
    view->display();
  // The new image is taken after the canvas has redrawn and before the path is drawn, so it holds
  // the canvas without the pen's drawing. The overlay is cleared last, when the window shows the
  // path again.
  rubberBand_.renew(owner_);
  drawCurveAndControlPointsInOwner();
  clearOverlay();
  // The magnification may have changed along with the canvas, and the tolerance is meant to stay
  // the same in screen pixels.
  closeTol_ = pixels(kCloseTolerancePixels);
  redrawsHeld_ = false;
}

void PVBezierPathTool::clearOverlay()
{
  platform::gui::Window* window = overlayView_ ? overlayView_->window() : nullptr;
  if (auto* overlay = dynamic_cast<PVOverlayWindow*>(window))
    overlay->clearContent();
  if (window) {
    window->flushWindow();
    window->setViewsNeedDisplay(false);
  }
}

// --- Undo entries ----------------------------------------------------------------------------------------

void PVBezierPathTool::beginStep(const char* actionName)
{
  if (!localUndoer_)
    return;
  localUndoer_->setActionName(platform::localized(actionName));
  // The document counts the step when the event ends and counts its undo
  // and redo; this keeps the same tally, which the finish takes back.
  ++stepsCounted_;
  // The tally is itself undoable: first point, two handles and curve end make 4, an undo brings it
  // to 3 and a redo back to 4, so finishing takes back just the steps still in effect.
  localUndoer_->recordUndo(onThisTool([](PVBezierPathTool& t) { --t.stepsCounted_; }),
                           onThisTool([](PVBezierPathTool& t) { ++t.stepsCounted_; }));
}

void PVBezierPathTool::record(Replay undo, Replay redo)
{
  if (localUndoer_)
    localUndoer_->recordUndo(onThisTool(std::move(undo)), onThisTool(std::move(redo)));
}

std::function<void()> PVBezierPathTool::onThisTool(Replay replay)
{
  // An entry in the history may outlive the tool. The weak pointer expires together with alive_,
  // and the bare this is used after that check alone.
  return [alive = std::weak_ptr<int>(alive_), this, replay = std::move(replay)] {
    if (!alive.expired())
      replay(*this);
  };
}

// --- Replays ---------------------------------------------------------------------------------------------

void PVBezierPathTool::setPath(const std::optional<BezierPath>& path)
{
  // Used for both directions, so the undo manager is asked which one is running. Any redo that
  // brings a path back ends in SegmentDone.
  const bool undoing = undoManager_ && undoManager_->isUndoing();
  if (!undoing) {
    drawCurrentInteriorCP_ = 0;
    state_ = SegmentDone;
  } else if (!path) {
    drawCurrentInteriorCP_ = 0;
    state_ = NoPath;
  } else if (lastSegmentIsCurve()) {
    // The curve taken off comes back as pending handles: the next press
    // places its end again.
    const std::int64_t last = currentPath_->elementCount() - 1;
    // The handles are read from the outgoing path, which is why currentPath_ is replaced further
    // down and not at the start. Earlier steps can then take off the second handle and the first
    // in turn.
    controlPoints_[0] = pointOf(last, 0);
    controlPoints_[1] = pointOf(last, 1);
    drawCurrentInteriorCP_ = 2;
    state_ = PlacingCurveEnd;
  } else {
    drawCurrentInteriorCP_ = 0;
    state_ = SegmentDone;
  }
  currentPath_ = path;
  previousSegment_ = 0;
  if (currentPath_ && !currentPath_->isEmpty()) {
    // The stored copy carries the line attributes of the time it was recorded; those of the last
    // press replace them.
    applyLineAttributes(*currentPath_);
    // The remembered points and the index are derived again from the restored path: a move and two
    // curves are 3 elements, so the last segment is 2. An empty path keeps 0.
    previousSegment_ = currentPath_->elementCount() - 1;
    previousSegmentEnd_ = currentPath_->currentPoint();
    firstPoint_ = endPointOf(0);
  }
  drawCurveAndControlPointsInOwner();
}

void PVBezierPathTool::createInteriorCP0(Point p, bool undoing)
{
  // Changes the state without drawing; the notification that follows the undo or redo does that.
  // Undone, it ends in SegmentDone, so the next press may also begin a line.
  controlPoints_[0] = p;
  drawCurrentInteriorCP_ = undoing ? 0 : 1;
  state_ = undoing ? SegmentDone : PlacingSecondHandle;
}

void PVBezierPathTool::createInteriorCP1(Point p, bool undoing)
{
  // Undone, the first handle stays on display and the next press places the second one again.
  controlPoints_[1] = p;
  drawCurrentInteriorCP_ = undoing ? 1 : 2;
  state_ = undoing ? PlacingSecondHandle : PlacingCurveEnd;
}

void PVBezierPathTool::setCP0AtIndex(std::int64_t index, Point p)
{
  setPointOf(index, 0, p);
}

void PVBezierPathTool::setCP1AtIndex(std::int64_t index, Point p)
{
  // Replays the handle turned by a smooth join, while the curve it belongs to stays in the path.
  setPointOf(index, 1, p);
}

void PVBezierPathTool::setEndPointAtIndex(std::int64_t index, Point p)
{
  setEndPointOf(index, p);
}

void PVBezierPathTool::setFirstPoint(Point p)
{
  // Changes the remembered copy alone; the start inside the path is element 0 and has to be set
  // through setEndPointAtIndex.
  firstPoint_ = p;
}

void PVBezierPathTool::setPreviousSegmentEnd(Point p)
{
  previousSegmentEnd_ = p;
}

void PVBezierPathTool::setInteriorCP0(Point p)
{
  // This is the handle of a curve still being placed; those of curves already in the path are
  // reached by index.
  controlPoints_[0] = p;
}

void PVBezierPathTool::setInteriorCP1(Point p)
{
  controlPoints_[1] = p;
}

// --- Path access -------------------------------------------------------------------------------------------

// The kind of a segment is read from the path itself, so that it is right
// after any undo or redo that replaced the path.
bool PVBezierPathTool::isCurveAt(std::int64_t index) const
{
  // An index outside the path counts as no curve, so callers may ask about element 1 of a path
  // that has just its starting point.
  return currentPath_ && index >= 0 && index < currentPath_->elementCount() &&
         currentPath_->elementAtIndex(static_cast<int>(index)) == platform::PathElement::CurveTo;
}

bool PVBezierPathTool::lastSegmentIsCurve() const
{
  return currentPath_ && currentPath_->elementCount() > 1 && isCurveAt(currentPath_->elementCount() - 1);
}

Point PVBezierPathTool::pointOf(std::int64_t index, int n) const
{
  // For a line, a move or a bad index this gives the origin, which looks like a real point, so
  // callers check the kind first where it matters. Handle 0 belongs to the segment's start and
  // handle 1 to its end.
  return isCurveAt(index) ? getControlPointNumber(*currentPath_, n, static_cast<int>(index)) : Point{};
}

void PVBezierPathTool::setPointOf(std::int64_t index, int n, Point p)
{
  if (isCurveAt(index))
    setControlPointNumber(*currentPath_, n, static_cast<int>(index), p);
}

Point PVBezierPathTool::endPointOf(std::int64_t index) const
{
  if (!currentPath_ || index < 0 || index >= currentPath_->elementCount())
    return {};
  return getEndControlPointAtIndex(*currentPath_, static_cast<int>(index));
}

void PVBezierPathTool::setEndPointOf(std::int64_t index, Point p)
{
  // A closing element has no end of its own to move, so it is left alone, as is an index outside
  // the path.
  if (!currentPath_ || index < 0 || index >= currentPath_->elementCount() ||
      currentPath_->elementAtIndex(static_cast<int>(index)) == platform::PathElement::ClosePath)
    return;
  setEndControlPointAtIndex(*currentPath_, static_cast<int>(index), p);
}

void PVBezierPathTool::resetDragConstraint(Point origin)
{
  if (toolEngine_)
    toolEngine_->resetDragConstrainStartPoint(origin);
}

double PVBezierPathTool::pixels(double n) const
{
  // Turns screen pixels into canvas units: at double magnification the reciprocal is 0.5 and 10
  // pixels become 5 units, so marks keep their size on the screen.
  return n * (owner_ ? owner_->recipMagnification() : 1.0);
}

bool PVBezierPathTool::withinHalfCloseTol(Point p, Point of) const
{
  // The ring is drawn with closeTol_ as its diameter, so half of it matches the ring's radius; the
  // area tested is a square, not the circle shown.
  return pointWithinSquare(p, of, closeTol_ / 2);
}
