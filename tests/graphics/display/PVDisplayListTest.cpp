/*
 * Tests the ordered list that holds graphics: it sets and clears their owner, keeps their combined
 * box, and draws, picks, counts, exports and stores them. Counting graphics stand in for real ones
 * and record how often they are drawn, so the tests can tell which were skipped. What is drawn
 * depends on the rectangle, the options, the graphics' flags and the active view; the tests for
 * images and text picking install a hub first. Order matters, since later graphics lie on top.
 */
#include "graphics/display/PVDisplayList.h"

#include "graphics/fixtures/GraphicFixtures.h"
#include "graphics/fixtures/HubFixtures.h"
#include "graphics/fixtures/ListFixtures.h"
#include "graphics/display/PVDrawingContext.h"

#include "platform/drawing/ImageContext.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::Color;
using platform::Rect;

// A context to draw into; the drawing itself is not looked at.
std::unique_ptr<platform::ImageContext> scratchContext()
{
  return platform::ImageContext::create({100, 100});
}

TEST(PVDisplayListTest, CachedBoxesFollowAddsRemovalsAndClearing)
{
  PVDisplayList list;
  EXPECT_EQ(list.bbox(), Rect());

  auto a = CountingGraphic::make(Rect(0, 0, 10, 10));
  auto flat = CountingGraphic::make(Rect(50, 50, 0, 40));  // no width: adds nothing
  list.addGraphic(a);
  list.addGraphic(flat);
  // A box without width is left out of the union; counted, it would stretch the list's box to (50,
  // 90).
  EXPECT_EQ(list.bbox(), Rect(0, 0, 10, 10));
  EXPECT_EQ(a->owner(), &list);

  auto b = CountingGraphic::make(Rect(20, 0, 10, 10));
  // Going in at 0 puts b behind the others. The cached box must grow to x = 30 here and shrink
  // back on removal, so a removal cannot keep the old union.
  list.insertGraphic(b, 0);
  EXPECT_EQ(list.positionOfGraphic(*b), 0);
  EXPECT_EQ(list.bbox(), Rect(0, 0, 30, 10));

  list.removeGraphic(*b);
  EXPECT_EQ(b->owner(), nullptr);
  EXPECT_EQ(list.bbox(), Rect(0, 0, 10, 10));
  list.removeGraphic(*flat);
  list.removeGraphic(*a);
  EXPECT_EQ(list.bbox(), Rect());
  EXPECT_EQ(list.totalBbox(), Rect());

  list.addGraphic(a);
  a->setSelected(true);
  // Clearing also drops the selection, so a graphic that lives on outside the list does not stay
  // marked as selected.
  list.clearList();
  EXPECT_EQ(list.count(), 0);
  EXPECT_EQ(list.pathBbox(), Rect());
  EXPECT_FALSE(a->isSelected());
  EXPECT_EQ(a->owner(), nullptr);
}

// A list that keeps a spatial index, as a design's layers do.
struct IndexedList : PVDisplayList {
  // Turned on in the constructor, before a graphic can be added, so the index is there from the
  // start.
  IndexedList() { enableSpatialIndex(); }
};

