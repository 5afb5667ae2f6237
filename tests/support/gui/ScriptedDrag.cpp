/*
 * Plays a drag by sending Qt's enter, move, leave and drop events straight to widgets. An instance
 * installs itself as the drag session's loop and forwards the drags to deliver, which can also be
 * called alone. There, the current target, and whether it accepted the last move, carry over from
 * point to point and decide how the drag ends.
 */
#include "support/gui/ScriptedDrag.h"

#include <QCoreApplication>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QPointer>
#include <QWidget>

namespace pellmark::testing {
namespace {

// As Qt looks for a drop target: the widget under the point, or the
// nearest of its parents that takes drops.
QWidget* dropTargetAt(QWidget& surface, QPoint p)
{
  QWidget* w = surface.childAt(p);
  if (!w)
    w = &surface;
  // The climb ends at the surface, so parents beyond it are not considered; null means nothing
  // here takes drops.
  while (w && !w->acceptDrops())
    w = w == &surface ? nullptr : w->parentWidget();
  return w;
}

}  // namespace

ScriptedDrag::ScriptedDrag(platform::gui::Window& window, std::vector<platform::Point> path, bool drop)
    : window_(window), path_(std::move(path)), drop_(drop)
{
  // The loop captures this object, so the destructor has to take it out again.
  platform::gui::DragSession::setDragLoop([this](QDrag& drag, Qt::DropActions actions) {
    ++dragsRun_;
    return deliver(window_, path_, *drag.mimeData(), actions, drop_);
  });
}

ScriptedDrag::~ScriptedDrag()
{
  platform::gui::DragSession::setDragLoop({});
}

Qt::DropAction ScriptedDrag::deliver(platform::gui::Window& window, const std::vector<platform::Point>& path,
                                     const QMimeData& data, Qt::DropActions actions, bool drop)
{
  QWidget* surface = window.surface();
  // A handler may delete its widget during an event; the QPointer then turns null instead of
  // dangling.
  QPointer<QWidget> target;
  bool accepted = false;
  Qt::DropAction action = Qt::IgnoreAction;
  QPointF local;
  for (const platform::Point& p : path) {
    // Window points grow upwards and widget points downwards: with a content height of 200, y = 30
    // becomes 170.
    const QPoint inSurface(int(p.x), int(window.contentHeight() - p.y));
    QWidget* under = dropTargetAt(*surface, inSurface);
    if (under != target) {
      if (target) {
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(target, &leave);
      }
      target = under;
      accepted = false;
      if (!target)
        continue;
      local = target->mapFrom(surface, QPointF(inSurface));
      QDragEnterEvent enter(local.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
      QCoreApplication::sendEvent(target, &enter);
      if (!enter.isAccepted()) {
        // With the target forgotten, a refusing widget gets no move or drop, and is asked again
        // with a new enter event at the next point over it.
        target = nullptr;
        continue;
      }
    }
    if (!target)
      continue;
    local = target->mapFrom(surface, QPointF(inSurface));
    QDragMoveEvent move(local.toPoint(), actions, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &move);
    // Each move overwrites the answer, so the last one decides whether the drop takes place.
    accepted = move.isAccepted() && move.dropAction() != Qt::IgnoreAction;
    action = move.dropAction();
  }
  if (!target)
    return Qt::IgnoreAction;
  if (!drop || !accepted) {
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(target, &leave);
    return Qt::IgnoreAction;
  }
  QDropEvent dropEvent(local, actions, &data, Qt::LeftButton, Qt::NoModifier);
  // The drop starts from the action the last move settled on, which the handler may still change.
  dropEvent.setDropAction(action);
  QCoreApplication::sendEvent(target, &dropEvent);
  return dropEvent.isAccepted() ? dropEvent.dropAction() : Qt::IgnoreAction;
}

}  // namespace pellmark::testing
