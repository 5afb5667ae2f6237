#pragma once
// A button whose image can be dragged out as text (the stroke and fill
// options drag their command codes this way). A press that moves less than
// 5 points in both directions is a click and sends the action on release;
// one that moves further drags the text instead and sends nothing.

#include "platform/gui/transfer/DraggingSource.h"
#include "platform/gui/controls/cells/PVCellButton.h"

#include <string>

namespace platform::gui {

class PVButtonWithDragableImage : public PVCellButton, public DraggingSource {
public:
  static constexpr double kDragThreshold = 5;

  explicit PVButtonWithDragableImage(QWidget* parent = nullptr);

  const std::string& dragText() const { return dragText_; }
  void setDragText(std::string text) { dragText_ = std::move(text); }
  // Paints `color` over the image where it is opaque, keeping its
  // transparency, and redraws.
  void recolorImage(const QColor& color);

  void mouseDown(Event& e) override;
  void mouseDragged(Event& e) override;
  void mouseUp(Event& e) override;

  DragOperation draggingSourceOperationMaskForLocal(bool isLocal) override;

private:
  void startDrag(const Event& e);

  std::string dragText_;
  Point initialPoint_;
  bool dragged_ = false;
};

}  // namespace platform::gui
