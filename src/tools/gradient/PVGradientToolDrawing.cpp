// The gradient tool's temporary graphics: the working graphics shown with
// the tool's gradient over a cached image of the window that shows the
// design without them, and the handles on the overlay.

#include "tools/gradient/PVGradientTool.h"

#include "canvas/interfaces/PVToolOwner.h"
#include "canvas/view/PVFlippableView.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/view/PVOverlayWindow.h"

#include "model/PVDamageArea.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/kinds/PVGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/paint/ColorAdditions.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/Window.h"
#include "platform/values/BezierPath.h"

using platform::BezierPath;
using platform::Point;
namespace gh = gradient_handles;

namespace {

// Both the outlines and the connecting line pass through here, so they share width 0 while the
// shapes themselves scale with the magnification.
BezierPath hairline(BezierPath path)
{
  path.setLineWidth(0);
  return path;
}

// The rectangle starts half a side before the centre on both axes: side 4 about (10, 10) gives
// origin (8, 8). The circle below uses its diameter in the same way.
BezierPath squareAbout(Point centre, double side)
{
  return hairline(BezierPath::withRect(platform::Rect(centre.x - side / 2, centre.y - side / 2, side, side)));
}

BezierPath circleAbout(Point centre, double diameter)
{
  return hairline(
      BezierPath::withOvalInRect(platform::Rect(centre.x - diameter / 2, centre.y - diameter / 2, diameter, diameter)));
}

BezierPath segment(Point from, Point to)
{
  BezierPath path;
  path.moveTo(from);
  path.lineTo(to);
  return hairline(std::move(path));
}

// An X of half-size h: two strokes through `centre`.
BezierPath crossAt(Point centre, double h)
{
  BezierPath path;
  path.moveTo(Point{centre.x + h, centre.y + h});
  path.lineTo(Point{centre.x - h, centre.y - h});
  path.moveTo(Point{centre.x - h, centre.y + h});
  path.lineTo(Point{centre.x + h, centre.y - h});
  return hairline(std::move(path));
}

// Erases the overlay inside its own focus, so that the redraw after it
// flushes the window once.
void eraseFocusedOverlay(platform::GraphicsContext& context, const platform::Rect& bounds)
{
  // The saved state keeps the composite operation from reaching the drawing that follows in the
  // same focus.
  context.saveGraphicsState();
  // "In" with a transparent colour leaves nothing of what lies beneath.
  context.setCompositeOperation(platform::CompositeOperation::SourceIn);
  context.setFillColor(platform::Color::clear());
  context.fillRect(bounds);
  context.restoreGraphicsState();
}

// Fills first, so that the fill can't cover the inner half of the outline.
void fillAndOutline(platform::GraphicsContext& context, const BezierPath& shape, const platform::Color& fill,
                    const platform::Color& outline)
{
  context.setFillColor(fill);
  context.fillPath(shape);
  context.setStrokeColor(outline);
  context.strokePath(shape);
}

}  // namespace

platform::Rect PVGradientTool::overlayBounds() const
{
  return owner_ ? owner_->bounds() : platform::Rect();
}

// Swaps the working graphics from the canvas into temporary drawing. The order matters: a copy
// goes on the overlay, the canvas is repaired with the graphics hidden, that state is cached, and
// then the graphics are drawn over it.
void PVGradientTool::setUpTmpGraphics()
{
  PVGraphicView* view = canvas();
  if (!view || !gradientFill_)
    return;
  // With nothing to show, an earlier cache or set of handles must not linger.
  if (workingList_.empty()) {
    windowCache_.discard();
    clearOverlay();
    return;
  }
  // The graphics stay on the screen, on the overlay, while the canvas is
  // drawn without them underneath.
  if (overlayView_ && overlayView_->lockFocus()) {
    if (platform::GraphicsContext* context = platform::GraphicsContext::current()) {
      eraseFocusedOverlay(*context, overlayView_->bounds());
      drawWorkingGraphics(*context);
      drawHandles(*context);
    }
    overlayView_->unlockFocus();
    flushOverlay();
  }
  // Collects the boxes of all the graphics while hiding them, so one repair redraws the canvas
  // without them.
  PVDamageArea area;
  for (const auto& graphic : workingList_) {
    area.addDamageRect(graphic->totalBbox());
    graphic->setVisible(false);
  }
  view->repairDamage(area, 0);
  // Must come after the repair and before the graphics turn visible again, or the cached image
  // would contain them and each later gradient would be drawn over the old one.
  windowCache_.renew(owner_);
  for (const auto& graphic : workingList_)
    graphic->setVisible(true);
  // Also replaces the overlay's content with the handles alone, since the graphics are now drawn
  // in the window.
  drawTmpGraphics();
}

// Redraws after a change of the gradient or of the handles. The graphics go into the window
// through the cache, the handles onto the overlay. An empty working list only puts the cached
// image back.
void PVGradientTool::drawTmpGraphics()
{
  if (!owner_)
    return;
  if (workingList_.empty()) {
    windowCache_.restore();
    return;
  }
  // Without a cached image there is nothing to draw the graphics over, so the handles are left
  // alone as well.
  if (!windowCache_.isActive())
    return;
  if (windowCache_.beginDrawing(owner_)) {
    if (platform::GraphicsContext* context = platform::GraphicsContext::current())
      drawWorkingGraphics(*context);
    windowCache_.endDrawing(owner_, true);
  }
  if (overlayView_ && overlayView_->lockFocus()) {
    if (platform::GraphicsContext* context = platform::GraphicsContext::current()) {
      eraseFocusedOverlay(*context, overlayView_->bounds());
      drawHandles(*context);
    }
    overlayView_->unlockFocus();
    flushOverlay();
  }
}

