#pragma once
// Writes the binary property-list format as the values are handed over, each
// container after what it holds, so that neither the document's tree nor its
// encoding has to be held whole: what stays until the end is one offset per
// object and the values kept to be stored once.
//
// Equal strings, numbers and short data are stored once, as the format
// intends. A long data or string value (a path's points, an image) is kept
// only once it has been seen twice: holding every distinct one would hold
// most of the file, and most are never repeated; a repeated one is stored
// twice at most. libplist 2.2's writer looks up every object in a hash table
// of 4,096 fixed buckets, so its time grows with the square of the object
// count; this one is linear.
//
// Objects are numbered in the order they are written. A container's
// references are written with it, so their size is fixed before the first
// container: a writer numbering more objects than its references can name
// fails with needsWiderReferences() as soon as a container names one, and
// the caller writes everything again with wider ones. That costs at most
// the writing of as many objects as the narrower references could name,
// since the producer stops once the writer has failed. The same values
// handed over in the same order with the same reference size always give
// the same bytes.
//
// Whatever is written is held to the reader's limits (PlistLimits): no null
// values, strings in UTF-8 without NUL, nesting, elements, the size of the
// file and what its values expand to when read back.

#include "platform/plist/PlistSerialization.h"
#include "platform/plist/PlistWriter.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>

namespace platform {

// Takes the encoded bytes a piece at a time; answers whether it took them.
using PlistByteSink = std::function<bool(std::span<const std::uint8_t>)>;

class BinaryPlistWriter final : public PlistWriter {
public:
  // `sink` must outlive the writer. References take `referenceSize` bytes:
  // 1, 2, 4 or 8.
  BinaryPlistWriter(const PlistByteSink& sink, unsigned referenceSize, const PlistLimits& limits = {});
  ~BinaryPlistWriter() override;

  PlistRef write(const PlistValue& value) override;
  // The same, letting each container's contents go once they are written.
  PlistRef write(PlistValue&& value) override;
  PlistRef writeArray(std::span<const PlistRef> items) override;
  PlistRef writeDictionary(const PlistRefDictionary& entries) override;
  bool failed() const override;

  // Writes the offset table and the trailer, with `root` as the top object;
  // answers whether everything was written and is within the limits.
  bool finish(const PlistRef& root);

  // Why writing failed; empty while it has not.
  const std::string& error() const;
  // Writing failed because there were more objects than the references can
  // name: the same values written with wider references will do.
  bool needsWiderReferences() const;

  // The smallest reference size that can name `objectCount` objects.
  static unsigned referenceSizeFor(std::uint64_t objectCount);

private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
