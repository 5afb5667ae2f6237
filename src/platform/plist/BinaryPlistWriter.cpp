#include "platform/plist/BinaryPlistWriter.h"

#include "platform/plist/BinaryPlistEncoding.h"
#include "platform/values/Utf8.h"

#include <algorithm>
#include <deque>
#include <limits>
#include <string_view>
#include <vector>

namespace platform {
namespace {

using namespace binary_plist;

// Counts add up without wrapping: a value placed many times over can claim
// more than 64 bits hold, and must still be refused.
std::uint64_t sum(std::uint64_t a, std::uint64_t b)
{
  return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

// What a container amounts to, from what it holds.
void include(PlistRef& container, const PlistRef& part)
{
  container.elements = sum(container.elements, part.elements);
  container.payload = sum(container.payload, part.payload);
  container.depth = std::max(container.depth, part.depth + 1);
}

// Collects the output in pieces of a mebibyte and hands them on, so that the
// whole file never has to be held. Past `maxBytes` nothing more is handed on.
// The buffer grows as needed: most property lists (an archived colour, a
// setting) are far smaller than a piece.
class Output {
public:
  Output(const PlistByteSink& sink, std::uint64_t maxBytes) : sink_(sink), maxBytes_(maxBytes)
  {
    buffer_.reserve(kFirstPiece);
  }

  std::uint64_t position() const { return written_ + buffer_.size(); }
  bool tooLarge() const { return tooLarge_; }
  bool sinkFailed() const { return sinkFailed_; }

  void append(std::string_view bytes)
  {
    if (tooLarge_ || sinkFailed_)
      return;
    if (bytes.size() > maxBytes_ - std::min(maxBytes_, position())) {
      tooLarge_ = true;
      return;
    }
    while (!bytes.empty()) {
      const std::size_t room = kPiece - buffer_.size();
      const std::size_t taken = std::min(room, bytes.size());
      if (buffer_.size() + taken > buffer_.capacity())
        buffer_.reserve(kPiece);  // at once: growing by steps would hold two buffers
      buffer_.insert(buffer_.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(taken));
      bytes.remove_prefix(taken);
      if (buffer_.size() == kPiece)
        flush();
    }
  }

  void flush()
  {
    if (!sinkFailed_ && !buffer_.empty())
      sinkFailed_ = !sink_(buffer_);
    written_ += buffer_.size();
    buffer_.clear();
  }

private:
  static constexpr std::size_t kPiece = std::size_t(1) << 20;
  static constexpr std::size_t kFirstPiece = std::size_t(1) << 12;
  const PlistByteSink& sink_;
  const std::uint64_t maxBytes_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t written_ = 0;
  bool tooLarge_ = false;
  bool sinkFailed_ = false;
};

// The scalars already written, so that equal ones are stored once. Open
// addressing over small entries that keep part of their hash, so that a
// probe rarely has to compare bytes and the table stays in few cache lines:
// a node-based map spent most of the writing time on allocation and cache
// misses. An entry is a hash and a reference, 8 bytes: most entries of a
// large document are long values seen once (a path, a colour), which need
// nothing else, so where a kept encoding lies and which object holds it are
// recorded apart, for the kept ones only. Entries are 32-bit: an object
// numbered beyond that, or kept bytes that would lie beyond it, are simply
// not shared (no file the reader accepts comes near).
class ScalarTable {
public:
  // Encodings up to this size are kept from their first use; longer ones
  // once they are seen a second time.
  static constexpr std::size_t kAlwaysKept = 64;

  // The object that already holds `encoding`, or the one `writeObject`
  // answers once it has written it.
  template <typename WriteObject> std::uint64_t objectFor(std::string_view encoding, WriteObject&& writeObject)
  {
    if (2 * (used_ + 1) > slots_.size())
      grow();
    const std::size_t mask = slots_.size() - 1;
    const std::uint32_t hash = hash32(std::hash<std::string_view>{}(encoding));
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.ref == kFree) {
        const std::uint64_t object = writeObject(encoding);
        if (object > kLargest)
          return object;
        slot = {hash, kSeen};
        if (encoding.size() <= kAlwaysKept)
          keep(slot, object, encoding);
        ++used_;
        return object;
      }
      if (slot.hash != hash)
        continue;
      if (slot.ref == kSeen) {
        // Seen once and not kept: written once more, and kept from now on.
        const std::uint64_t object = writeObject(encoding);
        if (object <= kLargest)
          keep(slot, object, encoding);
        return object;
      }
      const Kept& kept = kept_[slot.ref];
      if (std::string_view(keptBytes_).substr(kept.at, kept.size) == encoding)
        return kept.object;
    }
  }

private:
  static constexpr std::uint64_t kLargest = 0xFFFFFFFE;
  static constexpr std::size_t kFirstSize = 32;  // small lists are the most frequent
  // In `ref`: no entry; an entry seen once and not kept. Any other value
  // numbers the entry's record in kept_.
  static constexpr std::uint32_t kFree = 0xFFFFFFFF;
  static constexpr std::uint32_t kSeen = 0xFFFFFFFE;
  struct Slot {
    std::uint32_t hash = 0;
    std::uint32_t ref = kFree;
  };
  struct Kept {
    std::uint32_t object;
    std::uint32_t at;  // where the encoding lies in keptBytes_
    std::uint32_t size;
  };

