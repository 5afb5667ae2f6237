// Picking by object-ID colours: what the record reports for the kinds of
// hit, the ring order in which graphics under the pick square are listed,
// and the picks that must report nothing.

#include "canvas/CanvasModelFixtures.h"

#include "canvas/engine/PVGraphicPicker.h"

#include <algorithm>
#include <functional>
#include <random>

namespace pellmark::testing {
namespace {

using platform::Color;
using platform::Point;
using platform::Rect;

const Color kRed = Color::deviceRGB(1, 0, 0, 1);
const Color kBlue = Color::deviceRGB(0, 0, 1, 1);

// A filled square one view unit wide at (x, y), lower-left corner.
std::shared_ptr<PVPathGraphic> dot(double x, double y)
{
  return PVPathGraphic::make(filledRect(Rect(x, y, 1, 1), kRed));
}

class GraphicPickerTest : public ::testing::Test {
protected:
  PVGraphicPickerPick pickAt(Point p)
  {
    PVGraphicPickerPick pick;
    picker.pickAtPoint(p, pick);
    return pick;
  }

  CanvasModel canvas;
  PVGraphicPicker picker{canvas};
};

TEST_F(GraphicPickerTest, NothingUnderThePointReportsTheBackgroundAndNoGraphic)
{
  canvas.add(dot(80, 80));
  const PVGraphicPickerPick pick = pickAt({20.5, 20.5});
  EXPECT_EQ(pick.serialNum, 0u);
  EXPECT_EQ(pick.graphic, nullptr);
  EXPECT_EQ(pick.primitiveGraphic, nullptr);
  EXPECT_EQ(pick.numAllPickedObjects(), 0);
  EXPECT_EQ(pick.color, canvas.background);
  EXPECT_EQ(pick.maxLineWidth, 0);
}

TEST_F(GraphicPickerTest, AStrokeInsideNestedGroupsReportsThePathTheOutermostGroupAndTheStrokeColour)
{
  auto line = PVPathGraphic::make(strokedLine({{10, 50}, {90, 50}}, kBlue, 3));
  auto inner = PVGroupGraphic::make();
  inner->addGraphic(line);
  auto outer = PVGroupGraphic::make();
  outer->addGraphic(inner);
  canvas.add(outer);

  // A reused record that held another pick is overwritten.
  PVGraphicPickerPick pick;
  pick.graphic = dot(0, 0);
  picker.pickAtPoint({50.5, 50.5}, pick);
  EXPECT_EQ(pick.primitiveGraphic, line);
  EXPECT_EQ(pick.graphic, outer);
  EXPECT_EQ(pick.serialNum, line->strokeSerialNum());
  EXPECT_EQ(pick.color, kBlue);
  EXPECT_EQ(pick.specialFill, nullptr);
  EXPECT_EQ(pick.maxLineWidth, 3);
}

TEST_F(GraphicPickerTest, AGradientInteriorReportsTheGradientAndNoColour)
{
  auto shape = PVPathGraphic::make(filledRect(Rect(0, 0, 100, 100), kRed));
  auto gradient = gradientWithStops({{0, 0, kRed}, {1, 1, kBlue}});
  shape->setFill(gradient);
  canvas.add(shape);
  ASSERT_NE(shape->specialFill(), nullptr);
  const PVGraphicPickerPick pick = pickAt({50.5, 50.5});
  EXPECT_EQ(pick.primitiveGraphic, shape);
  EXPECT_EQ(pick.serialNum, shape->fillSerialNum());
  EXPECT_EQ(pick.color, std::nullopt);
  EXPECT_EQ(pick.specialFill, shape->specialFill());
}

// A thin line three device pixels from the point, and a dot four pixels
// away on the other side, at several zooms: the line comes first.
TEST_F(GraphicPickerTest, AGraphicInANearerRingComesFirstAtEveryScale)
{
  for (double scale : {1.0, 0.5, 2.0}) {
    SCOPED_TRACE(scale);
    CanvasModel model;
    model.viewScale = scale;
    const Point centre{50 + 0.5 * scale, 50 + 0.5 * scale};
    auto far = model.add(PVPathGraphic::make(filledRect(Rect(50 - 4 * scale, 50, scale, scale), kRed)));
    auto line =
        model.add(PVPathGraphic::make(strokedLine({{centre.x + 3 * scale, 0}, {centre.x + 3 * scale, 100}}, kBlue, 0)));
    PVGraphicPicker scaled(model);
    PVGraphicPickerPick pick;
    scaled.pickAtPoint(centre, pick);
    ASSERT_EQ(pick.numAllPickedObjects(), 2);
    EXPECT_EQ(pick.allPickedObjects[0], line);
    EXPECT_EQ(pick.allPickedObjects[1], far);
    EXPECT_EQ(pick.primitiveGraphic, line);
  }
}

// The key of device pixel (dx, dy) from the centre (y up) in pick order:
// nearer rings first; within a ring the upper row, the lower row, the left
// column, the right column, rows left to right and columns top to bottom.
std::tuple<int, int, int> ringOrderKey(int dx, int dy)
{
  const int ring = std::max(std::abs(dx), std::abs(dy));
  if (dy == ring)
    return {ring, 0, dx};
  if (dy == -ring)
    return {ring, 1, dx};
  if (dx == -ring)
    return {ring, 2, -dy};
  return {ring, 3, -dy};
}

TEST_F(GraphicPickerTest, GraphicsAtTheSameDistanceComeInRingOrderWhateverTheirStackingOrder)
{
  // Added right, left, lower, upper; all in ring 2.
  const std::vector<std::pair<int, int>> offsets{{2, 0}, {-2, 1}, {0, -2}, {1, 2}};
  std::vector<std::shared_ptr<PVPathGraphic>> dots;
  for (auto [dx, dy] : offsets)
    dots.push_back(canvas.add(dot(50 + dx, 50 + dy)));
  const PVGraphicPickerPick pick = pickAt({50.5, 50.5});
  ASSERT_EQ(pick.numAllPickedObjects(), 4);
  EXPECT_EQ(pick.allPickedObjects[0], dots[3]);
  EXPECT_EQ(pick.allPickedObjects[1], dots[2]);
  EXPECT_EQ(pick.allPickedObjects[2], dots[1]);
  EXPECT_EQ(pick.allPickedObjects[3], dots[0]);
}

// With a half trap of 10 up to 441 graphics lie under the square; every one
// is reported, in ring order, and so are the first 101 of them.
TEST_F(GraphicPickerTest, MoreThanAHundredGraphicsUnderTheSquareAreAllReportedInRingOrder)
{
  canvas.hub.halfTrap = 10;
  std::vector<std::pair<int, int>> offsets;
  for (int dy = -10; dy <= 10; ++dy)
    for (int dx = -10; dx <= 10 && offsets.size() < 150; ++dx)
      if ((dx + dy + 30) % 3 != 0)
        offsets.emplace_back(dx, dy);
  ASSERT_EQ(offsets.size(), 150u);
  std::map<std::tuple<int, int, int>, std::shared_ptr<PVGraphic>> expected;
  for (auto [dx, dy] : offsets)
    expected[ringOrderKey(dx, dy)] = canvas.add(dot(50 + dx, 50 + dy));

  const PVGraphicPickerPick pick = pickAt({50.5, 50.5});
  ASSERT_EQ(pick.numAllPickedObjects(), 150);
  ASSERT_EQ(pick.allPickedObjects.size(), pick.allPickedObjectsSerialNums.size());
  std::size_t i = 0;
  for (const auto& [key, graphic] : expected) {
    EXPECT_EQ(pick.allPickedObjects[i], graphic) << "entry " << i;
    EXPECT_EQ(pick.allPickedObjectsSerialNums[i], graphic->fillSerialNum());
    ++i;
  }
}

TEST_F(GraphicPickerTest, AnIDWhoseGraphicIsGoneReportsTheBackgroundAndNoGraphic)
{
  auto stroke = canvas.add(PVPathGraphic::make(strokedLine({{0, 50}, {100, 50}}, kBlue, 7)));
  canvas.registry->removeGraphicFromRegistry(stroke->strokeSerialNum(), stroke->fillSerialNum(), stroke);
  PVGraphicPickerPick pick;
  pick.specialFill = gradientWithStops({{0, 0, kRed}, {1, 1, kBlue}});
  picker.pickAtPoint({50.5, 50.5}, pick);
  EXPECT_EQ(pick.serialNum, stroke->strokeSerialNum());
  EXPECT_EQ(pick.color, canvas.background);
  EXPECT_EQ(pick.specialFill, nullptr);
  EXPECT_EQ(pick.graphic, nullptr);
  EXPECT_EQ(pick.primitiveGraphic, nullptr);
  EXPECT_EQ(pick.maxLineWidth, 0);
  ASSERT_EQ(pick.numAllPickedObjects(), 1);
  EXPECT_EQ(pick.allPickedObjects[0], nullptr);
}

TEST_F(GraphicPickerTest, ACanvasWithoutDesignOrWithAZeroSizeFrameAnswersNothing)
{
  auto shape = canvas.add(PVPathGraphic::make(filledRect(Rect(0, 0, 100, 100), kRed)));
  ASSERT_EQ(pickAt({50, 50}).graphic, shape);
  for (double scale : {std::numeric_limits<double>::infinity(), std::nan(""), 0.0}) {
    canvas.viewScale = scale;
    PVGraphicPickerPick pick;
    pick.graphic = shape;
    picker.pickAtPoint({50, 50}, pick);
    EXPECT_EQ(pick.graphic, nullptr);
    EXPECT_EQ(pick.numAllPickedObjects(), 0);
  }
  canvas.viewScale = 1;
  canvas.hasDesign = false;
  EXPECT_EQ(pickAt({50, 50}).graphic, nullptr);
}

// A layer of many graphics, picked through its spatial index: a 20 × 20
// field of 4-unit squares, 10 units apart from (0, 0). A pick at a
// square's centre meets that square alone.
class IndexedLayerPickTest : public GraphicPickerTest {
protected:
  static constexpr int kSide = 20;

