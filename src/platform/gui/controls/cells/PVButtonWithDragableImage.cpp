/*
 * Tells a click from a drag by following one press through mouseDown(), mouseDragged() and
 * mouseUp(). Until the pointer reaches the threshold the press stays highlighted and a release
 * goes to finishClick(). Beyond it startDrag() puts the text on the drag pasteboard and starts the
 * session, and dragged_ keeps the release from counting as a click.
 */
#include "platform/gui/controls/cells/PVButtonWithDragableImage.h"

#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/Pasteboard.h"

#include <QPainter>

#include <cmath>

namespace platform::gui {

PVButtonWithDragableImage::PVButtonWithDragableImage(QWidget* parent) : PVCellButton(nullptr, parent) {}

void PVButtonWithDragableImage::recolorImage(const QColor& color)
{
  QImage image = cell().image().convertToFormat(QImage::Format_ARGB32_Premultiplied);
  if (image.isNull())
    return;
  QPainter painter(&image);
  // SourceIn scales the new colour by the alpha already there: opaque red over a pixel of alpha
  // 0.5 gives red at alpha 0.5, and a clear pixel stays clear.
  painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
  painter.fillRect(image.rect(), color);
  painter.end();
  setImage(image);
  display();
}

void PVButtonWithDragableImage::mouseDown(Event& e)
{
  if (!QWidget::isEnabled())
    return;
  setHighlighted(true);
  initialPoint_ = e.location;
  dragged_ = false;
}

void PVButtonWithDragableImage::mouseDragged(Event& e)
{
  // The highlight doubles as the mark of a press that began here while the button was enabled.
  if (dragged_ || !cell().isHighlighted())
    return;
  // A move by (4, 4) is still a click; one by (5, 0) starts a drag.
  if (std::abs(e.location.x - initialPoint_.x) < kDragThreshold &&
      std::abs(e.location.y - initialPoint_.y) < kDragThreshold)
    return;
  startDrag(e);
}

void PVButtonWithDragableImage::startDrag(const Event& e)
{
  // Both flags change before dragImage(), so a move that arrives while it runs starts no second
  // drag.
  setHighlighted(false);
  dragged_ = true;
  auto pasteboard = Pasteboard::forDrag();
  pasteboard->declareTypes({kStringPboardType});
  pasteboard->setString(dragText_, kStringPboardType);
  // The dragged image starts exactly over the one the cell draws: its
  // lower-left corner, which is (x, y + height) in flipped coordinates.
  const Rect r = cell().imageRectForBounds(bounds());
  DragSession::dragImage(*this, cell().image(), Point{r.minX(), r.maxY()}, e, pasteboard, this, true);
}

void PVButtonWithDragableImage::mouseUp(Event& e)
{
  // After a drag the release belonged to the drag.
  if (dragged_) {
    dragged_ = false;
    setHighlighted(false);
    return;
  }
  finishClick(e);
}

DragOperation PVButtonWithDragableImage::draggingSourceOperationMaskForLocal(bool)
{
  return kDragOperationCopy;
}

}  // namespace platform::gui
