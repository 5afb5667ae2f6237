/*
 * Checks that the compact encoder gives byte for byte what platform::toBinary gives, or declines
 * with no value. A helper walks a value tree depth first, handing children to the encoder before
 * the container that refers to them, and finish is then called with the root's reference. Expected
 * bytes come from the general writer at run time, so the two are compared with each other and not
 * with stored files. The order of the walk matters, because it settles the order in which objects
 * are handed over.
 */
#include "platform/plist/CompactPlistEncoder.h"
#include "platform/plist/PlistSerialization.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

using platform::CompactPlistEncoder;
using platform::PlistArray;
using platform::PlistData;
using platform::PlistDictionary;
using platform::PlistValue;

namespace {

// Hands `value` over in the order the streaming writer walks it.
CompactPlistEncoder::Ref encode(const PlistValue& value, CompactPlistEncoder& out)
{
  if (const PlistArray* array = value.asArray()) {
    std::vector<CompactPlistEncoder::Ref> items;
    // Items are encoded before their array, since the array is made of the references they return.
    for (const PlistValue& item : *array)
      items.push_back(encode(item, out));
    return out.array(items);
  }
  if (const PlistDictionary* dictionary = value.asDictionary()) {
    std::vector<CompactPlistEncoder::Ref> keys;
    std::vector<CompactPlistEncoder::Ref> values;
    // A key is handed over just before its own value, not all keys first. Keys and values are
    // collected in two lists whose positions must match.
    for (const auto& [key, item] : *dictionary) {
      keys.push_back(out.string(key));
      values.push_back(encode(item, out));
    }
    return out.dictionary(keys, values);
  }
  if (const std::string* string = value.asString())
    return out.string(*string);
  if (const PlistData* data = value.asData())
    return out.data(*data);
  if (std::optional<double> real = value.asReal())
    return out.real(*real);
  // Whatever matched none of the kinds above ends here, and a value that is no integer either
  // would be written as 0. The cases in this file hold none of those.
  return out.integer(value.asInteger().value_or(0));
}

std::optional<PlistData> compact(const PlistValue& value)
{
  CompactPlistEncoder out;
  return out.finish(encode(value, out));
}

// Makes the numbers 1 to count - 1, so that together with the array itself there are exactly
// `count` objects. With 256 the highest reference is 255, which still fits one byte; 257 objects
// no longer do.
PlistArray countingTo(int count)
{
  PlistArray items;
  for (int i = 1; i < count; ++i)
    items.emplace_back(i);
  return items;
}

}  // namespace

// The encoder stands in for the streaming writer: a file must not change
// with the way its archives were written.
TEST(CompactPlistEncoder, GivesTheStreamingWritersBytes)
{
  // At 300 bytes this is well past the 64 and 65 bytes of the other data, and the same content is
  // placed at different depths among the cases.
  const PlistData longData(300, 7);  // shared only from its second use on
  const struct Case {
    const char* name;
    PlistValue value;
  } cases[] = {
      {"archived colour",
       PlistDictionary{{"$archive", "Color"},
                       {"$version", 1},
                       {"components", PlistArray{1.0, 1.0, 0.0, 1.0}},
                       {"space", PlistDictionary{{"kind", "DeviceRGB"}, {"model", 1}}}}},
      {"a key that is also a value", PlistDictionary{{"kind", "kind"}, {"other", PlistArray{"kind", -0.0, 0.0}}}},
      {"integers of every width",
       PlistArray{0, 255, 256, 65536, std::int64_t(1) << 40, -1, std::numeric_limits<std::int64_t>::min()}},
      {"long and non-ASCII strings", PlistArray{std::string(40, 'x'), "\xc3\xa9t\xc3\xa9", "\xf0\x9f\x98\x80", ""}},
      {"long data used once to four times",
       PlistArray{PlistData(64, 1), PlistData(64, 1), longData, PlistArray{longData},
                  PlistArray{longData, PlistData(65, 2)}, longData}},
      {"offsets beyond one byte", PlistArray{PlistData(1000, 3), "after"}},
      {"as many values as one-byte references allow", countingTo(256)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::PlistWriteResult written = platform::toBinary(c.value);
    ASSERT_TRUE(written.ok()) << written.error();
    // The encoder's result is optional, so declining to encode a case fails here just as differing
    // bytes do.
    EXPECT_EQ(compact(c.value), written.value());
  }
}

TEST(CompactPlistEncoder, LeavesToTheGeneralWayWhatItCannotWriteTheSame)
{
  EXPECT_EQ(compact(countingTo(257)), std::nullopt);  // the writer takes two-byte references
  EXPECT_EQ(compact(PlistArray{std::string("a\0b", 3)}), std::nullopt);
  EXPECT_EQ(compact(PlistArray{std::string("\xff")}), std::nullopt);
  CompactPlistEncoder unmatched;
  // One key is paired with an empty list of values. The mismatch is answered by finish, not by the
  // call that made the dictionary.
  const CompactPlistEncoder::Ref key = unmatched.string("key");
  EXPECT_EQ(unmatched.finish(unmatched.dictionary(std::vector{key}, {})), std::nullopt);
}
