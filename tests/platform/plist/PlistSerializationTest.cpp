/*
 * Tests the property list writers and readers, binary and XML, mostly by playing them against each
 * other: values are encoded, read back and compared. Input that the writers would not produce is
 * built by hand from raw bytes, and the reader must refuse it with a telling error. The same
 * shared table of values also drives the node interface, which must agree with the decoded tree at
 * each level. Later parts cover replacing files on disk, agreement with Python's plistlib where it
 * is installed, and producers that hand values over one at a time. Limits on depth, element count
 * and size are checked on both the writing and the reading side.
 */
#include "platform/plist/BinaryPlistWriter.h"
#include "platform/plist/PlistSerialization.h"
#include "platform/plist/PlistTreeWriter.h"

#include "platform/plist/OpenedPlist.h"

#include <bit>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <limits>
#include <random>
#include <sys/stat.h>

using platform::PlistArray;
using platform::PlistData;
using platform::PlistDate;
using platform::PlistDictionary;
using platform::PlistLimits;
using platform::PlistValue;
using Bytes = std::vector<std::uint8_t>;

namespace platform {

// Failures show values as XML rather than as raw bytes.
void PrintTo(const PlistValue& value, std::ostream* out)
{
  // GoogleTest finds this function by argument-dependent lookup, so it has to stay in the
  // namespace of PlistValue. A value XML cannot hold, such as null, is shown as its error text in
  // angle brackets.
  PlistWriteResult xml = toXml(value);
  *out << (xml.ok() ? std::string(xml.value().begin(), xml.value().end()) : "<" + xml.error() + ">");
}

}  // namespace platform

namespace {

Bytes bytesOf(std::string_view text)
{
  return Bytes(text.begin(), text.end());
}

// A failed encoding is recorded and answered as empty bytes, so the calling test goes on and
// usually fails again where it reads them.
Bytes encodeBinary(const PlistValue& value)
{
  platform::PlistWriteResult written = platform::toBinary(value);
  EXPECT_TRUE(written.ok()) << written.error();
  return written.valueOr({});
}

Bytes encodeXml(const PlistValue& value)
{
  platform::PlistWriteResult written = platform::toXml(value);
  EXPECT_TRUE(written.ok()) << written.error();
  return written.valueOr({});
}

// Builds a double from its exact bits, which keeps a NaN's sign and payload as arithmetic or a
// literal might not.
double withPayload(std::uint64_t bits)
{
  return std::bit_cast<double>(bits);
}

constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();

// One value of every kind with the edge cases that matter to documents.
PlistValue everyKind(double date = 12345.5)
{
  // The default date is 12345.5 seconds after the start of 2001, which is 03:25:45 and a half. XML
  // keeps whole seconds only, so the tests that go through XML expect everyKind(12345).
  return PlistDictionary{
      {"array", PlistArray{1, "two", 3.5, PlistArray{}, PlistDictionary{}}},
      {"data", PlistData{0, 1, 255}},
      {"date", PlistDate{date}},
      {"false", false},
      {"int_max", kInt64Max},
      {"int_min", kInt64Min},
      {"minus_one", -1},
      {"minus_two", -2},
      {"nested", PlistDictionary{{"deeper", PlistDictionary{{"k018", 18}}}}},
      {"one", 1},
      {"real", 0.1},
      {"true", true},
      {"unicode", "h\xc3\xa9llo \xf0\x9f\x98\x80"},
  };
}

// Big enough for every wider form of the binary format: lengths in extra
// bytes, two- and four-byte references, four-byte offsets.
PlistValue large()
{
  PlistArray counting;
  counting.reserve(70000);
  // More than 65,536 distinct integers make more objects than a two-byte reference can number,
  // which forces wider ones.
  for (int i = 0; i < 70000; ++i)
    counting.emplace_back(i);
  std::string accents;
  // Twenty two-byte characters make 20 UTF-16 units, past the 14 that fit in an object's marker
  // byte, so the length needs bytes of its own.
  for (int i = 0; i < 20; ++i)
    accents += "\xc3\xa9";
  PlistArray all;
  all.emplace_back(std::move(counting));
  all.emplace_back(std::string(300, 'x'));
  all.emplace_back(accents);
  all.emplace_back(PlistData(70000, 7));
  return all;
}

// ---------------------------------------------------------------------------
// Round trips

struct RoundTrip {
  const char* name;
  PlistValue value;
  // Left empty when XML loses nothing; the test then expects `value` itself.
  std::optional<PlistValue> afterXml;  // what XML gives back when it loses something
};

std::vector<RoundTrip> roundTrips()
{
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  Bytes allBytes(256);
  for (int i = 0; i < 256; ++i)
    allBytes[i] = static_cast<std::uint8_t>(i);
  // Fractions of a second are cut toward zero, not downward: -0.25 comes back as 0 and -1e9 - 0.5
  // as -1e9. XML also turns a NaN with a payload into the plain one and -0.0 into 0.0. Entries
  // with an empty third field have to survive both formats unchanged.
  return {
      {"true", true, {}},
      {"false", false, {}},
      {"zero", 0, {}},
      {"minus one", -1, {}},
      {"minus two", -2, {}},
      {"int64 min", kInt64Min, {}},
      {"int64 max", kInt64Max, {}},
      {"byte edges", PlistArray{255, 256, 65535, 65536, 4294967295LL, 4294967296LL, -2147483648LL}, {}},
      {"tenth", 0.1, {}},
      {"third", 1.0 / 3.0, {}},
      {"float-exact", 0.5, {}},
      {"smallest denormal", std::numeric_limits<double>::denorm_min(), {}},
      {"largest", std::numeric_limits<double>::max(), {}},
      {"infinities", PlistArray{inf, -inf}, {}},
      {"nan", nan, {}},
      {"nan payload", withPayload(0xfff0000000000123ULL), PlistValue(nan)},
      {"minus zero", -0.0, PlistValue(0.0)},
      {"empty string", "", {}},
      {"unicode string", "\xc3\xa9\xe2\x82\xac \xf0\x9f\x98\x80 \xe4\xb8\xad", {}},
      {"markup characters", "a<b&c]]>\"'", {}},
      {"empty data", PlistData{}, {}},
      {"all bytes", allBytes, {}},
      {"reference date", PlistDate{0}, {}},
      {"date before 2001", PlistDate{-0.25}, PlistValue(PlistDate{0})},
      {"date with sub-microseconds", PlistDate{7.5e8 + 0.1234567}, PlistValue(PlistDate{7.5e8})},
      {"date long before 2001", PlistDate{-1e9 - 0.5}, PlistValue(PlistDate{-1e9})},
      {"empty array", PlistArray{}, {}},
      {"empty dictionary", PlistDictionary{}, {}},
      {"nested containers", PlistArray{PlistArray{PlistArray{1}}, PlistDictionary{{"a", PlistArray{}}}}, {}},
      {"unicode keys", PlistDictionary{{"\xc3\xa9", 1}, {"\xf0\x9f\x98\x80", 2}, {"", 3}}, {}},
      {"every kind", everyKind(), everyKind(12345)},
      {"large", large(), {}},
  };
}

TEST(PlistSerialization, EveryKindRoundTripsThroughBinaryBitForBit)
{
  for (const RoundTrip& trip : roundTrips()) {
    platform::PlistReadResult read = platform::fromBinary(encodeBinary(trip.value));
    ASSERT_TRUE(read.ok()) << trip.name << ": " << read.error();
    // The NaN entries can pass only because PlistValue's equality holds for a NaN, unlike that of
    // a plain double.
    EXPECT_EQ(read.value(), trip.value) << trip.name;
  }
}

TEST(PlistSerialization, EveryKindRoundTripsThroughXmlUpToItsDocumentedLosses)
{
  for (const RoundTrip& trip : roundTrips()) {
    platform::PlistReadResult read = platform::fromXml(encodeXml(trip.value));
    ASSERT_TRUE(read.ok()) << trip.name << ": " << read.error();
    // Falls back to the original value where the table names no loss.
    EXPECT_EQ(read.value(), trip.afterXml.value_or(trip.value)) << trip.name;
  }
}

TEST(PlistSerialization, ReadingDetectsTheFormat)
{
  // fromBytes is not told the format and has to recognise it. A failed read becomes a null value,
  // which equals neither expectation.
  EXPECT_EQ(platform::fromBytes(encodeBinary(everyKind())).valueOr({}), everyKind());
  EXPECT_EQ(platform::fromBytes(encodeXml(everyKind())).valueOr({}), everyKind(12345));
}

TEST(PlistSerialization, SameContentGivesSameBytes)
{
  PlistDictionary forwards;
  PlistDictionary backwards;
  // Both dictionaries end up with the same fifty entries but are filled from opposite ends: the
  // first turn adds key0 to one and key49 to the other. The bytes may depend on the content only,
  // not on the order of insertion.
  for (int i = 0; i < 50; ++i) {
    forwards["key" + std::to_string(i)] = PlistArray{i, "shared", 0.5};
    backwards["key" + std::to_string(49 - i)] = PlistArray{49 - i, "shared", 0.5};
  }
  EXPECT_EQ(encodeBinary(forwards), encodeBinary(backwards));
  EXPECT_EQ(encodeXml(forwards), encodeXml(backwards));

  // Reading and writing again changes nothing, so saving an unchanged
  // document gives the same file.
  Bytes first = encodeBinary(everyKind());
  EXPECT_EQ(encodeBinary(platform::fromBinary(first).valueOr({})), first);
  Bytes firstXml = encodeXml(everyKind());
  EXPECT_EQ(encodeXml(platform::fromXml(firstXml).valueOr({})), firstXml);
}

TEST(PlistSerialization, EqualScalarsAreStoredOnce)
{
  // A document repeats its keys and class names in every graphic.
  PlistArray repeated(1000, PlistDictionary{{"k012", std::string(40, 'P')}, {"k018", 18}});
  // Even with each dictionary stored on its own, one takes a marker byte and four two-byte
  // references, plus two bytes in the array and two in the offset table. That is 13 bytes, or
  // 13,000 for all of them, and the strings come on top just once.
  EXPECT_LT(encodeBinary(repeated).size(), 20000u);  // some 70,000 bytes when each is kept
}

TEST(PlistSerialization, XmlNumbersIgnoreADecimalCommaLocale)
{
  // Copied into a string at once, because the pointer setlocale returns may be invalidated by the
  // next call.
  std::string saved = std::setlocale(LC_ALL, nullptr);
  // When the locale is missing, setlocale returns null and changes nothing, so leaving the test
  // here needs no restoring.
  ASSERT_NE(std::setlocale(LC_ALL, "de_DE.UTF-8"), nullptr) << "scripts/setup generates de_DE.UTF-8";
  PlistValue value = PlistArray{0.5, 1.0 / 3.0, -2.25e-7};
  Bytes xml = encodeXml(value);
  platform::PlistReadResult read = platform::fromXml(xml);
  // Writing and reading both had to happen under the German locale. It is put back before the
  // expectations, so that nothing after them runs with a decimal comma.
  std::setlocale(LC_ALL, saved.c_str());
  EXPECT_NE(std::string(xml.begin(), xml.end()).find("<real>0.5</real>"), std::string::npos);
  EXPECT_EQ(read.value(), value);
}

// ---------------------------------------------------------------------------
// What cannot be written

TEST(PlistSerialization, WritersRefuseWhatTheFormatsCannotHold)
{
  struct Case {
    const char* name;
    PlistValue value;
    const char* error;
  };
  PlistValue tooDeep = 1;
  // Wraps the number in 513 arrays, one more than the default depth of 512 that the nesting test
  // below finds accepted.
  for (int i = 0; i < 513; ++i)
    tooDeep = PlistArray{std::move(tooDeep)};
  const Case cases[] = {
      {"null", PlistValue(), "null"},
      {"null in an array", PlistArray{1, PlistValue()}, "null"},
      {"null in a dictionary", PlistDictionary{{"k", PlistValue()}}, "null"},
      {"string with NUL", std::string("a\0b", 3), "NUL"},
      {"invalid UTF-8", "\xff\xfe", "UTF-8"},
      {"key with invalid UTF-8", PlistDictionary{{"\xc0\x80", 1}}, "UTF-8"},
      {"too deep", tooDeep, "nested too deeply"},
  };
  for (const Case& c : cases) {
    for (auto* write : {&platform::toBinary, &platform::toXml}) {
      // The limits are spelled out because a call through a function pointer has no default
      // arguments.
      platform::PlistWriteResult written = write(c.value, PlistLimits{});
      EXPECT_FALSE(written.ok()) << c.name;
      // A refused value must not leave a partly written result behind.
      EXPECT_TRUE(written.valueOr({}).empty()) << c.name;
      EXPECT_NE(written.error().find(c.error), std::string::npos) << c.name << ": " << written.error();
    }
  }
  // XML dates go through time_t; the binary format keeps any date.
  for (double seconds : {std::numeric_limits<double>::quiet_NaN(), 1e300, -1e300}) {
    // NaN and dates far beyond any calendar are refused by XML with an error naming the date,
    // while the binary format stores the double and gives back an equal value.
    PlistValue date = PlistDate{seconds};
    platform::PlistWriteResult xml = platform::toXml(date);
    EXPECT_FALSE(xml.ok()) << seconds;
    EXPECT_NE(xml.error().find("date"), std::string::npos) << xml.error();
    EXPECT_EQ(platform::fromBinary(encodeBinary(date)).valueOr({}), date) << seconds;
  }
}

TEST(PlistSerialization, WritersKeepToTheReadersLimits)
{
  PlistLimits small{.maxBytes = 1000, .maxDepth = 4, .maxElements = 10};
  EXPECT_FALSE(platform::toBinary(PlistData(2000), small).ok());
  // The array counts as an element itself: ten numbers and their array make 11, over the limit of
  // 10, and nine make exactly 10. The equal numbers are counted one by one, however they may be
  // shared in the file.
  EXPECT_FALSE(platform::toBinary(PlistArray(10, 1), small).ok());
  EXPECT_TRUE(platform::toBinary(PlistArray(9, 1), small).ok());
}

// ---------------------------------------------------------------------------
// Nesting limits, the same for both formats

PlistValue nestedArrays(int depth)
{
  // The innermost empty array is already one level, so the loop adds depth - 1 more and
  // nestedArrays(1) is a single empty array.
  PlistValue value = PlistArray{};
  for (int i = 1; i < depth; ++i)
    value = PlistArray{std::move(value)};
  return value;
}

TEST(PlistSerialization, ReadersAcceptNestingUpToTheLimitAndNoFurther)
{
  // Used for writing only. Depth 513 is beyond the default, so the writers need a raised limit to
  // produce the file that the readers, at their default, must refuse.
  PlistLimits generous{.maxDepth = 600};
  for (auto* write : {&platform::toBinary, &platform::toXml}) {
    Bytes atLimit = write(nestedArrays(512), generous).valueOr({});
    Bytes beyond = write(nestedArrays(513), generous).valueOr({});
    // Makes sure the refusal below is about the nesting and not about empty input.
    ASSERT_FALSE(beyond.empty());
    EXPECT_TRUE(platform::fromBytes(atLimit).ok());
    platform::PlistReadResult refused = platform::fromBytes(beyond);
    EXPECT_FALSE(refused.ok());
    EXPECT_NE(refused.error().find("nested too deeply"), std::string::npos) << refused.error();
  }
}

TEST(PlistSerialization, XmlNestedFarTooDeeplyIsRefusedWithoutCrashing)
{
  for (const char* tag : {"array", "dict"}) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><plist version=\"1.0\">";
    // A million elements are opened and never closed. The reader has to stop at the depth limit
    // and say so, before it gets to the missing end tags and without using up the stack on
    // recursion.
    for (int i = 0; i < 1000000; ++i)
      xml += std::string("<") + tag + ">";
    platform::PlistReadResult read = platform::fromXml(bytesOf(xml));
    EXPECT_FALSE(read.ok()) << tag;
    EXPECT_NE(read.error().find("nested too deeply"), std::string::npos) << read.error();
  }
}

