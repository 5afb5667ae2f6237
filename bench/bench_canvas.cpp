// What the canvas costs in a shown window of 1500 × 1000 points, over the
// design benchmark's 100,000 graphics on 5 layers: a full display of the
// whole page; the repair of one damaged 100 × 100 point area through a
// design change, also as the fraction of a full display it costs
// ("fraction_of_full_display", and "cpu_fraction_of_full_display" by the
// processor time of the thread, steadier on a busy machine); one scroll step by pixel copy and one new
// graphic painted over the screen, at magnification 4. The scroll step and
// the new graphic run twice, over all the graphics and over only those near
// what is shown: neither may grow with the number of graphics. The full
// display runs once more on 1, 2 and 4 threads.
#include "BenchDesign.h"
#include "BenchWindows.h"
#include "ThreadClock.h"

#include "canvas/interfaces/PVCanvasDocument.h"
#include "canvas/view/PVGraphicView.h"

#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"

#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/windows/Window.h"
#include "platform/runtime/WorkerPool.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <limits>
#include <map>
#include <memory>
#include <random>

namespace {

const platform::Rect kDamage(400, 600, 100, 100);

class BenchDocument : public PVCanvasDocument {
public:
  explicit BenchDocument(PVDesign* design) : design_(design) {}
  PVGraphicsDocument* graphicsDocument() const override { return nullptr; }
  PVDesign* design() const override { return design_; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return nullptr; }
  platform::UndoManager* undoManager() const override { return nullptr; }
  platform::gui::View* imageAreaView() const override { return nullptr; }
  platform::BezierPath pageBoundsPath() const override { return {}; }
  platform::BezierPath pageMarginsPath() const override { return {}; }
  PVToolContext* toolContext() const override { return nullptr; }
  PVCanvasToolEngine* toolEngine() const override { return nullptr; }

private:
  PVDesign* design_;
};

enum class View {
  WholePage,    // all 100,000 graphics, the page fitted into the canvas
  Zoomed,       // all 100,000 graphics at magnification 4, a small part of the page shown
  NearTheView,  // as Zoomed, without the graphics far from what is shown
};

// A window showing the benchmark design, new graphics going to its top layer.
struct Scene {
  explicit Scene(View view)
      : design(makeBenchDesign()), document(design.get()),
        window(platform::Rect(0, 0, 1500, 1000), platform::gui::WindowKind::Document)
  {
    auto* content = new platform::gui::View(platform::Rect(0, 0, 1500, 1000));
    window.setContentView(content);
    canvas = new PVGraphicView(platform::Rect(0, 0, 1500, 1000));
    content->addSubview(canvas);
    window.orderFront();
    waitUntilExposed(*window.surface());
    design->setCreationLayer(design->graphicsLayer(kBenchLayerCount - 1));
    canvas->setupWithOwningDocument(&document);
    canvas->setOnScreen(true);
    if (view == View::WholePage) {
      const double dpi = PVSettingsHub::shared().screenDPI();
      canvas->setBoundsByOrigin({0, 0}, std::min(1500 * 72 / (dpi * kBenchA3.width), 1000 * 72 / (dpi * kBenchA3.height)));
    } else {
      canvas->setBoundsByOrigin({kDamage.minX() - 50, kDamage.minY() - 30}, 4);
    }
    if (view == View::NearTheView) {
      const platform::Rect near = outsetRectCopy(canvas->bounds(), 100);
      for (const auto& layer : design->graphicsLayers())
        for (const auto& graphic : layer->getGraphics())
          if (!platform::intersectsRect(graphic->totalBbox(), near))
            layer->removeGraphic(*graphic);
    }
    canvas->display();
  }

  std::int64_t graphicCount() const
  {
    std::int64_t count = 0;
    for (const auto& layer : design->graphicsLayers())
      count += static_cast<std::int64_t>(layer->graphics().size());
    return count;
  }

