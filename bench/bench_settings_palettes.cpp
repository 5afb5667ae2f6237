// What the grid and repeat palettes' clicks cost on a shown 1200 × 900
// canvas at 100 % over the 100,000 path graphics of BenchPathDesign.h, each
// beside one full display of that canvas (BM_CanvasDisplay): a click on the
// grid's show segment, a step of the grid spacing's stepper and a step of
// the repeat width's stepper should each stay within 1.1× of one display
// (one redraw per click, the palette's own work under 1 ms). The canvas
// here does not show the repeat, so a repeat change draws nothing and the
// repeat step measures the palette's own work alone. And switching the
// preferences window's panes, which should stay under 16 ms.
#include "BenchCanvasScene.h"

#include "app/palettes/arrange/PVGridController.h"
#include "app/palettes/arrange/PVSimpleRepeatController.h"
#include "app/panels/PVPreferencesController.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/system/ResourceLocator.h"

#include <QDoubleSpinBox>

#include <benchmark/benchmark.h>

namespace {

struct Scene : BenchCanvasScene {
  Scene(bool full) : BenchCanvasScene(full ? kBenchPathLayerCount : 0)
  {
    // As the document does: the grid's switch, which the canvas redraws for.
    document.showGrid = [this](bool show) { grid.setDrawUnder(show); };
  }
};

Scene& scene()
{
  return keptBenchScene<Scene>(true);
}

template <class Palette>
Palette& palette(Scene& s)
{
  // Kept to the end of the process, as the palettes are.
  static Palette* made = [&s] {
    platform::setResourceFolderOverride(PELLMARK_RESOURCES);
    auto* p = new Palette;
    p->orderFront();
    p->setView(s.canvas);
    return p;
  }();
  return *made;
}

void BM_CanvasDisplay(benchmark::State& state)
{
  Scene& s = scene();
  for (auto _ : state)
    s.canvas->display();
}
BENCHMARK(BM_CanvasDisplay)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GridShowClick(benchmark::State& state)
{
  Scene& s = scene();
  PVGridController& grid = palette<PVGridController>(s);
  for (auto _ : state)
    grid.gridOnOffSegmentedControl()->sendAction();
  if (s.grid.drawUnder())
    grid.gridOnOffSegmentedControl()->sendAction();
}
BENCHMARK(BM_GridShowClick)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_GridSpacingStepperClick(benchmark::State& state)
{
  Scene& s = scene();
  PVGridController& grid = palette<PVGridController>(s);
  s.grid.setDrawUnder(true);
  QDoubleSpinBox* stepper = grid.spacingStepper();
  bool up = true;
  for (auto _ : state) {
    up ? stepper->stepUp() : stepper->stepDown();
    up = !up;
  }
  s.grid.setDrawUnder(false);
  state.counters["spacing"] = s.grid.horizontalSpacing();
}
BENCHMARK(BM_GridSpacingStepperClick)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_RepeatWidthStepperClick(benchmark::State& state)
{
  Scene& s = scene();
  PVSimpleRepeatController& repeat = palette<PVSimpleRepeatController>(s);
  QDoubleSpinBox* stepper = repeat.widthStepper();
  bool up = true;
  for (auto _ : state) {
    up ? stepper->stepUp() : stepper->stepDown();
    up = !up;
  }
}
BENCHMARK(BM_RepeatWidthStepperClick)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_PreferencePaneSwitch(benchmark::State& state)
{
  benchApplication();
  platform::setResourceFolderOverride(PELLMARK_RESOURCES);
  PVPreferencesController& preferences = PVPreferencesController::sharedPalette();
  int pane = 0;
  for (auto _ : state) {
    pane = (pane + 1) % PVPreferencesController::kPaneCount;
    preferences.setPreferenceView(pane);
  }
}
BENCHMARK(BM_PreferencePaneSwitch)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
