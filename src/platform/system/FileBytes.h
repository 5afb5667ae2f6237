#pragma once
// Whole-file reading and atomic replacement, for documents, brush files and
// other files the program saves in one piece.

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Writes `bytes` to a new file in the folder of `path`, flushes it to disk and
// renames it over `path`, so readers see the old or the new file, never a
// part. A file already at `path` keeps its permissions. On failure the old
// file is untouched, no temporary file is left and `error` says why.
bool writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes, std::string* error = nullptr);

// Reads the whole file, refusing files larger than `maxBytes`.
bool readFileBytes(const std::string& path, std::size_t maxBytes, std::vector<std::uint8_t>& bytes,
                   std::string* error = nullptr);

}  // namespace platform
