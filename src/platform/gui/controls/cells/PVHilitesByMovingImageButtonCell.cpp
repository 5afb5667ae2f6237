/*
 * Stretches the image over the whole frame, shifts it while highlighted and darkens the background
 * while on.
 */
#include "platform/gui/controls/cells/PVHilitesByMovingImageButtonCell.h"

#include "platform/gui/windows/View.h"

namespace platform::gui {

void PVHilitesByMovingImageButtonCell::drawInteriorWithFrame(const Rect& frame, View& view)
{
  Rect into = frame;
  // Down is +y in a flipped view and −y otherwise.
  if (isHighlighted())
    into.origin.y += view.isFlipped() ? kPressedDrop : -kPressedDrop;
  drawImage(into, isEnabled() ? 1.0 : 0.5);
}

Color PVHilitesByMovingImageButtonCell::backgroundColorForState() const
{
  return state() == 1 ? Color::calibratedWhite(0.75) : PVButtonCell::backgroundColorForState();
}

}  // namespace platform::gui
