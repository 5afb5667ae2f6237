/*
 * Adds a frame coloured by the cell's state on top of the background and image that the base class
 * draws, unless the cell is transparent.
 */
#include "platform/gui/controls/cells/PVCustomBorderButtonCell.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/values/BezierPath.h"

namespace platform::gui {

void PVCustomBorderButtonCell::drawWithFrame(const Rect& frame, View& view)
{
  PVButtonCell::drawWithFrame(frame, view);
  GraphicsContext* context = GraphicsContext::current();
  if (isTransparent() || !context)
    return;
  // Half the 3-point line falls on each side of its path, so the 1.5-point inset keeps it inside
  // the frame.
  BezierPath border =
      BezierPath::withRect(Rect(frame.minX() + 1.5, frame.minY() + 1.5, frame.width() - 3, frame.height() - 3));
  border.setLineWidth(3);
  context->saveGraphicsState();
  context->setStrokeColor(state() == 1 ? Color::black() : Color::calibratedWhite(2.0 / 3.0));
  context->strokePath(border);
  context->restoreGraphicsState();
}

}  // namespace platform::gui
