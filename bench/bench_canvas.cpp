// What the canvas costs in a shown window of 1500 × 1000 points, over the
// design benchmark's 100,000 graphics on 5 layers: a full display; the
// repair of one damaged 100 × 100 point area through a design change, also
// as the fraction of a full display it costs ("fraction_of_full_display");
// one scroll step by pixel copy; and one new graphic painted over the
// screen. The scroll step and the new graphic also run over 1,000 graphics:
// neither may grow with the number of graphics.
#include "BenchDesign.h"
#include "BenchWindows.h"

#include "canvas/PVCanvasDocument.h"
#include "canvas/PVGraphicView.h"

#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"

#include "platform/gui/Window.h"

#include <benchmark/benchmark.h>

#include <chrono>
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

// A window showing a design of `graphicCount` graphics at magnification 1,
// new graphics going to its top layer.
struct Scene {
  explicit Scene(int graphicCount)
      : design(makeBenchDesign(graphicCount)), document(design.get()),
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
    canvas->setBoundsOrigin({kDamage.minX() - 300, kDamage.minY() - 200});
    canvas->display();
  }

  std::unique_ptr<PVDesign> design;
  BenchDocument document;
  platform::gui::Window window;
  PVGraphicView* canvas = nullptr;
};

Scene& scene(int graphicCount)
{
  benchApplication();
  static std::map<int, std::unique_ptr<Scene>> scenes;
  auto& made = scenes[graphicCount];
  if (!made)
    made = std::make_unique<Scene>(graphicCount);
  return *made;
}

double secondsOf(const std::function<void()>& work)
{
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_CanvasFullDisplay(benchmark::State& state)
{
  Scene& s = scene(kBenchGraphicCount);
  for (auto _ : state)
    s.canvas->display();
}
BENCHMARK(BM_CanvasFullDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_CanvasRepairDamagedArea(benchmark::State& state)
{
  Scene& s = scene(kBenchGraphicCount);
  double fullDisplay = secondsOf([&] { s.canvas->display(); });
  for (int i = 0; i < 2; ++i)
    fullDisplay = std::min(fullDisplay, secondsOf([&] { s.canvas->display(); }));
  auto area = PVDamageArea::damageArea();
  area->addDamageRect(kDamage);
  double repairs = 0;
  for (auto _ : state)
    repairs += secondsOf([&] { postDesignChanged(s.design.get(), PVDesignChangeGraphicsChanged, area); });
  state.counters["full_display_ms"] = fullDisplay * 1000;
  state.counters["fraction_of_full_display"] = repairs / static_cast<double>(state.iterations()) / fullDisplay;
}
BENCHMARK(BM_CanvasRepairDamagedArea)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CanvasScrollStep(benchmark::State& state)
{
  Scene& s = scene(static_cast<int>(state.range(0)));
  double direction = 1;
  for (auto _ : state) {
    // Twenty points across and back, so that the view stays where it is.
    s.canvas->scrollByOffset({20 * direction, 5 * direction}, 0, {});
    direction = -direction;
  }
  state.counters["graphics"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CanvasScrollStep)->Arg(1000)->Arg(kBenchGraphicCount)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_CanvasNewGraphic(benchmark::State& state)
{
  Scene& s = scene(static_cast<int>(state.range(0)));
  std::mt19937 random(99);
  std::uniform_real_distribution<double> x(kDamage.minX() - 200, kDamage.maxX() + 200);
  std::uniform_real_distribution<double> y(kDamage.minY() - 150, kDamage.maxY() + 150);
  for (auto _ : state) {
    const platform::Rect box(x(random), y(random), 30, 20);
    auto shape = BenchShape::make(BenchShape::Kind::Oval, box, 2, 1, random);
    s.canvas->acceptNewGraphic(shape);
    auto area = PVDamageArea::damageArea();
    area->addDamageRect(shape->totalBbox());
    postNewGraphic(s.design.get(), shape, area);
  }
  state.counters["graphics"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_CanvasNewGraphic)->Arg(1000)->Arg(kBenchGraphicCount)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
