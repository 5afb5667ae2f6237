#include "graphics/kinds/PVGraphicStore.h"

#include <gtest/gtest.h>

#include <sanitizer/asan_interface.h>

#include <cstdint>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Sizes no graphic has, so that the graphics other cases make in this
// process do not share their blocks.
constexpr std::size_t kOddSize = 4000;
constexpr std::size_t kOtherOddSize = 4008;
// More slots of kOddSize than three blocks hold.
constexpr std::size_t kManySlots = 3 * PVGraphicStore::kBlockBytes / kOddSize + 10;

// Makes sure a size has its kept block, so that counts of blocks taken
// before and after a case compare whatever ran before it in this process.
void keepBlockOf(std::size_t size)
{
  PVGraphicStore::deallocate(PVGraphicStore::allocate(size), size);
}

std::uintptr_t blockAddressOf(const void* p)
{
  return reinterpret_cast<std::uintptr_t>(p) & ~(PVGraphicStore::kBlockBytes - 1);
}

void stamp(void* slot, std::size_t bytes, std::size_t value)
{
  std::memset(slot, static_cast<int>(value & 0xff), bytes);
  std::memcpy(slot, &value, sizeof value);
}

bool holdsStamp(const void* slot, std::size_t bytes, std::size_t value)
{
  std::size_t read = 0;
  std::memcpy(&read, slot, sizeof read);
  const auto* bytesRead = static_cast<const unsigned char*>(slot);
  return read == value && bytesRead[bytes - 1] == static_cast<unsigned char>(value & 0xff);
}

TEST(PVGraphicStore, SlotsNeverOverlapAndEmptiedBlocksGoBackButTheLast)
{
  keepBlockOf(kOddSize);
  keepBlockOf(kOtherOddSize);
  const std::size_t before = PVGraphicStore::blockCount();
  std::vector<void*> slots;
  for (std::size_t i = 0; i < kManySlots; ++i) {
    void* slot = PVGraphicStore::allocate(kOddSize);
    ASSERT_EQ(reinterpret_cast<std::uintptr_t>(slot) % PVGraphicStore::kAlignment, 0u);
    stamp(slot, kOddSize, i);
    slots.push_back(slot);
  }
  for (std::size_t i = 0; i < slots.size(); ++i)
    ASSERT_TRUE(holdsStamp(slots[i], kOddSize, i)) << "slot " << i << " was overwritten";
  EXPECT_GE(PVGraphicStore::blockCount(), before + 3);

  // A graphic of another size never lands in a block of the first.
  void* other = PVGraphicStore::allocate(kOtherOddSize);
  for (void* slot : slots)
    ASSERT_NE(blockAddressOf(slot), blockAddressOf(other));
  PVGraphicStore::deallocate(other, kOtherOddSize);

  for (void* slot : slots)
    PVGraphicStore::deallocate(slot, kOddSize);
  EXPECT_EQ(PVGraphicStore::blockCount(), before) << "only the kept block of each size stays";

  // The kept block serves the next slot, and a freed slot is served again.
  void* again = PVGraphicStore::allocate(kOddSize);
  EXPECT_EQ(PVGraphicStore::blockCount(), before);
  PVGraphicStore::deallocate(again, kOddSize);
  EXPECT_EQ(PVGraphicStore::allocate(kOddSize), again);
  PVGraphicStore::deallocate(again, kOddSize);
}

TEST(PVGraphicStore, FreeingAroundAFullBlockLetsItServeAgain)
{
  std::vector<void*> slots;
  for (std::size_t i = 0; i < kManySlots; ++i)
    slots.push_back(PVGraphicStore::allocate(kOddSize));
  // Every other slot back, from the oldest blocks too, then as many taken
  // again: none of them may coincide with a slot still held.
  std::vector<void*> held;
  for (std::size_t i = 0; i < slots.size(); ++i) {
    if (i % 2 == 0)
      PVGraphicStore::deallocate(slots[i], kOddSize);
    else
      held.push_back(slots[i]);
  }
  std::vector<void*> retaken;
  for (std::size_t i = 0; i < kManySlots / 2; ++i)
    retaken.push_back(PVGraphicStore::allocate(kOddSize));
  for (std::size_t i = 0; i < held.size(); ++i)
    stamp(held[i], kOddSize, i);
  for (void* slot : retaken)
    stamp(slot, kOddSize, 0xdead);
  for (std::size_t i = 0; i < held.size(); ++i)
    ASSERT_TRUE(holdsStamp(held[i], kOddSize, i));
  for (void* slot : held)
    PVGraphicStore::deallocate(slot, kOddSize);
  for (void* slot : retaken)
    PVGraphicStore::deallocate(slot, kOddSize);
}

TEST(PVGraphicStore, LargeRequestsGoToTheHeap)
{
  const std::size_t before = PVGraphicStore::blockCount();
  const std::size_t large = PVGraphicStore::kLargestSlot + 1;
  void* slot = PVGraphicStore::allocate(large);
  stamp(slot, large, 7);
  EXPECT_EQ(PVGraphicStore::blockCount(), before);
  PVGraphicStore::deallocate(slot, large);
}

TEST(PVGraphicStore, ThreadsMakeAndDropSlotsTogether)
{
  keepBlockOf(kOddSize);
  const std::size_t before = PVGraphicStore::blockCount();
  auto work = [](std::size_t seed) {
    std::vector<void*> slots;
    for (std::size_t round = 0; round < 4; ++round) {
      for (std::size_t i = 0; i < 2000; ++i) {
        slots.push_back(PVGraphicStore::allocate(kOddSize));
        stamp(slots.back(), kOddSize, seed + i);
      }
      for (std::size_t i = 0; i < slots.size(); ++i)
        if (!holdsStamp(slots[i], kOddSize, seed + i))
          ADD_FAILURE() << "a slot was handed out twice";
      for (void* slot : slots)
        PVGraphicStore::deallocate(slot, kOddSize);
      slots.clear();
    }
  };
  std::vector<std::thread> threads;
  for (std::size_t t = 0; t < 4; ++t)
    threads.emplace_back(work, t * 100000);
  for (std::thread& thread : threads)
    thread.join();
  EXPECT_EQ(PVGraphicStore::blockCount(), before);
}

#if defined(__SANITIZE_ADDRESS__)
// The address sanitizer still catches a graphic used after it went.
TEST(PVGraphicStore, FreedSlotsAreOutOfBoundsToTheAddressSanitizer)
{
  void* slot = PVGraphicStore::allocate(kOddSize);
  EXPECT_FALSE(__asan_address_is_poisoned(slot));
  EXPECT_FALSE(__asan_address_is_poisoned(static_cast<char*>(slot) + kOddSize - 1));
  PVGraphicStore::deallocate(slot, kOddSize);
  EXPECT_TRUE(__asan_address_is_poisoned(slot));
  EXPECT_TRUE(__asan_address_is_poisoned(static_cast<char*>(slot) + kOddSize - 1));
}
#endif

}  // namespace
