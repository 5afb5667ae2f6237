/*
 * Turns Qt's drag events on a registered widget into the steps of a destination. An event filter
 * builds a new DraggingInfo for each enter, move and drop, and cuts the offers down to the
 * source's mask. An enter with a matching type opens a visit, moves renew the offer, and a leave
 * or a drop closes the visit; the drop is performed with the last offer, not a new one.
 */
#include "platform/gui/transfer/DraggingDestination.h"

#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/gui/windows/Window.h"

#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QWidget>

#include <algorithm>

namespace platform::gui {

// Watches the registered widget for Qt's drag events and turns them into
// the destination's steps.
class DraggingDestination::Filter : public QObject {
public:
  // The widget owns the filter, so it goes when the widget does, and the destination's QPointer to
  // it becomes null.
  Filter(DraggingDestination& destination, QWidget& widget) : QObject(&widget), destination_(destination) {}

  // True keeps a handled drag event from the widget's own handlers, even when the drag was
  // ignored; other events pass on.
  bool eventFilter(QObject* watched, QEvent* event) override
  {
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget)
      return false;
    switch (event->type()) {
    case QEvent::DragEnter:
      return entered(*widget, *static_cast<QDragEnterEvent*>(event));
    case QEvent::DragMove:
      return updated(*widget, *static_cast<QDragMoveEvent*>(event));
    case QEvent::DragLeave:
      exited();
      return true;
    case QEvent::Drop:
      return dropped(*widget, *static_cast<QDropEvent*>(event));
    default:
      return false;
    }
  }

private:
  bool takesTypesOf(const Pasteboard& pasteboard) const
  {
    const auto& wanted = destination_.types_;
    // One common type is enough. With no registered types the answer is false.
    return std::any_of(wanted.begin(), wanted.end(), [&](const std::string& t) { return pasteboard.hasType(t); });
  }

  DraggingInfo infoFor(QWidget& widget, const QDropEvent& event) const
  {
    DraggingInfo info;
    info.draggingPasteboard = Pasteboard::forDropData(event.mimeData());
    Window* window = Window::forWidget(&widget);
    info.draggingDestinationWindow = window;
    if (window && window->surface()) {
      const QPointF inSurface = widget.mapTo(window->surface(), event.position());
      // Qt counts y down from the top, the window up from the bottom: at a content height of 300,
      // a pointer 40 down has y = 260.
      info.draggingLocation = Point{inSurface.x(), window->contentHeight() - inSurface.y()};
    }
    info.draggedImageLocation = info.draggingLocation;
    info.draggingSourceOperationMask = dragOperationMask(event.possibleActions());
    if (info.draggingPasteboard->isInProcess()) {
      // The session knows more than Qt can carry: its mask keeps bits such as private, and its
      // offset gives the image's corner. Pointer (200, 150) less an offset of 6 by 6 is (194,
      // 144).
      if (DragSession* session = DragSession::current()) {
        info.draggingSource = session->source();
        info.draggingSourceOperationMask = session->localMask();
        info.draggedImageLocation = Point{info.draggingLocation.x - session->imageOffset().width,
                                          info.draggingLocation.y - session->imageOffset().height};
      }
    }
    return info;
  }

  bool entered(QWidget& widget, QDragEnterEvent& event)
  {
    DraggingInfo info = infoFor(widget, event);
    if (!takesTypesOf(*info.draggingPasteboard)) {
      event.ignore();
      return true;
    }
    inside_ = true;
    last_ = info;
    // An answer of copy and link, 3, against a mask of 1 leaves 1. The result is also stored in
    // the destination, where the default draggingUpdated() finds it.
    offered_ = destination_.draggingEntered(info) & info.draggingSourceOperationMask;
    destination_.enteredOperation_ = offered_;
    // Accepted whatever was offered: Qt sends the moves only to a widget
    // that took the enter, and the offer may change as the pointer moves.
    event.setDropAction(offered_ ? qtDropAction(offered_) : Qt::IgnoreAction);
    event.accept();
    return true;
  }

  bool updated(QWidget& widget, QDragMoveEvent& event)
  {
    // Not inside means that the enter was refused for its types, so the destination hears nothing
    // of the moves either.
    if (!inside_) {
      event.ignore();
      return true;
    }
    DraggingInfo info = infoFor(widget, event);
    last_ = info;
    offered_ = destination_.draggingUpdated(info) & info.draggingSourceOperationMask;
    answer(event, offered_);
    return true;
  }

  void exited()
  {
    if (!inside_)
      return;
    inside_ = false;
    offered_ = kDragOperationNone;
    // A Qt leave event carries neither position nor data, so the destination gets the info of the
    // last enter or move.
    destination_.draggingExited(last_);
    last_ = {};
  }

  bool dropped(QWidget& widget, QDropEvent& event)
  {
    if (!inside_) {
      event.ignore();
      return true;
    }
    inside_ = false;
    DraggingInfo info = infoFor(widget, event);
    // The offer is saved before the visit's state is cleared, and the state is cleared before the
    // destination runs, so the filter is ready for another drag by then.
    const DragOperation operation = offered_;
    offered_ = kDragOperationNone;
    last_ = {};
    const bool taken = operation != kDragOperationNone && destination_.performDragOperation(info);
    // Noted for the source because Qt's action is coarser: a private drop, 8, would otherwise be
    // reported as a move, 16.
    if (taken && info.draggingPasteboard->isInProcess())
      if (DragSession* session = DragSession::current())
        session->noteDropTaken(operation);
    answer(event, taken ? operation : kDragOperationNone);
    return true;
  }

  static void answer(QDropEvent& event, DragOperation operation)
  {
    if (operation == kDragOperationNone) {
      event.setDropAction(Qt::IgnoreAction);
      event.ignore();
      return;
    }
    event.setDropAction(qtDropAction(operation));
    event.accept();
  }

  DraggingDestination& destination_;
  bool inside_ = false;
  DragOperation offered_ = kDragOperationNone;
  DraggingInfo last_;
};

DraggingDestination::~DraggingDestination()
{
  unregisterDraggedTypes();
}

DragOperation DraggingDestination::draggingEntered(DraggingInfo&)
{
  return kDragOperationNone;
}

DragOperation DraggingDestination::draggingUpdated(DraggingInfo&)
{
  return enteredOperation_;
}

void DraggingDestination::draggingExited(DraggingInfo&) {}

bool DraggingDestination::performDragOperation(DraggingInfo&)
{
  return false;
}

void DraggingDestination::registerForDraggedTypes(QWidget& widget, std::vector<std::string> types)
{
  // The old filter has to go before filter_ is overwritten, or it would stay on its widget and
  // keep calling this destination.
  unregisterDraggedTypes();
  types_ = std::move(types);
  auto* filter = new Filter(*this, widget);
  widget.installEventFilter(filter);
  widget.setAcceptDrops(true);
  filter_ = filter;
}

void DraggingDestination::unregisterDraggedTypes()
{
  types_.clear();
  // Null when nothing is registered or when the widget has already deleted the filter. Deleting it
  // here also takes it off the widget and clears filter_.
  if (filter_) {
    if (auto* widget = qobject_cast<QWidget*>(filter_->parent()))
      widget->setAcceptDrops(false);
    delete filter_.data();
  }
}

}  // namespace platform::gui
