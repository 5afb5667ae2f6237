// Stacking order, move to layer, group and ungroup.

#include "commands/CommandFixtures.h"

#include "graphics/kinds/PVTextGroupGraphic.h"

namespace pellmark::testing {
namespace {

// Sends the stacking, layer and group commands to small boxes and compares the order of each layer
// by pointer. Place over and place under first ask for a reference graphic, so those tests answer
// through the engine before they look at the result. Undo and redo are checked against the same
// lists.
class ArrangeCommandsTest : public CommandTest {
protected:
  // Nine boxes on layer 0, named by their starting position.
  std::vector<GraphicPtr> nine()
  {
    std::vector<GraphicPtr> boxes;
    for (int i = 0; i < 9; ++i)
      boxes.push_back(box(0, {10.0 * i, 0, 8, 8}));
    return boxes;
  }
  // Keeps the order of the indexes given. Each must be within the list, as the access is not
  // checked.
  std::vector<GraphicPtr> pick(const std::vector<GraphicPtr>& from, std::initializer_list<int> indexes)
  {
    std::vector<GraphicPtr> picked;
    for (int i : indexes)
      picked.push_back(from[static_cast<std::size_t>(i)]);
    return picked;
  }
};

TEST_F(ArrangeCommandsTest, EveryStackingModeKeepsTheMovedGraphicsInOrderAndUndoPutsThemBack)
{
  struct Case {
    const char* name;
    int tag;
    int picked;                 // the box the pick answers with, or -1
    std::vector<int> expected;  // layer 0 afterwards, by starting position
  };
  // Boxes 2, 5 and 7 are selected each time and keep that order wherever they land. In the last
  // case the reference 5 is itself selected: it stays put, and 2 and 7 go directly above it.
  const std::vector<Case> cases = {
      {"bring to front", kPVBringToFrontTag, -1, {0, 1, 3, 4, 6, 8, 2, 5, 7}},
      {"send to back", kPVSendToBackTag, -1, {2, 5, 7, 0, 1, 3, 4, 6, 8}},
      {"place over 4", kPVPlaceOverTag, 4, {0, 1, 3, 4, 2, 5, 7, 6, 8}},
      {"place under 4", kPVPlaceUnderTag, 4, {0, 1, 3, 2, 5, 7, 4, 6, 8}},
      {"place over a selected reference leaves it in place", kPVPlaceOverTag, 5, {0, 1, 3, 4, 5, 2, 7, 6, 8}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The positions in the table count from 0, so the layer must be empty before nine new boxes
    // are added.
    while (layer(0).count() > 0)
      layer(0).removeGraphic(*layer(0).lastObject());
    const std::vector<GraphicPtr> boxes = nine();
    select(pick(boxes, {2, 5, 7}));
    const platform::PlistDictionary before = saved();
    ASSERT_TRUE(send("changeStackingOrder:", c.tag));
    // For the two placement modes the action only asks for a reference; the move happens once this
    // pick is answered. Front and back have already finished by now.
    if (c.picked >= 0)
      engine.pick(boxes[static_cast<std::size_t>(c.picked)]);
    std::vector<GraphicPtr> expected;
    for (int i : c.expected)
      expected.push_back(boxes[static_cast<std::size_t>(i)]);
    EXPECT_EQ(layer(0).graphics(), expected);
    EXPECT_EQ(selected().size(), 3u);
    ASSERT_TRUE(undoManager().undo());
    EXPECT_EQ(layer(0).graphics(), boxes);
    EXPECT_EQ(saved(), before);
    ASSERT_TRUE(undoManager().redo());
    EXPECT_EQ(layer(0).graphics(), expected);
  }
}

TEST_F(ArrangeCommandsTest, ChangesThatMoveNothingStillRecordTheirStep)
{
  const std::vector<GraphicPtr> boxes = nine();
  // Under a reference that is already just above.
  select({boxes[3]});
  // Box 3 already lies directly below box 4, so the order stays the same while the step is still
  // recorded.
  ASSERT_TRUE(send("changeStackingOrder:", kPVPlaceUnderTag));
  engine.pick(boxes[4]);
  EXPECT_EQ(layer(0).graphics(), boxes);
  EXPECT_EQ(undoManager().undoActionName(), "Place Under");

  // A locked layer as destination.
  layer(1).setLocked(true);
  ASSERT_TRUE(send("moveObjectsToLayer:", 1));
  EXPECT_EQ(layer(0).graphics(), boxes);
  // Moving to a layer records its step under this name, which also tells it apart from the Place
  // Under step before it.
  EXPECT_EQ(undoManager().undoActionName(), "Bring to Front");
  ASSERT_EQ(takeChanges().size(), 2u) << "each posts its empty change";

  // A pick on a locked layer is refused before the command.
  const GraphicPtr onLocked = box(2, {0, 50, 8, 8});
  layer(2).setLocked(true);
  ASSERT_TRUE(send("changeStackingOrder:", kPVPlaceOverTag));
  engine.pick(onLocked);
  // The name is still the one from the layer move. A pick that had been accepted would have
  // recorded a newer step.
  EXPECT_EQ(undoManager().undoActionName(), "Bring to Front");
}

TEST_F(ArrangeCommandsTest, MoveToLayerStacksOnTopAndAHiddenLayerTakesThemOutOfTheSelection)
{
  const GraphicPtr a = box(0, {0, 0, 8, 8});
  const GraphicPtr b = box(0, {10, 0, 8, 8});
  const GraphicPtr resident = box(1, {20, 0, 8, 8});
  select({a, b});
  ASSERT_TRUE(send("moveObjectsToLayer:", 1));
  EXPECT_EQ(layer(1).graphics(), (std::vector<GraphicPtr>{resident, a, b}));
  EXPECT_EQ(selected(), (std::vector<GraphicPtr>{a, b}));

  // The graphics still move to the hidden layer, but they drop out of the selection.
  layer(2).setVisible(false);
  ASSERT_TRUE(send("moveObjectsToLayer:", 2));
  EXPECT_EQ(layer(2).graphics(), (std::vector<GraphicPtr>{a, b}));
  EXPECT_TRUE(selected().empty());

  // Each move is a step of its own, so it takes two undos to get from layer 2 through layer 1 back
  // to layer 0.
  ASSERT_TRUE(undoManager().undo());
  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(layer(0).graphics(), (std::vector<GraphicPtr>{a, b}));
  EXPECT_EQ(layer(1).graphics(), std::vector<GraphicPtr>{resident});
}

TEST_F(ArrangeCommandsTest, AStaleLayerMenuOrAPlacementWithoutReferenceMovesNothing)
{
  const GraphicPtr a = box(0, {0, 0, 8, 8});
  select({a});
  // Layers 0 to 2 are in use, so these tags lie just below, just past and far past the valid
  // range. The action still counts as handled.
  for (int tag : {-1, 3, 1000}) {
    EXPECT_TRUE(send("moveObjectsToLayer:", tag));
    EXPECT_EQ(layer(0).graphics(), std::vector<GraphicPtr>{a});
  }
  // A placement needs a reference graphic; naming a destination layer, as the next call does, is
  // no substitute.
  actions->changeStackingOrder(PVGraphicViewActions::kPlaceOver, nullptr, nullptr);
  actions->changeStackingOrder(PVGraphicViewActions::kPlaceUnder, nullptr, &layer(1));
  EXPECT_EQ(layer(0).graphics(), std::vector<GraphicPtr>{a});
  EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(ArrangeCommandsTest, APickAnsweredAfterTheCanvasClosedDoesNothing)
{
  const GraphicPtr a = box(0, {0, 0, 8, 8});
  const GraphicPtr b = box(0, {10, 0, 8, 8});
  select({a});
  ASSERT_TRUE(send("changeStackingOrder:", kPVPlaceOverTag));
  ASSERT_EQ(engine.pushes.size(), 1u);
  // A copy of the request, taken while the canvas is open, lets the test deliver the answer by
  // hand after the window has closed.
  const CommandToolEngine::Push push = engine.pushes.back();
  closeWindow();
  PVGraphicPickerPick answer;
  answer.graphic = b;
  push.selector(*push.data, answer);
  // Had the answer been carried out, the first box would now lie above the second.
  EXPECT_EQ(layer(0).graphics(), (std::vector<GraphicPtr>{a, b}));
}

TEST_F(ArrangeCommandsTest, GroupGoesWhereTheTopmostMemberWasInItsLayer)
{
  // Across layers: into the circle's layer, at its place, rectangle first.
  const GraphicPtr rectangle = box(1, {0, 0, 10, 10});
  const GraphicPtr below = box(2, {0, 20, 10, 10});
  const GraphicPtr circle = box(2, {20, 0, 10, 10});
  const GraphicPtr above = box(2, {40, 0, 10, 10});
  select({rectangle, circle});
  const platform::PlistDictionary before = saved();
  ASSERT_TRUE(send("groupObjects:", kPVGroupTag));
  ASSERT_EQ(layer(2).count(), 3);
  const auto group = std::dynamic_pointer_cast<PVGroupGraphic>(layer(2).graphics()[1]);
  ASSERT_NE(group, nullptr);
  // Members keep their stacking order across layers, so the rectangle from layer 1 comes before
  // the circle from layer 2.
  EXPECT_EQ(group->graphics(), (std::vector<GraphicPtr>{rectangle, circle}));
  EXPECT_EQ(layer(2).graphics()[0], below);
  EXPECT_EQ(layer(2).graphics()[2], above);
  EXPECT_EQ(layer(1).count(), 0);
  EXPECT_EQ(selected(), std::vector<GraphicPtr>{group});
  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(layer(1).graphics(), std::vector<GraphicPtr>{rectangle});
  EXPECT_EQ(layer(2).graphics(), (std::vector<GraphicPtr>{below, circle, above}));
  EXPECT_EQ(selected(), (std::vector<GraphicPtr>{rectangle, circle}));
  EXPECT_EQ(saved(), before);
  ASSERT_TRUE(undoManager().redo());
  EXPECT_EQ(layer(2).graphics(), (std::vector<GraphicPtr>{below, group, above}));
  EXPECT_EQ(group->graphics(), (std::vector<GraphicPtr>{rectangle, circle}));
  EXPECT_EQ(layer(1).count(), 0);
  // Takes the rectangle and the circle out of the group again, so that the loop below finds all
  // four in their own layers.
  ASSERT_TRUE(undoManager().undo());

  // Positions 2, 5 and 7 of nine: the group lands at 5, a locked member stays.
  for (const GraphicPtr& g : {rectangle, below, circle, above})
    layer(g == rectangle ? 1 : 2).removeGraphic(*g);
  const std::vector<GraphicPtr> boxes = nine();
  // Lets the locked box 8 be part of the selection, so that the group command has a locked member
  // to leave out.
  context().setAllowPickingLockedObjects(true);
  boxes[8]->setLocked(true);
  select(pick(boxes, {2, 5, 7, 8}));
  ASSERT_TRUE(send("groupObjects:", kPVGroupTag));
  // Nine boxes less three members plus one group make seven. The topmost member was at 7 with two
  // members below it, so the group lands at 7 - 2 = 5, just under box 8.
  ASSERT_EQ(layer(0).count(), 7);
  EXPECT_EQ(layer(0).graphics()[5]->className(), PVGroupGraphic::kClassName);
  EXPECT_EQ(layer(0).graphics()[6], boxes[8]);
  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(layer(0).graphics(), boxes);
  ASSERT_TRUE(undoManager().redo());
  EXPECT_EQ(layer(0).graphics()[5]->className(), PVGroupGraphic::kClassName);
  EXPECT_EQ(layer(0).count(), 7);
}

TEST_F(ArrangeCommandsTest, GroupWithNothingItMayTakeMakesNoGroupAndNoStep)
{
  const GraphicPtr a = box(1, {0, 0, 10, 10});
  const GraphicPtr b = box(1, {20, 0, 10, 10});
  select({a, b});
  // Locked only after selecting. The boxes carry no lock of their own, so the menu item stays
  // enabled although the command can take neither of them.
  layer(1).setLocked(true);
  platform::gui::MenuItem item("", "groupObjects:");
  item.setTag(kPVGroupTag);
  EXPECT_TRUE(enabled(item)) << "the menu counts own lock flags only";
  ASSERT_TRUE(send("groupObjects:", kPVGroupTag));
  EXPECT_EQ(layer(1).graphics(), (std::vector<GraphicPtr>{a, b}));
  EXPECT_FALSE(undoManager().canUndo());
  // Leaving early must not leave the selection's notifications switched off.
  EXPECT_TRUE(selection->postsNotifications());
}

TEST_F(ArrangeCommandsTest, UngroupDropsTheGroupShadowAndLeavesTextObjectsWhole)
{
  const GraphicPtr under = box(0, {0, 0, 5, 5});
  const auto group = PVGroupGraphic::make();
  const GraphicPtr first = PVPathGraphic::make(filledRect({10, 0, 10, 10}, platform::Color::black()));
  const GraphicPtr second = PVPathGraphic::make(filledRect({30, 0, 10, 10}, platform::Color::black()));
  group->addGraphics({first, second});
  // The shadow belongs to the group alone. Ungrouping must remove it without passing it to the
  // members, and undo must bring it back.
  group->setShadow(platform::Shadow{{3, -3}, 2, platform::Color::black()});
  layer(0).addGraphic(group);
  const GraphicPtr over = box(0, {50, 0, 5, 5});
  select({group});
  const platform::PlistDictionary before = saved();

  ASSERT_TRUE(send("ungroupObjects:", kPVUngroupTag));
  EXPECT_EQ(layer(0).graphics(), (std::vector<GraphicPtr>{under, first, second, over}));
  EXPECT_EQ(selected(), (std::vector<GraphicPtr>{first, second}));
  EXPECT_FALSE(first->hasShadow());
  EXPECT_FALSE(group->hasShadow());
  ASSERT_TRUE(undoManager().undo());
  EXPECT_TRUE(group->hasShadow());
  EXPECT_EQ(saved(), before);
  EXPECT_EQ(selected(), std::vector<GraphicPtr>{group});

  platform::TextAttributes attributes;
  attributes.font = platform::Font::systemFont(24);
  const auto text = PVTextGroupGraphic::make(platform::AttributedString("I", attributes), {}, {0, 50}, {0, 50}, 0, {});
  text->addGraphic(PVPathGraphic::make(filledRect({0, 50, 4, 18}, platform::Color::black())));
  layer(0).addGraphic(text);
  select({text});
  const platform::PlistDictionary withText = saved();
  ASSERT_TRUE(send("ungroupObjects:", kPVUngroupTag));
  // The text object stays in one piece, yet the command still records its step.
  EXPECT_EQ(saved(), withText);
  EXPECT_EQ(undoManager().undoActionName(), "Ungroup Objects");
}

}  // namespace
}  // namespace pellmark::testing
