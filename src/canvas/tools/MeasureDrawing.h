#pragma once
// What the measuring tools share: the snap cursor, the construction lines
// and markers on the overlay, and where their notifications come from.

#include "canvas/engine/PVToolEngineEvent.h"

#include "platform/color/Color.h"
#include "platform/gui/windows/Cursor.h"
#include "platform/values/Geometry.h"

#include <vector>

class PVToolOwner;

namespace measure_drawing {

// The point-snap cursor while a snap point is found, else the magnet while
// a path point is, else `toolCursor`.
const platform::gui::Cursor& snapCursor(const _ToolEngineEvent& event, const platform::gui::Cursor& toolCursor);

// Draws, on the focused overlay, the polyline through `points` in `color`
// at alpha 0.3, 5 screen pixels wide, and a black X marker at each point.
void drawConstruction(const std::vector<platform::Point>& points, const platform::Color& color, double magnification);

// The sender the measuring notifications name: the owning canvas.
const void* notificationObject(const PVToolOwner* owner);

}  // namespace measure_drawing
