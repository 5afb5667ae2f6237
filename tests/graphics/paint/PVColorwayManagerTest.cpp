/*
 * Checks the colour table as a whole: finding or adding colours by value, switching, adding and
 * removing colorways, the menu images, and storing and reading. The table and its colours work on
 * each other. A colour whose last use is released leaves the table, and using it again puts it
 * back, so the tests drive the table through incrementRef and decrementRef on colours they hold
 * themselves. Notification counters are made after the setup, so that they count just the posts of
 * the steps under test.
 */
#include "graphics/paint/PVColorwayManager.h"

#include "geometry/KeyedArchiving.h"

#include "platform/plist/PlistSerialization.h"

#include "graphics/fixtures/ColorTableFixtures.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using platform::Color;
using platform::PlistArray;
using platform::PlistData;
using platform::PlistDictionary;
using platform::PlistValue;

namespace {

// A table of the colours A, B, C, D (greys 0.1 to 0.4), each with one user.
struct FourColors {
  PVColorwayManager table;
  // Holds the colours too, so that one which has left the table stays alive and can come back to
  // it.
  std::map<char, std::shared_ptr<PVColor>> colors;

  FourColors()
  {
    for (char name : std::string("ABCD")) {
      // The letter gives the grey: C is two after A, so its level is 0.1 * 3 = 0.3. Distinct greys
      // matter, because equal colours would share one table entry.
      colors[name] = table.pvColorForNSColor(Color::deviceWhite(0.1 * (name - 'A' + 1)));
      // Looking a colour up does not count as a use. With exactly one counted here, a single
      // decrementRef takes the colour out of the table.
      colors[name]->incrementRef();
    }
  }

  // Spells the table's order in letters by comparing identity, not value, so a different colour
  // object showing the same grey would be left out of the string.
  std::string order() const
  {
    std::string names;
    for (const auto& color : table.getPVColorEnumerator()) {
      for (const auto& [name, held] : colors) {
        if (held == color)
          names += name;
      }
    }
    return names;
  }
};

// A stored table of two colours in three colorways with names.
const Color a0 = Color::deviceRGB(1, 0, 0), a1 = Color::deviceRGB(0, 1, 0), a2 = Color::deviceRGB(0, 0, 1);
// All six stored colours differ, so that a check can tell which neighbour a repaired or repeated
// colour was taken from.
const Color b0 = Color::deviceCMYK(0.1, 0, 0, 0), b1 = Color::deviceCMYK(0, 0.2, 0, 0),
            b2 = Color::deviceCMYK(0, 0, 0.3, 0);

// Builds the stored form by hand: k004 is the number of colorways, k005 their names, and k006 one
// dictionary per colour, whose k007 lists one archived colour per colorway. A new dictionary on
// each call lets a test damage its own.
PlistDictionary storedTable()
{
  auto colorDict = [](std::vector<Color> colors) {
    PlistArray archives;
    for (const Color& c : colors)
      archives.emplace_back(archiveColor(c));
    return PlistDictionary{{"k007", std::move(archives)}};
  };
  return PlistDictionary{
      {"k004", 3},
      {"k005", PlistArray{"Day", "Night", "Dusk"}},
      {"k006", PlistArray{colorDict({a0, a1, a2}), colorDict({b0, b1, b2})}},
  };
}

// Gives the list inside the table passed in, so assigning to it changes that table. The lookups
// are not checked: k006 must still be an array with a dictionary at this index.
PlistArray& colorList(PlistDictionary& table, std::size_t index)
{
  return *(*table["k006"].asArray())[index].asDictionary()->operator[]("k007").asArray();
}

// The index must be inside the table, since pvColorForIndex gives null past the end and the result
// is used directly.
std::vector<Color> colorsOf(const PVColorwayManager& table, std::int64_t index)
{
  return table.pvColorForIndex(index)->colorwayColors();
}

}  // namespace

