#pragma once
// A drop target: a widget (usually a View) registered for the pasteboard
// types it takes, with an object that answers the steps of a drag over it.
// Drags whose data holds none of the types pass it by. The operation a
// step answers is limited to what the source allows.

#include "platform/gui/transfer/DraggingInfo.h"

#include <QPointer>

#include <string>
#include <vector>

class QWidget;

namespace platform::gui {

class DraggingDestination {
public:
  DraggingDestination() = default;
  virtual ~DraggingDestination();
  DraggingDestination(const DraggingDestination&) = delete;
  DraggingDestination& operator=(const DraggingDestination&) = delete;

  // The pointer came in; answers the operation offered.
  virtual DragOperation draggingEntered(DraggingInfo& info);
  // The pointer moved (also right after entering); answers the operation
  // offered, by default what entering answered.
  virtual DragOperation draggingUpdated(DraggingInfo& info);
  virtual void draggingExited(DraggingInfo& info);
  // The drag was let go over this destination after it offered an
  // operation; true when the drop was taken.
  virtual bool performDragOperation(DraggingInfo& info);

  // Takes drags over `widget` whose data holds one of `types`. Registering
  // again replaces the widget and types.
  void registerForDraggedTypes(QWidget& widget, std::vector<std::string> types);
  void unregisterDraggedTypes();
  const std::vector<std::string>& registeredDraggedTypes() const { return types_; }

private:
  class Filter;

  std::vector<std::string> types_;
  QPointer<Filter> filter_;
  DragOperation enteredOperation_ = kDragOperationNone;
};

}  // namespace platform::gui
