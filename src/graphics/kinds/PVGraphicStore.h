#pragma once
// Where graphics live in memory.
//
// Selecting, moving and undoing walk every graphic of a design, and a
// design of a hundred thousand graphics is far larger than the caches. Each
// graphic touched on a page of its own costs the processor a lookup of that
// page as well as the wait for the graphic. So graphics of one size are kept
// packed side by side in large blocks; every block after a size's first asks
// the system for huge pages, which cover a block with one lookup. The first
// block stays on ordinary pages, so that a small document does not take a
// huge page for each kind of graphic it holds.
//
// A block that empties is given back, except the last one of its size.
// Thread-safe: readers and exporters make and drop graphics off the main
// thread.

#include <cstddef>

class PVGraphicStore {
public:
  // Every slot is aligned to this; larger alignments are not served.
  static constexpr std::size_t kAlignment = 16;
  // Larger requests go to the ordinary heap.
  static constexpr std::size_t kLargestSlot = 16 * 1024;
  static constexpr std::size_t kBlockBytes = std::size_t{2} << 20;

  static void* allocate(std::size_t bytes);
  // `bytes` must be what allocate() was asked for.
  static void deallocate(void* p, std::size_t bytes) noexcept;

  // How many blocks the store holds, over all sizes.
  static std::size_t blockCount();
};
