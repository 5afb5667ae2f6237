// What saving and opening a large document costs, next to drawing it once:
// 100,000 mixed graphics (filled and stroked paths, some with a gradient
// fill, some in groups) spread over an A3 page on 5 layers. Opening is
// compared with one full draw into an A3 image at 150 dpi
// ("open_to_draw_ratio"), since a file the user opens is drawn at once.
// PELLMARK_BENCH_GRAPHICS sets another number of graphics (10,000 shows the
// growth; 1,000,000 that a design that large saves, opens and saves again to
// the same bytes). "peak_mb" is how far the resident memory rose above what
// was held before the operation.
#include "model/PVGraphicsDocument.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"

#include "geometry/KeyedArchiving.h"

#include "platform/values/BezierPath.h"
#include "platform/values/CNumbers.h"
#include "platform/drawing/ImageContext.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <random>
#include <stdexcept>
#include <malloc.h>
#include <unistd.h>

namespace {

int graphicCount()
{
  const char* text = std::getenv("PELLMARK_BENCH_GRAPHICS");
  const int count = text ? std::atoi(text) : 0;
  return count > 0 ? count : 100000;
}
const int kGraphicCount = graphicCount();
constexpr int kLayerCount = 5;
constexpr int kGroupSize = 4;
const platform::Size kA3{841.89, 1190.55};
constexpr double kBackingScale = 150.0 / 72.0;

platform::Color randomColor(std::mt19937& random)
{
  std::uniform_real_distribution<double> unit(0, 1);
  return platform::Color::deviceRGB(unit(random), unit(random), unit(random));
}

// A two-stop axial gradient across `box`, made through the file reader as
// a saved one would be.
std::shared_ptr<PVGradientFill> gradientAcross(const platform::Rect& box, std::mt19937& random)
{
  platform::PlistArray stops;
  for (double t : {0.0, 1.0})
    stops.emplace_back(platform::PlistDictionary{
        {"k107", t}, {"k108", 0.5}, {"k106", true}, {"k110", archiveColor(randomColor(random))}});
  platform::PlistDictionary dict{{"k105", true},
                                 {"k100", static_cast<std::int64_t>(PVGradientFill::kAxial)},
                                 {"k101", platform::formatC("{%g, %g}", box.minX(), box.minY())},
                                 {"k102", platform::formatC("{%g, %g}", box.maxX(), box.maxY())},
                                 {"k104", std::move(stops)}};
  PVContextInfo context;
  context.documentColorSpace = platform::ColorSpace::genericRGB();
  return PVGradientFill::loadFromPropertyListRepresentation(dict, context);
}

std::shared_ptr<PVGraphic> randomPath(std::mt19937& random)
{
  std::uniform_real_distribution<double> x(0, kA3.width);
  std::uniform_real_distribution<double> y(0, kA3.height);
  std::uniform_real_distribution<double> side(4, 60);
  std::uniform_real_distribution<double> width(0.5, 3);
  std::uniform_int_distribution<int> kind(0, 9);
  const platform::Rect box(x(random), y(random), side(random), side(random));
  PVPathGraphic::Attributes a;
  a.isNonColorway = true;
  a.lineWidth = width(random);
  const int k = kind(random);
  if (k < 4) {  // filled rectangle
    a.path = platform::BezierPath::withRect(box);
    a.isClosed = true;
    a.fillColor = randomColor(random);
  } else if (k < 7) {  // filled and stroked oval
    a.path = platform::BezierPath::withOvalInRect(box);
    a.isClosed = true;
    a.fillColor = randomColor(random);
    a.strokeColor = randomColor(random);
  } else if (k < 9) {  // stroked polyline
    a.path.appendPolygon({{box.minX(), box.minY()}, {box.maxX(), box.midY()}, {box.minX(), box.maxY()}});
    a.strokeColor = randomColor(random);
  } else {  // gradient-filled rectangle
    a.path = platform::BezierPath::withRect(box);
    a.isClosed = true;
    a.specialFill = gradientAcross(box, random);
  }
  return PVPathGraphic::make(a);
}

// Every 10th top-level entry is a group of kGroupSize paths.
void fillDesign(PVDesign& design)
{
  for (int i = 1; i < kLayerCount; ++i)
    design.addLayer();
  std::mt19937 random(1234);
  int made = 0;
  int entry = 0;
  while (made < kGraphicCount) {
    std::shared_ptr<PVGraphic> graphic;
    if (entry % 10 == 0 && made + kGroupSize <= kGraphicCount) {
      auto group = PVGroupGraphic::make();
      for (int j = 0; j < kGroupSize; ++j)
        group->addGraphic(randomPath(random));
      graphic = group;
      made += kGroupSize;
    } else {
      graphic = randomPath(random);
      ++made;
    }
    design.graphicsLayer(entry % kLayerCount)->addGraphic(graphic);
    ++entry;
  }
}

std::string benchFile()
{
  return (std::filesystem::temp_directory_path() / ("bench-document-" + std::to_string(::getpid()) + ".pm"))
      .string();
}

struct SharedDocument {
  SharedDocument()
  {
    fillDesign(document.design());
    if (!document.writeToFile(path))
      throw std::runtime_error("could not write " + path);
  }
  ~SharedDocument() { std::filesystem::remove(path); }
  PVGraphicsDocument document;
  std::string path = benchFile();
};

SharedDocument& shared()
{
  static SharedDocument doc;
  return doc;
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

// A line of /proc/self/status in kB, as bytes.
double statusBytes(const std::string& field)
{
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field + ":", 0) == 0)
      return std::atof(line.c_str() + field.size() + 1) * 1024;
  }
  return 0;
}