// ---------------------------------------------------------------------------
// Hand-made binary property lists

std::vector<std::uint8_t> bigEndian(std::uint64_t value, unsigned size)
{
  Bytes out(size);
  // The lowest byte goes to the last place: 258 in two bytes gives 1, 2. A size of 0 gives no
  // bytes, which the test of a zero offset size relies on. Sizes above 8 must not be asked for,
  // since the shift would reach the width of the value.
  for (unsigned i = 0; i < size; ++i)
    out[size - 1 - i] = static_cast<std::uint8_t>(value >> (8 * i));
  return out;
}

Bytes join(std::initializer_list<Bytes> parts)
{
  Bytes out;
  for (const Bytes& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

// Objects are given as raw bytes; references inside them are one byte
// unless `refSize` says otherwise. Trailer fields can be overridden to lie.
struct BinaryBuilder {
  std::vector<Bytes> objects = {};
  unsigned offsetSize = 4;
  unsigned refSize = 1;
  // Index of the root object. It is not checked against `objects`, so a test can point it past the
  // end.
  std::uint64_t top = 0;
  // Unless set, this and the two fields below are worked out from the objects, which gives a
  // consistent file.
  std::optional<std::uint64_t> objectCount = std::nullopt;
  std::optional<std::uint64_t> tableOffset = std::nullopt;
  std::optional<std::uint64_t> firstOffset = std::nullopt;

  // Lays out the magic, the objects, the offset table and the trailer. The trailer is always 32
  // bytes: six zeros, the two integer sizes, then object count, root index and table offset in
  // eight bytes apiece.
  Bytes build() const
  {
    Bytes out = bytesOf("bplist00");
    std::vector<std::uint64_t> offsets;
    for (const Bytes& object : objects) {
      // Taken before the object is added, so it is the place of the object's marker byte, counted
      // from the start of the file.
      offsets.push_back(out.size());
      out.insert(out.end(), object.begin(), object.end());
    }
    // Replaces the first entry of the table only; the object stays where it is. At least one
    // object must be present, or at() throws.
    if (firstOffset)
      offsets.at(0) = *firstOffset;
    std::uint64_t table = out.size();
    for (std::uint64_t offset : offsets) {
      Bytes entry = bigEndian(offset, offsetSize);
      out.insert(out.end(), entry.begin(), entry.end());
    }
    Bytes trailer = join({Bytes(6, 0), Bytes{static_cast<std::uint8_t>(offsetSize), static_cast<std::uint8_t>(refSize)},
                          bigEndian(objectCount.value_or(objects.size()), 8), bigEndian(top, 8),
                          bigEndian(tableOffset.value_or(table), 8)});
    out.insert(out.end(), trailer.begin(), trailer.end());
    return out;
  }
};

// For a dictionary, `refs` holds all keys and then all values, so its count is half the number of
// references. The kind fills the high four bits of the marker and leaves the low four for the
// count.
Bytes containerOf(std::uint8_t kind, std::vector<std::uint64_t> refs, unsigned refSize = 1)
{
  Bytes out;
  std::size_t count = kind == 0xD0 ? refs.size() / 2 : refs.size();
  if (count < 15) {
    out.push_back(static_cast<std::uint8_t>(kind | count));
  } else {
    // Counts from 15 on do not fit: the low bits become 0xF, and an integer follows, here always
    // 0x13 for eight bytes, with the count in it.
    out = join({Bytes{static_cast<std::uint8_t>(kind | 0xF), 0x13}, bigEndian(count, 8)});
  }
  for (std::uint64_t ref : refs) {
    Bytes entry = bigEndian(ref, refSize);
    out.insert(out.end(), entry.begin(), entry.end());
  }
  return out;
}

Bytes arrayOf(std::vector<std::uint64_t> refs, unsigned refSize = 1)
{
  return containerOf(0xA0, std::move(refs), refSize);
}

Bytes dictionaryOf(std::vector<std::uint64_t> keysThenValues)
{
  return containerOf(0xD0, std::move(keysThenValues));
}

// Good for up to 14 characters. The length goes into the low four bits of the marker, where 15
// already means that a separate length follows.
Bytes asciiString(std::string_view text)
{
  return join({Bytes{static_cast<std::uint8_t>(0x50 | text.size())}, bytesOf(text)});
}

Bytes smallInteger(std::uint8_t value)
{
  // Marker 0x10 announces an integer of one byte; the low bits give the size as a power of two.
  return Bytes{0x10, value};
}

TEST(PlistSerialization, HandMadeBinaryReadsAsExpected)
{
  // The builder itself must produce what libplist and the checks accept.
  BinaryBuilder plain{.objects = {dictionaryOf({1, 2}), asciiString("k018"), smallInteger(18)}};
  platform::PlistReadResult read = platform::fromBinary(plain.build());
  ASSERT_TRUE(read.ok()) << read.error();
  // Object 0 is the dictionary and refers to object 1 as its key and object 2 as its value.
  EXPECT_EQ(read.value(), PlistValue(PlistDictionary{{"k018", 18}}));

  // 16-byte integers are read when they fit 64 bits.
  BinaryBuilder wide{.objects = {arrayOf({1, 2}), join({Bytes{0x14}, Bytes(8, 0xff), bigEndian(std::uint64_t(-5), 8)}),
                                 join({Bytes{0x14}, Bytes(8, 0), bigEndian(5, 8)})}};
  read = platform::fromBinary(wide.build());
  ASSERT_TRUE(read.ok()) << read.error();
  // The wide -5 is sign-extended: eight bytes of 0xff above the low 64 bits. The wide 5 has zeros
  // there. Both therefore fit a signed 64-bit value.
  EXPECT_EQ(read.value(), PlistValue(PlistArray{-5, 5}));

  // Short integers are unsigned; four-byte reals are widened.
  BinaryBuilder narrow{.objects = {arrayOf({1, 2, 3}), Bytes{0x12, 0xFF, 0xFF, 0xFF, 0xFF}, Bytes{0x11, 0xFF, 0xFE},
                                   Bytes{0x22, 0x3F, 0x00, 0x00, 0x00}}};
  // 0x12 and 0x11 mark integers of four and two bytes, so all ones read as 4294967295 and not -1,
  // and 0xFFFE as 65534. The bytes 3F 00 00 00 are 0.5 as a four-byte real.
  EXPECT_EQ(platform::fromBinary(narrow.build()).valueOr({}), PlistValue(PlistArray{4294967295LL, 65534, 0.5}));

  // Three-byte offsets and references, as libplist writes them.
  BinaryBuilder odd{.objects = {arrayOf({1}, 3), smallInteger(4)}, .offsetSize = 3, .refSize = 3};
  EXPECT_EQ(platform::fromBinary(odd.build()).valueOr({}), PlistValue(PlistArray{4}));

  // An object shared by two references is read twice.
  BinaryBuilder shared{.objects = {arrayOf({1, 1}), asciiString("same")}};
  EXPECT_EQ(platform::fromBinary(shared.build()).valueOr({}), PlistValue(PlistArray{"same", "same"}));
}

TEST(PlistSerialization, DamagedOrHostileBinaryIsRefused)
{
  struct Case {
    const char* name;
    Bytes bytes;
    const char* error;
  };
  // A sound file to start from, so that a changed magic is the only thing wrong with it.
  const Bytes good = BinaryBuilder{.objects = {arrayOf({1}), smallInteger(1)}}.build();
  auto withMagic = [&](const char* magic) {
    Bytes out = good;
    std::memcpy(out.data(), magic, 8);
    return out;
  };
  // A chain of arrays, each holding the next, 100,000 deep.
  BinaryBuilder chain{.offsetSize = 4, .refSize = 4};
  // Object i refers to object i + 1, up to 99,999, which is the empty array added after the loop.
  // Such indexes need more than two bytes, hence the wide references.
  for (std::uint64_t i = 0; i + 1 < 100000; ++i)
    chain.objects.push_back(arrayOf({i + 1}, 4));
  chain.objects.push_back(arrayOf({}, 4));
  // Arrays holding the next one twice: 2^200 values once expanded.
  BinaryBuilder doubling;
  // Two hundred objects still fit references of one byte. The file is tiny, yet each level doubles
  // the number of values below it, so the reader has to judge the expanded size without expanding
  // it.
  for (std::uint64_t i = 0; i + 1 < 200; ++i)
    doubling.objects.push_back(arrayOf({i + 1, i + 1}));
  doubling.objects.push_back(arrayOf({}));

  // Each entry names a part of the message it must produce, so that a refusal for some other
  // reason does not count. In the case of offset 30, for example, the single object ends at byte
  // 10 and the table at byte 14, so 30 lies inside the trailer. A valid root index for one object
  // is 0 only, which makes 1 too large.
  const Case cases[] = {
      {"empty", {}, "too short"},
      {"only the magic", bytesOf("bplist00"), "too short"},
      {"wrong magic", withMagic("xplist00"), "not a binary property list"},
      {"other version", withMagic("bplist15"), "not a binary property list"},
      {"huge object count", BinaryBuilder{.objects = {smallInteger(1)}, .objectCount = ~0ULL}.build(), "offset table"},
      {"top object beyond the table", BinaryBuilder{.objects = {smallInteger(1)}, .top = 1}.build(), "object count"},
      {"offset table beyond the file", BinaryBuilder{.objects = {smallInteger(1)}, .tableOffset = 1ULL << 62}.build(),
       "offset table"},
      {"zero offset size", BinaryBuilder{.objects = {smallInteger(1)}, .offsetSize = 0}.build(), "integer sizes"},
      {"nine-byte references", BinaryBuilder{.objects = {smallInteger(1)}, .refSize = 9}.build(), "integer sizes"},
      {"object offset into the trailer", BinaryBuilder{.objects = {smallInteger(1)}, .firstOffset = 30}.build(),
       "outside"},
      {"object offset into the header", BinaryBuilder{.objects = {smallInteger(1)}, .firstOffset = 2}.build(),
       "outside"},
      {"reference beyond the table", BinaryBuilder{.objects = {arrayOf({7})}}.build(), "does not exist"},
      {"array holding itself", BinaryBuilder{.objects = {arrayOf({0})}}.build(), "contains itself"},
      {"two arrays holding each other", BinaryBuilder{.objects = {arrayOf({1}), arrayOf({0})}}.build(),
       "contains itself"},
      {"dictionary holding itself", BinaryBuilder{.objects = {dictionaryOf({1, 0}), asciiString("k")}}.build(),
       "contains itself"},
      {"array of 2^60 values", BinaryBuilder{.objects = {join({Bytes{0xAF, 0x13}, bigEndian(1ULL << 60, 8)})}}.build(),
       "cut short"},
      {"data longer than the file", BinaryBuilder{.objects = {join({Bytes{0x4F, 0x13}, bigEndian(~0ULL, 8)})}}.build(),
       "cut short"},
      {"string cut short", BinaryBuilder{.objects = {Bytes{0x55, 'a'}}}.build(), "cut short"},
      {"bad length marker", BinaryBuilder{.objects = {Bytes{0x4F, 0x23, 1, 2, 3, 4}}}.build(), "bad length"},
      {"dictionary key not a string", BinaryBuilder{.objects = {dictionaryOf({1, 1}), smallInteger(1)}}.build(),
       "key is not a string"},
      {"null object", BinaryBuilder{.objects = {Bytes{0x00}}}.build(), "null"},
      {"fill byte", BinaryBuilder{.objects = {Bytes{0x0F}}}.build(), "null"},
      {"UID", BinaryBuilder{.objects = {Bytes{0x80, 0x01}}}.build(), "UID"},
      {"unknown kind", BinaryBuilder{.objects = {Bytes{0x70}}}.build(), "unknown kind"},
      {"one-byte real", BinaryBuilder{.objects = {Bytes{0x20, 1}}}.build(), "real"},
      {"32-byte integer", BinaryBuilder{.objects = {join({Bytes{0x15}, Bytes(32, 0)})}}.build(), "integer"},
      {"integer beyond 64 bits",
       BinaryBuilder{.objects = {join({Bytes{0x14}, Bytes(7, 0), Bytes{1}, Bytes(8, 0)})}}.build(), "64 bits"},
      {"unsigned 2^63", BinaryBuilder{.objects = {join({Bytes{0x14}, Bytes(8, 0), bigEndian(1ULL << 63, 8)})}}.build(),
       "64 bits"},
      {"ASCII string with a high byte", BinaryBuilder{.objects = {Bytes{0x52, 'a', 0xE9}}}.build(), "ASCII"},
      {"ASCII string with NUL", BinaryBuilder{.objects = {Bytes{0x52, 'a', 0}}}.build(), "ASCII"},
      {"UTF-16 lone high surrogate", BinaryBuilder{.objects = {Bytes{0x62, 0xD8, 0x00, 0x00, 0x41}}}.build(),
       "surrogate"},
      {"UTF-16 lone low surrogate", BinaryBuilder{.objects = {Bytes{0x61, 0xDC, 0x00}}}.build(), "surrogate"},
      {"UTF-16 NUL", BinaryBuilder{.objects = {Bytes{0x61, 0x00, 0x00}}}.build(), "NUL"},
      {"deep chain", chain.build(), "nested too deeply"},
      {"exponential sharing", doubling.build(), "more than its size allows"},
  };
  for (const Case& c : cases) {
    platform::PlistReadResult read = platform::fromBinary(c.bytes);
    EXPECT_FALSE(read.ok()) << c.name;
    // A refused file must give no partly decoded value either.
    EXPECT_TRUE(read.valueOr({}).isNull()) << c.name;
    EXPECT_NE(read.error().find(c.error), std::string::npos) << c.name << ": " << read.error();
  }
}

// `count` references to one data object of `size` bytes.
Bytes sharedData(std::size_t count, std::uint32_t size)
{
  BinaryBuilder shared;
  // Object 0 is an array whose references all point to object 1, so a further use costs the file
  // one byte and the decoded tree `size` bytes.
  shared.objects.push_back(arrayOf(std::vector<std::uint64_t>(count, 1)));
  shared.objects.push_back(join({Bytes{0x4F, 0x12}, bigEndian(size, 4), Bytes(size, 7)}));
  return shared.build();
}

TEST(PlistSerialization, SharedContentCountsAtEveryUse)
{
  // 64 KiB of data referenced 100 times stays small on disk but not in memory.
  Bytes bytes = sharedData(100, 65536);
  // The file has 65,700 bytes, and 16 times that is about 1 MB, as is the floor of 1 MiB. The uses
  // add up to 100 times 65,536, or 6,553,600 bytes, which is beyond both. Raising the floor to 8
  // MiB makes the same bytes acceptable.
  PlistLimits limits{.decodedPerInputByte = 16, .decodedFloor = 1 << 20};
  platform::PlistReadResult read = platform::fromBinary(bytes, limits);
  EXPECT_FALSE(read.ok());
  EXPECT_NE(read.error().find("more than its size allows"), std::string::npos) << read.error();
  EXPECT_TRUE(platform::fromBinary(bytes, PlistLimits{.decodedPerInputByte = 16, .decodedFloor = 8 << 20}).ok());
}

TEST(PlistSerialization, AmplificationBeyondTheDefaultBudgetIsRefusedBeforeDecoding)
{
  // 74 KB that would decode to 320 MiB: the shape of a document built to
  // exhaust memory through one shared object.
  Bytes bytes = sharedData(5000, 65536);
  // One copy of the data and 5,000 one-byte references keep the file small, so its own size cannot
  // earn it a larger budget.
  ASSERT_LT(bytes.size(), 80000u);
  platform::PlistReadResult read = platform::fromBinary(bytes);
  EXPECT_FALSE(read.ok());
  EXPECT_NE(read.error().find("more than its size allows"), std::string::npos) << read.error();
  // The same sharing at a size the budget's floor covers is an honest file.
  EXPECT_TRUE(platform::fromBinary(sharedData(500, 65536)).ok());
}

TEST(PlistSerialization, ElementCountIsBoundedByTheFileNotByAFixedCap)
{
  // More values than the former fixed cap of 2^23: shared small integers, as
  // a large document's repeated keys and numbers are. Handed to the writer
  // as a document is saved, by reference: the list's values are not made
  // one by one to be written.
  constexpr std::size_t kCount = (std::size_t(1) << 23) + 5;
  // The estimate of 3 is the true number of stored objects: the integer, the string and the array.
  platform::PlistWriteResult written = platform::toBinary(
      [](platform::PlistWriter& out) {
        // The integer is written once, and its reference is copied into every place of the list.
        std::vector<platform::PlistRef> items(kCount, out.write(PlistValue(std::int64_t(3))));
        // A different last value shows that the list was read through to its end.
        items.back() = out.write(PlistValue("last"));
        return out.writeArray(items);
      },
      3);
  ASSERT_TRUE(written.ok()) << written.error();
  platform::PlistReadResult read = platform::fromBinary(*written);
  ASSERT_TRUE(read.ok()) << read.error();
  const PlistArray* back = read.value().asArray();
  // Checked before any use, because asArray answers null for another kind of value.
  ASSERT_NE(back, nullptr);
  ASSERT_EQ(back->size(), kCount);
  EXPECT_EQ(back->front(), PlistValue(std::int64_t(3)));
  EXPECT_EQ(back->back(), PlistValue("last"));
  // A caller that knows its archive is small still caps it.
  EXPECT_FALSE(platform::fromBinary(*written, PlistLimits{.maxElements = 1000}).ok());
}

TEST(PlistSerialization, TruncatedBinaryIsRefusedAtEveryLength)
{
  Bytes whole = encodeBinary(everyKind());
  // Stops one byte short of the whole file. The trailer is found from the end, so a cut anywhere
  // makes the reader take other bytes for it.
  for (std::size_t length = 0; length < whole.size(); ++length) {
    Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    EXPECT_FALSE(platform::fromBinary(part).ok()) << length;
  }
}

TEST(PlistSerialization, TruncatedXmlIsRefusedOrReadWhole)
{
  Bytes whole = encodeXml(everyKind());
  for (std::size_t length = 0; length < whole.size(); ++length) {
    Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length));
    platform::PlistReadResult read = platform::fromXml(part);
    if (read.ok()) {  // only the final line break may go
      EXPECT_EQ(read.value(), everyKind(12345)) << length;
    }
  }
}

