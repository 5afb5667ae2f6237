#include "platform/images/ConvertedPixelsCache.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

using namespace platform;

namespace {

using Conversion = ConvertedPixelsCache::Conversion;

// A converter that counts its runs and makes `bytes` bytes of `value`.
struct CountingConverter {
  std::atomic<int> runs{0};
  std::vector<std::uint8_t> operator()(std::size_t bytes, std::uint8_t value)
  {
    ++runs;
    return std::vector<std::uint8_t>(bytes, value);
  }
};

}  // namespace

TEST(ConvertedPixelsCache, KeepsAConversionPerOwnerAndEverythingItDependsOn)
{
  ConvertedPixelsCache cache(1000);
  ConvertedPixelsCache::Owner owner;
  ConvertedPixelsCache::Owner other;
  CountingConverter convert;
  const Conversion base{.sourceProfile = 1, .targetProfile = 2, .intent = 0, .variant = 0};
  const auto pixels = cache.pixelsFor(owner, base, [&] { return convert(10, 7); });
  EXPECT_EQ(*pixels, std::vector<std::uint8_t>(10, 7));
  EXPECT_EQ(cache.pixelsFor(owner, base, [&] { return convert(10, 8); }), pixels) << "kept";
  EXPECT_EQ(convert.runs, 1);

  // Each of these changes the result, so each is converted anew.
  Conversion otherSource = base, otherTarget = base, otherIntent = base, otherVariant = base;
  otherSource.sourceProfile = 9;
  otherTarget.targetProfile = 9;
  otherIntent.intent = 1;
  otherVariant.variant = 1;
  for (const Conversion& changed : {otherSource, otherTarget, otherIntent, otherVariant})
    EXPECT_EQ(*cache.pixelsFor(owner, changed, [&] { return convert(10, 1); }), std::vector<std::uint8_t>(10, 1));
  EXPECT_EQ(*cache.pixelsFor(other, base, [&] { return convert(10, 2); }), std::vector<std::uint8_t>(10, 2));
  EXPECT_EQ(convert.runs, 6);
  EXPECT_EQ(cache.bytesHeld(), 60u);
}

TEST(ConvertedPixelsCache, StaysWithinItsCapacityDroppingTheLeastRecentlyUsed)
{
  ConvertedPixelsCache cache(30);
  ConvertedPixelsCache::Owner a, b, c, d;
  CountingConverter convert;
  const Conversion conversion{};
  for (ConvertedPixelsCache::Owner* owner : {&a, &b, &c})
    cache.pixelsFor(*owner, conversion, [&] { return convert(10, 0); });
  cache.pixelsFor(a, conversion, [&] { return convert(10, 0); });  // a is the most recent now
  cache.pixelsFor(d, conversion, [&] { return convert(10, 0); });  // b goes
  EXPECT_EQ(convert.runs, 4);
  EXPECT_EQ(cache.bytesHeld(), 30u);
  cache.pixelsFor(a, conversion, [&] { return convert(10, 0); });
  cache.pixelsFor(c, conversion, [&] { return convert(10, 0); });
  EXPECT_EQ(convert.runs, 4);
  cache.pixelsFor(b, conversion, [&] { return convert(10, 0); });
  EXPECT_EQ(convert.runs, 5);

  // Larger than all it may keep: handed out, not kept.
  ConvertedPixelsCache::Owner huge;
  EXPECT_EQ(cache.pixelsFor(huge, conversion, [&] { return convert(31, 0); })->size(), 31u);
  EXPECT_LE(cache.bytesHeld(), 30u);

  cache.setCapacity(10);
  EXPECT_EQ(cache.bytesHeld(), 10u);
  EXPECT_EQ(cache.entryCount(), 1u);
}

TEST(ConvertedPixelsCache, AnOwnersEndDropsWhatWasKeptForIt)
{
  ConvertedPixelsCache cache(1000);
  ConvertedPixelsCache::Owner kept;
  CountingConverter convert;
  ConvertedPixelsCache::Pixels stillDrawn;
  {
    ConvertedPixelsCache::Owner gone;
    stillDrawn = cache.pixelsFor(gone, {}, [&] { return convert(10, 3); });
    cache.pixelsFor(gone, {.intent = 2}, [&] { return convert(10, 3); });
    cache.pixelsFor(kept, {}, [&] { return convert(5, 3); });
    EXPECT_EQ(cache.bytesHeld(), 25u);
  }
  EXPECT_EQ(cache.bytesHeld(), 5u);
  EXPECT_EQ(cache.entryCount(), 1u);
  EXPECT_EQ(*stillDrawn, std::vector<std::uint8_t>(10, 3)) << "a drawing under way keeps its pixels";
}

TEST(ConvertedPixelsCache, ThreadsAskingAtOnceShareOneConversion)
{
  ConvertedPixelsCache cache(1000);
  ConvertedPixelsCache::Owner owner;
  std::atomic<int> runs{0};
  const auto slowConvert = [&] {
    ++runs;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    return std::vector<std::uint8_t>(16, 5);
  };
  std::vector<ConvertedPixelsCache::Pixels> results(6);
  std::vector<std::thread> threads;
  for (std::size_t i = 0; i < results.size(); ++i)
    threads.emplace_back([&, i] { results[i] = cache.pixelsFor(owner, {}, slowConvert); });
  for (std::thread& t : threads)
    t.join();
  EXPECT_EQ(runs, 1);
  for (const auto& result : results)
    EXPECT_EQ(result, results.front());
}

// A closed document's pictures each forget their own pixels: that must cost
// each its own entries, not a walk over everything kept, or closing a
// document of N pictures takes N × N steps. LRU drops in between keep the
// owners' index right.
TEST(ConvertedPixelsCache, ForgettingAnOwnerLooksOnlyAtItsOwnEntries)
{
  constexpr std::size_t kOwners = 3000;
  ConvertedPixelsCache cache(2 * kOwners);
  std::vector<std::unique_ptr<ConvertedPixelsCache::Owner>> owners;
  for (std::size_t i = 0; i < kOwners; ++i) {
    owners.push_back(std::make_unique<ConvertedPixelsCache::Owner>());
    for (const int intent : {0, 1})
      cache.pixelsFor(*owners.back(), {.intent = intent}, [] { return std::vector<std::uint8_t>(1, 0); });
  }
  ASSERT_EQ(cache.entryCount(), 2 * kOwners);

  // The first 100 owners' entries are the least recently used: half go.
  cache.setCapacity(2 * kOwners - 100);
  ASSERT_EQ(cache.entryCount(), 2 * kOwners - 100);
  std::size_t visits = cache.forgetVisitCount();
  owners.front().reset();
  EXPECT_EQ(cache.forgetVisitCount(), visits) << "its entries went already";
  owners[60].reset();
  EXPECT_EQ(cache.forgetVisitCount(), visits + 2) << "its own two and no other";
  EXPECT_EQ(cache.entryCount(), 2 * kOwners - 102);

  // Closing: every owner goes, each looking at its own entries only.
  visits = cache.forgetVisitCount();
  const std::size_t kept = cache.entryCount();
  owners.clear();
  EXPECT_EQ(cache.entryCount(), 0u);
  EXPECT_EQ(cache.bytesHeld(), 0u);
  EXPECT_EQ(cache.forgetVisitCount() - visits, kept);
  // An owner made where a forgotten one lay starts with nothing kept.
  ConvertedPixelsCache::Owner fresh;
  EXPECT_EQ(cache.keptPixels(fresh, {}), nullptr);
}
