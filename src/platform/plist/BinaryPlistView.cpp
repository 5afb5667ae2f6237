/*
 * Checks a binary property list, then decodes its objects straight from the bytes. open() runs a
 * Checker, which reads the trailer, sets up one table entry per object and walks the graph from
 * the top object; a view is built from the resulting layout only when that passes. The view's
 * methods then go from object number to offset, marker and content without testing bounds again,
 * so they depend on the rules the Checker enforces. A kind or size newly accepted by the Checker
 * therefore needs matching code in the view.
 */
#include "platform/plist/BinaryPlistView.h"

#include "platform/plist/PlistNode.h"
#include "platform/values/Utf8.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace platform {
namespace {

constexpr std::uint64_t kHeaderSize = 8;
constexpr std::uint64_t kTrailerSize = 32;

// Offsets, references and numbers are read for every object, once to check
// and again to decode: the common widths are read whole.
std::uint64_t readBigEndian(std::span<const std::uint8_t> bytes, std::uint64_t at, unsigned size)
{
  const std::uint8_t* from = bytes.data() + at;
  // The cases give the same results as the loop below. The wider ones go through memcpy because a
  // number may start at any address, aligned or not. Sizes 3, 5, 6 and 7 leave by the default and
  // are put together byte by byte: 01 02 03 gives 0x010203.
  if constexpr (std::endian::native == std::endian::little) {
    switch (size) {
    case 1:
      return from[0];
    case 2:
      return (std::uint64_t{from[0]} << 8) | from[1];
    case 4: {
      std::uint32_t word = 0;
      std::memcpy(&word, from, sizeof word);
      return __builtin_bswap32(word);
    }
    case 8: {
      std::uint64_t word = 0;
      std::memcpy(&word, from, sizeof word);
      return __builtin_bswap64(word);
    }
    default:
      break;
    }
  }
  std::uint64_t value = 0;
  for (unsigned i = 0; i < size; ++i)
    value = (value << 8) | from[i];
  return value;
}

// What one object amounts to once every reference below it is followed.
struct Expansion {
  std::uint64_t elements = 0;  // values and keys
  std::uint64_t payload = 0;   // string and data bytes
  std::uint32_t height = 0;    // containers nested in the object, itself included
};

// One run over one file: the first failure ends the walk, and its message is the one reported.
// Objects that cannot be reached from the top object are not looked at, so nothing is known about
// them afterwards.
class Checker {
public:
  Checker(std::span<const std::uint8_t> bytes, const PlistLimits& limits)
      : bytes_(bytes), limits_(limits), decodedBudget_(decodedBudget(limits, bytes.size()))
  {
  }

  // Where the file's parts lie once the whole graph passed, or why it did not.
  Result<BinaryPlistView::Layout> check()
  {
    // An empty parent for the top object, so that visit() tests the whole list's totals against
    // the limits as it does for any child.
    Expansion top;
    if (readTrailer()) {
      placeObjects();
      if (visit(topObject_, 0, top))
        return BinaryPlistView::Layout{offsetSize_, refSize_, objectCount_, topObject_, tableOffset_};
    }
    return Failure{error_};
  }

private:
  // OnPath marks an object whose children are still being walked, so meeting it again means a
  // cycle. Done means its expansion is final and can be added again without another walk.
  enum class State : std::uint8_t { Unseen, OnPath, Done };
  struct Object {
    State state = State::Unseen;
    Expansion expansion;
  };

  // The small archives inside documents (a colour, a transform) have a few
  // objects each and are read by the thousand: their table lives here
  // instead of on the heap.
  void placeObjects()
  {
    if (objectCount_ <= smallObjects_.size()) {
      objects_ = std::span(smallObjects_).first(objectCount_);
      return;
    }
    // readTrailer() has already held the count to what the offset table has room for, so this
    // allocation stays in proportion to the file. The span is taken after the resize because
    // resizing moves the entries.
    largeObjects_.resize(objectCount_);
    objects_ = largeObjects_;
  }

  // Answers false so that a check can return it directly. The first message stays, since callers
  // further up may fail again with a less exact one.
  bool fail(const char* message)
  {
    if (error_.empty())
      error_ = message;
    return false;
  }

  std::uint64_t readUnsigned(std::uint64_t at, unsigned size) const { return readBigEndian(bytes_, at, size); }