  // Its low bits place an entry, all of them tell most unequal entries apart.
  static std::uint32_t hash32(std::size_t hash) { return static_cast<std::uint32_t>(hash >> 32 ^ hash); }

  void keep(Slot& slot, std::uint64_t object, std::string_view encoding)
  {
    if (keptBytes_.size() + encoding.size() > kLargest || kept_.size() >= kSeen)
      return;
    slot.ref = static_cast<std::uint32_t>(kept_.size());
    kept_.push_back({static_cast<std::uint32_t>(object), static_cast<std::uint32_t>(keptBytes_.size()),
                     static_cast<std::uint32_t>(encoding.size())});
    keptBytes_.append(encoding);
  }

  void grow()
  {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(kFirstSize, 2 * old.size()), Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& entry : old) {
      if (entry.ref == kFree)
        continue;
      std::size_t i = entry.hash & mask;
      while (slots_[i].ref != kFree)
        i = (i + 1) & mask;
      slots_[i] = entry;
    }
  }

  std::vector<Slot> slots_;
  std::size_t used_ = 0;
  std::vector<Kept> kept_;
  std::string keptBytes_;  // the kept encodings, one after another
};

}  // namespace

struct BinaryPlistWriter::Impl {
  Impl(const PlistByteSink& sink, unsigned referenceSize, const PlistLimits& readerLimits)
      : out(sink, readerLimits.maxBytes),
        refSize(referenceSize),
        largestReference(referenceSize >= 8 ? ~std::uint64_t(0) : (std::uint64_t(1) << (8 * referenceSize)) - 1),
        limits(readerLimits)
  {
    out.append("bplist00");
  }

  bool failed() const { return !error.empty(); }

  PlistRef fail(const char* message)
  {
    if (error.empty())
      error = message;
    return {};
  }

  // Lets a container's values go once they are written: the output needs
  // only their numbers.
  static void release(const PlistValue&) {}
  static void release(PlistValue& value) { value = PlistValue(); }

  // A whole value, containers after what they hold. `level` counts the
  // containers above it within the value, so that a value nested too deeply
  // is refused before it can exhaust the stack.
  template <typename Value> PlistRef walk(Value& value, std::size_t level)
  {
    if (failed())
      return {};
    if (auto* array = value.asArray()) {
      if (level >= limits.maxDepth)
        return fail("property list is nested too deeply");
      std::vector<PlistRef> items;
      items.reserve(array->size());
      for (auto& item : *array)
        items.push_back(walk(item, level + 1));
      release(value);
      return container(kArrayMarker, {}, items);
    }
    if (auto* dictionary = value.asDictionary()) {
      if (level >= limits.maxDepth)
        return fail("property list is nested too deeply");
      // The keys, then the values: one allocation for both.
      const std::size_t count = dictionary->size();
      std::vector<PlistRef> entries(2 * count);
      std::size_t i = 0;
      for (auto& [key, item] : *dictionary) {
        entries[i] = text(key);
        entries[count + i] = walk(item, level + 1);
        ++i;
      }
      release(value);
      const std::span<const PlistRef> all(entries);
      return container(kDictionaryMarker, all.first(count), all.last(count));
    }
    return scalar(value);
  }

  PlistRef scalar(const PlistValue& value)
  {
    if (failed())
      return {};
    if (value.isNull())
      return fail("a null value cannot be stored in a property list");
    if (const std::string* string = value.asString())
      return text(*string);
    PlistRef ref{.elements = 1};
    if (const PlistData* data = value.asData())
      ref.payload = data->size();
    scratch.clear();
    encodeScalar(value, scratch);
    ref.object = shared(scratch);
    return ref;
  }

  // A string value or a dictionary key.
  PlistRef text(std::string_view string)
  {
    if (failed())
      return {};
    if (string.find('\0') != std::string_view::npos)
      return fail("property list string holds a NUL character");
    if (!isValidUtf8(string))
      return fail("property list string is not valid UTF-8");
    scratch.clear();
    encodeString(string, scratch);
    return {.object = shared(scratch), .elements = 1, .payload = string.size()};
  }

