/*
 * Turns a mouse gesture into at most one zoom of the owning canvas. mouseDown() stores the anchor,
 * each drag in the zoom-in state redraws the box on the overlay and sets dragOccurred_, and
 * mouseUp() zooms to that box or, when the flag is clear, steps about the release point. A drag
 * event in the zoom-out state clears the flag, so it leads to a step instead of a box.
 */
#include "canvas/tools/PVBoxZoomTool.h"

#include "canvas/view/OverlayDrawing.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "geometry/VectorFunctions.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/values/BezierPath.h"

using platform::Point;
using platform::Rect;

PVBoxZoomTool::PVBoxZoomTool()
{
  toolType_ = 3;
  toolName_ = "Box Zoom Tool";
  toolCursor_ = PVCursors::magnifyingGlassPlusCursor();
}

void PVBoxZoomTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                             PVToolDataPtr data, PVToolSelector selector)
{
  PVTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  toolState_ = kZoomIn;
  toolCursor_ = PVCursors::magnifyingGlassPlusCursor();
  // Read at each begin, so a changed colour setting takes effect the next time the tool begins.
  dragBoxColor_ = PVSettingsHub::shared().tmpGraphicsColor();
}

void PVBoxZoomTool::setState(bool zoomOut)
{
  toolState_ = zoomOut ? kZoomOut : kZoomIn;
  toolCursor_ = zoomOut ? PVCursors::magnifyingGlassMinusCursor() : PVCursors::magnifyingGlassPlusCursor();
  showCursor(toolCursor_);
}

void PVBoxZoomTool::mouseDown(_ToolEngineEvent& event)
{
  initialPoint_ = event.point;
  dragOccurred_ = false;
}

void PVBoxZoomTool::mouseDragged(_ToolEngineEvent& event)
{
  dragBox_ = rectFromTwoPoints(initialPoint_, event.point);
  clearOverlayView(overlayView_);
  // The overlay is already cleared here, so pressing Option during a drag removes the box at the
  // next drag event. Releasing it brings the box back, still anchored at initialPoint_.
  if (toolState_ == kZoomOut) {
    dragOccurred_ = false;
    return;
  }
  OverlayFocus focus(overlayView_);
  if (!focus.ok())
    return;
  platform::GraphicsContext& context = *platform::GraphicsContext::current();
  context.saveGraphicsState();
  context.setFillColor(dragBoxColor_.withAlphaComponent(0.5));
  context.fillRect(dragBox_);
  platform::BezierPath outline = platform::BezierPath::withRect(dragBox_);
  outline.setLineWidth(0);
  context.setStrokeColor(dragBoxColor_);
  context.strokePath(outline);
  context.restoreGraphicsState();
  dragOccurred_ = true;
}

void PVBoxZoomTool::mouseUp(_ToolEngineEvent& event)
{
  clearOverlayView(overlayView_);
  if (!owner_)
    return;
  if (dragOccurred_) {
    // Too small a box ends the gesture with no zoom; it does not fall back to a click step. A box
    // of 4 by 200 does nothing.
    if (dragBox_.size.width < kMinimumBoxSide || dragBox_.size.height < kMinimumBoxSide)
      return;
    zoomTo(widenedToProportions(dragBox_, owner_->bounds()));
    return;
  }
  const Rect bounds = owner_->bounds();
  // Smaller bounds mean a larger magnification: bounds of 1000 by 500 become 800 by 400 when
  // stepping in, and 1250 by 625 when stepping out. The two scales multiply to 1, so a step out
  // restores the size a step in left.
  const double scale = toolState_ == kZoomOut ? kStepOutScale : kStepInScale;
  const double width = bounds.size.width * scale;
  const double height = bounds.size.height * scale;
  zoomTo(Rect(event.point.x - width / 2, event.point.y - height / 2, width, height));
}

Rect PVBoxZoomTool::widenedToProportions(const Rect& box, const Rect& bounds)
{
  Rect widened = box;
  const double w = box.size.width;
  const double h = box.size.height;
  const double boundsW = bounds.size.width;
  const double boundsH = bounds.size.height;
  // Guards both divisions below; a box without width comes back unchanged.
  if (!(w > 0) || !(boundsW > 0) || !(boundsH > 0))
    return widened;
  // Only one side grows, so the whole dragged box stays in view. A 100 by 100 box in bounds of 800
  // by 400 has ratio 1 against 0.5, so its width becomes 800 * 100 / 400 = 200 and its origin
  // moves left by 50.
  if (h / w > boundsH / boundsW) {
    widened.size.width = boundsW * h / boundsH;
    widened.origin.x -= (widened.size.width - w) / 2;
  } else {
    widened.size.height = boundsH * w / boundsW;
    widened.origin.y -= (widened.size.height - h) / 2;
  }
  return widened;
}

void PVBoxZoomTool::zoomTo(const Rect& rect) const
{
  // An owner that is not a PVActiveCanvas is left alone. The cast also yields null for a null
  // owner, so owner_ is only dereferenced when it is set.
  if (auto* canvas = dynamic_cast<PVActiveCanvas*>(owner_))
    canvas->zoomViewToBounds(rect, true, owner_->bounds());
}
