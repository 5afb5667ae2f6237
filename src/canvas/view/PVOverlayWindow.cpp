#include "canvas/view/PVOverlayWindow.h"

#include "platform/drawing/GraphicsContext.h"

using platform::gui::View;

PVOverlayWindow::PVOverlayWindow(View& underlyingView) : OverlayWindow(underlyingView)
{
  setContentView(new PVFlippableView(platform::Rect(platform::Point{}, underlyingView.frame().size)));
  placeOverUnderlyingView();
  clearContent();
}

PVOverlayWindow::~PVOverlayWindow() = default;

PVFlippableView* PVOverlayWindow::contentFlippableView() const
{
  return static_cast<PVFlippableView*>(contentView());
}

void PVOverlayWindow::clearContent()
{
  View* content = contentView();
  if (!content)
    return;
  if (content->lockFocus()) {
    platform::GraphicsContext* context = platform::GraphicsContext::current();
    context->saveGraphicsState();
    // "In" with a transparent colour leaves nothing of what lies beneath.
    context->setCompositeOperation(platform::CompositeOperation::SourceIn);
    context->setFillColor(platform::Color::clear());
    context->fillRect(content->bounds());
    context->restoreGraphicsState();
    content->unlockFocus();
  }
  flushWindow();
  content->setNeedsDisplay(false);
}