TEST(PVColorwayManager, StartsWithFourNamedColorwaysAndNoColors)
{
  PVColorwayManager table;
  EXPECT_EQ(table.numColorways(), 4);
  EXPECT_EQ(table.currentColorway(), 0);
  EXPECT_EQ(table.numColorsInColorway(), 0);
  // Default names start with a space and count from 1, so colorway 0 is number 1.
  EXPECT_EQ(table.nameForColorway(0), " Colorway 1");
  EXPECT_EQ(table.nameForColorway(3), " Colorway 4");
  EXPECT_EQ(table.pvColorForIndex(0), nullptr);
  EXPECT_EQ(table.pvColorForIndex(-1), nullptr);
}

TEST(PVColorwayManager, EqualColorsShareOneTableColorAndSpacesKeepThemApart)
{
  PVColorwayManager table;
  TableNotifications posts(&table);
  std::shared_ptr<PVColor> first = table.pvColorForNSColor(Color::deviceRGB(0.2, 0.4, 0.6));
  std::shared_ptr<PVColor> again = table.pvColorForNSColor(Color::deviceRGB(0.2, 0.4, 0.6));
  std::shared_ptr<PVColor> calibrated = table.pvColorForNSColor(Color::calibratedRGB(0.2, 0.4, 0.6));

  EXPECT_EQ(first, again);
  EXPECT_NE(first, calibrated);
  EXPECT_EQ(table.numColorsInColorway(), 2);
  // The first request and the calibrated colour each add an entry; the repeated request finds the
  // first one and posts nothing.
  EXPECT_EQ(posts.resized, 2);
  EXPECT_EQ(first->numRefs(), 0);  // the caller counts itself
  EXPECT_EQ(first->owner(), &table);
  EXPECT_EQ(calibrated->indexForPVColor(), 1);
}

TEST(PVColorwayManager, ColorsMatchByTheirColorInTheCurrentColorway)
{
  PVColorwayManager table;
  const Color blue = Color::deviceRGB(0, 0, 1), white = Color::deviceRGB(1, 1, 1);
  std::shared_ptr<PVColor> color = table.pvColorForNSColor(blue);
  table.setCurrentColorway(1);
  // The same entry now shows blue in colorway 0 and white in colorway 1, so a search has to depend
  // on the colorway.
  color->changeNSColor(white, 1);
  table.setCurrentColorway(0);

  TableNotifications posts(&table);
  EXPECT_EQ(table.pvColorForNSColor(blue), color);
  EXPECT_EQ(table.pvColorForNSColor(blue, 0), color);
  EXPECT_EQ(table.pvColorForNSColor(white, 1), color);
  // With a colorway given, the call is a pure lookup: a colour not shown there, or a colorway that
  // does not exist, gives null and adds nothing. Without one it searches the current colorway and
  // adds the colour if none shows it.
  EXPECT_EQ(table.pvColorForNSColor(white, 0), nullptr);
  EXPECT_EQ(table.pvColorForNSColor(blue, 9), nullptr);
  EXPECT_EQ(posts.resized, 0);

  table.setCurrentColorway(1);
  // In colorway 1 the entry shows white, so blue is not found there and a second entry is made,
  // with one post.
  EXPECT_NE(table.pvColorForNSColor(blue), color);
  EXPECT_EQ(posts.resized, 1);
}

TEST(PVColorwayManager, SetCurrentColorwaySwitchesEveryColorAndPostsOnlyRealChanges)
{
  FourColors f;
  f.colors['B']->changeNSColor(Color::white(), 2);
  // The edit moved this colour to colorway 2 while the table stayed at 0; without this line it
  // would already stand where the switch below is meant to take it.
  f.colors['B']->setColorway(0);
  TableNotifications posts(&f.table);

  // None of these three is a change: 0 is current already, 4 is one past the last of four
  // colorways, and -1 is below the first.
  f.table.setCurrentColorway(0);
  f.table.setCurrentColorway(4);
  f.table.setCurrentColorway(-1);
  EXPECT_EQ(posts.colorwayChanged, 0);

  f.table.setCurrentColorway(2);
  EXPECT_EQ(posts.colorwayChanged, 1);
  EXPECT_EQ(f.table.currentColorway(), 2);
  for (const auto& color : f.table.getPVColorEnumerator())
    EXPECT_EQ(color->activeColorway(), 2);
  EXPECT_EQ(f.colors['B']->nsColor(), Color::white());
}

