#include "platform/plist/BinaryPlistWriter.h"

#include "platform/plist/PlistValue.h"
#include "platform/values/Utf8.h"

#include <algorithm>
#include <bit>
#include <functional>
#include <string>
#include <string_view>

namespace platform {
namespace {

// Integers, lengths, references and offsets take 1, 2, 4 or 8 bytes.
unsigned bytesFor(std::uint64_t value)
{
  if (value <= 0xFF)
    return 1;
  if (value <= 0xFFFF)
    return 2;
  if (value <= 0xFFFFFFFF)
    return 4;
  return 8;
}

std::uint8_t sizeCode(unsigned bytes)
{
  return static_cast<std::uint8_t>(std::countr_zero(bytes));
}

template <typename Bytes> void appendBigEndian(Bytes& out, std::uint64_t value, unsigned size)
{
  for (unsigned i = size; i-- > 0;)
    out.push_back(static_cast<char>(value >> (8 * i)));
}

// A kind nibble with a length: in the low nibble when it fits, otherwise in
// an integer object that follows.
template <typename Bytes> void appendMarker(Bytes& out, std::uint8_t kind, std::uint64_t length)
{
  if (length < 15) {
    out.push_back(static_cast<char>(kind | length));
    return;
  }
  out.push_back(static_cast<char>(kind | 0xF));
  unsigned size = bytesFor(length);
  out.push_back(static_cast<char>(0x10 | sizeCode(size)));
  appendBigEndian(out, length, size);
}

// The format has ASCII strings and UTF-16 strings; UTF-8 text is written as
// whichever it fits. The text is known to be valid UTF-8.
void encodeString(std::string_view text, std::string& out)
{
  bool ascii = true;
  for (char c : text)
    ascii = ascii && static_cast<unsigned char>(c) < 0x80;
  if (ascii) {
    appendMarker(out, 0x50, text.size());
    out.append(text);
    return;
  }
  std::u16string units = utf8ToUtf16(text);
  appendMarker(out, 0x60, units.size());
  for (char16_t unit : units)
    appendBigEndian(out, unit, 2);
}

void encodeScalar(const PlistValue& value, std::string& out)
{
  switch (value.kind()) {
  case PlistKind::Boolean:
    out.push_back(*value.asBool() ? 0x09 : 0x08);
    break;
  case PlistKind::Integer: {
    // One to four bytes are unsigned, eight bytes signed.
    std::int64_t integer = *value.asInteger();
    unsigned size = integer < 0 ? 8 : bytesFor(static_cast<std::uint64_t>(integer));
    out.push_back(static_cast<char>(0x10 | sizeCode(size)));
    appendBigEndian(out, static_cast<std::uint64_t>(integer), size);
    break;
  }
  case PlistKind::Real:
    out.push_back(0x23);
    appendBigEndian(out, std::bit_cast<std::uint64_t>(*value.asReal()), 8);
    break;
  case PlistKind::Date:
    out.push_back(0x33);
    appendBigEndian(out, std::bit_cast<std::uint64_t>(value.asDate()->seconds), 8);
    break;
  case PlistKind::Data: {
    const PlistData& data = *value.asData();
    appendMarker(out, 0x40, data.size());
    out.append(data.begin(), data.end());
    break;
  }
  case PlistKind::String:
    encodeString(*value.asString(), out);
    break;
  case PlistKind::Null:
  case PlistKind::Array:
  case PlistKind::Dictionary:
    break;
  }
}

// Collects the output in pieces of a mebibyte and hands them on, so that the
// whole file never has to be held.
class Output {
public:
  explicit Output(const PlistByteSink& sink) : sink_(sink) { buffer_.reserve(kPiece); }

  std::uint64_t position() const { return written_ + buffer_.size(); }
  bool failed() const { return failed_; }

  void push_back(char byte)
  {
    buffer_.push_back(static_cast<std::uint8_t>(byte));
    if (buffer_.size() >= kPiece)
      flush();
  }

  void append(std::string_view bytes)
  {
    for (char byte : bytes)
      push_back(byte);
  }

  void flush()
  {
    if (!failed_ && !buffer_.empty())
      failed_ = !sink_(buffer_);
    written_ += buffer_.size();
    buffer_.clear();
  }

private:
  static constexpr std::size_t kPiece = std::size_t(1) << 20;
  const PlistByteSink& sink_;
  std::vector<std::uint8_t> buffer_;
  std::uint64_t written_ = 0;
  bool failed_ = false;
};

class Writer {
public:
  // Numbers every object, taking `root` apart as it goes when it may.
  template <typename Value> void number(Value& root) { add(root); }

  bool write(const PlistByteSink& sink) const
  {
    const unsigned refSize = bytesFor(objects_.size() - 1);
    Output out(sink);
    out.append("bplist00");
    std::vector<std::uint64_t> offsets;
    offsets.reserve(objects_.size());
    for (const Object& object : objects_) {
      offsets.push_back(out.position());
      if (object.kind == kScalar) {
        out.append(std::string_view(scalars_).substr(object.at, object.size));
        continue;
      }
      appendMarker(out, object.kind, object.size);
      std::size_t refCount = object.kind == kDictionary ? 2 * object.size : object.size;
      for (std::size_t i = 0; i < refCount; ++i)
        appendBigEndian(out, refs_[object.at + i], refSize);
    }
    const std::uint64_t tableOffset = out.position();
    const unsigned offsetSize = bytesFor(offsets.back());
    for (std::uint64_t offset : offsets)
      appendBigEndian(out, offset, offsetSize);
    for (int i = 0; i < 6; ++i)
      out.push_back(0);
    out.push_back(static_cast<char>(offsetSize));
    out.push_back(static_cast<char>(refSize));
    appendBigEndian(out, objects_.size(), 8);
    appendBigEndian(out, 0, 8);  // the root comes first
    appendBigEndian(out, tableOffset, 8);
    out.flush();
    return !out.failed();
  }

private:
  static constexpr std::uint8_t kScalar = 0;
  static constexpr std::uint8_t kArray = 0xA0;
  static constexpr std::uint8_t kDictionary = 0xD0;

