#pragma once
// A drag this process starts: a view drags an image with a pasteboard and a
// source. The drag runs to its end inside dragImage(); the source then gets
// its end callback with the operation the destination took.
//
// The drag's data object holds this process's random key. A drop treats
// data as its own (in-process references and the source) only when it is
// the very data object of the drag running here and holds the key.

#include "platform/gui/transfer/DragOperation.h"
#include "platform/values/Geometry.h"

#include <QImage>
#include <QPointer>

#include <functional>
#include <memory>

class QDrag;
class QMimeData;
class QWidget;

namespace platform::gui {

class DraggingSource;
class Event;
class Pasteboard;
class View;

class DragSession {
public:
  // Drags `image` with its lower-left corner at `at` (the view's
  // coordinates), keeping its place under the pointer of `event`. The
  // pasteboard must be one made by Pasteboard::forDrag() and not dragged
  // before. Answers the operation taken (none when nothing could start).
  static DragOperation dragImage(View& view, const QImage& image, Point at, const Event& event,
                                 const std::shared_ptr<Pasteboard>& pasteboard, DraggingSource* source, bool slideBack);
  // The same from a widget that is no View (a table): `hotSpot` is where
  // the pointer holds the image, from its top-left corner in points.
  static DragOperation dragImageFromWidget(QWidget& widget, const QImage& image, Point hotSpot,
                                           const std::shared_ptr<Pasteboard>& pasteboard, DraggingSource* source);

  // The drag this process runs now, if any.
  static DragSession* current();
  // Whether `data` is the data object of the drag running here and holds
  // this process's key.
  static bool isOwnDragData(const QMimeData* data);

  DraggingSource* source() const { return source_; }
  DragOperation localMask() const { return localMask_; }
  // From the dragged image's lower-left corner to the pointer (points).
  Size imageOffset() const { return imageOffset_; }
  // Destinations here note what they offered and whether they took the drop,
  // so that the source hears our own operation numbers, not Qt's.
  void noteDropTaken(DragOperation operation) { taken_ = operation; }

  // Runs a started drag and answers Qt's action; Qt's own loop unless a test
  // sets another (an empty one restores Qt's).
  using Loop = std::function<Qt::DropAction(QDrag& drag, Qt::DropActions actions)>;
  static void setDragLoop(Loop loop);

private:
  DragSession() = default;
  // `imageOffset`: from the image's lower-left corner to the pointer.
  static DragOperation run(QObject& dragSource, const QImage& image, Size imageOffset,
                           const std::shared_ptr<Pasteboard>& pasteboard, DraggingSource* source);

  QPointer<QMimeData> data_;
  DraggingSource* source_ = nullptr;
  DragOperation localMask_ = kDragOperationNone;
  Size imageOffset_;
  DragOperation taken_ = kDragOperationNone;
};

}  // namespace platform::gui
