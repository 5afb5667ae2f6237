// The pen's edits while it builds: grabbing a pending handle, a vertex or a
// handle of the path at a press, moving it, and recording the move as one
// "Edit Control Point" step whose undo and redo give back exactly the
// positions before the press and after the release.

#include "tools/pen/PVBezierPathTool.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVToolDriver.h"

#include "tools/paths/PVPathToolInfo.h"

#include "geometry/PVBezierUtilities.h"
#include "geometry/VectorFunctions.h"

using platform::Point;

namespace {

// The difference of two points serves below as a vector, such as the arm from a vertex to its
// handle or the distance a vertex still has to travel.
Point operator-(Point a, Point b)
{
  return {a.x - b.x, a.y - b.y};
}

Point operator+(Point a, Point b)
{
  return {a.x + b.x, a.y + b.y};
}

}  // namespace

// --- Press -----------------------------------------------------------------------------------------

void PVBezierPathTool::grab(State editState)
{
  // The interrupted state has to be saved before it is overwritten, because the release puts it
  // back. Only one state is remembered, so a second grab before the release would save an edit
  // state in its place.
  pushedToolState_ = state_;
  state_ = editState;
  // The undo values of the edit.
  firstPointAtPress_ = firstPoint_;
  // Both pending handles are copied, whichever item was grabbed: a vertex move can carry C0 along,
  // and the release needs its old position for undo.
  pendingAtPress_ = {controlPoints_[0], controlPoints_[1]};
  showCursor(PVCursors::grabbedCornerCursor());
}

// Looks for something to grab under the press, in the order pending C0, pending C1, vertex, then
// handle of the path; the first hit wins. On a hit it switches to the matching edit state and
// stores the positions that dragEdit and releaseEdit start from. On false the state is unchanged,
// so the press can still be used for building.
bool PVBezierPathTool::hitTest(Point p)
{
  // The pending handles first, and with the smaller tolerance: one lying
  // on a vertex is still grabbed.
  const double pendingTolerance = pixels(kPendingHandleHitPixels);
  if (drawCurrentInteriorCP_ >= 1 && pointWithinSquare(p, controlPoints_[0], pendingTolerance)) {
    grab(MovingPendingFirstHandle);
    // Element 0 is only the start point and has no handles, so an index above 0 is required. The
    // second handle of the last curve lies across the join from C0 and may turn with it, hence its
    // position is saved now.
    if (previousSegment_ > 0 && isCurveAt(previousSegment_))
      previousInteriorCP1_ = pointOf(previousSegment_, 1);
    resetDragConstraint(previousSegmentEnd_);
    return true;
  }
  if (drawCurrentInteriorCP_ == 2 && pointWithinSquare(p, controlPoints_[1], pendingTolerance)) {
    grab(MovingPendingSecondHandle);
    resetDragConstraint(controlPoints_[1]);
    return true;
  }
  // Without a path there are no vertices or path handles to test.
  if (!currentPath_)
    return false;
  const double pointTolerance = pixels(kPathPointHitPixels);
  BezierVertexInfo vertex;
  if (hitVertexWithin(*currentPath_, pointTolerance, p, vertex)) {
    vertexInfo_ = vertex;
    grab(MovingVertex);
    mouseDownVertexPoint_ = vertex.point;
    // Tells a click from a drag at the release: a click on an end vertex finishes the path, a drag
    // moves the vertex.
    dragOccurred_ = false;
    return true;
  }
  BezierInteriorCPInfo handle;
  if (!hitInteriorCPWithin(*currentPath_, pointTolerance, p, handle))
    return false;
  // This copy keeps the positions at the press. Dragging changes the path but not the copy, so it
  // supplies both the base for turning the opposite handle and the undo values.
  cpInfo_ = handle;
  resetDragConstraint(handle.vertex);
  const bool hasOpposite = handle.otherInteriorCPType != kBezierNoControlPoint;
  if (handle.interiorCPType == kBezierSecondControlPoint) {
    grab(MovingSecondHandle);
    // The path's last point: the handle across it is the pending C0.
    if (!hasOpposite && handle.vertexIndex == previousSegment_)
      previousInteriorCP0_ = controlPoints_[0];
    if (hasOpposite) {
      previousInteriorCP0_ = handle.otherInteriorCP;
      otherCPDistance_ = distanceBetweenPoints(handle.otherInteriorCP, handle.vertex);
    }
  } else {
    grab(MovingFirstHandle);
    if (hasOpposite) {
      previousInteriorCP1_ = handle.otherInteriorCP;
      otherCPDistance_ = distanceBetweenPoints(handle.otherInteriorCP, handle.vertex);
    }
  }
  dragOccurred_ = false;
  return true;
}

