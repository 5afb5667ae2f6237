#pragma once
// A stand-in for the object brush tool (24) in tests of what replays brush
// strokes: on the release it hands its owner a copy of every motif graphic
// of the current brush, which is enough to tell an object brush's picture
// from nothing and to see the motif's colours in it.

#include "canvas/engine/PVTool.h"
#include "canvas/engine/PVToolRegistry.h"
#include "canvas/interfaces/PVToolOwner.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/display/PVDisplayList.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "model/PVToolContext.h"

#include <memory>

namespace pellmark::testing {

class ObjectBrushStandInTool : public PVTool {
public:
  std::uint64_t toolType() const override { return 24; }
  bool isBrushTool() const override { return true; }
  void mouseUp(_ToolEngineEvent&) override
  {
    const std::shared_ptr<PVBrush> brush = toolContext() ? toolContext()->currentBrush() : nullptr;
    const std::shared_ptr<PVDisplayList> motif = brush ? brush->graphicsList() : nullptr;
    if (!motif || !owner())
      return;
    for (const auto& graphic : motif->graphics())
      owner()->acceptNewGraphic(graphic->copyMe());
  }

  // Stands in for tool 24 while the result lives.
  static std::unique_ptr<PVScopedToolRegistration> registration()
  {
    return std::make_unique<PVScopedToolRegistration>(24, [] { return std::make_unique<ObjectBrushStandInTool>(); });
  }
};

// An object brush whose motif is one square filled with `fill`.
inline std::shared_ptr<PVBrush> squareMotifBrush(const platform::Color& fill)
{
  auto square = PVGraphic::create<PVPathGraphic>();
  square->setPath(platform::BezierPath::withRect({{0, 0}, {20, 20}}));
  square->setClosed(true);
  square->setFill(fill);
  auto motif = std::make_shared<PVDisplayList>();
  motif->addGraphic(square);
  auto brush = std::make_shared<PVBrush>();
  brush->setBrushType(PVBrush::kObject);
  brush->setGraphicsList(motif);
  return brush;
}

}  // namespace pellmark::testing
