/*
 * Builds a canvas's action handler, actions object and drop handler, each a new object owned by
 * the caller. The maker keeps nothing about a view between calls, so the single instance from
 * shared() can serve many canvases.
 */
#include "commands/PVGraphicViewCommandMaker.h"

#include "commands/PVGraphicViewActionHandler.h"
#include "commands/PVGraphicViewActions.h"
#include "commands/PVGraphicViewDragAndDropHandler.h"

#include "canvas/view/PVGraphicView.h"

std::unique_ptr<platform::gui::Responder> PVGraphicViewCommandMaker::makeActionHandler(PVGraphicView& view)
{
  return std::make_unique<PVGraphicViewActionHandler>(view);
}

std::unique_ptr<PVCanvasActions> PVGraphicViewCommandMaker::makeActions(PVGraphicView& view)
{
  return std::make_unique<PVGraphicViewActions>(view, view.runLoop());
}

std::unique_ptr<PVCanvasDropHandler> PVGraphicViewCommandMaker::makeDropHandler(PVGraphicView& view)
{
  return std::make_unique<PVGraphicViewDragAndDropHandler>(view);
}

PVGraphicViewCommandMaker& PVGraphicViewCommandMaker::shared()
{
  // A function-local static is built once, even when threads race for it.
  static PVGraphicViewCommandMaker maker;
  return maker;
}