// Whatever a reader accepts must be a value the writers can store again.
void expectRefusedOrWritable(const Bytes& bytes, const char* what, std::size_t round)
{
  platform::PlistReadResult read = platform::fromBytes(bytes);
  if (read.ok()) {
    // The value need not be the one that was damaged, since a changed byte can give another sound
    // value. It only has to be free of things the writers refuse, such as null or invalid UTF-8.
    EXPECT_TRUE(platform::toBinary(read.value()).ok()) << what << " " << round;
  } else {
    // On refusal there must be no value, and there must be a reason.
    EXPECT_TRUE(read.valueOr({}).isNull()) << what << " " << round;
    EXPECT_FALSE(read.error().empty()) << what << " " << round;
  }
}

TEST(PlistSerialization, RandomAndMutatedInputNeverCrashes)
{
  // The seed is fixed and the generator's sequence is laid down by the C++ standard, so a failing
  // round number can be repeated.
  std::mt19937 random(20240601);
  auto byte = [&] { return static_cast<std::uint8_t>(random()); };
  for (std::size_t round = 0; round < 400; ++round) {
    Bytes noise(random() % 300);
    for (auto& b : noise)
      b = byte();
    // Every other round gets the binary magic, so that the noise reaches the binary reader's later
    // checks. Pieces shorter than eight bytes are left alone, having no room for it.
    if (round % 2 == 0 && noise.size() >= 8)
      std::memcpy(noise.data(), "bplist00", 8);
    expectRefusedOrWritable(noise, "noise", round);
  }
  const Bytes binary = encodeBinary(everyKind());
  const Bytes xml = encodeXml(everyKind());
  for (std::size_t round = 0; round < 3000; ++round) {
    // One round in four damages the XML form and three the binary one.
    const Bytes& original = round % 4 == 0 ? xml : binary;
    Bytes mutated = original;
    // Overwrites one to four bytes. A place can be hit twice or get the byte it already had, so
    // some rounds may leave the input unchanged.
    for (int flips = 1 + static_cast<int>(random() % 4); flips > 0; --flips)
      mutated[random() % mutated.size()] = byte();
    expectRefusedOrWritable(mutated, round % 4 == 0 ? "xml" : "binary", round);
  }
}

