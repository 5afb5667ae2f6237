#pragma once
// zlib compression of byte blocks (pixel data of bitmap graphics in
// documents, image data in PostScript export). Failures are answered with a
// reason, never as an empty or partial block.

#include "platform/runtime/Result.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Upper bound of an uncompressed block unless the caller gives another:
// well above any bitmap the program makes, well below what would exhaust
// memory when a damaged file names an absurd length.
inline constexpr std::size_t kDefaultMaxUncompressedLength = std::size_t{1} << 30;

// A zlib stream of `bytes`; a failure when zlib fails.
Result<std::vector<std::uint8_t>> compressData(std::span<const std::uint8_t> bytes);

// Whether a zlib stream of `compressedSize` bytes could give `length` bytes
// at all: deflate expands data by at most about 1032 to 1. A claim beyond is
// damage, refused before anything is charged or allocated for it.
bool streamCanHold(std::size_t compressedSize, std::size_t length);

// The bytes of the zlib stream `compressed`, which must decompress to exactly
// `expectedLength` bytes. A damaged stream, a different length or an
// expected length above `maxLength` is a failure.
Result<std::vector<std::uint8_t>> uncompressData(std::span<const std::uint8_t> compressed, std::size_t expectedLength,
                                                 std::size_t maxLength = kDefaultMaxUncompressedLength);

}  // namespace platform
