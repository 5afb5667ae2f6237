#include "platform/images/PixelMemory.h"

#include <sys/mman.h>

#include <limits>
#include <new>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define PELLMARK_POISON(at, bytes) ASAN_POISON_MEMORY_REGION(at, bytes)
#define PELLMARK_UNPOISON(at, bytes) ASAN_UNPOISON_MEMORY_REGION(at, bytes)
#else
#define PELLMARK_POISON(at, bytes) ((void)(at), (void)(bytes))
#define PELLMARK_UNPOISON(at, bytes) ((void)(at), (void)(bytes))
#endif

namespace platform {

namespace {

constexpr std::size_t kHugePage = std::size_t{2} << 20;
// Below this a buffer is left to the heap: it reuses freed memory, and a
// mapping's rounding to whole huge pages would waste too much of it.
constexpr std::size_t kMappedFrom = 2 * kHugePage;

std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// A mapping whose start and length are whole huge pages, so that the
// system can back all of it with them; the slack around it is given back.
std::shared_ptr<std::uint8_t[]> mappedPixelMemory(std::size_t bytes)
{
  if (bytes > std::numeric_limits<std::size_t>::max() / 2)
    throw std::bad_alloc();
  const std::size_t length = roundUp(bytes, kHugePage);
  const std::size_t reserved = length + kHugePage;
  void* mapped = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (mapped == MAP_FAILED)
    throw std::bad_alloc();
  auto* base = static_cast<std::uint8_t*>(mapped);
  auto* start = reinterpret_cast<std::uint8_t*>(roundUp(reinterpret_cast<std::uintptr_t>(base), kHugePage));
  if (start > base)
    munmap(base, static_cast<std::size_t>(start - base));
  if (std::uint8_t* end = start + length; end < base + reserved)
    munmap(end, static_cast<std::size_t>(base + reserved - end));
  // Only advice: without huge pages the memory works the same, more slowly.
  madvise(start, length, MADV_HUGEPAGE);
  // The rounding is no part of the buffer: reading it is as wrong as
  // reading past a heap block, and the address checker says so.
  PELLMARK_POISON(start + bytes, length - bytes);
  return std::shared_ptr<std::uint8_t[]>(start, [bytes, length](std::uint8_t* p) {
    PELLMARK_UNPOISON(p + bytes, length - bytes);
    munmap(p, length);
  });
}

}  // namespace

std::shared_ptr<std::uint8_t[]> allocatePixelMemory(std::size_t bytes, bool zeroed)
{
  if (bytes >= kMappedFrom)
    return mappedPixelMemory(bytes);  // zero-filled by the system
  return zeroed ? std::make_shared<std::uint8_t[]>(bytes) : std::make_shared_for_overwrite<std::uint8_t[]>(bytes);
}

}  // namespace platform
