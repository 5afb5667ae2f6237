/*
 * Steps an arc gesture through three states: the press fixes the centre, the release after the
 * drag fixes the radius and start angle, and later moves with the button up turn the end angle
 * until the next release commits the arc. The rubber band begun at the press stays open through
 * the sweep, until the commit, an empty sweep or endTool ends it. Angles are held in degrees and
 * converted to radians for the measured-angle posts.
 */
#include "tools/creation/PVArcTool.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/tools/PVMeasuredAngle.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "model/PVToolContext.h"
#include "tools/creation/PVCreationAttributes.h"

#include "geometry/AngleRounding.h"
#include "geometry/VectorFunctions.h"
#include "graphics/display/PVDrawingContext.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/drawing/GraphicsContext.h"

#include <cmath>
#include <numbers>

using platform::BezierPath;
using platform::Point;

namespace {

constexpr double kMinimumRadius = 0.001;
constexpr double kDegreesPerRadian = 180 / std::numbers::pi;
constexpr double kCenterGlyphSize = 10;

}  // namespace

PVArcTool::PVArcTool()
{
  toolType_ = 13;
  toolName_ = "Arc  Tool";
  toolCursor_ = PVCursors::crossCursor();
}

// 90 gives -270 and -170 gives 190; zero takes the second branch and gives 360.
double PVArcTool::complementarySweep(double e)
{
  return e > 0 ? e - 360 : e + 360;
}

void PVArcTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                         PVToolDataPtr data, PVToolSelector selector)
{
  PVCreationTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  if (toolContext_) {
    // Stroking is forced on while the tool is active, so the user's own setting is kept here for
    // endTool to put back.
    savedIsStroked_ = toolContext_->isStroked();
    toolContext_->setIsStroked(true);
  }
  tmpGraphicsColor_ = PVSettingsHub::shared().tmpGraphicsColor();
  reset();
  centerGlyph_ = std::make_unique<PVHotPoint>(owner_, tmpGraphicsColor_, kCenterGlyphSize);
  postMeasuredAngle(owner_, 0);
}

void PVArcTool::reset()
{
  state_ = WaitingForCenter;
  currentPath_.reset();
}

void PVArcTool::endTool()
{
  PVCreationTool::endTool();
  reset();
  centerGlyph_.reset();
  if (toolContext_)
    toolContext_->setIsStroked(savedIsStroked_);
}

void PVArcTool::mouseDown(_ToolEngineEvent& event)
{
  // The click that ends a sweep begins with a press too; ignoring it keeps the centre, and its
  // release then finishes the arc.
  if (state_ != WaitingForCenter)
    return;
  center_ = event.snappedPoint;
  rubberBand_.begin(owner_);
  state_ = DraggingRadius;
  postMeasuredAngle(owner_, 0);
}

void PVArcTool::drawGuides(std::initializer_list<Point> ends)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  context->setStrokeColor(tmpGraphicsColor_);
  BezierPath guides;
  guides.setLineWidth(0);
  guides.setLineCapStyle(platform::LineCap::Butt);
  for (Point end : ends) {
    guides.moveTo(center_);
    guides.lineTo(end);
  }
  context->strokePath(guides);
  if (centerGlyph_)
    centerGlyph_->drawHotPoint(center_, false);
}

void PVArcTool::mouseDragged(_ToolEngineEvent& event)
{
  if (state_ != DraggingRadius)
    return;
  setCursorForEvent(event);
  if (!rubberBand_.beginDrawing(owner_))
    return;
  drawGuides({event.dragConstrainedPoint});
  rubberBand_.endDrawing(owner_, true);
}

void PVArcTool::mouseMoved(_ToolEngineEvent& event)
{
  if (state_ == WaitingForCenter)
    setCursorForEvent(event);
  else if (state_ == Sweeping)
    sweepStep(event);
}

BezierPath PVArcTool::arcPath(double sweep) const
{
  BezierPath path;
  // The sign of the sweep alone picks the direction: from 0 to 90 degrees, a sweep of -270 takes
  // the clockwise arc between the same two ends.
  path.appendArc(center_, radius_, startAngle_, endAngle_, sweep < 0);
  return path;
}

void PVArcTool::sweepStep(const _ToolEngineEvent& event)
{
  setCursorForEvent(event);
  secondPoint_ = event.point;
  const double e = signedAngleAtVertex(firstPoint_, center_, secondPoint_) * kDegreesPerRadian;
  endAngle_ = startAngle_ + e;
  // Crossing the direction opposite the first point: the arc goes on the
  // long way round instead of jumping to the short one.
  if (e * previousTotalAngle_ < 0 && std::abs(previousTotalAngle_) > 90)
    addPi_ = -addPi_;
  previousTotalAngle_ = e;
  // Going from 170 to -170 has just flipped addPi_ to -1, so s is 190 and the arc keeps growing.
  // Going from 5 to -5 flips nothing, and the arc changes direction at its start.
  const double s = addPi_ > 0 ? e : complementarySweep(e);
  currentPath_ = arcPath(s);

  if (rubberBand_.beginDrawing(owner_)) {
    drawGuides({firstPoint_, secondPoint_});
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    if (context && toolContext_)
      toolContext_->drawOpenPathWithCurrentState(*context, PVDrawingContext::currentOptions(), *currentPath_, -1);
    rubberBand_.endDrawing(owner_, true);
  }
  postMeasuredAngle(owner_, s / kDegreesPerRadian);
}

void PVArcTool::mouseUp(_ToolEngineEvent& event)
{
  if (state_ == DraggingRadius) {
    firstPoint_ = event.snappedPoint;
    radius_ = distanceBetweenPoints(center_, firstPoint_);
    // The negated test refuses NaN as well. The state stays DraggingRadius, so another drag and
    // release can set the radius about the same centre.
    if (!(radius_ >= kMinimumRadius))
      return;
    // The reference point one unit along x makes this the angle from the x axis.
    startAngle_ = signedAngleAtVertex(Point{center_.x + 1, center_.y}, center_, firstPoint_) * kDegreesPerRadian;
    // A click before any movement must not build an arc from an old angle.
    endAngle_ = startAngle_;
    addPi_ = 1;
    previousTotalAngle_ = 0;
    state_ = Sweeping;
  } else if (state_ == Sweeping) {
    finishArc();
  }
}

void PVArcTool::finishArc()
{
  // The end angle is the one left by the last sweepStep; the position of the release itself is not
  // used.
  double t = endAngle_ - startAngle_;
  if (toolContext_ && toolContext_->constrainAngle()) {
    // The increment is in radians and the sweep in degrees, hence the factor.
    t = roundAngleToStep(t, toolContext_->constrainAngleIncrement() * kDegreesPerRadian);
    endAngle_ = startAngle_ + t;
  }
  if (previousTotalAngle_ * t < 0 && std::abs(t) > 90)
    addPi_ = -addPi_;
  if (addPi_ < 0)
    t = complementarySweep(t);
  if (t == 0 || !std::isfinite(t) || !toolContext_) {
    // Nothing swept: nothing to create.
    rubberBand_.end();
    reset();
    return;
  }
  currentPath_ = arcPath(t);
  postMeasuredAngle(owner_, t / kDegreesPerRadian);
  commitNewGraphic(PVPathGraphic::make(openPathAttributes(*toolContext_, *currentPath_)), "Create Arc");
  reset();
}
