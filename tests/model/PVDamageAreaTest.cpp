/*
 * Feeds rectangles one at a time into a damage area and checks what it then reports. Each
 * rectangle is merged into a kept one, ignored as a duplicate, or kept beside the others, until
 * ten are kept and the area turns into one union. Whether the area can name the changed graphics,
 * or say that just highlights changed, depends on how every rectangle was added, so the choice of
 * add call matters as much as the rectangle.
 */
#include "model/PVDamageArea.h"

#include "graphics/fixtures/GraphicFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <ostream>
#include <vector>

namespace platform {
// Readable rectangles in failure messages.
inline void PrintTo(const Rect& r, std::ostream* out)
{
  *out << stringFromRect(r);
}
}  // namespace platform

namespace {

using platform::Rect;
using Rects = std::vector<Rect>;

// Squares 10 wide placed 20 apart leave gaps of 10, so joining two of them saves no area and all
// ten stay separate. Their union runs from 0 to 190.
Rects tenDisjoint()
{
  Rects rects;
  for (int i = 0; i < 10; ++i)
    rects.push_back({i * 20.0, 0, 10, 10});
  return rects;
}

Rects with(Rects rects, const Rect& more)
{
  rects.push_back(more);
  return rects;
}

TEST(PVDamageArea, MergesWhereItSavesAreaAndTurnsIntoOneUnionAtTen)
{
  struct Case {
    const char* name;
    Rects added;
    // In the order the area keeps them: a merged rectangle stays at the place of the one it grew
    // from.
    Rects repaired;
    bool union_;
  };
  // The tenth rectangle lies at 500 but has no width: it brings the count to ten, yet the union
  // ends at 170, where the ninth square ends.
  Rects nineAndAZeroWidth = tenDisjoint();
  nineAndAZeroWidth.back() = {500, 0, 0, 10};
  // A merge saves the sum of both areas less the area of their union. In the tie, 8 to 22 saves
  // 100 + 140 - 220 = 20 with either square, so the first grows. In the next case 9 to 22 saves 10
  // with the first and 20 with the second. In the grown case the first square reaches 13 and now
  // overlaps the one from 12, yet the two are left apart.
  const Case cases[] = {
      {"overlap saves 50", {{0, 0, 10, 10}, {5, 0, 10, 10}}, {{0, 0, 15, 10}}, false},
      {"far apart", {{0, 0, 10, 10}, {100, 100, 10, 10}}, {{0, 0, 10, 10}, {100, 100, 10, 10}}, false},
      {"touching saves nothing", {{0, 0, 10, 10}, {10, 0, 10, 10}}, {{0, 0, 10, 10}, {10, 0, 10, 10}}, false},
      {"equal", {{0, 0, 10, 10}, {0, 0, 10, 10}}, {{0, 0, 10, 10}}, false},
      {"inside", {{0, 0, 10, 10}, {2, 2, 3, 3}}, {{0, 0, 10, 10}}, false},
      {"a tie goes to the first kept",
       {{0, 0, 10, 10}, {20, 0, 10, 10}, {8, 0, 14, 10}},
       {{0, 0, 22, 10}, {20, 0, 10, 10}},
       false},
      {"the larger saving wins",
       {{0, 0, 10, 10}, {20, 0, 10, 10}, {9, 0, 13, 10}},
       {{0, 0, 10, 10}, {9, 0, 21, 10}},
       false},
      {"a grown rectangle is not merged again",
       {{0, 0, 10, 10}, {12, 0, 10, 10}, {8, 0, 5, 10}},
       {{0, 0, 13, 10}, {12, 0, 10, 10}},
       false},
      {"zero width is kept on its own", {{0, 0, 10, 10}, {5, 0, 0, 5}}, {{0, 0, 10, 10}, {5, 0, 0, 5}}, false},
      {"an equal zero width is ignored", {{5, 0, 0, 5}, {5, 0, 0, 5}}, {{5, 0, 0, 5}}, false},
      {"ten disjoint", tenDisjoint(), {{0, 0, 190, 10}}, true},
      {"an eleventh grows the union", with(tenDisjoint(), {500, 500, 1, 1}), {{0, 0, 501, 501}}, true},
      {"an eleventh inside stays in the union", with(tenDisjoint(), {1, 1, 1, 1}), {{0, 0, 190, 10}}, true},
      {"zero width counts toward ten", nineAndAZeroWidth, {{0, 0, 170, 10}}, true},
  };
  for (const Case& c : cases) {
    PVDamageArea area;
    for (const Rect& r : c.added)
      area.addDamageRect(r);
    EXPECT_EQ(area.rectsToRepair(), c.repaired) << c.name;
    EXPECT_EQ(area.useTotalDamageRect(), c.union_) << c.name;
  }
}

TEST(PVDamageArea, RepairGrowsEachRectangleByTheMargin)
{
  auto area = PVDamageArea::damageArea();
  EXPECT_TRUE(area->rectsToRepair(5).empty());
  EXPECT_EQ(area->totalDamageRect(), Rect{});
  area->addDamageRect({0, 0, 10, 10});
  area->addDamageRect({100, 0, 10, 10});
  EXPECT_EQ(area->rectsToRepair(5), (Rects{{-5, -5, 20, 20}, {95, -5, 20, 20}}));
  // The squares at 0 and 100 are already kept, so eight of these ten are new and the tenth kept
  // rectangle arrives with the last. The union from 0 to 190, grown by 1 on each side, starts at
  // -1 and is 192 wide.
  for (const Rect& r : tenDisjoint())
    area->addDamageRect(r);
  EXPECT_EQ(area->rectsToRepair(1), (Rects{{-1, -1, 192, 12}}));
  EXPECT_EQ(area->numRects(), 10);
}

// The area names the graphics an edit changed only while every rectangle
// came with its graphic, each graphic once however often it was added.
TEST(PVDamageArea, NamesTheChangedGraphicsOnlyWhileEveryRectangleSaysWhose)
{
  auto a = TestRectGraphic::make({0, 0, 10, 10});
  auto b = TestRectGraphic::make({20, 0, 10, 10});
  PVDamageArea area;
  EXPECT_FALSE(area.changedGraphics());
  area.addDamageRectOfGraphic(a->bbox(), a);
  area.addDamageRectOfGraphic(b->bbox(), b);
  area.addDamageRectOfGraphic(a->bbox(), a);
  const auto changed = area.changedGraphics();
  ASSERT_TRUE(changed);
  EXPECT_EQ(changed->size(), 2u);
  EXPECT_EQ(std::ranges::count(*changed, a), 1);
  EXPECT_EQ(std::ranges::count(*changed, b), 1);

  // A graphic gone since cannot say where it lay.
  PVDamageArea withGone;
  withGone.addDamageRectOfGraphic(b->bbox(), b);
  // The temporary graphic dies at the end of this statement, so the area must not keep it alive.
  // One lost graphic spoils the whole answer, though b still lives.
  withGone.addDamageRectOfGraphic({40, 0, 5, 5}, TestRectGraphic::make({40, 0, 5, 5}));
  EXPECT_FALSE(withGone.changedGraphics());

  // One rectangle without a graphic ends the naming: the next add, which has a graphic, does not
  // bring it back. That add repeats b's box, so three rectangles are kept.
  area.addDamageRect({50, 50, 5, 5});
  area.addDamageRectOfGraphic(b->bbox(), b);
  EXPECT_FALSE(area.changedGraphics());
  EXPECT_EQ(area.numRects(), 3);
}

// Only an area made wholly of highlight rectangles says the drawing below
// the highlights stayed; each rectangle is repaired whichever way it came.
TEST(PVDamageArea, SaysOnlyTheHighlightsChangedWhileEveryRectangleIsAHighlights)
{
  auto graphic = TestRectGraphic::make({0, 0, 10, 10});
  enum Add { Highlights, Plain, OfGraphic, OfNoGraphic };
  struct Case {
    const char* name;
    std::vector<Add> adds;
    bool onlyHighlights;
  };
  const Case cases[] = {
      {"nothing added", {}, false},
      {"highlights alone", {Highlights, Highlights}, true},
      {"a plain rectangle after them", {Highlights, Plain}, false},
      {"a plain rectangle before them", {Plain, Highlights}, false},
      {"a graphic's rectangle among them", {Highlights, OfGraphic, Highlights}, false},
      {"a rectangle of no graphic", {OfNoGraphic, Highlights}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PVDamageArea area;
    double x = 0;
    for (Add add : c.adds) {
      const Rect r{x, 0, 5, 5};
      // Steps of 20 keep the 5 wide rectangles apart, so none merge and numRects must equal the
      // number of adds.
      x += 20;
      switch (add) {
      case Highlights:
        area.addDamageRectOfHighlights(r);
        break;
      case Plain:
        area.addDamageRect(r);
        break;
      case OfGraphic:
        area.addDamageRectOfGraphic(r, graphic);
        break;
      case OfNoGraphic:
        area.addDamageRectOfGraphic(r, nullptr);
        break;
      }
    }
    EXPECT_EQ(area.changesOnlyHighlights(), c.onlyHighlights);
    EXPECT_EQ(area.numRects(), static_cast<std::int64_t>(c.adds.size()));
  }
}

}  // namespace
