// The export frame on the document benchmarks' 100,000-graphic scene:
// the PDF option view's validate with the drawing chosen while the user
// types into a field (the goal is at most 1 ms: the design's bounds come
// from the cached boxes), and Export PDF through the command with its panel
// answered beside the PDF writer writing the same area directly in the same
// run (the goal is at most 1.05× its time).
#include "BenchScene.h"
#include "BenchWindows.h"

#include "io/export/ExportAreaFunctions.h"
#include "io/export/PVExportActions.h"
#include "io/export/PVPDFWriteAccessoryView.h"
#include "io/export/PVVectorWriteAccessoryView.h"
#include "io/pdf/PVPDFWriter.h"

#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"

#include "model/PVGraphicsDocument.h"

#include "platform/drawing/PDFContext.h"
#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"

#include <QCoreApplication>
#include <QDialog>
#include <QFileDialog>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int kGraphics = 100000;

struct ExportScene {
  ExportScene()
  {
    benchApplication();
    platform::setResourceFolderOverride(PELLMARK_RESOURCES);
    document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    // The window, and with it the canvas, comes on first request.
    if (!document->window())
      std::abort();
    bench_scene::fillDesign(document->graphicsDocument().design(), kGraphics);
    // The first drawing fills the canvas's caches; neither side pays for it.
    std::unique_ptr<platform::PDFContext> warmUp = platform::PDFContext::create(bench_scene::kA3);
    document->mainView()->drawAreaForOutput(*warmUp, {{0, 0}, bench_scene::kA3}, true);
    folder = platform::TemporaryFolder::create("bench-export");
    actions = std::make_unique<PVExportActions>(*document);
  }
  std::string path(const char* name) const { return (folder ? folder->path() : std::string("/tmp")) + "/" + name; }

  std::unique_ptr<PVGraphicsDocumentController> document;
  std::optional<platform::TemporaryFolder> folder;
  std::unique_ptr<PVExportActions> actions;
};

// Kept to the end of the process: its window must not outlive Qt's statics.
ExportScene& exportScene()
{
  static ExportScene* made = new ExportScene;
  return *made;
}

void BM_VectorViewValidateDrawing(benchmark::State& state)
{
  ExportScene& scene = exportScene();
  PVGraphicsDocument& document = scene.document->graphicsDocument();
  document.fileExportContext()->exportWhat = PVFileExportContext::kDrawing;
  PVPDFWriteAccessoryView view;
  view.setDocument(document, scene.document->selectionList().get());
  auto* margin = view.getView() ? view.getView()->findChild<QLineEdit*>("marginTextField") : nullptr;
  if (!margin) {
    state.SkipWithError("the option view has no interface file");
    return;
  }
  int typed = 0;
  for (auto _ : state) {
    margin->setText(QString::number(++typed % 10));
    view.handleTextField(PVVectorWriteAccessoryView::kMarginTag);
  }
}
BENCHMARK(BM_VectorViewValidateDrawing)->Unit(benchmark::kMicrosecond);

// The A3 page of the scene, the area the two PDF benchmarks write.
void chooseA3Area(PVGraphicsDocument& document)
{
  PVFileExportContext& record = *document.fileExportContext();
  record = PVFileExportContext{};
  record.exportWhat = PVFileExportContext::kArea;
  record.exportRect = {{0, 0}, bench_scene::kA3};
}

void BM_ExportPDFThroughTheCommand(benchmark::State& state)
{
  ExportScene& scene = exportScene();
  chooseA3Area(scene.document->graphicsDocument());
  const QString target = QString::fromStdString(scene.path("command.pdf"));
  platform::gui::DialogAnswerer::setHandler([target](QDialog& dialog, const std::vector<std::string>&) {
    static_cast<QFileDialog&>(dialog).selectFile(target);
    dialog.accept();
  });
  for (auto _ : state) {
    // An existing file would have the panel ask before replacing it.
    state.PauseTiming();
    std::filesystem::remove(target.toStdString());
    state.ResumeTiming();
    scene.actions->exportPDF();
    while (scene.actions->optionView())
      QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  platform::gui::DialogAnswerer::setHandler({});
}
BENCHMARK(BM_ExportPDFThroughTheCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same area through the PDF writer, with the same progress panel.
void BM_PDFWriterSameArea(benchmark::State& state)
{
  ExportScene& scene = exportScene();
  PVGraphicsDocument& document = scene.document->graphicsDocument();
  chooseA3Area(document);
  platform::PlistDictionary args;
  addExportWriterArguments(*document.fileExportContext(), args);
  args[kPVExportUsesProgressPanelKey] = true;
  const std::string path = scene.path("direct.pdf");
  PVGraphicView* canvas = scene.document->mainView();
  if (!canvas) {
    state.SkipWithError("the document has no canvas");
    return;
  }
  for (auto _ : state) {
    if (!PVPDFWriter::pdfWriter().writePDFToFile(path, *canvas, args))
      std::abort();
  }
}
BENCHMARK(BM_PDFWriterSameArea)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
