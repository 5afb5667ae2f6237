// What one graphic of each kind holds in memory: the object itself and
// everything it allocates (its path, colours, gradient, control block),
// counted by wrapping the global allocator. Each benchmark makes a batch of
// graphics of one kind and reports the live bytes it added per graphic
// ("bytes_per_graphic"); shared things such as colour spaces and table
// colours are made before counting starts, so they do not show.
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/paint/PVGradientColor.h"
#include "graphics/paint/PVGradientFill.h"
#include "graphics/services/PVContextInfo.h"

#include "platform/values/BezierPath.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <functional>
#include <malloc.h>
#include <memory>
#include <new>
#include <vector>

namespace {

// Live bytes as the allocator hands them out (with its rounding), so the
// figure is what the process really pays.
std::atomic<long long> liveBytes{0};

void* countedAllocate(std::size_t size)
{
  void* block = std::malloc(size == 0 ? 1 : size);
  if (!block)
    throw std::bad_alloc();
  liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
  return block;
}

void* countedAllocateAligned(std::size_t size, std::align_val_t alignment)
{
  const auto align = static_cast<std::size_t>(alignment);
  void* block = std::aligned_alloc(align, (size + align - 1) / align * align);
  if (!block)
    throw std::bad_alloc();
  liveBytes.fetch_add(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
  return block;
}

void countedFree(void* block)
{
  if (!block)
    return;
  liveBytes.fetch_sub(static_cast<long long>(malloc_usable_size(block)), std::memory_order_relaxed);
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) { return countedAllocate(size); }
void* operator new[](std::size_t size) { return countedAllocate(size); }
void* operator new(std::size_t size, std::align_val_t alignment) { return countedAllocateAligned(size, alignment); }
void* operator new[](std::size_t size, std::align_val_t alignment)
{
  return countedAllocateAligned(size, alignment);
}
void operator delete(void* block) noexcept { countedFree(block); }
void operator delete[](void* block) noexcept { countedFree(block); }
void operator delete(void* block, std::size_t) noexcept { countedFree(block); }
void operator delete[](void* block, std::size_t) noexcept { countedFree(block); }
void operator delete(void* block, std::align_val_t) noexcept { countedFree(block); }
void operator delete[](void* block, std::align_val_t) noexcept { countedFree(block); }
void operator delete(void* block, std::size_t, std::align_val_t) noexcept { countedFree(block); }
void operator delete[](void* block, std::size_t, std::align_val_t) noexcept { countedFree(block); }

namespace {

constexpr int kBatch = 2000;

platform::Rect boxFor(int i) { return {10.0 + i % 50, 20.0 + i % 70, 30, 40}; }

platform::Color colorFor(int i) { return platform::Color::deviceRGB((i % 255) / 255.0, 0.25, 0.75); }

std::shared_ptr<PVGradientFill> gradientFor(int i)
{
  const platform::Rect box = boxFor(i);
  return std::make_shared<PVGradientFill>(colorFor(i), colorFor(i + 1), platform::Point{box.minX(), box.minY()},
                                          platform::Point{box.maxX(), box.maxY()}, PVGradientFill::kAxial,
                                          platform::ColorSpace::genericRGB(), true);
}

PVPathGraphic::Attributes filledRectangle(int i)
{
  PVPathGraphic::Attributes a;
  a.isNonColorway = true;
  a.path = platform::BezierPath::withRect(boxFor(i));
  a.isClosed = true;
  a.fillColor = colorFor(i);
  return a;
}

PVPathGraphic::Attributes filledAndStrokedOval(int i)
{
  PVPathGraphic::Attributes a = filledRectangle(i);
  a.path = platform::BezierPath::withOvalInRect(boxFor(i));
  a.strokeColor = colorFor(i + 7);
  a.lineWidth = 2;
  return a;
}

PVPathGraphic::Attributes strokedPolyline(int i)
{
  const platform::Rect box = boxFor(i);
  PVPathGraphic::Attributes a;
  a.isNonColorway = true;
  a.path.appendPolygon({{box.minX(), box.minY()}, {box.maxX(), box.midY()}, {box.minX(), box.maxY()}});
  a.strokeColor = colorFor(i);
  return a;
}

PVPathGraphic::Attributes gradientRectangle(int i)
{
  PVPathGraphic::Attributes a;
  a.isNonColorway = true;
  a.path = platform::BezierPath::withRect(boxFor(i));
  a.isClosed = true;
  a.specialFill = gradientFor(i);
  return a;
}

// Measures the live bytes `make` adds per graphic over a batch, the batch
// kept alive until counted.
void reportBytesPerGraphic(benchmark::State& state, const std::function<std::shared_ptr<PVGraphic>(int)>& make)
{
  // The first graphic warms shared things (colour spaces, caches) up.
  auto warm = make(0);
  double perGraphic = 0;
  for (auto _ : state) {
    std::vector<std::shared_ptr<PVGraphic>> batch;
    batch.reserve(kBatch);
    const long long before = liveBytes.load();
    for (int i = 0; i < kBatch; ++i)
      batch.push_back(make(i));
    const long long added = liveBytes.load() - before;
    perGraphic = static_cast<double>(added - static_cast<long long>(kBatch * sizeof(batch[0]))) / kBatch;
    benchmark::DoNotOptimize(batch.data());
  }
  state.counters["bytes_per_graphic"] = perGraphic;
}

void BM_Bytes_FilledRectangle(benchmark::State& state)
{
  reportBytesPerGraphic(state, [](int i) { return PVPathGraphic::make(filledRectangle(i)); });
}
BENCHMARK(BM_Bytes_FilledRectangle);

void BM_Bytes_FilledAndStrokedOval(benchmark::State& state)
{
  reportBytesPerGraphic(state, [](int i) { return PVPathGraphic::make(filledAndStrokedOval(i)); });
}
BENCHMARK(BM_Bytes_FilledAndStrokedOval);

void BM_Bytes_StrokedPolyline(benchmark::State& state)
{
  reportBytesPerGraphic(state, [](int i) { return PVPathGraphic::make(strokedPolyline(i)); });
}
BENCHMARK(BM_Bytes_StrokedPolyline);

void BM_Bytes_GradientRectangle(benchmark::State& state)
{
  reportBytesPerGraphic(state, [](int i) { return PVPathGraphic::make(gradientRectangle(i)); });
}
BENCHMARK(BM_Bytes_GradientRectangle);

// A colorway graphic holds the table's colours; the few colours used are
// in the table before counting starts.
void BM_Bytes_ColorwayFilledAndStrokedOval(benchmark::State& state)
{
  PVContextInfo context;
  context.colorTable = std::make_shared<PVColorwayManager>();
  reportBytesPerGraphic(state, [&context](int i) {
    PVPathGraphic::Attributes a = filledAndStrokedOval(i % 4);
    a.isNonColorway = false;
    return PVPathGraphic::make(a, context);
  });
}
BENCHMARK(BM_Bytes_ColorwayFilledAndStrokedOval);

// A group of four filled rectangles, its members included.
void BM_Bytes_GroupOfFour(benchmark::State& state)
{
  std::vector<std::shared_ptr<PVGraphic>> members;
  for (int i = 0; i < 4; ++i)
    members.push_back(PVPathGraphic::make(filledRectangle(i)));
  reportBytesPerGraphic(state, [&members](int) {
    auto group = PVGroupGraphic::make();
    for (const auto& member : members)
      group->addGraphic(member->copyMe());
    return group;
  });
}
BENCHMARK(BM_Bytes_GroupOfFour);

}  // namespace

namespace {

// The fixed sizes behind the figures above.
void BM_ObjectSizes(benchmark::State& state)
{
  for (auto _ : state)
    benchmark::DoNotOptimize(state.iterations());
  state.counters["Color"] = sizeof(platform::Color);
  state.counters["PVColorValue"] = sizeof(PVColorValue);
  state.counters["BezierPath"] = sizeof(platform::BezierPath);
  state.counters["PVPathGraphic"] = sizeof(PVPathGraphic);
  state.counters["PVGroupGraphic"] = sizeof(PVGroupGraphic);
  state.counters["PVGradientFill"] = sizeof(PVGradientFill);
  state.counters["PVGradientColor"] = sizeof(PVGradientColor);
}
BENCHMARK(BM_ObjectSizes)->Iterations(1);

}  // namespace
