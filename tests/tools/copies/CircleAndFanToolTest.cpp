// The circle and fan multi-copy tools: where the copies go and how they
// turn, the group and its one undo step, the committed radius against the
// preview under grid snapping, the fan's sweep past 180° and its angle
// constraint, and a fan dropped between its gestures.

#include "tools/copies/MultiCopyToolFixtures.h"

#include "tools/copies/PVCircleDistributeTool.h"
#include "tools/copies/PVFanDistributeTool.h"

#include "model/PVDesignLayer.h"

using platform::Point;
using namespace pellmark::testing;

namespace {

// The options go in before tool type 19 is chosen. The context keeps a pointer to the options
// member, so a case that edits the dictionary later changes what the tool reads at its next press.
class CircleToolTest : public MultiCopyToolTest {
protected:
  void SetUp() override
  {
    MultiCopyToolTest::SetUp();
    useOptions(PVMultiCopyToolInfo::circleStartingValues());
    useTool(19);
  }
};

}  // namespace

TEST_F(CircleToolTest, FiveClockwiseCopiesStartStraightAboveAndTurnOnlyWhenAsked)
{
  const auto original = addRectangle(kRectangleCorner);
  for (bool rotate : {false, true}) {
    SCOPED_TRACE(rotate);
    options[PVToolInfoRotateObjects] = rotate;
    // Drops whatever the added rectangle or the earlier pass announced, so the single notification
    // expected below belongs to this commit alone.
    heard.clear();
    press({200, 200});
    drag({200, 260});
    // The radius must come from the release, 100 from the centre; the last drag was only 60 away.
    release({200, 300});

    std::shared_ptr<PVGroupGraphic> group = lastGroup();
    ASSERT_TRUE(group);
    ASSERT_EQ(group->graphics().size(), 5u);
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(i);
      // Clockwise: -72° steps from straight up, the second to the right.
      const double angle = -72 * kDegree * i;
      // For i = 1 the angle is -72°, which puts the centre at about (295.1, 230.9).
      const Point center = onCircle({200, 200}, 100, angle);
      const auto& copy = group->graphics()[static_cast<std::size_t>(i)];
      expectNear(centerOf(copy), center);
      // A turned rectangle's bounds keep the same centre, so only the first point shows a turn.
      // For i = 1 the offset (-10, -5) becomes about (-7.8, 8.0) when turned and stays as it is
      // otherwise.
      const Point offset = rotate ? turned(kRectangleFirstPointOffset, angle) : kRectangleFirstPointOffset;
      expectNear(firstPointOf(copy), {center.x + offset.x, center.y + offset.y});
    }
    expectNear(centerOf(group->graphics()[0]), {200, 300});
    EXPECT_GT(centerOf(group->graphics()[1]).x, 200);
    EXPECT_EQ(lastStepName(), "Multi-Copy Around Full Circle");
    ASSERT_EQ(heard.size(), 1u);
    EXPECT_EQ(designChangeType(heard[0]), PVDesignChangeNewGraphic);
    EXPECT_EQ(designChangeNewGraphic(heard[0]), group);
    // The selection stays as it was.
    EXPECT_EQ(firstPointOf(original), kRectangleCorner);
    EXPECT_EQ(selection->count(), 1);
    EXPECT_EQ(static_cast<PVCircleDistributeTool*>(tool())->toolState(), PVCircleDistributeTool::Idle);
  }
  // One step for each pass of the loop; addRectangle puts its graphic straight on the layer and
  // adds none.
  EXPECT_EQ(steps(), 2u);
}

TEST_F(CircleToolTest, OneStepThatUndoRemovesAndRedoPutsBack)
{
  addRectangle(kRectangleCorner);
  press({200, 200});
  release({200, 300});
  const std::shared_ptr<PVGroupGraphic> group = lastGroup();
  ASSERT_TRUE(group);
  // The group is the topmost graphic, so its index is also the number of graphics left once undo
  // takes it away.
  const std::size_t index = created().size() - 1;
  EXPECT_EQ(steps(), 1u);
  document.undo->undo();
  EXPECT_EQ(created().size(), index);
  document.undo->redo();
  ASSERT_EQ(created().size(), index + 1);
  // Shared pointers compare by address: redo has to put back the same group object, not an equal
  // one.
  EXPECT_EQ(created()[index], group);
}

