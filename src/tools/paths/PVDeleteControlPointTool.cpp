/*
 * Takes the vertex under the pointer out of selected paths when the button is released, and works
 * out how the segments around it join. The release handler walks the overlay's scan of the
 * selection, marks a hit with a glyph, has pathWithVertexDeleted build a new path from the vertex
 * description, and hands the result to the base class's updateGraphic, which records the change.
 * The path building never alters its input: it removes an element or copies the path, then patches
 * points in the result.
 */
#include "tools/paths/PVDeleteControlPointTool.h"

#include "canvas/view/OverlayDrawing.h"
#include "canvas/engine/PVCursors.h"

#include "geometry/PVBezierUtilities.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/services/PVSettingsHub.h"

using platform::BezierPath;
using platform::PathElement;
using platform::Point;

namespace {

constexpr double kGlyphPixels = 10;

// Where the segment of element `index` ends; for a closing segment, the
// start of the subpath it closes.
Point endOf(const BezierPath& path, int index)
{
  if (index < 0 || index >= path.elementCount() || path.elementAtIndex(index) != PathElement::ClosePath)
    return getEndControlPointAtIndex(path, index);
  Point start;
  int moveIndex = -1;
  findMoveToPoint(path, start, moveIndex, index);
  return start;
}

// The rows that remove the segment after a vertex that starts its subpath:
// the subpath then starts at the next vertex.
BezierPath startMovedToNextVertex(const BezierPath& path, int after)
{
  // Read before the removal, because afterwards another element sits at `after`. Deleting A from
  // move A, line B, line C has after = 1: taking out the line to B and putting the move on B
  // leaves move B, line C.
  const Point next = endOf(path, after);
  BezierPath q = bezierPathByRemovingElementAtIndex(path, after);
  setEndControlPointAtIndex(q, after - 1, next);
  return q;
}

}  // namespace

PVDeleteControlPointTool::PVDeleteControlPointTool()
{
  toolType_ = 32;
  toolName_ = "Cut Path Tool";
  toolCursor_ = PVCursors::penDeletePointCursor();
}

void PVDeleteControlPointTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                        PVToolDataPtr data, PVToolSelector selector)
{
  PVPathEditingTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  deletePointGlyph_ = std::make_unique<PVHotPoint>(owner_, PVSettingsHub::shared().attentionColor(), kGlyphPixels);
}

void PVDeleteControlPointTool::endTool()
{
  deletePointGlyph_.reset();
  PVPathEditingTool::endTool();
}

// Unlike the base version, this reads the colour at each drawing and passes no working path, since
// this tool holds no path between events.
void PVDeleteControlPointTool::drawControlPointsInFocus(platform::GraphicsContext& context)
{
  overlay_.drawControlPoints(context, PVSettingsHub::shared().tmpGraphicsColor());
}

void PVDeleteControlPointTool::drawDeleteGlyph(Point at)
{
  OverlayFocus focus(overlay_.view());
  if (focus.ok() && deletePointGlyph_)
    deletePointGlyph_->drawHotPoint(at, false);
}

void PVDeleteControlPointTool::mouseUp(_ToolEngineEvent& event)
{
  const double tolerance = overlay_.hitTolerance();
  for (const GraphicPtr& graphic : overlay_.selectionScan(true)) {
    const BezierPath& path = *graphic->getPath();
    BezierVertexInfo vertex;
    if (!hitVertexWithin(path, tolerance, event.point, vertex))
      continue;
    drawDeleteGlyph(event.point);
    BezierPath q = pathWithVertexDeleted(path, vertex);
    if (!hasVisibleSegments(q))
      q = path;
    updateGraphic(graphic, q, "Delete Control Point");
  }
  overlay_.clear();
  drawControlPoints();
}