// --- Drag ------------------------------------------------------------------------------------------------

void PVBezierPathTool::turnOppositeHandle(Point handleAtPress, Point handleNow, Point vertex, Point oppositeAtPress,
                                          const std::function<void(Point)>& place)
{
  // Turned from where it stood at the press by the whole angle the handle
  // turned since: the same as turning it step by step, without the drift.
  double sine = 0;
  // Sine 0 and cosine 1 mean no rotation, the starting value before the angle is computed.
  double cosine = 1;
  sinCosBetweenVectors(sine, cosine, handleAtPress - vertex, handleNow - vertex);
  // Only the direction changes, while the opposite handle keeps its own length. With the vertex at
  // (0,0), a handle dragged from (10,0) to (0,10) makes a quarter turn, so an opposite handle at
  // (-4,0) goes to (0,-4).
  place(rotatePointAbout(oppositeAtPress, vertex, sine, cosine));
}

// Applies one drag to the live path or the pending handles and redraws. Nothing is recorded here;
// the whole drag becomes a single undo step at the release.
void PVBezierPathTool::dragEdit(const _ToolEngineEvent& event)
{
  const Point d = event.dragConstrainedPoint;
  const BezierInteriorCPInfo& h = cpInfo_;
  switch (state_) {
  case MovingVertex:
    setCursor(event, PVCursors::grabbedCornerCursor());
    moveEndControlPointTo(d, false);
    break;
  case MovingFirstHandle:
    setPointOf(h.cpIndex, 0, d);
    // The opposite handle turns only when the join angle is to be kept and the neighbour has one;
    // an index of 0 or less means there is no such curve element.
    if (keepJoinAngleOnEdit_ && h.otherCPIndex > 0)
      turnOppositeHandle(h.interiorCP, d, h.vertex, h.otherInteriorCP,
                         [&](Point p) { setPointOf(h.otherCPIndex, 1, p); });
    break;
  case MovingSecondHandle:
    setPointOf(h.cpIndex, 1, d);
    // The handle across is either the first handle of the next curve or, at the path's last point,
    // the pending C0, which is not in the path yet and so is written to controlPoints_.
    if (keepJoinAngleOnEdit_ && h.otherCPIndex > 0)
      turnOppositeHandle(h.interiorCP, d, h.vertex, h.otherInteriorCP,
                         [&](Point p) { setPointOf(h.otherCPIndex, 0, p); });
    else if (keepJoinAngleOnEdit_ && h.vertexIndex == previousSegment_ && drawCurrentInteriorCP_ > 0)
      turnOppositeHandle(h.interiorCP, d, h.vertex, previousInteriorCP0_, [&](Point p) { controlPoints_[0] = p; });
    break;
  case MovingPendingFirstHandle:
    controlPoints_[0] = d;
    // The reverse of the case above: C0 is being dragged, and the second handle of the curve
    // already placed turns about the shared end point.
    if (keepJoinAngleOnEdit_ && previousSegment_ > 0 && isCurveAt(previousSegment_))
      turnOppositeHandle(pendingAtPress_[0], d, previousSegmentEnd_, previousInteriorCP1_,
                         [&](Point p) { setPointOf(previousSegment_, 1, p); });
    break;
  case MovingPendingSecondHandle:
    controlPoints_[1] = d;
    break;
  default:
    return;
  }
  drawCurveAndControlPointsInOwner();
}

void PVBezierPathTool::moveEndControlPointTo(Point target, bool shouldSnap)
{
  if (!currentPath_)
    return;
  const BezierVertexInfo& v = vertexInfo_;
  // The vertex is the end point of the segment before it; the path's first point has none and is
  // element 0.
  const std::int64_t k = v.beforeSegment == kBezierSegmentNone ? 0 : v.beforeIndex;
  // Unsnapped, the vertex keeps the offset from the pointer it was grabbed
  // with instead of jumping onto the pointer.
  if (!shouldSnap)
    target = target - mouseDownUnconstrained_ + mouseDownVertexPoint_;
  // The shift is measured from where the vertex is now, not from the press, so repeated drags do
  // not add up. Grabbed at (100,50) with the pointer at (103,52), a drag to (113,52) gives the
  // target (110,50) and a shift of (10,0); a further drag to (114,52) shifts by (1,0) only.
  const Point e = target - endPointOf(k);
  if (k < 0 || k >= currentPath_->elementCount())
    return;
  // The vertex, the second handle of the curve arriving and the first handle of the curve leaving
  // all shift by the same amount, which keeps the shape of the join.
  translateEndControlPointAtIndex(*currentPath_, static_cast<int>(k), e);
  if (v.beforeSegment == kBezierSegmentCurve && isCurveAt(v.beforeIndex))
    translateControlPointNumber(*currentPath_, 1, static_cast<int>(v.beforeIndex), e);
  if (v.afterSegment == kBezierSegmentCurve && isCurveAt(v.afterIndex))
    translateControlPointNumber(*currentPath_, 0, static_cast<int>(v.afterIndex), e);
  // firstPoint_ duplicates the position of element 0 and is what closing is tested against, so it
  // must follow.
  if (k == 0)
    firstPoint_ = endPointOf(0);
  if (v.beforeIndex == previousSegment_) {
    // The path's last point, or its only one: the pending first handle
    // hangs on it.
    previousSegmentEnd_ = currentPath_->currentPoint();
    if (drawCurrentInteriorCP_ > 0)
      controlPoints_[0] = controlPoints_[0] + e;
    // Dragging the last point can close the path onto the first, but only once there is a segment;
    // a lone first point has nothing to close onto.
    drawInitialPointClosureMarker_ = previousSegment_ > 0;
  } else if (v.beforeSegment == kBezierSegmentNone && v.afterSegment != kBezierSegmentNone) {
    drawFinalPointClosureMarker_ = true;
  }
}

