/*
 * Picks cursors, draws construction lines and names the notification sender for the measuring
 * tools, as free functions that keep no state. Drawing goes to whichever graphics context is
 * current, so the caller must have focused the overlay beforehand.
 */
#include "canvas/tools/MeasureDrawing.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVToolOwner.h"
#include "canvas/view/StrokeXMarker.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/values/BezierPath.h"

namespace measure_drawing {

namespace {

constexpr double kLineAlpha = 0.3;
constexpr double kLineWidthPixels = 5;
constexpr int kMarkerSize = 5;

}  // namespace

// A point snap wins when both flags are set. `toolCursor` comes back by reference, so the result
// must not outlive it.
const platform::gui::Cursor& snapCursor(const _ToolEngineEvent& event, const platform::gui::Cursor& toolCursor)
{
  if (event.isPointSnapped)
    return PVCursors::snapToPointCursor();
  if (event.isPathSnapped)
    return PVCursors::magnetCursor();
  return toolCursor;
}

void drawConstruction(const std::vector<platform::Point>& points, const platform::Color& color, double magnification)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  // The negated comparison also refuses NaN, along with zero and negative values, before the
  // division below.
  if (!context || points.empty() || !(magnification > 0))
    return;
  context->saveGraphicsState();
  if (points.size() > 1) {
    platform::BezierPath line;
    line.moveTo(points.front());
    for (std::size_t i = 1; i < points.size(); ++i)
      line.lineTo(points[i]);
    // Dividing cancels the view's scaling: at magnification 2 the width is 2.5 units, which shows
    // as 5 pixels.
    line.setLineWidth(kLineWidthPixels / magnification);
    context->setStrokeColor(color.withAlphaComponent(kLineAlpha));
    context->strokePath(line);
  }
  context->setStrokeColor(platform::Color::black());
  for (platform::Point p : points)
    strokeXMarker(kMarkerSize, magnification, p);
  context->restoreGraphicsState();
}

const void* notificationObject(const PVToolOwner* owner)
{
  // Null for a null owner or one that is not a PVActiveCanvas. The cast can change the address, so
  // observers must compare against a PVActiveCanvas pointer, not the PVToolOwner one.
  return dynamic_cast<const PVActiveCanvas*>(owner);
}

}  // namespace measure_drawing