  std::unique_ptr<PVDesign> design;
  BenchDocument document;
  platform::gui::Window window;
  PVGraphicView* canvas = nullptr;
};

Scene& scene(View view)
{
  benchApplication();
  static std::map<View, std::unique_ptr<Scene>> scenes;
  auto& made = scenes[view];
  if (!made)
    made = std::make_unique<Scene>(view);
  return *made;
}

double secondsOf(const std::function<void()>& work)
{
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The processor time this thread spends on `work`: on a machine shared
// with other busy processes it varies far less than the time on the clock.
double cpuSecondsOf(const std::function<void()>& work)
{
  const double start = threadSeconds();
  work();
  return threadSeconds() - start;
}

// On one thread, as the figures before tiled drawing were taken.
void BM_CanvasFullDisplay(benchmark::State& state)
{
  Scene& s = scene(View::WholePage);
  const platform::ScopedWorkerThreads oneThread(1);
  for (auto _ : state)
    s.canvas->display();
}
BENCHMARK(BM_CanvasFullDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();

// The full display with its tiles drawn on 1, 2 and 4 threads; the goal is
// at most 0.6 of the one-thread time on 2 and 0.35 on 4
// ("of_one_thread", against a one-thread display measured in the same run).
void BM_CanvasFullDisplayThreads(benchmark::State& state)
{
  Scene& s = scene(View::WholePage);
  const auto threads = static_cast<int>(state.range(0));
  double oneThread = std::numeric_limits<double>::infinity();
  {
    const platform::ScopedWorkerThreads pool(1);
    for (int i = 0; i < 3; ++i)
      oneThread = std::min(oneThread, secondsOf([&] { s.canvas->display(); }));
  }
  const platform::ScopedWorkerThreads pool(threads);
  double total = 0;
  for (auto _ : state)
    total += secondsOf([&] { s.canvas->display(); });
  state.counters["threads"] = threads;
  state.counters["of_one_thread"] = total / static_cast<double>(state.iterations()) / oneThread;
}
BENCHMARK(BM_CanvasFullDisplayThreads)->Arg(1)->Arg(2)->Arg(4)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CanvasRepairDamagedArea(benchmark::State& state)
{
  Scene& s = scene(View::WholePage);
  double fullDisplay = std::numeric_limits<double>::infinity();
  double fullDisplayCPU = fullDisplay;
  // The fraction is of a full display on one thread.
  const platform::ScopedWorkerThreads oneThread(1);
  for (int i = 0; i < 3; ++i) {
    double cpu = 0;
    fullDisplay = std::min(fullDisplay, secondsOf([&] { cpu = cpuSecondsOf([&] { s.canvas->display(); }); }));
    fullDisplayCPU = std::min(fullDisplayCPU, cpu);
  }
  auto area = PVDamageArea::damageArea();
  area->addDamageRect(kDamage);
  double repairs = 0;
  double repairsCPU = 0;
  for (auto _ : state) {
    repairs += secondsOf([&] {
      repairsCPU += cpuSecondsOf([&] { postDesignChanged(s.design.get(), PVDesignChangeGraphicsChanged, area); });
    });
  }
  const auto n = static_cast<double>(state.iterations());
  state.counters["full_display_ms"] = fullDisplay * 1000;
  state.counters["fraction_of_full_display"] = repairs / n / fullDisplay;
  state.counters["cpu_fraction_of_full_display"] = repairsCPU / n / fullDisplayCPU;
}
BENCHMARK(BM_CanvasRepairDamagedArea)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CanvasScrollStep(benchmark::State& state)
{
  Scene& s = scene(static_cast<View>(state.range(0)));
  double direction = 1;
  for (auto _ : state) {
    // Five points (twenty-odd pixels) across and back, so that the view
    // stays where it is.
    s.canvas->scrollByOffset({5 * direction, 1.25 * direction}, 0, {});
    direction = -direction;
  }
  state.counters["graphics"] = static_cast<double>(s.graphicCount());
}
BENCHMARK(BM_CanvasScrollStep)->Arg(static_cast<int>(View::NearTheView))->Arg(static_cast<int>(View::Zoomed))->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CanvasNewGraphic(benchmark::State& state)
{
  Scene& s = scene(static_cast<View>(state.range(0)));
  std::mt19937 random(99);
  const platform::Rect shown = s.canvas->bounds();
  std::uniform_real_distribution<double> x(shown.minX(), shown.maxX() - 30);
  std::uniform_real_distribution<double> y(shown.minY(), shown.maxY() - 20);
  for (auto _ : state) {
    const platform::Rect box(x(random), y(random), 30, 20);
    auto shape = BenchShape::make(BenchShape::Kind::Oval, box, 2, 1, random);
    s.canvas->acceptNewGraphic(shape);
    auto area = PVDamageArea::damageArea();
    area->addDamageRect(shape->totalBbox());
    postNewGraphic(s.design.get(), shape, area);
  }
  state.counters["graphics"] = static_cast<double>(s.graphicCount());
}
BENCHMARK(BM_CanvasNewGraphic)->Arg(static_cast<int>(View::NearTheView))->Arg(static_cast<int>(View::Zoomed))->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
