/*
 * Runs a three-state machine over the mouse events: a press in idle sets the start, the first
 * release sets the vertex and the second release completes the angle and returns to idle. Drags
 * and releases go through drawMarkersAndReportAngleForPoints, which redraws the construction,
 * stores angle_ and posts it. The readout formats the stored angle_, so it is filled after that
 * call. The last set point is kept in window coordinates too, for the test that ignores small
 * drags.
 */
#include "canvas/tools/PVMeasureAngleTool.h"

#include "canvas/tools/MeasureDrawing.h"
#include "canvas/view/OverlayDrawing.h"
#include "canvas/view/PVFlippableView.h"
#include "canvas/view/PVReadoutFormatter.h"
#include "canvas/interfaces/PVToolDriver.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "geometry/VectorFunctions.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/runtime/Localization.h"
#include "platform/runtime/NotificationCenter.h"

#include <cmath>

using platform::Point;

PVMeasureAngleTool::PVMeasureAngleTool()
{
  toolType_ = 17;
  toolName_ = "Measure Angle Tool";
}

void PVMeasureAngleTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                  PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  // Ending the tool keeps the state, so a measurement cut short halfway is dropped here.
  toolState_ = kIdle;
  tmpGraphicsColor_ = PVSettingsHub::shared().tmpGraphicsColor();
  if (toolEngine_)
    toolEngine_->readoutSpriteSetBackgroundColor(PVSettingsHub::defaultReadoutSpriteBackgroundColor());
  angle_ = 0;
  postAngle();
}

void PVMeasureAngleTool::postAngle() const
{
  platform::NotificationCenter::defaultCenter().post(
      PVMeasuredAngleeChanged, measure_drawing::notificationObject(owner_), {{PVMeasuredAngleKey, angle_}});
}

// Formats whatever angle_ holds, so the measuring call has to come first.
void PVMeasureAngleTool::showAngleReadoutAt(Point point) const
{
  if (!toolEngine_)
    return;
  toolEngine_->readoutSpriteSetLocation(point);
  toolEngine_->readoutSpriteSetText(
      platform::localized("Angle") + ": " +
      PVReadoutFormatter::sharedReadoutFormatter().formattedAbsoluteValueAngleFor(angle_));
}

// Converts to window coordinates, to be compared with event.windowPoint; without an owner the
// point comes back unchanged.
Point PVMeasureAngleTool::inWindow(Point viewPoint) const
{
  return owner_ ? owner_->convertPointToView(viewPoint, nullptr) : viewPoint;
}

void PVMeasureAngleTool::setToolCursor(const _ToolEngineEvent& event)
{
  showCursor(measure_drawing::snapCursor(event, toolCursor_));
}

void PVMeasureAngleTool::mouseDown(_ToolEngineEvent& event)
{
  // The press that opens the second arm changes nothing: the start and the vertex of the first
  // gesture are still needed.
  if (toolState_ != kIdle)
    return;
  if (toolEngine_)
    toolEngine_->hideReadoutSprite();
  initialPoint_ = event.snappedPoint;
  previousWindowPoint_ = inWindow(initialPoint_);
  clearOverlayView(overlayView_);
  {
    // The inner block ends the focus, and with it flushes the overlay, before the angle is posted.
    OverlayFocus focus(overlayView_);
    if (focus.ok() && owner_)
      measure_drawing::drawConstruction({initialPoint_}, tmpGraphicsColor_, owner_->magnification());
  }
  angle_ = 0;
  postAngle();
  toolState_ = kFirstArm;
}

void PVMeasureAngleTool::mouseMoved(_ToolEngineEvent& event)
{
  if (toolState_ == kIdle)
    setToolCursor(event);
}

void PVMeasureAngleTool::mouseDragged(_ToolEngineEvent& event)
{
  setToolCursor(event);
  // Measured from the last set point, not from the last event. With that point at (100, 100), a
  // drag to (104, 97) is ignored, while (106, 100) passes because 6 is not below 5.
  if (std::abs(event.windowPoint.x - previousWindowPoint_.x) < kDragFilter &&
      std::abs(event.windowPoint.y - previousWindowPoint_.y) < kDragFilter)
    return;
  if (toolState_ == kFirstArm) {
    secondPoint_ = event.dragConstrainedPoint;
    drawMarkersAndReportAngleForPoints(2, {});
  } else if (toolState_ == kSecondArm) {
    drawMarkersAndReportAngleForPoints(3, event.dragConstrainedPoint);
    showAngleReadoutAt(event.dragConstrainedPoint);
    if (toolEngine_)
      toolEngine_->showReadoutSprite();
  }
}

void PVMeasureAngleTool::mouseUp(_ToolEngineEvent& event)
{
  if (toolState_ == kFirstArm) {
    secondPoint_ = event.snappedPoint;
    // From here on small drags are judged against the vertex, where the second arm starts.
    previousWindowPoint_ = inWindow(secondPoint_);
    drawMarkersAndReportAngleForPoints(2, {});
    toolState_ = kSecondArm;
  } else if (toolState_ == kSecondArm) {
    drawMarkersAndReportAngleForPoints(3, event.snappedPoint);
    showAngleReadoutAt(event.snappedPoint);
    toolState_ = kIdle;
  }
  showCursor(toolCursor_);
}

void PVMeasureAngleTool::drawMarkersAndReportAngleForPoints(int count, Point thirdPoint)
{
  if (count != 2 && count != 3) {
    angle_ = 0;
    return;
  }
  std::vector<Point> points{initialPoint_, secondPoint_};
  if (count == 3)
    points.push_back(thirdPoint);
  clearOverlayView(overlayView_);
  {
    OverlayFocus focus(overlayView_);
    if (focus.ok() && owner_)
      measure_drawing::drawConstruction(points, tmpGraphicsColor_, owner_->magnification());
  }
  // The second point is the vertex: (10, 0), (0, 0) and (0, 10) give a right angle, about 1.571
  // radians in size. One arm alone counts as 0.
  angle_ = count == 2 ? 0 : signedAngleAtVertex(initialPoint_, secondPoint_, thirdPoint);
  postAngle();
}

void PVMeasureAngleTool::hideFeedback()
{
  if (toolEngine_)
    toolEngine_->hideReadoutSprite();
  clearOverlayView(overlayView_);
}

void PVMeasureAngleTool::endTool()
{
  hideFeedback();
}

void PVMeasureAngleTool::suspendTool()
{
  hideFeedback();
}