// Users leaving and coming back, as deleting graphics and undoing does. After
// each step the table holds the colours in the order given.
TEST(PVColorwayManager, ColorsLeaveWithTheirLastUserAndReturnToTheirPlace)
{
  struct Step {
    std::string op;  // "-X" a user of X goes, "+X" one comes back
    std::string order;
  };
  struct Case {
    const char* name;
    std::vector<Step> steps;
  };
  // Each colour goes back to the index it left from, or to the end if the table is shorter now. In
  // the last case D left index 3 and C index 2; D returns to AB at the end, giving ABD, and C then
  // goes in at 2, giving ABCD.
  const std::vector<Case> cases = {
      {"first colour deleted and undone", {{"-A", "BCD"}, {"+A", "ABCD"}}},
      {"middle colour deleted and undone", {{"-C", "ABD"}, {"+C", "ABCD"}}},
      {"last colour deleted and undone", {{"-D", "ABC"}, {"+D", "ABCD"}}},
      {"two colours back in reverse order", {{"-B", "ACD"}, {"-C", "AD"}, {"+C", "ACD"}, {"+B", "ABCD"}}},
      {"neighbours back in reverse order", {{"-A", "BCD"}, {"-B", "CD"}, {"+B", "BCD"}, {"+A", "ABCD"}}},
      {"a second user keeps the colour", {{"+B", "ABCD"}, {"-B", "ABCD"}, {"-B", "ACD"}, {"+B", "ABCD"}}},
      // Returns that do not nest: D remembers index 3 in a table of two.
      {"back in the order they left", {{"-D", "ABC"}, {"-C", "AB"}, {"+D", "ABD"}, {"+C", "ABCD"}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FourColors f;
    TableNotifications posts(&f.table);
    int expectedPosts = 0;
    for (const Step& step : c.steps) {
      SCOPED_TRACE(step.op);
      PVColor& color = *f.colors.at(step.op[1]);
      const std::int64_t sizeBefore = f.table.numColorsInColorway();
      step.op[0] == '-' ? color.decrementRef() : color.incrementRef();
      EXPECT_EQ(f.order(), step.order);
      // A post is due just when the size changes. A second use of B, or its release while another
      // remains, must stay silent.
      expectedPosts += f.table.numColorsInColorway() != sizeBefore ? 1 : 0;
      EXPECT_EQ(posts.resized, expectedPosts);
      // Having no users and being out of the table go together for these colours, since each one
      // started with a counted use.
      EXPECT_EQ(color.isDead(), color.indexForPVColor() == PVColorwayManager::kNotFound);
    }
  }
}

TEST(PVColorwayManager, ReleasingAnUnusedColorRemovesItOnceAndAnyUseBringsItBack)
{
  PVColorwayManager table;
  ASSERT_TRUE(table.loadColorwayManagerFromPropertyListRepresentation(storedTable()));
  // Colours read from a stored table start with no users, yet they are in the table.
  std::shared_ptr<PVColor> unused = table.pvColorForIndex(0);
  TableNotifications posts(&table);

  unused->decrementRef();  // read from a file, never used
  EXPECT_EQ(table.numColorsInColorway(), 1);
  EXPECT_TRUE(unused->isDead());
  // Another release on a colour already out changes nothing: the count does not go below zero, and
  // no second post is made.
  unused->decrementRef();
  EXPECT_EQ(unused->numRefs(), 0);
  EXPECT_EQ(posts.resized, 1);

  unused->incrementRef();
  // It left from index 0 and returns there, ahead of the colour that had moved up in the meantime.
  EXPECT_EQ(unused->indexForPVColor(), 0);
  EXPECT_EQ(unused->numRefs(), 1);
  EXPECT_EQ(posts.resized, 2);
}

TEST(PVColorwayManager, ColorsOutlivingTheirTableCountWithoutIt)
{
  // On the heap, so that the table can be destroyed while the colour is still held.
  auto table = std::make_unique<PVColorwayManager>();
  std::shared_ptr<PVColor> held = table->pvColorForNSColor(Color::black());
  held->incrementRef();
  table.reset();
  TableNotifications posts;

  // The colour must not keep pointing at the destroyed table, because the counting below would
  // otherwise try to leave it and return to it.
  EXPECT_EQ(held->owner(), nullptr);
  held->decrementRef();
  EXPECT_TRUE(held->isDead());
  held->incrementRef();
  EXPECT_EQ(held->numRefs(), 1);
  EXPECT_EQ(held->indexForPVColor(), PVColorwayManager::kNotFound);
  EXPECT_EQ(posts.resized, 0);
}

TEST(PVColorwayManager, ColorsReturningAfterColorwayChangesFollowTheTable)
{
  FourColors f;
  // C is out of the table while a colorway is added and made current, so neither change reaches it
  // until it returns.
  f.colors['C']->decrementRef();
  f.table.addNewColorway();
  f.table.setCurrentColorway(4);
  f.colors['C']->incrementRef();

  EXPECT_EQ(f.colors['C']->numberOfColorways(), 5);
  EXPECT_EQ(f.colors['C']->activeColorway(), 4);
  // The colorway it missed is filled with the colour C was showing, which was that of colorway 0.
  EXPECT_EQ(f.colors['C']->nsColorForColorway(4), f.colors['C']->nsColorForColorway(0));
}

TEST(PVColorwayManager, MenuImagesShowEachColorwayAndGrowWithTheTable)
{
  PVColorwayManager table;
  const std::vector<Color> colors = {Color::deviceRGB(1, 0, 0), Color::deviceRGB(0, 1, 0),
                                     Color::deviceRGB(0, 0, 1)};
  for (const Color& c : colors)
    table.pvColorForNSColor(c);
  // Only the middle colour in colorway 3 becomes white, so the first and the last image must
  // differ at that swatch.
  table.pvColorForIndex(1)->changeNSColor(Color::deviceRGB(1, 1, 1), 3);

  auto pixel = [](const platform::Image& image, int x, int y) {
    // Four bytes per pixel, in the order red, green, blue, alpha; pixel 15 of a row starts at byte
    // 60.
    const std::uint8_t* p = image.firstBitmap()->row(y) + 4 * x;
    return std::vector<int>{p[0], p[1], p[2], p[3]};
  };
  const std::vector<platform::Image>& images = table.colorwayMenuImages();
  ASSERT_EQ(images.size(), 4u);
  for (const platform::Image& image : images) {
    // Each colour takes a swatch 30 wide, so three make 90. The swatch centres are at x 15, 45 and
    // 75, and the first two swatches meet at 30.
    EXPECT_EQ(image.size(), (platform::Size{90, 30}));
    ASSERT_TRUE(image.firstBitmap());
    EXPECT_EQ(image.firstBitmap()->pixelsWide(), 90);
  }
  EXPECT_EQ(pixel(images[0], 15, 15), (std::vector{255, 0, 0, 255}));
  EXPECT_EQ(pixel(images[0], 45, 15), (std::vector{0, 255, 0, 255}));
  EXPECT_EQ(pixel(images[3], 45, 15), (std::vector{255, 255, 255, 255}));
  EXPECT_EQ(pixel(images[0], 75, 15), (std::vector{0, 0, 255, 255}));
  EXPECT_EQ(pixel(images[0], 30, 15), (std::vector{0, 0, 0, 255}));  // outline
  EXPECT_EQ(pixel(images[0], 45, 0), (std::vector{0, 0, 0, 255}));

  table.pvColorForNSColor(Color::deviceRGB(0.5, 0.5, 0.5));
  // Asked for again, not read through the earlier reference, since the new colour requires images
  // of 4 * 30 = 120.
  for (const platform::Image& image : table.colorwayMenuImages())
    EXPECT_EQ(image.size(), (platform::Size{120, 30}));
}

TEST(PVColorwayManager, AddingAndRemovingAColorwayLeavesTheTableAsItWas)
{
  FourColors f;
  // This also makes colorway 3 active for A, so the colorway added below has to copy white and not
  // A's first grey.
  f.colors['A']->changeNSColor(Color::white(), 3);
  f.table.setName("Night", 3);
  // Comparing the stored form checks the colours, the names and the number of colorways in one
  // step.
  const PlistDictionary before = f.table.propertyListRepresentation();
  const std::size_t images = f.table.colorwayMenuImages().size();

  f.table.addNewColorway();
  EXPECT_EQ(f.table.numColorways(), 5);
  EXPECT_EQ(f.table.nameForColorway(4), " Colorway 5");
  EXPECT_EQ(f.colors['A']->nsColorForColorway(4), Color::white());  // a copy of the active colour
  EXPECT_EQ(f.table.colorwayMenuImages().size(), images + 1);

  f.table.removeLastColorway();
  EXPECT_EQ(f.table.propertyListRepresentation(), before);
  EXPECT_EQ(f.table.colorwayMenuImages().size(), images);
}

TEST(PVColorwayManager, PropertyListRoundTripsThroughABinaryFile)
{
  FourColors f;
  f.colors['B']->changeNSColor(Color::deviceCMYK(0.1, 0.2, 0.3, 0.4), 2);
  f.table.setName("Winter", 2);
  // The current colorway is not restored by reading: the new table shows colorway 0 although this
  // one is saved at 2.
  f.table.setCurrentColorway(2);
  const PlistDictionary stored = f.table.propertyListRepresentation();
  EXPECT_EQ(stored.integer("k004"), 4);
  ASSERT_TRUE(stored.array("k005"));
  EXPECT_EQ(stored.array("k005")->size(), 4u);

  platform::PlistReadResult file = platform::fromBinary(platform::toBinary(PlistValue(stored)).valueOr({}));
  ASSERT_TRUE(file.ok());
  PVColorwayManager read;
  TableNotifications posts(&read);
  ASSERT_TRUE(read.loadColorwayManagerFromPropertyListRepresentation(*file.value().asDictionary()));

  // Loading replaces the colours without posting a size change, even though the table goes from
  // none to four.
  EXPECT_EQ(posts.resized, 0);
  EXPECT_EQ(read.numColorways(), 4);
  EXPECT_EQ(read.nameForColorway(2), "Winter");
  ASSERT_EQ(read.numColorsInColorway(), 4);
  for (std::int64_t i = 0; i < 4; ++i) {
    EXPECT_EQ(colorsOf(read, i), colorsOf(f.table, i));
    EXPECT_EQ(read.pvColorForIndex(i)->nsColor(), colorsOf(f.table, i)[0]);  // colorway 0 until switched
    EXPECT_EQ(read.pvColorForIndex(i)->numRefs(), 0);
  }
  EXPECT_EQ(read.colorwayMenuImages().size(), 4u);

  PVColorwayManager empty, emptyRead;
  const PlistDictionary emptyStored = empty.propertyListRepresentation();
  ASSERT_TRUE(emptyStored.array("k006"));
  // An empty table still has to write its colour list, because a stored table without k006 is
  // refused.
  EXPECT_TRUE(emptyStored.array("k006")->empty());
  ASSERT_TRUE(emptyRead.loadColorwayManagerFromPropertyListRepresentation(emptyStored));
  EXPECT_EQ(emptyRead.numColorsInColorway(), 0);
}

TEST(PVColorwayManager, DamagedTablesAreRepairedOrRefusedNeverMisread)
{
  // Data of three bytes that is no colour archive, so it passes as the right plist type and fails
  // when it is unarchived.
  auto garbage = PlistValue(PlistData{1, 2, 3});
  struct Case {
    const char* fault;
    std::function<void(PlistDictionary&)> edit;
    // Checks the table read; none when the table must be refused.
    std::function<void(const PVColorwayManager&)> check;
  };
  // A damaged colour is filled from a neighbour in its own entry: without a1 the list reads a0,
  // a0, a2, and without b0 it reads b1, b1, b2. An entry with no readable colour left has nothing
  // to fill from, and the whole table is refused.
  const std::vector<Case> cases = {
      {"no colorway count", [](PlistDictionary& d) { d.erase("k004"); }, nullptr},
      {"zero colorways", [](PlistDictionary& d) { d["k004"] = 0; }, nullptr},
      {"negative colorways", [](PlistDictionary& d) { d["k004"] = -3; }, nullptr},
      {"colorway count as text", [](PlistDictionary& d) { d["k004"] = "3"; }, nullptr},
      {"colorways beyond the size bound", [](PlistDictionary& d) { d["k004"] = std::int64_t{1} << 40; }, nullptr},
      {"colorways far beyond those stored",
       [](PlistDictionary& d) { d["k004"] = 3 + PVColorwayManager::kMaxUnstoredColorways + 1; }, nullptr},
      {"no colour list", [](PlistDictionary& d) { d.erase("k006"); }, nullptr},
      {"colour list not an array", [](PlistDictionary& d) { d["k006"] = PlistDictionary{}; }, nullptr},
      {"colour entry not a dictionary", [](PlistDictionary& d) { (*d["k006"].asArray())[1] = 5; }, nullptr},
      {"colour entry without colours",
       [](PlistDictionary& d) { (*d["k006"].asArray())[0] = PlistDictionary{}; }, nullptr},
      {"colour entry of damaged archives",
       [&](PlistDictionary& d) { colorList(d, 1) = PlistArray{garbage, garbage, garbage}; }, nullptr},
      {"a path archive where a colour belongs",
       [](PlistDictionary& d) {
         // A sound archive, but of a path, so being able to read the archive is not enough.
         colorList(d, 0) = PlistArray{archivePath(platform::BezierPath::withRect({0, 0, 1, 1}))};
       },
       nullptr},
      {"more colorways than colours and names",
       [](PlistDictionary& d) { d["k004"] = 4; },
       [](const PVColorwayManager& t) {
         EXPECT_EQ(t.numColorways(), 4);
         // The announced count wins over what is stored: the fourth colorway repeats the last
         // colour, and its missing name becomes the default.
         EXPECT_EQ(colorsOf(t, 0), (std::vector{a0, a1, a2, a2}));
         EXPECT_EQ(colorsOf(t, 1), (std::vector{b0, b1, b2, b2}));
         EXPECT_EQ(t.nameForColorway(2), "Dusk");
         EXPECT_EQ(t.nameForColorway(3), " Colorway 4");
       }},
      {"fewer colorways than colours and names",
       [](PlistDictionary& d) { d["k004"] = 2; },
       [](const PVColorwayManager& t) {
         EXPECT_EQ(colorsOf(t, 0), (std::vector{a0, a1}));
         EXPECT_EQ(t.nameForColorway(1), "Night");
         // The third name is dropped together with its colorway, and asking for it gives an empty
         // name, not a default one.
         EXPECT_EQ(t.nameForColorway(2), "");
       }},
      {"one damaged colorway colour",
       [&](PlistDictionary& d) { colorList(d, 0)[1] = garbage; },
       [](const PVColorwayManager& t) { EXPECT_EQ(colorsOf(t, 0), (std::vector{a0, a0, a2})); }},
      {"first colorway colour not data",
       [](PlistDictionary& d) { colorList(d, 1)[0] = "red"; },
       [](const PVColorwayManager& t) { EXPECT_EQ(colorsOf(t, 1), (std::vector{b1, b1, b2})); }},
      {"names missing or not text",
       [](PlistDictionary& d) { d["k005"] = PlistArray{"Day", 7}; },
       [](const PVColorwayManager& t) {
         EXPECT_EQ(t.nameForColorway(0), "Day");
         // The 7 is not text and the third name is absent; both fall back to the default, while
         // the good name before them is kept.
         EXPECT_EQ(t.nameForColorway(1), " Colorway 2");
         EXPECT_EQ(t.nameForColorway(2), " Colorway 3");
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fault);
    PlistDictionary stored = storedTable();
    c.edit(stored);
    PVColorwayManager table;
    // Put in before loading, so that the checks can tell a table that was replaced from one left
    // alone.
    std::shared_ptr<PVColor> existing = table.pvColorForNSColor(Color::white());
    const bool loaded = table.loadColorwayManagerFromPropertyListRepresentation(stored);
    EXPECT_EQ(loaded, c.check != nullptr);
    if (!loaded) {
      // Refused whole: the table is as it was.
      EXPECT_EQ(table.numColorsInColorway(), 1);
      EXPECT_EQ(table.pvColorForIndex(0), existing);
      EXPECT_EQ(table.numColorways(), 4);
      continue;
    }
    EXPECT_EQ(table.numColorsInColorway(), 2);
    EXPECT_EQ(table.pvColorForIndex(2), nullptr);  // a reference past the table is none
    // The replaced colour is still held here, but it has to let go of the table it is no longer
    // in.
    EXPECT_EQ(existing->owner(), nullptr);
    c.check(table);
  }
}
