#pragma once
// What a drag destination is told at each step of a drag over it.

#include "platform/gui/transfer/DragOperation.h"
#include "platform/values/Geometry.h"

#include <memory>

namespace platform::gui {

class DraggingSource;
class Pasteboard;
class Window;

struct DraggingInfo {
  std::shared_ptr<Pasteboard> draggingPasteboard;
  // The pointer, in the window's coordinates.
  Point draggingLocation;
  // The lower-left corner of the dragged image in the window's coordinates:
  // for our own drags where the image is, from the hot spot; for drags from
  // other programs the pointer.
  Point draggedImageLocation;
  // The source of a drag this process started, else none.
  DraggingSource* draggingSource = nullptr;
  DragOperation draggingSourceOperationMask = kDragOperationNone;
  Window* draggingDestinationWindow = nullptr;
};

}  // namespace platform::gui
