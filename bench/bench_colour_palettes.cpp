// The colour palettes over a shown document, offscreen:
//   BM_DesignColorsValidate/N      the design colours palette rebuilding its
//                                  grid for a table of N colours (goal: 1,000
//                                  within 100× of 10, under 20 ms).
//   BM_DesignColorsDrag/N          one step of a 100-step colour-panel drag on
//                                  a well, table of N (goal: within 1.2×
//                                  between the tables; the document window
//                                  is not shown, so the canvas does not
//                                  repaint).
//   BM_AddColors/shown             1,000 colours added one event each, with
//                                  the palette shown and hidden (goal: shown
//                                  within 1.5× of hidden). The shown palette
//                                  is exposed, and after the adds Qt's posted
//                                  events are delivered in both cases, so Qt
//                                  paints as the program's loop would.
//   BM_SwatchRedisplay/N           redrawing the grid's shown part with N
//                                  swatches (goal: within 1.2× of 10). 35
//                                  swatches fill the shown part, as 1,000
//                                  do: from there on the count costs nothing.
//   BM_SwatchDrop/N                one colour dropped on the grid with N
//                                  swatches (goal: within 1.5× of 10).
//   BM_StopDrag/withWell           one step of a 100-step stop drag with 12
//                                  stops, with an active well whose action
//                                  sets a tool context's gradient, and without
//                                  (goal: within 1.3×, under 4 ms a step).
#include "BenchWindows.h"

#include "app/launch/PVApplicationDelegate.h"
#include "app/palettes/color/PVColorChipsController.h"
#include "app/palettes/color/PVEditGradientFillView.h"
#include "app/palettes/color/PVGradientColorPanelController.h"
#include "app/palettes/color/PVSwatchPanelController.h"
#include "app/palettes/color/PVSwatchView.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "graphics/paint/PVColor.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"
#include "model/PVDesign.h"
#include "model/PVToolContext.h"
#include "model/PVUndoer.h"
#include "options/wells/PVAllowsGradientColorWell.h"
#include "options/wells/PVColorWell.h"
#include "platform/gui/panels/ColorPanel.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/runtime/RunLoop.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"

#include <benchmark/benchmark.h>

namespace {

// A shown document with its window and the palettes over it.
struct PaletteScene {
  PaletteScene()
  {
    benchApplication();
    platform::setResourceFolderOverride(PELLMARK_RESOURCES);
    delegate = std::make_unique<PVApplicationDelegate>(platform::UserDefaults::standardUserDefaults(), 1);
    document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    if (!document->window() || !document->mainView())
      std::abort();
    canvas = document->mainView();
    canvas->setIsMaster(true);
  }
  PVColorwayManager& table() { return *canvas->colorwayManager(); }
  // The table holds exactly `count` colours, added in one event.
  void setTableSize(std::size_t count)
  {
    platform::RunLoop& loop = platform::RunLoop::main();
    loop.beginEvent();
    while (static_cast<std::size_t>(table().numColorsInColorway()) > count)
      table().removePVColor(*table().getPVColorEnumerator().back());
    for (std::size_t i = static_cast<std::size_t>(table().numColorsInColorway()); i < count; ++i)
      table().pvColorForNSColor(platform::Color::calibratedRGB(double(i % 97) / 97, double(i / 97) / 97, 0.5));
    loop.endEvent();
    loop.runUntilIdle();
  }

