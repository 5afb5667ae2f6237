/*
 * Passes what Qt reports about a widget to the Window that owns it. Widget events arrive through
 * the overridden handlers, while those of the native window come through an event filter that has
 * to follow that window when it changes. After detach the owner is null, and each handler tests
 * for that before calling it.
 */
#include "platform/gui/windows/WindowSurface.h"

#include "platform/gui/windows/Window.h"

#include <QCloseEvent>
#include <QPaintEvent>
#include <QResizeEvent>
#include <QWindow>

namespace platform::gui {

WindowSurface::WindowSurface(Window& owner, QWidget* parent, Qt::WindowFlags flags)
    : QWidget(parent, flags), owner_(&owner)
{
  setAttribute(Qt::WA_NoSystemBackground);
  setMouseTracking(true);
}

WindowSurface::~WindowSurface() = default;

void WindowSurface::watchNativeWindow()
{
  QWindow* native = windowHandle();
  if (!native || native == watched_)
    return;
  if (watched_)
    watched_->removeEventFilter(this);
  native->installEventFilter(this);
  watched_ = native;
}

bool WindowSurface::event(QEvent* event)
{
  // The native window may first exist, or be a different one, after either of these events.
  if (event->type() == QEvent::WinIdChange || event->type() == QEvent::Show)
    watchNativeWindow();
  return QWidget::event(event);
}

bool WindowSurface::eventFilter(QObject* watched, QEvent* event)
{
  // The owner's answer goes back to Qt: true stops the event before the native window handles it.
  if (watched == watched_ && owner_)
    return owner_->handleQtEvent(event);
  return false;
}

void WindowSurface::paintEvent(QPaintEvent* event)
{
  if (owner_)
    owner_->paintSurface(*this, event->rect());
}

void WindowSurface::resizeEvent(QResizeEvent* event)
{
  QWidget::resizeEvent(event);
  if (owner_)
    owner_->surfaceResized();
}

void WindowSurface::moveEvent(QMoveEvent* event)
{
  QWidget::moveEvent(event);
  if (owner_)
    owner_->surfaceMoved();
}

void WindowSurface::changeEvent(QEvent* event)
{
  QWidget::changeEvent(event);
  // Qt sends this both on gaining and on losing activation, so the current state is passed along.
  if (owner_ && event->type() == QEvent::ActivationChange)
    owner_->surfaceActivated(isActiveWindow());
}

void WindowSurface::closeEvent(QCloseEvent* event)
{
  // The window decides (its delegate may refuse); Qt only asks.
  event->ignore();
  if (owner_)
    owner_->performClose();
}

}  // namespace platform::gui
