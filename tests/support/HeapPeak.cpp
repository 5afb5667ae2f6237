#include "support/HeapPeak.h"

#include <atomic>
#include <cstddef>

// AddressSanitizer's allocator interface; weak, so that a build without it
// still links and measures nothing.
extern "C" {
int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*, std::size_t),
                                              void (*freeHook)(const volatile void*)) __attribute__((weak));
std::size_t __sanitizer_get_allocated_size(const volatile void* pointer) __attribute__((weak));
}

namespace heappeak {

namespace {

// The hooks run inside the allocator: they may not allocate, and other
// threads allocate too, so the counts are atomics.
std::atomic<std::int64_t> heldBytes{0};
std::atomic<std::int64_t> peakHeldBytes{0};

void onAllocation(const volatile void*, std::size_t size)
{
  const std::int64_t held = heldBytes.fetch_add(static_cast<std::int64_t>(size)) + static_cast<std::int64_t>(size);
  std::int64_t peak = peakHeldBytes.load();
  while (held > peak && !peakHeldBytes.compare_exchange_weak(peak, held)) {
  }
}

// Called while the block is still allocated, so its size can be asked.
void onRelease(const volatile void* pointer)
{
  if (pointer)
    heldBytes.fetch_sub(static_cast<std::int64_t>(__sanitizer_get_allocated_size(pointer)));
}

bool hooksInstalled()
{
  static const bool installed = __sanitizer_install_malloc_and_free_hooks && __sanitizer_get_allocated_size &&
                                __sanitizer_install_malloc_and_free_hooks(onAllocation, onRelease) != 0;
  return installed;
}

}  // namespace

std::optional<std::uint64_t> peakBytesDuring(const std::function<void()>& work)
{
  // The work is done either way: callers read what it made.
  if (!hooksInstalled()) {
    work();
    return std::nullopt;
  }
  const std::int64_t start = heldBytes.load();
  peakHeldBytes.store(start);
  work();
  const std::int64_t peak = peakHeldBytes.load() - start;
  return static_cast<std::uint64_t>(peak > 0 ? peak : 0);
}

}  // namespace heappeak
