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
//   BM_ReadLibrary/n                reading a library of n brush files (the
//                                   four types in turn, object brushes of
//                                   20-graphic motifs, images stored) into
//                                   the libraries palette and painting the
//                                   table's visible rows; the per_brush
//                                   counter compares 200 with 10 (goal:
//                                   200 within 1.2 times 10 a brush, under
//                                   0.5 s in all). first_read_ms is the
//                                   process's first, untimed read.
//   BM_ScrollLibraryTable/n         one page scroll of the brush table of a
//                                   library of n brushes, painted (goal: 200
//                                   within 1.2 times 20, under 16 ms).
#include "BenchWindows.h"

#include "app/launch/PVApplicationDelegate.h"
#include "app/palettes/brushes/PVAcceptsBrushDragTableView.h"
#include "app/palettes/brushes/PVBrushLibrariesController.h"
#include "app/palettes/brushes/PVBrushManager.h"
#include "app/palettes/brushes/PVBrushPaletteController.h"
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

#include <QScrollBar>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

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

// A resources folder of the benchmark's own whose system libraries are
// "Bench 10", "Bench 20" and "Bench 200", written once with stored images;
// everything else is linked from the program's resources. Test
// mode keeps the user's own brush libraries out of it.
class BenchLibraries {
public:
  static BenchLibraries& shared()
  {
    static BenchLibraries* libraries = new BenchLibraries;  // kept for the process
    return *libraries;
  }
  std::string library(int count) const { return (system_ / ("Bench " + std::to_string(count))).string(); }

private:
  BenchLibraries()
  {
    setenv("PELLMARK_TEST_MODE", "1", 1);
    benchApplication();
    registerBrushTools();
    static PVPlaybackStrokeImageGenerator generator;
    PVStrokeImageGenerator::install(&generator);
    const std::filesystem::path resources = std::filesystem::path(folder_.path().toStdString()) / "resources";
    system_ = resources / "Pell Brushes";
    std::filesystem::create_directories(system_);
    for (const auto& entry : std::filesystem::directory_iterator(PELLMARK_RESOURCES))
      if (entry.path().filename() != "Pell Brushes")
        std::filesystem::create_symlink(entry.path(), resources / entry.path().filename());
    platform::setResourceFolderOverride(PELLMARK_RESOURCES);
    for (int count : {10, 20, 200})
      writeLibrary(count);
    platform::setResourceFolderOverride(resources.string());
  }
  void writeLibrary(int count) const
  {
    const std::filesystem::path folder = library(count) + ".pbl";
    std::filesystem::create_directories(folder);
    for (int i = 0; i < count; ++i) {
      std::shared_ptr<PVBrush> brush;
      switch (i % 4) {
      case 0:
        brush = PVBrush::defaultSmoothBrush();
        break;
      case 1:
        brush = objectBrushOfSquares(20);
        break;
      case 2:
        brush = PVBrush::defaultMultiHairBrush();
        break;
      default:
        brush = PVBrush::defaultShadedBrush();
        break;
      }
      brush->setMaxBrushWidth(8 + i % 17);
      (void)brush->writeBrushToFile((folder / ("Brush " + std::to_string(i) + ".pbr")).string());
    }
  }

  QTemporaryDir folder_;
  std::filesystem::path system_;
};

PVBrushLibrariesController& shownLibrariesPalette()
{
  PVBrushLibrariesController& palette = PVBrushLibrariesController::sharedPalette();
  palette.reloadListOfLibraries();
  palette.orderFront();
  waitUntilExposed(*palette.palettePanel()->surface());
  return palette;
}

void BM_ReadLibrary(benchmark::State& state)
{
  benchApplication();
  PVApplicationDelegate delegate(platform::UserDefaults::standardUserDefaults(), 1);
  const int count = static_cast<int>(state.range(0));
  const std::string name = BenchLibraries::shared().library(count);
  PVBrushLibrariesController& palette = shownLibrariesPalette();
  PVBrushLibraryTableView& table = *palette.brushLibraryTableView();
  const auto readAndShow = [&] {
    palette.selectLibraryNamed(name);
    benchmark::DoNotOptimize(table.viewport()->grab());
  };
  // The process's first read also pays one-time costs (libraries loaded,
  // the heap grown): it is reported apart, and the timed reads come after.
  const auto firstStart = std::chrono::steady_clock::now();
  readAndShow();
  state.counters["first_read_ms"] =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - firstStart).count();
  for (auto _ : state)
    readAndShow();
  if (palette.currentBrushLibrary().count() != static_cast<std::size_t>(count))
    state.SkipWithError("the library was not read whole");
  state.counters["per_brush"] =
      benchmark::Counter(static_cast<double>(state.iterations()) * count,
                         benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  palette.orderOut();
}
BENCHMARK(BM_ReadLibrary)->Arg(10)->Arg(200)->Unit(benchmark::kMillisecond);

void BM_ScrollLibraryTable(benchmark::State& state)
{
  benchApplication();
  PVApplicationDelegate delegate(platform::UserDefaults::standardUserDefaults(), 1);
  PVBrushLibrariesController& palette = shownLibrariesPalette();
  palette.selectLibraryNamed(BenchLibraries::shared().library(static_cast<int>(state.range(0))));
  PVBrushLibraryTableView& table = *palette.brushLibraryTableView();
  QScrollBar& scroller = *table.verticalScrollBar();
  for (auto _ : state) {
    if (scroller.value() >= scroller.maximum())
      scroller.setValue(0);
    else
      scroller.triggerAction(QAbstractSlider::SliderPageStepAdd);
    benchmark::DoNotOptimize(table.viewport()->grab());
  }
  palette.orderOut();
}
BENCHMARK(BM_ScrollLibraryTable)->Arg(20)->Arg(200)->Unit(benchmark::kMillisecond);

}  // namespace
