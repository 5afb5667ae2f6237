/*
 * Stretches a template path from the tool info onto the rectangle of a drag. takePressSettings
 * copies the path and its radius for one gesture, setPathForCurrentPoint maps that copy onto the
 * rectangle up to the given point, and mouseUp drops it again.
 */
#include "tools/creation/PVPolygonStarTool.h"

#include "canvas/engine/PVCursors.h"

#include "model/PVToolContext.h"
#include "model/PVToolInfo.h"

#include <cmath>

PVPolygonStarTool::PVPolygonStarTool()
{
  toolType_ = 14;
  toolName_ = "Polygon Star  Tool";
  toolCursor_ = PVCursors::crossCursor();
}

bool PVPolygonStarTool::takePressSettings()
{
  // Cleared before the checks, so a refused press cannot go on with the template of an earlier
  // one.
  polygonPath_.reset();
  radius_ = 0;
  const PVToolInfo* info = toolContext_ ? toolContext_->toolInfo() : nullptr;
  if (!info)
    return false;
  const auto* path = toolInfoValue<platform::BezierPath>(*info, PVToolInfoPath);
  const auto* radius = toolInfoValue<double>(*info, PVToolInfoRadius);
  // The radius divides: anything but a positive finite number makes no shape.
  if (!path || path->isEmpty() || !radius || !std::isfinite(*radius) || !(*radius > 0))
    return false;
  polygonPath_ = *path;
  radius_ = *radius;
  return true;
}

platform::AffineTransform PVPolygonStarTool::templateTransform(const platform::Rect& r, double radius)
{
  platform::TransformStruct m;
  // With radius 50, a rectangle at (10, 20) that is 200 wide and 50 high gives the scales 2 and
  // 0.5, and the template's origin lands on its middle, (110, 45).
  m.m11 = r.width() / (2 * radius);
  m.m12 = 0;
  m.m21 = 0;
  m.m22 = r.height() / (2 * radius);
  m.tX = r.minX() + r.width() / 2;
  m.tY = r.minY() + r.height() / 2;
  return platform::AffineTransform(m);
}

std::optional<platform::BezierPath> PVPolygonStarTool::setPathForCurrentPoint(platform::Point p)
{
  const platform::Rect r = dragRectTo(p);
  if (!polygonPath_)
    return std::nullopt;
  return templateTransform(r, radius_).transformBezierPath(*polygonPath_);
}

void PVPolygonStarTool::mouseUp(_ToolEngineEvent& event)
{
  PVBoxTool::mouseUp(event);
  // Taken afresh at the next press, so a change in the panel applies to
  // the next shape.
  polygonPath_.reset();
}
