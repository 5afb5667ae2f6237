#include "canvas/view/PVOverlayWindow.h"

#include "platform/drawing/GraphicsContext.h"

using platform::gui::View;

PVOverlayWindow::PVOverlayWindow(View& underlyingView) : OverlayWindow(underlyingView)
{
  setContentView(new PVFlippableView(platform::Rect(platform::Point{}, underlyingView.frame().size)));
  placeOverUnderlyingView();
  // Nothing is known of what the image holds yet: the first clear erases
  // all of it.
  drawnSinceClear_ = watchDrawnArea();
  drawnSinceClear_->everything = true;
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
  const platform::gui::DrawnArea drawn = *drawnSinceClear_;
  if (drawn.everything)
    erase(std::nullopt);
  else if (!drawn.device.isEmpty())
    erase(drawn.device);
  drawnSinceClear_->clear();
  flushWindow();
  content->setNeedsDisplay(false);
}

void PVOverlayWindow::erase(const std::optional<QRect>& area)
{
  View* content = contentView();
  if (!content->lockFocus())
    return;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  context->saveGraphicsState();
  platform::Rect erased = content->bounds();
  if (area) {
    // In window coordinates, where whole device pixels have exact edges.
    context->setTransform(platform::AffineTransform());
    const double s = backingScaleFactor();
    const double h = contentHeight();
    erased = platform::Rect(area->left() / s, h - (static_cast<double>(area->top()) + area->height()) / s,
                            area->width() / s, area->height() / s);
  }
  // "In" with a transparent colour leaves nothing of what lies beneath.
  context->setCompositeOperation(platform::CompositeOperation::SourceIn);
  context->setFillColor(platform::Color::clear());
  context->fillRect(erased);
  context->restoreGraphicsState();
  content->unlockFocus();
}