  // A dictionary's keys come first, then its values in the same order.
  PlistRef container(std::uint8_t marker, std::span<const PlistRef> keys, std::span<const PlistRef> values)
  {
    if (failed())
      return {};
    PlistRef ref{.elements = 1, .depth = 1};
    for (const PlistRef& key : keys)
      include(ref, key);
    for (const PlistRef& value : values)
      include(ref, value);
    if (ref.depth > limits.maxDepth)
      return fail("property list is nested too deeply");
    if (ref.elements > limits.maxElements)
      return fail("property list has too many elements");
    scratch.clear();
    appendMarker(scratch, marker, values.size());
    for (std::span<const PlistRef> part : {keys, values}) {
      for (const PlistRef& item : part) {
        if (item.object > largestReference) {
          widerReferences = true;
          return fail("property list has more objects than its references can name");
        }
        appendBigEndian(scratch, item.object, refSize);
      }
    }
    ref.object = writeObject(scratch);
    return ref;
  }

  std::uint64_t shared(std::string_view encoding)
  {
    return scalars.objectFor(encoding, [this](std::string_view bytes) { return writeObject(bytes); });
  }

  std::uint64_t writeObject(std::string_view encoding)
  {
    offsets.push_back(out.position());
    out.append(encoding);
    return offsets.size() - 1;
  }

  bool finish(const PlistRef& root)
  {
    if (failed())
      return false;
    if (root.object >= offsets.size()) {
      fail("property list has no top object");
      return false;
    }
    const std::uint64_t tableOffset = out.position();
    const unsigned offsetSize = bytesFor(offsets.back());
    scratch.clear();
    for (std::uint64_t offset : offsets) {
      appendBigEndian(scratch, offset, offsetSize);
      if (scratch.size() >= kTablePiece) {
        out.append(scratch);
        scratch.clear();
      }
    }
    appendTrailer(scratch, offsets.size(), offsetSize, refSize, root.object, tableOffset);
    out.append(scratch);
    out.flush();
    if (out.tooLarge()) {
      fail("property list would be too large to read back");
      return false;
    }
    if (out.sinkFailed()) {
      fail("the property list could not be written");
      return false;
    }
    if (decodedCost(root.elements, root.payload) > decodedBudget(limits, out.position())) {
      fail("property list would expand to more than its size allows when read back");
      return false;
    }
    return true;
  }

  static constexpr std::size_t kTablePiece = std::size_t(1) << 16;

  Output out;
  const unsigned refSize;
  const std::uint64_t largestReference;
  const PlistLimits limits;
  // Where each object starts, by number. Grown a block at a time: a vector
  // of a large document's offsets would hold up to twice their size, and
  // three times while it moves to a larger one.
  std::deque<std::uint64_t> offsets;
  ScalarTable scalars;
  std::string scratch;  // the object being encoded
  std::string error;
  bool widerReferences = false;
};

BinaryPlistWriter::BinaryPlistWriter(const PlistByteSink& sink, unsigned referenceSize, const PlistLimits& limits)
    : impl_(std::make_unique<Impl>(sink, referenceSize, limits))
{
}

BinaryPlistWriter::~BinaryPlistWriter() = default;

PlistRef BinaryPlistWriter::write(const PlistValue& value)
{
  return impl_->walk(value, 0);
}

PlistRef BinaryPlistWriter::write(PlistValue&& value)
{
  return impl_->walk(value, 0);
}

PlistRef BinaryPlistWriter::writeArray(std::span<const PlistRef> items)
{
  return impl_->container(kArrayMarker, {}, items);
}

PlistRef BinaryPlistWriter::writeDictionary(const PlistRefDictionary& entries)
{
  std::vector<PlistRef> keys;
  std::vector<PlistRef> values;
  keys.reserve(entries.size());
  values.reserve(entries.size());
  for (const auto& [key, value] : entries) {
    keys.push_back(impl_->text(key));
    values.push_back(value);
  }
  return impl_->container(kDictionaryMarker, keys, values);
}

bool BinaryPlistWriter::finish(const PlistRef& root)
{
  return impl_->finish(root);
}

bool BinaryPlistWriter::failed() const
{
  return impl_->failed();
}

const std::string& BinaryPlistWriter::error() const
{
  return impl_->error;
}

bool BinaryPlistWriter::needsWiderReferences() const
{
  return impl_->widerReferences;
}

unsigned BinaryPlistWriter::referenceSizeFor(std::uint64_t objectCount)
{
  return bytesFor(objectCount == 0 ? 0 : objectCount - 1);
}

}  // namespace platform
