/*
 * Reshapes a selected path while the pointer drags one of its vertices, handles or segments. A
 * press tests each path of the selection for a vertex, then a handle, then a segment, records the
 * geometry found, and takes a working copy of the path through takeGraphic. The drag handlers
 * write into that copy, computing from the geometry recorded at the press and not from the
 * previous drag step, so rounding and offsets do not build up. The release commits the copy
 * through the base class and ends the gesture. toolState_ tells what is held, with 0 meaning
 * nothing.
 */
#include "tools/paths/PVEditControlPointsTool.h"

#include "tools/paths/PVPathToolInfo.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVToolDriver.h"

#include "geometry/PVBezierUtilities.h"
#include "geometry/VectorFunctions.h"
#include "graphics/kinds/PVGraphic.h"

#include <cmath>

using platform::BezierPath;
using platform::PathElement;
using platform::Point;

namespace {

// Below these the exact bend and its fallbacks have no usable answer.
constexpr double kSmallestCross = 0.01;
constexpr double kSmallestSum = 0.01;

Point plus(Point p, Point v)
{
  return {p.x + v.x, p.y + v.y};
}
Point minus(Point p, Point q)
{
  return {p.x - q.x, p.y - q.y};
}
Point scaled(Point v, double f)
{
  return {v.x * f, v.y * f};
}
bool isFinite(Point p)
{
  return std::isfinite(p.x) && std::isfinite(p.y);
}

}  // namespace

PVEditControlPointsTool::PVEditControlPointsTool()
{
  toolType_ = 29;
  toolName_ = "Edit Control Points Tool";
}

// --- Hover --------------------------------------------------------------------------------

void PVEditControlPointsTool::mouseMoved(_ToolEngineEvent& event)
{
  toolCursor_ = platform::gui::Cursor::arrowCursor();
  // Vertices and handles end the search at once, while a segment only sets the cursor and lets the
  // search go on.
  const double tolerance = overlay_.hitTolerance();
  for (const GraphicPtr& graphic : overlay_.selectionScan(true)) {
    const BezierPath& path = *graphic->getPath();
    BezierVertexInfo vertex;
    BezierInteriorCPInfo handle;
    if (hitVertexWithin(path, tolerance, event.point, vertex) ||
        hitInteriorCPWithin(path, tolerance, event.point, handle)) {
      toolCursor_ = PVCursors::grabbedCornerCursor();
      break;
    }
    // A vertex or handle of a later path still takes precedence.
    int segment = 0;
    Point nearest;
    double t = 0;
    if (nearestPointOnPathTo(path, event.point, tolerance, false, 0, segment, nearest, t))
      toolCursor_ = PVCursors::grabbedCurveCursor();
  }
  showCursor(toolCursor_);
}

// --- Press ----------------------------------------------------------------------------------

void PVEditControlPointsTool::mouseDown(_ToolEngineEvent& event)
{
  // A press during a gesture must not replace the held graphic, whose selected flag is still
  // switched off.
  if (toolState_ != 0)
    return;
  // Read once here, so that a change of the option cannot alter a drag under way.
  keepJoinAngleOnEdit_ = pathToolKeepsJoinAngle(toolContext_);
  initialPoint_ = event.point;
  for (const GraphicPtr& graphic : overlay_.selectionScan(true)) {
    const BezierPath& path = *graphic->getPath();
    if (pressVertex(graphic, path, event) || pressHandle(graphic, path, event) || pressSegment(graphic, path, event))
      return;
  }
}

// activeGraphic_ has to be set before hideActiveSelection, which does nothing without it. The path
// is copied, so the graphic keeps its own until the commit.
void PVEditControlPointsTool::takeGraphic(const GraphicPtr& graphic, const BezierPath& path, std::int32_t state)
{
  activeGraphic_ = graphic;
  hideActiveSelection();
  newPath_ = path;
  pathChanged_ = false;
  toolState_ = state;
}

bool PVEditControlPointsTool::pressVertex(const GraphicPtr& graphic, const BezierPath& path,
                                          const _ToolEngineEvent& event)
{
  if (!hitVertexWithin(path, overlay_.hitTolerance(), event.point, vertexInfo_))
    return false;
  // A lone move has no segment to carry along: it stays where it is, and
  // the press takes nothing else.
  if (vertexInfo_.beforeSegment == kBezierSegmentNone && vertexInfo_.afterSegment == kBezierSegmentNone)
    return true;
  takeGraphic(graphic, path, kVertexHeld);
  // The distance from the vertex to the press, which moveEndPointTo adds back so that the vertex
  // itself, and not the spot grabbed beside it, lands on the target.
  endPointHandleOffset_ = minus(event.point, vertexInfo_.point);
  return true;
}

bool PVEditControlPointsTool::pressHandle(const GraphicPtr& graphic, const BezierPath& path,
                                          const _ToolEngineEvent& event)
{
  if (!hitInteriorCPWithin(path, overlay_.hitTolerance(), event.point, cpInfo_))
    return false;
  takeGraphic(graphic, path, kHandleHeld);
  // Makes the handle's vertex the reference point for constrained dragging, in place of the point
  // pressed.
  if (toolEngine_)
    toolEngine_->resetDragConstrainStartPoint(cpInfo_.vertex);
  return true;
}

