#include "graphics/kinds/PVGraphicStore.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <new>

namespace {

struct FreeSlot {
  FreeSlot* next;
};

struct SizeClass;

// Kept at the start of its block; a slot finds its block by rounding its
// address down to the block size.
struct Block {
  SizeClass* sizeClass = nullptr;
  // Neighbours in the size's list of blocks with a slot to spare.
  Block* previous = nullptr;
  Block* next = nullptr;
  bool hasRoom = false;
  FreeSlot* freeSlots = nullptr;
  // Slots from here on were never handed out.
  std::byte* untouched = nullptr;
  std::size_t live = 0;
};

constexpr std::size_t kHeaderBytes = 64;
static_assert(sizeof(Block) <= kHeaderBytes);
static_assert(kHeaderBytes % PVGraphicStore::kAlignment == 0);

struct SizeClass {
  std::size_t slotBytes = 0;
  Block* withRoom = nullptr;
  std::size_t blocks = 0;
};

struct Store {
  std::mutex mutex;
  // A map, so that a size's record never moves while its blocks point at it.
  std::map<std::size_t, SizeClass> sizes;
  std::size_t blocks = 0;
};

// Never destroyed: graphics held by other statics may go after it would.
Store& store()
{
  static Store* const theStore = new Store;
  return *theStore;
}

std::size_t slotBytesFor(std::size_t bytes)
{
  const std::size_t atLeastOne = bytes == 0 ? 1 : bytes;
  return (atLeastOne + PVGraphicStore::kAlignment - 1) / PVGraphicStore::kAlignment * PVGraphicStore::kAlignment;
}

std::byte* blockEnd(Block* block)
{
  return reinterpret_cast<std::byte*>(block) + PVGraphicStore::kBlockBytes;
}

Block* blockOf(void* slot)
{
  const auto address = reinterpret_cast<std::uintptr_t>(slot);
  return reinterpret_cast<Block*>(address & ~(PVGraphicStore::kBlockBytes - 1));
}

bool isFull(Block* block)
{
  return !block->freeSlots && block->untouched + block->sizeClass->slotBytes > blockEnd(block);
}

void linkWithRoom(SizeClass& size, Block* block)
{
  block->previous = nullptr;
  block->next = size.withRoom;
  if (size.withRoom)
    size.withRoom->previous = block;
  size.withRoom = block;
  block->hasRoom = true;
}

void unlinkWithRoom(SizeClass& size, Block* block)
{
  if (block->previous)
    block->previous->next = block->next;
  else
    size.withRoom = block->next;
  if (block->next)
    block->next->previous = block->previous;
  block->previous = block->next = nullptr;
  block->hasRoom = false;
}

Block* newBlock(Store& s, SizeClass& size)
{
  void* memory = std::aligned_alloc(PVGraphicStore::kBlockBytes, PVGraphicStore::kBlockBytes);
  if (!memory)
    throw std::bad_alloc();
  // Only sizes with many graphics reach a second block; a refusal just
  // leaves the block on ordinary pages.
  if (size.blocks > 0)
    madvise(memory, PVGraphicStore::kBlockBytes, MADV_HUGEPAGE);
  auto* block = new (memory) Block;
  block->sizeClass = &size;
  block->untouched = static_cast<std::byte*>(memory) + kHeaderBytes;
  ASAN_POISON_MEMORY_REGION(block->untouched, PVGraphicStore::kBlockBytes - kHeaderBytes);
  ++size.blocks;
  ++s.blocks;
  linkWithRoom(size, block);
  return block;
}

void releaseBlock(Store& s, SizeClass& size, Block* block)
{
  unlinkWithRoom(size, block);
  --size.blocks;
  --s.blocks;
  ASAN_UNPOISON_MEMORY_REGION(block, PVGraphicStore::kBlockBytes);
  block->~Block();
  std::free(block);
}

void* takeSlot(SizeClass& size, Block* block)
{
  void* slot = nullptr;
  if (block->freeSlots) {
    FreeSlot* first = block->freeSlots;
    ASAN_UNPOISON_MEMORY_REGION(first, size.slotBytes);
    block->freeSlots = first->next;
    slot = first;
  } else {
    slot = block->untouched;
    block->untouched += size.slotBytes;
    ASAN_UNPOISON_MEMORY_REGION(slot, size.slotBytes);
  }
  ++block->live;
  if (isFull(block))
    unlinkWithRoom(size, block);
  return slot;
}

}  // namespace

void* PVGraphicStore::allocate(std::size_t bytes)
{
  const std::size_t slotBytes = slotBytesFor(bytes);
  if (slotBytes > kLargestSlot)
    return ::operator new(bytes);
  Store& s = store();
  const std::lock_guard lock(s.mutex);
  SizeClass& size = s.sizes[slotBytes];
  size.slotBytes = slotBytes;
  Block* block = size.withRoom ? size.withRoom : newBlock(s, size);
  return takeSlot(size, block);
}

void PVGraphicStore::deallocate(void* p, std::size_t bytes) noexcept
{
  if (!p)
    return;
  if (slotBytesFor(bytes) > kLargestSlot) {
    ::operator delete(p, bytes);
    return;
  }
  Store& s = store();
  const std::lock_guard lock(s.mutex);
  Block* block = blockOf(p);
  SizeClass& size = *block->sizeClass;
  auto* slot = static_cast<FreeSlot*>(p);
  slot->next = block->freeSlots;
  block->freeSlots = slot;
  ASAN_POISON_MEMORY_REGION(slot, size.slotBytes);
  --block->live;
  if (!block->hasRoom)
    linkWithRoom(size, block);
  // The last block of a size stays, so that dropping and making one graphic
  // over and over does not fetch a block each time.
  if (block->live == 0 && size.blocks > 1)
    releaseBlock(s, size, block);
}

std::size_t PVGraphicStore::blockCount()
{
  Store& s = store();
  const std::lock_guard lock(s.mutex);
  return s.blocks;
}
