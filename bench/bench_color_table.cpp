// What a design's colour table costs as it grows: colorway graphics of
// distinct colours, each of which adds a colour to the table, at 1,000,
// 10,000 and 100,000 graphics. Per graphic the cost should stay flat:
//   - making the graphics (each looks its colour up in the table by value),
//   - finding every held colour's index, as saving does,
//   - releasing them in the order they were made, as closing the design or
//     deleting them all does, and taking them again in the reverse order, as
//     undoing that deletion does (colours leave the table and come back to
//     their old positions).
#include "graphics/kinds/PVGraphic.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/color/Color.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

namespace {

// The least a colorway graphic can be: a fill colour and nothing to draw.
class Swatch : public PVGraphic {
public:
  std::string_view className() const override { return "PVBenchSwatch"; }
  void drawMe(platform::GraphicsContext&, const PVDrawOptions&, const platform::Rect&) override {}

protected:
  friend class PVGraphic;
  Swatch() = default;
};

std::vector<platform::Color> distinctColors(std::int64_t count)
{
  std::vector<platform::Color> colors;
  colors.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i)
    colors.push_back(platform::Color::deviceRGB(static_cast<double>(i % 256) / 255,
                                                static_cast<double>((i / 256) % 256) / 255,
                                                static_cast<double>(i / 65536) / 255));
  return colors;
}

std::vector<std::shared_ptr<PVGraphic>> makeSwatches(const std::vector<platform::Color>& colors,
                                                     bool colorway = true)
{
  std::vector<std::shared_ptr<PVGraphic>> graphics;
  graphics.reserve(colors.size());
  for (const platform::Color& color : colors) {
    auto swatch = PVGraphic::create<Swatch>();
    swatch->setIsNonColorway(!colorway);
    swatch->setFill(color);
    graphics.push_back(std::move(swatch));
  }
  return graphics;
}

void countPerGraphic(benchmark::State& state)
{
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_MakeColorwayGraphics(benchmark::State& state)
{
  const std::vector<platform::Color> colors = distinctColors(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::shared_ptr<PVGraphic>> graphics;
    {
      ScopedColorwayManager current(std::make_shared<PVColorwayManager>());
      state.ResumeTiming();
      graphics = makeSwatches(colors);
      state.PauseTiming();
    }
    // The table has gone, so releasing the graphics costs little here.
    graphics.clear();
    state.ResumeTiming();
  }
  countPerGraphic(state);
}

// The same graphics with plain colours, which never reach the table: what
// making them costs without it.
void BM_MakePlainGraphics(benchmark::State& state)
{
  const std::vector<platform::Color> colors = distinctColors(state.range(0));
  for (auto _ : state) {
    std::vector<std::shared_ptr<PVGraphic>> graphics = makeSwatches(colors, false);
    state.PauseTiming();
    graphics.clear();
    state.ResumeTiming();
  }
  countPerGraphic(state);
}

void BM_FindColorIndexes(benchmark::State& state)
{
  auto table = std::make_shared<PVColorwayManager>();
  ScopedColorwayManager current(table);
  const std::vector<std::shared_ptr<PVGraphic>> graphics = makeSwatches(distinctColors(state.range(0)));
  for (auto _ : state) {
    std::int64_t sum = 0;
    for (const std::shared_ptr<PVGraphic>& graphic : graphics)
      sum += graphic->pvFillColor()->pvColor()->indexForPVColor();
    benchmark::DoNotOptimize(sum);
  }
  countPerGraphic(state);
}

void BM_ReleaseAndRetakeColors(benchmark::State& state)
{
  auto table = std::make_shared<PVColorwayManager>();
  ScopedColorwayManager current(table);
  const std::vector<std::shared_ptr<PVGraphic>> graphics = makeSwatches(distinctColors(state.range(0)));
  std::vector<std::shared_ptr<PVColor>> held;
  for (const std::shared_ptr<PVGraphic>& graphic : graphics)
    held.push_back(graphic->pvFillColor()->pvColor());
  for (auto _ : state) {
    for (const std::shared_ptr<PVColor>& color : held)
      color->decrementRef();
    for (auto color = held.rbegin(); color != held.rend(); ++color)
      (*color)->incrementRef();
  }
  if (table->numColorsInColorway() != state.range(0))
    state.SkipWithError("the colours did not all come back");
  countPerGraphic(state);
}

}  // namespace

BENCHMARK(BM_MakeColorwayGraphics)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MakePlainGraphics)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FindColorIndexes)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReleaseAndRetakeColors)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);