TEST_F(CircleToolTest, AReleaseAtTheCentreStacksTurnedCopiesThere)
{
  addRectangle(kRectangleCorner);
  press({200, 200});
  drag({230, 200});
  // The radius is now 0, with no direction from the centre to go by. The copies still turn by -72°
  // each, but all share one centre.
  release({200, 200});
  std::shared_ptr<PVGroupGraphic> group = lastGroup();
  ASSERT_TRUE(group);
  ASSERT_EQ(group->graphics().size(), 5u);
  for (std::size_t i = 0; i < 5; ++i) {
    expectNear(centerOf(group->graphics()[i]), {200, 200});
    const Point offset = turned(kRectangleFirstPointOffset, -72 * kDegree * static_cast<double>(i));
    expectNear(firstPointOf(group->graphics()[i]), {200 + offset.x, 200 + offset.y});
  }
  EXPECT_TRUE(everyGraphicFinite());
}

TEST_F(CircleToolTest, CopiesRunCopyByCopyBottomLayerFirstAndLockedOnesComeUnlocked)
{
  // The bottom layer's rectangle, locked, below the creation layer's.
  design.addLayer();
  // addRectangle draws on the creation layer, so moving that to the last layer puts the rectangle
  // above the triangle, which goes on layer 0 by hand.
  design.setCreationLayer(design.graphicsLayer(design.numGraphicsLayers() - 1));
  PVPathGraphic::Attributes triangle;
  triangle.path = pathOf({M(30, 30), L(50, 30), L(50, 40), Z()});
  triangle.fillColor = platform::Color::deviceRGB(0, 1, 0);
  triangle.isClosed = true;
  auto bottom = PVPathGraphic::make(triangle);
  design.graphicsLayer(0)->addGraphic(bottom);
  bottom->setLocked(true);
  selection->addGraphic(bottom);
  const auto top = addRectangle({60, 30});
  // The alternation checked below relies on the selection listing the bottom layer's graphic
  // first.
  ASSERT_EQ(selection->graphics().front(), bottom);

  options[PVToolInfoNumCopies] = std::int64_t{3};
  press({200, 200});
  release({200, 260});
  std::shared_ptr<PVGroupGraphic> group = lastGroup();
  ASSERT_TRUE(group);
  // Three copies of two graphics, with both graphics of one copy before the next copy: even
  // indices hold triangles, odd ones rectangles.
  ASSERT_EQ(group->graphics().size(), 6u);
  for (std::size_t i = 0; i < 6; ++i) {
    SCOPED_TRACE(i);
    const auto& copy = group->graphics()[i];
    // Three corners: the bottom one's copy; five: the top one's.
    EXPECT_EQ(copy->getPath()->elementCount(), i % 2 == 0 ? 4 : 5);
    EXPECT_FALSE(copy->isLocked());
  }
  EXPECT_TRUE(bottom->isLocked());
}

TEST_F(CircleToolTest, WithGridSnappingThePreviewFollowsThePointerAndTheCommitTheGridPoint)
{
  addRectangle(kRectangleCorner);
  options[PVToolInfoRotateObjects] = false;
  useGrid(36);
  // The centre is already a grid point, 6 × 36 and 4 × 36, so snapping can change only the radius.
  down({216, 144});
  dragTo({216, 223.2});
  // Copy 0 is previewed on the pointer, 79.2 above the centre.
  const QImage preview = overlay();
  EXPECT_GT(inkNear(preview, {216, 223.2}), 0);
  // The preview centred on 223.2 covers y from 218.2 to 228.2. Centred on the grid point 216 it
  // would reach down to 211, so ink at 212 would mean that the preview had snapped.
  EXPECT_EQ(inkNear(preview, {216, 212}, 1), 0);
  up({216, 223.2});
  std::shared_ptr<PVGroupGraphic> group = lastGroup();
  ASSERT_TRUE(group);
  // The release at 223.2 snaps to 216, which commits a radius of 72 instead of 79.2.
  expectNear(centerOf(group->graphics()[0]), {216, 216}, 1e-4);
  EXPECT_EQ(inkNear(overlay(), {216, 223.2}), 0);
}

