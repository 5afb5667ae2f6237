#pragma once
// Tool 25, the multi-hair brush: up to 25 parallel hairs spread evenly
// across the brush's width, each in its own lane, turned into a multi-path
// brush stroke of one outline per hair in the brush colour. The hairs start
// only once the stroke's first normal is known, offset along it, and end
// flat across the stroke.

#include "tools/creation/PVHairBrushTool.h"

class PVMultiHairBrushTool : public PVHairBrushTool {
public:
  PVMultiHairBrushTool();

protected:
  void makeHairs(const PVBrush& brush, const BrushWidths& widths, platform::Point downPoint) override;
  double spacingFactor() const override { return 0.1; }
  std::string undoActionName() const override { return "Multi-Hair Brush"; }
  void extendHairs(platform::Point normal, double pressure, bool paint) override;
  // Each tip keeps its hair's offset: the bundle ends flat.
  platform::Point tipNormal() const override { return normalMinusOne_; }
  double tipPressure() const override { return pressureMinusOne_; }
  // The dots of a short stroke lie on the unsnapped release point, and the
  // spine and pressure curve are kept as drawn.
  platform::Point dotCentre(const _ToolEngineEvent& event) const override { return event.point; }
  bool dotIsSpine() const override { return false; }

private:
  bool hasBegunDrawing_ = false;
};
