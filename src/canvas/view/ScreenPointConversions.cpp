#include "canvas/view/ScreenPointConversions.h"

// Window and screen coordinates both run up from the bottom, so the 1 × 1
// rectangle's origin (its lower-left corner) is the converted point itself.

platform::Point pvConvertBaseToScreen(const platform::gui::Window& window, platform::Point p)
{
  return window.convertBaseToScreen(p);
}

platform::Point pvConvertPointFromScreen(const platform::gui::Window& window, platform::Point p)
{
  return window.convertScreenToBase(p);
}
