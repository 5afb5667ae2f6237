// What a well that follows the colour panel adds to a slider drag in the
// panel: 200 steps of the panel's red slider, continuous, offscreen.
//   BM_PanelSliderDragAlone            no well is active.
//   BM_PanelSliderDragWithActiveWell   an active gradient-capable well takes
//                                      every step and its action sets a
//                                      tool context's fill colour.
// "step" is the time of one step (seconds, shown in the unit of the run).
// The target: the well keeps the drag within 1.3 times the panel alone, and
// one step under 4 ms.
#include "BenchCanvasScene.h"
#include "BenchWindows.h"

#include "model/PVToolContext.h"
#include "options/wells/PVAllowsGradientColorWell.h"
#include "platform/gui/panels/ColorPanel.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"

#include <QSlider>

#include <benchmark/benchmark.h>

namespace {

constexpr int kSteps = 200;

// Sets the tool context's fill colour from the well, as a fill row does.
class FillFromWell : public platform::gui::Responder {
public:
  explicit FillFromWell(PVToolContext& context) : context_(context) {}
  const platform::gui::ActionTable& actionTable() const override
  {
    static const platform::gui::ActionTable table(
        &Responder::actionTable(), {{"takeFill:", platform::gui::ActionTable::member(&FillFromWell::takeFill)}});
    return table;
  }
  void takeFill(platform::gui::ActionSender* sender)
  {
    if (auto* well = dynamic_cast<platform::gui::ColorWell*>(sender))
      if (const std::optional<platform::Color> color = well->color())
        context_.setFillColor(*color);
  }

private:
  PVToolContext& context_;
};

struct WellScene {
  WellScene()
  {
    benchApplication();
    window = std::make_unique<platform::gui::Window>(platform::Rect(100, 100, 200, 100),
                                                     platform::gui::WindowKind::Document);
    window->setContentView(new platform::gui::View(platform::Rect(0, 0, 200, 100)));
    well = new PVAllowsGradientColorWell(platform::Rect(20, 20, 40, 30));
    well->awakeFromNib();
    well->setAction("takeFill:");
    well->setTarget(&fill);
    window->contentView()->addSubview(well);
    window->orderFront();
    platform::gui::ColorPanel::shared().setContinuous(true);
    platform::gui::ColorPanel::shared().setMode(platform::gui::kRGBModeColorPanel);
  }

  // One drag of the red slider across `kSteps` positions.
  void drag()
  {
    QSlider& slider = *platform::gui::ColorPanel::shared().slider(platform::gui::kRGBModeColorPanel, 0);
    slider.setSliderDown(true);
    for (int i = 1; i <= kSteps; ++i)
      slider.setSliderPosition((i * 5) % slider.maximum());
    slider.setSliderDown(false);
  }

  BenchColorInfo colorInfo;
  std::shared_ptr<PVToolContext> context = PVToolContext::create(colorInfo);
  FillFromWell fill{*context};
  std::unique_ptr<platform::gui::Window> window;
  PVAllowsGradientColorWell* well = nullptr;
};

WellScene& scene()
{
  // Kept to the end of the process, as the panel is.
  static WellScene* s = new WellScene;
  return *s;
}

void reportSteps(benchmark::State& state)
{
  state.counters["step"] = benchmark::Counter(double(state.iterations()) * kSteps,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

void BM_PanelSliderDragAlone(benchmark::State& state)
{
  WellScene& s = scene();
  s.well->deactivate();
  for (auto _ : state)
    s.drag();
  reportSteps(state);
}
BENCHMARK(BM_PanelSliderDragAlone)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PanelSliderDragWithActiveWell(benchmark::State& state)
{
  WellScene& s = scene();
  s.well->activate(true);
  for (auto _ : state)
    s.drag();
  s.well->deactivate();
  reportSteps(state);
}
BENCHMARK(BM_PanelSliderDragWithActiveWell)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
