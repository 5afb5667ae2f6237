#pragma once
// Makes the command handler and the command object of every canvas. The
// application installs one at start-up (PVCanvasCommandMaker::install);
// canvases set up before that have no commands.

#include "canvas/interfaces/PVCanvasCommandMaker.h"

class PVGraphicViewCommandMaker : public PVCanvasCommandMaker {
public:
  std::unique_ptr<platform::gui::Responder> makeActionHandler(PVGraphicView& view) override;
  std::unique_ptr<PVCanvasActions> makeActions(PVGraphicView& view) override;
  // Drops onto the canvas are not handled yet: none.
  std::unique_ptr<PVCanvasDropHandler> makeDropHandler(PVGraphicView& view) override;

  // The one the application installs, made on first use.
  static PVGraphicViewCommandMaker& shared();
};