// --- Release ------------------------------------------------------------------------------------------------

void PVBezierPathTool::releaseEdit(const _ToolEngineEvent& event)
{
  switch (state_) {
  case MovingVertex:
    releaseVertex(event);
    return;
  case MovingFirstHandle:
  case MovingSecondHandle:
    releaseHandle();
    break;
  case MovingPendingFirstHandle:
  case MovingPendingSecondHandle:
    releasePendingHandle();
    break;
  default:
    return;
  }
  // Restored only after the handle releases above, since they read state_ to know which handle was
  // moved. A vertex release returns earlier because it may finish the path, and then the
  // interrupted state must not come back.
  state_ = pushedToolState_;
}

// Tries three outcomes in order: closing the path, finishing it on a plain click at an end vertex,
// and otherwise recording the move.
void PVBezierPathTool::releaseVertex(const _ToolEngineEvent& event)
{
  if (closeByVertexRelease())
    return;
  const BezierVertexInfo& v = vertexInfo_;
  // True when exactly one side has a segment. A lone first point has none on either side, so it
  // does not count as an end and clicking it does not finish the path.
  const bool endVertex = (v.beforeSegment == kBezierSegmentNone) != (v.afterSegment == kBezierSegmentNone);
  if (!dragOccurred_ && endVertex) {
    finishPath();
    return;
  }
  completeVertexMove(event.snappedPoint);
  state_ = pushedToolState_;
  drawCurveAndControlPointsInOwner();
}

// Handles an end vertex dropped on the opposite end in closed mode. True means the path has been
// finished, so the caller must neither record a move nor restore the state.
bool PVBezierPathTool::closeByVertexRelease()
{
  if (!isClosed_)
    return false;
  const BezierVertexInfo& v = vertexInfo_;
  const bool lastPoint = v.afterSegment == kBezierSegmentNone && v.beforeSegment != kBezierSegmentNone;
  const bool firstPoint = v.beforeSegment == kBezierSegmentNone && v.afterSegment != kBezierSegmentNone;
  if (lastPoint && withinHalfCloseTol(currentConstrained_, firstPoint_)) {
    closePathOntoFirstPoint();
    return true;
  }
  if (firstPoint && withinHalfCloseTol(currentConstrained_, previousSegmentEnd_)) {
    // The start is placed exactly on the last point, as the release only has to be near it. The
    // join is then smoothed before finishPath, which commits the path as it stands.
    setEndPointOf(0, previousSegmentEnd_);
    firstPoint_ = previousSegmentEnd_;
    smoothClosingJoin(previousSegmentEnd_);
    finishPath();
    return true;
  }
  return false;
}

