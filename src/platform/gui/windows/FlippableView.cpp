#include "platform/gui/windows/FlippableView.h"

namespace platform::gui {

void FlippableView::setFlipped(bool flipped)
{
  if (flipped_ == flipped)
    return;
  flipped_ = flipped;
  // Subviews hang from the other edge now.
  setFrame(frame());
}

}  // namespace platform::gui
