/*
 * Spreads copies of the selection along an arc, using two drags. The first press sets the centre,
 * and its drag and release set the radius and the first copy's angle; the tool then stays in
 * Sweeping, and the second drag opens the fan until its release commits the copies. The raw angle
 * between two rays covers half a turn either way, so sweep tracks sign changes in
 * previousFanAngle_ and addPi_ to let the fan grow past that. commitFan relies on the addPi_ the
 * last drag left.
 */
#include "tools/copies/PVFanDistributeTool.h"

#include "canvas/tools/PVMeasuredAngle.h"

#include "tools/copies/PVMultiCopyToolInfo.h"

#include "model/PVToolContext.h"

#include "geometry/AngleRounding.h"
#include "geometry/VectorFunctions.h"
#include "graphics/services/PVSettingsHub.h"

#include <cmath>
#include <numbers>
#include <vector>

using platform::Point;

namespace {

constexpr double kFanGlyphSize = 10;
// Below this a radius or a pointer distance gives no direction.
constexpr double kMinimumFanRadius = 0.0001;
// A raw angle that changes sign beyond this (radians) crossed the point
// opposite the first copy, not the first copy itself.
constexpr double kUnwrapThreshold = 1.5;

}  // namespace

PVFanDistributeTool::PVFanDistributeTool()
{
  toolType_ = 20;
  toolName_ = "Fan Distribute Tool";
}

double PVFanDistributeTool::unwrappedAngle(double a)
{
  // Gives the same ray reached the other way round: π/2 becomes -3π/2, and -π/2 becomes 3π/2.
  const double rest = 2 * std::numbers::pi - std::abs(a);
  return a >= 0 ? -rest : rest;
}

void PVFanDistributeTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                   PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  copies_.setReadoutBackground();
  toolState_ = Idle;
  centerGlyph_ = std::make_unique<PVHotPoint>(owner_, PVSettingsHub::shared().tmpGraphicsColor(), kFanGlyphSize);
  postAngle(0);
}

void PVFanDistributeTool::endTool()
{
  centerGlyph_.reset();
  copies_.hideReadout();
  copies_.clearOverlay();
  copies_.dropImage();
  toolState_ = Idle;
}

void PVFanDistributeTool::postAngle(double radians) const
{
  postMeasuredAngle(owner_, radians);
}

double PVFanDistributeTool::angleFromStraightUp(Point p) const
{
  // Tests radius_ rather than p, so callers must update radius_ before calling this. Too short a
  // radius counts as straight up.
  if (radius_ < kMinimumFanRadius)
    return 0;
  return signedAngleAtVertex(Point{centerPoint_.x, centerPoint_.y + 1}, centerPoint_, p);
}

double PVFanDistributeTool::rawSweepAngle(Point p) const
{
  // Both arms need length: the first copy's radius and the pointer's distance from the centre.
  if (radius_ < kMinimumFanRadius || distanceBetweenPoints(p, centerPoint_) < kMinimumFanRadius)
    return 0;
  return signedAngleAtVertex(fanBeginPoint_, centerPoint_, p);
}

void PVFanDistributeTool::drawFan(double step) const
{
  if (centerGlyph_)
    centerGlyph_->drawHotPoint(centerPoint_, false);
  for (std::int64_t i = 0; i < numToDistribute_; ++i) {
    // Copy 0 stays at initialAngle_ and the last copy lands on the fan's far edge, since step is
    // the fan angle over the count less one.
    const double a = initialAngle_ + static_cast<double>(i) * step;
    copies_.drawCopyPreview(PVMultiCopyHelper::pointOnCircle(centerPoint_, radius_, a), rotateObjects_ ? a : 0);
  }
}

void PVFanDistributeTool::mouseDown(_ToolEngineEvent& event)
{
  // The second drag's press also arrives here and is turned away, as the state is then Sweeping;
  // this keeps the centre and first copy.
  if (toolState_ != Idle || copies_.selectionIsEmpty())
    return;
  numToDistribute_ = PVMultiCopyToolInfo::numCopies(toolContext_);
  // The step divides by the count less one, so a single copy would divide by zero.
  if (numToDistribute_ < 2)
    return;
  rotateObjects_ = PVMultiCopyToolInfo::rotateObjects(toolContext_);
  if (!copies_.takeSelectionSnapshot())
    return;
  centerPoint_ = event.snappedPoint;
  copies_.refreshOverlay([this] {
    if (centerGlyph_)
      centerGlyph_->drawHotPoint(centerPoint_, false);
  });
  postAngle(0);
  toolState_ = PlacingFirstCopy;
}