TEST(PlistSerialization, DamagedOrHostileXmlIsRefused)
{
  auto plist = [](std::string body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">" + body + "</plist>";
  };
  struct Case {
    const char* name;
    std::string xml;
    // An empty text is found in any message, so those cases ask only that the input is refused.
    const char* error;
  };
  // The case with a NUL byte gives its length of 20 explicitly, as a string made from a plain
  // literal would end at the NUL. The largest integer accepted is 9223372036854775807, so one more
  // is already refused.
  const Case cases[] = {
      {"empty", "", ""},
      {"not XML", "hello", ""},
      {"unclosed", plist("<array><integer>1</integer>"), "well-formed"},
      {"mismatched tags", plist("<array></dict>"), "well-formed"},
      {"integer beyond 64 bits", plist("<integer>18446744073709551615</integer>"), "integer"},
      {"integer just beyond int64", plist("<integer>9223372036854775808</integer>"), "integer"},
      {"integer with leading zero", plist("<integer>010</integer>"), "integer"},
      {"integer in hex", plist("<integer>0x10</integer>"), "integer"},
      {"integer with text", plist("<integer>12abc</integer>"), "integer"},
      {"real with text", plist("<real>abc</real>"), "real"},
      {"real out of range", plist("<real>1e999</real>"), "real"},
      {"entity declaration",
       "<?xml version=\"1.0\"?><!DOCTYPE plist [<!ENTITY a \"aaaa\">]><plist><string>&a;</string></plist>", "entities"},
      {"NUL byte", plist(std::string("<string>a\0b</string>", 20)), "NUL"},
      {"invalid UTF-8", plist("<string>\xff</string>"), "UTF-8"},
      {"surrogate by reference", plist("<string>&#xD800;</string>"), ""},
      {"unknown element", plist("<thing/>"), ""},
  };
  for (const Case& c : cases) {
    platform::PlistReadResult read = platform::fromXml(bytesOf(c.xml));
    EXPECT_FALSE(read.ok()) << c.name;
    EXPECT_NE(read.error().find(c.error), std::string::npos) << c.name << ": " << read.error();
  }
  // What the checks let through still reads correctly.
  platform::PlistReadResult read = platform::fromXml(
      bytesOf(plist("<!-- a comment --><array><integer> -9223372036854775808 </integer><integer>+7</integer>"
                    "<integer>0</integer><string><![CDATA[<x>]]></string><real>-infinity</real></array>")));
  ASSERT_TRUE(read.ok()) << read.error();
  // Blanks around an integer, a leading plus sign, CDATA and a comment between elements are all
  // acceptable, and the smallest 64-bit integer is read without overflow.
  EXPECT_EQ(read.value(), PlistValue(PlistArray{kInt64Min, 7, 0, "<x>", -std::numeric_limits<double>::infinity()}));
}

