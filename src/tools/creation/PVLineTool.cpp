/*
 * Draws a straight line from press to release. The press records the start and opens the rubber
 * band, each drag redraws the preview with the context's current style, and the release commits a
 * path graphic. An active band is what marks a line as under way, so drags and releases without a
 * press do nothing.
 */
#include "tools/creation/PVLineTool.h"

#include "canvas/engine/PVCursors.h"

#include "model/PVToolContext.h"
#include "tools/creation/PVCreationAttributes.h"

#include "geometry/VectorFunctions.h"
#include "graphics/display/PVDrawingContext.h"

#include "platform/drawing/GraphicsContext.h"

namespace {

// Lines shorter than this are not made.
constexpr double kMinimumLength = 0.001;

}  // namespace

PVLineTool::PVLineTool()
{
  toolType_ = 5;
  toolName_ = "Line Tool";
  toolCursor_ = PVCursors::crossCursor();
}

void PVLineTool::beginToolWithToolContext(PVToolContext* toolContext, const PVToolOwnerInfo& ownerInfo,
                                          PVToolDataPtr data, PVToolSelector selector)
{
  PVCreationTool::beginToolWithToolContext(toolContext, ownerInfo, std::move(data), std::move(selector));
  if (!toolContext_)
    return;
  // The old setting has to be read before it is overwritten, because endTool puts this value back.
  savedIsStroked_ = toolContext_->isStroked();
  toolContext_->setIsStroked(true);
}

void PVLineTool::endTool()
{
  PVCreationTool::endTool();
  if (toolContext_)
    toolContext_->setIsStroked(savedIsStroked_);
}

void PVLineTool::mouseDown(_ToolEngineEvent& event)
{
  rubberBand_.begin(owner_);
  initialPoint_ = event.snappedPoint;
}

void PVLineTool::mouseDragged(_ToolEngineEvent& event)
{
  setCursorForEvent(event);
  if (!rubberBand_.isActive() || !rubberBand_.beginDrawing(owner_))
    return;
  platform::BezierPath path;
  path.moveTo(initialPoint_);
  path.lineTo(event.dragConstrainedPoint);
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  // Without a context nothing is drawn, but the drawing begun above is still ended.
  if (context && toolContext_)
    toolContext_->drawOpenPathWithCurrentState(*context, PVDrawingContext::currentOptions(), path, -1);
  rubberBand_.endDrawing(owner_, true);
}

void PVLineTool::mouseUp(_ToolEngineEvent& event)
{
  if (!rubberBand_.isActive())
    return;
  // A plain click has length 0 and falls under the 0.001 limit, so it only closes the band and
  // leaves no invisible graphic.
  if (!toolContext_ || distanceBetweenPoints(initialPoint_, event.snappedPoint) < kMinimumLength) {
    rubberBand_.end();
    return;
  }
  platform::BezierPath path;
  path.moveTo(initialPoint_);
  path.lineTo(event.snappedPoint);
  commitNewGraphic(PVPathGraphic::make(openPathAttributes(*toolContext_, path)), "Create Line");
}