void PVFanDistributeTool::mouseDragged(_ToolEngineEvent& event)
{
  if (copies_.selectionIsEmpty())
    return;
  if (toolState_ == PlacingFirstCopy)
    placeFirstCopy(event);
  else if (toolState_ == Sweeping)
    sweep(event);
}

void PVFanDistributeTool::placeFirstCopy(const _ToolEngineEvent& event)
{
  setCursorForEvent(event);
  const Point p = event.dragConstrainedPoint;
  radius_ = distanceBetweenPoints(p, centerPoint_);
  // Must follow the radius_ assignment, which angleFromStraightUp checks.
  initialAngle_ = angleFromStraightUp(p);
  copies_.refreshOverlay([&] {
    if (centerGlyph_)
      centerGlyph_->drawHotPoint(centerPoint_, false);
    copies_.drawCopyPreview(p, rotateObjects_ ? initialAngle_ : 0);
  });
  copies_.showReadout(event.point, "Radius", PVMultiCopyHelper::formattedLength(radius_));
}

void PVFanDistributeTool::sweep(const _ToolEngineEvent& event)
{
  const Point p = event.point;
  const double a = rawSweepAngle(p);
  // Going from 3.0 to -3.1 flips addPi_, and the fan reads 2π - 3.1, about 3.18, instead of
  // jumping back. Going from 0.1 to -0.1 also changes sign but is below the threshold, so the fan
  // simply opens the other way.
  if (previousFanAngle_ * a < 0 && std::abs(a) > kUnwrapThreshold)
    addPi_ = -addPi_;
  previousFanAngle_ = a;
  const double fanAngle = addPi_ > 0 ? a : unwrappedAngle(a);
  postAngle(fanAngle);
  copies_.showReadout(p, "Angle", PVMultiCopyHelper::formattedAngle(fanAngle));
  // Five copies over a fan of 2.0 radians stand 0.5 apart.
  const double step = fanAngle / static_cast<double>(numToDistribute_ - 1);
  copies_.refreshOverlay([&] { drawFan(step); });
}

void PVFanDistributeTool::mouseUp(_ToolEngineEvent& event)
{
  if (copies_.selectionIsEmpty())
    return;
  if (toolState_ == PlacingFirstCopy)
    beginSweep(event);
  else if (toolState_ == Sweeping)
    commitFan(event);
}

void PVFanDistributeTool::beginSweep(const _ToolEngineEvent& event)
{
  // The preview and the readout stay as they are until the sweep begins.
  previousFanAngle_ = 0;
  // With the previous angle at 0 the first sweep event can't flip this, so the fan starts out as
  // the raw angle.
  addPi_ = 1;
  toolState_ = Sweeping;
  fanBeginPoint_ = event.snappedPoint;
  radius_ = distanceBetweenPoints(fanBeginPoint_, centerPoint_);
  // Radius and angle are taken again from the snapped release, replacing the values the preview
  // used.
  initialAngle_ = angleFromStraightUp(fanBeginPoint_);
  showCursor(toolCursor_);
}

void PVFanDistributeTool::commitFan(const _ToolEngineEvent& event)
{
  copies_.hideReadout();
  const double a = rawSweepAngle(event.snappedPoint);
  // Unwrapping comes before rounding, so the constraint applies to the whole fan, even beyond half
  // a turn.
  double fanAngle = addPi_ > 0 ? a : unwrappedAngle(a);
  // The constraint rounds the fan that is made, never the preview.
  if (toolContext_ && toolContext_->constrainAngle())
    fanAngle = roundAngleToStep(fanAngle, toolContext_->constrainAngleIncrement());
  // Posts the angle after rounding, so it matches the copies made and may differ from the last one
  // posted while dragging.
  postAngle(fanAngle);
  const double step = fanAngle / static_cast<double>(numToDistribute_ - 1);
  std::vector<platform::AffineTransform> transforms;
  transforms.reserve(static_cast<std::size_t>(numToDistribute_));
  for (std::int64_t i = 0; i < numToDistribute_; ++i) {
    const double angle = initialAngle_ + static_cast<double>(i) * step;
    transforms.push_back(copies_.copyTransform(PVMultiCopyHelper::pointOnCircle(centerPoint_, radius_, angle),
                                               rotateObjects_ ? angle : 0));
  }
  copies_.commitCopies(transforms, rotateObjects_ ? PVMultiCopyHelper::kTurnedCopies : PVMultiCopyHelper::kMovedCopies,
                       "Multi-Copy In Fan", changeNotificationObject_);
  // Back to Idle, so the next press starts a new fan with its own centre.
  toolState_ = Idle;
}
