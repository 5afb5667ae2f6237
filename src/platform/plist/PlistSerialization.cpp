#include "platform/plist/PlistSerialization.h"

#include "platform/plist/BinaryPlistReader.h"
#include "platform/plist/BinaryPlistWriter.h"
#include "platform/values/CNumbers.h"
#include "platform/system/FileBytes.h"
#include "platform/values/Utf8.h"
#include "platform/plist/XmlPlistCheck.h"

#include <plist/plist.h>

#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>

namespace platform {
namespace {

struct NodeDeleter {
  void operator()(void* node) const { plist_free(node); }
};
using Node = std::unique_ptr<void, NodeDeleter>;

struct MallocDeleter {
  void operator()(void* memory) const { std::free(memory); }
};

// XML goes through libplist; the binary format is read and written by our
// own code (BinaryPlistReader, BinaryPlistWriter).

// libplist turns dates into time_t when it writes XML; beyond this (some
// 30,000 years) or for NaN that conversion is undefined.
constexpr double kFarthestXmlDate = 1e12;

bool isXmlDate(double seconds)
{
  return std::isfinite(seconds) && std::fabs(seconds) <= kFarthestXmlDate;
}

// libplist 2.2 keeps a date as a double but hands it in and out only as whole
// seconds and unsigned microseconds, which drops everything below a
// microsecond and the sign of dates within a second before 2001. Dates
// therefore pass through libplist as the binary format's own date object:
// marker 0x33 and the double in eight big-endian bytes.
constexpr std::uint8_t kDateMarker = 0x33;

plist_t makeDateNode(double seconds)
{
  // "bplist00", the date object, a one-entry offset table, the trailer.
  std::uint8_t bytes[8 + 9 + 1 + 32] = {'b', 'p', 'l', 'i', 's', 't', '0', '0', kDateMarker};
  auto bits = std::bit_cast<std::uint64_t>(seconds);
  for (int i = 0; i < 8; ++i)
    bytes[9 + i] = static_cast<std::uint8_t>(bits >> (56 - 8 * i));
  bytes[17] = 8;
  std::uint8_t* trailer = bytes + 18;
  trailer[6] = 1;    // offset size
  trailer[7] = 1;    // reference size
  trailer[15] = 1;   // one object
  trailer[31] = 17;  // the offset table's position
  plist_t node = nullptr;
  plist_from_bin(reinterpret_cast<const char*>(bytes), sizeof bytes, &node);
  return node;
}

std::optional<double> readDateNode(plist_t node)
{
  char* raw = nullptr;
  std::uint32_t length = 0;
  plist_to_bin(node, &raw, &length);
  std::unique_ptr<char, MallocDeleter> bytes(raw);
  // The date is the only object, right after the header.
  if (!bytes || length < 17 || static_cast<std::uint8_t>(raw[8]) != kDateMarker)
    return std::nullopt;
  std::uint64_t bits = 0;
  for (int i = 0; i < 8; ++i)
    bits = (bits << 8) | static_cast<std::uint8_t>(raw[9 + i]);
  return std::bit_cast<double>(bits);
}

// Counts what a value amounts to against the limits, shared by the check
// before writing and the conversion after reading. `budget` bounds the
// decoded cost (see decodedCost); a writer learns its bound only once the
// bytes exist (finish).
class Budget {
public:
  Budget(const PlistLimits& limits, std::uint64_t budget) : limits_(limits), decodedBudget_(budget) {}

  const std::string& error() const { return error_; }
  std::uint64_t decoded() const { return decodedCost(elements_, payload_); }

  bool fail(const char* message)
  {
    if (error_.empty())
      error_ = message;
    return false;
  }

  bool addElement()
  {
    if (++elements_ > limits_.maxElements)
      return fail("property list has too many elements");
    return withinBudget();
  }

  bool addPayload(std::size_t bytes)
  {
    payload_ += bytes;
    return withinBudget();
  }

  bool enterContainer(std::size_t depth)
  {
    return depth + 1 <= limits_.maxDepth || fail("property list is nested too deeply");
  }

  bool addText(std::string_view text)
  {
    if (!addPayload(text.size()))
      return false;
    if (text.find('\0') != std::string_view::npos)
      return fail("property list string holds a NUL character");
    return isValidUtf8(text) || fail("property list string is not valid UTF-8");
  }

private:
  bool withinBudget()
  {
    return decoded() <= decodedBudget_ || fail("property list expands to more than its size allows");
  }

