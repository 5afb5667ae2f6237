// What a step of the stroke row's width slider costs in the tool control
// palette: each step goes through the slider's action, so the context
// announces code 4 and the palette lays out and validates its panel. In a
// panel of the colour wells, the stroke row with details open, the effects
// row open with a shadow on and an example drawing a box in the context's
// attributes (with a line of its own, as the panels' examples do); beside
// it the same steps in a panel of the stroke row alone. A third figure,
// without a target, has the example draw at the context's line width, so
// that every step draws it again, shadow and all; a fourth, the example's
// drawing by itself at the same widths.
// The panel is on screen, and after each step the run loop takes its turn
// and Qt paints what changed, as between two events of a real drag.
// Rows that did not change should cost little: the full panel is meant to
// stay within twice the stroke row alone, and a step under 4 ms.
#include "BenchPanelCanvas.h"
#include "BenchWindows.h"

#include "app/launch/PVApplicationDelegate.h"
#include "app/palettes/bars/PVToolControlPalette.h"
#include "canvas/interfaces/PVToolUINotifications.h"
#include "model/PVToolContext.h"
#include "options/framework/PVDisplayExampleControlsView.h"
#include "options/framework/PVToolControlSet.h"
#include "options/framework/PVToolControlSetRegistry.h"
#include "options/views/effects/PVEffectsControlsView.h"
#include "options/views/stroke/PVNewStrokeControlsView.h"
#include "options/views/color/PVSFColorWellsAndButtonsControlsView.h"
#include "platform/gui/windows/Window.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"

#include <QAbstractButton>
#include <QAbstractSlider>
#include <algorithm>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

constexpr int kSteps = 200;
constexpr double kExampleLineWidth = 6;

// The full panel, or the stroke row alone; the list is picked at attach.
class RowsPanel : public PVToolControlSet {
public:
  static inline bool strokeRowAlone = false;

  platform::Size attachToSuperview(platform::gui::View& superview, platform::Point point) override
  {
    if (strokeRowAlone)
      setToolControlsViews({&PVNewStrokeControlsView::sharedControlsView()});
    else
      setToolControlsViews({&PVSFColorWellsAndButtonsControlsView::sharedControlsView(),
                            &PVNewStrokeControlsView::sharedControlsView(),
                            &PVEffectsControlsView::sharedControlsView(),
                            &PVDisplayExampleControlsView::sharedControlsView()});
    return PVToolControlSet::attachToSuperview(superview, point);
  }
};

void openDisclosure(QAbstractButton* button, bool isOpen)
{
  if (button && !isOpen)
    button->click();
}

struct Scene {
  Scene()
  {
    benchApplication();
    platform::setResourceFolderOverride(PELLMARK_RESOURCES);
    delegate = std::make_unique<PVApplicationDelegate>(platform::UserDefaults::standardUserDefaults(), 1);
    PVToolControlSetRegistry::registerControlSet(
        "PVBoxToolControlSet", []() -> PVToolControlSet& { return PVToolControlSet::sharedControlSet<RowsPanel>(); });
    installExample(PVDisplayExampleControlsView::LineWidth::Own);
    canvas.context->setIsStroked(true);
    canvas.context->setHasShadow(true);
    palette = &PVToolControlPalette::sharedPalette();
    platform::NotificationCenter::defaultCenter().post(kPVViewBecameActiveView,
                                                       static_cast<const PVActiveCanvas*>(&canvas));
    palette->orderFront();
    PVNewStrokeControlsView& stroke = PVNewStrokeControlsView::sharedControlsView();
    openDisclosure(stroke.showDetailsButton(), stroke.showDetails());
    PVEffectsControlsView& effects = PVEffectsControlsView::sharedControlsView();
    openDisclosure(effects.showControlsButton(), effects.controlsVisible());
    // Drawn once, as a palette is on screen before its slider is dragged.
    if (platform::gui::Window* panel = palette->palettePanel()) {
      panel->displayIfNeeded();
      waitUntilExposed(*panel->surface());
    }
  }
  // As the panels' examples draw: every attribute of the context but its
  // line width, for a line of their own; or the context's width as well.
  void installExample(PVDisplayExampleControlsView::LineWidth lineWidth)
  {
    const double width = lineWidth == PVDisplayExampleControlsView::LineWidth::Own ? kExampleLineWidth : 0;
    PVDisplayExampleControlsView::sharedControlsView().setDrawInvocation(
        [this, width](platform::GraphicsContext& gc, const PVDrawOptions& options) {
          platform::BezierPath box = platform::BezierPath::withRect(platform::Rect(20, 10, 80, 50));
          canvas.context->drawClosedPathWithCurrentState(gc, options, box, width);
        },
        this, lineWidth);
  }
  bench_panels::Canvas canvas;
  std::unique_ptr<PVApplicationDelegate> delegate;
  PVToolControlPalette* palette = nullptr;
};

