// What saving and opening a large document costs, next to drawing it once
// and next to a plain program reading and writing the same drawing: 10,000
// and 100,000 mixed graphics (filled and stroked paths, some with a gradient
// fill, some in groups) spread over an A3 page on 5 layers. Opening is
// compared with one full draw into an A3 image at 150 dpi
// ("open_to_draw_ratio"), since a file the user opens is drawn at once.
// Opening and saving together are compared with a plain parse and write of
// the same drawing as JSON into flat arrays (PlainDrawing.h), run in turn
// with ours: the time and the heap peak of each, and their ratios. The heap
// counter sees only operator new, so the blocks of the graphic store (where
// the graphics themselves live) are added to our peak separately ("store_MB",
// "total_peak_ratio"); the resident peak of each in a child process counts
// everything ("rss_peak_ratio").
// The second argument, when 1, opens and saves the styled scene (a third of
// the strokes dashed, an eighth of the graphics blended).
// BM_SaveAndReopenAMillionGraphics saves and opens a design of a million
// graphics. BM_ReopenAndSaveAgain checks that an opened design saves to the same bytes
// again; PELLMARK_BENCH_LARGE=1000000 runs it on a design of that many
// graphics too. PELLMARK_BENCH_PALETTE=64 draws the scene's colours from 64,
// so that they repeat as in real drawings.
#include "BenchScene.h"
#include "ChildPeakMemory.h"
#include "HeapCounter.h"
#include "PlainDrawing.h"

#include "model/PVGraphicsDocument.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/kinds/PVGraphicStore.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"

#include "geometry/KeyedArchiving.h"

#include "platform/values/BezierPath.h"
#include "platform/values/CNumbers.h"
#include "platform/drawing/ImageContext.h"

#include <benchmark/benchmark.h>

#include <array>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <stdexcept>
#include <unistd.h>

