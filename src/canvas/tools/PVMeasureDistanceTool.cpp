/*
 * Measures a straight line from the press to the pointer. The press sets initialPoint_; drags and
 * the release pass their end point to drawMarkersAndReportDistanceForEndPoint, which stores
 * distance_, posts it and redraws the line. The readout text is made from the stored distance_, so
 * setReadoutText follows the measuring call. Drags measure to the constrained point, the release
 * to the snapped one.
 */
#include "canvas/tools/PVMeasureDistanceTool.h"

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

using platform::Point;

PVMeasureDistanceTool::PVMeasureDistanceTool()
{
  toolType_ = 16;
  toolName_ = "Measure Distance Tool";
}

void PVMeasureDistanceTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                                     PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  tmpGraphicsColor_ = PVSettingsHub::shared().tmpGraphicsColor();
  if (toolEngine_)
    toolEngine_->readoutSpriteSetBackgroundColor(PVSettingsHub::defaultReadoutSpriteBackgroundColor());
  distance_ = 0;
  postDistance();
}

void PVMeasureDistanceTool::postDistance() const
{
  platform::NotificationCenter::defaultCenter().post(
      PVMeasuredDistanceChanged, measure_drawing::notificationObject(owner_), {{PVMeasuredDistanceKey, distance_}});
}

void PVMeasureDistanceTool::setReadoutText() const
{
  if (!toolEngine_)
    return;
  const std::optional<std::string> value =
      PVReadoutFormatter::sharedReadoutFormatter().formattedDimensionFor(distance_);
  // When the formatter gives no value, the label stands alone with nothing after the colon.
  toolEngine_->readoutSpriteSetText(platform::localized("Distance") + ": " + value.value_or(""));
}

void PVMeasureDistanceTool::mouseDown(_ToolEngineEvent& event)
{
  initialPoint_ = event.snappedPoint;
  clearOverlayView(overlayView_);
  {
    OverlayFocus focus(overlayView_);
    if (focus.ok() && owner_)
      measure_drawing::drawConstruction({initialPoint_}, tmpGraphicsColor_, owner_->magnification());
  }
  // Has to precede setReadoutText, or the readout would open with the length of the previous
  // measurement.
  distance_ = 0;
  if (!toolEngine_)
    return;
  toolEngine_->readoutSpriteSetLocation(event.snappedPoint);
  setReadoutText();
  toolEngine_->showReadoutSprite();
}

void PVMeasureDistanceTool::mouseMoved(_ToolEngineEvent& event)
{
  showCursor(measure_drawing::snapCursor(event, toolCursor_));
}

void PVMeasureDistanceTool::mouseDragged(_ToolEngineEvent& event)
{
  showCursor(measure_drawing::snapCursor(event, toolCursor_));
  drawMarkersAndReportDistanceForEndPoint(event.dragConstrainedPoint);
  if (toolEngine_)
    toolEngine_->readoutSpriteSetLocation(event.dragConstrainedPoint);
  setReadoutText();
}

void PVMeasureDistanceTool::mouseUp(_ToolEngineEvent& event)
{
  // The readout stays where it is until the tool ends or is suspended.
  drawMarkersAndReportDistanceForEndPoint(event.snappedPoint);
  setReadoutText();
}

// Stores and posts the length before drawing, so listeners are told even when the overlay cannot
// take the focus or there is no owner. From (0, 0) to (30, 40) the length is 50.
void PVMeasureDistanceTool::drawMarkersAndReportDistanceForEndPoint(Point endPoint)
{
  distance_ = distanceBetweenPoints(initialPoint_, endPoint);
  postDistance();
  // The line is drawn whole each time; without the clearing, the lines of earlier drags would pile
  // up.
  clearOverlayView(overlayView_);
  // Lives to the end of the method, where its destructor releases the focus and flushes the
  // window.
  OverlayFocus focus(overlayView_);
  if (focus.ok() && owner_)
    measure_drawing::drawConstruction({initialPoint_, endPoint}, tmpGraphicsColor_, owner_->magnification());
}

// Shared by ending and suspending. distance_ is left alone, so distance() still gives the last
// length afterwards.
void PVMeasureDistanceTool::hideFeedback()
{
  if (toolEngine_)
    toolEngine_->hideReadoutSprite();
  clearOverlayView(overlayView_);
}

void PVMeasureDistanceTool::endTool()
{
  hideFeedback();
}

void PVMeasureDistanceTool::suspendTool()
{
  hideFeedback();
}
