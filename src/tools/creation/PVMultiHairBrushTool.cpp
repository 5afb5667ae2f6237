/*
 * Lays out evenly spaced hairs at the press and holds back their start until the stroke has a
 * direction.
 */
#include "tools/creation/PVMultiHairBrushTool.h"

#include "graphics/brushes/PVBrush.h"

PVMultiHairBrushTool::PVMultiHairBrushTool() : PVHairBrushTool(25, "MultiHair Brush Tool") {}

void PVMultiHairBrushTool::makeHairs(const PVBrush& brush, const BrushWidths& widths, platform::Point)
{
  const double w = widths.maxWidth;
  const int n = hairCountFor(brush.numHairs());
  // A width of 20 with 4 hairs gives lanes of 5 and offsets of -7.5, -2.5, 2.5 and 7.5, centred on
  // the stroke.
  const double lane = w / n;
  hairs_.clear();
  hairs_.reserve(n);
  for (int i = 0; i < n; ++i)
    hairs_.emplace_back(brush.hairWidth() * lane, widths.minFraction, (i + 0.5) * lane - 0.5 * w,
                        brush.widthJitter() * lane * 0.05, brush.positionJitter() * w * 0.05, brushColor(),
                        brush.brushSquaredSmoothingError());
  hasBegunDrawing_ = false;
}

// The first call only sets the starts and adds or paints no segment; later calls extend the hairs
// as usual.
void PVMultiHairBrushTool::extendHairs(platform::Point normal, double pressure, bool paint)
{
  if (hasBegunDrawing_) {
    PVHairBrushTool::extendHairs(normal, pressure, paint);
    return;
  }
  // The first normal is known: the hairs start at the press, each in its lane.
  for (PVBrushHair& hair : hairs_)
    hair.setInitialPoint(pointMinusTwo_, normal, pressure);
  hasBegunDrawing_ = true;
}
