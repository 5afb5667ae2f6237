/*
 * Checks the base behaviour of graphics through small test rectangles and a test group: flag bits,
 * serial numbers, boxes, clips, transforms and what deleting does. A graphic takes its serial
 * numbers from the registry that is current in the hub when it is made, so hub and registry are
 * set up before the graphics that need them. The deletion cases share a fixture with one registry,
 * one colour table and one owner, and follow a graphic through all three as it leaves and returns.
 * Boxes are cached, so several cases call resetBounds or plant a box before they look.
 */
#include "graphics/kinds/PVGraphic.h"

#include "graphics/display/PVDisplayList.h"
#include "graphics/fixtures/ColorTableFixtures.h"
#include "graphics/fixtures/GraphicFixtures.h"
#include "graphics/fixtures/HubFixtures.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

const platform::Color kRed = platform::Color::deviceRGB(1, 0, 0);
const platform::Color kBlue = platform::Color::deviceRGB(0, 0, 1);

// Compares origin and size separately, so the far edges may differ by up to twice the tolerance.
void expectRectNear(const platform::Rect& actual, const platform::Rect& expected, double tolerance)
{
  EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
  EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
  EXPECT_NEAR(actual.width(), expected.width(), tolerance);
  EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

// --- Flags ---------------------------------------------------------------------

TEST(PVGraphicFlags, EachFieldHasItsBitFromTheLowEnd)
{
  struct Case {
    int bit;
    bool (flagStruct::*get)() const;
  };
  const Case cases[] = {
      {14, &flagStruct::hasEditableSpline}, {15, &flagStruct::hasSpecialFill}, {16, &flagStruct::hasShadow},
      {17, &flagStruct::ownerIsTextGroup},  {18, &flagStruct::locked},         {19, &flagStruct::softEdges},
      {20, &flagStruct::isNonColorway},     {21, &flagStruct::isGuideline},    {22, &flagStruct::isPath},
      {23, &flagStruct::smoothed},          {24, &flagStruct::isGroup},        {25, &flagStruct::closed},
      {26, &flagStruct::hasClips},          {27, &flagStruct::notUsed},        {28, &flagStruct::visible},
      {29, &flagStruct::selected},          {30, &flagStruct::stroked},        {31, &flagStruct::filled},
  };
  // A bit set alone exposes a getter that reads the wrong bit; a word with only that bit clear
  // exposes one that also reads a neighbour. Padding must stay 0 throughout, since these fields
  // start at bit 14.
  for (const Case& c : cases) {
    flagStruct flags{1u << c.bit};
    EXPECT_TRUE((flags.*c.get)()) << "bit " << c.bit;
    EXPECT_EQ(flags.padding(), 0u);
    flags.word = ~(1u << c.bit);
    EXPECT_FALSE((flags.*c.get)()) << "bit " << c.bit;
  }
  // 0x3fff is bits 0 to 13, the fourteen bits below the first named field.
  EXPECT_EQ(flagStruct{0x3fffu}.padding(), 0x3fffu);
}

TEST(PVGraphic, StartsVisibleWithNothingElseSet)
{
  InstalledHub hub;
  auto graphic = TestRectGraphic::make({0, 0, 10, 10});
  // Comparing the whole word makes a stray default in any other field fail too.
  EXPECT_EQ(graphic->flags().word, flagStruct::kVisible);
  EXPECT_EQ(graphic->blendMode(), 0);
  EXPECT_EQ(graphic->alpha(), 1);
  // -1 means the graphic is not waiting to be put back; 0 could not say so, being a real place in
  // a list.
  EXPECT_EQ(graphic->oldPositionInList(), -1);
  EXPECT_EQ(graphic->clips(), nullptr);
}

// --- Serial numbers --------------------------------------------------------------

TEST(PVGraphic, ObjectIDColorsAreTheLow24BitsOfTheSerialNumbers)
{
  InstalledHub hub;
  auto registry = std::make_shared<PVObjectSerialNumRegistry>();
  // This has to come before the graphic is made, because numbers are given out at creation.
  hub.hub().setCurrentSerialNumRegistry(registry);
  auto first = TestRectGraphic::make({0, 0, 1, 1});
  // One graphic takes two numbers in a row, the stroke's first and then the fill's.
  EXPECT_EQ(first->strokeSerialNum(), 1u);
  EXPECT_EQ(first->fillSerialNum(), 2u);
  EXPECT_EQ(first->strokeObjectIDColor(), platform::Color::deviceRGB(0, 0, 1 / 255.0));
  EXPECT_EQ(first->fillObjectIDColor(), platform::Color::deviceRGB(0, 0, 2 / 255.0));
  EXPECT_EQ(registry->graphicForSerialNumber(1), first);

  // 65536 is 0x010000, so only the red byte is 1. In 0x1234567 the leading 1 lies above bit 23 and
  // is dropped, leaving 0x23, 0x45 and 0x67 for red, green and blue.
  EXPECT_EQ(PVGraphic::objectIDColorForSerialNumber(65536), platform::Color::deviceRGB(1 / 255.0, 0, 0));
  EXPECT_EQ(PVGraphic::objectIDColorForSerialNumber(0x1234567),
            platform::Color::deviceRGB(0x23 / 255.0, 0x45 / 255.0, 0x67 / 255.0));

  // Without a registry a graphic still gets made, but both its numbers are 0, which maps to black.
  // A registry starts at 1, so 0 stays free for this.
  hub.hub().setCurrentSerialNumRegistry(nullptr);
  auto unnumbered = TestRectGraphic::make({0, 0, 1, 1});
  EXPECT_EQ(unnumbered->strokeSerialNum(), 0u);
  EXPECT_EQ(unnumbered->fillObjectIDColor(), platform::Color::deviceRGB(0, 0, 0));
}

// --- Bounds --------------------------------------------------------------------------

TEST(PVGraphic, TotalBoxCoversTheShadowOffsetAndBlur)
{
  InstalledHub hub;
  struct Case {
    platform::Size offset;
    double blur;
    platform::Rect expected;
  };
  // On each axis the box grows on one side only, by the offset's size plus the blur. For offset
  // (3, -4) and blur 2, x runs from 0 to 10 + 3 + 2 = 15 and y from -4 - 2 = -6 to 10, giving 15
  // by 16. A zero offset counts as the low side.
  const Case cases[] = {
      {{3, -4}, 2, {0, -6, 15, 16}},
      {{0, 0}, 2, {-2, -2, 12, 12}},  // grows left and down only
      {{-1, 5}, 0, {-1, 0, 11, 15}},
  };
  auto graphic = TestRectGraphic::make({0, 0, 10, 10});
  graphic->setIsNonColorway(true);
  EXPECT_EQ(graphic->totalBbox(), platform::Rect(0, 0, 10, 10));
  for (const Case& c : cases) {
    graphic->setShadow(platform::Shadow{c.offset, c.blur, kRed});
    EXPECT_EQ(graphic->totalBbox(), c.expected);
  }
  // Passing no shadow must clear the flag as well as the growth of the box.
  graphic->setShadow(std::nullopt);
  EXPECT_FALSE(graphic->hasShadow());
  EXPECT_EQ(graphic->totalBbox(), platform::Rect(0, 0, 10, 10));
}

// The rendered box against the stroke's analytic box, at both backing
// scales and on both sides of the 512-point cap on the image size.
TEST(PVGraphic, RenderedBoxMatchesTheAnalyticStrokeBox)
{
  InstalledHub hub;
  struct Case {
    platform::Rect rect;
    double lineWidth;
    double margin;  // the maximum box is the analytic box grown by this
  };
  const Case cases[] = {
      {{10.3, 20.7, 100, 50}, 4, 3},
      {{-40.25, 5.5, 7, 300}, 1.5, 0.5},
      {{0, 0, 996, 246}, 4, 0},  // a maximum box of 1000 × 250: drawn at 1/1.953125
      {{-3000, 100, 2000, 1500}, 10, 20},
  };
  for (double scale : {1.0, 2.0}) {
    for (const Case& c : cases) {
      auto graphic = TestRectGraphic::make(c.rect, c.lineWidth);
      graphic->setIsNonColorway(true);
      graphic->setStrokeColor(kRed);
      // The box takes in the line width only when the graphic is stroked, so it is recomputed
      // after the stroke colour is set.
      graphic->resetBounds();
      const platform::Rect analytic = graphic->bbox();
      const platform::Rect maximum = outsetRectCopy(analytic, c.margin);
      // How many model units one image point covers. The lower limit of 1 keeps small boxes from
      // being enlarged. The last case has a maximum box of 2050 by 1550, so f is 2050 / 512, about
      // 4, and the tolerance is about 4 units at scale 1 and 2 units at scale 2.
      const double f = std::max(1.0, std::max(maximum.width(), maximum.height()) / 512);
      const platform::Rect rendered = graphic->approximateBboxByRenderingUsingMaximumBbox(maximum, scale);
      // Within one image pixel, in model units.
      expectRectNear(rendered, analytic, f / scale);
    }
  }
}

// With no painted pixel to find, the result must have no size rather than fall back to the maximum
// box. Only the size is checked, not where the empty box lies.
TEST(PVGraphic, RenderedBoxOfAGraphicThatPaintsNothingIsEmpty)
{
  InstalledHub hub;
  auto graphic = TestRectGraphic::make({5, 5, 40, 40}, 2);  // neither stroked nor filled
  for (double scale : {1.0, 2.0}) {
    const platform::Rect rendered = graphic->approximateBboxByRenderingUsingMaximumBbox({0, 0, 50, 50}, scale);
    EXPECT_EQ(rendered.width(), 0);
    EXPECT_EQ(rendered.height(), 0);
  }
}

TEST(PVGraphic, RenderingDrawsEvenAHiddenGraphicAndRestoresItsFlags)
{
  InstalledHub hub;
  auto graphic = TestRectGraphic::make({0, 0, 30, 20});
  graphic->setIsNonColorway(true);
  graphic->setFill(kBlue);
  // Hidden and selected are both the opposite of a new graphic's state, so a drawing pass that
  // reset the flags to their defaults instead of restoring them would be noticed.
  graphic->setVisible(false);
  graphic->setSelected(true);
  const platform::Rect rendered = graphic->approximateBboxByRenderingUsingMaximumBbox({-5, -5, 40, 30}, 1);
  expectRectNear(rendered, {0, 0, 30, 20}, 1);
  EXPECT_FALSE(graphic->isVisible());
  EXPECT_TRUE(graphic->isSelected());
}

// --- Clips ---------------------------------------------------------------------------

TEST(PVGraphic, ClipPathsKeepTheFlagInStepWithTheList)
{
  InstalledHub hub;
  auto graphic = TestRectGraphic::make({0, 0, 10, 10});
  // Removing from a graphic that has no clips must do nothing, and must not leave an empty list
  // behind.
  graphic->removeLastClip();
  EXPECT_FALSE(graphic->hasClips());
  EXPECT_EQ(graphic->clips(), nullptr);

  platform::BezierPath clip = platform::BezierPath::withRect({0, 0, 5, 5});
  graphic->addClip(clip);
  graphic->addClip(platform::BezierPath::withOvalInRect({0, 0, 5, 5}));
  clip.lineTo({100, 100});  // the graphic keeps its own copy
  ASSERT_NE(graphic->clips(), nullptr);
  EXPECT_EQ(graphic->clips()->size(), 2u);
  EXPECT_EQ(graphic->clips()->front(), platform::BezierPath::withRect({0, 0, 5, 5}));
  EXPECT_TRUE(graphic->hasClips());

  // The flag may fall only with the last clip. After that clips() is null again, not an empty
  // list, so callers need to test the pointer.
  graphic->removeLastClip();
  EXPECT_TRUE(graphic->hasClips());
  graphic->removeLastClip();
  EXPECT_FALSE(graphic->hasClips());
  EXPECT_EQ(graphic->clips(), nullptr);
}

// --- Transforms ----------------------------------------------------------------------

TEST(PVGraphic, TransformTypeCodesDecideWhatScalesLineWidths)
{
  // Adding 128 asks for line widths to scale, but it counts only with base codes 1 and 5: 129 and
  // 133 do scale, while 128 and 130 to 132 do not. baseXformType takes the 128 off again, so 133
  // gives 5.
  for (int type : {0, 1, 2, 3, 4, 5, 128, 130, 131, 132})
    EXPECT_FALSE(PVGraphic::xformScalesLineWidths(type)) << type;
  EXPECT_TRUE(PVGraphic::xformScalesLineWidths(129));
  EXPECT_TRUE(PVGraphic::xformScalesLineWidths(133));
  EXPECT_EQ(PVGraphic::baseXformType(133), 5);
  EXPECT_EQ(PVGraphic::baseXformType(4), 4);
  // The factor is the square root of the determinant's size: 4 × -9 is -36, and the root of 36 is
  // 6. The sign, which only means a reflection, is dropped.
  EXPECT_DOUBLE_EQ(PVGraphic::lineWidthScaleFactor(platform::AffineTransform::scaling(4, -9)), 6);
}

TEST(PVGraphic, MoveAndReflectMapTheCachedBoxOtherCodesRecomputeIt)
{
  InstalledHub hub;
  auto graphic = TestRectGraphic::make({0, 0, 10, 10}, 2);
  // A cached box that differs from the geometry shows which way was taken.
  graphic->setBboxForTest({0, 0, 20, 20});
  graphic->xformMe(platform::AffineTransform::translation(5, 0), kXformMove);
  EXPECT_EQ(graphic->bbox(), platform::Rect(5, 0, 20, 20));
  // The planted box runs from x = 5 to 25, so its mirror image starts at -25 and keeps the width
  // of 20. The real rectangle is only 10 wide.
  graphic->xformMe(platform::AffineTransform::scaling(-1, 1), kXformReflect);
  EXPECT_EQ(graphic->bbox(), platform::Rect(-25, 0, 20, 20));

  // The real rectangle has gone from 0..10 to 5..15 and then to -15..-5, so doubling gives
  // -30..-10. Mapping the planted box instead would have given x = -50 and a width of 40. The line
  // width doubles from 2 to 4.
  graphic->xformMe(platform::AffineTransform::scaling(2, 2), kXformScale + kXformScalesLineWidths);
  EXPECT_EQ(graphic->bbox(), platform::Rect(-30, 0, 20, 20));  // not stroked: the rectangle itself
  EXPECT_EQ(graphic->maxLineWidth(), 4);
  // Without the line width code the geometry grows but the width stays at 4.
  graphic->xformMe(platform::AffineTransform::scaling(2, 2), kXformScale);
  EXPECT_EQ(graphic->maxLineWidth(), 4);
}

// --- Owners, deleting and resources --------------------------------------------------------

class DeletingGraphics : public ::testing::Test {
protected:
  // The registry and table are made current before the loop, since the graphics take their numbers
  // and colours from them. The middle graphic is red and the outer two are blue, so the counts of
  // uses start at one for red and two for blue.
  void SetUp() override
  {
    hub_.hub().setCurrentSerialNumRegistry(registry_);
    hub_.hub().setCurrentColorwayManager(table_);
    for (int i = 0; i < 3; ++i) {
      auto graphic = TestRectGraphic::make({0, 0, 10, 10}, 1);
      graphic->setStrokeColor(i == 1 ? kRed : kBlue);
      graphic->resetBounds();
      owner_.addGraphic(graphic);
    }
  }

  // Members are destroyed in reverse order, so owner_ lets its graphics go before the table, the
  // registry and the hub are released.
  InstalledHub hub_;
  std::shared_ptr<PVObjectSerialNumRegistry> registry_ = std::make_shared<PVObjectSerialNumRegistry>();
  std::shared_ptr<PVColorwayManager> table_ = std::make_shared<PVColorwayManager>();
  TestOwner owner_;
};

TEST_F(DeletingGraphics, DeleteAndUndeleteRestoreTheSamePlaceNumbersAndColours)
{
  std::shared_ptr<PVGraphic> deleted = owner_.graphics[1];  // as an undo entry keeps it
  const std::uint32_t stroke = deleted->strokeSerialNum();
  // Held here because the table drops a colour once its count reaches 0, and the case must still
  // look at that same colour afterwards.
  const std::shared_ptr<PVColor> red = deleted->pvStrokeColor()->pvColor();
  ASSERT_TRUE(red);
  EXPECT_EQ(red->numRefs(), 1);

  deleted->deleteMe();
  EXPECT_EQ(owner_.graphics.size(), 2u);
  // The graphic keeps its owner and its old index after leaving, because undeleteMe takes no
  // arguments and has nothing else to find the place by.
  EXPECT_EQ(deleted->owner(), &owner_);
  EXPECT_EQ(deleted->oldPositionInList(), 1);
  EXPECT_EQ(registry_->graphicForSerialNumber(stroke), nullptr);
  EXPECT_EQ(red->numRefs(), 0);
  EXPECT_EQ(table_->indexForPVColor(*red), PVColorwayManager::kNotFound);

  // The old numbers are registered again instead of new ones being drawn, and the colour returns
  // to the table as the same object.
  deleted->undeleteMe();
  EXPECT_EQ(owner_.graphics[1], deleted);
  EXPECT_EQ(deleted->oldPositionInList(), -1);
  EXPECT_EQ(deleted->strokeSerialNum(), stroke);
  EXPECT_EQ(registry_->graphicForSerialNumber(stroke), deleted);
  EXPECT_EQ(red->numRefs(), 1);
  EXPECT_NE(table_->indexForPVColor(*red), PVColorwayManager::kNotFound);
}

TEST_F(DeletingGraphics, GraphicsDeletedTogetherLeaveEachOwnerAndComeBackInPlace)
{
  // A display list takes its share out in one pass, the plain owner one by one.
  PVDisplayList list;
  std::vector<std::shared_ptr<PVGraphic>> listed;
  for (int i = 0; i < 5; ++i) {
    auto graphic = TestRectGraphic::make({10.0 * i, 0, 5, 5}, 1);
    graphic->setStrokeColor(kRed);
    graphic->resetBounds();
    list.addGraphic(graphic);
    listed.push_back(graphic);
  }
  const std::vector<std::shared_ptr<PVGraphic>> owned = owner_.graphics;
  const std::shared_ptr<PVColor> red = listed[0]->pvStrokeColor()->pvColor();
  // Equal colours share one entry, so the five listed graphics and the fixture's middle one all
  // count here. Three of the five are deleted below; the two deleted from owner_ are blue and
  // leave this count alone.
  const std::int64_t redRefs = red->numRefs();
  // Out of painting order, mixing the owners.
  const std::vector<std::shared_ptr<PVGraphic>> deleting{listed[3], owned[2], listed[0], owned[0], listed[4]};

  PVGraphic::deleteGraphics(deleting);
  EXPECT_EQ(list.graphics(), (std::vector<std::shared_ptr<PVGraphic>>{listed[1], listed[2]}));
  EXPECT_EQ(owner_.graphics, std::vector<std::shared_ptr<PVGraphic>>{owned[1]});
  EXPECT_EQ(list.bbox(), platform::unionRect(listed[1]->bbox(), listed[2]->bbox()));
  // Removing one by one in the order given would record listed[4] at 2, since listed[3] and
  // listed[0] would have gone first. The places must be those of the full list.
  const std::vector<std::int64_t> wherePlaced{3, 2, 0, 0, 4};
  for (std::size_t i = 0; i < deleting.size(); ++i) {
    EXPECT_EQ(deleting[i]->oldPositionInList(), wherePlaced[i]) << "where it stood before any left, " << i;
    EXPECT_EQ(registry_->graphicForSerialNumber(deleting[i]->strokeSerialNum()), nullptr) << i;
  }
  EXPECT_EQ(listed[0]->owner(), &list);
  EXPECT_EQ(red->numRefs(), redRefs - 3);

  // The list holds two graphics now, so inserting in the order given would begin at place 3, past
  // its end. Lower places have to be filled before higher ones for the old indexes to fit.
  PVGraphic::undeleteGraphics(deleting);
  EXPECT_EQ(list.graphics(), listed);
  EXPECT_EQ(owner_.graphics, owned);
  for (const std::shared_ptr<PVGraphic>& graphic : deleting) {
    EXPECT_EQ(graphic->oldPositionInList(), -1);
    EXPECT_EQ(registry_->graphicForSerialNumber(graphic->strokeSerialNum()), graphic);
  }
  EXPECT_EQ(red->numRefs(), redRefs);
  // The five boxes stand in a row at equal height, so the first and last span them all.
  EXPECT_EQ(list.bbox(), platform::unionRect(listed[0]->bbox(), listed[4]->bbox()));
}

TEST_F(DeletingGraphics, DeletingUsesTheRegistryThatNumberedTheGraphic)
{
  std::shared_ptr<PVGraphic> first = owner_.graphics[0];
  auto otherDocument = std::make_shared<PVObjectSerialNumRegistry>();
  hub_.hub().setCurrentSerialNumRegistry(otherDocument);
  auto stranger = TestRectGraphic::make({0, 0, 1, 1});
  // The clash of numbers is the point: a removal that went to the hub's current registry would
  // strike out the stranger instead.
  ASSERT_EQ(stranger->strokeSerialNum(), first->strokeSerialNum());  // both registries start at 1

  first->deleteMe();
  EXPECT_EQ(registry_->graphicForSerialNumber(first->strokeSerialNum()), nullptr);
  EXPECT_EQ(otherDocument->graphicForSerialNumber(stranger->strokeSerialNum()), stranger);
  first->undeleteMe();
  EXPECT_EQ(registry_->graphicForSerialNumber(first->strokeSerialNum()), first);
}

TEST_F(DeletingGraphics, ADestroyedGraphicStopsCountingOnItsColours)
{
  const std::shared_ptr<PVColor> red = owner_.graphics[1]->pvStrokeColor()->pvColor();
  // Erasing the pointer bypasses deleteMe, so only the destructor can have lowered the count.
  owner_.graphics.erase(owner_.graphics.begin() + 1);
  EXPECT_EQ(red->numRefs(), 0);

  // A deleted graphic let its colours go already and does not let go twice.
  const std::shared_ptr<PVColor> blue = owner_.graphics[0]->pvStrokeColor()->pvColor();
  ASSERT_EQ(blue->numRefs(), 2);
  owner_.graphics[0]->deleteMe();
  EXPECT_EQ(blue->numRefs(), 1);
  owner_.graphics.clear();
  EXPECT_EQ(blue->numRefs(), 0);
}

TEST_F(DeletingGraphics, LockedOrLayerIsLockedFollowsTheOwner)
{
  PVGraphic& graphic = *owner_.graphics[0];
  EXPECT_FALSE(graphic.lockedOrLayerIsLocked());
  owner_.layerLocked = true;
  EXPECT_TRUE(graphic.lockedOrLayerIsLocked());
  owner_.layerLocked = false;
  // The graphic's own lock is enough even when its owner is unlocked.
  graphic.setLocked(true);
  EXPECT_TRUE(graphic.lockedOrLayerIsLocked());
  EXPECT_EQ(graphic.highestLevelInstancingOwner(), &graphic);
}

// A group that holds members as its own owner list.
class TestGroup : public PVGraphic, public TestOwner {
public:
  std::string_view className() const override { return "PVTestGroup"; }
  void drawMe(platform::GraphicsContext&, const PVDrawOptions&, const platform::Rect&) override {}
  // Returning itself lets a walk up the owners go on from a member through this group to the
  // group's own owner.
  PVGraphic* ownerAsGraphic() override { return this; }
  bool isInstancingGraphic() const override { return instancing; }
  bool isGroupGraphic() const override { return true; }

  bool instancing = false;

protected:
  // PVGraphic::create needs this to reach the protected constructor.
  friend class PVGraphic;
  TestGroup() = default;
};

TEST_F(DeletingGraphics, OwnerQueriesWalkUpThroughGroups)
{
  auto outer = PVGraphic::create<TestGroup>();
  auto inner = PVGraphic::create<TestGroup>();
  auto member = TestRectGraphic::make({});
  inner->addGraphic(member);
  outer->addGraphic(inner);
  owner_.addGraphic(outer);

  EXPECT_EQ(member->highestLevelInstancingOwner(), member.get());
  // The outermost instancing group wins, not the nearest: with both set the answer moves from
  // inner to outer. With neither set a graphic answers with itself.
  inner->instancing = true;
  EXPECT_EQ(member->highestLevelInstancingOwner(), inner.get());
  outer->instancing = true;
  EXPECT_EQ(member->highestLevelInstancingOwner(), outer.get());

  EXPECT_FALSE(member->lockedOrLayerIsLocked());
  owner_.layerLocked = true;
  EXPECT_TRUE(member->lockedOrLayerIsLocked());
  EXPECT_EQ(member->layer(), &owner_);  // found up the chain of groups
}

TEST_F(DeletingGraphics, SetMaxLineWidthRecomputesTheBoxAndTellsTheOwner)
{
  PVGraphic& graphic = *owner_.graphics[0];
  // The rectangle is stroked, so half the width is added on each side: 0..10 becomes -2..12, which
  // is 14 across.
  graphic.setMaxLineWidth(4);
  EXPECT_EQ(graphic.bbox(), platform::Rect(-2, -2, 14, 14));
  EXPECT_EQ(owner_.bboxDirtyCalls, 1);
}

TEST_F(DeletingGraphics, AlignmentGuidesGetTheCornersAndCentreOfVisibleGraphicsInTheRect)
{
  std::vector<PVAlignmentGuideRect> rects(2);
  PVGraphic& graphic = *owner_.graphics[0];
  // Overlapping the search area is enough, as the box starts at -0.5, outside it. The second
  // argument is the slot to fill; 2 is past the end of these two slots and is refused, not
  // appended.
  ASSERT_TRUE(graphic.setAlignmentGuidesRects(rects, 1, {5, 5, 100, 100}));
  EXPECT_EQ(rects[1].lowerLeft, (platform::Point{-0.5, -0.5}));
  EXPECT_EQ(rects[1].center, (platform::Point{5, 5}));
  EXPECT_EQ(rects[1].upperRight, (platform::Point{10.5, 10.5}));
  EXPECT_FALSE(graphic.setAlignmentGuidesRects(rects, 2, {5, 5, 100, 100}));
  EXPECT_FALSE(graphic.setAlignmentGuidesRects(rects, 0, {50, 50, 10, 10}));
  graphic.setVisible(false);
  EXPECT_FALSE(graphic.setAlignmentGuidesRects(rects, 0, {5, 5, 100, 100}));
}

TEST(PVGraphic, SelectionDatesOrderGraphicsWithUnstampedFirst)
{
  InstalledHub hub;
  auto a = TestRectGraphic::make({});
  auto b = TestRectGraphic::make({});
  // Two graphics without a date compare equal; once b has one, a sorts before it.
  EXPECT_EQ(a->compareDates(*b), std::weak_ordering::equivalent);
  b->setDateToDate(PVGraphic::Date{5});
  EXPECT_EQ(a->compareDates(*b), std::weak_ordering::less);
  a->setDateToDate(PVGraphic::Date{9});
  EXPECT_EQ(a->compareDates(*b), std::weak_ordering::greater);
  a->clearDate();
  EXPECT_FALSE(a->date());
}

}  // namespace
