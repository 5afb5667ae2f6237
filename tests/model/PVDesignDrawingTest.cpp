// Drawing a design reads nothing process-wide: two designs drawn at once on
// two threads, each into its own image with its own options, give the same
// pixels as each drawn alone, even while the drawing switches of the
// process say something else.
#include "model/DesignDrawingFixtures.h"

#include "graphics/display/PVDrawingContext.h"

#include "support/PixelTestSupport.h"

#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

using platform::Color;
using platform::Rect;

constexpr std::size_t kDrawsPerThread = 4;

using design_drawing::kPage;
using design_drawing::makeDesign;

// The visible layers, as the canvas draws a page.
pixeltest::Pixels drawn(const PVDesign& design, const PVDrawOptions& options)
{
  auto image = platform::ImageContext::create(kPage, 2);
  const Rect page({0, 0}, kPage);
  image->setFillColor(Color::white());
  image->fillRect(page);
  for (const auto& layer : design.graphicsLayers()) {
    if (layer->visible())
      layer->drawMe(*image, options, page);
  }
  return pixeltest::Pixels::of(*image);
}

TEST(PVDesignDrawing, TwoDesignsDrawnAtOnceOnTwoThreadsLookAsDrawnOneAfterTheOther)
{
  PathHub hub;
  const std::unique_ptr<PVDesign> designs[] = {makeDesign(1), makeDesign(2)};
  // A screen drawing and a PDF export at another shadow scale. Each thread
  // takes them in turn, the other starting with the other, so that at any
  // moment the two drawings differ in what the options change.
  const PVDrawOptions options[] = {PVDrawOptions{.shadowScale = 1},
                                   PVDrawOptions{.drawingToPDF = true, .shadowScale = 2.5}};
  const auto optionsOf = [](std::size_t thread, std::size_t draw) { return (thread + draw) % 2; };

  PVDrawingContext::resetContext();
  pixeltest::Pixels alone[2][2];
  for (std::size_t d = 0; d < 2; ++d) {
    for (std::size_t o = 0; o < 2; ++o)
      alone[d][o] = drawn(*designs[d], options[o]);
    ASSERT_NE(alone[d][0].rgba, alone[d][1].rgba) << "the options must show in the pixels";
  }

  // The process's switches say the opposite of both drawings while they run.
  PVDrawingContext::setSuppressShadows(true);
  PVDrawingContext::setSelectedOnly(true);
  PVDrawingContext::setShadowScaleFactor(7);
  pixeltest::Pixels together[2][kDrawsPerThread];
  {
    std::vector<std::jthread> threads;
    for (std::size_t d = 0; d < 2; ++d) {
      threads.emplace_back([&, d] {
        for (std::size_t i = 0; i < kDrawsPerThread; ++i)
          together[d][i] = drawn(*designs[d], options[optionsOf(d, i)]);
      });
    }
  }
  PVDrawingContext::resetContext();
  PVDrawingContext::setShadowScaleFactor(0);

  // The same code on the same machine: not one sample may differ.
  for (std::size_t d = 0; d < 2; ++d) {
    for (std::size_t i = 0; i < kDrawsPerThread; ++i) {
      EXPECT_TRUE(pixeltest::pixelsMatch("concurrent-drawing", together[d][i], alone[d][optionsOf(d, i)], 0))
          << "design " << d << ", drawing " << i;
    }
  }
}

}  // namespace
