// What immediate drawing costs in a large window: a 2000 × 1500 point
// window on the offscreen platform, at the backing scale Qt is started with
// (run once as is and once with QT_SCALE_FACTOR=2; the factor is in each
// benchmark's name).
//   DrawStep      lockFocus, fill 100 × 100, unlockFocus, flushWindow
//                 (a tool's feedback step; must stay under 1 ms)
//   DragStep      the same after restoreCachedImage (a creation tool's drag
//                 step over the saved canvas)
//   ScrollWindow  scrollRect of the whole content (must stay under 5 ms),
//                 with and without the flush that shows it
#include "platform/drawing/GraphicsContext.h"
#include "BenchWindows.h"

#include "platform/gui/windows/Application.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"

#include <QWidget>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace platform;
using namespace platform::gui;

namespace {

struct Setup {
  Setup()
  {
    benchApplication();
    window = std::make_unique<Window>(Rect(0, 0, 2000, 1500), WindowKind::Document);
    window->makeKeyAndOrderFront();
    waitUntilExposed(*window->surface());
    window->retainedImage();
    window->displayIfNeeded();
    window->flushWindow();
  }

  std::unique_ptr<Window> window;
};

Setup& setup()
{
  static Setup* s = new Setup;  // kept to the end: Qt must outlive the window
  return *s;
}

void fillSquare(View& view, double x, double y, bool red)
{
  view.lockFocus();
  GraphicsContext* context = GraphicsContext::current();
  context->setFillColor(red ? Color::deviceRGB(1, 0, 0) : Color::deviceRGB(0, 0, 1));
  context->fillRect(Rect(x, y, 100, 100));
  view.unlockFocus();
}

void DrawStep(benchmark::State& state)
{
  Window& window = *setup().window;
  View& view = *window.contentView();
  bool red = false;
  double x = 0;
  for (auto _ : state) {
    fillSquare(view, 400 + x, 600, red = !red);
    window.flushWindow();
    x = x > 1000 ? 0 : x + 3;
  }
}

void DragStep(benchmark::State& state)
{
  Window& window = *setup().window;
  View& view = *window.contentView();
  window.cacheImageInRect(view.bounds());
  double x = 0;
  for (auto _ : state) {
    window.restoreCachedImage();
    fillSquare(view, 400 + x, 600, true);
    window.flushWindow();
    x = x > 1000 ? 0 : x + 3;
  }
  window.discardCachedImage();
}

void ScrollWindow(benchmark::State& state)
{
  Window& window = *setup().window;
  View& view = *window.contentView();
  const bool flush = state.range(0) != 0;
  for (auto _ : state) {
    view.scrollRect(view.bounds(), Size{3, 2});
    if (flush)
      window.flushWindow();
  }
  // The size of what moved, to show the window was not made smaller.
  const QSize image = window.retainedImage().size();
  state.counters["devicePixels"] = static_cast<double>(image.width()) * image.height();
}

std::string named(const char* what)
{
  const char* factor = std::getenv("QT_SCALE_FACTOR");
  return std::string(what) + "/factor:" + (factor && *factor ? factor : "1");
}

const bool registered = [] {
  benchmark::RegisterBenchmark(named("DrawStep").c_str(), DrawStep)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(named("DragStep").c_str(), DragStep)->Unit(benchmark::kMicrosecond);
  benchmark::RegisterBenchmark(named("ScrollWindow").c_str(), ScrollWindow)
      ->ArgName("flush")
      ->Arg(0)
      ->Arg(1)
      ->Unit(benchmark::kMicrosecond);
  return true;
}();

}  // namespace
