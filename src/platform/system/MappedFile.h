#pragma once
// A file's bytes, mapped read-only into memory instead of copied: a large
// document is read where it lies, its pages taken from the file as they are
// reached and given back by the system when memory is short. Where a file
// cannot be mapped, its bytes are read instead.
//
// The program replaces the files it saves by renaming a new file over them,
// which leaves a mapped file as it was; a file cut short in place by another
// program while it is mapped cannot be read to its end.

#include "platform/runtime/Result.h"

#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace platform {

class MappedFile {
public:
  // The file at `path`, refusing what is no regular file and files larger
  // than `maxBytes`, with the same messages as readFileBytes.
  static Result<MappedFile> open(const std::string& path, std::size_t maxBytes);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::span<const std::uint8_t> bytes() const { return bytes_; }

private:
  MappedFile() = default;
  void release();

  std::span<const std::uint8_t> bytes_;
  bool mapped_ = false;
  std::vector<std::uint8_t> read_;  // the bytes, when the file could not be mapped
};

}  // namespace platform
