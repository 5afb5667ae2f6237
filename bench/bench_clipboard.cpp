// Copy and paste of 10,000 graphics of the document benchmarks' 5-layer
// scene through the clipboard, all selected on a canvas in no window at
// magnification 1. Copy writes every form at once; each form is also made
// on its own, with its size in bytes: the graphics' own dictionaries (as
// the binary property list the clipboard holds), the PDF, the TIFF and the
// PNG that goes along with the TIFF for other programs. Paste reads the
// dictionaries back into the creation layer; its undo is not measured.
#include "BenchCanvasDocument.h"
#include "BenchScene.h"
#include "BenchWindows.h"

#include "io/PVClipboardIOServices.h"

#include "commands/PVCopiedForms.h"
#include "commands/PVGraphicViewActions.h"
#include "commands/PVGraphicViewCommandMaker.h"
#include "commands/PVPasteboardTypes.h"

#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/view/PVGraphicView.h"

#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"
#include "model/PVUndoer.h"

#include "platform/gui/transfer/Pasteboard.h"
#include "platform/plist/PlistSerialization.h"
#include "platform/runtime/UndoManager.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kGraphics = 10000;

// The scene, all of it selected, on a canvas whose commands write and read
// the clipboard through the import and export layer.
struct Scene {
  Scene() : design(std::make_unique<PVDesign>(nullptr)), document(design.get(), nullptr, nullptr, undo, nullptr), undoer(design.get(), undo)
  {
    benchApplication();
    bench_scene::fillDesign(*design, kGraphics);
    selection->setOwningDesign(design.get());
    canvas = std::make_unique<PVGraphicView>(platform::Rect(0, 0, 1200, 900));
    PVCanvasCommandMaker::install(&PVGraphicViewCommandMaker::shared());
    canvas->setupWithOwningDocument(&document);
    PVCanvasCommandMaker::install(nullptr);
    PVClipboardServices::install(&PVClipboardIOServices::shared());
    canvas->setUndoer(&undoer);
    canvas->setSelectionList(selection);
    canvas->setColorwayManager(design->colorwayManager());
    canvas->setBoundsByOrigin({0, 0}, 1);
    actions = dynamic_cast<PVGraphicViewActions*>(canvas->actions());
    actions->selectAll();
    undo->removeAllActions();
  }

  std::unique_ptr<PVDesign> design;
  std::shared_ptr<platform::UndoManager> undo = std::make_shared<platform::UndoManager>();
  BenchCanvasDocument document;
  PVUndoer undoer;
  std::shared_ptr<PVSelectionList> selection = std::make_shared<PVSelectionList>();
  std::unique_ptr<PVGraphicView> canvas;
  PVGraphicViewActions* actions = nullptr;
};

Scene& scene()
{
  static Scene made;
  return made;
}

double byteCount(const std::optional<platform::PlistData>& data)
{
  return data ? static_cast<double>(data->size()) : 0;
}

void BM_CopyAllForms(benchmark::State& state)
{
  Scene& s = scene();
  for (auto _ : state)
    s.actions->performMenuCopy();
  platform::gui::Pasteboard& clipboard = platform::gui::Pasteboard::general();
  state.counters["graphics"] = static_cast<double>(s.selection->count());
  state.counters["plist_bytes"] = byteCount(clipboard.dataForType(PVGraphicObjectsPboardType));
  state.counters["pdf_bytes"] = byteCount(clipboard.dataForType(platform::gui::kPDFPboardType));
  state.counters["tiff_bytes"] = byteCount(clipboard.dataForType(platform::gui::kTIFFPboardType));
  state.counters["png_bytes"] = static_cast<double>(QGuiApplication::clipboard()->mimeData()->data("image/png").size());
}
BENCHMARK(BM_CopyAllForms)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyPropertyList(benchmark::State& state)
{
  Scene& s = scene();
  std::size_t bytes = 0;
  for (auto _ : state) {
    const platform::PlistWriteResult written = platform::toBinary(
        platform::PlistValue(PVCopiedForms::graphicObjects(*s.selection)), platform::gui::kPasteboardPlistLimits);
    bytes = written.ok() ? written->size() : 0;
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_CopyPropertyList)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyPDF(benchmark::State& state)
{
  Scene& s = scene();
  std::optional<platform::PlistData> pdf;
  for (auto _ : state)
    pdf = PVCopiedForms::pdf(*s.selection, *s.canvas);
  state.counters["bytes"] = byteCount(pdf);
}
BENCHMARK(BM_CopyPDF)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CopyTIFF(benchmark::State& state)
{
  Scene& s = scene();
  std::optional<platform::PlistData> tiff;
  for (auto _ : state)
    tiff = PVCopiedForms::tiff(*s.selection, *s.canvas);
  state.counters["bytes"] = byteCount(tiff);
}
BENCHMARK(BM_CopyTIFF)->Unit(benchmark::kMillisecond)->UseRealTime();

// The PNG the clipboard makes from the TIFF as it is written.
void BM_CopyPNG(benchmark::State& state)
{
  Scene& s = scene();
  const std::optional<platform::PlistData> tiff = PVCopiedForms::tiff(*s.selection, *s.canvas);
  platform::gui::Pasteboard& clipboard = platform::gui::Pasteboard::general();
  for (auto _ : state) {
    clipboard.declareTypes({platform::gui::kTIFFPboardType});
    clipboard.setData(tiff.value_or(platform::PlistData{}), platform::gui::kTIFFPboardType);
  }
  state.counters["bytes"] = static_cast<double>(QGuiApplication::clipboard()->mimeData()->data("image/png").size());
}
BENCHMARK(BM_CopyPNG)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Paste(benchmark::State& state)
{
  Scene& s = scene();
  s.actions->performMenuCopy();
  PVDesignLayer& creation = *s.design->creationLayer();
  const std::size_t before = creation.graphics().size();
  std::size_t pasted = 0;
  for (auto _ : state) {
    s.actions->performMenuPaste();
    state.PauseTiming();
    pasted = creation.graphics().size() - before;
    s.undo->undo();
    s.undo->removeAllActions();
    state.ResumeTiming();
  }
  state.counters["pasted"] = static_cast<double>(pasted);
}
BENCHMARK(BM_Paste)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
