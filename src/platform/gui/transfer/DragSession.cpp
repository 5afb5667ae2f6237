/*
 * Runs the drags that start in this process. Both entry points reduce the image's place to an
 * offset from its lower-left corner to the pointer and meet in run(), which marks the data with
 * the process key, puts a session on a shared stack and blocks in the drag loop. Meanwhile
 * destinations reach the session through current() and note what they took; afterwards run()
 * settles the operation and tells the source.
 */
#include "platform/gui/transfer/DragSession.h"

#include "platform/gui/windows/DisplayScreen.h"
#include "platform/gui/transfer/DraggingSource.h"
#include "platform/gui/events/Event.h"
#include "platform/gui/transfer/InProcessObjects.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"

#include <QCursor>
#include <QDrag>
#include <QMimeData>
#include <QPixmap>

#include <cmath>
#include <vector>

namespace platform::gui {
namespace {

// Innermost drag last. The pointers are to locals of run(), so an entry is valid only between its
// push and its pop.
std::vector<DragSession*>& running()
{
  static std::vector<DragSession*> sessions;
  return sessions;
}

DragSession::Loop& loopInUse()
{
  static DragSession::Loop loop;
  return loop;
}

}  // namespace

DraggingSource::~DraggingSource() = default;

void DraggingSource::draggedImageEndedAt(const QImage&, Point, DragOperation) {}

DragSession* DragSession::current()
{
  return running().empty() ? nullptr : running().back();
}

bool DragSession::isOwnDragData(const QMimeData* data)
{
  // Null must be turned away first: a session whose data object is gone holds a null QPointer,
  // which would match it.
  if (!data)
    return false;
  for (const DragSession* session : running())
    if (session->data_ == data)
      return data->property(InProcessObjects::keyPropertyName()).toByteArray() ==
             InProcessObjects::shared().processKey();
  return false;
}

void DragSession::setDragLoop(Loop loop)
{
  loopInUse() = std::move(loop);
}

DragOperation DragSession::dragImage(View& view, const QImage& image, Point at, const Event& event,
                                     const std::shared_ptr<Pasteboard>& pasteboard, DraggingSource* source,
                                     bool /*slideBack: Qt's drag has no slide-back*/)
{
  // The corner is brought into the event's coordinates before subtracting: pointer (100, 80) and
  // corner (94, 74) give an offset of 6 by 6.
  const Point corner = view.convertPointToView(at, nullptr);
  return run(view, image, Size{event.location.x - corner.x, event.location.y - corner.y}, pasteboard, source);
}

DragOperation DragSession::dragImageFromWidget(QWidget& widget, const QImage& image, Point hotSpot,
                                               const std::shared_ptr<Pasteboard>& pasteboard, DraggingSource* source)
{
  // The hot spot counts from the top, the offset from the bottom. An image 40 pixels high at ratio
  // 2 is 20 points high, so a hot spot 5 points down gives an offset of 15.
  const double heightInPoints = image.isNull() ? 0 : image.height() / image.devicePixelRatio();
  return run(widget, image, Size{hotSpot.x, heightInPoints - hotSpot.y}, pasteboard, source);
}

DragOperation DragSession::run(QObject& dragSource, const QImage& image, Size imageOffset,
                               const std::shared_ptr<Pasteboard>& pasteboard, DraggingSource* source)
{
  // Refused before the pasteboard's data is released; the source then gets no end callback.
  if (!pasteboard || pasteboard->kind_ != Pasteboard::Kind::Drag || !pasteboard->owned_)
    return kDragOperationNone;
  QMimeData* data = pasteboard->releaseDataForDrag();
  data->setProperty(InProcessObjects::keyPropertyName(), InProcessObjects::shared().processKey());

  DragSession session;
  session.data_ = data;
  session.source_ = source;
  session.localMask_ = source ? source->draggingSourceOperationMaskForLocal(true) : kDragOperationCopy;
  const DragOperation externalMask = source ? source->draggingSourceOperationMaskForLocal(false) : kDragOperationCopy;
  session.imageOffset_ = imageOffset;

  // QDrag deletes the data object when it goes.
  QDrag drag(&dragSource);
  drag.setMimeData(data);
  if (!image.isNull()) {
    drag.setPixmap(QPixmap::fromImage(image));
    const double heightInPoints = image.height() / image.devicePixelRatio();
    drag.setHotSpot(QPoint(static_cast<int>(std::lround(session.imageOffset_.width)),
                           static_cast<int>(std::lround(heightInPoints - session.imageOffset_.height))));
  }
  // Qt gets the union of both masks, as the drop may land here or in another program. Destinations
  // here are held to localMask_ through their DraggingInfo.
  const Qt::DropActions actions = qtDropActions(session.localMask_ | externalMask);

  running().push_back(&session);
  const Qt::DropAction action = loopInUse() ? loopInUse()(drag, actions) : drag.exec(actions);
  running().pop_back();

  // A destination of ours says exactly what it took; Qt's action stands for
  // what another program took.
  DragOperation operation = session.taken_ != kDragOperationNone ? session.taken_ : dragOperation(action);
  // Qt's refusal outweighs a note left by a destination, so the source does not hear of a drop
  // that Qt reports as ignored.
  if (action == Qt::IgnoreAction)
    operation = kDragOperationNone;
  const Point endPoint = DisplayScreen::pointFromQt(QCursor::pos());
  if (source)
    source->draggedImageEndedAt(image, endPoint, operation);
  return operation;
}

}  // namespace platform::gui
