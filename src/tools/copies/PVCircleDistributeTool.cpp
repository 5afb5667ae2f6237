/*
 * Spreads copies of the selection evenly round a circle in one press, drag and release. The press
 * fixes the centre, count, direction and turning, and takes the snapshot; drags redraw the preview
 * from these; the release turns them into transforms and commits them as one set. Preview and
 * result share copyAngle and pointOnCircle, so they differ only in the radius they are given.
 * toolState_ guards the order: drags and releases are ignored unless a press got through all its
 * checks.
 */
#include "tools/copies/PVCircleDistributeTool.h"

#include "canvas/interfaces/PVToolOwner.h"

#include "tools/copies/PVMultiCopyToolInfo.h"

#include "geometry/VectorFunctions.h"
#include "graphics/services/PVSettingsHub.h"

#include <numbers>
#include <vector>

namespace {

constexpr double kCircleGlyphSize = 10;

}  // namespace

PVCircleDistributeTool::PVCircleDistributeTool()
{
  toolType_ = 19;
  toolName_ = "Circle Distribute Tool";
}

double PVCircleDistributeTool::copyAngle(std::int64_t i, std::int64_t n, double angleSign)
{
  // Divides by n, not n - 1, because a copy at the full turn would land on copy 0. With n = 4 and
  // a sign of -1 the angles are 0, -π/2, -π and -3π/2.
  return angleSign * static_cast<double>(i) * 2 * std::numbers::pi / static_cast<double>(n);
}

void PVCircleDistributeTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                      PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  toolState_ = Idle;
  copies_.setReadoutBackground();
  centerGlyph_ = std::make_unique<PVHotPoint>(owner_, PVSettingsHub::shared().tmpGraphicsColor(), kCircleGlyphSize);
}

void PVCircleDistributeTool::endTool()
{
  if (toolState_ != Idle) {
    copies_.hideReadout();
    copies_.clearOverlay();
  }
  // Outside the state test, so it runs even when no gesture is under way.
  copies_.dropImage();
  toolState_ = Idle;
  centerGlyph_.reset();
}

void PVCircleDistributeTool::mouseDown(_ToolEngineEvent& event)
{
  if (toolState_ != Idle || copies_.selectionIsEmpty())
    return;
  numToDistribute_ = PVMultiCopyToolInfo::numCopies(toolContext_);
  // No count (no panel yet) would divide the circle by nothing.
  if (numToDistribute_ < 1)
    return;
  // Read once at the press, like the count, so a panel change during the drag can't make the
  // release differ from the preview.
  angleSign_ = PVMultiCopyToolInfo::drawClockwise(toolContext_) ? -1.0 : 1.0;
  rotateObjects_ = PVMultiCopyToolInfo::rotateObjects(toolContext_);
  if (!copies_.takeSelectionSnapshot())
    return;
  centerPoint_ = event.snappedPoint;
  copies_.refreshOverlay([this] {
    if (centerGlyph_)
      centerGlyph_->drawHotPoint(centerPoint_, false);
  });
  toolState_ = DraggingRadius;
}

void PVCircleDistributeTool::drawCircle(double radius) const
{
  if (centerGlyph_)
    centerGlyph_->drawHotPoint(centerPoint_, false);
  for (std::int64_t i = 0; i < numToDistribute_; ++i) {
    const double a = copyAngle(i, numToDistribute_, angleSign_);
    // An angle of 0 leaves the copy unturned; its place on the circle still uses a.
    copies_.drawCopyPreview(PVMultiCopyHelper::pointOnCircle(centerPoint_, radius, a), rotateObjects_ ? a : 0);
  }
}

void PVCircleDistributeTool::mouseDragged(_ToolEngineEvent& event)
{
  if (toolState_ != DraggingRadius)
    return;
  // The preview follows the pointer itself; only the release snaps.
  const double radius = distanceBetweenPoints(centerPoint_, event.point);
  setCursorForEvent(event);
  // The lambda holds radius by reference, so it is valid only during this call.
  copies_.refreshOverlay([&] { drawCircle(radius); });
  copies_.showReadout(event.dragConstrainedPoint, "Radius", PVMultiCopyHelper::formattedLength(radius));
}

void PVCircleDistributeTool::mouseMoved(_ToolEngineEvent& event)
{
  if (toolState_ == Idle)
    setCursorForEvent(event);
}

void PVCircleDistributeTool::mouseUp(_ToolEngineEvent& event)
{
  if (toolState_ != DraggingRadius)
    return;
  copies_.hideReadout();
  // Measured afresh from the snapped point, so the last previewed radius is not reused.
  const double radius = distanceBetweenPoints(centerPoint_, event.snappedPoint);
  std::vector<platform::AffineTransform> transforms;
  transforms.reserve(static_cast<std::size_t>(numToDistribute_));
  for (std::int64_t i = 0; i < numToDistribute_; ++i) {
    const double a = copyAngle(i, numToDistribute_, angleSign_);
    transforms.push_back(
        copies_.copyTransform(PVMultiCopyHelper::pointOnCircle(centerPoint_, radius, a), rotateObjects_ ? a : 0));
  }
  copies_.commitCopies(transforms, rotateObjects_ ? PVMultiCopyHelper::kTurnedCopies : PVMultiCopyHelper::kMovedCopies,
                       "Multi-Copy Around Full Circle", owner_ ? owner_->currentDesign() : nullptr);
  toolState_ = Idle;
}
