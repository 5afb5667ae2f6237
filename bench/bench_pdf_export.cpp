// PDF export of the document benchmarks' 100,000-graphic scene as one
// untiled A3 page through PVPDFWriter, beside plain cairo drawing the same
// scene on its own PDF surface (the yardstick; the goal is at most 1.3× its
// time). Each export's peak memory is measured in a child process of its
// own (PeakRSS_MB, what the export added to the process's resident size).
// Also: 2,000 and 20,000 distinct gradients written through the PDF
// context, reported per gradient (the cost should stay linear), and, for
// information, the scene with every tenth graphic blended at 0.5 and every
// twentieth casting a blurred shadow, and the scene in a CMYK document (its
// colours matched to generic CMYK, the pages' space CMYK).
#include "BenchCanvasDocument.h"
#include "BenchExportScene.h"
#include "BenchScene.h"
#include "BenchWindows.h"
#include "ChildPeakMemory.h"
#include "PlainCairoScene.h"

#include "io/pdf/PVPDFWriter.h"

#include "canvas/view/PVGraphicView.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"

#include "platform/drawing/PDFContext.h"

#include <benchmark/benchmark.h>

#include <cairo-pdf.h>
#include <cairo.h>


#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace {

constexpr int kGraphics = 100000;

// The canvas's document, answering a model document for the colour space
// when the scene has one.
class SceneCanvasDocument : public BenchCanvasDocument {
public:
  using BenchCanvasDocument::BenchCanvasDocument;
  PVGraphicsDocument* graphicsDocument() const override { return colours; }
  PVGraphicsDocument* colours = nullptr;
};

enum class SceneKind { Plain, Effects, CMYK };

// The scene on a canvas in no window, at magnification 1.
struct Scene {
  explicit Scene(SceneKind kind) : design(std::make_unique<PVDesign>(nullptr)), document(design.get(), nullptr, nullptr, undo, nullptr)
  {
    benchApplication();
    bench_scene::fillDesign(*design, kGraphics);
    if (kind == SceneKind::Effects)
      addEffects();
    if (kind == SceneKind::CMYK)
      matchToCMYK();
    canvas = std::make_unique<PVGraphicView>(platform::Rect(0, 0, 1200, 900));
    canvas->setupWithOwningDocument(&document);
    canvas->setColorwayManager(design->colorwayManager());
    canvas->setBoundsByOrigin({0, 0}, 1);
  }

  void addEffects()
  {
    platform::Shadow shadow;
    shadow.offset = {3, -3};
    shadow.blurRadius = 4;
    int index = 0;
    for (int layer = 0; layer < bench_scene::kLayerCount; ++layer) {
      for (const std::shared_ptr<PVGraphic>& graphic : design->graphicsLayer(layer)->getGraphics()) {
        if (index % 10 == 0) {
          graphic->setAlpha(0.5);
          graphic->setBlendMode(1);
        }
        if (index % 20 == 0)
          graphic->setShadow(shadow);
        ++index;
      }
    }
  }

  // Colours and gradients in generic CMYK, in a document of that space.
  void matchToCMYK()
  {
    const platform::ColorSpacePtr cmyk = platform::ColorSpace::genericCMYK();
    for (int layer = 0; layer < bench_scene::kLayerCount; ++layer)
      for (const std::shared_ptr<PVGraphic>& graphic : design->graphicsLayer(layer)->getGraphics())
        graphic->matchToColorSpace(cmyk, false);
    colours = std::make_unique<PVGraphicsDocument>();
    colours->setDocumentColorSpace(cmyk);
    document.colours = colours.get();
  }

  std::unique_ptr<PVDesign> design;
  std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
  SceneCanvasDocument document;
  std::unique_ptr<PVGraphicsDocument> colours;
  std::unique_ptr<PVGraphicView> canvas;
};

Scene& plainScene()
{
  static Scene made(SceneKind::Plain);
  return made;
}

Scene& effectsScene()
{
  static Scene made(SceneKind::Effects);
  return made;
}

Scene& cmykScene()
{
  static Scene made(SceneKind::CMYK);
  return made;
}

const std::string& folder()
{
  static const std::string path = makeBenchScratchFolder("bench-pdf");
  return path;
}