// Taking several graphics out at once, whether the index's slots say where
// they stand, are out of date, or a graphic is named twice.
TEST(PVDisplayListTest, RemovingSeveralAnswersWhereEachStoodAndPuttingThemBackRestoresTheOrder)
{
  // Fresh leaves the slots as the index noted them, Stale shifts the graphics afterwards, and
  // Twice names one graphic two times in the same call.
  enum class Slots { Fresh, Stale, Twice };
  for (const Slots slots : {Slots::Fresh, Slots::Stale, Slots::Twice}) {
    SCOPED_TRACE(static_cast<int>(slots));
    IndexedList list;
    std::vector<std::shared_ptr<PVGraphic>> graphics;
    for (int i = 0; i < 9; ++i) {
      graphics.push_back(CountingGraphic::make(Rect(20.0 * i, 0, 10, 10)));
      list.addGraphic(graphics.back());
    }
    // A question the spatial index answers gives each graphic its slot.
    std::vector<PVGraphic*> met;
    list.appendObjectIDCandidatesFrontFirst(Rect(0, 0, 5, 5), met);
    std::shared_ptr<PVGraphic> moved;
    if (slots == Slots::Stale) {
      moved = graphics[0];
      list.removeGraphic(*moved);  // every slot is one too high now
      list.addGraphic(moved);
      // The local vector makes the same move, so index i still names the graphic at position i.
      graphics.erase(graphics.begin());
      graphics.push_back(moved);
    }
    // Named out of order: the answer follows the order of the request and gives positions from
    // before the removal. Position 6 stays 6, although two graphics in front of it go too.
    std::vector<PVGraphic*> taken{graphics[5].get(), graphics[1].get(), graphics[6].get()};
    std::vector<std::int64_t> expected{5, 1, 6};
    if (slots == Slots::Twice) {
      // The second mention answers the same position again and removes nothing further.
      taken.push_back(graphics[1].get());
      expected.push_back(1);
    }
    EXPECT_EQ(list.removeGraphics(taken), expected);
    std::vector<std::shared_ptr<PVGraphic>> left = graphics;
    // Highest index first, as each erase shifts the elements behind it.
    for (const std::size_t i : {6, 5, 1})
      left.erase(left.begin() + static_cast<std::ptrdiff_t>(i));
    EXPECT_EQ(list.graphics(), left);
    for (const std::size_t i : {1, 5, 6})
      EXPECT_EQ(graphics[i]->owner(), nullptr);

    // Positions are those in the finished list, whatever order the pairs come in. Inserted one by
    // one as listed, graphic 6 would land after 7 and 8, because just six graphics are left at
    // that moment.
    list.insertGraphicsAtPositions({{6, graphics[6]}, {1, graphics[1]}, {5, graphics[5]}});
    EXPECT_EQ(list.graphics(), graphics);
    EXPECT_EQ(graphics[5]->owner(), &list);
  }
}

TEST(PVDisplayListTest, GraphicsOutliveTheirListWithoutAnOwner)
{
  auto graphic = CountingGraphic::make(Rect(0, 0, 1, 1));
  {
    PVDisplayList list;
    list.addGraphic(graphic);
  }
  // The shared pointer keeps the graphic alive past the list; an owner left set would point to a
  // destroyed list.
  EXPECT_EQ(graphic->owner(), nullptr);
}

TEST(PVDisplayListTest, CountsSkipLockedGraphicsAndLookAtExactKinds)
{
  PVDisplayList list;
  // The name given here is what the list goes by to find groups; a path is told by its flag
  // instead.
  auto group = CountingGraphic::make(Rect(0, 0, 1, 1), "PVGroupGraphic");
  auto locked = CountingGraphic::make(Rect(0, 0, 1, 1));
  locked->setLocked(true);
  auto path = CountingGraphic::make(Rect(0, 0, 1, 1));
  path->path = true;
  list.addGraphic(group);
  list.addGraphic(locked);
  list.addGraphic(path);

  // The group and the path count, the locked graphic does not; of those two, one is a path.
  EXPECT_EQ(list.topLevelUnlockedCount(), 2);
  EXPECT_EQ(list.topLevelUnlockedPathCount(), 1);
  EXPECT_TRUE(list.hasLockedGraphics());
  EXPECT_TRUE(list.hasUnlockedGroupGraphics());
  group->setLocked(true);
  EXPECT_FALSE(list.hasUnlockedGroupGraphics());
  EXPECT_EQ(list.getUnlockedGraphics(), std::vector<PVDisplayList::GraphicPtr>{path});
}

