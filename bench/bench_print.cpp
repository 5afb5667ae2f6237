// Printing the document benchmarks' 100,000-graphic scene to a PDF file as
// an area print on 4 pages (the A3 scene on Letter paper at 100 %), beside
// the PDF writer exporting the same 4 tiles in the same run (the goal is at
// most 1.1× its time). Also the print setup sheet's validate in
// scaled-to-page mode with all 100,000 graphics selected (the goal is at
// most 2 ms: the bounds come from the cached boxes).
#include "BenchCanvasDocument.h"
#include "BenchScene.h"
#include "BenchWindows.h"

#include "io/PVDispatchPrintingView.h"
#include "io/PVPrintOperation.h"
#include "io/PVPrintSetupController.h"
#include "io/PVPrintingView.h"
#include "io/pdf/PVPDFWriter.h"

#include "canvas/view/PVGraphicView.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVPrintArguments.h"
#include "model/PVSelectionList.h"

#include "platform/drawing/PDFContext.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int kGraphics = 100000;
// Goes into both the print arguments and the writer's arguments; the two must agree or the
// benchmarks would cut the page into different tiles.
constexpr double kOverlap = 18;

// Holds the design, document and canvas that both file benchmarks draw. Member order matters: the
// document's constructor takes the design and the undo manager, so both are declared before it,
// and the canvas, which is given the document's address, comes after it and is destroyed first.
struct PrintScene {
  PrintScene() : design(std::make_unique<PVDesign>(nullptr)), document(design.get(), nullptr, nullptr, undo, nullptr)
  {
    benchApplication();
    bench_scene::fillDesign(*design, kGraphics);
    canvas = std::make_unique<PVGraphicView>(platform::Rect(0, 0, 1200, 900));
    canvas->setupWithOwningDocument(&document);
    canvas->setColorwayManager(design->colorwayManager());
    canvas->setBoundsByOrigin({0, 0}, 1);
    // Letter is 612 × 792 points, so a margin of 36 on each side leaves 540 × 720.
    printInfo.imageableBounds = platform::Rect{36, 36, 540, 720};
    printInfo.horizontallyCentered = true;
    printInfo.verticallyCentered = true;
    // The defaults come first, because this assignment replaces the whole dictionary and would
    // wipe out the entries set below.
    args = defaultPrintArguments();
    args[kPVPrintTypeKey] = kPVPrintArea;
    args[kPVAreaWidthKey] = bench_scene::kA3.width;
    args[kPVAreaHeightKey] = bench_scene::kA3.height;
    args[kPVAreaOverlapKey] = kOverlap;
    // The first drawing fills the canvas's caches; neither side pays for it.
    std::unique_ptr<platform::PDFContext> warmUp = platform::PDFContext::create(bench_scene::kA3);
    canvas->drawAreaForOutput(*warmUp, {{0, 0}, bench_scene::kA3}, true);
  }

  std::unique_ptr<PVDesign> design;
  std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
  BenchCanvasDocument document;
  std::unique_ptr<PVGraphicView> canvas;
  PVPrintInfo printInfo;
  platform::PlistDictionary args;
};

// Built on the first call and kept for later ones. The benchmarks call it ahead of their loops, so
// filling the design is not timed.
PrintScene& printScene()
{
  static PrintScene made;
  return made;
}

const std::string& printFolder()
{
  // The inner static keeps the folder object alive after the lambda returns, as only its path is
  // copied out. If no folder can be made, the files go to /tmp.
  static const std::string path = [] {
    static std::optional<platform::TemporaryFolder> made = platform::TemporaryFolder::create("bench-print");
    return made ? made->path() : std::string("/tmp");
  }();
  return path;
}

// The views are set up once, while each iteration makes a new print operation and writes to the
// same path. A failed write aborts the program, so no time is reported for an incomplete print.
void BM_PrintAreaToFile(benchmark::State& state)
{
  PrintScene& scene = printScene();
  PVPrintingView printing(scene.canvas.get(), scene.args, scene.printInfo);
  PVDispatchPrintingView dispatch(printing, nullptr, scene.args);
  const std::string path = printFolder() + "/printed.pdf";
  for (auto _ : state) {
    if (!PVPrintOperation(dispatch, scene.printInfo, nullptr).writePDFToFile(path))
      std::abort();
  }
  // Read after the loop from the scene's own arguments; the counter shows 0 if the key is absent.
  state.counters["Pages"] = scene.args.number(kPVTotalNumberOfTilesKey).value_or(0);
}
BENCHMARK(BM_PrintAreaToFile)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same four tiles through the PDF writer.
void BM_PDFWriterSameTiles(benchmark::State& state)
{
  PrintScene& scene = printScene();
  const std::string path = printFolder() + "/exported.pdf";
  // Two tiles that share one overlap must span the page: 2 × tile − overlap = page. For A3, about
  // 842 points wide, that gives (18 + 842) / 2 = 430, and 430 + 430 − 18 = 842. Both tile sides
  // fit the 540 × 720 printable area of the other benchmark.
  const double tileWidth = (kOverlap + bench_scene::kA3.width) / 2;
  const double tileHeight = (kOverlap + bench_scene::kA3.height) / 2;
  const platform::PlistDictionary args{{"OriginX", 0.0},
                                       {"OriginY", 0.0},
                                       {"Width", bench_scene::kA3.width},
                                       {"Height", bench_scene::kA3.height},
                                       {"TilePrint", true},
                                       {"TileWidth", tileWidth},
                                       {"TileHeight", tileHeight},
                                       {"Overlap", kOverlap},
                                       {"IgnoreRepeat", false},
                                       {"UsesProgressPanel", false}};
  for (auto _ : state) {
    if (!PVPDFWriter::pdfWriter().writePDFToFile(path, *scene.canvas, args))
      std::abort();
  }
}
BENCHMARK(BM_PDFWriterSameTiles)->Unit(benchmark::kMillisecond)->Iterations(3);

// Works on a document of its own instead of the shared scene, because the sheet is created from a
// whole graphics document and its selection. All the setup stays ahead of the loop, so only
// validate is timed.
void BM_SetupSheetValidateScaledToPage(benchmark::State& state)
{
  benchApplication();
  platform::setResourceFolderOverride(PELLMARK_RESOURCES);
  PVGraphicsDocument document;
  bench_scene::fillDesign(document.design(), kGraphics);
  PVSelectionList selection;
  selection.setOwningDesign(&document.design());
  // Gathers the graphics of every layer, so that the selection covers the whole design.
  std::vector<std::shared_ptr<PVGraphic>> all;
  for (const auto& layer : document.design().graphicsLayers())
    for (const std::shared_ptr<PVGraphic>& graphic : layer->getGraphics())
      all.push_back(graphic);
  selection.clearListAndAddAllGraphicsInArray(all);
  // Both arguments are set before the sheet is created from this document.
  document.printArguments()[kPVPrintTypeKey] = kPVPrintScaledToPage;
  document.printArguments()[kPVPrintSelectionOnlyKey] = true;
  // The sheet is given the selection's address, so the selection must outlive it; declared later,
  // the sheet is destroyed first.
  std::unique_ptr<PVPrintSetupController> sheet = PVPrintSetupController::create(document, &selection);
  if (!sheet)
    std::abort();
  for (auto _ : state)
    sheet->validate();
}
BENCHMARK(BM_SetupSheetValidateScaledToPage)->Unit(benchmark::kMicrosecond);

}  // namespace
