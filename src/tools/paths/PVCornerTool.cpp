/*
 * Edits the join at a vertex, or a single handle, on a working copy of the path. A press chooses
 * the graphic and sets the state, drags change the copy and preview it, and the release writes it
 * back if something changed. The element indexes recorded at the press are used by every later
 * drag, so edits in between must keep them valid. A state of 0 means no gesture is running, and
 * drags and releases are then ignored.
 */
#include "tools/paths/PVCornerTool.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVToolDriver.h"

#include "geometry/PVBezierUtilities.h"
#include "graphics/kinds/PVGraphic.h"

using platform::BezierPath;
using platform::Point;

namespace {

// No segment on either side means a move that no line or curve follows.
bool isStrayMove(const BezierVertexInfo& vertex)
{
  return vertex.beforeSegment == kBezierSegmentNone && vertex.afterSegment == kBezierSegmentNone;
}

// A closing segment is drawn as a straight line back to the start of its subpath, so it counts as
// straight here.
bool isStraight(std::uint64_t segment)
{
  return segment == kBezierSegmentLine || segment == kBezierSegmentClose;
}

}  // namespace

PVCornerTool::PVCornerTool()
{
  toolType_ = 33;
  toolName_ = "Corner Tool";
  toolCursor_ = PVCursors::cornerCursor();
}

void PVCornerTool::endTool()
{
  toolCursor_ = PVCursors::cornerCursor();
  PVPathEditingTool::endTool();
}

void PVCornerTool::showToolCursor(const platform::gui::Cursor& cursor)
{
  toolCursor_ = cursor;
  showCursor(toolCursor_);
}

void PVCornerTool::mouseDown(_ToolEngineEvent& event)
{
  if (toolState_ != 0)
    return;
  const double tolerance = overlay_.hitTolerance();
  // Graphics are tried in selection order, and within each one a vertex is tried before a handle.
  // A handle lying on its vertex therefore cannot be grabbed ahead of it.
  for (const GraphicPtr& graphic : overlay_.selectionScan(true)) {
    const BezierPath& path = *graphic->getPath();
    BezierVertexInfo vertex;
    BezierInteriorCPInfo handle;
    if (hitVertexWithin(path, tolerance, event.point, vertex)) {
      // A lone move has no join to reshape.
      if (isStrayMove(vertex))
        return;
      activeGraphic_ = graphic;
      // The graphic keeps its own path until the release; the gesture alters only this copy.
      newPath_ = path;
      pressVertex(vertex);
      return;
    }
    if (hitInteriorCPWithin(path, tolerance, event.point, handle)) {
      activeGraphic_ = graphic;
      newPath_ = path;
      pressHandle(handle);
      return;
    }
  }
}

void PVCornerTool::pressVertex(const BezierVertexInfo& vertex)
{
  vertexInfo_ = vertex;
  showToolCursor(PVCursors::grabbedCornerCursor());
  // Constrained drags are measured from the vertex itself, not from the spot pressed, which may be
  // a few pixels away.
  if (toolEngine_)
    toolEngine_->resetDragConstrainStartPoint(vertex.point);
  BezierPath& path = *newPath_;
  const auto before = static_cast<int>(vertex.beforeIndex);
  const auto after = static_cast<int>(vertex.afterIndex);
  // Pulls both handles onto the vertex. For the curve arriving, the vertex is its own end point;
  // for the curve leaving, it is the end point of the element before it, hence after - 1.
  if (vertex.beforeSegment == kBezierSegmentCurve)
    setControlPointNumber(path, 1, before, getEndControlPointAtIndex(path, before));
  if (vertex.afterSegment == kBezierSegmentCurve)
    setControlPointNumber(path, 0, after, getEndControlPointAtIndex(path, after - 1));
  dragOccurred_ = false;
  toolState_ = kVertexHeld;
  if (vertex.beforeSegment != kBezierSegmentCurve && vertex.afterSegment != kBezierSegmentCurve) {
    // Already a corner: a click leaves the path as it is.
    pathChanged_ = false;
    return;
  }
  hideActiveSelection();
  drawGesturePreview(false);
  // Handles were pulled in already, so a click without any drag still has something to commit.
  pathChanged_ = true;
}

void PVCornerTool::pressHandle(const BezierInteriorCPInfo& handle)
{
  cpInfo_ = handle;
  showToolCursor(PVCursors::grabbedCornerCursor());
  // A press on a handle moves nothing, so the path counts as changed only once a drag follows.
  pathChanged_ = false;
  toolState_ = kHandleHeld;
  if (toolEngine_)
    toolEngine_->resetDragConstrainStartPoint(handle.vertex);
}

void PVCornerTool::dragVertex(Point d)
{
  BezierPath& path = *newPath_;
  const auto before = static_cast<int>(vertexInfo_.beforeIndex);
  const auto after = static_cast<int>(vertexInfo_.afterIndex);
  const bool hasBefore = vertexInfo_.beforeSegment != kBezierSegmentNone;
  const bool hasAfter = vertexInfo_.afterSegment != kBezierSegmentNone;
  // Done once per gesture: vertexInfo_ goes on describing the segments as straight after they have
  // become curves, and without the flag each drag would replace them again.
  if (!dragOccurred_) {
    // A closing segment becomes a curve inserted before its close, at the
    // close's old index: the record's indexes still name the right elements.
    if (isStraight(vertexInfo_.beforeSegment))
      path = replaceSegmentWithCurveToAtIndex(path, before);
    if (isStraight(vertexInfo_.afterSegment))
      path = replaceSegmentWithCurveToAtIndex(path, after);
    dragOccurred_ = true;
  }
  if (hasAfter)
    setControlPointNumber(path, 0, after, d);
  // The incoming handle is the pointer's reflection through the vertex: with the vertex at (10,
  // 10) and the pointer at (14, 12) it goes to (6, 8). Where no segment leaves the vertex, there
  // is nothing to mirror and it follows the pointer itself.
  if (hasBefore) {
    const Point v = getEndControlPointAtIndex(path, before);
    setControlPointNumber(path, 1, before, hasAfter ? Point{2 * v.x - d.x, 2 * v.y - d.y} : d);
  }
}

void PVCornerTool::mouseDragged(_ToolEngineEvent& event)
{
  if (toolState_ == 0 || !newPath_)
    return;
  const Point d = event.dragConstrainedPoint;
  if (toolState_ == kVertexHeld)
    dragVertex(d);
  else
    setControlPointNumber(*newPath_, static_cast<int>(cpInfo_.interiorCPType), static_cast<int>(cpInfo_.cpIndex), d);
  // The handle's recorded type serves directly as its control point number within the curve.
  hideActiveSelection();
  drawGesturePreview(false);
  pathChanged_ = true;
}

void PVCornerTool::mouseUp(_ToolEngineEvent&)
{
  if (toolState_ == 0)
    return;
  inMouseUp_ = true;
  restoreActiveSelection();
  // The graphic may have been locked, removed or deselected during the gesture, so it is tested
  // again before the new path is written.
  if (pathChanged_ && newPath_ && overlay_.isStillEditable(activeGraphic_))
    updateGraphic(activeGraphic_, *newPath_, "Edit Corner");
  endGesture();
  overlay_.clear();
  drawControlPoints();
  showToolCursor(PVCursors::cornerCursor());
}
