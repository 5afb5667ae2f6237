#pragma once
// Memory for the pixels of large images.
//
// A picture of a few thousand pixels a side takes tens of megabytes that
// are written once, row after row. Taken from the heap in small pages, each
// first write of a page stops for the system to supply it, and on a virtual
// machine those stops cost more than the conversion that writes the pixels.
// Large buffers are therefore mapped on their own and offered to the system
// as huge pages: a few hundred times fewer first-write stops. The system
// hands out mapped memory already zeroed, so a zero-filled buffer needs no
// pass of its own either. A freed large buffer is kept for the next one of
// its size, which then needs no new memory from the system at all.

#include <cstddef>
#include <cstdint>
#include <memory>

namespace platform {

// `bytes` of pixel memory, all zero when `zeroed`, else of any content.
// Throws std::bad_alloc when there is no memory.
std::shared_ptr<std::uint8_t[]> allocatePixelMemory(std::size_t bytes, bool zeroed);

}  // namespace platform
