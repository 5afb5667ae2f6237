#pragma once
// A design of 100,000 real path graphics (filled rectangles, stroked ovals,
// stroked lines) spread over an A3 page on 5 layers, numbered in a
// registry of their own: what picking and path snapping look at.

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"

#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"
#include "graphics/services/PVSettingsHub.h"

#include <memory>
#include <random>

inline constexpr int kBenchPathGraphicCount = 100000;
inline constexpr int kBenchPathLayerCount = 5;
inline const platform::Size kBenchPathPage{841.89, 1190.55};

// Fills `design` (which has one layer) with the graphics on `layerCount`
// layers, numbered in `registry`. Their sides run from 4 to `largestSide`
// points: at 60 a point lies in about 100 graphics' boxes, at 110 in
// about 320. `count` makes a sparser page of the same kind for comparison.
inline void fillBenchPathDesign(PVDesign& design, const std::shared_ptr<PVObjectSerialNumRegistry>& registry,
                                int layerCount = kBenchPathLayerCount, double largestSide = 60,
                                int count = kBenchPathGraphicCount)
{
  PVSettingsHub::shared().setCurrentSerialNumRegistry(registry);
  for (int i = 1; i < layerCount; ++i)
    design.addLayer();
  std::mt19937 random(1234);
  std::uniform_real_distribution<double> x(0, kBenchPathPage.width);
  std::uniform_real_distribution<double> y(0, kBenchPathPage.height);
  std::uniform_real_distribution<double> side(4, largestSide);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < count; ++i) {
    const platform::Rect box(x(random), y(random), side(random), side(random));
    const platform::Color colour = platform::Color::deviceRGB(unit(random), unit(random), unit(random));
    PVPathGraphic::Attributes a;
    switch (i % 3) {
    case 0:
      a.path = platform::BezierPath::withRect(box);
      a.fillColor = colour;
      a.isClosed = true;
      break;
    case 1:
      a.path = platform::BezierPath::withOvalInRect(box);
      a.strokeColor = colour;
      a.lineWidth = 2;
      a.isClosed = true;
      break;
    default:
      a.path.appendPolygon({box.origin, {box.maxX(), box.maxY()}});
      a.strokeColor = colour;
      a.lineWidth = 1;
      break;
    }
    design.graphicsLayer(i % layerCount)->addGraphic(PVPathGraphic::make(a));
  }
  PVSettingsHub::shared().setCurrentSerialNumRegistry(nullptr);
}
