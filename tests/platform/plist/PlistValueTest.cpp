/*
 * Pins down the contract of the property list value type: which kind a C++ argument becomes, what
 * the accessors answer for a value of another kind, how equality and copying behave, and how
 * dictionaries are read by key. The early tests build single values and check them through kind()
 * and the accessors; the later ones nest values and reach them through the dictionary's typed
 * look-ups. Absence is an ordinary answer, not an error: scalars come back as an empty optional,
 * strings, data and containers as a null pointer.
 */
#include "platform/plist/PlistValue.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using platform::PlistArray;
using platform::PlistData;
using platform::PlistDate;
using platform::PlistDictionary;
using platform::PlistKind;
using platform::PlistValue;

namespace {

TEST(PlistValue, ConstructorsPickTheIntendedKind)
{
  struct Case {
    const char* name;
    PlistValue value;
    PlistKind kind;
  };
  // The string literal is the delicate row. A const char* turns into bool by a built-in
  // conversion, which C++ prefers to a user-defined one such as that to std::string, so without an
  // overload of its own "abc" would become a Boolean.
  const Case cases[] = {
      {"default", PlistValue(), PlistKind::Null},
      {"nullptr", PlistValue(nullptr), PlistKind::Null},
      {"bool", PlistValue(true), PlistKind::Boolean},
      {"int", PlistValue(1), PlistKind::Integer},
      {"size_t", PlistValue(std::size_t(3)), PlistKind::Integer},
      {"char", PlistValue(char(7)), PlistKind::Integer},
      {"float", PlistValue(0.5f), PlistKind::Real},
      {"double", PlistValue(0.5), PlistKind::Real},
      {"string literal", PlistValue("abc"), PlistKind::String},
      {"string_view", PlistValue(std::string_view("abc")), PlistKind::String},
      {"data", PlistValue(PlistData{1, 2}), PlistKind::Data},
      {"date", PlistValue(PlistDate{1.5}), PlistKind::Date},
      {"array", PlistValue(PlistArray{1, "x"}), PlistKind::Array},
      {"dictionary", PlistValue(PlistDictionary{{"k", 1}}), PlistKind::Dictionary},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.value.kind(), c.kind) << c.name;
}

TEST(PlistValue, AccessorsAnswerAbsentForAnyOtherKind)
{
  // One value of each kind, so that each accessor below meets its own kind once and the other
  // kinds as well.
  const PlistValue values[] = {PlistValue(),
                               PlistValue(true),
                               PlistValue(-2),
                               PlistValue(2.5),
                               PlistValue("s"),
                               PlistValue(PlistData{9}),
                               PlistValue(PlistDate{3}),
                               PlistValue(PlistArray{}),
                               PlistValue(PlistDictionary{})};
  for (const PlistValue& v : values) {
    const PlistKind kind = v.kind();
    // Puts the kind's number into a failure message, since the same checks run for all the values.
    SCOPED_TRACE(static_cast<int>(kind));
    EXPECT_EQ(v.isNull(), kind == PlistKind::Null);
    EXPECT_EQ(v.asBool().has_value(), kind == PlistKind::Boolean);
    EXPECT_EQ(v.asInteger().has_value(), kind == PlistKind::Integer);
    EXPECT_EQ(v.asReal().has_value(), kind == PlistKind::Real);
    // The one accessor that answers for two kinds: an integer is widened to double here, while
    // asReal() stays empty for it.
    EXPECT_EQ(v.asNumber().has_value(), kind == PlistKind::Integer || kind == PlistKind::Real);
    EXPECT_EQ(v.asString() != nullptr, kind == PlistKind::String);
    EXPECT_EQ(v.asData() != nullptr, kind == PlistKind::Data);
    EXPECT_EQ(v.asDate().has_value(), kind == PlistKind::Date);
    EXPECT_EQ(v.asArray() != nullptr, kind == PlistKind::Array);
    EXPECT_EQ(v.asDictionary() != nullptr, kind == PlistKind::Dictionary);
  }
  EXPECT_EQ(PlistValue(-2).asNumber(), -2.0);
  // The lowest 64-bit integer has no positive counterpart, so storage that split off the sign or
  // negated the number would lose it.
  EXPECT_EQ(PlistValue(std::numeric_limits<std::int64_t>::min()).asInteger(), std::numeric_limits<std::int64_t>::min());
}

TEST(PlistValue, EqualityKeepsKindsApartAndComparesRealsBitForBit)
{
  EXPECT_NE(PlistValue(true), PlistValue(1));
  EXPECT_NE(PlistValue(1), PlistValue(1.0));
  EXPECT_NE(PlistValue(""), PlistValue());
  EXPECT_NE(PlistValue(PlistDate{1.0}), PlistValue(1.0));
  // The == operator calls 0.0 and -0.0 equal, but their sign bits differ, so as values they are
  // different. Dates follow the same rule.
  EXPECT_NE(PlistValue(0.0), PlistValue(-0.0));
  EXPECT_NE(PlistValue(PlistDate{0.0}), PlistValue(PlistDate{-0.0}));
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // By == a NaN differs even from itself. Comparing the bits makes a value holding one equal to
  // its own copy, and the next check shows that this carries through nested containers.
  EXPECT_EQ(PlistValue(nan), PlistValue(nan));
  EXPECT_EQ(PlistValue(PlistArray{nan, PlistDictionary{{"a", nan}}}),
            PlistValue(PlistArray{nan, PlistDictionary{{"a", nan}}}));
  EXPECT_NE(PlistValue(PlistDictionary{{"a", 1}}), PlistValue(PlistDictionary{{"a", 2}}));
  EXPECT_NE(PlistValue(PlistDictionary{{"a", 1}}), PlistValue(PlistDictionary{{"b", 1}}));
}

TEST(PlistValue, CopiesAreDeep)
{
  PlistValue original(PlistDictionary{{"list", PlistArray{1, 2}}});
  PlistValue copy = original;
  // Changes the copy two levels down. If the inner array were shared, the original would also
  // report 3 elements instead of 2.
  copy.asDictionary()->at("list").asArray()->push_back(3);
  EXPECT_EQ(original.asDictionary()->array("list")->size(), 2u);
  EXPECT_EQ(copy.asDictionary()->array("list")->size(), 3u);
  EXPECT_NE(original, copy);
}

TEST(PlistDictionary, TypedLookUpByKey)
{
  const PlistDictionary dict{
      {"k018", 18},           {"k019", 0.25},         {"flag", false},        {"name", "Layer 1"},
      {"bits", PlistData{1}}, {"when", PlistDate{5}}, {"list", PlistArray{}}, {"sub", PlistDictionary{{"x", 1}}}};
  EXPECT_EQ(dict.integer("k018"), 18);
  EXPECT_EQ(dict.integer("k019"), std::nullopt);  // a real is not an integer
  EXPECT_EQ(dict.integer("missing"), std::nullopt);
  EXPECT_EQ(dict.real("k019"), 0.25);
  EXPECT_EQ(dict.real("k018"), std::nullopt);
  EXPECT_EQ(dict.number("k018"), 18.0);
  EXPECT_EQ(dict.number("k019"), 0.25);
  EXPECT_EQ(dict.number("name"), std::nullopt);
  // The optional holds false, which is not the same as being empty. Testing it as a condition
  // would tell whether the key was found, not what its value is.
  EXPECT_EQ(dict.boolean("flag"), false);
  EXPECT_EQ(dict.boolean("k018"), std::nullopt);  // 18 is not true
  // Stops the test here on a null pointer, before the next line dereferences it.
  ASSERT_NE(dict.string("name"), nullptr);
  EXPECT_EQ(*dict.string("name"), "Layer 1");
  EXPECT_EQ(dict.string("k018"), nullptr);
  EXPECT_EQ(*dict.data("bits"), PlistData{1});
  EXPECT_EQ(dict.date("when"), PlistDate{5});
  EXPECT_NE(dict.array("list"), nullptr);
  EXPECT_EQ(dict.dictionary("sub")->integer("x"), 1);
  // A key that exists with another kind gives the same null as a missing key.
  EXPECT_EQ(dict.dictionary("list"), nullptr);
  EXPECT_EQ(dict.value("missing"), nullptr);
}

TEST(PlistDictionary, KeysAreKeptInByteOrder)
{
  PlistDictionary dict;
  // Inserted out of order on purpose. "B" (0x42) sorts before "a" (0x61), "a" before the longer
  // "aa", and the accented letter last because its first byte is 0xC3. Bytes must compare as
  // unsigned for that: as a signed char, 0xC3 is negative and would come first.
  for (const char* key : {"b", "a", "\xc3\xa9", "B", "aa"})
    dict[key] = 1;
  std::vector<std::string> keys;
  for (const auto& entry : dict)
    keys.push_back(entry.first);
  EXPECT_EQ(keys, (std::vector<std::string>{"B", "a", "aa", "b", "\xc3\xa9"}));
}

}  // namespace
