// What a progress bar costs during long work: a save of 100,000 graphics
// steps the bar once per graphic, so 100,000 determinate steps (each
// repainting on the screen at once when the bar grows a device pixel) must
// stay under 100 ms in all. The bar is 300 points wide in a borderless
// panel on the offscreen platform, at the scale Qt is started with.
#include "BenchWindows.h"

#include "platform/gui/windows/Application.h"
#include "platform/gui/windows/BorderlessKeyWindow.h"
#include "platform/gui/controls/widgets/ProgressIndicator.h"
#include "platform/gui/windows/View.h"

#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

using namespace platform;
using namespace platform::gui;

namespace {

constexpr int kSteps = 100000;

struct Setup {
  Setup()
  {
    benchApplication();
    panel = std::make_unique<BorderlessKeyWindow>(Rect(0, 0, 340, 60));
    panel->setContentView(new View(Rect(0, 0, 340, 60)));
    bar = new ProgressIndicator(Rect(20, 20, 300, 12));
    panel->contentView()->addSubview(bar);
    panel->orderFrontAndShow();
    waitUntilExposed(*panel->surface());
    bar->setMaxValue(1);
  }

  std::unique_ptr<BorderlessKeyWindow> panel;
  ProgressIndicator* bar = nullptr;
};

Setup& setup()
{
  static Setup* s = new Setup;  // kept to the end: Qt must outlive the window
  return *s;
}

// One whole run of the bar from empty to full.
void DeterminateSteps(benchmark::State& state)
{
  ProgressIndicator& bar = *setup().bar;
  const double step = 1.0 / kSteps;
  for (auto _ : state) {
    bar.setDoubleValue(0);
    for (int i = 0; i < kSteps; ++i)
      bar.incrementBy(step);
    benchmark::DoNotOptimize(bar.doubleValue());
  }
  state.counters["steps"] = kSteps;
  state.counters["scale"] = setup().panel->backingScaleFactor();
}
BENCHMARK(DeterminateSteps)->Unit(benchmark::kMillisecond);

}  // namespace