  // `ref` must be below objectCount_: readTrailer() has made sure that this many table entries lie
  // before the trailer, and no more than that.
  std::uint64_t offsetOf(std::uint64_t ref) const
  {
    return readUnsigned(tableOffset_ + ref * offsetSize_, offsetSize_);
  }

  std::uint64_t refAt(std::uint64_t pos, std::uint64_t index) const
  {
    return readUnsigned(pos + index * refSize_, refSize_);
  }

  // libplist writes 3-byte offsets into files between 64 KiB and 16 MiB.
  static bool isIntSize(unsigned size) { return size >= 1 && size <= 8; }

  bool readTrailer()
  {
    const std::uint64_t size = bytes_.size();
    // The least possible file is 42 bytes: the header, one byte of object, one byte of offset
    // table and the trailer. Without this test the subtraction below could wrap.
    if (size < kHeaderSize + 2 + kTrailerSize)
      return fail("too short for a binary property list");
    if (std::memcmp(bytes_.data(), "bplist00", kHeaderSize) != 0)
      return fail("not a binary property list");
    const std::uint64_t trailer = size - kTrailerSize;
    offsetSize_ = bytes_[trailer + 6];
    refSize_ = bytes_[trailer + 7];
    objectCount_ = readUnsigned(trailer + 8, 8);
    topObject_ = readUnsigned(trailer + 16, 8);
    tableOffset_ = readUnsigned(trailer + 24, 8);
    // This comes before the table test, which divides by offsetSize_. A size above 8 would also
    // push the leading bytes out of the 64-bit result in readBigEndian().
    if (!isIntSize(offsetSize_) || !isIntSize(refSize_))
      return fail("binary property list trailer has bad integer sizes");
    if (objectCount_ == 0 || topObject_ >= objectCount_)
      return fail("binary property list trailer has a bad object count");
    if (objectCount_ > limits_.maxElements)
      return fail("binary property list has too many objects");
    // The table's start is compared with the trailer first, so the subtraction cannot wrap, and
    // dividing the room avoids a product that could overflow. With the trailer at 100, the table
    // at 90 and 2-byte offsets, 5 objects fit and 6 do not.
    if (tableOffset_ <= kHeaderSize || tableOffset_ > trailer || objectCount_ > (trailer - tableOffset_) / offsetSize_)
      return fail("binary property list offset table lies outside the file");
    return true;
  }

  // Whether `count` items of `unit` bytes starting at `pos` end before the offset table.
  bool fits(std::uint64_t pos, std::uint64_t count, std::uint64_t unit) const
  {
    // Divides for the same reason as the table test: a length read from the file may be close to
    // 2^64. With the table at 100 and `pos` at 91, four 2-byte units fit and five do not.
    return pos <= tableOffset_ && count <= (tableOffset_ - pos) / unit;
  }

  bool objectOffset(std::uint64_t ref, std::uint64_t& offset)
  {
    // Passing means that the marker byte at `offset` can be read. How far the object reaches
    // beyond it is left to the check for its kind.
    offset = offsetOf(ref);
    if (offset < kHeaderSize || offset >= tableOffset_)
      return fail("binary property list object lies outside the object area");
    return true;
  }

  // The length of a data, string or container object: in the marker's low
  // nibble, or in an integer object that follows when the nibble is 0xF.
  bool readLength(std::uint64_t& pos, std::uint8_t nibble, std::uint64_t& length)
  {
    // On entry `pos` is just past the marker, and on success it is where the content starts. For
    // 5F 10 14 the nibble is 0xF, the integer object gives length 20, and `pos` moves on by 2.
    if (nibble != 0xF) {
      length = nibble;
      return true;
    }
    if (!fits(pos, 1, 1))
      return fail("binary property list object is cut short");
    std::uint8_t marker = bytes_[pos];
    // contentOf() later works out the size from this nibble without testing it, so it must be an
    // integer of 1, 2, 4 or 8 bytes.
    if ((marker >> 4) != 0x1 || (marker & 0xF) > 3)
      return fail("binary property list object has a bad length");
    unsigned size = 1u << (marker & 0xF);
    if (!fits(pos + 1, size, 1))
      return fail("binary property list object is cut short");
    length = readUnsigned(pos + 1, size);
    pos += 1 + size;
    return true;
  }

