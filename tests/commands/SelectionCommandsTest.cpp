// Select all, deselect all and invert the selection.

#include "commands/CommandFixtures.h"

namespace pellmark::testing {
namespace {

// Gives each reason for leaving a graphic out its own box: locked itself, a guideline, on a hidden
// layer, on a locked layer. Red and blue are the two with no such obstacle.
class SelectionCommandsTest : public CommandTest {
protected:
  // On layer 0: a red box, a blue box, a locked box, a guideline; on the
  // hidden layer 1 and the locked layer 2 one box each.
  void SetUp() override
  {
    CommandTest::SetUp();
    red = box(0, {0, 0, 10, 10});
    // The pick filter tests match on this fill. Blue keeps the one box() gave it, which has to
    // differ from red for them to mean anything.
    red->setFill(platform::Color::deviceRGB(1, 0, 0));
    blue = box(0, {20, 0, 10, 10});
    locked = box(0, {40, 0, 10, 10});
    locked->setLocked(true);
    guideline = box(0, {60, 0, 10, 10});
    guideline->setIsGuideline(true);
    onHidden = box(1, {0, 20, 10, 10});
    onLocked = box(2, {0, 40, 10, 10});
    layer(1).setVisible(false);
    layer(2).setLocked(true);
  }

  GraphicPtr red, blue, locked, guideline, onHidden, onLocked;
};

// The lists are compared whole, so no case may pick up onHidden or onLocked: even with locked
// objects allowed, the box on the locked layer stays out.
TEST_F(SelectionCommandsTest, SelectAllTakesWhatMayBeSelectedAndUndoRestoresTheSelectionBefore)
{
  struct Case {
    const char* name;
    bool allowLocked;
    bool guidelinesShown;
    bool filterRed;
    std::vector<int> expected;  // indexes into {red, blue, locked, guideline}
  };
  const std::vector<Case> cases = {
      {"plain", false, false, false, {0, 1}},
      {"locked allowed", true, false, false, {0, 1, 2}},
      {"guidelines shown", false, true, false, {0, 1, 3}},
      {"pick filter on red fills", false, false, true, {0}},
  };
  const std::vector<GraphicPtr> all = {red, blue, locked, guideline};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context().setAllowPickingLockedObjects(c.allowLocked);
    canvas->setGuidelinesVisible(c.guidelinesShown);
    context().setPickFilteringOn(c.filterRed);
    context().setFilterPickColor(platform::Color::deviceRGB(1, 0, 0));
    context().setFilterByColorType(PVToolContext::kFilterByFill);
    // Each case starts from a graphic that most of the cases would not select themselves, so the
    // undo has to bring back the recorded selection and cannot get it by choosing afresh.
    select({locked});
    ASSERT_TRUE(send("selectAll:", 0));
    // Turns indexes into graphics in the order listed: {0, 1, 3} becomes red, blue, guideline.
    std::vector<GraphicPtr> expected;
    for (int i : c.expected)
      expected.push_back(all[static_cast<std::size_t>(i)]);
    EXPECT_EQ(selected(), expected);
    ASSERT_TRUE(undoManager().undo());
    EXPECT_EQ(selected(), std::vector<GraphicPtr>{locked}) << "the locked graphic selected before comes back";
  }
}

// The filter is set to red while blue is the expected result, so an inversion that obeyed the
// filter would come out empty.
TEST_F(SelectionCommandsTest, InvertIgnoresThePickFilterAndTwiceGivesTheSelectionBack)
{
  context().setPickFilteringOn(true);
  context().setFilterPickColor(platform::Color::deviceRGB(1, 0, 0));
  select({red});
  ASSERT_TRUE(send("invertSelection:", kPVInvertSelectionTag));
  EXPECT_EQ(selected(), std::vector<GraphicPtr>{blue}) << "no locked graphic, no hidden guideline, filter ignored";
  ASSERT_TRUE(send("invertSelection:", kPVInvertSelectionTag));
  EXPECT_EQ(selected(), std::vector<GraphicPtr>{red});

  // Each inversion is its own step: one undo goes back to blue, the state between the two, and not
  // to the start.
  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(selected(), std::vector<GraphicPtr>{blue});
  ASSERT_TRUE(undoManager().redo());
  EXPECT_EQ(selected(), std::vector<GraphicPtr>{red});
}

TEST_F(SelectionCommandsTest, InvertOfNothingSelectsEverythingEligibleAsOneStep)
{
  // One counter listens to the selection list and the other to the canvas, since both post the
  // notification under the same name.
  NotificationCounter listChanges(PVSelectionChanged, selection.get());
  NotificationCounter canvasChanges(PVSelectionChanged, static_cast<const PVActiveCanvas*>(canvas));
  ASSERT_TRUE(send("invertSelection:", kPVInvertSelectionTag));
  EXPECT_EQ(selected(), (std::vector<GraphicPtr>{red, blue}));
  EXPECT_EQ(listChanges.count, 1) << "one notification for the whole inversion";
  EXPECT_EQ(canvasChanges.count, 1);

  ASSERT_TRUE(undoManager().undo());
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(listChanges.count, 2);
  // Two graphics were selected, yet a single undo empties the history.
  EXPECT_FALSE(undoManager().canUndo()) << "one step";
}

TEST_F(SelectionCommandsTest, DeselectAllOfNothingAndSelectAllWhileEditingTextRecordNothing)
{
  // The command is accepted although nothing is selected; the checks below show that it leaves
  // neither an undo step nor a posted change.
  ASSERT_TRUE(send("deselectAll:", kPVDeselectAllTag));
  engine.editingText = true;
  // Called on the actions object directly, so the result does not hang on whether send() would let
  // the command through while text is edited.
  actions->selectAll();
  EXPECT_TRUE(selected().empty());
  EXPECT_FALSE(undoManager().canUndo());
  EXPECT_TRUE(takeChanges().empty());

  engine.editingText = false;
  select({red, blue});
  ASSERT_TRUE(send("deselectAll:", kPVDeselectAllTag));
  EXPECT_TRUE(selected().empty());
  EXPECT_EQ(undoManager().undoActionName(), "Selection Change");
  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(selected(), (std::vector<GraphicPtr>{red, blue}));
}

// A selection change alters nothing of the drawing but the highlights, and
// says so, with the boxes of the highlights gone and come, for the step,
// its undo and its redo: a canvas then draws the highlights alone again.
TEST_F(SelectionCommandsTest, SelectionStepsDamageOnlyTheHighlightsOfWhatTheyChoseOrLetGo)
{
  struct Case {
    const char* name;
    const char* action;
    int tag;
    std::vector<GraphicPtr> before;
  };
  const std::vector<Case> cases = {
      {"select all", "selectAll:", 0, {red}},
      {"deselect all", "deselectAll:", kPVDeselectAllTag, {red, blue}},
      {"invert", "invertSelection:", kPVInvertSelectionTag, {blue}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    select(c.before);
    // Throws away the changes posted by select(), so the first check sees those of the step alone.
    takeChanges();
    // A graphic counts as covered when one repair rectangle holds its whole box; a box split
    // between two rectangles would not count.
    const auto covers = [](const PVDamageArea& area, const GraphicPtr& graphic) {
      return std::ranges::any_of(area.rectsToRepair(),
                                 [&](const platform::Rect& r) { return platform::containsRect(r, graphic->bbox()); });
    };
    // Taking the changes also empties the list, so each call judges one phase. A failed ASSERT
    // leaves this lambda only, and the test goes on with the next phase.
    const auto check = [&](const char* when) {
      SCOPED_TRACE(when);
      const std::vector<DesignChange> posted = takeChanges();
      ASSERT_EQ(posted.size(), 1u);
      ASSERT_TRUE(posted[0].area);
      EXPECT_TRUE(posted[0].area->changesOnlyHighlights());
      // Holds for each case: select all keeps red and adds blue, deselect all lets both go, and
      // invert swaps blue for red.
      for (const GraphicPtr& graphic : {red, blue})
        EXPECT_TRUE(covers(*posted[0].area, graphic)) << "both were or became selected";
    };
    ASSERT_TRUE(send(c.action, c.tag));
    check("the step");
    ASSERT_TRUE(undoManager().undo());
    check("its undo");
    ASSERT_TRUE(undoManager().redo());
    check("its redo");
  }
}

}  // namespace
}  // namespace pellmark::testing
