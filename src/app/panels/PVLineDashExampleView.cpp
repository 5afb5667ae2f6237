/*
 * Draws a sample line in a given dash pattern. setExampleLineDash stores a copy of the lengths and
 * asks for a redraw, and drawRect builds the line anew from the current bounds.
 */
#include "app/panels/PVLineDashExampleView.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/values/BezierPath.h"

namespace {

constexpr double kExampleLineWidth = 10;

// Initialising this constant registers the class, so that interface files can create the view by
// name.
const bool kLineDashExampleRegistered = [] {
  platform::gui::InterfaceLoader::registerWidgetClass("PVLineDashExampleView", [](QWidget* parent) -> QWidget* {
    return new PVLineDashExampleView(platform::Rect(), parent);
  });
  return true;
}();

}  // namespace

PVLineDashExampleView::PVLineDashExampleView(const platform::Rect& frame, QWidget* parent) : View(frame, parent) {}

void PVLineDashExampleView::setExampleLineDash(const std::vector<double>& lengths)
{
  dash_ = lengths;
  setNeedsDisplay(true);
}

void PVLineDashExampleView::drawRect(const platform::Rect& dirtyRect)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  context->setFillColor(platform::Color::white());
  context->fillRect(dirtyRect);
  const platform::Rect b = bounds();
  platform::BezierPath line;
  line.moveTo({b.midX(), b.minY()});
  line.lineTo({b.midX(), b.maxY()});
  line.setLineWidth(kExampleLineWidth);
  line.setLineCapStyle(platform::LineCap::Butt);
  // The pattern starts at the minY edge: lengths 20 and 10 ink the first 20 points and leave the
  // next 10 white.
  line.setLineDash(dash_, 0);
  context->setStrokeColor(platform::Color::black());
  context->strokePath(line);
}
