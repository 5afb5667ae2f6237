/*
 * Lays a translucent surface over a view and keeps its place and coordinates matched to that view.
 * The constructor sets the content view before placing, since placing also hands it the covered
 * view's bounds; later moves of the covered view need another call.
 */
#include "platform/gui/windows/OverlayWindow.h"

namespace platform::gui {

namespace {

QWidget* surfaceOf(View& view)
{
  Window* w = view.window();
  return w ? w->surface() : view.parentWidget();
}

}  // namespace

OverlayWindow::OverlayWindow(View& underlyingView)
    : Window(surfaceOf(underlyingView), underlyingView.convertRectToView(underlyingView.bounds(), nullptr)),
      underlying_(&underlyingView)
{
  surface()->setAttribute(Qt::WA_TransparentForMouseEvents);
  surface()->setAttribute(Qt::WA_TranslucentBackground);
  auto* content = new FlippableView(Rect(Point{}, underlyingView.frame().size));
  setContentView(content);
  placeOverUnderlyingView();
  surface()->show();
  surface()->raise();
}

OverlayWindow::~OverlayWindow() = default;

FlippableView* OverlayWindow::flippableView() const
{
  // The cast holds only while the content view is the one the constructor made.
  return static_cast<FlippableView*>(contentView());
}

void OverlayWindow::placeOverUnderlyingView()
{
  if (!underlying_ || !surface())
    return;
  const Rect r = underlying_->convertRectToView(underlying_->bounds(), nullptr);
  const Window* beneath = underlying_->window();
  const double height = beneath ? beneath->contentHeight() : r.height();
  // Widget y runs down: in a content 600 high, a rectangle with maxY 250 goes to y = 350.
  surface()->setGeometry(QRectF(r.minX(), height - r.maxY(), r.width(), r.height()).toRect());
  surface()->raise();
  setContentBounds(underlying_->bounds());
}

void OverlayWindow::setContentBounds(const Rect& bounds)
{
  if (View* content = contentView())
    content->setBounds(bounds);
}

}  // namespace platform::gui
