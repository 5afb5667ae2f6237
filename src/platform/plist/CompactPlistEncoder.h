#pragma once
// Encodes a small binary property list straight to bytes, without building
// its values first: the archives a save writes by the thousand (a colour per
// graphic) cost a fraction of what a tree handed to BinaryPlistWriter costs.
//
// The values are handed over in the order BinaryPlistWriter walks a tree:
// each container after what it holds, a dictionary's entries in key order
// and each key just before its value. The bytes are then the same as that
// writer's with one-byte references, equal scalars stored once in the same
// way, so a file does not change with the way it was written.
//
// Meant for archives of a fixed, small shape: at most 255 values, keys
// included, and no limits checked besides; beyond that finish() answers
// nothing and the caller takes the general way.

#include "platform/plist/PlistValue.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

class CompactPlistEncoder {
public:
  using Ref = std::uint32_t;

  CompactPlistEncoder();

  // A string value or a dictionary key, in UTF-8 without NUL.
  Ref string(std::string_view text);
  Ref integer(std::int64_t value);
  Ref real(double value);
  Ref data(std::span<const std::uint8_t> bytes);
  Ref array(std::span<const Ref> items);
  // The keys in byte order, each value at its key's place.
  Ref dictionary(std::span<const Ref> keys, std::span<const Ref> values);

  // The whole property list with `root` as its top object; nothing when the
  // values were more than one-byte references can name or a string was not
  // storable.
  std::optional<PlistData> finish(Ref root);

private:
  // A scalar written before: its encoding lies in bytes_ at `at`.
  struct Scalar {
    std::uint32_t at;
    std::uint32_t size;
    Ref object;
    bool shared;  // later equal scalars refer to it
  };

  Ref scalar();
  Ref container(std::uint8_t marker, std::span<const Ref> keys, std::span<const Ref> values);
  Ref writeObject();

  std::string bytes_;
  std::vector<std::uint32_t> offsets_;
  std::vector<Scalar> scalars_;
  std::string scratch_;  // the object being encoded
  std::uint32_t values_ = 0;  // handed over, a shared scalar at every use
  bool failed_ = false;
};

}  // namespace platform