  // A scalar's encoding lies in `scalars_` at `at`, `size` bytes long; a
  // container's references lie in `refs_` from `at`, `size` entries (twice
  // that for a dictionary). Held for every object, so kept small.
  struct Object {
    std::uint64_t at = 0;
    std::uint64_t size = 0;
    std::uint8_t kind = kScalar;
  };

  // Lets a container's values go once they are numbered: the output needs
  // only their numbers, and the tree of a large document is most of the
  // memory a save takes.
  static void release(const PlistValue&) {}
  static void release(PlistValue& value) { value = PlistValue(); }

  // Objects are numbered depth first: a container, then its keys, then its values.
  template <typename Value> std::uint64_t add(Value& value)
  {
    if (auto* array = value.asArray()) {
      std::uint64_t index = startContainer(kArray, array->size());
      std::vector<std::uint64_t> children;
      children.reserve(array->size());
      for (auto& item : *array)
        children.push_back(add(item));
      finishContainer(index, children);
      release(value);
      return index;
    }
    if (auto* dictionary = value.asDictionary()) {
      std::uint64_t index = startContainer(kDictionary, dictionary->size());
      std::vector<std::uint64_t> children;
      children.reserve(2 * dictionary->size());
      for (const auto& entry : *dictionary) {
        scratch_.clear();
        encodeString(entry.first, scratch_);
        children.push_back(addScalar());
      }
      for (auto& entry : *dictionary)
        children.push_back(add(entry.second));
      finishContainer(index, children);
      release(value);
      return index;
    }
    scratch_.clear();
    encodeScalar(value, scratch_);
    return addScalar();
  }

  std::uint64_t startContainer(std::uint8_t kind, std::size_t count)
  {
    objects_.push_back({0, count, kind});
    return objects_.size() - 1;
  }

  void finishContainer(std::uint64_t index, const std::vector<std::uint64_t>& children)
  {
    objects_[index].at = refs_.size();
    refs_.insert(refs_.end(), children.begin(), children.end());
  }

  std::string_view scalar(const Object& object) const
  {
    return std::string_view(scalars_).substr(object.at, object.size);
  }

  // Equal scalars are stored once. The table is open-addressed over object
  // numbers and keeps each entry's hash, so a probe rarely has to visit the
  // object itself: a node-based map spent most of the writing time on
  // allocation and cache misses.
  struct Slot {
    std::size_t hash = 0;
    std::uint64_t object = kFree;
  };
  static constexpr std::uint64_t kFree = ~std::uint64_t(0);

  // The scalar encoded in `scratch_`.
  std::uint64_t addScalar()
  {
    if (2 * (scalarCount_ + 1) > slots_.size())
      growSlots();
    const std::size_t mask = slots_.size() - 1;
    const std::size_t hash = std::hash<std::string_view>{}(scratch_);
    for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
      Slot& slot = slots_[i];
      if (slot.object == kFree) {
        slot = {hash, objects_.size()};
        objects_.push_back({scalars_.size(), scratch_.size(), kScalar});
        scalars_.append(scratch_);
        ++scalarCount_;
        return slot.object;
      }
      if (slot.hash == hash && scalar(objects_[slot.object]) == scratch_)
        return slot.object;
    }
  }

  void growSlots()
  {
    std::vector<Slot> old = std::move(slots_);
    slots_.assign(std::max<std::size_t>(1024, 2 * old.size()), Slot{});
    const std::size_t mask = slots_.size() - 1;
    for (const Slot& entry : old) {
      if (entry.object == kFree)
        continue;
      std::size_t i = entry.hash & mask;
      while (slots_[i].object != kFree)
        i = (i + 1) & mask;
      slots_[i] = entry;
    }
  }

  std::vector<Object> objects_;
  std::vector<std::uint64_t> refs_;
  std::string scalars_;  // every distinct scalar's encoding, one after another
  std::string scratch_;  // the scalar being added
  std::vector<Slot> slots_;
  std::size_t scalarCount_ = 0;
};

}  // namespace

std::vector<std::uint8_t> encodeBinaryPlist(const PlistValue& value)
{
  std::vector<std::uint8_t> bytes;
  encodeBinaryPlist(value, [&bytes](std::span<const std::uint8_t> piece) {
    bytes.insert(bytes.end(), piece.begin(), piece.end());
    return true;
  });
  return bytes;
}

bool encodeBinaryPlist(const PlistValue& value, const PlistByteSink& sink)
{
  Writer writer;
  writer.number(value);
  return writer.write(sink);
}

bool encodeBinaryPlist(PlistValue&& value, const PlistByteSink& sink)
{
  Writer writer;
  writer.number(value);
  return writer.write(sink);
}

}  // namespace platform
