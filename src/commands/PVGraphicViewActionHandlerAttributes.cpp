// The attribute actions of the command handler: each hands one attribute
// change to the canvas's command object.

#include "commands/PVGraphicViewActionHandler.h"

#include "commands/PVGraphicViewActions.h"

#include "canvas/view/PVGraphicView.h"

#include "model/PVToolContext.h"

#include <cstdint>
#include <optional>

using platform::gui::ActionSender;

namespace {

// Join and cap items carry their style as their tag; a negative tag is no
// style (the graphics ignore styles they do not know).
std::uint64_t styleOf(const ActionSender* sender)
{
  const int tag = sender ? sender->tag() : 0;
  return tag < 0 ? UINT64_MAX : static_cast<std::uint64_t>(tag);
}

}  // namespace

void PVGraphicViewActionHandler::addStroke(ActionSender*)
{
  PVGraphicViewActions* a = actions();
  const PVToolContext* context = owningView_.toolContext();
  if (a && context)
    a->changeStrokeSelectedObjects(context->strokeColor());
}

void PVGraphicViewActionHandler::removeStroke(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->changeStrokeSelectedObjects(std::nullopt);
}

void PVGraphicViewActionHandler::addFill(ActionSender*)
{
  PVGraphicViewActions* a = actions();
  const PVToolContext* context = owningView_.toolContext();
  if (a && context)
    a->changeFillSelectedObjects(context->fillColor());
}

void PVGraphicViewActionHandler::removeFill(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->changeFillSelectedObjects(std::monostate{});
}

void PVGraphicViewActionHandler::changeLineWidth(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->changeLineWidthSelectedObjects();
}

void PVGraphicViewActionHandler::addSoftEdges(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->setSoftEdgesSelectedObjects(true);
}

void PVGraphicViewActionHandler::removeSoftEdges(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->setSoftEdgesSelectedObjects(false);
}

void PVGraphicViewActionHandler::changeLineJoinStyle(ActionSender* sender)
{
  if (PVGraphicViewActions* a = actions())
    a->changeLineJoinStyleSelectedObjects(styleOf(sender));
}

void PVGraphicViewActionHandler::changeLineCapStyle(ActionSender* sender)
{
  if (PVGraphicViewActions* a = actions())
    a->changeLineCapStyleSelectedObjects(styleOf(sender));
}
