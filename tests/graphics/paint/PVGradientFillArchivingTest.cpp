/*
 * Checks what a gradient fill writes out and what it makes of stored data on reading. The
 * PostScript tests run a fill into an in-memory stream and compare either the whole text or the
 * lines picked out by key. The property list tests take a dictionary, passed through the binary
 * form in the round trips, and load it with a reading context that supplies the colour space and
 * collects problems. Tests of colorway fills create a CurrentTable first, because the stops'
 * colours become entries of that table and are stored as indexes into it.
 */
#include "graphics/paint/PVGradientFill.h"

#include "graphics/paint/PVColorwayManager.h"

#include "geometry/KeyedArchiving.h"
#include "geometry/PVPSStream.h"

#include "platform/plist/PlistSerialization.h"

#include "graphics/fixtures/GradientFixtures.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

using platform::Color;
using platform::ColorSpace;
using platform::PlistArray;
using platform::PlistDictionary;
using platform::Point;

namespace {

const Color black = rgb(0, 0, 0), white = rgb(1, 1, 1), red = rgb(1, 0, 0), green = rgb(0, 1, 0),
            blue = rgb(0, 0, 1);

// --- PostScript -------------------------------------------------------------------------

std::string shadingText(const PVGradientFill& fill, std::int64_t shadingIndex = 0,
                        const platform::ColorSpacePtr& documentSpace = nullptr)
{
  // The context holds a plain pointer to the stream, so the stream is declared first and stays
  // alive until its text has been taken out.
  PVPSStream stream;
  PVPSContext context;
  context.fp = &stream;
  context.shadingIndex = shadingIndex;
  context.documentColorSpace = documentSpace;
  fill.specialFillToPS(context);
  // Writing a fill must leave the caller's shading number alone. The check sits in the helper so
  // that it runs for each fill written through it.
  EXPECT_EQ(context.shadingIndex, shadingIndex);
  return stream.text();
}

// The lines that start with `prefix` followed by a blank.
std::vector<std::string> linesStarting(const std::string& text, const std::string& prefix)
{
  std::vector<std::string> found;
  std::istringstream lines(text);
  for (std::string line; std::getline(lines, line);) {
    // A match at position 0 is a starts-with test. The added blank keeps longer keys out:
    // "/Function" finds neither "/FunctionType 3" nor "/Functions [".
    if (line.rfind(prefix + " ", 0) == 0)
      found.push_back(line);
  }
  return found;
}

// The result is grouped by key, not by band: a gradient of two bands gives both /C0 lines first
// and then both /C1 lines.
std::vector<std::string> colourLines(const std::string& text)
{
  std::vector<std::string> found = linesStarting(text, "/C0");
  std::vector<std::string> ends = linesStarting(text, "/C1");
  found.insert(found.end(), ends.begin(), ends.end());
  return found;
}

TEST(PVGradientFillPostScript, TwoStopAxialGolden)
{
  // With two stops there is one band, so /Bounds is empty. The end stop's mix fraction is 0.5,
  // which gives the exponent 1 and leaves the band in its natural direction, /Encode [ 0 1 ].
  PVGradientFill fill(black, white, {0, 0}, {0, 72}, PVGradientFill::kAxial, ColorSpace::genericRGB(), true);
  EXPECT_EQ(shadingText(fill, 7),
            "shadingDict begin\n"
            "/SHADING7 {\n"
            "<<\n"
            "/ShadingType 2\n"
            "/ColorSpace currentcolorspace\n"
            "/Coords [ 0.000 0.000 0.000 72.000 ]\n"
            "/Extend [ true true ]\n"
            "/Function\n"
            "<<\n"
            "/FunctionType 3\n"
            "/Domain [ 0 1 ]\n"
            "/Encode [ 0 1 ]\n"
            "/Functions [\n"
            "<<\n"
            "/FunctionType 2\n"
            "/Domain [0 1]\n"
            "/N 1.00000\n"
            "/C0 [ 0.00000 0.00000 0.00000 ]\n"
            "/C1 [ 1.00000 1.00000 1.00000 ]\n"
            ">>\n"
            "]\n"
            "/Bounds [ ]\n"
            ">>\n"
            ">>\n"
            "} def\n"
            "end\n");
}

TEST(PVGradientFillPostScript, ThreeStopsReverseTheBandsBentTowardsTheirStart)
{
  // A band takes its bend from the stop at its upper end. Fraction 0.3 gives the exponent ln 0.5 /
  // ln 0.7 = 1.94336, and the band is written from red back to black with /Encode 1 0. At 0.3 of
  // the band the input is then 0.7, and 0.7 to the power 1.94336 is 0.5, the equal mix. The second
  // band has fraction 0.5 and stays linear and unreversed.
  auto fill = gradientWithStops({{0, 0.5, black}, {0.4, 0.3, red}, {1, 0.5, white}});
  PVPSStream stream;
  fill->writeShadingDictionary(stream);
  EXPECT_EQ(stream.text(),
            "<<\n"
            "/ShadingType 2\n"
            "/ColorSpace currentcolorspace\n"
            "/Coords [ 0.000 0.000 100.000 0.000 ]\n"
            "/Extend [ true true ]\n"
            "/Function\n"
            "<<\n"
            "/FunctionType 3\n"
            "/Domain [ 0 1 ]\n"
            "/Encode [ 1 0 0 1 ]\n"
            "/Functions [\n"
            "<<\n"
            "/FunctionType 2\n"
            "/Domain [0 1]\n"
            "/N 1.94336\n"
            "/C0 [ 1.00000 0.00000 0.00000 ]\n"
            "/C1 [ 0.00000 0.00000 0.00000 ]\n"
            ">>\n"
            "<<\n"
            "/FunctionType 2\n"
            "/Domain [0 1]\n"
            "/N 1.00000\n"
            "/C0 [ 1.00000 0.00000 0.00000 ]\n"
            "/C1 [ 1.00000 1.00000 1.00000 ]\n"
            ">>\n"
            "]\n"
            "/Bounds [ 0.40000 ]\n"
            ">>\n"
            ">>\n");
}

TEST(PVGradientFillPostScript, ColourValuesAndCoordinatesByKind)
{
  const auto cmyk = ColorSpace::genericCMYK();
  // Four components are written for a CMYK colour. The end colour's alpha of 0.5 appears nowhere
  // in the output.
  PVGradientFill cmykFill(*Color::fromComponents(cmyk, {0.1, 0.2, 0.3, 0.4, 1}),
                          *Color::fromComponents(cmyk, {0, 0, 0, 1, 0.5}), {0, 0}, {0, 72}, PVGradientFill::kAxial,
                          cmyk, true);
  EXPECT_EQ(colourLines(shadingText(cmykFill)),
            (std::vector<std::string>{"/C0 [ 0.10000 0.20000 0.30000 0.40000 ]",
                                      "/C1 [ 0.00000 0.00000 0.00000 1.00000 ]"}));

  // A radial fill becomes two circles around the start point, with radius 0 and the distance to
  // the end point. Here that is hypot(3, 4) = 5, and the end point itself is not written.
  PVGradientFill radial(black, white, {10, 20}, {13, 24}, PVGradientFill::kRadial, ColorSpace::genericRGB(), true);
  EXPECT_EQ(linesStarting(shadingText(radial), "/ShadingType"), (std::vector<std::string>{"/ShadingType 3"}));
  EXPECT_EQ(linesStarting(shadingText(radial), "/Coords"),
            (std::vector<std::string>{"/Coords [ 10.000 20.000 0.000 10.000 20.000 5.000 ]"}));

  // Grey gradients are written in the document's model, never left out.
  const auto grey = ColorSpace::genericGray();
  PVGradientFill greyFill(*Color::fromComponents(grey, {0, 1}), *Color::fromComponents(grey, {1, 1}), {0, 0},
                          {0, 72}, PVGradientFill::kAxial, grey, true);
  struct Case {
    platform::ColorSpacePtr document;
    std::size_t values;
  };
  // Without a document space the grey is written as RGB. The token count includes the name and
  // both brackets, so 3 values make 6 tokens and 4 values make 7.
  for (const Case& c : {Case{nullptr, 3}, Case{ColorSpace::genericRGB(), 3}, Case{cmyk, 4}}) {
    const auto colours = colourLines(shadingText(greyFill, 0, c.document));
    ASSERT_EQ(colours.size(), 2u);
    for (const std::string& line : colours) {
      std::istringstream words(line);
      std::vector<std::string> tokens{std::istream_iterator<std::string>(words), {}};
      EXPECT_EQ(tokens.size(), c.values + 3) << line;  // name, "[", values, "]"
    }
  }
}

TEST(PVGradientFillPostScript, FewerThanTwoStopsWriteAFlatFunction)
{
  // The single stop sits at 0.3, but its position leaves no trace: the same colour stands at both
  // ends and no bound is written.
  auto fill = gradientWithStops({{0.3, 0.5, red}});
  const std::string text = shadingText(*fill);
  EXPECT_EQ(colourLines(text),
            (std::vector<std::string>{"/C0 [ 1.00000 0.00000 0.00000 ]", "/C1 [ 1.00000 0.00000 0.00000 ]"}));
  EXPECT_EQ(linesStarting(text, "/Bounds"), (std::vector<std::string>{"/Bounds [ ]"}));
}

// --- Property list ------------------------------------------------------------------------

// Through the binary form, as documents store it.
PlistDictionary stored(const PlistDictionary& dict)
{
  const auto written = platform::toBinary(dict);
  EXPECT_TRUE(written.ok()) << written.error();
  const auto read = platform::fromBinary(written.value());
  EXPECT_TRUE(read.ok()) << read.error();
  // The pointer is into the value held by the local result, so the dictionary is copied out before
  // that result goes away.
  const PlistDictionary* back = read.value().asDictionary();
  return back ? *back : PlistDictionary{};
}

// The reference points into the caller's dictionary, which has to outlive it. The entry must exist
// and be a dictionary, since nothing is checked here.
const PlistDictionary& stopDict(const PlistDictionary& fill, std::size_t index)
{
  return *(*fill.array("k104"))[index].asDictionary();
}

TEST(PVGradientFillPropertyList, ColorwayFillRoundTripsOntoTheSameTableColours)
{
  // Declared before the fill, so the table is current when the fill registers its colours and is
  // still there when the fill is destroyed.
  CurrentTable current;
  PVGradientFill fill(red, blue, {1, 2}, {30, 40}, PVGradientFill::kRadial, ColorSpace::genericRGB(), false);
  // Green is the second stop by position but the third colour to enter the table, after red and
  // blue. That makes stop index 1 and table index 2 differ, so a mix-up of the two would show.
  fill.addGradientColor(std::make_shared<PVGradientColor>(green, 0.3, 0.35, false));
  fill.xformMe(platform::AffineTransform::translation(5, -3));

  const PlistDictionary dict = stored(fill.propertyListRepresentation());
  EXPECT_EQ(dict.boolean("k105"), false);
  EXPECT_EQ(dict.integer("k100"), 1);
  // The points are stored as they were given, without the shift by (5, -3). The transform travels
  // separately and is compared after reading.
  EXPECT_EQ(platform::pointFromString(*dict.string("k101")), (Point{1, 2}));
  EXPECT_EQ(platform::pointFromString(*dict.string("k102")), (Point{30, 40}));
  ASSERT_EQ(dict.array("k104")->size(), 3u);
  const PlistDictionary& inner = stopDict(dict, 1);
  EXPECT_EQ(inner.real("k107"), 0.3);
  EXPECT_EQ(inner.real("k108"), 0.35);
  EXPECT_EQ(inner.integer("k109"), 2);
  // A colorway stop stores the table index alone, with no copy of its colour.
  EXPECT_EQ(inner.value("k110"), nullptr);

  PVContextInfo context = current.readingContextIn(ColorSpace::genericRGB());
  auto read = PVGradientFill::loadFromPropertyListRepresentation(dict, context);
  EXPECT_TRUE(context.problems.empty());
  EXPECT_TRUE(read->hasSameValuesAs(fill));
  EXPECT_EQ(read->rawStartPoint(), fill.rawStartPoint());
  EXPECT_EQ(read->xform(), fill.xform());
  for (std::size_t i = 0; i < 3; ++i) {
    // Both fills must point at the same table entry, not at equal colours. The count of 2 is one
    // use by each fill's stop.
    const auto entry = fill.gradientColors()[i]->color().pvColor();
    EXPECT_EQ(read->gradientColors()[i]->color().pvColor(), entry);
    EXPECT_EQ(entry->numRefs(), 2);
  }
  // Still three entries, so reading added no duplicates to the table.
  EXPECT_EQ(current.table->numColorsInColorway(), 3);
  EXPECT_EQ(read->propertyListRepresentation(), fill.propertyListRepresentation());
}

TEST(PVGradientFillPropertyList, PlainStopsStoreTheirColour)
{
  // An alpha below 1 shows that the archived colour keeps its transparency, which the PostScript
  // form leaves out.
  const Color translucent = rgb(0.2, 0.4, 0.6, 0.8);
  PVGradientFill fill(translucent, blue, {0, 0}, {0, 72}, PVGradientFill::kAxial, ColorSpace::genericRGB(), true);
  const PlistDictionary dict = stored(fill.propertyListRepresentation());
  const PlistDictionary& first = stopDict(dict, 0);
  EXPECT_EQ(first.boolean("k106"), true);
  EXPECT_EQ(first.value("k109"), nullptr);
  EXPECT_EQ(unarchiveColor(*first.data("k110")), translucent);

  PVContextInfo context = readingContextIn(ColorSpace::genericRGB());
  auto read = PVGradientFill::loadFromPropertyListRepresentation(dict, context);
  EXPECT_TRUE(read->isNonColorway());
  EXPECT_EQ(read->startColor(), translucent);
  EXPECT_TRUE(read->hasSameValuesAs(fill));
}

TEST(PVGradientFillPropertyList, StopsBindToTheIndexedTableColour)
{
  CurrentTable current;
  const LookalikeColors colors(*current.table);
  const std::shared_ptr<PVColor> named = colors.held;

  // The index has to select the entry by identity. The test compares pointers, so a different
  // entry with an equal colour would not pass.
  PlistDictionary stop{{"k107", 0.0}, {"k108", 0.5}, {"k106", false}, {"k109", 1}};
  PVContextInfo context = current.readingContextIn(ColorSpace::genericRGB());
  auto read = PVGradientColor::loadFromPropertyListRepresentation(stop, context);
  EXPECT_EQ(read->color().pvColor(), named);
  EXPECT_EQ(named->numRefs(), 2);
  EXPECT_TRUE(context.problems.empty());
}

TEST(PVGradientFillPropertyList, DamagedStopsBecomeOpaqueBlackInTheDocumentModel)
{
  CurrentTable current;
  const auto cmyk = ColorSpace::genericCMYK();
  // Black in this model is full K with alpha 1. RGB zeros would be the wrong answer, which is why
  // the document space is CMYK here.
  const Color cmykBlack = *Color::fromComponents(cmyk, {0, 0, 0, 1, 1});
  struct Case {
    std::string name;
    PlistDictionary stop;
  };
  const std::vector<Case> cases = {
      {"index outside the table", {{"k107", 0.0}, {"k108", 0.5}, {"k106", false}, {"k109", 99}}},
      {"no index", {{"k107", 0.0}, {"k108", 0.5}, {"k106", false}}},
      {"colour data of another kind",
       {{"k107", 0.0}, {"k108", 0.5}, {"k106", true}, {"k110", archiveTransform(platform::AffineTransform())}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new context for each case starts with an empty problem list, so a size of 1 means this
    // stop was reported exactly once. Loading still returns a usable stop.
    PVContextInfo context = current.readingContextIn(cmyk);
    auto read = PVGradientColor::loadFromPropertyListRepresentation(c.stop, context);
    EXPECT_EQ(read->nsColor(), cmykBlack);
    EXPECT_EQ(context.problems.size(), 1u);
  }
}

TEST(PVGradientFillPropertyList, ReadingFillsInWhatTheDictionaryLacks)
{
  const auto cmykColor = Color::deviceCMYK(0, 1, 0, 0);
  // Only the stops are given, and in descending order of t. The CMYK stop at t 0 therefore has to
  // end up first, and its space, not that of white, becomes the fill's.
  PlistDictionary dict{{"k104", PlistArray{plainStopDict({1, 0.5, white}), plainStopDict({0, 0.5, cmykColor})}}};
  PVContextInfo context;  // no document colour space
  auto read = PVGradientFill::loadFromPropertyListRepresentation(dict, context);
  EXPECT_TRUE(read->isNonColorway());  // from the first stop
  EXPECT_EQ(read->gradientColors()[0]->nsColor(), cmykColor);  // sorted by t
  EXPECT_TRUE(platform::sameColorSpace(read->colorSpace(), cmykColor.colorSpace()));
  EXPECT_EQ(read->gradientType(), PVGradientFill::kAxial);
  EXPECT_TRUE(read->xform().isIdentity());

  // With no stops to take a space from and none in the context, generic RGB is the last resort.
  // The list stays empty; no stops are made up.
  auto empty = PVGradientFill::loadFromPropertyListRepresentation({}, context);
  EXPECT_TRUE(platform::sameColorSpace(empty->colorSpace(), ColorSpace::genericRGB()));
  EXPECT_TRUE(empty->gradientColors().empty());
}

TEST(PVSpecialFillLoader, AcceptsOnlyOurOwnFillClasses)
{
  PVGradientFill fill(black, white, {0, 0}, {0, 72}, PVGradientFill::kAxial, ColorSpace::genericRGB(), true);
  PVContextInfo context = readingContextIn(ColorSpace::genericRGB());
  const PlistDictionary dict = fill.propertyListRepresentation();
  auto loaded = PVSpecialFill::loadFromPropertyListRepresentation("PVGradientFill", dict, context);
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->specialFillType(), 1u);
  // The dictionary is the one that loaded above, so the name alone decides the null result. The
  // lower-case name shows that the match is case-sensitive.
  for (const char* name : {"PVSpecialFill", "PVPathGraphic", "", "pvgradientfill"})
    EXPECT_EQ(PVSpecialFill::loadFromPropertyListRepresentation(name, dict, context), nullptr) << name;
}

}  // namespace