// Ends the temporary drawing. The cached image lacks the graphics, so after it is restored their
// area has to be repaired for the canvas to show them again. The cache and the overlay are cleared
// even when there was nothing to repair.
void PVGradientTool::cleanUpTmpGraphics()
{
  PVGraphicView* view = canvas();
  if (!workingList_.empty() && view && windowCache_.isActive()) {
    PVDamageArea area;
    for (const auto& graphic : workingList_)
      area.addDamageRect(graphic->totalBbox());
    windowCache_.restore();
    // Repeats show the graphics elsewhere too.
    if (view->currentInRepeatType() != 0)
      view->setNeedsDisplay(true);
    else
      view->repairDamage(area, 0);
  }
  windowCache_.discard();
  clearOverlay();
}

void PVGradientTool::drawWorkingGraphics(platform::GraphicsContext& context)
{
  const PVDrawOptions options = PVDrawingContext::currentOptions();
  const platform::Rect bounds = overlayBounds();
  // Path graphics take the tool's gradient as an override for this drawing; graphics of other
  // kinds are drawn with what they have.
  const auto fill = std::static_pointer_cast<PVSpecialFill>(gradientFill_);
  for (const auto& graphic : workingList_) {
    if (auto* path = dynamic_cast<PVPathGraphic*>(graphic.get()))
      path->drawMeWithSpecialFillOverride(context, options, fill, bounds);
    else
      graphic->drawMe(context, options, bounds);
    graphic->selectedDrawMe(context, options, bounds);
  }
}

void PVGradientTool::drawHandles(platform::GraphicsContext& context)
{
  if (isSuspended_ || workingList_.empty() || !gradientFill_)
    return;
  // While a colour drag previews, the handles show the stops as they were;
  // only the graphics show the preview.
  const PVGradientFill& fill = gradientFillSavedForDD_ ? *gradientFillSavedForDD_ : *gradientFill_;
  const Point start = fill.startPoint();
  const Point end = fill.endPoint();
  // The line is held as a start and a vector: from (10, 20) to (110, 20) the vector is (100, 0).
  const gh::GradientLine shown{start, Point{end.x - start.x, end.y - start.y}};
  // Converts a size in pixels to canvas units, so the handles look equally large at any zoom: a
  // reciprocal of 0.5 halves s.
  const double s = gh::kHandleSizePixels * recipMagnification();
  context.saveGraphicsState();
  context.setBlendMode(0);
  context.setStrokeColor(tmpGraphicsColor_);
  context.strokePath(segment(start, end));
  // crossAt takes a half size, so the X spans 2s and its arms show beyond the first stop's square
  // of side s.
  context.strokePath(crossAt(start, s));
  const auto& colors = fill.gradientColors();
  // The stop under a dragged colour gets a handle of double size. An expandIndex_ of -1 matches no
  // stop.
  const auto sideOf = [&](std::size_t i) { return static_cast<std::int64_t>(i) == expandIndex_ ? 2 * s : s; };
  // mixPosition needs the whole list as well as an index, so it is built before the loop.
  std::vector<gh::StopHandle> stops;
  stops.reserve(colors.size());
  for (const auto& stop : colors)
    stops.push_back({stop->tValue(), stop->equalMixFraction()});
  for (std::size_t i = 0; i < colors.size(); ++i) {
    const platform::Color& color = colors[i]->nsColor();
    const platform::Color outline = contrastingUIColor(color);
    // The first stop sits at the start point whatever its t value, and has no mix handle: three
    // stops give two circles. A single stop also ends here, so it gets a square and no triangle.
    if (i == 0) {
      fillAndOutline(context, squareAbout(start, sideOf(0)), color, outline);
      continue;
    }
    const Point at = gh::stopPosition(shown, colors[i]->tValue());
    // The last stop is a triangle, which tells the end of the gradient from its start.
    if (i + 1 == colors.size()) {
      const std::array<Point, 3> corners = gh::endTriangle(shown, at, sideOf(i));
      BezierPath triangle;
      triangle.moveTo(corners[0]);
      triangle.lineTo(corners[1]);
      triangle.lineTo(corners[2]);
      triangle.closePath();
      fillAndOutline(context, hairline(std::move(triangle)), color, outline);
    } else {
      fillAndOutline(context, squareAbout(at, sideOf(i)), color, outline);
    }
    fillAndOutline(context, circleAbout(gh::mixPosition(shown, stops, i), s), platform::Color::white(),
                   platform::Color::black());
  }
  if (drawWarningMarker_) {
    context.setStrokeColor(tmpGraphicsColor_);
    context.strokePath(squareAbout(warningMarkerPoint_, s));
  }
  // The handles come from the saved gradient, which lacks the stop being previewed, so this marker
  // shows where a drop would add it.
  if (drawDDNewColorMarker_) {
    const Point at = gh::stopPosition(shown, ddNewColorMarkerTValue_);
    context.setStrokeColor(tmpGraphicsColor_);
    context.strokePath(crossAt(at, s));
    context.setFillColor(tmpGraphicsColor_);
    context.fillPath(circleAbout(at, s));
  }
  context.restoreGraphicsState();
}

void PVGradientTool::clearOverlay()
{
  platform::gui::Window* window = overlayView_ ? overlayView_->window() : nullptr;
  if (auto* overlay = dynamic_cast<PVOverlayWindow*>(window))
    overlay->clearContent();
  else if (window)
    flushOverlay();
}

// The overlay is painted directly under focus. Dropping the pending display flag after the flush
// keeps the window from redrawing its views over that.
void PVGradientTool::flushOverlay()
{
  if (platform::gui::Window* window = overlayView_ ? overlayView_->window() : nullptr) {
    window->flushWindow();
    window->setViewsNeedDisplay(false);
  }
}
