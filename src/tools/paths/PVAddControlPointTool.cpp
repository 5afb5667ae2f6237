/*
 * Adds a vertex to a path at the point under the pointer, and lets a drag move it before the
 * button is released. mouseMoved keeps the segment found in hover_, mouseDown splits that segment
 * into newPath_, mouseDragged reshapes newPath_ and mouseUp commits it. toolState_ is 0 between
 * gestures, 1 after the press and 2 once dragged. A press uses up the hover, so the next one needs
 * a mouse move first.
 */
#include "tools/paths/PVAddControlPointTool.h"

#include "canvas/view/OverlayDrawing.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVToolDriver.h"

#include "geometry/PVBezierUtilities.h"
#include "graphics/kinds/PVGraphic.h"

using platform::BezierPath;
using platform::PathElement;
using platform::Point;

namespace {

constexpr double kGlyphPixels = 10;

Point plus(Point p, Point v)
{
  return {p.x + v.x, p.y + v.y};
}

// a + f · (b − a)
Point along(Point a, Point b, double f)
{
  return {a.x + f * (b.x - a.x), a.y + f * (b.y - a.y)};
}

}  // namespace

PVAddControlPointTool::PVAddControlPointTool()
{
  toolType_ = 30;
  toolName_ = "Add Control Point Tool";
  toolCursor_ = PVCursors::penAddPointCursor();
}

void PVAddControlPointTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                     PVToolDataPtr data, PVToolSelector selector)
{
  hover_.reset();
  PVPathEditingTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  addPointGlyph_ = std::make_unique<PVHotPoint>(owner_, tmpGraphicsColor_, kGlyphPixels);
}

void PVAddControlPointTool::endTool()
{
  hover_.reset();
  addPointGlyph_.reset();
  PVPathEditingTool::endTool();
}

void PVAddControlPointTool::drawControlPointsInFocus(platform::GraphicsContext& context)
{
  overlay_.drawControlPoints(context, tmpGraphicsColor_);
}

void PVAddControlPointTool::mouseMoved(_ToolEngineEvent& event)
{
  if (toolState_ != 0)
    return;
  hover_ = overlay_.pickPath(event.point, false);
  overlay_.clear();
  OverlayFocus focus(overlay_.view());
  if (!focus.ok())
    return;
  drawControlPointsInFocus(*platform::GraphicsContext::current());
  if (hover_ && addPointGlyph_)
    addPointGlyph_->drawHotPoint(hover_->point, false);
}

void PVAddControlPointTool::mouseDown(_ToolEngineEvent&)
{
  // The hover may be stale: the commit before it, an undo or a deselection
  // since may have replaced or reshaped the graphic found.
  std::optional<PVControlPointOverlay::PathHit> hit = std::move(hover_);
  // Moving from an optional leaves it engaged with an emptied value, so it has to be reset.
  hover_.reset();
  if (toolState_ != 0 || !hit || !overlay_.isStillEditable(hit->graphic) || *hit->graphic->getPath() != hit->path)
    return;
  activeGraphic_ = hit->graphic;
  if (toolEngine_)
    toolEngine_->resetDragConstrainStartPoint(hit->point);
  hideActiveSelection();
  newPath_ = pathWithAddedControlPointInSegment(hit->path, hit->segmentIndex, hit->tValue);
  // Put back once accepted, because the drag reads its path, segment and point.
  hover_ = std::move(hit);
  dragOccurred_ = false;
  toolState_ = 1;
}

void PVAddControlPointTool::prepareDraggedVertex()
{
  BezierPath& path = *newPath_;
  const int segment = hover_->segmentIndex;
  const PathElement original = hover_->path.elementAtIndex(segment);
  // A straight segment has no handles to drag, so its two halves become curves. For a line from
  // (0, 0) to (90, 0) split at (45, 0), the handles beside the vertex land at (30, 0) and (60, 0),
  // still on the line.
  if (original == PathElement::LineTo || original == PathElement::ClosePath) {
    path = replaceSegmentWithCurveToAtIndex(path, segment);
    path = replaceSegmentWithCurveToAtIndex(path, segment + 1);
    const Point a = getEndControlPointAtIndex(path, segment - 1);
    const Point b = getEndControlPointAtIndex(path, segment);
    const Point e = getEndControlPointAtIndex(path, segment + 1);
    setControlPointNumber(path, 1, segment, along(a, b, 2.0 / 3));
    setControlPointNumber(path, 0, segment + 1, along(b, e, 1.0 / 3));
  }
  // Halves both neighbours, so that only the inner halves bend. The later one goes first, as
  // splitting the earlier one shifts the indices after it. For segment 2 the pieces become 2 to 5,
  // and the new vertex ends piece 3.
  path = pathWithAddedControlPointInSegment(path, segment + 1, 0.5);
  path = pathWithAddedControlPointInSegment(path, segment, 0.5);
  vertexInfo(path, vertexInfo_, segment + 1);
}

void PVAddControlPointTool::mouseDragged(_ToolEngineEvent& event)
{
  if (toolState_ == 0 || !newPath_ || !hover_)
    return;
  // Done once in a gesture; a click without a drag commits the plain split.
  if (!dragOccurred_) {
    prepareDraggedVertex();
    dragOccurred_ = true;
    toolState_ = 2;
  }
  // The vertex and its two handles move rigidly from where the first drag
  // found them.
  const Point d{event.dragConstrainedPoint.x - hover_->point.x, event.dragConstrainedPoint.y - hover_->point.y};
  BezierPath& path = *newPath_;
  const auto before = static_cast<int>(vertexInfo_.beforeIndex);
  const auto after = static_cast<int>(vertexInfo_.afterIndex);
  // Worked out from the first positions and the whole offset at each event, so rounding doesn't
  // build up.
  setEndControlPointAtIndex(path, before, plus(vertexInfo_.point, d));
  if (vertexInfo_.beforeSegment == kBezierSegmentCurve)
    setControlPointNumber(path, 1, before, plus(vertexInfo_.beforeInteriorCP, d));
  if (vertexInfo_.afterSegment == kBezierSegmentCurve)
    setControlPointNumber(path, 0, after, plus(vertexInfo_.afterInteriorCP, d));
  drawGesturePreview(true);
}

void PVAddControlPointTool::mouseUp(_ToolEngineEvent&)
{
  if (toolState_ == 0)
    return;
  restoreActiveSelection();
  // Checked again because the graphic may have stopped being editable during the gesture; the new
  // path is then dropped.
  if (newPath_ && overlay_.isStillEditable(activeGraphic_))
    updateGraphic(activeGraphic_, *newPath_, "Add Control Point");
  // A further press needs a new hover: the graphic may have been replaced.
  hover_.reset();
  endGesture();
  overlay_.clear();
  drawControlPoints();
}