  std::unique_ptr<PVApplicationDelegate> delegate;
  std::unique_ptr<PVGraphicsDocumentController> document;
  PVGraphicView* canvas = nullptr;
};

PaletteScene& scene()
{
  // Kept to the end of the process, as the palettes are.
  static PaletteScene* s = new PaletteScene;
  return *s;
}

void BM_DesignColorsValidate(benchmark::State& state)
{
  PaletteScene& s = scene();
  PVColorChipsController& palette = PVColorChipsController::sharedPalette();
  palette.orderFront();
  palette.newOwningView(s.canvas);
  s.setTableSize(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    palette.validate();
  state.counters["colours"] = static_cast<double>(s.table().numColorsInColorway());
}
BENCHMARK(BM_DesignColorsValidate)->Arg(10)->Arg(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_DesignColorsDrag(benchmark::State& state)
{
  PaletteScene& s = scene();
  PVColorChipsController& palette = PVColorChipsController::sharedPalette();
  palette.orderFront();
  palette.newOwningView(s.canvas);
  s.setTableSize(static_cast<std::size_t>(state.range(0)));
  PVColorWell& well = *palette.colorWells().front();
  well.activate(true);
  platform::gui::ColorPanel& panel = platform::gui::ColorPanel::shared();
  platform::RunLoop& loop = platform::RunLoop::main();
  int step = 0;
  loop.setMouseButtonDown(true);
  for (auto _ : state) {
    panel.setColor(platform::Color::calibratedRGB(double(step % 100) / 100, 0.3, 0.3));
    if (++step % 100 == 0) {
      state.PauseTiming();
      loop.setMouseButtonDown(false);
      loop.runUntilIdle();
      loop.setMouseButtonDown(true);
      state.ResumeTiming();
    }
  }
  loop.setMouseButtonDown(false);
  loop.runUntilIdle();
  well.deactivate();
}
BENCHMARK(BM_DesignColorsDrag)->Arg(10)->Arg(1000)->Iterations(100)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The timed work of BM_AddColors, apart so that an instruction profile can
// collect it alone (valgrind --toggle-collect='*addColorsOneEventEach*').
[[gnu::noinline]] void addColorsOneEventEach(PaletteScene& s, int count)
{
  platform::RunLoop& loop = platform::RunLoop::main();
  for (int i = 0; i < count; ++i) {
    loop.beginEvent();
    s.table().pvColorForNSColor(platform::Color::calibratedRGB(double(i % 97) / 97, double(i / 97) / 97, 0.25));
    loop.endEvent();
  }
  loop.runUntilIdle();
  QCoreApplication::processEvents();
}

void BM_AddColors(benchmark::State& state)
{
  PaletteScene& s = scene();
  PVColorChipsController& palette = PVColorChipsController::sharedPalette();
  palette.newOwningView(s.canvas);
  if (state.range(0)) {
    palette.orderFront();
    waitUntilExposed(*palette.palettePanel()->surface());
  } else
    palette.orderOut();
  for (auto _ : state) {
    state.PauseTiming();
    s.setTableSize(0);
    state.ResumeTiming();
    addColorsOneEventEach(s, 1000);
  }
  palette.orderFront();
}
BENCHMARK(BM_AddColors)->ArgName("shown")->Arg(0)->Arg(1)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();

PVSwatchView& swatchGridWith(std::size_t count)
{
  PaletteScene& s = scene();
  PVSwatchPanelController& palette = PVSwatchPanelController::sharedPalette();
  palette.orderFront();
  auto& list = s.document->graphicsDocument().swatches();
  list.clear();
  for (std::size_t i = 0; i < count; ++i)
    list.emplace_back(platform::Color::calibratedRGB(double(i % 101) / 101, 0.5, 0.5));
  palette.swatchView()->setOwningView(s.canvas);
  palette.validate();
  return *palette.swatchView();
}

void BM_SwatchRedisplay(benchmark::State& state)
{
  PVSwatchView& grid = swatchGridWith(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state)
    grid.displayRect(grid.visibleRect());
}
BENCHMARK(BM_SwatchRedisplay)->Arg(10)->Arg(35)->Arg(1000)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The timed work of BM_SwatchDrop, apart for an instruction profile.
[[gnu::noinline]] void dropOnGrid(PVSwatchView& grid, platform::gui::DraggingInfo& info)
{
  grid.performDragOperation(info);
  grid.displayIfNeeded();
}

void BM_SwatchDrop(benchmark::State& state)
{
  const std::size_t count = static_cast<std::size_t>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    PVSwatchView& grid = swatchGridWith(count);
    auto pasteboard = platform::gui::Pasteboard::forDrag();
    pasteboard->declareTypes({platform::gui::kColorPboardType});
    pasteboard->setColor(platform::Color::calibratedRGB(0, 1, 0));
    platform::gui::DraggingInfo info;
    info.draggingPasteboard = pasteboard;
    info.draggingLocation = grid.convertPointToView({33, 11}, nullptr);
    state.ResumeTiming();
    dropOnGrid(grid, info);
  }
}
BENCHMARK(BM_SwatchDrop)->Arg(10)->Arg(35)->Arg(1000)->Iterations(50)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The action of the active well: the gradient becomes a tool context's.
class ToolContextSetter : public platform::gui::Responder {
public:
  explicit ToolContextSetter(PVToolContext& context) : context_(context) {}
  void take(platform::gui::ActionSender* sender)
  {
    if (auto* well = dynamic_cast<PVAllowsGradientColorWell*>(sender))
      context_.setGradientFill(well->gradientFill());
  }
  const platform::gui::ActionTable& actionTable() const override
  {
    static const platform::gui::ActionTable table(
        &Responder::actionTable(), {{"take:", platform::gui::ActionTable::member(&ToolContextSetter::take)}});
    return table;
  }

private:
  PVToolContext& context_;
};

void BM_StopDrag(benchmark::State& state)
{
  PaletteScene& s = scene();
  PVGradientColorPanelController& palette = PVGradientColorPanelController::sharedPalette();
  palette.orderFront();
  palette.newOwningView(s.canvas);
  auto fill = std::make_shared<PVGradientFill>(platform::Color::calibratedRGB(0, 0, 0),
                                               platform::Color::calibratedRGB(1, 1, 1), platform::Point{0, 0},
                                               platform::Point{100, 0}, PVGradientFill::kAxial,
                                               platform::ColorSpace::genericRGB(), true);
  for (int i = 1; i <= 10; ++i)
    fill->addGradientColor(
        std::make_shared<PVGradientColor>(platform::Color::calibratedRGB(i / 10.0, 0, 0), i / 11.0, 0.5, true));
  auto context = PVToolContext::create(s.document->graphicsDocument());
  ToolContextSetter setter(*context);
  platform::gui::Window wells(platform::Rect(0, 0, 100, 60), platform::gui::WindowKind::Document);
  wells.setContentView(new platform::gui::View(platform::Rect(0, 0, 100, 60)));
  auto* well = new PVAllowsGradientColorWell(platform::Rect(10, 10, 40, 30));
  well->awakeFromNib();
  well->setTarget(&setter);
  well->setAction("take:");
  wells.contentView()->addSubview(well);
  well->setGradientFill(fill);
  if (state.range(0))
    well->activateForGradient();
  palette.setCurrentGradient(std::make_shared<PVGradientFill>(*fill));

  PVEditGradientFillView& editor = *palette.editGradientView();
  const auto eventAt = [&](double t) {
    platform::gui::Event e;
    e.location = editor.convertPointToView({editor.lineXCoord(), editor.lineYCoordForTValue(t)}, nullptr);
    return e;
  };
  int step = 0;
  for (auto _ : state) {
    if (step % 100 == 0) {
      state.PauseTiming();
      platform::gui::Event down = eventAt(1 / 11.0);
      editor.mouseDown(down);
      state.ResumeTiming();
    }
    platform::gui::Event drag = eventAt(0.05 + 0.004 * (step % 100));
    editor.mouseDragged(drag);
    if (++step % 100 == 0) {
      state.PauseTiming();
      editor.mouseUp(drag);
      s.canvas->undoManager()->undo();
      state.ResumeTiming();
    }
  }
  if (well->isActiveForGradient())
    well->deactivateForGradient();
}
BENCHMARK(BM_StopDrag)->ArgName("withWell")->Arg(0)->Arg(1)->Iterations(100)->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
