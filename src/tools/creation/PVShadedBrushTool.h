#pragma once
// Tool 26, the shaded brush: up to 25 nested hairs on the stroke's centre
// line, from the brush's full width down to a narrow core, each in the
// brush colour with a growing opacity, so that the stroke is solid in the
// middle and fades towards its edges. The stroke's outlines are coloured by
// the alpha-ramp rule of the application's shader, as the feedback was.

#include "tools/creation/PVHairBrushTool.h"

class PVShadedBrushTool : public PVHairBrushTool {
public:
  PVShadedBrushTool();

protected:
  void makeHairs(const PVBrush& brush, const BrushWidths& widths, platform::Point downPoint) override;
  double spacingFactor() const override { return 0.1; }
  std::string undoActionName() const override { return "Shaded Brush"; }
  PVShadingRule shadingRule() const override { return PVShadingRule::kAlphaRamp; }
};
