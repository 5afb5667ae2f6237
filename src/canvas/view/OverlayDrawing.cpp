#include "canvas/view/OverlayDrawing.h"

#include "canvas/view/PVFlippableView.h"
#include "canvas/view/PVOverlayWindow.h"

#include "platform/gui/windows/Window.h"

void clearOverlayView(PVFlippableView* view)
{
  if (auto* overlay = dynamic_cast<PVOverlayWindow*>(view ? view->window() : nullptr))
    overlay->clearContent();
}

OverlayFocus::OverlayFocus(PVFlippableView* view) : view_(view), focused_(view && view->lockFocus()) {}

OverlayFocus::~OverlayFocus()
{
  if (!focused_)
    return;
  view_->unlockFocus();
  if (platform::gui::Window* window = view_->window()) {
    window->flushWindow();
    window->setViewsNeedDisplay(false);
  }
}