// ---------------------------------------------------------------------------
// Reading through nodes: a binary list read in place, an XML one decoded whole

// Walks `node` as a reader does and expects at every level what the decoded
// `value` holds there.
void expectNodeHolds(const platform::PlistNode& node, const PlistValue& value, const std::string& where)
{
  // A failed assertion leaves this call only; the walk goes on with the node's siblings in the
  // caller.
  ASSERT_TRUE(node.exists()) << where;
  EXPECT_EQ(node.kind(), value.kind()) << where;
  // The whole subtree is compared here, and the recursion below then asks for the same content
  // through smaller nodes.
  node.read([&](const PlistValue& read) { EXPECT_EQ(read, value) << where; });
  if (const PlistArray* array = value.asArray()) {
    ASSERT_EQ(node.count(), array->size()) << where;
    // A long array's elements are sampled, the last one included.
    const std::size_t step = std::max<std::size_t>(1, array->size() / 16);
    std::vector<std::size_t> sampled;
    for (std::size_t i = 0; i < array->size(); i += step)
      sampled.push_back(i);
    // Adds the final element, where an error in the count would show. It may already be among the
    // samples, and is then simply checked twice.
    if (!array->empty())
      sampled.push_back(array->size() - 1);
    for (std::size_t i : sampled)
      expectNodeHolds(node.element(i), (*array)[i], where + "[" + std::to_string(i) + "]");
  } else {
    // Only arrays have a count: a dictionary's node answers 0 even when it has entries.
    EXPECT_EQ(node.count(), 0u) << where;
  }
  if (const PlistDictionary* dict = value.asDictionary()) {
    for (const auto& [key, entry] : *dict)
      expectNodeHolds(node.entry(key), entry, where + "." + key);
    EXPECT_FALSE(node.entry("absent").exists()) << where;
  } else {
    // Asking something that is no dictionary for an entry is allowed and gives a node that does
    // not exist.
    EXPECT_FALSE(node.entry("").exists()) << where;
  }
}

TEST(PlistNodes, EveryLevelReadsAsTheDecodedValueInBothFormats)
{
  for (const RoundTrip& trip : roundTrips()) {
    const Bytes binary = encodeBinary(trip.value);
    const platform::OpenedPlist inPlace(binary);
    ASSERT_TRUE(inPlace.ok()) << trip.name << ": " << inPlace.error();
    expectNodeHolds(inPlace.root(), trip.value, std::string(trip.name) + " (binary)");
    // Decoding from the root must agree with the walk and with the value first encoded.
    EXPECT_EQ(inPlace.root().decode(), trip.value) << trip.name;

    const Bytes xml = encodeXml(trip.value);
    const platform::OpenedPlist decoded(xml);
    ASSERT_TRUE(decoded.ok()) << trip.name << ": " << decoded.error();
    // The XML form goes through the same walk, but against what is left after its known losses.
    expectNodeHolds(decoded.root(), trip.afterXml.value_or(trip.value), std::string(trip.name) + " (XML)");
  }
}

TEST(PlistNodes, ADictionaryReadInPlaceLeavesOutWhatItsReaderWalksItself)
{
  const PlistValue value = everyKind();
  // The expected dictionary is everything but the two entries that are asked to be left out.
  PlistDictionary without = *value.asDictionary();
  without.erase("array");
  without.erase("nested");
  const Bytes binary = encodeBinary(value);
  const platform::OpenedPlist inPlace(binary);
  // The list names keys to leave out, and one the dictionary does not have is no error.
  inPlace.root().readDictionary({"array", "nested", "not stored"},
                                [&](const PlistDictionary& read) { EXPECT_EQ(PlistValue(read), PlistValue(without)); });
  // What was left out is still there through the node.
  expectNodeHolds(inPlace.root().entry("nested"), *value.asDictionary()->value("nested"), "nested");

  // A decoded dictionary is handed whole; what is no dictionary has no entries.
  const Bytes xml = encodeXml(everyKind(12345));
  const platform::OpenedPlist decoded(xml);
  // Here the exclusion has no effect, so a reader must not count on a named key being absent from
  // what it is handed.
  decoded.root().readDictionary({"array"}, [&](const PlistDictionary& read) { EXPECT_TRUE(read.contains("array")); });
  // An array, an integer and a node that does not exist stand for everything that is not a
  // dictionary.
  for (const platform::PlistNode& notADictionary :
       {inPlace.root().entry("array"), decoded.root().entry("one"), platform::PlistNode()})
    notADictionary.readDictionary({}, [](const PlistDictionary& read) { EXPECT_TRUE(read.empty()); });
}

TEST(PlistNodes, KeysAreFoundAsTheDecoderReadsThem)
{
  // A key stored twice (the first counts) and a key stored as UTF-16.
  const BinaryBuilder odd{.objects = {dictionaryOf({1, 3, 5, 2, 4, 6}), asciiString("k010"), smallInteger(1),
                                      asciiString("k010"), smallInteger(2), Bytes{0x61, 0x00, 0xE9}, smallInteger(3)}};
  const Bytes bytes = odd.build();
  // The keys are objects 1, 3 and 5 and the values objects 2, 4 and 6. Both 1 and 3 spell "k010",
  // so the value 1 from object 2 wins over the 2 from object 4. The UTF-16 unit 00E9 must be found
  // under its UTF-8 form.
  const PlistValue expected = PlistDictionary{{"k010", 1}, {"\xc3\xa9", 3}};
  EXPECT_EQ(platform::fromBinary(bytes).valueOr({}), expected);
  const platform::OpenedPlist inPlace(bytes);
  ASSERT_TRUE(inPlace.ok()) << inPlace.error();
  expectNodeHolds(inPlace.root(), expected, "odd keys");
  inPlace.root().readDictionary({}, [&](const PlistDictionary& read) { EXPECT_EQ(PlistValue(read), expected); });
}

