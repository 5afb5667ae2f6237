#pragma once
// Point conversions between a window's coordinates and the screen's, for
// the readout sprite, the overlay and the canvas, palette windows and brush
// buttons: each converts the 1 × 1 rectangle at the point and answers its
// origin, so callers that place windows by rectangles and those that place
// them by points agree to the pixel.

#include "platform/gui/windows/Window.h"

platform::Point pvConvertBaseToScreen(const platform::gui::Window& window, platform::Point p);
platform::Point pvConvertPointFromScreen(const platform::gui::Window& window, platform::Point p);