  IndexedLayerPickTest()
  {
    for (int row = 0; row < kSide; ++row)
      for (int column = 0; column < kSide; ++column)
        field.push_back(canvas.add(PVPathGraphic::make(filledRect(Rect(10 * column, 10 * row, 4, 4), kRed))));
    // The first pick builds the index that the changes below must keep
    // right.
    EXPECT_EQ(pickAt(centreOf(0, 0)).graphic, field.front());
  }

  static Point centreOf(int column, int row) { return {10.0 * column + 2, 10.0 * row + 2}; }
  std::shared_ptr<PVGraphic> square(int column, int row) const { return field[row * kSide + column]; }
  bool picks(Point p, const std::shared_ptr<PVGraphic>& graphic)
  {
    const PVGraphicPickerPick pick = pickAt(p);
    return std::find(pick.allPickedObjects.begin(), pick.allPickedObjects.end(), graphic) !=
           pick.allPickedObjects.end();
  }

  std::vector<std::shared_ptr<PVGraphic>> field;
};

// Every way a graphic's place changes reaches the index: the graphic is
// picked where it is now and nowhere it was before.
TEST_F(IndexedLayerPickTest, AChangedGraphicIsPickedAtItsNewPlaceOnly)
{
  const Point farAway{502, 502};
  const auto moveTo = [](PVGraphic& g, Point from, Point to) {
    g.xformMe(platform::AffineTransform::translation(to.x - from.x, to.y - from.y), kXformMove);
  };
  struct Case {
    const char* change;
    std::function<void(const std::shared_ptr<PVGraphic>&)> apply;
    Point newPlace;
    bool pickedAtOldPlace;
  };
  const Case cases[] = {
      {"moved", [&](const auto& g) { moveTo(*g, centreOf(3, 4), farAway); }, farAway, false},
      {"moved and moved back (an undone move)",
       [&](const auto& g) {
         moveTo(*g, centreOf(3, 4), farAway);
         moveTo(*g, farAway, centreOf(3, 4));
       },
       centreOf(3, 4), true},
      {"scaled about the origin",
       [&](const auto& g) {
         g->xformMe(platform::AffineTransform::scaling(16, 16), kXformScale);
       },
       {16 * 30 + 16, 16 * 40 + 16}, false},
      {"given a new path",
       [&](const auto& g) { g->setPath(platform::BezierPath::withRect(Rect(500, 500, 4, 4))); }, farAway,
       false},
      {"deleted",
       [&](const auto& g) { g->deleteMe(); }, farAway, false},
      {"deleted and undeleted",
       [&](const auto& g) {
         g->deleteMe();
         g->undeleteMe();
       },
       centreOf(3, 4), true},
      {"taken out and put back on top, then moved",
       [&](const auto& g) {
         canvas.layer().removeGraphic(*g);
         canvas.layer().addGraphic(g);
         moveTo(*g, centreOf(3, 4), farAway);
       },
       farAway, false},
      {"given a wide stroke",
       [&](const auto& g) {
         g->setStrokeColor(kBlue);
         g->setMaxLineWidth(24);
       },
       {30 + 2, 40 + 13}, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    const std::shared_ptr<PVGraphic> g = square(3, 4);
    ASSERT_TRUE(picks(centreOf(3, 4), g));
    c.apply(g);
    EXPECT_EQ(picks(centreOf(3, 4), g), c.pickedAtOldPlace);
    const bool alive = g->owner() && canvas.layer().hasGraphic(*g);
    EXPECT_EQ(picks(c.newPlace, g), alive);
    // Every other square is still where it was.
    EXPECT_TRUE(picks(centreOf(15, 16), square(15, 16)));
    // The next case starts from the field as it was.
    if (!alive)
      g->undeleteMe();
    canvas.layer().removeGraphic(*g);
    auto fresh = PVPathGraphic::make(filledRect(Rect(30, 40, 4, 4), kRed));
    canvas.layer().insertGraphic(fresh, 4 * kSide + 3);
    field[4 * kSide + 3] = fresh;
  }
}

// Graphics added on top after the index was built, and taken out again as
// an undo of their creation does, leave the index answering for every
// graphic where it is.
TEST_F(IndexedLayerPickTest, AGraphicAddedOnTopAndTakenOutAgainIsNoLongerPicked)
{
  const Point free{602, 602};
  auto first = PVPathGraphic::make(filledRect(Rect(600, 600, 4, 4), kBlue));
  auto second = PVPathGraphic::make(filledRect(Rect(600, 600, 4, 4), kRed));
  canvas.add(first);
  canvas.add(second);
  ASSERT_EQ(pickAt(free).graphic, second);
  second->deleteMe();
  EXPECT_EQ(pickAt(free).graphic, first);
  first->deleteMe();
  EXPECT_EQ(pickAt(free).graphic, nullptr);
  second->undeleteMe();
  EXPECT_EQ(pickAt(free).graphic, second);
  // An indexed graphic taken out moves those above it.
  square(19, 19)->deleteMe();
  EXPECT_EQ(pickAt(centreOf(19, 19)).graphic, nullptr);
  EXPECT_EQ(pickAt(free).graphic, second);
  EXPECT_EQ(pickAt(centreOf(18, 19)).graphic, square(18, 19));
}

// A member of a group moves the group's box, which the layer's index
// follows; so do graphics moved by many at a time, past what the index
// looks at one by one.
TEST_F(IndexedLayerPickTest, GroupMembersAndManyGraphicsMovedAtOnceArePickedWhereTheyAre)
{
  auto member = PVPathGraphic::make(filledRect(Rect(600, 600, 4, 4), kBlue));
  auto group = PVGroupGraphic::make();
  group->addGraphic(member);
  canvas.add(group);
  ASSERT_EQ(pickAt({602, 602}).graphic, group);
  member->xformMe(platform::AffineTransform::translation(100, 0), kXformMove);
  EXPECT_EQ(pickAt({602, 602}).graphic, nullptr);
  EXPECT_EQ(pickAt({702, 602}).graphic, group);

  const auto shift = platform::AffineTransform::translation(1000, 0);
  for (const std::shared_ptr<PVGraphic>& g : field)
    g->xformMe(shift, kXformMove);
  EXPECT_EQ(pickAt(centreOf(7, 7)).graphic, nullptr);
  EXPECT_EQ(pickAt({1000 + 72, 72}).graphic, square(7, 7));
}

// The index answers in the list's order: where a lower graphic is moved
// under an upper one, the upper one is on top of the pick.
TEST_F(IndexedLayerPickTest, AGraphicMovedUnderAnotherStaysBelowIt)
{
  const std::shared_ptr<PVGraphic> lower = square(1, 1);
  const std::shared_ptr<PVGraphic> upper = square(18, 18);
  lower->xformMe(platform::AffineTransform::translation(170, 170), kXformMove);
  const PVGraphicPickerPick pick = pickAt(centreOf(18, 18));
  EXPECT_EQ(pick.graphic, upper);
  upper->xformMe(platform::AffineTransform::translation(0, 500), kXformMove);
  EXPECT_EQ(pickAt(centreOf(18, 18)).graphic, lower);
}

// The picking pass drawn whole, back to front, as every pick once was.
class WholePassPlacement : public PVSimplePlacementManager {
public:
  using PVSimplePlacementManager::PVSimplePlacementManager;
  bool objectIDCandidatesFrontFirst(const Rect&, std::vector<PVGraphic*>&) override { return false; }
};

class WholePassCanvas : public PVGraphicPickerView {
public:
  explicit WholePassCanvas(CanvasModel& canvas) : canvas_(canvas), placement_(&canvas) {}
  PVPlacementManager* placementManager() const override { return const_cast<WholePassPlacement*>(&placement_); }
  double scale() const override { return canvas_.scale(); }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return canvas_.registry; }
  platform::Color backgroundColor() const override { return canvas_.background; }

private:
  CanvasModel& canvas_;
  WholePassPlacement placement_;
};

// Picking from the front and stopping once the square is covered finds
// what the whole pass finds, in the same order: over filled and stroked
// paths stacked scores deep, groups, thin lines that leave gaps, two
// layers and a hidden one.
TEST_F(GraphicPickerTest, PickingFromTheFrontReportsWhatTheWholePassReportsInTheSameOrder)
{
  std::mt19937 random(7);
  std::uniform_real_distribution<double> at(0, 60);
  std::uniform_real_distribution<double> extent(0.5, 30);
  std::uniform_real_distribution<double> width(0.3, 4);
  auto someGraphic = [&]() -> std::shared_ptr<PVGraphic> {
    const double x = at(random);
    const double y = at(random);
    switch (random() % 4) {
    case 0:
      return PVPathGraphic::make(filledRect(Rect(x, y, extent(random), extent(random)), kRed));
    case 1:
      return PVPathGraphic::make(strokedLine({{x, y}, {at(random), at(random)}, {at(random), y}}, kBlue, width(random)));
    case 2: {
      PVPathGraphic::Attributes both = filledRect(Rect(x, y, extent(random), extent(random)), kRed);
      both.strokeColor = kBlue;
      both.lineWidth = width(random);
      return PVPathGraphic::make(both);
    }
    default: {
      auto group = PVGroupGraphic::make();
      group->addGraphic(PVPathGraphic::make(filledRect(Rect(x, y, extent(random), 2), kBlue)));
      group->addGraphic(PVPathGraphic::make(strokedLine({{x, y}, {x + 10, y + 10}}, kRed, width(random))));
      return group;
    }
    }
  };
  canvas.design.addLayer();
  canvas.design.addLayer();
  for (int i = 0; i < 240; ++i)
    canvas.add(someGraphic(), i % 3);
  canvas.design.setLayerAtIndexVisible(2, false);

  WholePassCanvas wholePassCanvas(canvas);
  PVGraphicPicker wholePass(wholePassCanvas);
  for (std::int64_t halfTrap : {0, 3}) {
    canvas.hub.halfTrap = halfTrap;
    for (double scale : {0.25, 1.0}) {
      canvas.viewScale = scale;
      for (int i = 0; i < 40; ++i) {
        const Point p{at(random), at(random)};
        PVGraphicPickerPick expected;
        wholePass.pickAtPoint(p, expected);
        const PVGraphicPickerPick pick = pickAt(p);
        ASSERT_EQ(pick.allPickedObjects, expected.allPickedObjects)
            << "at (" << p.x << ", " << p.y << ") scale " << scale << " half trap " << halfTrap;
        ASSERT_EQ(pick.allPickedObjectsSerialNums, expected.allPickedObjectsSerialNums);
      }
    }
  }
}

// Only fully covered pixels carry an ID: a half-covered edge pixel (alpha
// below 255) never mixes two graphics' colours into a third.
TEST(GraphicPickerPixels, PartlyCoveredPixelsAndIDZeroAreIgnored)
{
  const int n = 3;
  std::vector<std::uint8_t> rgba(n * n * 4, 0);
  auto set = [&](int column, int row, std::uint32_t id, std::uint8_t alpha) {
    std::uint8_t* p = &rgba[(row * n + column) * 4];
    p[0] = (id >> 16) & 255;
    p[1] = (id >> 8) & 255;
    p[2] = id & 255;
    p[3] = alpha;
  };
  set(1, 1, 0x000102, 254);  // the centre, partly covered
  set(0, 0, 0x0A0000, 255);
  set(2, 2, 0x000003, 255);
  set(0, 2, 0x000003, 255);  // the same ID again
  set(2, 1, 0x000000, 255);  // covered by nothing numbered
  EXPECT_EQ(PVGraphicPicker::objectIDsInPickOrder(rgba, n), (std::vector<std::uint32_t>{0x0A0000, 0x000003}));
}

}  // namespace
}  // namespace pellmark::testing
