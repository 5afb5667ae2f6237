// Writes the document the end-to-end test starts from: a small design on
// two layers (filled, stroked, grouped and colorway paths), made and saved
// by the model.
//
//   make_design_document OUTPUT [--hidden-creation-layer]
//
// The second form hides the layer new graphics go to, where a drawing
// tool can make nothing.
#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"

#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"

#include "platform/values/BezierPath.h"

#include <cstdio>
#include <optional>
#include <string>

namespace {

std::shared_ptr<PVGraphic> path(const platform::BezierPath& shape, std::optional<platform::Color> fill,
                                std::optional<platform::Color> stroke, bool colorway = false)
{
  PVPathGraphic::Attributes a;
  a.path = shape;
  a.isClosed = fill.has_value();
  a.fillColor = fill;
  a.strokeColor = stroke;
  a.lineWidth = 2.5;
  a.lineJoinStyle = 1;
  a.isNonColorway = !colorway;
  return PVPathGraphic::make(a);
}

void fill(PVDesign& design)
{
  design.addLayer();
  const auto red = platform::Color::deviceRGB(0.8, 0.1, 0.1);
  const auto blue = platform::Color::deviceRGB(0.1, 0.2, 0.9);
  design.graphicsLayer(0)->addGraphic(path(platform::BezierPath::withRect(platform::Rect(40, 60, 200, 120)), red, blue));
  platform::BezierPath zigzag;
  zigzag.appendPolygon({{50, 300}, {120, 360}, {190, 300}, {260, 360}});
  auto group = PVGroupGraphic::make();
  group->addGraphic(path(zigzag, std::nullopt, blue));
  group->addGraphic(path(platform::BezierPath::withOvalInRect(platform::Rect(300, 280, 90, 60)), blue, std::nullopt, true));
  design.graphicsLayer(1)->addGraphic(group);
}

}  // namespace

int main(int argc, char** argv)
{
  const bool hideCreationLayer = argc == 3 && std::string(argv[2]) == "--hidden-creation-layer";
  if (argc != 2 && !hideCreationLayer) {
    std::fputs("usage: make_design_document OUTPUT [--hidden-creation-layer]\n", stderr);
    return 2;
  }
  PVGraphicsDocument document;
  fill(document.design());
  if (hideCreationLayer)
    document.design().creationLayer()->setVisible(false);
  if (!document.writeToFile(argv[1])) {
    std::fprintf(stderr, "make_design_document: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