namespace {

using namespace bench_scene;

constexpr double kBackingScale = 150.0 / 72.0;

// The same scene as the plain program holds it.
PlainDrawing plainScene(int count, bool styled)
{
  PlainDrawing d;
  walkScene(count, [&](int entry, int member, const SceneGraphic& g) {
    d.beginGraphic(std::string(PVPathGraphic::kClassName), entry % kLayerCount, member < 0 ? -1 : entry,
                   g.lineWidth);
    const std::size_t i = d.size() - 1;
    if (!g.lineDash.empty())
      d.lineDash[i] = d.dashNamed(g.lineDash);
    d.blendMode[i] = g.blendMode;
    auto appendColor = [&](const RGB& c) {
      const auto at = static_cast<std::int64_t>(d.colors.size());
      d.colors.insert(d.colors.end(), c.begin(), c.end());
      return at;
    };
    if (g.hasFill())
      d.fillAt[i] = appendColor(g.fill);
    if (g.hasStroke())
      d.strokeAt[i] = appendColor(g.stroke);
    if (g.kind == SceneGraphic::kGradientRect) {
      d.gradientAt[i] = static_cast<std::int64_t>(d.gradients.size());
      d.gradients.insert(d.gradients.end(), {g.box.minX(), g.box.minY(), g.box.maxX(), g.box.maxY()});
      for (int s : {0, 1}) {
        d.gradients.push_back(s);
        d.gradients.insert(d.gradients.end(), g.gradient[s].begin(), g.gradient[s].end());
      }
    }
    const platform::BezierPath path = g.path();
    for (const platform::BezierPath::Element& e : path.elements()) {
      d.elements += "mlcz"[static_cast<int>(e.kind)];
      for (int p = 0; p < platform::BezierPath::pointCount(e.kind); ++p) {
        d.points.push_back(e.points[static_cast<std::size_t>(p)].x);
        d.points.push_back(e.points[static_cast<std::size_t>(p)].y);
      }
    }
  }, styled);
  return d;
}

std::string benchFile(int count, bool styled, const char* extension)
{
  return (std::filesystem::temp_directory_path() / ("bench-document-" + std::to_string(::getpid()) + "-" +
                                                    std::to_string(count) + (styled ? "-styled" : "") + extension))
      .string();
}

// The scene of `count` graphics as our document and its file, and as the
// plain program's JSON file.
struct SharedDocument {
  SharedDocument(int graphics, bool withStyles) : count(graphics), styled(withStyles)
  {
    fillDesign(document.design(), count, styled);
    if (!document.writeToFile(path))
      throw std::runtime_error("could not write " + path);
    writePlainFile(plainPath, writePlainJson(plainScene(count, styled)));
  }
  ~SharedDocument()
  {
    std::filesystem::remove(path);
    std::filesystem::remove(plainPath);
  }
  int count;
  bool styled;
  PVGraphicsDocument document;
  std::string path = benchFile(count, styled, ".pm");
  std::string plainPath = benchFile(count, styled, ".json");
};

SharedDocument& shared(int count, bool styled = false)
{
  static std::map<std::pair<int, bool>, std::unique_ptr<SharedDocument>> documents;
  std::unique_ptr<SharedDocument>& doc = documents[{count, styled}];
  if (!doc)
    doc = std::make_unique<SharedDocument>(count, styled);
  return *doc;
}

// The shared document the benchmark's arguments name: its count, and
// whether it is styled.
SharedDocument& sharedOf(const benchmark::State& state)
{
  return shared(static_cast<int>(state.range(0)), state.range(1) != 0);
}

void documentSizes(benchmark::internal::Benchmark* bench)
{
  bench->Args({10000, 0})->Args({100000, 0})->Args({100000, 1});
}

std::unique_ptr<PVGraphicsDocument> openDocument(const std::string& path)
{
  auto doc = std::make_unique<PVGraphicsDocument>();
  doc->setFontAvailability([](const std::string&) { return true; });
  if (!doc->readFromFile(path, kPellmarkFileType) || doc->doa())
    throw std::runtime_error("could not open " + path);
  return doc;
}

void drawDesign(const PVDesign& design, platform::GraphicsContext& context)
{
  const platform::Rect page({0, 0}, kA3);
  const PVDrawOptions options = PVDrawingContext::currentOptions();
  context.saveGraphicsState();
  context.clipToRect(page);
  for (const auto& layer : design.graphicsLayers()) {
    if (layer->visible())
      layer->drawMe(context, options, page);
  }
  context.restoreGraphicsState();
}

double secondsOf(const std::function<void()>& work)
{
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The seconds and the heap peak (bytes beyond what was live before) of `work`.
struct Cost {
  double seconds;
  double peakBytes;
};

Cost costOf(const std::function<void()>& work)
{
  const std::size_t before = heapcounter::startPeak();
  const double seconds = secondsOf(work);
  return {seconds, static_cast<double>(heapcounter::peak.load() - before)};
}

// Our open and save of the file; answers how many blocks the graphic store
// holds once both are done, the opened design still standing.
std::size_t openAndSave(const SharedDocument& doc, const std::string& savePath)
{
  std::unique_ptr<PVGraphicsDocument> opened = openDocument(doc.path);
  if (!opened->writeToFile(savePath))
    throw std::runtime_error("could not write " + savePath);
  return PVGraphicStore::blockCount();
}

// The plain program's read and write of the same drawing.
void plainParseAndWrite(const SharedDocument& doc, const std::string& savePath)
{
  PlainDrawing drawing = PlainJsonReader(readPlainFile(doc.plainPath)).read();
  writePlainFile(savePath, writePlainJson(drawing));
}

constexpr double kMB = 1 << 20;

// Saving the design made in memory; the heap peak is what the save takes
// beyond the design itself.
void BM_SaveDocument(benchmark::State& state)
{
  SharedDocument& doc = sharedOf(state);
  const std::string path = doc.path + ".save";
  double peakBytes = 0;
  for (auto _ : state) {
    const Cost cost = costOf([&] {
      if (!doc.document.writeToFile(path))
        state.SkipWithError("save failed");
    });
    peakBytes = std::max(peakBytes, cost.peakBytes);
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  state.counters["peak_MB"] = peakBytes / kMB;
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveDocument)->Apply(documentSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening (its heap peak the largest of the iterations, and what the opened
// document holds), then one full draw
// of what was opened; the ratio says how much of the wait before the user
// sees the page is the reading.
void BM_OpenDocument(benchmark::State& state)
{
  SharedDocument& doc = sharedOf(state);
  double opening = 0;
  double peakBytes = 0;
  double heldBytes = 0;
  std::unique_ptr<PVGraphicsDocument> opened;
  for (auto _ : state) {
    opened.reset();
    const std::size_t before = heapcounter::live.load();
    const Cost open = costOf([&] { opened = openDocument(doc.path); });
    opening += open.seconds;
    peakBytes = std::max(peakBytes, open.peakBytes);
    heldBytes = static_cast<double>(heapcounter::live.load() - before);
  }
  auto context = platform::ImageContext::create(kA3, kBackingScale);
  const double drawing = secondsOf([&] { drawDesign(opened->design(), *context); });
  const double perOpen = opening / static_cast<double>(state.iterations());
  state.counters["peak_MB"] = peakBytes / kMB;
  state.counters["held_MB"] = heldBytes / kMB;
  state.counters["draw_ms"] = drawing * 1000;
  state.counters["open_to_draw_ratio"] = perOpen / drawing;
}
BENCHMARK(BM_OpenDocument)->Apply(documentSizes)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DrawDocument(benchmark::State& state)
{
  const PVDesign& design = shared(static_cast<int>(state.range(0))).document.design();
  auto context = platform::ImageContext::create(kA3, kBackingScale);
  for (auto _ : state)
    drawDesign(design, *context);
}
BENCHMARK(BM_DrawDocument)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

// Our open + save of the file, timed; in turn with each, untimed, the plain
// parse and write of the same drawing. The counters give both programs' time
// and heap peak (the largest of the iterations), their ratios, and the bytes
// per graphic of both files.
void BM_OpenAndSaveDocument(benchmark::State& state)
{
  SharedDocument& doc = sharedOf(state);
  const std::string ours = doc.path + ".save";
  const std::string plain = doc.plainPath + ".save";
  Cost own{0, 0};
  Cost baseline{0, 0};
  double storeBytes = 0;
  for (auto _ : state) {
    const Cost b = costOf([&] { plainParseAndWrite(doc, plain); });
    const std::size_t blocksBefore = PVGraphicStore::blockCount();
    std::size_t blocksAfter = blocksBefore;
    const Cost o = costOf([&] { blocksAfter = openAndSave(doc, ours); });
    const std::size_t blocksTaken = blocksAfter > blocksBefore ? blocksAfter - blocksBefore : 0;
    storeBytes = std::max(storeBytes, static_cast<double>(blocksTaken * PVGraphicStore::kBlockBytes));
    state.SetIterationTime(o.seconds);
    own = {own.seconds + o.seconds, std::max(own.peakBytes, o.peakBytes)};
    baseline = {baseline.seconds + b.seconds, std::max(baseline.peakBytes, b.peakBytes)};
  }
  // The resident peaks see what the heap counter cannot: what C libraries
  // take with malloc, the store and the mapped file. Freed memory goes back
  // to the system first, so that neither side reuses pages already resident.
  ::malloc_trim(0);
  const double rss = peakMegabytesOf([&] { openAndSave(doc, ours); });
  ::malloc_trim(0);
  const double plainRss = peakMegabytesOf([&] { plainParseAndWrite(doc, plain); });
  const double graphics = doc.count;
  const double iterations = static_cast<double>(state.iterations());
  state.counters["plain_ms"] = baseline.seconds / iterations * 1000;
  state.counters["time_ratio"] = own.seconds / baseline.seconds;
  state.counters["peak_MB"] = own.peakBytes / kMB;
  state.counters["plain_peak_MB"] = baseline.peakBytes / kMB;
  state.counters["peak_ratio"] = own.peakBytes / baseline.peakBytes;
  state.counters["store_MB"] = storeBytes / kMB;
  state.counters["total_peak_ratio"] = (own.peakBytes + storeBytes) / baseline.peakBytes;
  state.counters["rss_peak_MB"] = rss;
  state.counters["plain_rss_peak_MB"] = plainRss;
  state.counters["rss_peak_ratio"] = rss / plainRss;
  state.counters["file_B_per_graphic"] = static_cast<double>(std::filesystem::file_size(ours)) / graphics;
  state.counters["plain_B_per_graphic"] = static_cast<double>(std::filesystem::file_size(plain)) / graphics;
  std::filesystem::remove(ours);
  std::filesystem::remove(plain);
}
BENCHMARK(BM_OpenAndSaveDocument)
    ->Apply(documentSizes)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3);

std::vector<char> fileBytes(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The saved design opened and saved again gives the same bytes. The design
// made here in memory is not quite one that was read (a new document counts
// its layers and has no background colour in its table until it is saved and
// read), so the bytes compared are those of the first and the second reopened
// save; the timing is that of the first open and save.
void BM_ReopenAndSaveAgain(benchmark::State& state)
{
  SharedDocument& doc = sharedOf(state);
  const std::string once = doc.path + ".once";
  const std::string twice = doc.path + ".twice";
  for (auto _ : state) {
    if (!openDocument(doc.path)->writeToFile(once))
      state.SkipWithError("saving the opened design failed");
  }
  if (!openDocument(once)->writeToFile(twice))
    state.SkipWithError("saving the design opened again failed");
  if (fileBytes(once) != fileBytes(twice)) {
    // Both files are kept to be compared.
    state.SkipWithError(("the reopened design saved to other bytes: compare " + once + " with " + twice).c_str());
    return;
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(once));
  std::filesystem::remove(once);
  std::filesystem::remove(twice);
}

void withLargeDesign(benchmark::internal::Benchmark* bench)
{
  bench->Args({100000, 0})->Args({100000, 1});
  const char* large = std::getenv("PELLMARK_BENCH_LARGE");
  if (large && std::atoi(large) > 0)
    bench->Args({std::atoi(large), 0});
}
BENCHMARK(BM_ReopenAndSaveAgain)->Apply(withLargeDesign)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A design of a million graphics saves and opens again whole: the reader's
// size limit follows the file's own size, and the writer keeps to what the
// reader takes. The time is that of the save and the open together; the
// file's size is a counter.
void BM_SaveAndReopenAMillionGraphics(benchmark::State& state)
{
  const int count = static_cast<int>(state.range(0));
  PVGraphicsDocument document;
  fillDesign(document.design(), count);
  const std::string path = benchFile(count, false, ".whole.pm");
  for (auto _ : state) {
    if (platform::Result<void> written = document.writeToFile(path); !written) {
      state.SkipWithError(("the design could not be saved: " + written.error()).c_str());
      return;
    }
    const std::unique_ptr<PVGraphicsDocument> opened = openDocument(path);
    if (opened->design().primitiveCount() != document.design().primitiveCount())
      state.SkipWithError("the design opened again holds other graphics");
  }
  const auto bytes = static_cast<double>(std::filesystem::file_size(path));
  state.counters["bytes"] = bytes;
  state.counters["bytes_per_graphic"] = bytes / count;
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveAndReopenAMillionGraphics)->Arg(1000000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The plain program alone: its time is the yardstick of the one above.
void BM_PlainParseAndWrite(benchmark::State& state)
{
  SharedDocument& doc = shared(static_cast<int>(state.range(0)));
  const std::string plain = doc.plainPath + ".save";
  for (auto _ : state)
    plainParseAndWrite(doc, plain);
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(plain));
  std::filesystem::remove(plain);
}
BENCHMARK(BM_PlainParseAndWrite)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