bool PVEditControlPointsTool::pressSegment(const GraphicPtr& graphic, const BezierPath& path,
                                           const _ToolEngineEvent& event)
{
  int segment = 0;
  Point nearest;
  double t = 0;
  if (!nearestPointOnPathTo(path, event.point, overlay_.hitTolerance(), false, 0, segment, nearest, t))
    return false;
  // Element 0 has no predecessor, and the code below reads the end of element segment - 1 as the
  // segment's start.
  if (segment < 1 || segment >= path.elementCount())
    return false;
  editCurveSegment_ = segment;
  // The drag is measured from the nearest point on the path, not from the pointer, so the grabbed
  // point itself is what follows.
  initialPointOnCurve_ = initialPoint_ = nearest;
  tValue_ = t;
  if (toolEngine_)
    toolEngine_->resetDragConstrainStartPoint(nearest);
  precedingElementType_ = path.elementAtIndex(segment - 1);
  editCurveFirstEndPoint_ = getEndControlPointAtIndex(path, segment - 1);
  editCurvePoints_ = {};
  editCurveElementType_ = path.elementAtIndex(segment, editCurvePoints_.data());
  // A closing segment carries no points, so the subpath's start is stored as its end. For every
  // straight segment, editCurvePoints_[0] is then the end point; for a curve the array holds both
  // handles and the end.
  if (editCurveElementType_ == PathElement::ClosePath) {
    int moveIndex = -1;
    findMoveToPoint(path, editCurvePoints_[0], moveIndex, segment);
  }
  takeGraphic(graphic, path, editCurveElementType_ == PathElement::CurveTo ? kCurveHeld : kStraightSegmentHeld);
  return true;
}

// --- Drag -----------------------------------------------------------------------------------

void PVEditControlPointsTool::mouseDragged(_ToolEngineEvent& event)
{
  if (toolState_ == 0 || !newPath_)
    return;
  const Point d = event.dragConstrainedPoint;
  switch (toolState_) {
  case kVertexHeld:
    showCursor(PVCursors::snappingCursor(event.isPointSnapped, event.isPathSnapped, PVCursors::grabbedCornerCursor()));
    moveEndPointTo(d);
    break;
  case kHandleHeld:
    dragHandle(d);
    break;
  case kStraightSegmentHeld:
    dragStraightSegment(minus(d, initialPoint_));
    break;
  default:
    bendCurve(minus(d, initialPointOnCurve_));
    break;
  }
  pathChanged_ = true;
  drawGesturePreview(true);
}

void PVEditControlPointsTool::moveEndPointTo(Point p)
{
  if (!newPath_)
    return;
  BezierPath& path = *newPath_;
  // Adding the offset makes `moved` equal to `p`. With the vertex at (10, 10), a press at (12, 11)
  // and p = (20, 20), the offset is (2, 1), delta is (10, 10) and the vertex lands on (20, 20).
  // The handles are shifted by the same delta.
  const Point delta = plus(minus(p, initialPoint_), endPointHandleOffset_);
  const Point moved = plus(vertexInfo_.point, delta);
  const auto before = static_cast<int>(vertexInfo_.beforeIndex);
  const auto after = static_cast<int>(vertexInfo_.afterIndex);
  const bool curveBefore = vertexInfo_.beforeSegment == kBezierSegmentCurve;
  const bool curveAfter = vertexInfo_.afterSegment == kBezierSegmentCurve;
  // A closing segment before the vertex is not written to, as it has no end point of its own;
  // moving the subpath's move element below carries it along.
  if (vertexInfo_.beforeSegment == kBezierSegmentLine || curveBefore)
    setEndControlPointAtIndex(path, before, moved);
  if (vertexInfo_.crossedMoveTo && vertexInfo_.afterSegment != kBezierSegmentNone)
    setEndControlPointAtIndex(path, after - 1, moved);
  if (curveBefore)
    setControlPointNumber(path, 1, before, plus(vertexInfo_.beforeInteriorCP, delta));
  if (curveAfter)
    setControlPointNumber(path, 0, after, plus(vertexInfo_.afterInteriorCP, delta));
}

void PVEditControlPointsTool::dragHandle(Point d)
{
  BezierPath& path = *newPath_;
  setControlPointNumber(path, static_cast<int>(cpInfo_.interiorCPType), static_cast<int>(cpInfo_.cpIndex), d);
  if (!keepJoinAngleOnEdit_ || cpInfo_.otherInteriorCPType == kBezierNoControlPoint)
    return;
  // Turned from where the opposite handle was at the press.
  double sine = 0;
  double cosine = 1;
  // Sine and cosine start as no rotation. With the vertex at (0, 0), a handle taken from (10, 0)
  // to (0, 10) makes a quarter turn, so an opposite handle at (-5, 0) goes to (0, -5) and keeps
  // its length.
  sinCosBetweenVectors(sine, cosine, minus(cpInfo_.interiorCP, cpInfo_.vertex), minus(d, cpInfo_.vertex));
  setControlPointNumber(path, static_cast<int>(cpInfo_.otherInteriorCPType), static_cast<int>(cpInfo_.otherCPIndex),
                        rotatePointAbout(cpInfo_.otherInteriorCP, cpInfo_.vertex, sine, cosine));
}

