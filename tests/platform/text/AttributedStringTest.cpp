/*
 * Checks a string that keeps its attributes as runs, each a start and a length in UTF-16 units:
 * how edits split and join runs, how malformed text is repaired, and how the whole survives
 * archiving as a property list. The fixture registers the test fonts and builds one-attribute
 * sets. richString() feeds the archive tests: one expects it back unchanged, another damages its
 * archive one way at a time and expects no string. An archive naming a font that is not installed
 * still loads, with a substitute.
 */
#include "support/TestFonts.h"

#include "platform/text/AttributedString.h"
#include "platform/plist/PlistSerialization.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>

using platform::AttributedString;
using platform::AttributeRun;
using platform::Color;
using platform::Font;
using platform::PlistArray;
using platform::PlistDictionary;
using platform::PlistValue;
using platform::TextAttribute;
using platform::TextAttributes;
using platform::TextRange;

namespace {

class AttributedStringTest : public ::testing::Test {
protected:
  // Has to come before the helpers below are used: they dereference the optional from Font::named
  // unchecked, so the fonts must be registered by then.
  void SetUp() override { testfonts::registerTestFonts(); }

  static Font sans(double size = 24) { return *Font::named("DejaVuSans", size); }
  static Font serifFont() { return *Font::named("DejaVuSerif", 18); }
  // Leaves the other attributes unset, as withColor does: adding such a set changes one attribute,
  // while setting it clears the rest.
  static TextAttributes withFont(const Font& f)
  {
    TextAttributes a;
    a.font = f;
    return a;
  }
  static TextAttributes withColor(const Color& c)
  {
    TextAttributes a;
    a.foregroundColor = c;
    return a;
  }
};

TEST_F(AttributedStringTest, AddingAndRemovingSplitsAndMergesRuns)
{
  // Colouring {2, 3} covers units 2 to 4 and cuts the single run of 11 units into 0-1, 2-4 and
  // 5-10.
  AttributedString s("Hello world", withFont(sans()));
  s.addAttributes(withColor(Color::deviceRGB(1, 0, 0)), {2, 3});

  TextAttributes red = withFont(sans());
  red.foregroundColor = Color::deviceRGB(1, 0, 0);
  EXPECT_EQ(s.runs(), (std::vector<AttributeRun>{
                          {{0, 2}, withFont(sans())}, {{2, 3}, red}, {{5, 6}, withFont(sans())}}));
  TextRange run;
  EXPECT_EQ(s.attributesAt(3, &run), red);
  EXPECT_EQ(run, (TextRange{2, 3}));

  // The font is the same over all three runs.
  EXPECT_EQ(s.attributeRange(TextAttribute::Font, 7), (TextRange{0, 11}));
  // Lacking a colour counts as a value too: the range is the stretch around index 0 without one,
  // up to where the red begins.
  EXPECT_EQ(s.attributeRange(TextAttribute::ForegroundColor, 0), (TextRange{0, 2}));

  // Taking the colour away again leaves one run.
  s.removeAttribute(TextAttribute::ForegroundColor, {0, 100});
  EXPECT_EQ(s.runs(), (std::vector<AttributeRun>{{{0, 11}, withFont(sans())}}));

  // Setting replaces every attribute of the range; adding only those given.
  s.setAttributes(withColor(Color::black()), {6, 5});
  EXPECT_FALSE(s.attributesAt(6).font);
  // Units 6 to 10 hold only black by now, so the font over 0-7 gives three runs: serif at 0-5,
  // serif with black at 6-7, black alone at 8-10.
  s.addAttributes(withFont(serifFont()), {0, 8});
  EXPECT_EQ(s.attributesAt(7).font, serifFont());
  EXPECT_EQ(s.attributesAt(7).foregroundColor, Color::black());
  EXPECT_EQ(s.runs().size(), 3u);
  EXPECT_EQ(s.runs().back().range, (TextRange{8, 3}));

  // Ranges past the end are clipped; past the end there are no attributes.
  s.addAttributes(withColor(Color::white()), {10, 50});
  EXPECT_EQ(s.attributesAt(10).foregroundColor, Color::white());
  TextRange none;
  EXPECT_TRUE(s.attributesAt(11, &none).empty());
  // The range is written even when nothing is found: empty, at the index asked for.
  EXPECT_EQ(none, (TextRange{11, 0}));
}

TEST_F(AttributedStringTest, ReplacedCharactersTakeTheirNeighboursAttributes)
{
  AttributedString s("abcdef", withFont(sans()));
  s.addAttributes(withColor(Color::white()), {3, 3});

  AttributedString insertedAfter = s;
  insertedAfter.replaceCharacters(TextRange{3, 0}, "XY");  // after "c": the font only
  EXPECT_EQ(insertedAfter.string(), "abcXYdef");
  EXPECT_EQ(insertedAfter.attributeRange(TextAttribute::ForegroundColor, 4), (TextRange{0, 5}));

  AttributedString replaced = s;
  replaced.replaceCharacters(TextRange{4, 1}, "XYZ");  // in place of "e": white
  EXPECT_EQ(replaced.string(), "abcdXYZf");
  EXPECT_EQ(replaced.attributeRange(TextAttribute::ForegroundColor, 5), (TextRange{3, 5}));

  AttributedString atStart = s;
  // No character precedes index 0, so the new text takes the attributes of the one that follows.
  atStart.replaceCharacters(TextRange{0, 0}, "_");
  EXPECT_EQ(atStart.attributesAt(0), withFont(sans()));

  // An attributed replacement keeps its own attributes; deleting a run lets
  // equal neighbours merge.
  AttributedString own = s;
  own.replaceCharacters(TextRange{1, 1}, AttributedString("Q", withFont(serifFont())));
  EXPECT_EQ(own.attributesAt(1), withFont(serifFont()));
  // Removing the serif Q brings "a" and "c" together, both plain sans; they join into one run, and
  // the white "def" is the second.
  own.replaceCharacters(TextRange{1, 1}, "");
  EXPECT_EQ(own.string(), "acdef");
  EXPECT_EQ(own.runs().size(), 2u);

  // Ranges in a substring count from its own start: "c" moves from 2 to 0, and the white "de"
  // becomes {1, 2}.
  EXPECT_EQ(s.substring({2, 3}).runs(),
            (std::vector<AttributeRun>{{{0, 1}, withFont(sans())}, {{1, 2}, s.attributesAt(3)}}));
}

TEST_F(AttributedStringTest, TextIsAlwaysWellFormed)
{
  // Indexes count UTF-16 units: the emoji takes two.
  AttributedString s("a\xF0\x9F\x98\x80" "b");
  EXPECT_EQ(s.length(), 4u);
  // The literal is split before "b", a hex digit that would otherwise be read as part of the
  // escape.
  EXPECT_EQ(s.string(), "a\xF0\x9F\x98\x80" "b");

  // C3 opens a two-byte sequence that the bracket cannot continue, so only the C3 is replaced and
  // the bracket stays.
  EXPECT_EQ(AttributedString("x\xC3(y").string(), "x\xEF\xBF\xBD(y");  // broken UTF-8
  EXPECT_EQ(AttributedString::fromUtf16(u"a\xD800" "b").utf16(), u"a\uFFFD" "b");  // lone surrogate
  // The length is given because a plain C string would end at the NUL, which is replaced as well.
  EXPECT_EQ(AttributedString(std::string_view("a\0b", 3)).utf16(), u"a\uFFFD" "b");

  // Cutting a surrogate pair in two leaves no half behind.
  AttributedString cut = s;
  // The units are "a", high half, low half, "b". Removing {2, 2} strands the high half at index 1,
  // where U+FFFD takes its place.
  cut.replaceCharacters(TextRange{2, 2}, "");
  EXPECT_EQ(cut.utf16(), u"a\uFFFD");
  EXPECT_EQ(s.substring({0, 2}).utf16(), u"a\uFFFD");
}

// A string with every kind of attribute, several runs and non-ASCII text.
AttributedString richString()
{
  // Sixteen units: the first word and its space are 0-4, the accented word and its space 5-8, the
  // rest 9-15. That rest gets no attributes below, which makes the third run.
  AttributedString s("Pell \xC3\xA9t\xC3\xA9 \xF0\x9F\x98\x80 text");
  TextAttributes all;
  all.font = *Font::named("DejaVuSans-Bold", 31.5);
  all.foregroundColor = Color::calibratedRGB(0.1, 0.2, 0.3, 0.5);
  all.strokeColor = Color::deviceCMYK(0.1, 0.2, 0.3, 0.4);
  all.strokeWidth = -3.25;
  all.shadow = platform::TextShadow{{2.5, -4}, 3, Color::calibratedWhite(0.25, 0.75)};
  all.paragraphStyle = platform::ParagraphStyle{platform::TextAlignment::Center, 6};
  all.kern = 1.5;
  all.unsubstitutedFontName = "Some Font-Italic";
  all.baselineOffset = -2.5;
  all.superscript = -2;
  all.ligature = 0;
  s.setAttributes(all, {0, 5});
  TextAttributes second;
  second.font = *Font::named("DejaVuSerif", 12);
  second.shadow = platform::TextShadow{{1, 1}, 0, std::nullopt};
  // A space built from profile bytes is of kind ICCBased, so the archive meets that kind besides
  // the calibrated and device colours of the first run.
  const auto icc = platform::ColorSpace::fromICCProfileData(platform::ColorSpace::genericRGB()->iccProfileData());
  second.foregroundColor = Color::fromComponents(icc, {0.5, 0.25, 0.125, 1});
  s.setAttributes(second, {5, 4});
  return s;
}

TEST_F(AttributedStringTest, ArchiveRoundTripsExactly)
{
  const AttributedString original = richString();
  ASSERT_EQ(original.runs().size(), 3u);
  ASSERT_TRUE(original.attributesAt(5).foregroundColor);
  EXPECT_EQ(original.attributesAt(5).foregroundColor->colorSpace()->kind(), platform::ColorSpace::Kind::ICCBased);

  EXPECT_EQ(AttributedString::fromArchive(original.archive()), original);
  const platform::PlistData bytes = original.archiveData();
  std::optional<AttributedString> read = AttributedString::fromArchiveData(bytes);
  ASSERT_TRUE(read);
  EXPECT_EQ(*read, original);
  // Archiving the restored string must give identical bytes, which comparing the strings alone
  // would not show.
  EXPECT_EQ(read->archiveData(), bytes);

  EXPECT_EQ(AttributedString::fromArchive(AttributedString().archive()), AttributedString());
}

TEST_F(AttributedStringTest, ArchivedFontThatIsMissingComesBackSubstituted)
{
  PlistValue archive = AttributedString("abc", withFont(sans())).archive();
  // Both references point into the archive, so the assignments below edit it in place. The text
  // has one attribute set and therefore one run, the front.
  PlistDictionary& run = *(*archive.asDictionary())["runs"].asArray()->front().asDictionary();
  PlistDictionary& attributes = *run["attributes"].asDictionary();
  attributes["font"] = PlistDictionary{{"name", "NoSuchFont-Bold"}, {"size", 17.0}};
  attributes[platform::kUnsubstitutedFontNameAttribute] = "NoSuchFont-Bold";

  std::optional<AttributedString> read = AttributedString::fromArchive(archive);
  ASSERT_TRUE(read);
  const TextAttributes& a = read->attributesAt(0);
  ASSERT_TRUE(a.font);
  EXPECT_NE(a.font->fontName(), "NoSuchFont-Bold");
  // The substitute keeps the archived size, and the wanted name stays readable in its own
  // attribute.
  EXPECT_EQ(a.font->pointSize(), 17);
  EXPECT_EQ(a.unsubstitutedFontName, "NoSuchFont-Bold");
}

TEST_F(AttributedStringTest, ArchiveOfTheWrongShapeIsRefused)
{
  const PlistValue good = richString().archive();
  // Unless the undamaged archive loads, the refusals below prove nothing.
  ASSERT_TRUE(AttributedString::fromArchive(good));

  // These helpers return references into the value they are given, so each damage function changes
  // that very archive. The last one picks run 0, which carries the fullest set of attributes.
  auto top = [](PlistValue& v) -> PlistDictionary& { return *v.asDictionary(); };
  auto run = [&](PlistValue& v, std::size_t i) -> PlistDictionary& {
    return *(*top(v)["runs"].asArray())[i].asDictionary();
  };
  auto attributes = [&](PlistValue& v) -> PlistDictionary& { return *run(v, 0)["attributes"].asDictionary(); };

  struct Case {
    const char* what;
    std::function<void(PlistValue&)> damage;
  };
  // The archived runs are 5, 4 and 7 units long. Dropping the last leaves 9 for 16 units of text,
  // and "Pell" has 4 units for a first run of 5. The real 4.0 equals the true length of run 1, so
  // there the type alone is wrong.
  const Case cases[] = {
      {"another kind", [&](PlistValue& v) { top(v)["$archive"] = "Color"; }},
      {"a later version", [&](PlistValue& v) { top(v)["$version"] = 2; }},
      {"no string", [&](PlistValue& v) { top(v).erase("string"); }},
      {"a number as string", [&](PlistValue& v) { top(v)["string"] = 5; }},
      {"runs shorter than the text", [&](PlistValue& v) { top(v)["runs"].asArray()->pop_back(); }},
      {"runs longer than the text", [&](PlistValue& v) { top(v)["string"] = "Pell"; }},
      {"a run of length 0", [&](PlistValue& v) { run(v, 1)["length"] = 0; }},
      {"a negative run", [&](PlistValue& v) { run(v, 1)["length"] = -4; }},
      {"a real as run length", [&](PlistValue& v) { run(v, 1)["length"] = 4.0; }},
      {"an unknown attribute", [&](PlistValue& v) { attributes(v)["NSLink"] = "x"; }},
      {"a string as stroke width", [&](PlistValue& v) { attributes(v)["strokeWidth"] = "3"; }},
      {"an infinite kern", [&](PlistValue& v) { attributes(v)["kern"] = std::numeric_limits<double>::infinity(); }},
      {"a colour with a missing component",
       [&](PlistValue& v) { attributes(v)["foregroundColor"].asDictionary()->at("components").asArray()->pop_back(); }},
      {"a colour space of no known kind",
       [&](PlistValue& v) { (*attributes(v)["strokeColor"].asDictionary())["space"] = "Lab"; }},
      {"an alignment beyond the codes",
       [&](PlistValue& v) { (*attributes(v)["paragraphStyle"].asDictionary())["alignment"] = 7; }},
      {"a font of size 0", [&](PlistValue& v) { (*attributes(v)["font"].asDictionary())["size"] = 0.0; }},
      {"a font without a name", [&](PlistValue& v) { attributes(v)["font"].asDictionary()->erase("name"); }},
      {"a shadow offset of one number",
       [&](PlistValue& v) { (*attributes(v)["shadow"].asDictionary())["offset"] = PlistArray{1.0}; }},
      {"a script level beyond the highest",
       [&](PlistValue& v) { attributes(v)["superscript"] = std::int64_t{platform::kMaxScriptLevel + 1}; }},
      {"a real as ligature level", [&](PlistValue& v) { attributes(v)["ligature"] = 1.0; }},
      {"a ligature level of 3", [&](PlistValue& v) { attributes(v)["ligature"] = 3; }},
      {"a number as unsubstituted font name",
       [&](PlistValue& v) { attributes(v)[platform::kUnsubstitutedFontNameAttribute] = 3; }},
  };
  for (const Case& c : cases) {
    // Starting from the intact archive each time keeps damage from piling up, which could hide a
    // case that is not refused by itself.
    PlistValue damaged = good;
    c.damage(damaged);
    EXPECT_FALSE(AttributedString::fromArchive(damaged)) << c.what;
  }

  // Refusal also covers a value that is no dictionary, empty bytes, bytes cut in half, and a
  // dictionary of another kind.
  EXPECT_FALSE(AttributedString::fromArchive(PlistValue("text")));
  EXPECT_FALSE(AttributedString::fromArchiveData({}));
  const platform::PlistData bytes = richString().archiveData();
  EXPECT_FALSE(AttributedString::fromArchiveData(std::span(bytes).first(bytes.size() / 2)));
  const platform::PlistData color = platform::toBinary(PlistDictionary{{"$archive", "Color"}}).valueOr({});
  EXPECT_FALSE(AttributedString::fromArchiveData(color));
}

}  // namespace
