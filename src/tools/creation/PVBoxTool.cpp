/*
 * Turns a press, drag and release into a closed path graphic. Drag and release both build their
 * path through setPathForCurrentPoint, which also refreshes dragBox_, and the virtual steps let
 * derived tools change the shape while keeping the gesture. An active rubber band marks a gesture
 * in progress.
 */
#include "tools/creation/PVBoxTool.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/interfaces/PVToolOwner.h"

#include "model/PVToolContext.h"
#include "tools/creation/PVCreationAttributes.h"

#include "geometry/PVBezierUtilities.h"
#include "graphics/display/PVDrawingContext.h"

#include "platform/drawing/GraphicsContext.h"

using platform::BezierPath;
using platform::Point;
using platform::Rect;

namespace {

// Shapes no wider or no higher than this are not made.
constexpr double kMinimumExtent = 0.001;

}  // namespace

PVBoxTool::PVBoxTool()
{
  toolType_ = 2;
  toolName_ = "Box Tool";
  toolCursor_ = PVCursors::crossCursor();
}

bool PVBoxTool::takePressSettings()
{
  // Corner settings are taken once per press, so they hold for the whole gesture; the aspect and
  // centre constraints are read again at each point in dragRectTo.
  roundRect_ = toolContext_ && toolContext_->roundRect();
  cornerRadius_ = toolContext_ ? toolContext_->roundRectCornerRadius() : 0;
  return true;
}

Rect PVBoxTool::dragRectTo(Point p)
{
  const bool aspect = toolContext_ && toolContext_->constrainAspect();
  const bool centred = toolContext_ && toolContext_->fromCenter();
  dragBox_ = dragRectangle(initialPoint_, p, aspect, centred);
  return dragBox_;
}

std::optional<BezierPath> PVBoxTool::setPathForCurrentPoint(Point p)
{
  const Rect r = dragRectTo(p);
  return roundRect_ ? bezierPathWithRoundRect(r, cornerRadius_) : BezierPath::withRect(r);
}

void PVBoxTool::mouseDown(_ToolEngineEvent& event)
{
  // Any earlier band is ended before the settings are asked for, so a refused press leaves none
  // active and the following drag and release do nothing.
  rubberBand_.end();
  if (!takePressSettings())
    return;
  rubberBand_.begin(owner_);
  initialPoint_ = event.snappedPoint;
}

void PVBoxTool::mouseDragged(_ToolEngineEvent& event)
{
  setCursorForEvent(event);
  if (!rubberBand_.isActive())
    return;
  // Computed before drawing is tried, so dragBox_ follows the mouse even when the band cannot be
  // drawn.
  std::optional<BezierPath> path = setPathForCurrentPoint(event.point);
  if (!rubberBand_.beginDrawing(owner_))
    return;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (path && context && toolContext_)
    toolContext_->drawClosedPathWithCurrentState(*context, PVDrawingContext::currentOptions(), *path, -1);
  rubberBand_.endDrawing(owner_, bandClearsViewsNeedDisplay());
}

void PVBoxTool::mouseUp(_ToolEngineEvent& event)
{
  if (!rubberBand_.isActive())
    return;
  // The final shape uses the snapped point, so it can differ slightly from the last band, which
  // followed the raw point.
  std::optional<BezierPath> path = setPathForCurrentPoint(event.snappedPoint);
  const Rect bounds = path ? path->bounds() : Rect();
  std::shared_ptr<PVGraphic> graphic;
  if (path && bounds.width() > kMinimumExtent && bounds.height() > kMinimumExtent && toolContext_)
    graphic = makeGraphic(std::move(*path));
  // A successful commit takes the band down itself.
  if (graphic)
    commitNewGraphic(graphic, actionName());
  else
    rubberBand_.end();
}

std::shared_ptr<PVGraphic> PVBoxTool::makeGraphic(BezierPath path)
{
  return PVPathGraphic::make(closedShapeAttributes(*toolContext_, path));
}
