#include "platform/images/PixelMemory.h"

#include <sys/mman.h>

#include <algorithm>
#include <limits>
#include <mutex>
#include <new>
#include <utility>
#include <vector>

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

// Freed mappings kept at most: a batch of large pictures.
constexpr std::size_t kMaxKeptBytes = std::size_t{512} << 20;

std::size_t roundUp(std::size_t n, std::size_t to) { return (n + to - 1) / to * to; }

// Mappings given back, kept for the next pictures of their size: an import
// of several photos, an undo and redo, or a file opened again takes the
// sizes just freed, and memory the process already holds costs nothing to
// supply again. Kept memory stays as it is: telling the system it may take
// it back makes every page stop again at its next first write. Pictures
// are freed on any thread that drew them last.
class KeptMappings {
public:
  static KeptMappings& shared()
  {
    static auto* kept = new KeptMappings();  // outlives pictures freed at exit
    return *kept;
  }

  // The last kept mapping of exactly `length` bytes, or null.
  std::uint8_t* take(std::size_t length)
  {
    const std::lock_guard lock(mutex_);
    for (auto it = kept_.rbegin(); it != kept_.rend(); ++it)
      if (it->second == length) {
        std::uint8_t* start = it->first;
        kept_.erase(std::next(it).base());
        keptBytes_ -= length;
        return start;
      }
    return nullptr;
  }

  // False when keeping it would go over the limit: the caller unmaps it.
  bool keep(std::uint8_t* start, std::size_t length)
  {
    const std::lock_guard lock(mutex_);
    if (keptBytes_ + length > kMaxKeptBytes)
      return false;
    kept_.emplace_back(start, length);
    keptBytes_ += length;
    return true;
  }

private:
  std::mutex mutex_;
  std::vector<std::pair<std::uint8_t*, std::size_t>> kept_;
  std::size_t keptBytes_ = 0;
};

std::shared_ptr<std::uint8_t[]> ownedMapping(std::uint8_t* start, std::size_t bytes, std::size_t length)
{
  // The rounding is no part of the buffer: reading it is as wrong as
  // reading past a heap block, and the address checker says so.
  PELLMARK_UNPOISON(start, bytes);
  PELLMARK_POISON(start + bytes, length - bytes);
  return std::shared_ptr<std::uint8_t[]>(start, [length](std::uint8_t* p) {
    PELLMARK_POISON(p, length);
    if (!KeptMappings::shared().keep(p, length)) {
      PELLMARK_UNPOISON(p, length);
      munmap(p, length);
    }
  });
}

// A mapping whose start and length are whole huge pages, so that the
// system can back all of it with them; the slack around it is given back.
// Zero-filled, as the system hands out new mappings.
std::shared_ptr<std::uint8_t[]> mappedPixelMemory(std::size_t bytes, bool zeroed)
{
  if (bytes > std::numeric_limits<std::size_t>::max() / 2)
    throw std::bad_alloc();
  const std::size_t length = roundUp(bytes, kHugePage);
  if (std::uint8_t* kept = KeptMappings::shared().take(length)) {
    std::shared_ptr<std::uint8_t[]> owned = ownedMapping(kept, bytes, length);
    if (zeroed)
      std::fill_n(kept, bytes, std::uint8_t{0});
    return owned;
  }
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
  return ownedMapping(start, bytes, length);
}

}  // namespace

std::shared_ptr<std::uint8_t[]> allocatePixelMemory(std::size_t bytes, bool zeroed)
{
  if (bytes >= kMappedFrom)
    return mappedPixelMemory(bytes, zeroed);
  return zeroed ? std::make_shared<std::uint8_t[]>(bytes) : std::make_shared_for_overwrite<std::uint8_t[]>(bytes);
}

}  // namespace platform