Scene& scene()
{
  static Scene* s = new Scene;
  return *s;
}

void runWidthSteps(benchmark::State& state, bool strokeRowAlone)
{
  Scene& s = scene();
  RowsPanel::strokeRowAlone = strokeRowAlone;
  platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsLayout,
                                                     static_cast<const PVActiveCanvas*>(&s.canvas));
  QAbstractSlider* slider = PVNewStrokeControlsView::sharedControlsView().lineWidthSlider();
  if (!slider) {
    state.SkipWithError("the stroke row has no slider");
    return;
  }
  // The knob goes up and down its whole range, so that each step changes
  // the width and sends.
  const int low = slider->minimum() + 1;
  const int span = std::max(1, slider->maximum() - low);
  const int stride = std::max(1, span / 50);
  int value = low;
  int direction = 1;
  for (auto _ : state)
    for (int step = 1; step <= kSteps; ++step) {
      if (value + direction * stride > slider->maximum() || value + direction * stride < low)
        direction = -direction;
      value += direction * stride;
      slider->setValue(value);
      platform::RunLoop::main().runUntilIdle();
      QCoreApplication::processEvents();
    }
  state.counters["step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSteps,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  RowsPanel::strokeRowAlone = false;
}

void BM_WidthStepsInTheFullPanel(benchmark::State& state)
{
  runWidthSteps(state, false);
}
BENCHMARK(BM_WidthStepsInTheFullPanel)->Unit(benchmark::kMillisecond);

void BM_WidthStepsInTheFullPanelExampleAtTheContextWidth(benchmark::State& state)
{
  Scene& s = scene();
  s.installExample(PVDisplayExampleControlsView::LineWidth::Context);
  runWidthSteps(state, false);
  s.installExample(PVDisplayExampleControlsView::LineWidth::Own);
}
BENCHMARK(BM_WidthStepsInTheFullPanelExampleAtTheContextWidth)->Unit(benchmark::kMillisecond);

void BM_WidthStepsWithTheStrokeRowAlone(benchmark::State& state)
{
  runWidthSteps(state, true);
}
BENCHMARK(BM_WidthStepsWithTheStrokeRowAlone)->Unit(benchmark::kMillisecond);

// The example's own drawing, as the third figure has it draw at each step:
// the box, its shadow and the view's background, at the widths the slider
// passes through, without the panel's layout and validation around it.
void BM_ExampleDrawnAtTheStepsWidths(benchmark::State& state)
{
  Scene& s = scene();
  RowsPanel::strokeRowAlone = false;
  platform::NotificationCenter::defaultCenter().post(kPVToolUINeedsLayout,
                                                     static_cast<const PVActiveCanvas*>(&s.canvas));
  PVDisplayExampleControlsView& example = PVDisplayExampleControlsView::sharedControlsView();
  PVDisplayExampleView* view = example.displayExampleView();
  if (!view || !view->window()) {
    state.SkipWithError("the example is not shown");
    return;
  }
  double width = 1;
  example.setDrawInvocation(
      [&s, &width](platform::GraphicsContext& gc, const PVDrawOptions& options) {
        platform::BezierPath box = platform::BezierPath::withRect(platform::Rect(20, 10, 80, 50));
        s.canvas.context->drawClosedPathWithCurrentState(gc, options, box, width);
      },
      &width, PVDisplayExampleControlsView::LineWidth::Context);
  // Up and down the slider's range of points, as the steps go.
  constexpr double kWidest = 108;
  constexpr double kStride = kWidest / 50;
  double direction = 1;
  for (auto _ : state)
    for (int step = 1; step <= kSteps; ++step) {
      if (width + direction * kStride > kWidest || width + direction * kStride < 1)
        direction = -direction;
      width += direction * kStride;
      view->display();
    }
  state.counters["step"] = benchmark::Counter(static_cast<double>(state.iterations()) * kSteps,
                                              benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  s.installExample(PVDisplayExampleControlsView::LineWidth::Own);
}
BENCHMARK(BM_ExampleDrawnAtTheStepsWidths)->Unit(benchmark::kMillisecond);

}  // namespace
