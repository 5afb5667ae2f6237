// PostScript export of the document benchmarks' 100,000-graphic scene as
// one untiled A3 page through PVPSWriter, beside plain cairo drawing the
// same scene on its own PostScript surface (the yardstick; the goal is at
// most 1.3x its time, and no more memory: the file is streamed and the
// dictionaries are sized once). Each export's peak memory is measured in a
// child process of its own (PeakRSS_MB, what the export added to the
// process's resident size).
#include "BenchExportScene.h"
#include "BenchScene.h"
#include "BenchWindows.h"
#include "ChildPeakMemory.h"
#include "PlainCairoScene.h"

#include "io/postscript/PVPSWriter.h"

#include "canvas/view/PVGraphicView.h"

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"

#include "platform/system/TemporaryFolder.h"

#include <benchmark/benchmark.h>

#include <cairo-ps.h>
#include <cairo.h>


#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace {

using Scene = ExportCanvasScene;

constexpr int kGraphics = 100000;

Scene& plainScene()
{
  static Scene made{kGraphics};
  return made;
}

const std::string& folder()
{
  static const std::string path = makeBenchScratchFolder("bench-ps");
  return path;
}

platform::PlistDictionary a3Args()
{
  return {{"OriginX", 0.0},
          {"OriginY", 0.0},
          {"Width", bench_scene::kA3.width},
          {"Height", bench_scene::kA3.height},
          {"TilePrint", false},
          {"Overlap", 0.0},
          {"IncludeBackground", true},
          {"SelectionOnly", false},
          {"IgnoreRepeat", false},
          {"UsesProgressPanel", false}};
}

void exportScene(Scene& scene, const std::string& path)
{
  const platform::Result<void> written = PVPSWriter(*scene.canvas, path, a3Args()).writePS();
  if (!written)
    std::abort();
}

// --- plain cairo -------------------------------------------------------------

void cairoScene(const std::string& path)
{
  drawSceneOnA3Surface(cairo_ps_surface_create(path.c_str(), bench_scene::kA3.width, bench_scene::kA3.height), kGraphics);
}

// --- benchmarks ------------------------------------------------------------------

void BM_ExportSceneAsPostScript(benchmark::State& state)
{
  Scene& scene = plainScene();
  const std::string path = folder() + "/scene.ps";
  for (auto _ : state)
    exportScene(scene, path);
  state.counters["Bytes"] = static_cast<double>(fileSize(path));
  state.counters["PeakRSS_MB"] = peakMegabytesOf([&] { exportScene(scene, path); });
}
BENCHMARK(BM_ExportSceneAsPostScript)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_PlainCairoPostScript(benchmark::State& state)
{
  plainScene();  // the same process state as the export's
  const std::string path = folder() + "/cairo.ps";
  for (auto _ : state)
    cairoScene(path);
  state.counters["Bytes"] = static_cast<double>(fileSize(path));
  state.counters["PeakRSS_MB"] = peakMegabytesOf([&] { cairoScene(path); });
}
BENCHMARK(BM_PlainCairoPostScript)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
