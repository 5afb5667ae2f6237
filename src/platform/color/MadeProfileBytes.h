#pragma once
// The bytes of a profile this program makes itself (built-in and generic
// profiles), for the colour layer's own files only: it speaks lcms2.
//
// lcms2 stamps the moment a profile is made into its header, so the same
// built-in profile would come out with other bytes in every run, and
// profiles are told apart by their bytes: a document's profile saved in
// one run would not be the built-in one of the next. The stamp is set to
// one fixed moment instead.

#include <lcms2.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <vector>

namespace platform {

// The header's creation date and time: six big-endian 16-bit numbers.
inline constexpr std::size_t kProfileDateOffset = 24;
inline constexpr std::uint8_t kMadeProfileDate[12] = {0x07, 0xD0, 0, 1, 0, 1, 0, 0, 0, 0, 0, 0};  // 2000-01-01

// Empty when `h` is null or cannot be written; `h` stays open.
inline std::vector<std::uint8_t> bytesOfMadeProfile(cmsHPROFILE h)
{
  std::vector<std::uint8_t> bytes;
  cmsUInt32Number size = 0;
  if (!h || !cmsSaveProfileToMem(h, nullptr, &size) || size < kProfileDateOffset + sizeof kMadeProfileDate)
    return bytes;
  bytes.resize(size);
  if (!cmsSaveProfileToMem(h, bytes.data(), &size)) {
    bytes.clear();
    return bytes;
  }
  // No profile ID is written (it would be a digest of these bytes).
  std::copy(std::begin(kMadeProfileDate), std::end(kMadeProfileDate), bytes.begin() + kProfileDateOffset);
  return bytes;
}

}  // namespace platform
