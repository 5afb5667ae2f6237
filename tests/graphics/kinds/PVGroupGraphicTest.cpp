/*
 * Checks groups, which own other graphics and pass work down to them: selection, drawing,
 * PostScript, property lists, copying and colour use. Results come back up as unions of member
 * boxes, flattened paths and counts, and a member's change is reported through its group to the
 * owner above. Each case begins with a PathHub, which is declared before the graphics and so
 * outlives the case's own pointers to them. Drawing is checked through a log of paint calls, and
 * PostScript through the text written to a stream.
 */
#include "graphics/kinds/PVGroupGraphic.h"

#include "graphics/kinds/PVGraphicClassLoader.h"
#include "graphics/services/PVPSContext.h"

#include "geometry/PVPSStream.h"
#include "geometry/VectorFunctions.h"

#include "graphics/fixtures/GraphicFixtures.h"
#include "graphics/fixtures/PathGraphicFixtures.h"

#include <gtest/gtest.h>

namespace {

using platform::BezierPath;
using platform::Rect;
using Kind = PaintLog::Kind;

std::shared_ptr<PVPathGraphic> box(const Rect& rect, const platform::Color& fill = rgb(1, 0, 0))
{
  return PVPathGraphic::make(filledRect(rect, fill));
}

// Members go in through addGraphics, so they have the group as owner and its box is up to date
// before a case starts.
std::shared_ptr<PVGroupGraphic> groupOf(const std::vector<std::shared_ptr<PVGraphic>>& members)
{
  auto group = PVGroupGraphic::make();
  group->addGraphics(members);
  return group;
}

std::size_t count(const std::string& text, const std::string& part)
{
  std::size_t n = 0;
  // The search resumes one character after each hit, so overlapping matches would count as well.
  for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
    ++n;
  return n;
}

// --- Members and boxes -------------------------------------------------------------------

TEST(PVGroupGraphic, AnEmptyGroupHasNothing)
{
  PathHub hub;
  auto group = PVGroupGraphic::make();
  EXPECT_TRUE(group->isGroup());
  EXPECT_EQ(group->bbox(), Rect());
  EXPECT_EQ(group->totalBbox(), Rect());
  EXPECT_EQ(group->primitiveCount(), 0);
  // No members means a null path, not an empty one, so callers must check before using it.
  EXPECT_EQ(group->getPath(), nullptr);
  EXPECT_EQ(group->removeLastGraphic(), nullptr);
  PVPSStream stream;
  PVPSContext context;
  context.fp = &stream;
  // An empty group writes nothing at all, not even its begin and end markers, so it takes no slot
  // in the array around it.
  group->psDrawMe(context);
  EXPECT_EQ(stream.text(), "");
}

TEST(PVGroupGraphic, BoxesAreUnionsOfTheMembersGrownForTheGroupsShadow)
{
  PathHub hub;
  auto a = box({0, 0, 10, 10});
  auto b = box({20, 5, 10, 10});
  auto group = groupOf({a, b});
  // The boxes span 0..10 and 20..30 across and 0..10 and 5..15 up, which makes 30 by 15.
  EXPECT_EQ(group->bbox(), Rect(0, 0, 30, 15));
  EXPECT_EQ(a->owner(), group.get());

  // A removed member must forget its owner, and the group's box has to shrink at once.
  group->removeGraphic(*b);
  EXPECT_EQ(b->owner(), nullptr);
  EXPECT_EQ(group->bbox(), Rect(0, 0, 10, 10));

  // Only the total box takes in the shadow: offset 4 plus blur 1 takes each far edge from 10 to
  // 15.
  group->setShadow(platform::Shadow{{4, 4}, 1, platform::Color::black()});
  EXPECT_EQ(group->bbox(), a->bbox());
  EXPECT_EQ(group->totalBbox(), Rect(0, 0, 15, 15));

  // A member's change reaches the group and its owner.
  TestOwner layer;
  auto outer = groupOf({group});
  layer.addGraphic(outer);
  // The report climbs from a through two groups and must arrive at the layer once.
  a->setMaxLineWidth(3);
  EXPECT_EQ(layer.bboxDirtyCalls, 1);
  a->xformMe(platform::AffineTransform::translation(100, 0), kXformMove);
  // A move by zero changes no geometry, so the outer box can start at 100 only if it is worked out
  // afresh from the members.
  outer->xformMe(platform::AffineTransform::translation(0, 0), kXformMove);
  EXPECT_EQ(outer->bbox().minX(), 100);
}

TEST(PVGroupGraphic, SelectionAndTransfersFollowTheGroup)
{
  PathHub hub;
  auto a = box({0, 0, 10, 10});
  auto b = box({20, 0, 10, 10});
  auto group = groupOf({a, b});
  group->setSelected(true);
  EXPECT_TRUE(a->isSelected());
  EXPECT_TRUE(b->isSelected());

  auto unselected = PVGroupGraphic::make();
  // One member is deselected so that the transfer starts with mixed states. An unselected target
  // leaves both as they were, while the selected target further down selects what it receives.
  a->setSelected(false);
  // The members change owner and keep their order, and the source is left empty, so a graphic
  // never sits in two groups.
  group->transferChildernToGroup(*unselected);
  EXPECT_TRUE(group->graphics().empty());
  ASSERT_EQ(unselected->graphics().size(), 2u);
  EXPECT_EQ(unselected->graphics()[0], a);
  EXPECT_EQ(a->owner(), unselected.get());
  EXPECT_FALSE(a->isSelected());
  EXPECT_TRUE(b->isSelected());

  auto selected = PVGroupGraphic::make();
  selected->setSelected(true);
  unselected->transferChildernToGroup(*selected);
  EXPECT_TRUE(a->isSelected());
}

TEST(PVGroupGraphic, FlatteningReachesTheLeavesInOrder)
{
  PathHub hub;
  auto a = box({0, 0, 1, 1});
  auto b = box({1, 0, 1, 1});
  auto c = box({2, 0, 1, 1});
  // The inner group itself is not in the flat list or the count; only its two boxes are.
  auto group = groupOf({a, groupOf({b, c})});
  EXPECT_EQ(group->flatChildrenList(), (std::vector<std::shared_ptr<PVGraphic>>{a, b, c}));
  EXPECT_EQ(group->primitiveCount(), 3);
  ASSERT_NE(group->getPath(), nullptr);
  EXPECT_EQ(group->getPath()->elementCount(), 15);  // three closed rectangles of five elements
}

// --- Drawing -------------------------------------------------------------------------------

TEST(PVGroupGraphicDrawing, OnlyTheGroupsOwnEffectsOpenALayer)
{
  PathHub hub;
  struct Case {
    const char* name;
    double alpha;
    std::int32_t blendMode;
    bool shadow;
    bool layer;
  };
  const Case cases[] = {
      {"plain", 1, 0, false, false},
      {"alpha", 0.5, 0, false, true},
      {"blend mode", 1, 2, false, true},
      {"shadow", 1, 0, true, true},
  };
  for (const Case& c : cases) {
    // The boxes overlap between 5 and 10. Painting each at half opacity would let one show through
    // the other there, which is why the group's alpha needs a layer. Each case gets a new group so
    // that effects do not carry over.
    auto group = groupOf({box({0, 0, 10, 10}), box({5, 5, 10, 10})});
    group->setAlpha(c.alpha);
    group->setBlendMode(c.blendMode);
    if (c.shadow)
      group->setShadow(platform::Shadow{{2, 2}, 1, platform::Color::black()});
    PaintLog log;
    group->drawMe(log, PVDrawOptions{}, hugeRect());
    const std::vector<PaintLog::Paint> fills = log.of(Kind::Fill);
    ASSERT_EQ(fills.size(), 2u) << c.name;
    // One layer for the whole group, not one for each member.
    EXPECT_EQ(log.of(Kind::BeginLayer).size(), c.layer ? 1u : 0u) << c.name;
    // Inside a layer the members paint at full opacity; the layer takes the alpha.
    for (const PaintLog::Paint& fill : fills)
      EXPECT_EQ(fill.alpha, 1) << c.name;
  }
}

TEST(PVGroupGraphicDrawing, AShadowedGroupDrawsTheMembersOutsideTheAreaThatCastShadowIntoIt)
{
  PathHub hub;
  struct Case {
    const char* name;
    bool shadow;
    bool suppressShadows;
    std::size_t fills;
  };
  // The area holds the first box and the second box's shadow, not the box.
  const Case cases[] = {
      {"shadow", true, false, 2},
      {"no shadow", false, false, 1},
      {"shadows suppressed", true, true, 1},
  };
  for (const Case& c : cases) {
    auto group = groupOf({box({0, 0, 10, 10}), box({20, 0, 10, 10})});
    if (c.shadow)
      group->setShadow(platform::Shadow{{-8, 0}, 1, platform::Color::black()});
    PaintLog log;
    // The second box, at 20..30, misses an area that ends at 16. Its shadow moves 8 to the left
    // and spreads by 1, covering 11..23, so it reaches into the area and the box has to be drawn
    // to cast it. With no shadow, or shadows suppressed, the box can be skipped.
    group->drawMe(log, PVDrawOptions{.suppressShadows = c.suppressShadows}, Rect{0, 0, 16, 10});
    EXPECT_EQ(log.of(Kind::Fill).size(), c.fills) << c.name;
  }
}

TEST(PVGroupGraphicDrawing, OnlyATopLevelGroupOutlinesItsBox)
{
  PathHub hub;
  auto inner = groupOf({box({0, 0, 10, 10}), box({5, 5, 10, 10})});
  auto outer = groupOf({inner, box({20, 0, 10, 10})});
  TestOwner layer;
  // A plain owner above makes outer the top level; inner has a group above it and so gets no
  // outline.
  layer.addGraphic(outer);

  // Strokes are told apart by their bounds. Each group's box is larger than any of its members',
  // so a member's outline is not mistaken for the group's.
  const auto outlines = [](PVGroupGraphic& group) {
    PaintLog log;
    group.selectedDrawMe(log, PVDrawOptions{}, hugeRect());
    std::size_t boxes = 0;
    for (const PaintLog::Paint& stroke : log.of(Kind::Stroke))
      boxes += stroke.pathBounds == group.totalBbox();
    return boxes;
  };
  EXPECT_EQ(outlines(*outer), 2u);  // white line and black dashes
  EXPECT_EQ(outlines(*inner), 0u);

  PaintLog log;
  outer->selectedDrawMe(log, PVDrawOptions{}, hugeRect());
  // Each of the three paths is stroked twice, making six, and the outer box adds two. The inner
  // group adds none.
  EXPECT_EQ(log.of(Kind::Stroke).size(), 8u);  // three paths and the box
}

// --- PostScript ------------------------------------------------------------------------------

TEST(PVGroupGraphicPostScript, NestedGroupsWriteAnArrayInsideTheirOwnersArray)
{
  PathHub hub;
  auto outer = groupOf({box({0, 0, 10, 10}), groupOf({box({20, 0, 5, 5}), box({30, 0, 5, 5})})});
  PVPSStream stream;
  PVPSContext context;
  context.fp = &stream;
  context.documentColorSpace = platform::ColorSpace::genericRGB();
  context.currentObjectArray = "displayArray";
  // Starting at slot 4 of an array that already exists shows that the group continues the caller's
  // numbering.
  context.currentObjectCounter = 4;
  outer->psDrawMe(context);
  const std::string& text = stream.text();

  // Searching backwards from position 0 makes this a test of how the text starts. The array has
  // two slots because a nested group counts as one member.
  EXPECT_EQ(text.rfind("%%PellBeginGroup\narrayDict begin\n/displayArray0  2 array def\n", 0), 0u) << text;
  EXPECT_EQ(count(text, "%%PellBeginGroup\n"), 2u);
  EXPECT_EQ(count(text, "%%PellEndGroup\n"), 2u);
  EXPECT_NE(text.find("/displayArray1  2 array def\n"), std::string::npos);
  // Members go into their group's array; the inner group's procedure into the outer one's.
  EXPECT_NE(text.find("displayArray0 0 /PROC0 put\n"), std::string::npos);
  // Arrays are numbered as groups open, so outer has 0 and inner 1. Procedures are numbered as
  // they are written: the first box is 0, the inner boxes 1 and 2, the inner group 3 and the outer
  // group 4, since a group's own procedure follows its members'.
  EXPECT_NE(text.find("displayArray1 0 /PROC1 put\n"), std::string::npos);
  EXPECT_NE(text.find("displayArray1 1 /PROC2 put\n"), std::string::npos);
  EXPECT_NE(text.find("objDict begin\n/PROC3 {\ndisplayArray1 { cvx exec } forall\n} bind def\nend\n"
                      "displayArray0 1 /PROC3 put\nend\n%%PellEndGroup\n"),
            std::string::npos)
      << text;
  const std::string ending = "objDict begin\n/PROC4 {\ndisplayArray0 { cvx exec } forall\n} bind def\nend\n"
                             "displayArray 4 /PROC4 put\nend\n%%PellEndGroup\n";
  EXPECT_EQ(text.substr(text.size() - ending.size()), ending);
  // The group switches the context to its own array while it writes members, so it must put the
  // caller's name back and move the caller's counter on by one, from 4 to 5.
  EXPECT_EQ(context.currentObjectArray, "displayArray");
  EXPECT_EQ(context.currentObjectCounter, 5);
  EXPECT_EQ(context.objectIndex, 5);
  EXPECT_EQ(context.arrayIndex, 2);

  ElementCount elements;
  outer->countElements(elements);
  EXPECT_EQ(elements.numGroups, 2);
  // Three paths and two groups, the same five as the procedures written above.
  EXPECT_EQ(elements.numObjects, 5);
  EXPECT_EQ(elements.numPaths, 3);
}

// --- Property list ------------------------------------------------------------------------------

TEST(PVGroupGraphicPropertyList, GroupsOfPathsAndGroupsReadBackIdentically)
{
  PathHub hub;
  auto line = PVPathGraphic::make(strokedLine({{0, 0}, {10, 30}}, rgb(0, 0, 1), 2));
  line->setEndArrowName("Triangle");
  auto inner = groupOf({box({0, 0, 5, 5}, rgb(0, 1, 0)), line});
  inner->setAlpha(0.5);
  auto outer = groupOf({box({10, 10, 5, 5}), inner, box({20, 20, 5, 5}, rgb(0, 0, 0))});
  outer->setShadow(platform::Shadow{{3, -3}, 2, rgb(0, 0, 0, 0.5)});
  outer->setBlendMode(1);

  PVContextInfo writing;
  const platform::PlistDictionary dict = outer->propertyListRepresentation(writing);
  // Only direct members are counted: two boxes and the inner group.
  EXPECT_EQ(*dict.integer("k025"), 3);
  // The arrow belongs to a line inside the inner group, so the one context has to be handed down
  // through the nesting.
  EXPECT_TRUE(writing.arrowNamesSet.contains("Triangle"));

  PVContextInfo reading = hub.readingContext();
  std::shared_ptr<PVGraphic> read = PVGraphicClassLoader::loadGraphic(dict, reading);
  ASSERT_NE(read, nullptr);
  EXPECT_TRUE(reading.problems.empty());
  PVContextInfo again;
  // Writing the graphic out again and comparing dictionaries covers the stored values at each
  // level without naming them one by one.
  EXPECT_EQ(read->propertyListRepresentation(again), dict);
  EXPECT_EQ(read->bbox(), outer->bbox());
  EXPECT_EQ(read->totalBbox(), outer->totalBbox());
  const auto& members = std::static_pointer_cast<PVGroupGraphic>(read)->graphics();
  ASSERT_EQ(members.size(), 3u);
  EXPECT_TRUE(members[1]->isGroupGraphic());
  // Reading must set the owner as well, or walks up from a member would stop short.
  EXPECT_EQ(members[1]->owner()->ownerAsGraphic(), read.get());
}

TEST(PVGroupGraphicPropertyList, TheMemberCountIsBoundedByTheMembersPresent)
{
  PathHub hub;
  auto a = box({0, 0, 5, 5});
  auto group = groupOf({a, box({10, 0, 5, 5})});
  PVContextInfo writing;
  platform::PlistDictionary dict = group->propertyListRepresentation(writing);

  dict["k025"] = std::int64_t{1};  // fewer named than stored: the first ones
  PVContextInfo reading = hub.readingContext();
  auto read = std::static_pointer_cast<PVGroupGraphic>(PVGraphicClassLoader::loadGraphic(dict, reading));
  // The first member is kept and the second ignored; the box is that of the first alone.
  EXPECT_EQ(read->graphics().size(), 1u);
  EXPECT_EQ(read->bbox(), a->bbox());

  // A count far above the two members present must not be believed. Both are still loaded, and one
  // problem is recorded.
  dict["k025"] = std::int64_t{1} << 40;
  PVContextInfo tooMany = hub.readingContext();
  read = std::static_pointer_cast<PVGroupGraphic>(PVGraphicClassLoader::loadGraphic(dict, tooMany));
  EXPECT_EQ(read->graphics().size(), 2u);
  EXPECT_EQ(tooMany.problems.size(), 1u);
}

TEST(PVGroupGraphicPropertyList, DeepNestingFromAFileIsCutOff)
{
  PathHub hub;
  PVContextInfo writing;
  platform::PlistDictionary dict = box({0, 0, 1, 1})->propertyListRepresentation(writing);
  const platform::PlistDictionary emptyGroup = PVGroupGraphic::make()->propertyListRepresentation(writing);
  // Builds from the inside out: each pass wraps the dictionary so far as the single member of a
  // new group. Moving dict empties it, so it is assigned again before the next pass.
  for (int level = 0; level < 250; ++level) {
    platform::PlistDictionary outer = emptyGroup;
    outer["k025"] = std::int64_t{1};
    outer["k026"] = platform::PlistArray{platform::PlistValue(std::move(dict))};
    dict = std::move(outer);
  }
  PVContextInfo reading = hub.readingContext();
  EXPECT_NE(PVGraphicClassLoader::loadGraphic(dict, reading), nullptr);
  // The outer part is still returned, and the cut is reported once, not for each level below it.
  EXPECT_EQ(reading.problems.size(), 1u);
}

// --- Copies, colorways, resources -------------------------------------------------------------------

TEST(PVGroupGraphicCopy, ACopyKeepsTheGroupsColourKindAndItsShadowColour)
{
  PathHub hub;
  auto group = groupOf({box({0, 0, 5, 5}), groupOf({box({10, 0, 5, 5})})});
  group->setShadow(platform::Shadow{{2, 2}, 1, rgb(0, 0, 1)});
  group->setAlpha(0.5);
  group->setBlendMode(4);
  const std::shared_ptr<PVColor> shadowColor = group->shadow()->pvShadowColor().pvColor();
  ASSERT_NE(shadowColor, nullptr);

  auto copy = std::static_pointer_cast<PVGroupGraphic>(group->copyMe());
  // The copy's shadow uses the same table colour, not a duplicate of it, while the members are new
  // graphics owned by the copy.
  EXPECT_EQ(copy->shadow()->pvShadowColor().pvColor(), shadowColor);
  EXPECT_EQ(copy->alpha(), 0.5);
  EXPECT_EQ(copy->blendMode(), 4);
  ASSERT_EQ(copy->graphics().size(), 2u);
  EXPECT_NE(copy->graphics()[0], group->graphics()[0]);
  EXPECT_EQ(copy->graphics()[0]->owner(), copy.get());
  EXPECT_EQ(copy->totalBbox(), group->totalBbox());

  // Converting converts the group's own shadow with its members.
  group->convertToNonColorway();
  EXPECT_TRUE(group->isNonColorway());
  EXPECT_TRUE(group->shadow()->isNonColorway());
  // A shadow outside the colorways has no table colour, so this is null and must not be followed.
  EXPECT_EQ(group->shadow()->pvShadowColor().pvColor(), nullptr);
  EXPECT_TRUE(group->graphics()[1]->isNonColorway());
  EXPECT_TRUE(std::static_pointer_cast<PVGroupGraphic>(group->graphics()[1])->graphics()[0]->isNonColorway());

  auto plainCopy = group->copyMe();
  EXPECT_TRUE(plainCopy->isNonColorway());
  EXPECT_TRUE(plainCopy->shadow()->isNonColorway());

  // Converting back gives the shadow a colour owned by the table passed in.
  group->convertToColorwayWithColorwayManager(*hub.table);
  EXPECT_FALSE(group->shadow()->isNonColorway());
  EXPECT_EQ(group->shadow()->pvShadowColor().pvColor()->owner(), hub.table.get());
}

TEST(PVGroupGraphic, ReleasingResourcesLetsEveryMembersColoursGo)
{
  PathHub hub;
  auto group = groupOf({box({0, 0, 5, 5}, rgb(0, 1, 0)), groupOf({box({10, 0, 5, 5}, rgb(0, 1, 0))})});
  group->setShadow(platform::Shadow{{2, 2}, 1, rgb(0, 1, 0)});
  // The lookup finds the entry already there and does not count as a use. The three are the two
  // boxes, one of them nested, and the group's shadow.
  const std::shared_ptr<PVColor> green = hub.table->pvColorForNSColor(rgb(0, 1, 0));
  EXPECT_EQ(green->numRefs(), 3);
  group->releaseResources();
  EXPECT_EQ(green->numRefs(), 0);
  // The count rising on this same object shows that the group takes up its old colour again and
  // not a new entry.
  group->reacquireResources();
  EXPECT_EQ(green->numRefs(), 3);
}

}  // namespace
