// Cost of saving and opening a large document: a dictionary of 100,000 small
// dictionaries, about what a design of 100,000 graphics amounts to, in the
// binary property-list format.
#include "platform/plist/PlistSerialization.h"

#include <benchmark/benchmark.h>

namespace {

// Builds the input that both benchmarks share. Each value depends only on the index, so repeated
// calls give equal documents and the write and read times concern the same data.
platform::PlistValue manySmallDictionaries(int count)
{
  platform::PlistDictionary all;
  for (int i = 0; i < count; ++i) {
    char key[16];
    std::snprintf(key, sizeof key, "g%06d", i);
    // Six-digit zero padding makes the keys ascend as text, g000099 before g000100, so the end is
    // the right hint for each insertion. The entry for i = 300 holds 75.0 under k019, true under
    // k020 and a last data byte of 44, since the cast keeps only the low eight bits.
    all.emplace_hint(all.end(), key,
                     platform::PlistDictionary{{"k012", "PVPathGraphic"},
                                               {"k018", i},
                                               {"k019", i * 0.25},
                                               {"k020", i % 2 == 0},
                                               {"k022", platform::PlistDate{7.5e8 + i}},
                                               {"k021", platform::PlistData{1, 2, 3, static_cast<std::uint8_t>(i)}}});
  }
  return all;
}

constexpr int kCount = 100000;

void BM_WriteBinary(benchmark::State& state)
{
  const platform::PlistValue value = manySmallDictionaries(kCount);
  std::size_t size = 0;
  for (auto _ : state) {
    platform::PlistWriteResult written = platform::toBinary(value);
    size = written.value().size();
    benchmark::DoNotOptimize(written);
  }
  state.counters["bytes"] = static_cast<double>(size);
}
BENCHMARK(BM_WriteBinary)->Unit(benchmark::kMillisecond);

void BM_ReadBinary(benchmark::State& state)
{
  // Encoded once before the loop, so that only parsing is timed.
  const platform::PlistWriteResult written = platform::toBinary(manySmallDictionaries(kCount));
  for (auto _ : state) {
    platform::PlistReadResult read = platform::fromBinary(written.value());
    if (!read.ok())
      state.SkipWithError(read.error().c_str());
    benchmark::DoNotOptimize(read);
  }
}
BENCHMARK(BM_ReadBinary)->Unit(benchmark::kMillisecond);

}  // namespace
