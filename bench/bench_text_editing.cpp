// What typing costs in the in-place text editor, on a shown canvas of
// 1200 × 900 points at 100 %, over an empty design (first argument 0) and
// over the 100,000 path graphics of the design benchmarks (1), with the text
// upright (second argument 0) or turned by 30° (30). The text holds 2,000
// characters on 40 lines.
//   BM_TextKeyPress  one typed character: insertion, layout, the redraw of
//                    the text onto the overlay and the caret.
//   BM_TextBlink     one blink of the caret.
// A key press over the full design should stay within 1.1× of the empty
// one and under 8 ms; a blink under 1 ms.
#include "BenchCanvasScene.h"

#include "tools/PVTextObjectTextView.h"

#include "canvas/view/PVOverlayWindow.h"
#include "graphics/kinds/PVTextGroupGraphic.h"
#include "graphics/text/PVTextObjectTextSystem.h"

#include "platform/text/Font.h"
#include "platform/text/TextStorage.h"
#include "platform/values/AffineTransform.h"

#include <benchmark/benchmark.h>

#include <string>

namespace {

struct NoTextTool : PVTextObjectTextViewOwner {
  void endTextWithInSaveFlag(bool) override {}
  void unlockTool() override {}
};

std::string fortyLines()
{
  std::string text;
  for (int line = 0; line < 40; ++line) {
    for (int i = 0; i < 49; ++i)
      text += static_cast<char>('a' + (line + i) % 26);
    text += '\n';
  }
  return text;
}

struct Scene : BenchCanvasScene {
  Scene(bool full, double degrees) : BenchCanvasScene(full ? kBenchPathLayerCount : 0)
  {
    PVTextObjectTextView::installAsTextViewMaker();
    system = PVTextObjectTextSystem::create();
    view = PVTextObjectTextView::of(*system);
    canvas->addSubview(view);
    PVFlippableView* overlay = canvas->overlayWindow()->contentFlippableView();
    overlay->setIsFlipped(true);
    view->setDrawToView(overlay);
    view->setTextTool(&tool);
    context->setFont(platform::Font::matching("DejaVu Sans", 12).font);
    view->setToolContext(context.get());

    platform::AffineTransform turn = platform::AffineTransform::translation(-300, -600);
    turn.appendTransform(platform::AffineTransform::rotationByDegrees(degrees));
    turn.appendTransform(platform::AffineTransform::translation(300, 600));
    platform::TextAttributes font;
    font.font = context->font();
    group = PVTextGroupGraphic::make(platform::AttributedString(fortyLines(), font), turn, {300, 600}, {295, 610},
                                     0, {});
    platform::gui::Event e = eventAt(platform::gui::EventType::LeftMouseDown, {300, 600});
    view->beginEditingExistingTextGroup(*group, e);
    view->setSelectedRange({1000, 0});
  }

  NoTextTool tool;
  std::unique_ptr<PVTextObjectTextSystem> system;
  std::shared_ptr<PVTextGroupGraphic> group;
  PVTextObjectTextView* view = nullptr;
};

Scene& scene(const benchmark::State& state)
{
  const bool full = state.range(0) != 0;
  const double degrees = static_cast<double>(state.range(1));
  static std::map<std::pair<bool, double>, Scene*> scenes;
  Scene*& made = scenes[{full, degrees}];
  if (!made) {
    benchApplication();
    made = new Scene(full, degrees);
  }
  return *made;
}

void BM_TextKeyPress(benchmark::State& state)
{
  Scene& s = scene(state);
  for (auto _ : state) {
    // Typing, then taking it back unmeasured, keeps the text at its size.
    s.view->insertText("x");
    state.PauseTiming();
    s.view->deleteBackward();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_TextKeyPress)
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({0, 30})
    ->Args({1, 30})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

void BM_TextBlink(benchmark::State& state)
{
  Scene& s = scene(state);
  for (auto _ : state)
    s.view->blinkInsertionPoint();
}
BENCHMARK(BM_TextBlink)->Args({0, 0})->Args({1, 0})->Args({0, 30})->Unit(benchmark::kMicrosecond)->UseRealTime();

}  // namespace