// The colour-code table: which colours a list has in common.
TEST(PVDisplayListTest, CommonColoursAnswerTheirCode)
{
  const Color red = Color::deviceRGB(1, 0, 0);
  const Color blue = Color::deviceRGB(0, 0, 1);
  struct Paint {
    std::optional<Color> fill;
    std::optional<Color> stroke;
    bool gradient = false;
  };
  struct Case {
    const char* name;
    std::vector<Paint> graphics;
    PVListColorsType code;
    std::optional<Color> fill;
    std::optional<Color> stroke;
  };
  // Mixed still hands back the first colour met, such as red where the fills differ. A graphic
  // without a colour does not count as differing: red with a blue stroke beside plain red gives
  // Both.
  const std::vector<Case> cases = {
      {"one shared fill, no stroke", {{red, {}}, {red, {}}}, PVListColorsFillOnly, red, {}},
      {"one shared stroke, no fill", {{{}, blue}, {{}, blue}}, PVListColorsStrokeOnly, {}, blue},
      {"a fill and a stroke", {{red, blue}, {red, {}}}, PVListColorsBoth, red, blue},
      {"fills differ", {{red, {}}, {blue, {}}}, PVListColorsMixed, red, {}},
      {"strokes differ", {{{}, red}, {{}, blue}}, PVListColorsMixed, {}, red},
      {"a gradient among shared fills", {{red, {}}, {red, {}}, {{}, {}, true}}, PVListColorsMixed, red, {}},
      {"no colours at all", {{{}, {}}}, PVListColorsMixed, {}, {}},
      {"an unfilled graphic first", {{{}, {}}, {red, {}}}, PVListColorsFillOnly, red, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PVDisplayList list;
    for (const Paint& paint : c.graphics) {
      auto graphic = CountingGraphic::make(Rect(0, 0, 1, 1));
      graphic->setFill(paint.fill);
      graphic->setStrokeColor(paint.stroke);
      // Setting the flag bit alone makes the list treat the graphic as gradient-filled, without
      // building a gradient.
      if (paint.gradient)
        graphic->setAllFlags(graphic->flags().word | flagStruct::kHasSpecialFill);
      list.addGraphic(graphic);
    }
    std::optional<Color> fill;
    std::optional<Color> stroke;
    EXPECT_EQ(list.getColorsInListTypeFillColor(fill, stroke), c.code);
    EXPECT_EQ(fill, c.fill);
    EXPECT_EQ(stroke, c.stroke);
  }
}

TEST(PVDisplayListTest, DrawingCullsByBoxAndFollowsTheSwitches)
{
  PVDisplayList list;
  auto near = CountingGraphic::make(Rect(0, 0, 10, 10));
  auto far = CountingGraphic::make(Rect(500, 500, 10, 10));
  auto guide = CountingGraphic::make(Rect(0, 0, 10, 10));
  guide->setIsGuideline(true);
  for (const auto& g : {near, far, guide}) {
    g->setVisible(true);
    list.addGraphic(g);
  }
  auto context = scratchContext();

  // No active canvas: guidelines stay hidden; graphics off the rectangle are skipped.
  list.drawMe(*context, PVDrawOptions{}, Rect(0, 0, 20, 20));
  EXPECT_EQ(near->draws, 1);
  EXPECT_EQ(far->draws, 0);
  EXPECT_EQ(guide->draws, 0);
  list.objectIDDrawMe(*context, PVDrawOptions{}, Rect(0, 0, 20, 20));
  EXPECT_EQ(guide->objectIDDraws, 0);

  FakeListView view;
  view.showGuidelines = true;
  // Declared after view, so it ends first and the view is no longer the active one when it is
  // destroyed.
  ActiveViewScope active(view);
  list.drawMe(*context, PVDrawOptions{}, Rect(0, 0, 20, 20));
  EXPECT_EQ(guide->draws, 1);

  near->setSelected(true);
  list.drawMe(*context, PVDrawOptions{.selectedOnly = true}, hugeRect());
  // near is drawn in the three calls, guide in the second alone. far lies inside the huge
  // rectangle but is not selected.
  EXPECT_EQ(near->draws, 3);
  EXPECT_EQ(far->draws, 0);
  EXPECT_EQ(guide->draws, 1);
}

TEST(PVDisplayListTest, PostScriptAndGuideRectanglesSkipHiddenGuidelines)
{
  PVDisplayList list;
  auto plain = CountingGraphic::make(Rect(0, 0, 10, 10));
  plain->name = "plain";
  auto guide = CountingGraphic::make(Rect(0, 0, 10, 10));
  guide->name = "guide";
  guide->setIsGuideline(true);
  auto selected = CountingGraphic::make(Rect(0, 0, 10, 10));
  selected->name = "selected";
  selected->setSelected(true);
  for (const auto& g : {plain, guide, selected}) {
    g->setVisible(true);
    list.addGraphic(g);
  }

  PVPSStream out;
  PVPSContext context;
  context.fp = &out;
  list.psDrawMe(context);
  EXPECT_EQ(out.text(), "plain\nselected\n");
  context.selectionOnly = true;
  list.psDrawMe(context);
  // The stream keeps the earlier text, so the second pass adds one more line, for the selected
  // graphic.
  EXPECT_EQ(out.text(), "plain\nselected\nselected\n");

  std::vector<PVAlignmentGuideRect> rects(5);
  EXPECT_EQ(list.setAlignmentGuidesRects(rects, hugeRect(), 1), 3u);
  ElementCount count;
  list.countElements(count);
  EXPECT_EQ(count.numPaths, 3);
}

TEST(PVDisplayListTest, TextPickAnswersTheTopmostTextNearTheList)
{
  InstalledHub hub;
  PVDisplayList list;
  auto lower = CountingGraphic::make(Rect(0, 0, 10, 10), "PVTextGroupGraphic");
  auto upper = CountingGraphic::make(Rect(5, 5, 10, 10), "PVTextGroupGraphic");
  list.addGraphic(lower);
  list.addGraphic(upper);
  // (7, 7) lies in both boxes and the later-added one wins; (2, 2) lies in the lower alone.
  EXPECT_EQ(list.isPointInTextRectangle({7, 7}), upper);
  EXPECT_EQ(list.isPointInTextRectangle({2, 2}), lower);
  EXPECT_EQ(list.isPointInTextRectangle({100, 100}), nullptr);
}

TEST(PVDisplayListTest, SizeLimitedDragImageShrinksByAWholeFactor)
{
  InstalledHub hub(72);
  FakeListView view;
  PVDisplayList list;
  auto graphic = CountingGraphic::make(Rect(0, 0, 2000, 1000));
  graphic->setSelected(true);
  list.addGraphic(graphic);

  std::optional<PVListDragImage> limited = list.screenResImageForSelectionInView(view, PVDrawOptions{}, true);
  ASSERT_TRUE(limited);
  // The image carries a margin of 5 percent on each side: 2000 by 1000 becomes 2200 by 1100,
  // offset by 100 and 50. Divided by the whole factor 3 that is 733.33 by 366.67; the offset stays
  // in undivided units.
  EXPECT_EQ(limited->imageScale, 3);
  EXPECT_NEAR(limited->image.size().width, 733.33, 0.01);
  EXPECT_NEAR(limited->image.size().height, 366.67, 0.01);
  EXPECT_EQ(limited->marginOffset, (platform::Point{100, 50}));
  EXPECT_EQ(graphic->draws, 1);
  EXPECT_TRUE(graphic->isSelected());  // cleared for the drawing only

  std::optional<PVListDragImage> full = list.screenResImageForSelectionInView(view, PVDrawOptions{});
  ASSERT_TRUE(full);
  EXPECT_EQ(full->imageScale, 1);
  EXPECT_NEAR(full->image.size().width, 2200, 1e-9);

  graphic->setLocked(true);
  // A locked graphic is left out of the picture even when selected, so the count stays 2, yet an
  // image is still returned.
  ASSERT_TRUE(list.screenResImageForSelectionInView(view, PVDrawOptions{}, false));
  EXPECT_EQ(graphic->draws, 2);

  PVDisplayList empty;
  EXPECT_FALSE(empty.screenResImageForSelectionInView(view, PVDrawOptions{}));
}

TEST(PVDisplayListTest, FixedSizeImageFitsTheListIntoThePixels)
{
  InstalledHub hub;
  PVDisplayList list;
  auto graphic = CountingGraphic::make(Rect(100, 100, 40, 20));
  graphic->setVisible(true);
  graphic->setFill(Color::deviceRGB(1, 0, 0));
  list.addGraphic(graphic);

  std::optional<platform::Image> image = list.imageOfListAtFixedSize(
      {20, 20}, 1, Color::deviceRGB(0, 0, 1), false, true, PVDrawOptions{.suppressShadows = true}, std::nullopt, true,
      platform::ColorSpace::deviceRGB());
  ASSERT_TRUE(image);
  const platform::Bitmap* bitmap = image->firstBitmap();
  ASSERT_NE(bitmap, nullptr);
  EXPECT_EQ(bitmap->pixelsWide(), 20);
  // Fitted by width and centred: red across the middle rows, blue above and below.
  const auto sample = [&](int x, int y, int channel) {
    return bitmap->row(y)[x * bitmap->samplesPerPixel() + channel];
  };
  // A 40 by 20 graphic fits 20 pixels at a scale of at most 0.5, so the red band is no more than
  // 10 rows high and rows 1 and 18 show the background.
  EXPECT_EQ(sample(10, 10, 0), 255);
  EXPECT_EQ(sample(10, 10, 2), 0);
  EXPECT_EQ(sample(10, 1, 2), 255);
  EXPECT_EQ(sample(10, 18, 2), 255);

  EXPECT_FALSE(list.imageOfListAtFixedSize({0, 20}, 1, std::nullopt, false, true,
                                           PVDrawOptions{.suppressShadows = true}, std::nullopt, true,
                                           platform::ColorSpace::deviceRGB()));
}

TEST(PVDisplayListTest, MakingAnImageLeavesTheProcessDrawingSwitchesAsAWriterSetThem)
{
  InstalledHub hub;
  PVDisplayList list;
  auto graphic = CountingGraphic::make(Rect(0, 0, 10, 10));
  graphic->setVisible(true);
  list.addGraphic(graphic);

  // An export under way has switched shadows off; a thumbnail made meanwhile
  // draws with shadows of its own choosing and must not switch them back on.
  PVDrawingContext::setSuppressShadows(true);
  for (bool suppress : {false, true}) {
    ASSERT_TRUE(list.imageOfListAtFixedSize({8, 8}, 1, std::nullopt, false, true,
                                            PVDrawOptions{.suppressShadows = suppress}, std::nullopt, true,
                                            platform::ColorSpace::deviceRGB()));
    // Shadows are chosen through the options of the one drawing. Passing false is the case that
    // would clear the shared switch if making an image wrote to it.
    EXPECT_TRUE(PVDrawingContext::suppressShadows()) << "image drawn with shadows suppressed: " << suppress;
  }
  // The switch outlives this test, so it is put back for the tests that follow.
  PVDrawingContext::resetContext();
}

TEST(PVDisplayListTest, PropertyListRoundTripsAndSkipsWhatCannotBeRead)
{
  PVDisplayList list;
  list.addGraphic(storableRect(Rect(0, 0, 10, 10)));
  list.addGraphic(storableRect(Rect(20, 0, 5, 5)));
  PVContextInfo context;
  platform::PlistDictionary dict = list.propertyListRepresentation(context);
  EXPECT_EQ(dict.integer("k011"), 2);

  std::unique_ptr<PVDisplayList> read = PVDisplayList::loadDisplayListFromPropertyListRepresentation(dict, context);
  EXPECT_EQ(read->count(), 2);
  EXPECT_EQ(read->bbox(), Rect(0, 0, 25, 10));
  EXPECT_EQ(read->graphics()[0]->owner(), read.get());
  // Writing the list that was read must give the same dictionary, so a save after a load changes
  // nothing.
  EXPECT_EQ(read->propertyListRepresentation(context), dict);
  EXPECT_TRUE(context.problems.empty());

  // An unknown kind and a count beyond the entries: what is there is read.
  platform::PlistArray* entries = dict["k010"].asArray();
  (*entries)[0].asDictionary()->insert_or_assign("k012", "NoSuchGraphic");
  dict["k011"] = 5;
  read = PVDisplayList::loadDisplayListFromPropertyListRepresentation(dict, context);
  EXPECT_EQ(read->count(), 1);
  // One problem is for the unreadable entry and one for the count of 5 against 2 entries; the
  // second rectangle still loads.
  EXPECT_EQ(context.problems.size(), 2u);

  // An empty dictionary gives an empty list, not null.
  EXPECT_EQ(PVDisplayList::loadDisplayListFromPropertyListRepresentation({}, context)->count(), 0);
}

}  // namespace