  bool checkAscii(std::uint64_t pos, std::uint64_t length)
  {
    for (std::uint64_t i = 0; i < length; ++i) {
      std::uint8_t c = bytes_[pos + i];
      // With every byte below 0x80 the string is already UTF-8, which lets decodeString() copy it
      // and stringEquals() compare it in place.
      if (c == 0 || c >= 0x80)
        return fail("binary property list has a bad ASCII string");
    }
    return true;
  }

  bool checkUtf16(std::uint64_t pos, std::uint64_t units)
  {
    for (std::uint64_t i = 0; i < units; ++i) {
      std::uint64_t unit = readUnsigned(pos + 2 * i, 2);
      if (unit == 0)
        return fail("binary property list string holds a NUL character");
      // A valid pair is stepped over whole below, so a low surrogate met here has no high one
      // before it.
      if (unit >= 0xDC00 && unit <= 0xDFFF)
        return fail("binary property list string holds a lone surrogate");
      if (unit >= 0xD800 && unit <= 0xDBFF) {
        // After the last unit `next` is 0, which fails the range test, so a high surrogate at the
        // end is refused without reading past the string. D83D DE00 passes as one pair.
        std::uint64_t next = i + 1 < units ? readUnsigned(pos + 2 * (i + 1), 2) : 0;
        if (next < 0xDC00 || next > 0xDFFF)
          return fail("binary property list string holds a lone surrogate");
        ++i;
      }
    }
    return true;
  }

  // A 16-byte integer is kept only when it fits the signed 64-bit range.
  bool checkWideInteger(std::uint64_t pos)
  {
    // The upper half must only repeat the sign bit of the lower half. Zero above
    // 0x8000000000000000 is refused, although it is a valid positive number, because decode()
    // would turn the lower half into a negative one.
    std::uint64_t high = readUnsigned(pos, 8);
    bool negative = (bytes_[pos + 8] & 0x80) != 0;
    if (high != (negative ? ~std::uint64_t(0) : 0))
      return fail("binary property list integer exceeds 64 bits");
    return true;
  }

  // `pos` is the byte after the marker. Only data and strings add to the payload; the other
  // scalars count as an element alone, which visit() adds.
  bool checkScalar(std::uint8_t marker, std::uint64_t pos, Expansion& expansion)
  {
    const std::uint8_t nibble = marker & 0xF;
    switch (marker >> 4) {
    case 0x0:
      if (nibble == 0x8 || nibble == 0x9)
        return true;
      // Every other 0x0 marker ends here too, which is why kindOf() can take that nibble for a
      // Boolean without looking further.
      return fail("binary property list holds a null object, which is not supported");
    case 0x1:
      if (nibble > 4)
        return fail("binary property list integer has a bad size");
      // The size is 2^nibble, so nibble 4 means 16 bytes. This has to pass before
      // checkWideInteger() reads both halves.
      if (!fits(pos, std::uint64_t(1) << nibble, 1))
        return fail("binary property list object is cut short");
      return nibble < 4 || checkWideInteger(pos);
    case 0x2:
      if (nibble != 2 && nibble != 3)
        return fail("binary property list real has a bad size");
      return fits(pos, std::uint64_t(1) << nibble, 1) || fail("binary property list object is cut short");
    case 0x3:
      if (nibble != 3)
        return fail("binary property list date has a bad size");
      return fits(pos, 8, 1) || fail("binary property list object is cut short");
    case 0x4:
    case 0x5:
    case 0x6: {
      std::uint64_t length = 0;
      if (!readLength(pos, nibble, length))
        return false;
      // A UTF-16 length counts units: marker 0x63 stands for 3 units and 6 bytes of payload. The
      // product cannot overflow once fits() has accepted it.
      std::uint64_t unit = (marker >> 4) == 0x6 ? 2 : 1;
      if (!fits(pos, length, unit))
        return fail("binary property list object is cut short");
      expansion.payload = length * unit;
      if ((marker >> 4) == 0x5)
        return checkAscii(pos, length);
      if ((marker >> 4) == 0x6)
        return checkUtf16(pos, length);
      return true;
    }
    case 0x8:
      return fail("binary property list holds a UID object, which is not supported");
    default:
      return fail("binary property list holds an object of unknown kind");
    }
  }

