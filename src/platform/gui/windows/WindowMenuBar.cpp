/*
 * Lays a menu bar over the top of a window's surface and keeps it as wide as that surface. The bar
 * is found again by its object name among the surface's direct children, so no pointer to it is
 * stored and attaching again replaces the old bar.
 */
#include "platform/gui/windows/WindowMenuBar.h"

#include "platform/gui/menus/Menu.h"
#include "platform/gui/windows/Window.h"

#include <QEvent>
#include <QMenuBar>
#include <QWidget>

namespace platform::gui {

namespace {

constexpr const char* kBarName = "PellmarkWindowMenuBar";

// Keeps the bar as wide as its window.
class BarWidthFollower : public QObject {
public:
  // As a child of the bar the follower is deleted with it, which also ends its event filter.
  BarWidthFollower(QMenuBar* bar, QWidget* surface) : QObject(bar), bar_(bar) { surface->installEventFilter(this); }

  bool eventFilter(QObject* watched, QEvent* event) override
  {
    if (event->type() == QEvent::Resize)
      fit(*static_cast<QWidget*>(watched));
    return false;
  }

  void fit(const QWidget& surface) { bar_->setGeometry(0, 0, surface.width(), bar_->sizeHint().height()); }

private:
  QMenuBar* bar_;
};

QMenuBar* barOf(const Window& window)
{
  QWidget* surface = window.surface();
  return surface ? surface->findChild<QMenuBar*>(kBarName, Qt::FindDirectChildrenOnly) : nullptr;
}

}  // namespace

QMenuBar* WindowMenuBar::attach(Window& window, Menu& menu)
{
  QWidget* surface = window.surface();
  if (!surface)
    return nullptr;
  delete barOf(window);
  QMenuBar* bar = menu.makeMenuBar(surface);
  bar->setObjectName(kBarName);
  auto* follower = new BarWidthFollower(bar, surface);
  // Fitted once by hand, since the filter acts only on later resizes.
  follower->fit(*surface);
  bar->raise();
  bar->show();
  return bar;
}

int WindowMenuBar::height(const Window& window)
{
  const QMenuBar* bar = barOf(window);
  return bar ? bar->height() : 0;
}

}  // namespace platform::gui
