#pragma once
// A binary property list read in place. Opening checks the whole object graph
// once, exactly as readBinaryPlist does (bounds, object kinds, cycles, nesting,
// and what shared objects expand to, in time linear in the file); after that
// objects are decoded one at a time on request, so that a reader can build
// what a large file holds piece by piece and let each decoded piece go before
// the next. Decoding never fails: only checked objects are reached.
//
// The view copies nothing: the bytes must outlive it and every node taken
// from it, and the view must stay where it is while nodes of it are in use.

#include "platform/plist/PlistSerialization.h"
#include "platform/plist/PlistValue.h"
#include "platform/runtime/Result.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace platform {

class PlistNode;

class BinaryPlistView {
public:
  // The view of `bytes`, or why they are not a binary property list within
  // `limits`.
  static Result<BinaryPlistView> open(std::span<const std::uint8_t> bytes, const PlistLimits& limits);

  // The top object.
  PlistNode root() const;

  // Where the parts of the file lie, from its trailer.
  struct Layout {
    unsigned offsetSize = 0;
    unsigned refSize = 0;
    std::uint64_t objectCount = 0;
    std::uint64_t topObject = 0;
    std::uint64_t tableOffset = 0;
  };

private:
  friend class PlistNode;

  BinaryPlistView(std::span<const std::uint8_t> bytes, const Layout& layout) : bytes_(bytes), layout_(layout) {}

  // Objects by their number in the offset table, as nodes ask for them: only
  // numbers handed out by this view (root() and the calls below) reach here.
  PlistKind kindOf(std::uint64_t object) const;
  // The elements of an array or the entries of a dictionary; 0 for other kinds.
  std::uint64_t countOf(std::uint64_t object) const;
  // Element `index` (below countOf) of an array.
  std::uint64_t elementOf(std::uint64_t array, std::uint64_t index) const;
  // The value stored under `key` in a dictionary, the first of a key stored
  // twice; false when there is none.
  bool valueFor(std::uint64_t dictionary, std::string_view key, std::uint64_t& value) const;
  // The object and everything below it.
  PlistValue decode(std::uint64_t object) const;
  // A dictionary's entries but those under `leftOut`.
  PlistDictionary decodeDictionary(std::uint64_t dictionary, std::span<const std::string_view> leftOut) const;

  std::uint64_t readUnsigned(std::uint64_t at, unsigned size) const;
  std::uint64_t offsetOf(std::uint64_t object) const;
  std::uint64_t refAt(std::uint64_t pos, std::uint64_t index) const;
  // Where a data, string or container object's content starts, and its length.
  std::uint64_t contentOf(std::uint64_t object, std::uint64_t& length) const;
  std::string decodeString(std::uint64_t object) const;
  bool stringEquals(std::uint64_t object, std::string_view text) const;

  std::span<const std::uint8_t> bytes_;
  Layout layout_;
};

}  // namespace platform
