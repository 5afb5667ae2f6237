/*
 * Tells a click from a colour drag across three mouse handlers that share the press point and a
 * flag. A press resets both, a long enough move sets the flag, and a release toggles activation
 * only while the flag is clear.
 */
#include "options/wells/PVSmallAreaColorWell.h"

#include "platform/gui/panels/ColorPanel.h"

#include <cmath>

void PVSmallAreaColorWell::mouseDown(platform::gui::Event& e)
{
  mouseDownPoint_ = e.location;
  colorDragged_ = false;
}

void PVSmallAreaColorWell::mouseDragged(platform::gui::Event& e)
{
  if (colorDragged_)
    return;
  // Each axis is judged alone: a move of (1, 1) is still a click, (2, 0) starts a drag.
  if (std::abs(e.location.x - mouseDownPoint_.x) < kColorDragThreshold &&
      std::abs(e.location.y - mouseDownPoint_.y) < kColorDragThreshold)
    return;
  const std::optional<platform::Color> dragged = color();
  if (!dragged)
    return;
  colorDragged_ = true;
  platform::gui::ColorPanel::shared().dragColor(*dragged, e, *this);
}

void PVSmallAreaColorWell::mouseUp(platform::gui::Event&)
{
  // The drag's loop took the release that ended it.
  if (colorDragged_) {
    colorDragged_ = false;
    return;
  }
  if (isActive())
    deactivate();
  else
    activate(true);
  setNeedsDisplay(true);
}
