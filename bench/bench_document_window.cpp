// A document window over bench_document's design of 100,000 graphics:
//   ReadFile             reading the file into the model's document
//   BuildWindow          building the window's objects (canvas, stripe,
//                        selection, undoer, tool context and engine, grid,
//                        bar rows) and applying the file's view state
//   FirstDraw            drawing the built window's views once
//   ValidateStripe       the stripe's states with all 100,000 graphics
//                        selected; it runs on every selection and undo
//                        notification, so it must stay well under 1 ms
#include "BenchScene.h"
#include "BenchWindows.h"

#include "canvas/window/PVGraphicsDocumentController.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"
#include "platform/gui/windows/Window.h"
#include "platform/system/ResourceLocator.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const std::string& largeDocumentPath()
{
  // Built once, on the first call; later calls return the same string, so all benchmarks in a run
  // read one file. If the write fails, the throw leaves the static unset.
  static const std::string path = [] {
    // The process id keeps two runs at the same time from writing to one file.
    std::string file = (fs::temp_directory_path() / ("bench-window-" + std::to_string(::getpid()) + ".pl2")).string();
    PVGraphicsDocument made;
    bench_scene::fillDesign(made.design(), 100000);
    if (!made.writeToFile(file))
      throw std::runtime_error("cannot write " + file);
    std::atexit([] { fs::remove(largeDocumentPath()); });
    return file;
  }();
  return path;
}

// Returns null after marking the run as skipped, so a caller must check the result before using
// it.
std::unique_ptr<PVGraphicsDocumentController> readDocument(benchmark::State& state)
{
  benchApplication();
  platform::setResourceFolderOverride(PELLMARK_RESOURCES);
  auto document = std::make_unique<PVGraphicsDocumentController>();
  // Reports every font name as available, and is set before the read so that it already holds
  // while the file is loaded.
  document->graphicsDocument().setFontAvailability([](const std::string&) { return true; });
  if (!document->readFromFile(largeDocumentPath(), kPellmarkFileType)) {
    state.SkipWithError("the document could not be read");
    return nullptr;
  }
  return document;
}

void ReadFile(benchmark::State& state)
{
  // Writes the file before the loop; otherwise the first timed read would also pay for filling and
  // saving the design.
  largeDocumentPath();
  // The document is a temporary, so its destruction is timed along with the read.
  for (auto _ : state)
    benchmark::DoNotOptimize(readDocument(state).get());
}
BENCHMARK(ReadFile)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void BuildWindow(benchmark::State& state)
{
  for (auto _ : state) {
    state.PauseTiming();
    auto document = readDocument(state);
    if (!document)
      return;
    state.ResumeTiming();
    document->makeWindowControllers();
    // The window is made on first request, so without this call its construction would go
    // unmeasured.
    benchmark::DoNotOptimize(document->window());
    state.PauseTiming();
    // Destroyed while the clock is stopped, which keeps the teardown out of the result.
    document.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BuildWindow)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void FirstDraw(benchmark::State& state)
{
  // Each pass takes a fresh document, since a second display of the same window would no longer be
  // a first draw.
  for (auto _ : state) {
    state.PauseTiming();
    auto document = readDocument(state);
    if (!document)
      return;
    document->makeWindowControllers();
    platform::gui::Window* window = document->window();
    state.ResumeTiming();
    window->display();
    state.PauseTiming();
    document.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(FirstDraw)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

void ValidateStripe(benchmark::State& state)
{
  auto document = readDocument(state);
  if (!document)
    return;
  document->makeWindowControllers();
  // Called only for its effect: it brings the window into being before the stripe is validated.
  document->window();
  PVSelectionList& selection = *document->selectionList();
  for (const auto& layer : document->graphicsDocument().design().graphicsLayers())
    selection.addAllGraphicsInArray(layer->graphics());
  // Nothing changes the selection between passes, so one setup serves them all and the library may
  // choose the iteration count.
  for (auto _ : state)
    document->validateBottomStripeButtons();
  // Shows in the report how many graphics were really selected.
  state.counters["selected"] = static_cast<double>(selection.count());
}
BENCHMARK(ValidateStripe)->Unit(benchmark::kMicrosecond);

}  // namespace