namespace {

// With two copies, one stands at each end of the fan, so the second copy's place shows the swept
// angle directly.
class FanToolTest : public MultiCopyToolTest {
protected:
  void SetUp() override
  {
    MultiCopyToolTest::SetUp();
    useOptions(PVMultiCopyToolInfo::fanStartingValues());
    options[PVToolInfoNumCopies] = std::int64_t{2};
    options[PVToolInfoRotateObjects] = false;
    useTool(20);
    addRectangle(kRectangleCorner);
  }
  // Centre (200, 200), the first copy 60 straight above it.
  void placeFirstCopy()
  {
    press({200, 200});
    drag({200, 230});
    release({200, 260});
  }
  // A pointer `degrees` round from the first copy, counter-clockwise.
  static Point swept(double degrees) { return onCircle({200, 200}, 60, degrees * kDegree); }
};

}  // namespace

TEST_F(FanToolTest, TwoCopiesLieOnTheFirstPlaceAndTheSweptAngle)
{
  placeFirstCopy();
  press({200, 260});
  drag(swept(45));
  drag(swept(90));
  release(swept(90));
  std::shared_ptr<PVGroupGraphic> group = lastGroup();
  ASSERT_TRUE(group);
  ASSERT_EQ(group->graphics().size(), 2u);
  expectNear(centerOf(group->graphics()[0]), {200, 260});
  // Angles count counter-clockwise from straight above, so 90° lies to the left of the centre.
  expectNear(centerOf(group->graphics()[1]), {140, 200});
  EXPECT_EQ(lastStepName(), "Multi-Copy In Fan");
  EXPECT_EQ(steps(), 1u);
  EXPECT_FALSE(engine->readoutSpriteVisible());
}

TEST_F(FanToolTest, ASweepGoesOnPastTheOppositePointAndBackAgain)
{
  placeFirstCopy();
  press({200, 260});
  struct Step {
    double raw;
    double fan;
  };
  // The order matters. The points at -170° and 190° are the same, so only the drag before tells
  // them apart: from 170° the short way on is 20°, which gives 190°, and the way back has to
  // unwind through the same values.
  for (const Step& s :
       {Step{90, 90}, Step{170, 170}, Step{-170, 190}, Step{-100, 260}, Step{-170, 190}, Step{170, 170}}) {
    drag(swept(s.raw));
    ASSERT_FALSE(angles.empty());
    EXPECT_NEAR(angles.back(), s.fan * kDegree, 1e-9) << s.raw;
  }
  EXPECT_TRUE(engine->readoutSpriteVisible());
  release(swept(170));
  std::shared_ptr<PVGroupGraphic> group = lastGroup();
  ASSERT_TRUE(group);
  expectNear(centerOf(group->graphics()[1]), swept(170));
}

TEST_F(FanToolTest, TheAngleConstraintRoundsTheCommittedFanOnly)
{
  context().setConstrainAngle(true);
  context().setConstrainAngleIncrement(15 * kDegree);
  placeFirstCopy();
  press({200, 260});
  drag(swept(47));
  EXPECT_NEAR(angles.back(), 47 * kDegree, 1e-9);
  release(swept(47));
  // 47° rounds to the nearest multiple of 15°, 45°, or 0.7854 radians; the drag before still
  // posted 47°.
  EXPECT_NEAR(angles.back(), 0.7854, 1e-4);
  std::shared_ptr<PVGroupGraphic> group = lastGroup();
  ASSERT_TRUE(group);
  expectNear(centerOf(group->graphics()[1]), swept(45));
}

TEST_F(FanToolTest, AReleaseOnTheCentreStacksTheCopiesThere)
{
  press({200, 200});
  drag({200, 230});
  // The first copy lands on the centre itself, so the fan has radius 0 and no starting direction
  // to measure a sweep from.
  release({200, 200});
  press({200, 200});
  drag(swept(90));
  release(swept(90));
  std::shared_ptr<PVGroupGraphic> group = lastGroup();
  ASSERT_TRUE(group);
  for (const auto& copy : group->graphics())
    expectNear(centerOf(copy), {200, 200});
  // With no radius the posted angle has to be 0, although the pointer went round to 90°.
  EXPECT_NEAR(angles.back(), 0, 1e-12);
}