  const PlistLimits& limits_;
  const std::uint64_t decodedBudget_;
  std::uint64_t elements_ = 0;
  std::uint64_t payload_ = 0;
  std::string error_;
};

// What XML cannot hold faithfully is refused before writing starts.
bool checkWritable(const PlistValue& value, std::size_t depth, Budget& budget)
{
  if (!budget.addElement())
    return false;
  switch (value.kind()) {
  case PlistKind::Null:
    return budget.fail("a null value cannot be stored in a property list");
  case PlistKind::String:
    return budget.addText(*value.asString());
  case PlistKind::Data:
    return budget.addPayload(value.asData()->size());
  case PlistKind::Date:
    return isXmlDate(value.asDate()->seconds) ||
           budget.fail("property list date is out of range for XML");
  case PlistKind::Array:
    if (!budget.enterContainer(depth))
      return false;
    for (const PlistValue& item : *value.asArray())
      if (!checkWritable(item, depth + 1, budget))
        return false;
    return true;
  case PlistKind::Dictionary:
    if (!budget.enterContainer(depth))
      return false;
    for (const auto& [key, item] : *value.asDictionary())
      if (!budget.addElement() || !budget.addText(key) || !checkWritable(item, depth + 1, budget))
        return false;
    return true;
  case PlistKind::Boolean:
  case PlistKind::Integer:
  case PlistKind::Real:
    return true;
  }
  return true;
}

plist_t makeNode(const PlistValue& value)
{
  switch (value.kind()) {
  case PlistKind::Boolean:
    return plist_new_bool(*value.asBool() ? 1 : 0);
  case PlistKind::Integer:
    // libplist keeps the two's complement bits and writes them as a signed number.
    return plist_new_uint(static_cast<std::uint64_t>(*value.asInteger()));
  case PlistKind::Real:
    return plist_new_real(*value.asReal());
  case PlistKind::String:
    return plist_new_string(value.asString()->c_str());
  case PlistKind::Data: {
    const PlistData& data = *value.asData();
    return plist_new_data(data.empty() ? "" : reinterpret_cast<const char*>(data.data()), data.size());
  }
  case PlistKind::Date:
    return makeDateNode(value.asDate()->seconds);
  case PlistKind::Array: {
    plist_t array = plist_new_array();
    for (const PlistValue& item : *value.asArray())
      plist_array_append_item(array, makeNode(item));
    return array;
  }
  case PlistKind::Dictionary: {
    plist_t dictionary = plist_new_dict();
    for (const auto& [key, item] : *value.asDictionary())
      plist_dict_set_item(dictionary, key.c_str(), makeNode(item));
    return dictionary;
  }
  case PlistKind::Null:
    break;
  }
  return nullptr;
}

// Refuses what cannot be written, before any writing starts; `decoded` is set
// to what the value will cost its reader.
std::string checkWritable(const PlistValue& value, const PlistLimits& limits, std::uint64_t& decoded)
{
  // Sizes are not known yet: finish() holds the bytes to the reader's budget.
  Budget budget(limits, std::numeric_limits<std::uint64_t>::max());
  checkWritable(value, 0, budget);
  decoded = budget.decoded();
  return budget.error();
}

PlistWriteResult finish(std::vector<std::uint8_t> bytes, const PlistLimits& limits, std::uint64_t decoded)
{
  if (bytes.size() > limits.maxBytes)
    return Failure{"property list would be too large to read back"};
  if (decoded > decodedBudget(limits, bytes.size()))
    return Failure{"property list would expand to more than its size allows when read back"};
  return bytes;
}

PlistWriteResult refusedWrite(std::string error)
{
  return Failure{std::move(error)};
}

// Turns libplist's tree into a PlistValue, checking what the format checks
// cannot see: strings that libplist decoded, and the limits once more.
bool readNode(plist_t node, std::size_t depth, Budget& budget, PlistValue& out)
{
  if (!budget.addElement())
    return false;
  switch (plist_get_node_type(node)) {
  case PLIST_BOOLEAN: {
    std::uint8_t flag = 0;
    plist_get_bool_val(node, &flag);
    out = PlistValue(flag != 0);
    return true;
  }
  case PLIST_UINT: {
    std::uint64_t bits = 0;
    plist_get_uint_val(node, &bits);
    out = PlistValue(static_cast<std::int64_t>(bits));
    return true;
  }
  case PLIST_REAL: {
    double real = 0;
    plist_get_real_val(node, &real);
    out = PlistValue(real);
    return true;
  }
  case PLIST_STRING: {
    std::uint64_t length = 0;
    const char* text = plist_get_string_ptr(node, &length);
    std::string_view view = text ? std::string_view(text, length) : std::string_view();
    if (!budget.addText(view))
      return false;
    out = PlistValue(std::string(view));
    return true;
  }
  case PLIST_DATA: {
    std::uint64_t length = 0;
    const char* data = plist_get_data_ptr(node, &length);
    if (!budget.addPayload(length))
      return false;
    auto* begin = reinterpret_cast<const std::uint8_t*>(data);
    out = PlistValue(data ? PlistData(begin, begin + length) : PlistData());
    return true;
  }
  case PLIST_DATE: {
    std::optional<double> seconds = readDateNode(node);
    if (!seconds || !isXmlDate(*seconds))
      return budget.fail("property list date is out of range");
    out = PlistValue(PlistDate{*seconds});
    return true;
  }
  case PLIST_ARRAY: {
    if (!budget.enterContainer(depth))
      return false;
    PlistArray items;
    items.reserve(plist_array_get_size(node));
    plist_array_iter raw = nullptr;
    plist_array_new_iter(node, &raw);
    std::unique_ptr<void, MallocDeleter> iterator(raw);
    for (;;) {
      plist_t item = nullptr;
      plist_array_next_item(node, raw, &item);
      if (!item)
        break;
      if (!readNode(item, depth + 1, budget, items.emplace_back()))
        return false;
    }
    out = PlistValue(std::move(items));
    return true;
  }
  case PLIST_DICT: {
    if (!budget.enterContainer(depth))
      return false;
    PlistDictionary entries;
    plist_dict_iter raw = nullptr;
    plist_dict_new_iter(node, &raw);
    std::unique_ptr<void, MallocDeleter> iterator(raw);
    for (;;) {
      char* rawKey = nullptr;
      plist_t item = nullptr;
      plist_dict_next_item(node, raw, &rawKey, &item);
      std::unique_ptr<char, MallocDeleter> key(rawKey);
      if (!item)
        break;
      if (!key || !budget.addElement() || !budget.addText(key.get()))
        return budget.fail("property list dictionary key is not a string");
      PlistValue value;
      if (!readNode(item, depth + 1, budget, value))
        return false;
      entries.insert_or_assign(entries.end(), std::string(key.get()), std::move(value));
    }
    out = PlistValue(std::move(entries));
    return true;
  }
  default:
    return budget.fail("property list holds a kind of value the program does not use");
  }
}

PlistReadResult decode(Node root, const PlistLimits& limits, std::uint64_t inputBytes)
{
  if (!root)
    return Failure{"not a property list"};
  Budget budget(limits, decodedBudget(limits, inputBytes));
  PlistReadResult result{PlistValue()};
  if (!readNode(root.get(), 0, budget, result.value()))
    return Failure{budget.error()};
  return result;
}

PlistReadResult refused(std::string error)
{
  return Failure{std::move(error)};
}

// How many values and keys `value` holds: no binary encoding of it has more
// objects, so references that can name them all will do. Not counted below
// the reader's nesting limit, which the writer refuses anyway.
std::uint64_t countElements(const PlistValue& value, const PlistLimits& limits, std::size_t depth = 0)
{
  std::uint64_t count = 1;
  if (depth >= limits.maxDepth)
    return count;
  if (const PlistArray* array = value.asArray()) {
    for (const PlistValue& item : *array)
      count += countElements(item, limits, depth + 1);
  } else if (const PlistDictionary* dictionary = value.asDictionary()) {
    for (const auto& entry : *dictionary)
      count += 1 + countElements(entry.second, limits, depth + 1);
  }
  return count;
}

bool fitsLibplist(std::span<const std::uint8_t> bytes)
{
  return bytes.size() <= std::numeric_limits<std::uint32_t>::max();
}

}  // namespace

PlistWriteResult toBinary(const PlistValue& value, const PlistLimits& limits)
{
  return toBinary([&value](PlistWriter& out) { return out.write(value); }, countElements(value, limits), limits);
}

PlistWriteResult toBinary(const PlistProducer& produce, std::uint64_t objectEstimate, const PlistLimits& limits)
{
  for (unsigned referenceSize = BinaryPlistWriter::referenceSizeFor(objectEstimate);; referenceSize *= 2) {
    std::vector<std::uint8_t> bytes;
    const PlistByteSink sink = [&bytes](std::span<const std::uint8_t> piece) {
      bytes.insert(bytes.end(), piece.begin(), piece.end());
      return true;
    };
    BinaryPlistWriter out(sink, referenceSize, limits);
    if (out.finish(produce(out)))
      return bytes;
    if (!out.needsWiderReferences() || referenceSize == 8)
      return refusedWrite(out.error());
  }
}

PlistWriteResult toXml(const PlistValue& value, const PlistLimits& limits)
{
  std::uint64_t decoded = 0;
  if (std::string error = checkWritable(value, limits, decoded); !error.empty())
    return refusedWrite(std::move(error));
  Node root(makeNode(value));
  char* raw = nullptr;
  std::uint32_t length = 0;
  {
    ScopedCLocale cLocale;
    plist_to_xml(root.get(), &raw, &length);
  }
  std::unique_ptr<char, MallocDeleter> text(raw);
  if (!text)
    return refusedWrite("libplist could not write the property list");
  PlistLimits xmlLimits = limits;
  xmlLimits.maxBytes = std::min(limits.maxBytes, kMaxXmlBytes);
  return finish(std::vector<std::uint8_t>(raw, raw + length), xmlLimits, decoded);
}

PlistReadResult fromBinary(std::span<const std::uint8_t> bytes, const PlistLimits& limits)
{
  return readBinaryPlist(bytes, limits);
}

PlistReadResult fromXml(std::span<const std::uint8_t> bytes, const PlistLimits& limits)
{
  if (!fitsLibplist(bytes))
    return refused("property list is too large");
  if (std::string error = checkXmlPlist(bytes, limits); !error.empty())
    return refused(std::move(error));
  // libplist reads numbers with the C library, which follows the locale, and
  // parts of its parser expect the text to end in a NUL.
  std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
  plist_t root = nullptr;
  {
    ScopedCLocale cLocale;
    plist_from_xml(text.c_str(), static_cast<std::uint32_t>(text.size()), &root);
  }
  return decode(Node(root), limits, bytes.size());
}

bool startsAsBinaryPlist(std::span<const std::uint8_t> bytes)
{
  constexpr std::string_view binaryMark = "bplist";
  return bytes.size() >= binaryMark.size() && std::memcmp(bytes.data(), binaryMark.data(), binaryMark.size()) == 0;
}

PlistReadResult fromBytes(std::span<const std::uint8_t> bytes, const PlistLimits& limits)
{
  return startsAsBinaryPlist(bytes) ? fromBinary(bytes, limits) : fromXml(bytes, limits);
}

Result<void> writeBinaryFile(const std::string& path, const PlistValue& value, const PlistLimits& limits)
{
  return writeBinaryFile(path, [&value](PlistWriter& out) { return out.write(value); }, countElements(value, limits),
                         limits);
}

Result<void> writeBinaryFile(const std::string& path, PlistValue&& value, const PlistLimits& limits)
{
  const std::uint64_t elements = countElements(value, limits);
  // Taken apart by the first try; a second one (see BinaryPlistWriter's
  // references) cannot happen, since no value has more objects than elements.
  return writeBinaryFile(path, [&value](PlistWriter& out) { return out.write(std::move(value)); }, elements, limits);
}

Result<void> writeBinaryFile(const std::string& path, const PlistProducer& produce, std::uint64_t objectEstimate,
                             const PlistLimits& limits)
{
  for (unsigned referenceSize = BinaryPlistWriter::referenceSizeFor(objectEstimate);; referenceSize *= 2) {
    bool wider = false;
    Result<void> written = writeFileAtomically(path, [&](const ByteSink& sink) -> Result<void> {
      BinaryPlistWriter out(sink, referenceSize, limits);
      if (out.finish(produce(out)))
        return {};
      wider = out.needsWiderReferences() && referenceSize < 8;
      return Failure{"cannot write \"" + path + "\": " + out.error()};
    });
    if (!wider)
      return written;
  }
}

PlistReadResult readPlistFile(const std::string& path, const PlistLimits& limits)
{
  Result<std::vector<std::uint8_t>> bytes = readFileBytes(path, limits.maxBytes);
  if (!bytes)
    return refused(bytes.error());
  PlistReadResult result = fromBytes(*bytes, limits);
  if (!result.ok())
    return Failure{"cannot read \"" + path + "\": " + result.error()};
  return result;
}

}  // namespace platform