void PVEditControlPointsTool::dragStraightSegment(Point d)
{
  BezierPath& path = *newPath_;
  // The end of the preceding element is the start of this segment; both ends get the same offset,
  // which keeps length and direction.
  setEndControlPointAtIndex(path, editCurveSegment_ - 1, plus(editCurveFirstEndPoint_, d));
  const Point end = plus(editCurvePoints_[0], d);
  if (editCurveElementType_ != PathElement::ClosePath) {
    setEndControlPointAtIndex(path, editCurveSegment_, end);
    return;
  }
  // A closing segment ends at its own subpath's start.
  Point start;
  int moveIndex = -1;
  findMoveToPoint(path, start, moveIndex, editCurveSegment_);
  if (moveIndex >= 0)
    setEndControlPointAtIndex(path, moveIndex, end);
}

void PVEditControlPointsTool::bendCurve(Point d)
{
  const Point p0 = editCurveFirstEndPoint_;
  const auto& [c0, c1, p3] = editCurvePoints_;
  const std::array<Point, 2> handles = bentHandles(p0, c0, c1, p3, tValue_, d);
  BezierPath& path = *newPath_;
  setControlPointNumber(path, 0, editCurveSegment_, handles[0]);
  setControlPointNumber(path, 1, editCurveSegment_, handles[1]);
  setEndControlPointAtIndex(path, editCurveSegment_, p3);
}

std::array<Point, 2> PVEditControlPointsTool::bentHandles(Point p0, Point c0, Point c1, Point p3, double t, Point d)
{
  // The point at t moves by l·a + m·b when the handles move by l·(p0 − c0)
  // and m·(p3 − c1).
  const double b1 = 3 * t * (1 - t) * (1 - t);
  // b1 and b2 are the Bernstein weights of the two handles at t: moving a handle by v moves the
  // curve point by its weight times v.
  const double b2 = 3 * t * t * (1 - t);
  const Point a = scaled(minus(p0, c0), b1);
  const Point b = scaled(minus(p3, c1), b2);
  // l·a + m·b = d is solved by Cramer's rule, with h as determinant. For (0, 0), (10, 10), (30,
  // 10), (40, 0), t = 0.5 and d = (0, 3), h is 28.125 and l = m = -0.4, so the handles go to (14,
  // 14) and (26, 14).
  const double h = a.x * b.y - b.x * a.y;
  // A factor of 0 leaves its handle alone, a negative one lengthens it, and a positive one
  // shortens it until 1 puts it on the end point.
  double l = 0;
  double m = 0;
  if (std::abs(h) > kSmallestCross) {
    l = (b.y * d.x - b.x * d.y) / h;
    m = (a.x * d.y - a.y * d.x) / h;
  } else if (t < 0.1) {
    if (std::abs(a.x + a.y) > kSmallestSum)
      l = (d.x + d.y) / (a.x + a.y);
  } else if (t > 0.9) {
    if (std::abs(b.x + b.y) > kSmallestSum)
      m = (d.x + d.y) / (b.x + b.y);
  } else {
    // Parallel handles share one factor. For (0, 0), (0, 10), (30, 10), (30, 0), t = 0.5 and d =
    // (0, 3), the denominator is -3.75 and the factor -0.4, so both handles grow from y = 10 to y
    // = 14.
    const double denominator = (1 - t) * (b.x + b.y) + (a.x + a.y) * t;
    if (denominator != 0)
      l = m = (d.x + d.y) * t / denominator;
  }
  const Point first = plus(c0, scaled(minus(p0, c0), l));
  const Point second = plus(c1, scaled(minus(p3, c1), m));
  // A near-zero denominator can overflow; the handles then stay.
  if (!isFinite(first) || !isFinite(second))
    return {c0, c1};
  return {first, second};
}

// --- Release ----------------------------------------------------------------------------------

void PVEditControlPointsTool::mouseUp(_ToolEngineEvent& event)
{
  if (toolState_ == 0)
    return;
  // This leaves pathChanged_ as the drags set it, so a click without a drag still commits nothing.
  if (toolState_ == kVertexHeld)
    moveEndPointTo(event.snappedPoint);
  // Keeps redrawControlPoints quiet while the commit runs; endGesture lifts it again.
  inMouseUp_ = true;
  restoreActiveSelection();
  if (pathChanged_ && newPath_ && overlay_.isStillEditable(activeGraphic_))
    updateGraphic(activeGraphic_, *newPath_, "Edit Control Point");
  // Must follow the commit, which receives activeGraphic_ and newPath_ by reference. With both
  // reset, the final drawing shows the stored paths.
  endGesture();
  overlay_.clear();
  drawControlPoints();
}
