#pragma once
// Whole-file reading and atomic replacement, for documents, brush files and
// other files the program saves in one piece.

#include "platform/runtime/Result.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Writes `bytes` to a new file in the folder of `path`, flushes it to disk and
// renames it over `path`, so readers see the old or the new file, never a
// part. A file already at `path` keeps its permissions. On failure the old
// file is untouched and no temporary file is left. The
// temporary files earlier writes of `path` left behind when they were killed
// are removed first (see removeStaleTemporaryFiles).
Result<void> writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes);

// Takes the bytes of a file being written, piece by piece; answers false when
// they could not be written.
using ByteSink = std::function<bool(std::span<const std::uint8_t>)>;
// The same, for a file too large to be held whole: `produce` hands the bytes
// to the sink as they are made. When it fails (or the sink does), the old
// file is left as it was and the failure answered.
Result<void> writeFileAtomically(const std::string& path, const std::function<Result<void>(const ByteSink&)>& produce);

// For a writer that must seek in its file (libtiff): a new locked temporary
// file beside `path` (old temporary files of `path` removed first), its
// descriptor answered and its name put into `temporaryPath`.
Result<int> createTemporaryFileBeside(const std::string& path, std::string& temporaryPath);
// Flushes the temporary file to disk, renames it over `path` and closes it;
// on failure removes it. Either way the descriptor is closed.
Result<void> commitTemporaryFile(int fd, const std::string& temporaryPath, const std::string& path);
// Closes and removes a temporary file that is not wanted.
void discardTemporaryFile(int fd, const std::string& temporaryPath);

// Removes the hidden temporary files that writes of `path` killed part-way
// left beside it (".name.tmp-" and 16 hex digits). Only regular files of
// that exact name owned by this user are touched, and never one a write in
// progress still holds. Answers how many were removed.
int removeStaleTemporaryFiles(const std::string& path);

// The whole file, refusing files larger than `maxBytes`.
Result<std::vector<std::uint8_t>> readFileBytes(const std::string& path, std::size_t maxBytes);

}  // namespace platform
