// What the pick/move panel's attributes inspector costs on the shown canvas
// of the 100,000 path graphics, with the inspector unfolded in the tool
// control palette:
// - selecting 1 and 10,000 graphics, beside the same selection while the
//   box panel is shown; and of that, the inspector's gather and load, and
//   the panel's layout and validation, apart;
// - 100 steps of the stroke width slider with 10,000 selected through the
//   inspector, beside the same 100 steps of setMaxLineWidth and
//   changeLineWidthSelectedObjects with no panel attached;
// - a tool switch between the box and polygon panels after their first show.
// Meant: the reload at 10,000 within a quarter of that selection and under
// 10 ms, its panel part within 1.2 times the one-graphic case; the slider
// steps within 1.3 times the direct calls; a tool switch under 5 ms.
#include "BenchCanvasScene.h"
#include "BenchWindows.h"

#include "app/launch/PVApplicationDelegate.h"
#include "app/palettes/bars/PVToolControlPalette.h"
#include "canvas/interfaces/PVToolUINotifications.h"
#include "commands/PVDropNotifications.h"
#include "commands/PVGraphicViewActions.h"
#include "graphics/kinds/PVGraphic.h"
#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "graphics/services/PVSettingsHub.h"
#include "options/attributes/PVObjectAttributesControlsView.h"
#include "options/sets/PVToolControlSets.h"
#include "options/views/stroke/PVNewStrokeControlsView.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/runtime/RunLoop.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"

#include <QAbstractButton>
#include <QAbstractSlider>

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

constexpr std::uint64_t kPickMoveTool = 10;
constexpr std::uint64_t kBoxTool = 2;
constexpr std::uint64_t kPolygonTool = 14;
// A brush type: its panel is not built, so no panel is attached.
constexpr std::uint64_t kToolWithoutPanel = 9;
constexpr int kSliderSteps = 100;

struct Scene {
  Scene()
  {
    benchApplication();
    platform::setResourceFolderOverride(PELLMARK_RESOURCES);
    // Installs the command maker the canvas takes its commands from.
    delegate = std::make_unique<PVApplicationDelegate>(platform::UserDefaults::standardUserDefaults(), 1);
    registerToolControlSets();
    palette = &PVToolControlPalette::sharedPalette();
    palette->orderFront();
    canvas = std::make_unique<BenchCanvasScene>(1);
    platform::NotificationCenter::defaultCenter().post(kPVViewBecameActiveView,
                                                       static_cast<const PVActiveCanvas*>(canvas->canvas));
    actions = dynamic_cast<PVGraphicViewActions*>(canvas->canvas->actions());
    for (const auto& layer : canvas->design.graphicsLayers())
      for (const auto& graphic : layer->graphics())
        graphics.push_back(graphic);
    canvas->context->setIsStroked(true);
    palette->setTool(kPickMoveTool);
    PVObjectAttributesInspectorControlsView& inspector = PVObjectAttributesInspectorControlsView::sharedControlsView();
    if (inspector.inspectorVisibleButton() && !inspector.showInspector())
      inspector.inspectorVisibleButton()->click();
  }

  void select(std::size_t count)
  {
    const std::vector<std::shared_ptr<PVGraphic>> chosen(graphics.begin(),
                                                         graphics.begin() + static_cast<std::ptrdiff_t>(count));
    canvas->selection->clearListAndAddAllGraphicsInArray(chosen);  // announces itself
  }
  void deselect() { canvas->selection->clearListAndAddAllGraphicsInArray({}); }

  std::unique_ptr<PVApplicationDelegate> delegate;
  PVToolControlPalette* palette = nullptr;
  std::unique_ptr<BenchCanvasScene> canvas;
  PVGraphicViewActions* actions = nullptr;
  std::vector<std::shared_ptr<PVGraphic>> graphics;
};

Scene& scene()
{
  static Scene* s = new Scene;  // kept: see keptBenchScene
  return *s;
}

// Selecting `range(0)` graphics (and emptying the selection between, not
// timed), with `tool`'s panel shown.
void runSelection(benchmark::State& state, std::uint64_t tool)
{
  Scene& s = scene();
  s.palette->setTool(tool);
  const auto count = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    s.select(count);
    state.PauseTiming();
    s.deselect();
    state.ResumeTiming();
  }
  s.palette->setTool(kPickMoveTool);
}

