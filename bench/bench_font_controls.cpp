// What the font row costs with all the machine's fonts, offscreen: making
// it with an empty cache and the default NO (the build, which draws every
// sample), against making it from a full cache (the load); rebuilding the
// family menu as a collection reset does; validating after a font change;
// and the bytes the row holds after a load, per font. Targets: the load
// within a quarter of the build, the rebuild under 20 ms per 1,000 fonts,
// validate under 1 ms, under 8 KB held per font.
#include "BenchPanelCanvas.h"
#include "BenchWindows.h"
#include "HeapCounter.h"

#include "model/PVToolContext.h"
#include "options/views/text/PVFontControlsView.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"
#include "platform/text/Font.h"
#include "platform/text/FontManager.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

namespace {

class SilentProgress : public PVProgress {
public:
  void beginProgressPanelWithIncrement(double, const std::string&, const std::string&) override {}
  void beginIndeterminateProgressPanel(const std::string&, const std::string&) override {}
  void resetProgressPanelWithIncrement(double) override {}
  void incrementProgressPanel() override {}
  void endProgressPanel() override {}
};

struct FontBench {
  FontBench()
  {
    benchApplication();
    platform::setResourceFolderOverride(PELLMARK_RESOURCES);
    std::string pattern = (std::filesystem::temp_directory_path() / "pellmark-bench-fonts-XXXXXX").string();
    if (!mkdtemp(pattern.data()))
      std::abort();
    folder = pattern + "/";
    fonts = platform::FontManager::availableFonts().size();
    // The bench lives to the end of the program; its scratch folder goes then.
    static std::string scratch;
    scratch = folder;
    std::atexit([] {
      std::error_code error;
      std::filesystem::remove_all(scratch, error);
    });
  }

  std::unique_ptr<PVFontControlsView> makeRow(bool samplesExist)
  {
    platform::UserDefaults defaults("");
    defaults.setBool(PVFontControlsView::kFontImagesExistKey, samplesExist);
    PVFontControlsView::Services services;
    services.cacheFolder = folder;
    services.defaults = &defaults;
    services.makeProgress = [] { return std::make_unique<SilentProgress>(); };
    return PVFontControlsView::makeWithServices(std::move(services));
  }
  void emptyCache()
  {
    for (const auto& entry : std::filesystem::directory_iterator(folder))
      std::filesystem::remove(entry.path());
  }

  std::string folder;
  std::size_t fonts = 0;
  bench_panels::Canvas canvas;
};

FontBench& bench()
{
  static FontBench* b = new FontBench;
  return *b;
}

void BM_BuildWithAnEmptyCache(benchmark::State& state)
{
  FontBench& b = bench();
  for (auto _ : state) {
    state.PauseTiming();
    b.emptyCache();
    state.ResumeTiming();
    benchmark::DoNotOptimize(b.makeRow(false));
  }
  state.counters["fonts"] = double(b.fonts);
}
BENCHMARK(BM_BuildWithAnEmptyCache)->Unit(benchmark::kMillisecond);

void BM_LoadFromAFullCache(benchmark::State& state)
{
  FontBench& b = bench();
  b.makeRow(false);
  for (auto _ : state)
    benchmark::DoNotOptimize(b.makeRow(true));
  state.counters["fonts"] = double(b.fonts);
}
BENCHMARK(BM_LoadFromAFullCache)->Unit(benchmark::kMillisecond);

void BM_RebuildTheFamilyMenu(benchmark::State& state)
{
  FontBench& b = bench();
  b.makeRow(false);
  std::unique_ptr<PVFontControlsView> row = b.makeRow(true);
  for (auto _ : state) {
    std::vector<std::string> families = row->fontFamilyList();
    row->buildFontFamilyMenuFromFamilyList(families);
  }
  state.counters["fonts"] = double(b.fonts);
}
BENCHMARK(BM_RebuildTheFamilyMenu)->Unit(benchmark::kMillisecond);

void BM_ValidateAfterAFontChange(benchmark::State& state)
{
  FontBench& b = bench();
  std::unique_ptr<PVFontControlsView> row = b.makeRow(true);
  row->setToolContext(b.canvas.context.get());
  const std::vector<std::string> fonts = platform::FontManager::availableFonts();
  std::size_t next = 0;
  for (auto _ : state) {
    state.PauseTiming();
    b.canvas.context->setFont(*platform::Font::named(fonts[next++ % fonts.size()], 24));
    state.ResumeTiming();
    row->validate();
  }
  row->setToolContext(nullptr);
}
BENCHMARK(BM_ValidateAfterAFontChange)->Unit(benchmark::kMicrosecond);

// Not a time: the heap the row holds once loaded, per font.
void BM_BytesHeldPerFontAfterALoad(benchmark::State& state)
{
  FontBench& b = bench();
  b.makeRow(false);
  double perFont = 0;
  for (auto _ : state) {
    const std::size_t before = heapcounter::live.load();
    std::unique_ptr<PVFontControlsView> row = b.makeRow(true);
    perFont = double(heapcounter::live.load() - before) / double(b.fonts);
    benchmark::DoNotOptimize(row);
  }
  state.counters["bytes per font"] = perFont;
}
BENCHMARK(BM_BytesHeldPerFontAfterALoad)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
