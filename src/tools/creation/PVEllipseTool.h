#pragma once
// Tool 4: ovals inscribed in the dragged rectangle. Made like boxes, but
// always with rounded joins and marked smoothed.

#include "tools/creation/PVBoxTool.h"

class PVEllipseTool : public PVBoxTool {
public:
  PVEllipseTool();

  std::optional<platform::BezierPath> setPathForCurrentPoint(platform::Point p) override;

protected:
  bool bandClearsViewsNeedDisplay() const override { return true; }
  std::shared_ptr<PVGraphic> makeGraphic(platform::BezierPath path) override;
  const char* actionName() const override { return "Create Oval"; }
  bool takePressSettings() override { return true; }
};
