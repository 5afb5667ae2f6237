/*
 * Paints a panel's grey background, places child widgets given a bottom-left origin, and moves the
 * panel when its background is dragged. A press records the pointer's screen position; drag steps
 * move the window by the change since then and record it anew.
 */
#include "app/palettes/PVPaletteBackgroundView.h"

#include "platform/color/Color.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/Window.h"

namespace {

platform::Point screenPoint(const platform::gui::Event& e)
{
  // Screen coordinates are needed because the window moves under the pointer during the drag,
  // which shifts positions measured in the window.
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
  // Qt counts y down from the top: in a parent 200 high, a layout 50 high with origin y 30 moves
  // to 200 - 30 - 50 = 120. The layout must have its final height and parent by now.
  const int parentHeight = layout.parentWidget() ? layout.parentWidget()->height() : 0;
  layout.move(static_cast<int>(origin.x), parentHeight - static_cast<int>(origin.y) - layout.height());
}

void PVPaletteBackgroundView::drawRect(const platform::Rect& dirtyRect)
{
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!context)
    return;
  // Made once: a colour converts its components when made, and panels
  // draw their grey at every layout that moves a row.
  static const platform::Color grey = platform::Color::calibratedWhite(kPanelGrey);
  context->setFillColor(grey);
  context->fillRect(dirtyRect);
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
  panel->setFrameOrigin({f.minX() + p.x - lastDragPoint_.x, f.minY() + p.y - lastDragPoint_.y});
  lastDragPoint_ = p;
}
