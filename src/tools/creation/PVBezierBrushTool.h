#pragma once
// Tool 9, the smooth brush: one hair on the stroke's centre line, as wide
// as the brush, turned into a multi-path brush stroke of one outline.

#include "tools/creation/PVHairBrushTool.h"

class PVBezierBrushTool : public PVHairBrushTool {
public:
  PVBezierBrushTool();

protected:
  void makeHairs(const PVBrush& brush, const BrushWidths& widths, platform::Point downPoint) override;
  double spacingFactor() const override { return 0.2; }
  std::string undoActionName() const override { return "Smooth Brush"; }
  bool feedbackLeavesViewsUndisplayed() const override { return false; }
};
