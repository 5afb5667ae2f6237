/*
 * Fills the background of palette panels with one grey, through the graphics context or straight
 * into the window's pixels, and moves the panel when that background is dragged. A drag builds on
 * the press: mouseDown stores the pointer in lastDragPoint_, and each drag step moves the window
 * by the distance since then and stores the new point.
 */
#include "app/palettes/framework/PVPaletteBackgroundView.h"

#include "platform/color/Color.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/Window.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <optional>

namespace {

platform::Point screenPoint(const platform::gui::Event& e)
{
  // Screen points are used because the window moves during the drag, which would shift any
  // location measured from the window.
  return e.window ? e.window->convertBaseToScreen(e.location) : e.location;
}

}  // namespace

PVPaletteBackgroundView::PVPaletteBackgroundView(const platform::Rect& frame, QWidget* parent) : View(frame, parent) {}

void PVPaletteBackgroundView::placeLayout(QWidget& layout, platform::Point origin)
{
  if (auto* view = dynamic_cast<platform::gui::View*>(&layout)) {
    view->setFrameOrigin(origin);
    return;
  }
  // Qt measures y downwards from the parent's top: in a parent 200 high, a layout 50 high with
  // origin y 30 goes to 200 - 30 - 50 = 120. Fractions of the origin are cut off.
  const int parentHeight = layout.parentWidget() ? layout.parentWidget()->height() : 0;
  layout.move(static_cast<int>(origin.x), parentHeight - static_cast<int>(origin.y) - layout.height());
}

namespace {

// Made once: a colour converts its components when made, and panels draw
// their grey at every layout that moves a row.
const platform::Color& panelGrey()
{
  static const platform::Color grey = platform::Color::calibratedWhite(PVPaletteBackgroundView::kPanelGrey);
  return grey;
}

}  // namespace

void PVPaletteBackgroundView::drawRect(const platform::Rect& dirtyRect)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  context->setFillColor(panelGrey());
  context->fillRect(dirtyRect);
}

bool PVPaletteBackgroundView::stampIntoWindow(platform::gui::Window& w, const platform::AffineTransform& toWindow,
                                              const platform::Rect& area)
{
  // Worked out once; if the grey has no device pixel, each call returns false and stamps nothing.
  static const std::optional<std::uint32_t> grey = platform::gui::Window::devicePixelOf(panelGrey());
  // A view only moves and scales on its way to the window.
  const platform::Point a = toWindow.transformPoint(area.origin);
  const platform::Point b = toWindow.transformPoint({area.maxX(), area.maxY()});
  // The transform may turn y over, so the corners are put in order: y values of 80 and 20 give a
  // rectangle from 20 with height 60.
  const platform::Rect inWindow(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
  return grey && w.fillPixels(*grey, inWindow);
}

void PVPaletteBackgroundView::mouseDown(platform::gui::Event& e)
{
  lastDragPoint_ = screenPoint(e);
}

void PVPaletteBackgroundView::mouseDragged(platform::gui::Event& e)
{
  platform::gui::Window* panel = window();
  if (!panel)
    return;
  const platform::Point p = screenPoint(e);
  const platform::Rect f = panel->frame();
  // With the frame at x = 100, a pointer going from 300 to 312 puts the frame at 112.
  panel->setFrameOrigin({f.minX() + p.x - lastDragPoint_.x, f.minY() + p.y - lastDragPoint_.y});
  lastDragPoint_ = p;
}