void PVBezierPathTool::completeVertexMove(Point snapped)
{
  // The final move comes before any value is read below, so that redo restores the released
  // position. Without a tool engine the vertex is treated as unsnapped.
  moveEndControlPointTo(snapped, toolEngine_ && toolEngine_->anySnappingOn());
  // A local copy, because the replays capture it by value and vertexInfo_ is overwritten by the
  // next grab.
  const BezierVertexInfo v = vertexInfo_;
  const std::int64_t k = v.beforeSegment == kBezierSegmentNone ? 0 : v.beforeIndex;
  // Opens the step that all the records below belong to, so one undo restores the vertex, its
  // handles and the tool's own copies of the points together.
  beginStep("Edit Control Point");
  // Each value before the press and where the move left it.
  const Point endNow = endPointOf(k);
  record([=](PVBezierPathTool& t) { t.setEndPointAtIndex(k, v.point); },
         [=](PVBezierPathTool& t) { t.setEndPointAtIndex(k, endNow); });
  if (v.beforeSegment == kBezierSegmentCurve) {
    const Point now = pointOf(v.beforeIndex, 1);
    record([=](PVBezierPathTool& t) { t.setCP1AtIndex(v.beforeIndex, v.beforeInteriorCP); },
           [=](PVBezierPathTool& t) { t.setCP1AtIndex(v.beforeIndex, now); });
  }
  if (v.afterSegment == kBezierSegmentCurve) {
    const Point now = pointOf(v.afterIndex, 0);
    record([=](PVBezierPathTool& t) { t.setCP0AtIndex(v.afterIndex, v.afterInteriorCP); },
           [=](PVBezierPathTool& t) { t.setCP0AtIndex(v.afterIndex, now); });
  }
  // For a path that is only its first point, both this branch and the next apply, as beforeIndex
  // and previousSegment_ are then both 0.
  if (v.beforeIndex == 0) {
    firstPoint_ = endPointOf(0);
    const Point before = firstPointAtPress_;
    const Point now = firstPoint_;
    record([=](PVBezierPathTool& t) { t.setFirstPoint(before); }, [=](PVBezierPathTool& t) { t.setFirstPoint(now); });
  }
  if (v.beforeIndex == previousSegment_) {
    const Point endBefore = v.point;
    const Point end = previousSegmentEnd_;
    record([=](PVBezierPathTool& t) { t.setPreviousSegmentEnd(endBefore); },
           [=](PVBezierPathTool& t) { t.setPreviousSegmentEnd(end); });
    // Recorded even when no pending handle is shown; the move leaves C0 alone in that case, so the
    // two values are equal.
    const Point c0Before = pendingAtPress_[0];
    const Point c0 = controlPoints_[0];
    record([=](PVBezierPathTool& t) { t.setInteriorCP0(c0Before); },
           [=](PVBezierPathTool& t) { t.setInteriorCP0(c0); });
  }
}

void PVBezierPathTool::releaseHandle()
{
  const BezierInteriorCPInfo h = cpInfo_;
  const bool first = state_ == MovingFirstHandle;
  const int n = first ? 0 : 1;
  beginStep("Edit Control Point");
  const Point now = pointOf(h.cpIndex, n);
  record([=](PVBezierPathTool& t) { t.setPointOf(h.cpIndex, n, h.interiorCP); },
         [=](PVBezierPathTool& t) { t.setPointOf(h.cpIndex, n, now); });
  // With a free join angle only the dragged handle changed, so the step is complete.
  if (!keepJoinAngleOnEdit_)
    return;
  // The same choice of opposite handle as in dragEdit; the two must agree, or undo would leave a
  // turned handle behind.
  if (h.otherCPIndex > 0) {
    const int across = first ? 1 : 0;
    const Point turned = pointOf(h.otherCPIndex, across);
    record([=](PVBezierPathTool& t) { t.setPointOf(h.otherCPIndex, across, h.otherInteriorCP); },
           [=](PVBezierPathTool& t) { t.setPointOf(h.otherCPIndex, across, turned); });
  } else if (!first && h.vertexIndex == previousSegment_ && drawCurrentInteriorCP_ >= 1) {
    const Point c0Before = previousInteriorCP0_;
    const Point c0 = controlPoints_[0];
    record([=](PVBezierPathTool& t) { t.setInteriorCP0(c0Before); },
           [=](PVBezierPathTool& t) { t.setInteriorCP0(c0); });
  }
}

void PVBezierPathTool::releasePendingHandle()
{
  beginStep("Edit Control Point");
  if (state_ == MovingPendingSecondHandle) {
    const Point before = pendingAtPress_[1];
    const Point now = controlPoints_[1];
    record([=](PVBezierPathTool& t) { t.setInteriorCP1(before); }, [=](PVBezierPathTool& t) { t.setInteriorCP1(now); });
    return;
  }
  const Point before = pendingAtPress_[0];
  const Point now = controlPoints_[0];
  record([=](PVBezierPathTool& t) { t.setInteriorCP0(before); }, [=](PVBezierPathTool& t) { t.setInteriorCP0(now); });
  if (keepJoinAngleOnEdit_ && previousSegment_ > 0 && isCurveAt(previousSegment_)) {
    // Copied to a local so that the replay addresses this curve even after previousSegment_ has
    // moved on to later segments.
    const std::int64_t index = previousSegment_;
    const Point handleBefore = previousInteriorCP1_;
    const Point handleNow = pointOf(index, 1);
    record([=](PVBezierPathTool& t) { t.setCP1AtIndex(index, handleBefore); },
           [=](PVBezierPathTool& t) { t.setCP1AtIndex(index, handleNow); });
  }
}
