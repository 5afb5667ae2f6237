/*
 * Places copies of the selection at equal steps between two points set by two successive drags.
 * The first press has the shared helper take its snapshot and fixes the copy count for both drags,
 * so preview and commit agree on it. The first release settles firstPoint_; the second drag
 * previews the whole row through copyPoint, and the second release sends the same interpolation to
 * the helper as transforms. toolState_ decides which of the two drags an event belongs to.
 */
#include "tools/copies/PVLineDistributeTool.h"

#include "canvas/interfaces/PVToolDriver.h"

#include "tools/copies/PVMultiCopyToolInfo.h"

#include "geometry/VectorFunctions.h"

#include <vector>

using platform::Point;

namespace {

// Previews while dragging are opaque; only the press shows the copy at the
// dragged-objects opacity.
constexpr double kOpaqueLinePreview = 1;

}  // namespace

PVLineDistributeTool::PVLineDistributeTool()
{
  toolType_ = 18;
  toolName_ = "Line Distribute Tool";
}

void PVLineDistributeTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                    PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  toolState_ = Idle;
  copies_.setReadoutBackground();
}

void PVLineDistributeTool::endTool()
{
  copies_.hideReadout();
  copies_.clearOverlay();
  copies_.dropImage();
  toolState_ = Idle;
}

Point PVLineDistributeTool::copyPoint(std::int64_t i, Point last) const
{
  // With five copies, i = 2 gives t = 2/4 = 0.5, the midpoint, and i = 4 gives t = 1, exactly
  // `last`. The division needs at least two copies, which mouseDown checks before it leaves Idle.
  const double t = static_cast<double>(i) / static_cast<double>(numToDistribute_ - 1);
  return {firstPoint_.x + t * (last.x - firstPoint_.x), firstPoint_.y + t * (last.y - firstPoint_.y)};
}

void PVLineDistributeTool::drawLine(Point last) const
{
  for (std::int64_t i = 0; i < numToDistribute_; ++i)
    copies_.drawCopyPreview(copyPoint(i, last), 0, kOpaqueLinePreview);
}

void PVLineDistributeTool::mouseDown(_ToolEngineEvent& event)
{
  if (copies_.selectionIsEmpty())
    return;
  if (toolState_ == DraggingLine) {
    // A constrained drag runs from the first copy, not from this press.
    if (toolEngine_)
      toolEngine_->resetDragConstrainStartPoint(firstPoint_);
    return;
  }
  if (toolState_ != Idle)
    return;
  numToDistribute_ = PVMultiCopyToolInfo::numCopies(toolContext_);
  // Fewer than two copies leave no step between a first and a last.
  if (numToDistribute_ < 2 || !copies_.takeSelectionSnapshot())
    return;
  // Provisional: the press point only places the first preview, and the first release overwrites
  // it with the snapped point.
  firstPoint_ = event.point;
  copies_.drawOnOverlay([this] { copies_.drawCopyPreview(firstPoint_); });
  toolState_ = PlacingFirstCopy;
}

void PVLineDistributeTool::mouseDragged(_ToolEngineEvent& event)
{
  setCursorForEvent(event);
  if (copies_.selectionIsEmpty())
    return;
  const Point p = event.dragConstrainedPoint;
  if (toolState_ == PlacingFirstCopy) {
    copies_.refreshOverlay([&] { copies_.drawCopyPreview(p, 0, kOpaqueLinePreview); });
  } else if (toolState_ == DraggingLine) {
    copies_.refreshOverlay([&] { drawLine(p); });
    copies_.showReadout(p, "Distance", PVMultiCopyHelper::formattedLength(distanceBetweenPoints(firstPoint_, p)));
  }
}

void PVLineDistributeTool::mouseUp(_ToolEngineEvent& event)
{
  showCursor(toolCursor_);
  if (copies_.selectionIsEmpty())
    return;
  if (toolState_ == PlacingFirstCopy) {
    firstPoint_ = event.snappedPoint;
    copies_.refreshOverlay([this] { copies_.drawCopyPreview(firstPoint_, 0, kOpaqueLinePreview); });
    // The snapshot is kept past this release, since the second drag draws every copy of the row
    // from it.
    toolState_ = DraggingLine;
  } else if (toolState_ == DraggingLine) {
    copies_.hideReadout();
    std::vector<platform::AffineTransform> transforms;
    transforms.reserve(static_cast<std::size_t>(numToDistribute_));
    for (std::int64_t i = 0; i < numToDistribute_; ++i)
      transforms.push_back(copies_.copyTransform(copyPoint(i, event.snappedPoint)));
    copies_.commitCopies(transforms, PVMultiCopyHelper::kMovedCopies, "Multi-Copy Along Line",
                         changeNotificationObject_);
    // Back to Idle even when the commit made nothing, so that the next press reads the count and
    // takes the snapshot afresh.
    toolState_ = Idle;
  }
}
