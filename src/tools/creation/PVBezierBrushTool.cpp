/*
 * Supplies the hair brush tool with a single hair, built from the brush's settings.
 */
#include "tools/creation/PVBezierBrushTool.h"

#include "graphics/brushes/PVBrush.h"

PVBezierBrushTool::PVBezierBrushTool() : PVHairBrushTool(9, "Smooth Brush Tool") {}

void PVBezierBrushTool::makeHairs(const PVBrush& brush, const BrushWidths& widths, platform::Point downPoint)
{
  const double w = widths.maxWidth;
  hairs_.clear();
  // The zero offset keeps the hair centred; a jitter setting of 1 on width 20 gives amplitude 1.
  hairs_.emplace_back(w, widths.minFraction, 0.0, brush.widthJitter() * 0.05 * w, brush.positionJitter() * 0.05 * w,
                      brushColor(), brush.brushSquaredSmoothingError());
  hairs_.front().setInitialPoint(downPoint);
}
