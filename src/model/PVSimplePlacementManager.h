#pragma once
// The placement of a canvas outside repeat mode: the visible layers drawn
// once, bottom first, with the selection's handles above every layer; and
// for PostScript, the design written once as a form and placed on one page
// per tile of the export area.

#include "model/PVPlacementManager.h"

class PVDesign;

class PVSimplePlacementManager : public PVPlacementManager {
public:
  using PVPlacementManager::PVPlacementManager;

  void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect) override;
  void objectIDDrawMe(platform::GraphicsContext& context, const PVDrawOptions& options,
                      const platform::Rect& rect) override;
  bool objectIDCandidatesFrontFirst(const platform::Rect& rect, std::vector<PVGraphic*>& out) override;
  void psDrawMe(PVPSPageWriter& writer) override;

private:
  static void drawLayers(const PVDesign& design, platform::GraphicsContext& context, const PVDrawOptions& options,
                         const platform::Rect& rect);
};
