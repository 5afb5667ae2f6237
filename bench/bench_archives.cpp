// Cost of reading the colour archives every plain colour of a document is
// stored as: read in place, through one read's cache (graphics that share
// colours, and graphics that do not), and decoded whole into a dictionary
// first, for comparison.
#include "geometry/ColorArchiveCache.h"
#include "geometry/KeyedArchiving.h"

#include "platform/color/ColorArchive.h"
#include "platform/plist/KeyedArchive.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

// About the plain colours of a document of a few thousand graphics.
constexpr int kArchives = 4096;

// `kArchives` archives of `distinct` colours, each colour repeated in turn.
std::vector<platform::PlistData> colorArchives(int distinct)
{
  std::vector<platform::PlistData> archives;
  for (int i = 0; i < kArchives; ++i)
    archives.push_back(archiveColor(platform::Color::deviceRGB((i % distinct) / double(kArchives), 0.5, 0.25)));
  return archives;
}

void BM_ReadColorArchivesInPlace(benchmark::State& state)
{
  const std::vector<platform::PlistData> archives = colorArchives(kArchives);
  for (auto _ : state) {
    for (const platform::PlistData& archive : archives)
      benchmark::DoNotOptimize(unarchiveColor(archive));
  }
  state.SetItemsProcessed(state.iterations() * kArchives);
}
BENCHMARK(BM_ReadColorArchivesInPlace);

void BM_ReadColorArchivesDecodedWhole(benchmark::State& state)
{
  const std::vector<platform::PlistData> archives = colorArchives(kArchives);
  const platform::PlistLimits limits{.maxBytes = std::size_t(64) << 20, .maxDepth = 8, .maxElements = 256};
  for (auto _ : state) {
    for (const platform::PlistData& archive : archives) {
      std::optional<platform::PlistDictionary> dict = platform::openArchive(archive, "Color", limits);
      benchmark::DoNotOptimize(dict ? platform::colorFromPlist(*dict) : std::nullopt);
    }
  }
  state.SetItemsProcessed(state.iterations() * kArchives);
}
BENCHMARK(BM_ReadColorArchivesDecodedWhole);

// Argument: how many distinct colours the archives hold; one cache per pass,
// as one per document read.
void BM_ReadColorArchivesThroughCache(benchmark::State& state)
{
  const std::vector<platform::PlistData> archives = colorArchives(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    ColorArchiveCache cache;
    for (const platform::PlistData& archive : archives)
      benchmark::DoNotOptimize(cache.unarchive(archive));
  }
  state.SetItemsProcessed(state.iterations() * kArchives);
}
BENCHMARK(BM_ReadColorArchivesThroughCache)->Arg(16)->Arg(kArchives);

}  // namespace
