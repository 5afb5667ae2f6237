#pragma once
// Counts the bytes the program holds through operator new, so that a
// benchmark can report the heap peak of one operation (what it allocated
// beyond what was live when it began). Memory that C libraries take with
// malloc, and mapped files, are not counted.
//
// Replaces the global operator new and delete: include it in exactly one
// source file of a benchmark program.

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <new>

#include <malloc.h>

namespace heapcounter {

inline std::atomic<std::size_t> live{0};
inline std::atomic<std::size_t> peak{0};

inline void* take(std::size_t size, std::size_t alignment = 0)
{
  void* p = alignment > alignof(std::max_align_t)
                ? std::aligned_alloc(alignment, (size + alignment - 1) / alignment * alignment)
                : std::malloc(size ? size : 1);
  if (!p)
    throw std::bad_alloc();
  const std::size_t now = live += malloc_usable_size(p);
  std::size_t seen = peak.load(std::memory_order_relaxed);
  while (now > seen && !peak.compare_exchange_weak(seen, now, std::memory_order_relaxed)) {
  }
  return p;
}

inline void give(void* p) noexcept
{
  if (!p)
    return;
  live -= malloc_usable_size(p);
  std::free(p);
}

// The peak from here on starts at what is live now.
inline std::size_t startPeak()
{
  const std::size_t now = live.load();
  peak.store(now);
  return now;
}

}  // namespace heapcounter

void* operator new(std::size_t size) { return heapcounter::take(size); }
void* operator new[](std::size_t size) { return heapcounter::take(size); }
void* operator new(std::size_t size, std::align_val_t a) { return heapcounter::take(size, std::size_t(a)); }
void* operator new[](std::size_t size, std::align_val_t a) { return heapcounter::take(size, std::size_t(a)); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
  try {
    return heapcounter::take(size);
  } catch (...) {
    return nullptr;
  }
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept
{
  try {
    return heapcounter::take(size);
  } catch (...) {
    return nullptr;
  }
}
void operator delete(void* p) noexcept { heapcounter::give(p); }
void operator delete[](void* p) noexcept { heapcounter::give(p); }
void operator delete(void* p, std::size_t) noexcept { heapcounter::give(p); }
void operator delete[](void* p, std::size_t) noexcept { heapcounter::give(p); }
void operator delete(void* p, std::align_val_t) noexcept { heapcounter::give(p); }
void operator delete[](void* p, std::align_val_t) noexcept { heapcounter::give(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { heapcounter::give(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { heapcounter::give(p); }
