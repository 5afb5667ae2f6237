/*
 * Builds the nested hairs of a shaded stroke, shrinking in equal steps from the full brush width,
 * and starts them all at the press point.
 */
#include "tools/creation/PVShadedBrushTool.h"

#include "graphics/brushes/PVBrush.h"

PVShadedBrushTool::PVShadedBrushTool() : PVHairBrushTool(26, "Shaded Brush Tool") {}

void PVShadedBrushTool::makeHairs(const PVBrush& brush, const BrushWidths& widths, platform::Point downPoint)
{
  const double w = widths.maxWidth;
  const int n = hairCountFor(brush.numShades());
  const PVMultiPathBrushShader& shader = PVMultiPathBrushShader::installedShader();
  PVShadingRuleInfo shading{brushColor(), 0, n};
  hairs_.clear();
  hairs_.reserve(n);
  // Widest and faintest first: the feedback paints the core last.
  for (int i = 0; i < n; ++i) {
    shading.currentPath = i;
    // With w = 20 and n = 4 the widths are 20, 15, 10 and 5. Width jitter below follows this
    // hair's own width, position jitter the full width w.
    const double width = w / n * (n - i);
    hairs_.emplace_back(width, widths.minFraction, 0.0, width * 0.05 * brush.widthJitter(),
                        brush.positionJitter() * 0.05 * w, shader.mPBSAlphaRampShading(shading).value_or(brushColor()),
                        brush.brushSquaredSmoothingError());
  }
  for (PVBrushHair& hair : hairs_)
    hair.setInitialPoint(downPoint);
}
