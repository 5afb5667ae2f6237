#pragma once
// The most heap bytes held at once while some work runs, counted from
// every allocation the sanitizers' allocator hands out (C libraries' malloc
// as well as new): how much a decoder asked for, whether or not the memory
// was ever touched. Needs AddressSanitizer, which the test build has;
// elsewhere nothing is measured.

#include <cstdint>
#include <functional>
#include <optional>

namespace heappeak {

// Runs `work` and answers the peak of the heap above what was held when it
// started, or nothing where allocations cannot be counted (`work` still
// runs). One measurement at a time.
std::optional<std::uint64_t> peakBytesDuring(const std::function<void()>& work);

}  // namespace heappeak
