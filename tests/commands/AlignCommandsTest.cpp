// Align and distribute.

#include "commands/CommandFixtures.h"

#include "platform/gui/controls/widgets/Matrix.h"

namespace pellmark::testing {
namespace {

// Each test places boxes, selects them, sends an action whose tag names the kind of alignment or
// distribution, and reads the bounds back. Undo must restore the starting bounds or the saved
// document. The last test calls the ordering functions directly.
class AlignCommandsTest : public CommandTest {};

TEST_F(AlignCommandsTest, AlignLinesUpWithTheGraphicSelectedFirst)
{
  const GraphicPtr large = box(0, {50, 50, 40, 40});
  const GraphicPtr small = box(0, {10, 10, 10, 10});
  // The small one is selected first although it comes later in the list.
  selection->addGraphic(small);
  selection->addGraphic(large);
  // The small box spans 10 to 20 on both axes, with its centre at 15. Centring the 40-wide box
  // gives 15 - 20 = -5, and matching right edges gives 20 - 40 = -20. Top is the larger y, so it
  // also gives -20.
  const std::vector<std::pair<int, platform::Rect>> cases = {
      {1179, {-5, -5, 40, 40}},   // centres
      {1180, {10, 50, 40, 40}},   // left
      {1181, {-20, 50, 40, 40}},  // right
      {1182, {50, -20, 40, 40}},  // top
      {1183, {50, 10, 40, 40}},   // bottom
      {1184, {50, -5, 40, 40}},   // vertical centre
      {1185, {-5, 50, 40, 40}},   // horizontal centre
  };
  for (const auto& [tag, expected] : cases) {
    SCOPED_TRACE(tag);
    // Made afresh for each tag and read after the undo, so a count of one covers both: the align
    // posts once and its undo adds nothing.
    NotificationCounter bboxChanges(PVSelectionListBboxChanged, selection.get());
    ASSERT_TRUE(send("alignObjects:", tag));
    EXPECT_EQ(large->bbox(), expected);
    EXPECT_EQ(small->bbox(), platform::Rect(10, 10, 10, 10));
    ASSERT_TRUE(undoManager().undo());
    EXPECT_EQ(large->bbox(), platform::Rect(50, 50, 40, 40));
    EXPECT_EQ(bboxChanges.count, 1) << "undo of align posts no bounds change";
  }

  // The align matrix sends itself; its selected cell names the type.
  platform::gui::Matrix matrix;
  matrix.addCell("left", 1180);
  matrix.selectCellWithTag(1180);
  ASSERT_TRUE(targetFor("alignObjects:")->performAction("alignObjects:", &matrix));
  EXPECT_EQ(large->bbox(), platform::Rect(10, 50, 40, 40));
}

TEST_F(AlignCommandsTest, AfterSelectAllTheBottomGraphicOfTheLowestLayerIsTheAnchor)
{
  // The three start at x 100, 0 and 50, so a common left edge of 0 can only come from the bottom
  // box as anchor.
  const GraphicPtr high = box(2, {100, 0, 10, 10});
  const GraphicPtr bottom = box(0, {0, 0, 10, 10});
  const GraphicPtr top = box(0, {50, 0, 10, 10});
  ASSERT_TRUE(send("selectAll:"));
  ASSERT_TRUE(send("alignObjects:", 1180));
  EXPECT_EQ(bottom->bbox().minX(), 0);
  EXPECT_EQ(top->bbox().minX(), 0);
  EXPECT_EQ(high->bbox().minX(), 0);
}

TEST_F(AlignCommandsTest, DistributeSpacesTheCentresBetweenTheOuterTwo)
{
  std::vector<GraphicPtr> boxes;
  // The centres are out of order on purpose. Sorted they are 0, 10, 50 and 60, the step is 60 / 3
  // = 20, and so 10 moves to 20 and 50 to 40.
  for (double centre : {60.0, 0.0, 50.0, 10.0})
    boxes.push_back(box(0, {centre - 2, 0, 4, 4}));
  select(boxes);
  const platform::PlistDictionary before = saved();
  ASSERT_TRUE(send("distributeObjects:", 1194));
  EXPECT_EQ(boxes[0]->bbox().midX(), 60);
  EXPECT_EQ(boxes[1]->bbox().midX(), 0);
  EXPECT_EQ(boxes[2]->bbox().midX(), 40);
  EXPECT_EQ(boxes[3]->bbox().midX(), 20);
  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(saved(), before);
}

TEST_F(AlignCommandsTest, DistributeWithFewerThanThreeMovableRecordsAnEmptyStep)
{
  // Counted for the menu, but on a locked layer: nothing left to sort for
  // three of them, one or two for the others.
  for (int onLocked : {3, 2, 1}) {
    SCOPED_TRACE(onLocked);
    for (int i = 0; i < 3; ++i)
      while (layer(i).count() > 0)
        layer(i).removeGraphic(*layer(i).lastObject());
    // Still locked from the round before. The boxes are added and selected while it is open, and
    // it is locked again afterwards.
    layer(1).setLocked(false);
    std::vector<GraphicPtr> boxes;
    for (int i = 0; i < 3; ++i)
      boxes.push_back(box(i < onLocked ? 1 : 0, {20.0 * i, 0, 4, 4}));
    select(boxes);
    layer(1).setLocked(true);
    const platform::PlistDictionary before = saved();
    actions->distributeSelectedObjectsWithDistributeType(PVGraphicViewActions::kDistributeVertically);
    EXPECT_EQ(saved(), before);
    EXPECT_EQ(undoManager().undoActionName(), "Distribute Objects");
    ASSERT_TRUE(undoManager().undo());
  }
}

TEST_F(AlignCommandsTest, CompareFunctionsOrderByBoxCentres)
{
  const GraphicPtr left = box(0, {0, 10, 4, 4});
  const GraphicPtr right = box(0, {10, 0, 4, 4});
  // The centres are (2, 12) and (12, 2), so the two functions order the same pair in opposite
  // ways.
  EXPECT_EQ(PVGraphicViewActions::compareGraphicsByHorizontalCenter(*left, *right), -1);
  EXPECT_EQ(PVGraphicViewActions::compareGraphicsByHorizontalCenter(*right, *left), 1);
  EXPECT_EQ(PVGraphicViewActions::compareGraphicsByHorizontalCenter(*left, *left), 0);
  EXPECT_EQ(PVGraphicViewActions::compareGraphicsByVerticalCenter(*left, *right), 1);
}

}  // namespace
}  // namespace pellmark::testing