TEST(PlistNodes, WhatTheReadersRefuseOpensAsNothingWithTheirReason)
{
  // Nothing at all, an array that holds itself, a root index equal to the object count, and XML
  // that ends too early.
  const Bytes inputs[] = {
      {},
      BinaryBuilder{.objects = {arrayOf({0})}}.build(),
      BinaryBuilder{.objects = {arrayOf({1}), smallInteger(1)}, .top = 1, .objectCount = 1}.build(),
      bytesOf("<?xml version=\"1.0\"?><plist><array><integer>1</integer>"),
  };
  for (const Bytes& input : inputs) {
    const platform::PlistReadResult read = platform::fromBytes(input);
    const platform::OpenedPlist opened(input);
    ASSERT_FALSE(read.ok());
    EXPECT_FALSE(opened.ok());
    // Opening and decoding must give the very same message, so a caller can switch between them
    // without its errors changing.
    EXPECT_EQ(opened.error(), read.error());
    EXPECT_FALSE(opened.root().exists());
  }
}

// ---------------------------------------------------------------------------
// Files

class TemporaryFolder {
public:
  TemporaryFolder()
  {
    // mkdtemp writes the final name over the six X characters, so it needs a buffer it can change
    // and not a constant string.
    std::string pattern = (std::filesystem::temp_directory_path() / "pellmark-plist-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TemporaryFolder() { std::filesystem::remove_all(path_); }
  std::string file(const char* name) const { return path_ + "/" + name; }
  std::vector<std::string> names() const
  {
    std::vector<std::string> out;
    for (const auto& entry : std::filesystem::directory_iterator(path_))
      out.push_back(entry.path().filename().string());
    // A directory is listed in no particular order, so the names are sorted to be compared with a
    // fixed list.
    std::sort(out.begin(), out.end());
    return out;
  }

private:
  std::string path_;
};

Bytes fileContent(const std::string& path)
{
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

TEST(PlistFiles, WriteReplacesTheFileAndKeepsItsPermissions)
{
  TemporaryFolder folder;
  std::string path = folder.file("drawing.pl2");
  platform::Result<void> written = platform::writeBinaryFile(path, PlistDictionary{{"k001", 1}});
  ASSERT_TRUE(written) << written.error();
  // A mode set by hand, so that keeping it can be told from giving a new file the usual one.
  ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
  written = platform::writeBinaryFile(path, everyKind());
  ASSERT_TRUE(written) << written.error();

  platform::PlistReadResult read = platform::readPlistFile(path);
  ASSERT_TRUE(read.ok()) << read.error();
  EXPECT_EQ(read.value(), everyKind());
  struct stat info {};
  ASSERT_EQ(::stat(path.c_str(), &info), 0);
  // The mask drops the file type bits that st_mode also carries and leaves the permissions.
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  // No temporary file may be left beside the new one.
  EXPECT_EQ(folder.names(), std::vector<std::string>{"drawing.pl2"});
}

TEST(PlistFiles, AFailedWriteLeavesTheOldFileAndNoTemporaryFile)
{
  TemporaryFolder folder;
  std::string path = folder.file("drawing.pl2");
  ASSERT_TRUE(platform::writeBinaryFile(path, everyKind()));
  const Bytes before = fileContent(path);

  // The null sits inside an array, so it is met only after writing has begun. The message has to
  // name both the reason and the path.
  std::string error = platform::writeBinaryFile(path, PlistArray{PlistValue()}).error();
  EXPECT_FALSE(error.empty());
  EXPECT_NE(error.find("null"), std::string::npos) << error;
  EXPECT_NE(error.find(path), std::string::npos) << error;
  EXPECT_EQ(fileContent(path), before);

  // Found too large to read back only once written out.
  error = platform::writeBinaryFile(path, PlistData(5000), PlistLimits{.maxBytes = 4096}).error();
  EXPECT_NE(error.find("too large"), std::string::npos) << error;
  // The limit of 4096 is passed by the 5,000 bytes of data, and the old content must still be
  // there.
  EXPECT_EQ(fileContent(path), before);

  // A folder where the file should go cannot be replaced.
  std::filesystem::create_directory(folder.file("taken"));
  error = platform::writeBinaryFile(folder.file("taken"), everyKind()).error();
  EXPECT_FALSE(error.empty());
  EXPECT_NE(error.find("taken"), std::string::npos) << error;
  // The failed attempt must leave the folder standing, not remove it to make room.
  EXPECT_TRUE(std::filesystem::is_directory(folder.file("taken")));

  error = platform::writeBinaryFile(folder.file("missing/drawing.pl2"), everyKind()).error();
  EXPECT_FALSE(error.empty());
  EXPECT_NE(error.find("missing"), std::string::npos) << error;

  // Four failures later the folder holds just what the test put there itself.
  EXPECT_EQ(folder.names(), (std::vector<std::string>{"drawing.pl2", "taken"}));
}

TEST(PlistFiles, AStreamedFileHoldsTheEncodedBytes)
{
  // Larger than one piece of the stream, with shared and unshared values.
  PlistArray items{everyKind()};
  for (int i = 0; i < 40000; ++i) {
    // The first bytes hold the loop counter, so no two of these values are equal and none can be
    // shared, while the names repeat every seven items.
    PlistData unique(64, 0);
    std::memcpy(unique.data(), &i, sizeof i);
    items.emplace_back(PlistDictionary{{"k001", i}, {"k002", "name " + std::to_string(i % 7)}, {"k003", unique}});
  }
  const PlistValue value(std::move(items));
  platform::PlistWriteResult expected = platform::toBinary(value);
  ASSERT_TRUE(expected.ok()) << expected.error();
  // Makes sure the file is more than 2 MiB. The 40,000 unique data values alone take 2,560,000
  // bytes.
  ASSERT_GT(expected->size(), std::size_t(2) << 20);

  TemporaryFolder folder;
  const std::string kept = folder.file("kept.pl2");
  const std::string consumed = folder.file("consumed.pl2");
  ASSERT_TRUE(platform::writeBinaryFile(kept, value));
  // The first call passes a constant that must stay intact, this one a temporary the writer may
  // take apart as it goes. Both have to give the bytes of the in-memory writer.
  ASSERT_TRUE(platform::writeBinaryFile(consumed, PlistValue(value)));
  EXPECT_EQ(fileContent(kept), *expected);
  EXPECT_EQ(fileContent(consumed), *expected);
}

TEST(PlistFiles, ReadingRefusesMissingOversizedAndOddFiles)
{
  TemporaryFolder folder;
  EXPECT_FALSE(platform::readPlistFile(folder.file("none.pl2")).ok());
  EXPECT_FALSE(platform::readPlistFile(folder.file("")).ok());  // the folder itself

  std::string path = folder.file("big.pl2");
  // Written under the default limits, so that only the limit given for reading can be what refuses
  // it.
  ASSERT_TRUE(platform::writeBinaryFile(path, PlistData(5000)));
  platform::PlistReadResult read = platform::readPlistFile(path, PlistLimits{.maxBytes = 4096});
  EXPECT_FALSE(read.ok());
  EXPECT_NE(read.error().find(path), std::string::npos) << read.error();

  std::ofstream(folder.file("text.txt")) << "just some words";
  read = platform::readPlistFile(folder.file("text.txt"));
  EXPECT_FALSE(read.ok());
  EXPECT_NE(read.error().find("text.txt"), std::string::npos) << read.error();
}

// ---------------------------------------------------------------------------
// Agreement with Python's plistlib, an independent reader and writer

bool havePython()
{
  // Importing plistlib is part of the check, so a Python without it counts as missing and the
  // tests are skipped.
  return std::system("python3 -c 'import plistlib' >/dev/null 2>&1") == 0;
}

// Runs a Python script with arguments (our own temporary paths) and answers
// what it printed, or nothing when it failed.
std::optional<std::string> runPython(const TemporaryFolder& folder, const std::string& script,
                                     const std::vector<std::string>& arguments)
{
  std::string scriptPath = folder.file("script.py");
  std::ofstream(scriptPath) << script;
  std::string command = "python3 " + scriptPath;
  // Single quotes keep blanks in a path together for the shell. They do not help with a path that
  // holds a single quote itself, so none may be passed.
  for (const std::string& argument : arguments)
    command += " '" + argument + "'";
  // Error output is joined to the normal output, so a failing script's message ends up in the
  // test's report.
  FILE* pipe = ::popen((command + " 2>&1").c_str(), "r");
  if (!pipe)
    return std::nullopt;
  std::string output;
  char buffer[4096];
  while (std::size_t got = std::fread(buffer, 1, sizeof buffer, pipe))
    output.append(buffer, got);
  // The script's exit status is known only after the pipe is read to its end and closed.
  int status = ::pclose(pipe);
  if (status != 0) {
    ADD_FAILURE() << "python3 failed: " << output;
    return std::nullopt;
  }
  return output;
}

void writeBytes(const std::string& path, const Bytes& bytes)
{
  std::ofstream(path, std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

TEST(PlistPython, PlistlibReadsWhatWeWrite)
{
  if (!havePython())
    GTEST_SKIP() << "python3 with plistlib is not available";
  TemporaryFolder folder;
  writeBytes(folder.file("ours.bplist"), encodeBinary(everyKind()));
  writeBytes(folder.file("ours.xml"), encodeXml(everyKind()));
  writeBytes(folder.file("large.bplist"), encodeBinary(large()));
  std::optional<std::string> output =
      runPython(folder,
                "import plistlib, sys\n"
                "for path in sys.argv[1:3]:\n"
                "    with open(path, 'rb') as f:\n"
                "        print(repr(plistlib.load(f)))\n"
                "with open(sys.argv[3], 'rb') as f:\n"
                "    v = plistlib.load(f)\n"
                "print(v == [list(range(70000)), 'x' * 300, '\\u00e9' * 20, b'\\x07' * 70000])\n",
                {folder.file("ours.bplist"), folder.file("ours.xml"), folder.file("large.bplist")});
  ASSERT_TRUE(output);
  // Builds the text Python prints for everyKind(). Only the date differs between the formats:
  // datetime shows microseconds when there are any, and leaves them out otherwise.
  auto expected = [](const char* microseconds) {
    return std::string("{'array': [1, 'two', 3.5, [], {}], 'data': b'\\x00\\x01\\xff', "
                       "'date': datetime.datetime(2001, 1, 1, 3, 25, 45") +
           microseconds +
           "), 'false': False, 'int_max': 9223372036854775807, 'int_min': -9223372036854775808, "
           "'minus_one': -1, 'minus_two': -2, 'nested': {'deeper': {'k018': 18}}, 'one': 1, 'real': 0.1, "
           "'true': True, 'unicode': 'h\xc3\xa9llo \xf0\x9f\x98\x80'}\n";
  };
  // The script prints the binary file first, then the XML one, then whether the large list
  // matched.
  EXPECT_EQ(*output, expected(", 500000") + expected("") + "True\n");
}

TEST(PlistPython, WeReadWhatPlistlibWrites)
{
  if (!havePython())
    GTEST_SKIP() << "python3 with plistlib is not available";
  TemporaryFolder folder;
  std::optional<std::string> output = runPython(
      folder,
      "import plistlib, sys, datetime\n"
      "value = {'array': [1, 'two', 3.5, [], {}], 'data': b'\\x00\\x01\\xff',\n"
      "         'date': datetime.datetime(2001, 1, 1, 3, 25, 45, 500000), 'false': False,\n"
      "         'int_max': 2**63 - 1, 'int_min': -2**63, 'minus_one': -1, 'minus_two': -2,\n"
      "         'nested': {'deeper': {'k018': 18}}, 'one': 1, 'real': 0.1, 'true': True,\n"
      "         'unicode': 'h\\u00e9llo \\U0001F600'}\n"
      "with open(sys.argv[1], 'wb') as f: plistlib.dump(value, f, fmt=plistlib.FMT_BINARY)\n"
      "with open(sys.argv[2], 'wb') as f: plistlib.dump(value, f, fmt=plistlib.FMT_XML)\n"
      "with open(sys.argv[3], 'wb') as f: plistlib.dump([2**63], f, fmt=plistlib.FMT_BINARY)\n"
      "with open(sys.argv[4], 'wb') as f: plistlib.dump([2**64 - 1], f, fmt=plistlib.FMT_XML)\n",
      {folder.file("theirs.bplist"), folder.file("theirs.xml"), folder.file("wide.bplist"), folder.file("wide.xml")});
  ASSERT_TRUE(output);

  platform::PlistReadResult binary = platform::readPlistFile(folder.file("theirs.bplist"));
  ASSERT_TRUE(binary.ok()) << binary.error();
  // The Python date of 03:25:45.5 on 1 January 2001 has to come back as 12345.5, and through XML
  // as 12345.
  EXPECT_EQ(binary.value(), everyKind());
  platform::PlistReadResult xml = platform::readPlistFile(folder.file("theirs.xml"));
  ASSERT_TRUE(xml.ok()) << xml.error();
  EXPECT_EQ(xml.value(), everyKind(12345));

  // Unsigned values beyond the signed range have no faithful reading.
  EXPECT_FALSE(platform::readPlistFile(folder.file("wide.bplist")).ok());
  // 2^63 and 2^64 - 1 are refused and not wrapped to negative numbers.
  EXPECT_FALSE(platform::readPlistFile(folder.file("wide.xml")).ok());
}

// ---------------------------------------------------------------------------
// Values handed over one at a time, as a document saves its graphics

// A drawing of `graphics` dictionaries on one layer, each handed over on its
// own, as long as the writer takes them; `built` counts them. Their points
// are long data values, every 1,792nd one a repeat.
platform::PlistRef writeDrawing(platform::PlistWriter& out, int graphics, int* built = nullptr)
{
  std::vector<platform::PlistRef> entries;
  // Stops once the writer has failed, so that an attempt already given up does not build the
  // remaining graphics.
  for (int i = 0; i < graphics && !out.failed(); ++i) {
    if (built)
      ++*built;
    // The length depends on i % 7 and the fill on i % 256, so the same value returns only after 7
    // times 256, or 1,792, graphics.
    PlistData points(static_cast<std::size_t>(100 + i % 7), static_cast<std::uint8_t>(i));
    entries.push_back(out.write(PlistDictionary{{"k012", "PVPathGraphic"}, {"k018", i}, {"k020", std::move(points)},
                                                {"k030", 0.5 * i}}));
  }
  platform::PlistRefDictionary layer;
  layer["k124"] = out.write("Layer 1");
  layer["k130"] = out.writeArray(entries);
  // Contents are written before what holds them: graphics, their array, the layer, the list of
  // layers and last the top dictionary, whose reference is the root.
  const platform::PlistRef layers[] = {out.writeDictionary(layer)};
  platform::PlistRefDictionary top;
  top["k043"] = out.write(graphics);
  top["k100"] = out.writeArray(layers);
  return out.writeDictionary(top);
}

TEST(PlistStreaming, HandedOverValuesReadBackAsTheTreeTheyMake)
{
  // An estimate of one object gives references of a byte, too narrow for
  // the large drawing: it is written again with wider ones, the first try
  // given up as soon as an object beyond them is placed.
  for (int graphics : {0, 1, 3000}) {
    for (std::uint64_t estimate : {std::uint64_t(1), std::uint64_t(100000)}) {
      int asked = 0;
      int built = 0;
      const platform::PlistProducer produce = [&](platform::PlistWriter& out) {
        ++asked;
        return writeDrawing(out, graphics, &built);
      };
      const PlistValue tree = platform::PlistTreeWriter::build(produce);
      // Building the tree ran the producer too, so both counters start again and measure only the
      // binary writer.
      asked = 0;
      built = 0;
      const platform::PlistWriteResult bytes = platform::toBinary(produce, estimate);
      ASSERT_TRUE(bytes.ok()) << bytes.error();
      // A one-byte reference can number 256 objects, which the two small drawings stay below and
      // the one of 3,000 graphics does not.
      const bool tooNarrow = estimate == 1 && graphics == 3000;
      EXPECT_EQ(asked, tooNarrow ? 2 : 1) << graphics;
      // Covers both tries together, so the first may build fewer than 100 graphics. Each brings
      // about four new objects (dictionary, number, points and real), so 256 are used up after
      // some 64.
      EXPECT_LT(built, graphics + 100) << graphics;
      EXPECT_EQ(platform::fromBinary(*bytes).valueOr({}), tree) << graphics << " graphics, estimate " << estimate;
      EXPECT_EQ(platform::toBinary(produce, estimate).valueOr({}), *bytes) << "the same values, other bytes";
      EXPECT_EQ(platform::fromBinary(encodeBinary(tree)).valueOr({}), tree);
    }
  }
}

TEST(PlistStreaming, LongValuesAreStoredAtMostTwice)
{
  // Short values are kept from their first use (EqualScalarsAreStoredOnce);
  // long ones only once they repeat, so that distinct ones are not held.
  const PlistData points(4096, 7);
  for (std::size_t copies : {1, 2, 3, 50}) {
    const PlistValue value = PlistArray(copies, points);
    const Bytes bytes = encodeBinary(value);
    // Fifty copies may take no more room than two: at most 8,192 bytes of data, with 600 left for
    // the references, the offset table and the trailer.
    EXPECT_LT(bytes.size(), std::min<std::size_t>(copies, 2) * points.size() + 600) << copies;
    EXPECT_EQ(platform::fromBinary(bytes).valueOr({}), value) << copies;
  }
}

TEST(PlistStreaming, RepeatsAreFoundAfterTheTableOfValuesHasGrownManyTimes)
{
  // Thousands of distinct values, each handed over again later: every
  // repeat must still be found once the table of written values has been
  // rebuilt larger several times. Short values repeat from their second use,
  // long ones from their third; a repeat found costs only a reference.
  constexpr std::size_t kDistinct = 5000;
  struct Case {
    const char* name;
    std::function<PlistValue(std::size_t)> value;
    // Also the number of copies in the shorter file, which makes the extra copy in the longer one
    // the first that must be found: the second for numbers, the third for long data.
    std::size_t firstShared;  // the copy from which every value is found
  };
  const Case cases[] = {
      {"numbers", [](std::size_t i) { return PlistValue(0.5 + static_cast<double>(i)); }, 1},
      {"long data",
       [](std::size_t i) {
         PlistData data(100, 0);
         // Puts the index into the first bytes, so that the values differ from one another while
         // keeping one length.
         std::memcpy(data.data(), &i, sizeof i);
         return PlistValue(std::move(data));
       },
       2},
  };
  for (const Case& c : cases) {
    auto copies = [&](std::size_t count) {
      PlistArray values;
      // Goes through all distinct values before repeating any, so a repeat is looked up only after
      // thousands of others have been entered.
      for (std::size_t copy = 0; copy < count; ++copy)
        for (std::size_t i = 0; i < kDistinct; ++i)
          values.push_back(c.value(i));
      return PlistValue(std::move(values));
    };
    // The files differ by one more copy of all 5,000 values. Found repeats cost 5,000 two-byte
    // references, or 10,000 bytes, within the allowed 15,000. Storing them again would take at
    // least nine bytes for a number and over a hundred for the data.
    const PlistValue withRepeat = copies(c.firstShared + 1);
    const Bytes longer = encodeBinary(withRepeat);
    const Bytes shorter = encodeBinary(copies(c.firstShared));
    // Each repeat adds a reference of 2 bytes to the array (and, with 3-byte
    // offsets, nothing to the offset table).
    EXPECT_LE(longer.size() - shorter.size(), 3 * kDistinct) << c.name;
    EXPECT_EQ(platform::fromBinary(longer).valueOr({}), withRepeat) << c.name;
  }
}

TEST(PlistStreaming, HandedOverValuesAreHeldToTheReadersLimitsAndLeaveNoFile)
{
  using platform::PlistRef;
  using platform::PlistWriter;
  // References placed many times are counted at every use, as the reader counts them.
  auto repeated = [](PlistWriter& out, PlistRef ref, int levels, std::size_t copies) {
    // Each level is an array that places the previous reference `copies` times, so the file grows
    // by one small object while the decoded size is multiplied.
    for (int i = 0; i < levels; ++i)
      ref = out.writeArray(std::vector<PlistRef>(copies, ref));
    return ref;
  };
  struct Case {
    const char* name;
    platform::PlistProducer produce;
    PlistLimits limits;
    const char* error;
  };
  // Five arrays around an empty one make six levels against a limit of 5, and ten uses of a number
  // plus their array make 11 elements against 10. Seventy doublings stand for 2^70 values, more
  // than a 64-bit counter can hold, and must still end in a plain refusal.
  const Case cases[] = {
      {"a null value in a graphic",
       [](PlistWriter& out) { return out.write(PlistArray{1, PlistValue()}); }, {}, "null"},
      {"a key with NUL",
       [](PlistWriter& out) { return out.writeDictionary({{std::string("a\0b", 3), out.write(1)}}); }, {}, "NUL"},
      {"a key that is not UTF-8",
       [](PlistWriter& out) { return out.writeDictionary({{"\xff", out.write(1)}}); }, {}, "UTF-8"},
      {"nested through references",
       [&](PlistWriter& out) { return repeated(out, out.write(PlistArray{}), 5, 1); }, {.maxDepth = 5},
       "nested too deeply"},
      {"one value placed too often",
       [&](PlistWriter& out) { return repeated(out, out.write(1), 1, 10); }, {.maxElements = 10},
       "too many elements"},
      {"shared values expanding beyond the file",
       [&](PlistWriter& out) { return repeated(out, out.write("x"), 70, 2); }, {}, "expand"},
      {"a file too large to read back",
       [](PlistWriter& out) { return out.write(PlistData(5000)); }, {.maxBytes = 4096}, "too large"},
  };
  TemporaryFolder folder;
  const std::string path = folder.file("drawing.pl2");
  ASSERT_TRUE(platform::writeBinaryFile(path, everyKind()));
  const Bytes before = fileContent(path);
  for (const Case& c : cases) {
    // The same producer is run twice, once into memory and once over an existing file. Both must
    // fail for the same reason, and only the file version adds the path.
    platform::PlistWriteResult bytes = platform::toBinary(c.produce, 16, c.limits);
    EXPECT_NE(bytes.error().find(c.error), std::string::npos) << c.name << ": " << bytes.error();
    const std::string error = platform::writeBinaryFile(path, c.produce, 16, c.limits).error();
    EXPECT_NE(error.find(c.error), std::string::npos) << c.name << ": " << error;
    EXPECT_NE(error.find(path), std::string::npos) << c.name << ": " << error;
    // A producer can fail after part of its output was made, and none of that may reach the old
    // file.
    EXPECT_EQ(fileContent(path), before) << c.name;
  }
  EXPECT_EQ(folder.names(), std::vector<std::string>{"drawing.pl2"});
}

// A design's file has no fixed size cap: what it decodes to is held to its
// own size, and the writer refuses just what the reader would. A design the
// program holds is saved and read back whatever its size; a file that
// claims more than it holds is still refused.
TEST(PlistStreaming, ADesignsFileIsHeldToItsOwnSizeOnBothSides)
{
  using platform::PlistRef;
  using platform::PlistWriter;
  const PlistLimits& design = platform::kWholeDesignLimits;
  EXPECT_GT(design.maxBytes, std::size_t{1} << 40);
  const auto expanding = [](PlistWriter& out) {
    PlistRef ref = out.write("x");
    // Thirty doublings turn one short string into 2^30 uses, while the file holds only some thirty
    // small arrays.
    for (int i = 0; i < 30; ++i)
      ref = out.writeArray(std::vector<PlistRef>{ref, ref});
    return ref;
  };
  // The same values written by a writer that does not look ahead.
  PlistLimits unchecked = design;
  // Lifting the allowance per byte lets the writer produce the file that is needed to test the
  // reader's own refusal.
  unchecked.decodedPerInputByte = std::size_t{1} << 62;
  const Bytes expanded = *platform::toBinary(expanding, 16, unchecked);
  Bytes cut = *platform::toBinary(everyKind(), design);
  // Forty bytes take away the whole 32-byte trailer and a little more, so other bytes stand where
  // the reader looks for it.
  cut.resize(cut.size() - 40);

  EXPECT_NE(platform::toBinary(expanding, 16, design).error().find("expand"), std::string::npos)
      << "the writer refuses what the reader would";

  struct Case {
    const char* name;
    Bytes bytes;
    const char* error;  // nothing when it reads
  };
  const Case cases[] = {
      {"a sound design", platform::toBinary(everyKind(), design).valueOr({}), nullptr},
      {"shared values expanding beyond the file", expanded, "expand"},
      {"a file cut short", cut, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::OpenedPlist opened(c.bytes, design);
    // Opening for reading in place and decoding the whole must come to the same verdict, and it
    // must not depend on which way a design is loaded.
    EXPECT_EQ(opened.ok(), c.error == nullptr) << opened.error();
    EXPECT_EQ(platform::fromBinary(c.bytes, design).ok(), c.error == nullptr);
    if (c.error) {
      EXPECT_NE(opened.error().find(c.error), std::string::npos) << opened.error();
    }
  }
}

TEST(PlistStreaming, ASinkThatFailsFailsTheWrite)
{
  int pieces = 0;
  // Accepts the first piece and refuses the second. The counter goes up with each call, so it also
  // shows whether the writer asks again.
  const platform::PlistByteSink refusing = [&pieces](std::span<const std::uint8_t>) { return ++pieces < 2; };
  platform::BinaryPlistWriter out(refusing, 1);
  // Three MiB in one value are more than the writer hands on as a single piece, so the refusal is
  // met.
  const platform::PlistRef root = out.write(PlistData(3u << 20));
  EXPECT_FALSE(out.finish(root));
  EXPECT_FALSE(out.error().empty());
  // Two calls exactly: the accepted piece and the refused one. finish must not try to send the
  // trailer after that.
  EXPECT_EQ(pieces, 2) << "nothing is handed on once the sink has failed";
}

TEST(PlistStreaming, PlistlibReadsAStreamedFile)
{
  if (!havePython())
    GTEST_SKIP() << "python3 with plistlib is not available";
  TemporaryFolder folder;
  // Combined with the estimate of 1 passed below, 3,000 graphics outgrow one-byte references, so
  // Python reads a file that had to be started again with wider ones.
  const platform::PlistProducer produce = [](platform::PlistWriter& out) { return writeDrawing(out, 3000); };
  ASSERT_TRUE(platform::writeBinaryFile(folder.file("drawing.pl2"), produce, 1));
  std::optional<std::string> output = runPython(folder,
                                                "import plistlib, sys\n"
                                                "with open(sys.argv[1], 'rb') as f:\n"
                                                "    d = plistlib.load(f)\n"
                                                "g = d['k100'][0]['k130']\n"
                                                "print(d['k043'], len(g), sum(e['k018'] for e in g),\n"
                                                "      g[2999]['k020'] == bytes([2999 % 256]) * (100 + 2999 % 7))\n",
                                                {folder.file("drawing.pl2")});
  ASSERT_TRUE(output);
  // The numbers 0 to 2999 add up to 4,498,500. The last graphic's points are 103 bytes of value
  // 183, from 2999 % 7 = 3 and 2999 % 256 = 183.
  EXPECT_EQ(*output, "3000 3000 4498500 True\n");
}

}  // namespace
