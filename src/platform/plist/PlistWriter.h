#pragma once
// A property list handed over one value at a time, each container after what
// it holds, so that a large document never has to stand whole as one tree:
// every graphic's dictionary is built, handed over and let go before the next.
// BinaryPlistWriter encodes the values as they come; PlistTreeWriter builds
// them into one value, for callers that want the tree.
//
//   PlistRefDictionary entries;
//   entries[kCountKey] = out.write(PlistValue(3));
//   entries[kGraphicsKey] = out.writeArray(graphicRefs);
//   PlistRef root = out.writeDictionary(entries);

#include "platform/plist/PlistValue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <span>
#include <string>

namespace platform {

// A value handed to a PlistWriter, to be placed in one container handed over
// later (or to be the root). Besides the object, it carries what the value
// amounts to for its reader, so that the whole can be held to the reader's
// limits without being kept.
struct PlistRef {
  std::uint64_t object = 0;
  std::uint64_t elements = 0;  // values and dictionary keys, a shared object counted at every use
  std::uint64_t payload = 0;   // string (keys included) and data bytes, likewise
  std::uint32_t depth = 0;     // containers nested in the value, itself included
};

// A dictionary's entries; kept sorted by key, like PlistDictionary's.
using PlistRefDictionary = std::map<std::string, PlistRef, std::less<>>;

class PlistWriter {
public:
  PlistWriter() = default;
  PlistWriter(const PlistWriter&) = delete;
  PlistWriter& operator=(const PlistWriter&) = delete;
  virtual ~PlistWriter() = default;

  virtual PlistRef write(const PlistValue& value) = 0;
  virtual PlistRef write(PlistValue&& value) = 0;
  virtual PlistRef writeArray(std::span<const PlistRef> items) = 0;
  virtual PlistRef writeDictionary(const PlistRefDictionary& entries) = 0;

  // The writer has failed and takes nothing more: a producer may stop
  // building values for it.
  virtual bool failed() const = 0;
};

// Hands a property list to `out` and answers its root. It may be asked more
// than once (see BinaryPlistWriter's reference size), so it must hand over
// the same values each time.
using PlistProducer = std::function<PlistRef(PlistWriter& out)>;

}  // namespace platform