// Reads from `path` use the original indices, writes to `q` the shifted ones. When the vertex
// starts its subpath, `before` lies further along than `after`, so removing `after` turns `before`
// into before - 1; otherwise removing `before` puts the following segment at `before`.
BezierPath PVDeleteControlPointTool::pathWithVertexDeleted(const BezierPath& path, const BezierVertexInfo& vertex)
{
  const auto before = static_cast<int>(vertex.beforeIndex);
  const auto after = static_cast<int>(vertex.afterIndex);
  const std::uint64_t b = vertex.beforeSegment;
  const std::uint64_t a = vertex.afterSegment;
  const bool start = vertex.crossedMoveTo;
  const bool beforeIsLine = b == kBezierSegmentLine;
  const bool beforeIsCurve = b == kBezierSegmentCurve;

  if (b == kBezierSegmentNone && a == kBezierSegmentNone)
    return path;
  if (b == kBezierSegmentNone || (b == kBezierSegmentClose && a == kBezierSegmentLine))
    return startMovedToNextVertex(path, after);
  if (b == kBezierSegmentClose && a == kBezierSegmentCurve) {
    // The start moves onto the subpath's last vertex.
    const Point last = endOf(path, before - 1);
    BezierPath q = path;
    // The first curve now leaves from the last vertex with its first handle on it, and the closing
    // segment shrinks to no length.
    setControlPointNumber(q, 0, after, last);
    setEndControlPointAtIndex(q, after - 1, last);
    return q;
  }
  if (a == kBezierSegmentNone)
    return bezierPathByRemovingElementAtIndex(path, before);

  if (a == kBezierSegmentClose) {
    // With the line gone, the closing segment runs from the previous vertex: deleting C from move
    // A, line B, line C, close leaves move A, line B, close.
    if (beforeIsLine)
      return bezierPathByRemovingElementAtIndex(path, before);
    // A curve into the closing segment: the vertex moves onto the start.
    Point subpathStart;
    int moveIndex = -1;
    findMoveToPoint(path, subpathStart, moveIndex, after);
    BezierPath q = path;
    setEndControlPointAtIndex(q, before, subpathStart);
    setControlPointNumber(q, 1, before, subpathStart);
    return q;
  }

  const bool afterIsLine = a == kBezierSegmentLine;
  if (beforeIsLine && afterIsLine) {
    if (!start)
      return bezierPathByRemovingElementAtIndex(path, before);
    // Here an explicit last line returns to the start, so both the move and that line must go to
    // the next vertex. Deleting A from move A, line B, line C, line A, close gives move B, line C,
    // line B, close.
    const Point next = endOf(path, after);
    BezierPath q = bezierPathByRemovingElementAtIndex(path, after);
    setEndControlPointAtIndex(q, after - 1, next);
    setEndControlPointAtIndex(q, before - 1, next);
    return q;
  }
  if (beforeIsCurve && !afterIsLine) {
    if (!start) {
      // The merged curve keeps the outer handles of the two.
      const Point firstHandle = getControlPointNumber(path, 0, before);
      BezierPath q = bezierPathByRemovingElementAtIndex(path, before);
      setControlPointNumber(q, 0, before, firstHandle);
      return q;
    }
    // The last curve survives with its own first handle and takes over the second handle and end
    // of the removed first curve; the move follows to the same point, so the subpath still meets
    // itself.
    const Point secondHandle = getControlPointNumber(path, 1, after);
    const Point next = endOf(path, after);
    BezierPath q = bezierPathByRemovingElementAtIndex(path, after);
    setEndControlPointAtIndex(q, after - 1, next);
    setEndControlPointAtIndex(q, before - 1, next);
    setControlPointNumber(q, 1, before - 1, secondHandle);
    return q;
  }
  if (beforeIsLine) {  // a curve after
    // The curve is kept and now leaves from the line's old starting point, with its first handle
    // there, so only its second handle still shapes it.
    const Point previous = endOf(path, before - 1);
    BezierPath q = bezierPathByRemovingElementAtIndex(path, before);
    if (!start) {
      setControlPointNumber(q, 0, before, previous);
    } else {
      setControlPointNumber(q, 0, after, previous);
      setEndControlPointAtIndex(q, after - 1, previous);
    }
    return q;
  }
  // A curve before, a line after.
  const Point next = endOf(path, after);
  // The curve before is stretched to the end of the removed line, and its second handle lands on
  // that end.
  BezierPath q = bezierPathByRemovingElementAtIndex(path, after);
  if (!start) {
    setControlPointNumber(q, 1, before, next);
    setEndControlPointAtIndex(q, before, next);
  } else {
    setControlPointNumber(q, 1, before - 1, next);
    setEndControlPointAtIndex(q, before - 1, next);
    setEndControlPointAtIndex(q, after - 1, next);
  }
  return q;
}
