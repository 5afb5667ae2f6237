#pragma once
// Tool 14: regular polygons and stars. The option panel leaves a template
// path in the tool info ("path", centred at the origin inside the square
// of side 2 × "radius"); the tool stretches that square onto the dragged
// rectangle. Without a usable template the tool creates nothing.

#include "tools/creation/PVBoxTool.h"

#include "platform/values/AffineTransform.h"

class PVPolygonStarTool : public PVBoxTool {
public:
  PVPolygonStarTool();

  void mouseUp(_ToolEngineEvent& event) override;
  // None while no template is held.
  std::optional<platform::BezierPath> setPathForCurrentPoint(platform::Point p) override;

  // Maps the square from (−radius, −radius) to (radius, radius) onto `r`.
  static platform::AffineTransform templateTransform(const platform::Rect& r, double radius);

protected:
  bool bandClearsViewsNeedDisplay() const override { return true; }
  const char* actionName() const override { return "Create Polygon/Star"; }
  // Takes the template; a missing path or a radius that is not a positive
  // finite number refuses the gesture.
  bool takePressSettings() override;

private:
  std::optional<platform::BezierPath> polygonPath_;
  double radius_ = 0;
};
