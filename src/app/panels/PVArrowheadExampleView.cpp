/*
 * Draws a preview of an arrowhead on the end of a thick line. The setters only store state and ask
 * for a redraw; drawRect paints background, line and arrowhead in that order, so the arrowhead
 * covers the line's end.
 */
#include "app/panels/PVArrowheadExampleView.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/values/AffineTransform.h"

namespace {

// The flag exists only to run the registration during static initialisation, so that interface
// files can name this class.
const bool kArrowheadExampleRegistered = [] {
  platform::gui::InterfaceLoader::registerWidgetClass("PVArrowheadExampleView", [](QWidget* parent) -> QWidget* {
    return new PVArrowheadExampleView(platform::Rect(), parent);
  });
  return true;
}();

}  // namespace

PVArrowheadExampleView::PVArrowheadExampleView(const platform::Rect& frame, QWidget* parent) : View(frame, parent) {}

void PVArrowheadExampleView::setArrowheadPath(const std::optional<platform::BezierPath>& path)
{
  arrowheadPath_.reset();
  if (path) {
    const platform::Rect b = bounds();
    // The centre comes from the bounds at this call, not at drawing. In a view 100 by 60 the point
    // (0.5, 0) lands at (50 + 0.5 × 10, 30) = (55, 30).
    platform::AffineTransform toCentre = platform::AffineTransform::translation(b.midX(), b.midY());
    toCentre.scaleBy(kLineWidth);
    arrowheadPath_ = path->transformed(toCentre);
  }
  setNeedsDisplay(true);
}

void PVArrowheadExampleView::setWhichEnd(int whichEnd)
{
  whichEnd_ = whichEnd;
  setNeedsDisplay(true);
}

void PVArrowheadExampleView::drawRect(const platform::Rect& dirtyRect)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  context->setFillColor(platform::Color::white());
  context->fillRect(dirtyRect);
  const platform::Rect b = bounds();
  platform::BezierPath line;
  line.moveTo({whichEnd_ != 0 ? b.minX() : b.maxX(), b.midY()});
  line.lineTo({b.midX(), b.midY()});
  line.setLineWidth(kLineWidth);
  line.setLineCapStyle(platform::LineCap::Butt);
  context->setStrokeColor(platform::Color::black());
  context->strokePath(line);
  if (arrowheadPath_) {
    context->setFillColor(platform::Color::black());
    context->fillPath(*arrowheadPath_);
  }
}
