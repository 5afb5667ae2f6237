#pragma once
// The two attribute sets a new path graphic takes from the document's
// drawing attributes when a creation tool makes it: closed shapes (box,
// oval, polygon and star) and open paths (line and arc). Each value is read
// from the context when the graphic is made.

#include "graphics/kinds/PVPathGraphic.h"

class PVToolContext;

// Stroke when stroking is on; a flat fill for fill type 1 or the context's
// own gradient, fitted to the path's bounds, for fill type 2; butt caps,
// the context's join; no arrowheads.
PVPathGraphic::Attributes closedShapeAttributes(const PVToolContext& context, const platform::BezierPath& path);
// Always stroked, never filled; the context's cap and arrowheads, rounded
// join.
PVPathGraphic::Attributes openPathAttributes(const PVToolContext& context, const platform::BezierPath& path);
