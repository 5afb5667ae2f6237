#pragma once
// The copy tool duplicates the selection by dragging it. A mouse-down
// starts a drag that carries the selected graphics three ways: as tokens
// of the process's object registry under the program's own type (a drop on
// a canvas of this program copies them there), as PDF and as a TIFF of
// their screen image for other programs. The drag's own loop takes the
// mouse-up, so the tool unlocks the engine itself when the drag ends.

#include "canvas/engine/PVTool.h"

#include "platform/gui/transfer/DraggingSource.h"
#include "platform/plist/PlistValue.h"

#include <QImage>

class PVSelectionList;
namespace platform {
class Bitmap;
}

class PVCopyTool : public PVTool, public platform::gui::DraggingSource {
public:
  PVCopyTool();

  void mouseDown(_ToolEngineEvent& event) override;

  platform::gui::DragOperation draggingSourceOperationMaskForLocal(bool isLocal) override;
  void draggedImageEndedAt(const QImage& image, platform::Point screenPoint,
                           platform::gui::DragOperation operation) override;

  // What the drag of `selection` carries under the program's own type: a
  // token per selected graphic in selection order, the centre of the total
  // box and the path box.
  static platform::PlistDictionary dragDictionary(const PVSelectionList& selection);

private:
  // The selection's screen image at the opacity of dragged graphics.
  static QImage dragImageOf(const platform::Bitmap& bitmap);

  QImage transparentDragImage_;
};
