// The path actions of PVGraphicViewActionHandler: close path, join paths,
// the cookie cutter with its pick, and brushing the selected paths.

#include "commands/PVGraphicViewActionHandler.h"

#include "commands/PVGraphicViewActions.h"

#include "canvas/engine/PVGraphicPickerPick.h"
#include "canvas/view/PVGraphicView.h"

#include "model/PVToolContext.h"

using platform::gui::ActionSender;

void PVGraphicViewActionHandler::closePath(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->closePathSelectedObjects();
}

void PVGraphicViewActionHandler::joinPaths(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->joinSelectedPaths();
}

// Only tag 1140 keeps the inside; tag 1141, another tag or no sender at all gives false and keeps
// what lies outside. The choice travels in the pick data, since the cut happens later, when the
// pick tool calls back.
void PVGraphicViewActionHandler::cookieCutter(ActionSender* sender)
{
  const bool keepInside = sender && sender->tag() == kPVCookieCutterInsideTag;
  startPick({{PVSinglePointPickFilter, kCookieCutterPickFilter}, {kKeepWhere, keepInside}},
            &PVGraphicViewActionHandler::actionHandlerCookieCutWithData);
}

void PVGraphicViewActionHandler::actionHandlerCookieCutWithData(const platform::PlistDictionary& data,
                                                                const PVGraphicPickerPick& pick)
{
  PVGraphicViewActions* a = actions();
  // A pick that hit no graphic ends here, with the selection left uncut.
  if (!a || !pick.graphic)
    return;
  // Data without the flag reads as false and so keeps the outside, the same default as for a
  // missing sender.
  a->cookieCutSelectedWith(pick.primitiveGraphic, data.boolean(kKeepWhere).value_or(false));
}

void PVGraphicViewActionHandler::applyCurrentBrush(ActionSender*)
{
  if (PVGraphicViewActions* a = actions())
    a->applyCurrentBrushSelectedObjects();
}

void PVGraphicViewActionHandler::brushUIChanged()
{
  const PVToolContext* context = owningView_.toolContext();
  PVGraphicViewActions* a = actions();
  // Without the mode check, a mere change of brush settings would replace the selected paths.
  if (a && context && context->applyBrushToPathMode())
    a->applyCurrentBrushSelectedObjects();
}
