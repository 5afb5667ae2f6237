/*
 * Puts an oval in place of the box tool's path and adjusts the finished graphic, while the gesture
 * itself runs in the base class.
 */
#include "tools/creation/PVEllipseTool.h"

#include "canvas/engine/PVCursors.h"

#include "tools/creation/PVCreationAttributes.h"

PVEllipseTool::PVEllipseTool()
{
  toolType_ = 4;
  toolName_ = "Ellipse Tool";
  toolCursor_ = PVCursors::crossCursor();
}

std::optional<platform::BezierPath> PVEllipseTool::setPathForCurrentPoint(platform::Point p)
{
  return platform::BezierPath::withOvalInRect(dragRectTo(p));
}

std::shared_ptr<PVGraphic> PVEllipseTool::makeGraphic(platform::BezierPath path)
{
  path.closePath();
  PVPathGraphic::Attributes attributes = closedShapeAttributes(*toolContext_, path);
  // Overrides the context's join, which closedShapeAttributes has just filled in.
  attributes.lineJoinStyle = 1;
  auto graphic = PVPathGraphic::make(attributes);
  graphic->setSmoothed(true);
  return graphic;
}