  // Looks at the kind only; visit() checks the characters. If the offset itself is bad,
  // objectOffset() has recorded that, and the caller's message about the key does not replace it.
  bool isStringObject(std::uint64_t ref)
  {
    std::uint64_t offset = 0;
    if (!objectOffset(ref, offset))
      return false;
    std::uint8_t kind = bytes_[offset] >> 4;
    return kind == 0x5 || kind == 0x6;
  }

  bool checkContainer(std::uint8_t marker, std::uint64_t pos, std::uint64_t depth, Expansion& expansion)
  {
    const bool isDictionary = (marker >> 4) == 0xD;
    std::uint64_t count = 0;
    if (!readLength(pos, marker & 0xF, count))
      return false;
    // A dictionary stores all its key references and then all its values, so entry `i` has its key
    // at `i` and its value at `count + i`.
    const std::uint64_t refsPerEntry = isDictionary ? 2 : 1;
    if (!fits(pos, count, refsPerEntry * refSize_))
      return fail("binary property list object is cut short");
    // Tested before any child is visited, because this is what bounds the recursion. The height
    // test in visit() comes only after an object's walk has returned.
    if (depth + 1 > limits_.maxDepth)
      return fail("property list is nested too deeply");
    for (std::uint64_t i = 0; i < count * refsPerEntry; ++i) {
      std::uint64_t ref = refAt(pos, i);
      if (ref >= objectCount_)
        return fail("binary property list refers to an object that does not exist");
      if (isDictionary && i < count && !isStringObject(ref))
        return fail("binary property list dictionary key is not a string");
      if (!visit(ref, depth + 1, expansion))
        return false;
    }
    // The children have raised the height to that of the tallest one, so this gives 1 for a
    // container that is empty or holds only scalars.
    expansion.height += 1;
    return true;
  }

  // Checks the object the first time it is reached and adds what it expands
  // to into `parent`; shared objects are checked once and counted at every use.
  bool visit(std::uint64_t ref, std::uint64_t depth, Expansion& parent)
  {
    // `ref` is used as an index untested: readTrailer() vouches for the top object and
    // checkContainer() for every other reference.
    Object& object = objects_[ref];
    if (object.state == State::OnPath)
      return fail("binary property list contains itself");
    if (object.state == State::Unseen) {
      std::uint64_t offset = 0;
      if (!objectOffset(ref, offset))
        return false;
      object.state = State::OnPath;
      // Summed in place: the table is sized once, so the entry stays where it is.
      Expansion& expansion = object.expansion;
      std::uint8_t marker = bytes_[offset];
      std::uint8_t kind = marker >> 4;
      bool ok = (kind == 0xA || kind == 0xD) ? checkContainer(marker, offset + 1, depth, expansion)
                                             : checkScalar(marker, offset + 1, expansion);
      if (!ok)
        return false;
      expansion.elements += 1;
      object.state = State::Done;
    }
    const Expansion& own = object.expansion;
    // An object checked once may be used again further down, so its known height is tested at each
    // use. With a maxDepth of 5, an object of height 3 passes at depth 2 and fails at depth 3.
    if (depth + own.height > limits_.maxDepth)
      return fail("property list is nested too deeply");
    parent.height = std::max(parent.height, own.height);
    parent.elements += own.elements;
    parent.payload += own.payload;
    // Testing after each addition stops the walk at the first reference that goes over. Arrays
    // that each name the next one twice expand to 2, 4, 8 and so on, so a small file can stand for
    // a huge value while each object is walked once.
    if (parent.elements > limits_.maxElements)
      return fail("property list has too many elements");
    if (decodedCost(parent.elements, parent.payload) > decodedBudget_)
      return fail("property list expands to more than its size allows");
    return true;
  }

  std::span<const std::uint8_t> bytes_;
  // Held by reference, so the limits must outlive the Checker.
  const PlistLimits& limits_;
  const std::uint64_t decodedBudget_;
  unsigned offsetSize_ = 0;
  unsigned refSize_ = 0;
  std::uint64_t objectCount_ = 0;
  std::uint64_t topObject_ = 0;
  std::uint64_t tableOffset_ = 0;
  std::array<Object, 32> smallObjects_{};
  std::vector<Object> largeObjects_;
  // Points into smallObjects_ or largeObjects_, so a copied Checker would go on using the first
  // one's table.
  std::span<Object> objects_;
  std::string error_;
};

}  // namespace

