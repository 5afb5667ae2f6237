#pragma once
// The selection highlight of graphics, sized for the active canvas: one
// screen pixel and the highlight's dash length come from the settings hub.

#include "platform/values/BezierPath.h"
#include "platform/drawing/GraphicsContext.h"

// Strokes `path` as the highlight (see the geometry version); the path's
// line width is left at the highlight's.
void strokePathAsHilite(platform::BezierPath& path, platform::GraphicsContext& context);