void BM_SelectWithTheInspectorShown(benchmark::State& state)
{
  runSelection(state, kPickMoveTool);
}
BENCHMARK(BM_SelectWithTheInspectorShown)->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_SelectWithTheBoxPanelShown(benchmark::State& state)
{
  runSelection(state, kBoxTool);
}
BENCHMARK(BM_SelectWithTheBoxPanelShown)->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond);

// The inspector's own part of a reload: gathering the selection's
// attributes and loading them into the context.
void BM_InspectorGatherAndLoad(benchmark::State& state)
{
  Scene& s = scene();
  s.select(static_cast<std::size_t>(state.range(0)));
  PVObjectAttributesInspectorControlsView& inspector = PVObjectAttributesInspectorControlsView::sharedControlsView();
  for (auto _ : state) {
    inspector.getSelectionAttributes();
    inspector.setToolContextFromAttributeRecord();
  }
  s.deselect();
}
BENCHMARK(BM_InspectorGatherAndLoad)->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond);

// The whole reload, without the selection and the canvas's answer to it:
// gather and load, then the layout and validation it asks for. Less the
// gather and load above, the panel's part. Started by the drop
// notification, which only the inspector hears.
void BM_InspectorReload(benchmark::State& state)
{
  Scene& s = scene();
  s.select(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    platform::NotificationCenter::defaultCenter().post(PVAttributeChangedByDragAndDrop, nullptr);
  s.deselect();
}
BENCHMARK(BM_InspectorReload)->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond);

// The inspector's validation alone, with `range(0)` graphics selected: what
// the panel reads of the selection must not grow with it.
void BM_InspectorValidate(benchmark::State& state)
{
  Scene& s = scene();
  s.select(static_cast<std::size_t>(state.range(0)));
  PVObjectAttributesInspectorControlsView& inspector = PVObjectAttributesInspectorControlsView::sharedControlsView();
  for (auto _ : state)
    inspector.validate();
  s.deselect();
}
BENCHMARK(BM_InspectorValidate)->Arg(1)->Arg(10000)->Unit(benchmark::kMillisecond);

void BM_WidthSliderStepsThroughTheInspector(benchmark::State& state)
{
  Scene& s = scene();
  s.select(10000);
  QAbstractSlider* slider = PVNewStrokeControlsView::sharedControlsView().lineWidthSlider();
  if (!slider) {
    state.SkipWithError("the stroke row has no slider");
    return;
  }
  for (auto _ : state) {
    for (int step = 1; step <= kSliderSteps; ++step)
      slider->setValue(step);  // as the knob is dragged: each step sends
    state.PauseTiming();
    platform::RunLoop::main().runUntilIdle();  // the gesture's undo step
    state.ResumeTiming();
  }
  s.deselect();
}
BENCHMARK(BM_WidthSliderStepsThroughTheInspector)->Unit(benchmark::kMillisecond);

void BM_WidthStepsCalledDirectly(benchmark::State& state)
{
  Scene& s = scene();
  s.select(10000);
  s.palette->setTool(kToolWithoutPanel);
  // The widths the slider's steps give: hundredths of the user's unit.
  const double pointsPerStep = 0.01 / PVSettingsHub::shared().unitsScaleFactor();
  for (auto _ : state) {
    for (int step = 1; step <= kSliderSteps; ++step) {
      s.canvas->context->setMaxLineWidth(step * pointsPerStep);
      s.actions->changeLineWidthSelectedObjects();
    }
    state.PauseTiming();
    platform::RunLoop::main().runUntilIdle();
    state.ResumeTiming();
  }
  s.palette->setTool(kPickMoveTool);
  s.deselect();
}
BENCHMARK(BM_WidthStepsCalledDirectly)->Unit(benchmark::kMillisecond);

void BM_ToolSwitchBetweenBoxAndPolygonPanels(benchmark::State& state)
{
  Scene& s = scene();
  s.palette->setTool(kBoxTool);
  s.palette->setTool(kPolygonTool);  // both shown once
  for (auto _ : state) {
    s.palette->setTool(kBoxTool);
    s.palette->setTool(kPolygonTool);
  }
  state.counters["switch"] = benchmark::Counter(static_cast<double>(state.iterations()) * 2,
                                                benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  s.palette->setTool(kPickMoveTool);
}
BENCHMARK(BM_ToolSwitchBetweenBoxAndPolygonPanels)->Unit(benchmark::kMillisecond);

}  // namespace
