// Brushes in the shell, offscreen:
//   BM_BrushBoxSwap                 activating a document whose twelve brush
//                                   slots hold object brushes of 20-graphic
//                                   motifs, the brush box shown (goal: under
//                                   50 ms a swap).
//   BM_StrokeImage/type             one sample-stroke image of a brush of
//                                   type 1 to 4 (goal: a smooth brush under
//                                   10 ms; the others reported). The object
//                                   brush draws only once its tool (24) is
//                                   in the tools' table.
// Reading brush libraries and scrolling their table are measured once the
// libraries palette exists.
#include "BenchWindows.h"

#include "app/launch/PVApplicationDelegate.h"
#include "app/palettes/PVBrushManager.h"
#include "app/palettes/PVBrushPaletteController.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/display/PVDisplayList.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "model/PVGraphicsDocument.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"
#include "tools/BrushTools.h"
#include "tools/PVPlaybackStrokeImageGenerator.h"

#include <benchmark/benchmark.h>

namespace {

// A canvas that is only its document, as the brush box sees it.
class BrushBenchCanvas : public PVActiveCanvas {
public:
  PVGraphicsDocument* document() const override { return &graphicsDocument; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return nullptr; }
  std::shared_ptr<PVColorwayManager> colorwayManager() const override { return nullptr; }
  double oneScreenPixel() const override { return 1; }
  double magnification() const override { return 1; }
  void post(const char* name) const
  {
    platform::NotificationCenter::defaultCenter().post(name, static_cast<const PVActiveCanvas*>(this));
  }
  mutable PVGraphicsDocument graphicsDocument;
};

std::shared_ptr<PVBrush> objectBrushOfSquares(int count)
{
  auto motif = std::make_shared<PVDisplayList>();
  for (int i = 0; i < count; ++i) {
    PVPathGraphic::Attributes attributes;
    attributes.path = platform::BezierPath::withRect({{6.0 * i, 0}, {5, 5}});
    attributes.fillColor = platform::Color::calibratedRGB(i / double(count), 0, 0);
    attributes.isClosed = true;
    motif->addGraphic(PVPathGraphic::make(attributes));
  }
  auto brush = std::make_shared<PVBrush>();
  brush->setBrushType(PVBrush::kObject);
  brush->setGraphicsList(motif);
  return brush;
}

void BM_BrushBoxSwap(benchmark::State& state)
{
  benchApplication();
  platform::setResourceFolderOverride(PELLMARK_RESOURCES);
  PVApplicationDelegate delegate(platform::UserDefaults::standardUserDefaults(), 1);
  PVPlaybackStrokeImageGenerator generator;
  PVStrokeImageGenerator::install(&generator);
  PVBrushManager manager;
  manager.brushPalette().orderFront();
  BrushBenchCanvas full;
  BrushBenchCanvas empty;
  for (auto& slot : full.graphicsDocument.documentBrushes())
    slot = objectBrushOfSquares(20);
  for (auto _ : state) {
    full.post(kPVViewBecameActiveView);
    empty.post(kPVViewBecameActiveView);
  }
  empty.post(kPVViewResignedActiveView);
  manager.brushPalette().orderOut();
  PVStrokeImageGenerator::install(nullptr);
}
BENCHMARK(BM_BrushBoxSwap)->Unit(benchmark::kMillisecond);

void BM_StrokeImage(benchmark::State& state)
{
  benchApplication();
  registerBrushTools();
  PVPlaybackStrokeImageGenerator generator;
  std::shared_ptr<PVBrush> brush;
  switch (state.range(0)) {
  case PVBrush::kSmooth:
    brush = PVBrush::defaultSmoothBrush();
    break;
  case PVBrush::kObject:
    brush = objectBrushOfSquares(20);
    break;
  case PVBrush::kMultiHair:
    brush = PVBrush::defaultMultiHairBrush();
    break;
  default:
    brush = PVBrush::defaultShadedBrush();
    break;
  }
  for (auto _ : state)
    benchmark::DoNotOptimize(generator.strokeImageForBrush(*brush, {256, 64}, 1.1, std::nullopt));
}
BENCHMARK(BM_StrokeImage)->DenseRange(1, 4)->Unit(benchmark::kMillisecond);

}  // namespace