Result<BinaryPlistView> BinaryPlistView::open(std::span<const std::uint8_t> bytes, const PlistLimits& limits)
{
  if (bytes.size() > limits.maxBytes)
    return Failure{"property list is too large"};
  // The Checker and its table last only for this statement; the layout is all that the view keeps
  // from the check.
  Result<Layout> layout = Checker(bytes, limits).check();
  if (!layout)
    return layout.failure();
  return BinaryPlistView(bytes, *layout);
}

PlistNode BinaryPlistView::root() const { return PlistNode(*this, layout_.topObject); }

std::uint64_t BinaryPlistView::readUnsigned(std::uint64_t at, unsigned size) const
{
  return readBigEndian(bytes_, at, size);
}

std::uint64_t BinaryPlistView::offsetOf(std::uint64_t object) const
{
  return readUnsigned(layout_.tableOffset + object * layout_.offsetSize, layout_.offsetSize);
}

std::uint64_t BinaryPlistView::refAt(std::uint64_t pos, std::uint64_t index) const
{
  return readUnsigned(pos + index * layout_.refSize, layout_.refSize);
}

// Follows the same steps as Checker::readLength() without its tests. It suits only kinds whose low
// nibble is a length; in an integer or real that nibble is a size code. The length counts bytes,
// UTF-16 units, elements or entries, depending on the kind.
std::uint64_t BinaryPlistView::contentOf(std::uint64_t object, std::uint64_t& length) const
{
  std::uint64_t pos = offsetOf(object);
  const std::uint8_t nibble = bytes_[pos++] & 0xF;
  if (nibble != 0xF) {
    length = nibble;
    return pos;
  }
  // The length follows as an integer object of 2^n bytes.
  const unsigned size = 1u << (bytes_[pos] & 0xF);
  length = readUnsigned(pos + 1, size);
  return pos + 1 + size;
}

PlistKind BinaryPlistView::kindOf(std::uint64_t object) const
{
  const std::uint8_t marker = bytes_[offsetOf(object)];
  switch (marker >> 4) {
  case 0x0:
    return PlistKind::Boolean;
  case 0x1:
    return PlistKind::Integer;
  case 0x2:
    return PlistKind::Real;
  case 0x3:
    return PlistKind::Date;
  case 0x4:
    return PlistKind::Data;
  case 0x5:
  case 0x6:
    return PlistKind::String;
  case 0xA:
    return PlistKind::Array;
  case 0xD:
    return PlistKind::Dictionary;
  // No object that passed the check gets here, since checkScalar() refuses the remaining kinds.
  default:
    return PlistKind::Null;
  }
}

std::uint64_t BinaryPlistView::countOf(std::uint64_t object) const
{
  const PlistKind kind = kindOf(object);
  if (kind != PlistKind::Array && kind != PlistKind::Dictionary)
    return 0;
  std::uint64_t count = 0;
  contentOf(object, count);
  return count;
}

// The index is not compared with the count: one past the end would read whatever bytes follow the
// references.
std::uint64_t BinaryPlistView::elementOf(std::uint64_t array, std::uint64_t index) const
{
  std::uint64_t count = 0;
  return refAt(contentOf(array, count), index);
}

// Goes through the keys from the front because the check does not require them to be sorted. In a
// dictionary of 3 entries, the key at reference 1 has its value at reference 4.
bool BinaryPlistView::valueFor(std::uint64_t dictionary, std::string_view key, std::uint64_t& value) const
{
  std::uint64_t count = 0;
  const std::uint64_t refs = contentOf(dictionary, count);
  for (std::uint64_t i = 0; i < count; ++i) {
    if (stringEquals(refAt(refs, i), key)) {
      value = refAt(refs, count + i);
      return true;
    }
  }
  return false;
}

bool BinaryPlistView::stringEquals(std::uint64_t object, std::string_view text) const
{
  // The text is UTF-8, so a UTF-16 string has to be converted before it can be compared. ASCII
  // strings are compared where they lie, without an allocation.
  if ((bytes_[offsetOf(object)] >> 4) == 0x6)
    return decodeString(object) == text;
  std::uint64_t length = 0;
  const std::uint64_t pos = contentOf(object, length);
  return length == text.size() && std::memcmp(bytes_.data() + pos, text.data(), text.size()) == 0;
}

