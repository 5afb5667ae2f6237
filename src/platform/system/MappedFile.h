#pragma once
// A file's bytes, mapped read-only into memory instead of copied: a large
// document is read where it lies, its pages taken from the file as they are
// reached and given back by the system when memory is short. Only files on a
// local disk are mapped; any other file, and one that cannot be mapped, is
// read into memory instead.
//
// The program replaces the files it saves by renaming a new file over them,
// which leaves a mapped file as it was. Another program may still cut the
// file short in place while it is read: the pages past the new end would
// then end the program with SIGBUS. A guard catches that signal for mapped
// files, reads the lost pages as zeros and marks the file as cut short, so
// that its reader answers it as a damaged file.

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
  // Whether part of the file vanished while it was mapped: what was read
  // from there read as zeros, and the bytes cannot be trusted.
  bool cutShort() const;

private:
  MappedFile() = default;
  void release();

  std::span<const std::uint8_t> bytes_;
  bool mapped_ = false;
  int guardSlot_ = -1;  // the mapping's entry in the SIGBUS guard
  std::vector<std::uint8_t> read_;  // the bytes, when the file could not be mapped
};

}  // namespace platform