platform::PlistDictionary a3Args()
{
  return {{"OriginX", 0.0},
          {"OriginY", 0.0},
          {"Width", bench_scene::kA3.width},
          {"Height", bench_scene::kA3.height},
          {"TilePrint", false},
          {"Overlap", 0.0},
          {"IgnoreRepeat", false},
          {"UsesProgressPanel", false}};
}

void exportScene(Scene& scene, const std::string& path)
{
  const platform::Result<void> written = PVPDFWriter::pdfWriter().writePDFToFile(path, *scene.canvas, a3Args());
  if (!written)
    std::abort();
}

// --- plain cairo -------------------------------------------------------------

void cairoScene(const std::string& path)
{
  drawSceneOnA3Surface(cairo_pdf_surface_create(path.c_str(), bench_scene::kA3.width, bench_scene::kA3.height), kGraphics);
}

// --- benchmarks ------------------------------------------------------------------

void BM_ExportScene(benchmark::State& state)
{
  Scene& scene = plainScene();
  const std::string path = folder() + "/scene.pdf";
  for (auto _ : state)
    exportScene(scene, path);
  state.counters["Bytes"] = static_cast<double>(fileSize(path));
  state.counters["PeakRSS_MB"] = peakMegabytesOf([&] { exportScene(scene, path); });
}
BENCHMARK(BM_ExportScene)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainCairoScene(benchmark::State& state)
{
  plainScene();  // the same process state as the export's
  const std::string path = folder() + "/cairo.pdf";
  for (auto _ : state)
    cairoScene(path);
  state.counters["Bytes"] = static_cast<double>(fileSize(path));
  state.counters["PeakRSS_MB"] = peakMegabytesOf([&] { cairoScene(path); });
}
BENCHMARK(BM_PlainCairoScene)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_ExportSceneWithBlendsAndShadows(benchmark::State& state)
{
  Scene& scene = effectsScene();
  const std::string path = folder() + "/effects.pdf";
  for (auto _ : state)
    exportScene(scene, path);
  state.counters["Bytes"] = static_cast<double>(fileSize(path));
}
BENCHMARK(BM_ExportSceneWithBlendsAndShadows)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_ExportSceneInCMYKDocument(benchmark::State& state)
{
  Scene& scene = cmykScene();
  const std::string path = folder() + "/cmyk.pdf";
  for (auto _ : state)
    exportScene(scene, path);
  state.counters["Bytes"] = static_cast<double>(fileSize(path));
}
BENCHMARK(BM_ExportSceneInCMYKDocument)->Unit(benchmark::kMillisecond)->Iterations(3);

// Rectangles each with a gradient of its own colours, exactly described.
void BM_DistinctGradients(benchmark::State& state)
{
  const int count = static_cast<int>(state.range(0));
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    auto context = platform::PDFContext::createWithOutput([](std::span<const std::uint8_t>) { return true; });
    context->beginPage({0, 0, bench_scene::kA3.width, bench_scene::kA3.height});
    for (int i = 0; i < count; ++i) {
      const double a = (i % 1000) / 1000.0;
      const double b = (i / 1000) / 100.0;
      platform::Shading shading = platform::Shading::axial(
          {0, 0}, {50, 50}, platform::ColorSpace::genericRGB(),
          [](double, std::span<double> c) { std::fill(c.begin(), c.end(), 1.0); }, true, true);
      shading.exactStops = std::make_shared<std::vector<platform::ShadingColorStop>>(
          std::vector<platform::ShadingColorStop>{{0, {a, b, 0.5}, 0.5, 1}, {1, {b, 0.5, a}, 0.7, 1}});
      context->saveGraphicsState();
      context->clipToRect({static_cast<double>(i % 800), static_cast<double>(i % 1100), 40, 40});
      context->drawShading(shading);
      context->restoreGraphicsState();
    }
    if (!context->finish())
      std::abort();
  }
  const std::chrono::duration<double, std::micro> spent = std::chrono::steady_clock::now() - start;
  state.counters["PerGradient_us"] = spent.count() / (static_cast<double>(count) * static_cast<double>(state.iterations()));
}
BENCHMARK(BM_DistinctGradients)->Arg(2000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