// Recursion goes no deeper than the maxDepth the check applied. A shared object is decoded afresh
// at each use, which is why the check counted it at each use. For kinds with a length, contentOf()
// starts again from the marker and `pos` goes unused.
PlistValue BinaryPlistView::decode(std::uint64_t object) const
{
  std::uint64_t pos = offsetOf(object);
  const std::uint8_t marker = bytes_[pos++];
  const std::uint8_t nibble = marker & 0xF;
  switch (marker >> 4) {
  case 0x0:
    return PlistValue(nibble == 0x9);
  // The bytes 10 FF give 255, while 13 followed by eight FF bytes gives -1.
  case 0x1:
    // One to four bytes are unsigned, eight are signed; of sixteen only the
    // lower half carries anything once the check has passed them.
    return PlistValue(
        static_cast<std::int64_t>(nibble == 4 ? readUnsigned(pos + 8, 8) : readUnsigned(pos, 1u << nibble)));
  case 0x2:
    // The four bytes are taken as a float first and then widened, which keeps the value exact: 3F
    // C0 00 00 gives 1.5.
    if (nibble == 2)
      return PlistValue(static_cast<double>(std::bit_cast<float>(static_cast<std::uint32_t>(readUnsigned(pos, 4)))));
    return PlistValue(std::bit_cast<double>(readUnsigned(pos, 8)));
  case 0x3:
    return PlistValue(PlistDate{std::bit_cast<double>(readUnsigned(pos, 8))});
  case 0x4: {
    std::uint64_t length = 0;
    const std::uint8_t* begin = bytes_.data() + contentOf(object, length);
    return PlistValue(PlistData(begin, begin + length));
  }
  case 0x5:
  case 0x6:
    return PlistValue(decodeString(object));
  case 0xA: {
    std::uint64_t length = 0;
    const std::uint64_t refs = contentOf(object, length);
    PlistArray items;
    // The check has found this many references in the file, so the reservation is bounded by the
    // file's size.
    items.reserve(length);
    for (std::uint64_t i = 0; i < length; ++i)
      items.push_back(decode(refAt(refs, i)));
    return PlistValue(std::move(items));
  }
  case 0xD:
    return PlistValue(decodeDictionary(object, {}));
  default:
    return PlistValue();
  }
}

PlistDictionary BinaryPlistView::decodeDictionary(std::uint64_t dictionary,
                                                  std::span<const std::string_view> leftOut) const
{
  std::uint64_t length = 0;
  const std::uint64_t refs = contentOf(dictionary, length);
  PlistDictionary entries;
  // Keys come sorted from this program's files, so the end is the right
  // place to insert; of a key stored twice the first is kept.
  for (std::uint64_t i = 0; i < length; ++i) {
    std::string key = decodeString(refAt(refs, i));
    // Skipped before the value is decoded, so an entry left out costs no more than its key.
    if (std::ranges::find(leftOut, key) != leftOut.end())
      continue;
    // A key greater than the last one stored cannot be a duplicate, so sorted input needs no
    // lookup. For the keys a, c, b, the b fails this comparison and goes through contains().
    // Keeping the first of two equal keys agrees with valueFor().
    const bool afterTheLast = entries.empty() || entries.rbegin()->first < key;
    if (!afterTheLast && entries.contains(key))
      continue;
    entries.emplace_hint(entries.end(), std::move(key), decode(refAt(refs, length + i)));
  }
  return entries;
}

std::string BinaryPlistView::decodeString(std::uint64_t object) const
{
  const bool ascii = (bytes_[offsetOf(object)] >> 4) == 0x5;
  std::uint64_t length = 0;
  const std::uint64_t pos = contentOf(object, length);
  if (ascii)
    return std::string(reinterpret_cast<const char*>(bytes_.data() + pos), length);
  std::u16string units(length, u'\0');
  for (std::uint64_t i = 0; i < length; ++i)
    units[i] = static_cast<char16_t>(readUnsigned(pos + 2 * i, 2));
  // checkUtf16() has let only complete surrogate pairs through, so the conversion meets no lone
  // halves.
  return utf16ToUtf8(units);
}

}  // namespace platform
