// What the end of a text edit and the conversions cost, on a shown canvas of
// 1200 × 900 points at 100 %, over an empty design (argument 0) and over the
// 100,000 path graphics of the design benchmarks (1), created on the top
// layer as the other tool benchmarks do.
//   BM_EndTextEdit          ending the edit of a 2,000-glyph text: glyph
//                           output, the commit and the canvas's repair.
//                           Over the full design it should stay within
//                           1.1× of the empty one. Argument 2 creates the
//                           text on the bottom layer instead, under the
//                           other four: the repair then draws some
//                           20,000 graphics that lie over the text too.
//   BM_ConvertToOutlines    convert to outlines of 100 texts of 2,000
//                           glyphs each (counter: glyphs).
//   BM_Rasterize            rasterize 1,000 graphics at 300 dpi (counters:
//                           graphics, pixels).
// Every measured step is undone unmeasured, so the design stays the same.
#include "BenchCanvasScene.h"

#include "commands/PVGraphicViewActions.h"
#include "tools/PVTextObjectTextView.h"
#include "tools/PVTextTool.h"

#include "canvas/view/PVOverlayWindow.h"
#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"

#include "platform/text/Font.h"
#include "platform/values/AffineTransform.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

std::string fortyLinesOfFifty()
{
  std::string text;
  for (int line = 0; line < 40; ++line) {
    for (int i = 0; i < 49; ++i)
      text += static_cast<char>('a' + (line + i) % 26);
    text += line + 1 < 40 ? "\n" : "x";
  }
  return text;
}

// The scene's document with the model document that owns the text stack,
// and a change count the benchmark raises as typing would.
class TextBenchDocument : public BenchCanvasDocument {
public:
  using BenchCanvasDocument::BenchCanvasDocument;
  PVGraphicsDocument* graphicsDocument() const override { return &file; }
  std::int64_t pvChangeCount() const override { return changes; }
  void decrementChangeCountBy(std::int64_t n) override { changes -= n > 0 ? n : 0; }
  mutable PVGraphicsDocument file;
  std::int64_t changes = 0;
};

struct Scene : BenchCanvasScene {
  explicit Scene(bool full)
      : BenchCanvasScene(full ? kBenchPathLayerCount : 0),
        textDocument(&design, registry, &engine, undo, context.get()),
        actions(*canvas)
  {
    if (full)
      design.setCreationLayer(design.graphicsLayer(design.numGraphicsLayers() - 1));
    PVTextObjectTextView::installAsTextViewMaker();
    canvas->setupWithOwningDocument(&textDocument);
    context->setFont(platform::Font::matching("DejaVu Sans", 12).font);
    actions.setSelectionList(selection.get());
    actions.setToolContext(context.get());
    PVToolOwnerInfo info;
    info.owner = canvas;
    info.tempGraphicsView = canvas->overlayWindow()->contentFlippableView();
    info.changeNotificationObject = &design;
    info.selectionList = selection.get();
    info.undoer = &undoer;
    tool.beginToolWithToolContext(context.get(), info, nullptr, {});
  }

  // An edit of a new 2,000-glyph text at (100, 800), as typed.
  void typeText()
  {
    _ToolEngineEvent down;
    down.point = down.snappedPoint = down.dragConstrainedPoint = {100, 800};
    down.windowPoint = canvas->convertPointToView(down.point, nullptr);
    tool.mouseDown(down);
    tool.textView()->insertText(fortyLinesOfFifty());
    ++textDocument.changes;
  }

  TextBenchDocument textDocument;
  PVGraphicViewActions actions;
  PVTextTool tool;
};

Scene& scene(const benchmark::State& state)
{
  return keptBenchScene<Scene>(state.range(0) != 0);
}

void BM_EndTextEdit(benchmark::State& state)
{
  Scene& s = scene(state);
  const std::shared_ptr<PVDesignLayer> top = s.design.creationLayer();
  if (state.range(0) == 2)
    s.design.setCreationLayer(s.design.graphicsLayer(0));
  for (auto _ : state) {
    state.PauseTiming();
    s.typeText();
    state.ResumeTiming();
    s.tool.endTextWithInSaveFlag(false);
    state.PauseTiming();
    s.undo->undo();
    state.ResumeTiming();
  }
  s.design.setCreationLayer(top);
}
BENCHMARK(BM_EndTextEdit)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond)->UseRealTime();

// 100 texts of 2,000 glyph squares each, selected.
void selectHundredTexts(Scene& s)
{
  std::vector<std::shared_ptr<PVGraphic>> texts;
  for (int t = 0; t < 100; ++t) {
    auto text = PVTextGroupGraphic::make(platform::AttributedString("t"), platform::AffineTransform(), {0, 0}, {0, 0},
                                         0, {});
    for (int g = 0; g < 2000; ++g) {
      PVPathGraphic::Attributes a;
      a.path.appendRect({10.0 * (t % 10) + 0.004 * g, 10.0 * (t / 10), 3, 3});
      a.isClosed = true;
      a.fillColor = platform::Color::black();
      text->addGraphic(PVPathGraphic::make(a));
    }
    s.design.creationLayer()->addGraphic(text);
    texts.push_back(text);
  }
  s.selection->clearListAndAddAllGraphicsInArray(texts);
}

void BM_ConvertToOutlines(benchmark::State& state)
{
  Scene& s = scene(state);
  selectHundredTexts(s);
  for (auto _ : state) {
    s.actions.convertSelectedToOutlines();
    state.PauseTiming();
    s.undo->undo();
    state.ResumeTiming();
  }
  state.counters["glyphs"] = 100 * 2000;
  for (const auto& text : s.selection->getGraphics())
    text->deleteMe();
  s.selection->clearList();
}
BENCHMARK(BM_ConvertToOutlines)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Rasterize(benchmark::State& state)
{
  Scene& s = scene(state);
  std::vector<std::shared_ptr<PVGraphic>> boxes;
  for (int i = 0; i < 1000; ++i) {
    PVPathGraphic::Attributes a;
    a.path.appendRect({20.0 + 6.0 * (i % 100), 20.0 + 6.0 * (i / 100), 5, 5});
    a.isClosed = true;
    a.fillColor = platform::Color::calibratedRGB(0.2, 0.4, 0.8);
    auto box = PVPathGraphic::make(a);
    s.design.creationLayer()->addGraphic(box);
    boxes.push_back(box);
  }
  s.context->setRasterizeObjectsDPI(300);
  s.context->setRasterizeObjectsIsStencil(false);
  s.context->setRasterizeObjectsIncludeShadows(false);
  for (auto _ : state) {
    state.PauseTiming();
    s.selection->clearListAndAddAllGraphicsInArray(boxes);
    state.ResumeTiming();
    s.actions.rasterizeSelectedObjects();
    state.PauseTiming();
    s.undo->undo();
    state.ResumeTiming();
  }
  const platform::Rect r = s.selection->bbox();
  state.counters["graphics"] = 1000;
  state.counters["pixels"] = std::ceil(r.width() * 1.02 * 300 / 72) * std::ceil(r.height() * 1.02 * 300 / 72);
  for (const auto& box : boxes)
    box->deleteMe();
  s.selection->clearList();
}
BENCHMARK(BM_Rasterize)->Arg(0)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