// How far the resident memory rises above its level at construction: freed
// heap is handed back first and the kernel's high-water mark reset.
class PeakMemory {
public:
  PeakMemory()
  {
    ::malloc_trim(0);
    std::ofstream("/proc/self/clear_refs") << "5";
    before_ = statusBytes("VmRSS");
  }
  double risenMegabytes() const { return (statusBytes("VmHWM") - before_) / 1e6; }

private:
  double before_ = 0;
};

void BM_SaveDocument(benchmark::State& state)
{
  SharedDocument& doc = shared();
  const std::string path = doc.path + ".save";
  double peak = 0;
  for (auto _ : state) {
    PeakMemory memory;
    if (!doc.document.writeToFile(path))
      state.SkipWithError("save failed");
    peak = std::max(peak, memory.risenMegabytes());
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  state.counters["bytes_per_graphic"] = state.counters["bytes"] / kGraphicCount;
  state.counters["peak_mb"] = peak;
  std::filesystem::remove(path);
}
BENCHMARK(BM_SaveDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

// Opening, then one full draw of what was opened; the ratio says how much
// of the wait before the user sees the page is the reading.
void BM_OpenDocument(benchmark::State& state)
{
  SharedDocument& doc = shared();
  double opening = 0;
  std::unique_ptr<PVGraphicsDocument> opened;
  double peak = 0;
  for (auto _ : state) {
    opened.reset();
    PeakMemory memory;
    opening += secondsOf([&] { opened = openDocument(doc.path); });
    peak = std::max(peak, memory.risenMegabytes());
  }
  state.counters["peak_mb"] = peak;
  auto context = platform::ImageContext::create(kA3, kBackingScale);
  const double drawing = secondsOf([&] { drawDesign(opened->design(), *context); });
  const double perOpen = opening / static_cast<double>(state.iterations());
  state.counters["draw_ms"] = drawing * 1000;
  state.counters["open_to_draw_ratio"] = perOpen / drawing;
}
BENCHMARK(BM_OpenDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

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
  SharedDocument& doc = shared();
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
BENCHMARK(BM_ReopenAndSaveAgain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_DrawDocument(benchmark::State& state)
{
  const PVDesign& design = shared().document.design();
  auto context = platform::ImageContext::create(kA3, kBackingScale);
  for (auto _ : state)
    drawDesign(design, *context);
}
BENCHMARK(BM_DrawDocument)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
