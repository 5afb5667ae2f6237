#pragma once
// A file's bytes, mapped read-only into memory instead of copied: a large
// document is read where it lies, its pages taken from the file as they are
// reached and given back by the system when memory is short. Only files on a
// local disk are mapped; any other file, and one that cannot be mapped, is
// read into memory instead.
//
// The program replaces the files it saves by renaming a new file over them,
// which leaves a mapped file as it was. A mapped file that another program
// cuts short in place while it is being read ends the program.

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
