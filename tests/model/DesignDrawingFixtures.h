#pragma once
// A design of two layers on a page of 300 × 200 points that uses every
// kind of drawing: paths with gradients, dashes, shadows, blend modes, soft
// edges and arrowheads; groups that blend as one picture; text; placed
// images and a stencil; brush strokes of both kinds; and an upper layer
// composited as a group.
#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVMultiPathBrushGraphic.h"
#include "graphics/brushes/PVObjectBrushGraphic.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"

#include "graphics/fixtures/BitmapGraphicFixtures.h"
#include "graphics/fixtures/PathGraphicFixtures.h"

#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"

#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <vector>

namespace design_drawing {

using platform::BezierPath;
using platform::Color;
using platform::Rect;

constexpr platform::Size kPage{300, 200};

// Paths with every paint attribute: gradient fill, dashes, shadow, blend
// mode, alpha, soft edges and arrowheads, and a field of plain shapes.
inline void addPaths(PVDesignLayer& layer, std::mt19937& random)
{
  PVPathGraphic::Attributes box;
  box.path = BezierPath::withRect({10, 20, 80, 60});
  box.isClosed = true;
  box.specialFill = gradientWithStops({{0, 0.5, rgb(1, 0, 0)}, {1, 0.5, rgb(0, 0, 1)}});
  box.strokeColor = rgb(0, 0.6, 0);
  box.lineWidth = 4;
  box.lineDashName = "2 6 6";
  box.shadow = platform::Shadow{{4, -4}, 3, rgb(0, 0, 0, 0.5)};
  box.blendMode = static_cast<int>(platform::BlendMode::Multiply);
  box.alpha = 0.7;
  layer.addGraphic(PVPathGraphic::make(box));

  PVPathGraphic::Attributes line = strokedLine({{110, 20}, {170, 30}, {160, 90}}, rgb(0, 0, 1), 3);
  line.softEdges = true;
  line.startArrowName = "Square";
  line.endArrowName = "Triangle";
  line.shadow = platform::Shadow{{-3, -3}, 1, rgb(0.2, 0.2, 0.2, 0.6)};
  layer.addGraphic(PVPathGraphic::make(line));

  std::uniform_real_distribution<double> x(0, kPage.width - 20);
  std::uniform_real_distribution<double> y(0, kPage.height - 20);
  std::uniform_real_distribution<double> side(3, 20);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 150; ++i) {
    PVPathGraphic::Attributes shape = filledRect({x(random), y(random), side(random), side(random)},
                                                 rgb(unit(random), unit(random), unit(random), 0.5 + unit(random) / 2));
    if (i % 3 == 0)
      shape.path = BezierPath::withOvalInRect(shape.path.bounds());
    if (i % 4 == 0) {
      shape.strokeColor = rgb(unit(random), unit(random), unit(random));
      shape.lineWidth = 1 + 2 * unit(random);
    }
    if (i % 10 == 0)
      shape.shadow = platform::Shadow{{2, -2}, 2, rgb(0, 0, 0, 0.4)};
    layer.addGraphic(PVPathGraphic::make(shape));
  }
}

// A group that blends as one picture, with a shadow of its own, and text
// whose members are filled outlines.
inline void addGroups(PVDesignLayer& layer)
{
  auto group = PVGroupGraphic::make();
  group->addGraphics({PVPathGraphic::make(filledRect({190, 110, 50, 40}, rgb(1, 0.8, 0))),
                      PVPathGraphic::make(filledRect({215, 130, 50, 40}, rgb(0, 0.7, 0.7)))});
  group->setBlendMode(static_cast<int>(platform::BlendMode::Darken));
  group->setAlpha(0.8);
  group->setShadow(platform::Shadow{{5, -5}, 4, Color::black()});
  layer.addGraphic(group);

  platform::TextAttributes attributes;
  attributes.font = platform::Font::named("DejaVuSans", 24);
  auto text = PVTextGroupGraphic::make(platform::AttributedString("II", attributes), {}, {20, 150}, {20, 150}, 0,
                                       {Rect{{20, 140}, {60, 30}}});
  for (double left : {22.0, 40.0}) {
    PVPathGraphic::Attributes stem = filledRect({left, 150, 4, 18}, rgb(0.3, 0, 0.5));
    text->addGraphic(PVPathGraphic::make(stem));
  }
  layer.addGraphic(text);
}

// Placed images, a stencil, and the strokes of both brush kinds.
inline void addImagesAndBrushes(PVDesignLayer& layer)
{
  Bytes samples;
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column)
      samples.insert(samples.end(), {std::uint8_t(column * 32), std::uint8_t(row * 32), 128, 200});
  auto image =
      PVFullColorBitmapGraphic::withImage(imageOfSamples(8, 8, platform::ColorSpace::deviceRGB(), true, samples));
  image->setXform(platform::AffineTransform::scaling(5, 5));
  image->setShadow(platform::Shadow{{3, -3}, 2, Color::black()});
  layer.addGraphic(image);

  auto stencil = PVOneColorBitmapGraphic::withImage(
      imageOfSamples(8, 8, platform::ColorSpace::deviceRGB(), true, samples), rgb(0.5, 0, 0), true);
  platform::AffineTransform placed = platform::AffineTransform::translation(230, 20);
  placed.scaleBy(6, 6);
  stencil->setXform(placed);
  stencil->resetBounds();
  layer.addGraphic(stencil);

  std::vector<BezierPath> hairs{BezierPath::withRect({100, 150, 80, 6}), BezierPath::withRect({100, 160, 80, 6})};
  auto hairBrush = PVMultiPathBrushGraphic::make(hairs, BezierPath::withRect({100, 150, 80, 16}), std::nullopt,
                                                 rgb(0.1, 0.4, 0.1), 0, 0.9, PVShadingRule::kConstant, nullptr, true);
  layer.addGraphic(hairBrush);

  auto motif = PVGroupGraphic::make();
  motif->addGraphic(PVPathGraphic::make(filledRect({0, 0, 6, 3}, rgb(0.9, 0.2, 0.5))));
  std::vector<double> table{200, 60, 220, 60, 240, 60, 0, std::numbers::pi / 4, 0, 1, 2, 1.5};
  BezierPath centre;
  centre.moveTo({200, 60});
  centre.lineTo({240, 60});
  auto brush = std::make_shared<PVBrush>();
  brush->setBrushType(PVBrush::kObject);
  auto objects = PVObjectBrushGraphic::make({motif}, table, 3, centre, std::nullopt, brush, 0, 1, true);
  objects->setShadow(platform::Shadow{{2, -2}, 1, Color::black()});
  layer.addGraphic(objects);
}

inline std::unique_ptr<PVDesign> makeDesign(unsigned seed)
{
  auto design = std::make_unique<PVDesign>(nullptr);
  design->addLayer();
  std::mt19937 random(seed);
  addPaths(*design->graphicsLayer(0), random);
  addGroups(*design->graphicsLayer(0));
  PVDesignLayer& upper = *design->graphicsLayer(1);
  upper.setLayerAlpha(0.6);
  upper.setLayerBlendMode(static_cast<int>(platform::BlendMode::Multiply));
  addImagesAndBrushes(upper);
  return design;
}

}  // namespace design_drawing
