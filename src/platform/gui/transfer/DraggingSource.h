#pragma once
// Whatever starts a drag: it says which operations it allows and hears how
// the drag ended (a source that locked something for the drag unlocks it
// there: the drag's own loop took the mouse-up).

#include "platform/gui/transfer/DragOperation.h"
#include "platform/values/Geometry.h"

#include <QImage>

namespace platform::gui {

class DraggingSource {
public:
  virtual ~DraggingSource();
  // `isLocal`: for destinations in this process, else for other programs.
  virtual DragOperation draggingSourceOperationMaskForLocal(bool isLocal) = 0;
  // `screenPoint` in screen coordinates; `operation` is what the destination
  // took (none when refused or let go over nothing).
  virtual void draggedImageEndedAt(const QImage& image, Point screenPoint, DragOperation operation);
};

}  // namespace platform::gui
