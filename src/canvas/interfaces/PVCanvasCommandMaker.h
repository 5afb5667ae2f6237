#pragma once
// Makes the command objects of each canvas: the command responder (next
// after the tool engine in the responder chain), the command object and
// the drop handler. The commands layer installs one at start-up; without
// one a canvas has none of them, and what would go through them does
// nothing.

#include "canvas/interfaces/PVCanvasDropHandler.h"

#include "platform/gui/events/Responder.h"

#include <memory>

class PVCanvasActions;
class PVGraphicView;

class PVCanvasCommandMaker {
public:
  virtual ~PVCanvasCommandMaker() = default;

  virtual std::unique_ptr<platform::gui::Responder> makeActionHandler(PVGraphicView& view) = 0;
  virtual std::unique_ptr<PVCanvasActions> makeActions(PVGraphicView& view) = 0;
  virtual std::unique_ptr<PVCanvasDropHandler> makeDropHandler(PVGraphicView& view) = 0;

  // Not owned; none uninstalls.
  static void install(PVCanvasCommandMaker* maker);
  static PVCanvasCommandMaker* installed();
};
