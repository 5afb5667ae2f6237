#pragma once
// Whole-file reading and atomic replacement, for documents, brush files and
// other files the program saves in one piece.

#include "platform/runtime/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Writes `bytes` to a new file in the folder of `path`, flushes it to disk and
// renames it over `path`, so readers see the old or the new file, never a
// part. A file already at `path` keeps its permissions. On failure the old
// file is untouched and no temporary file is left.
Result<void> writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// The whole file, refusing files larger than `maxBytes`.
Result<std::vector<std::uint8_t>> readFileBytes(const std::string& path, std::size_t maxBytes);

}  // namespace platform
