// Lock, unlock, unlock all and delete, through the menu actions.

#include "commands/CommandFixtures.h"

#include "platform/gui/DialogScript.h"

#include <numeric>

namespace pellmark::testing {
namespace {

// Drives locking, unlocking and deleting and checks the graphics' own state, the selection, the
// undo stack and the design changes posted for redrawing against each other. The longer tests take
// a saved snapshot, send a command, then undo it and compare. The changes are taken between steps,
// so that a count of one speaks for the latest step alone. The last tests cover the alert's text
// and what the commands do with nothing selected.
class LockDeleteCommandsTest : public CommandTest {};

TEST_F(LockDeleteCommandsTest, LockTakesTheUnlockedOnesOutOfTheSelectionAndUndoGivesThemBack)
{
  context().setAllowPickingLockedObjects(true);
  const GraphicPtr a = box(0, {0, 0, 10, 10});
  const GraphicPtr b = box(0, {20, 0, 10, 10});
  const GraphicPtr already = box(0, {40, 0, 10, 10});
  // Locked through the setter and then selected with the others, it shows that the command leaves
  // a graphic that was locked before in the selection and that undo does not unlock it.
  already->setLocked(true);
  select({a, b, already});
  const platform::PlistDictionary before = saved();

  ASSERT_TRUE(send("lockObjects:", kPVLockTag));
  EXPECT_TRUE(a->isLocked());
  EXPECT_TRUE(b->isLocked());
  EXPECT_EQ(selected(), std::vector<GraphicPtr>{already}) << "the newly locked ones leave the selection";
  std::vector<DesignChange> posted = takeChanges();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].type, PVDesignChangeGraphicsChanged);
  const std::vector<platform::Rect> redrawn = posted[0].area->rectsToRepair();
  // The union starts from an empty rectangle and grows over the recorded ones: x 0 to 10 and 20 to
  // 30 give a width of 30. Had the third graphic been included, the width would be 50.
  const platform::Rect covered = std::accumulate(redrawn.begin(), redrawn.end(), platform::Rect(), platform::unionRect);
  EXPECT_EQ(covered, platform::Rect(0, 0, 30, 10)) << "the two that were locked, not the third";

  ASSERT_TRUE(undoManager().undo());
  EXPECT_FALSE(a->isLocked());
  EXPECT_FALSE(b->isLocked());
  EXPECT_TRUE(already->isLocked());
  EXPECT_EQ(selected().size(), 3u);
  EXPECT_EQ(saved(), before);
  posted = takeChanges();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_EQ(posted[0].area->rectsToRepair(), redrawn) << "undo redraws what the lock recorded";

  ASSERT_TRUE(undoManager().redo());
  EXPECT_EQ(selected(), std::vector<GraphicPtr>{already});
  ASSERT_EQ(takeChanges().size(), 1u);
}

TEST_F(LockDeleteCommandsTest, UnlockAllSkipsHiddenAndLockedLayersAndIsAStepEvenWithNothingLocked)
{
  ASSERT_TRUE(send("unlockAllObjects:", kPVUnlockAllTag));
  EXPECT_EQ(undoManager().undoActionName(), "Unlock All") << "a step with nothing locked";
  EXPECT_TRUE(takeChanges().empty()) << "unlocking redraws nothing";

  const GraphicPtr open = box(0, {0, 0, 10, 10});
  const GraphicPtr hidden = box(1, {0, 0, 10, 10});
  const GraphicPtr onLocked = box(2, {0, 0, 10, 10});
  // Each graphic gets its own lock before its layer is hidden or locked, so that the layer's state
  // is the sole reason for two of them to be passed over.
  for (const GraphicPtr& g : {open, hidden, onLocked})
    g->setLocked(true);
  layer(1).setVisible(false);
  layer(2).setLocked(true);
  ASSERT_TRUE(send("unlockAllObjects:", kPVUnlockAllTag));
  EXPECT_FALSE(open->isLocked());
  EXPECT_TRUE(hidden->isLocked());
  EXPECT_TRUE(onLocked->isLocked());
  ASSERT_TRUE(undoManager().undo());
  EXPECT_TRUE(open->isLocked());
}

TEST_F(LockDeleteCommandsTest, UnlockClearsOnlyTheSelectedOnesOwnLocks)
{
  context().setAllowPickingLockedObjects(true);
  const GraphicPtr locked = box(0, {0, 0, 10, 10});
  const GraphicPtr other = box(0, {20, 0, 10, 10});
  locked->setLocked(true);
  other->setLocked(true);
  select({locked});
  ASSERT_TRUE(send("unlockObjects:", kPVUnlockTag));
  EXPECT_FALSE(locked->isLocked());
  EXPECT_TRUE(other->isLocked());
  EXPECT_TRUE(takeChanges().empty());
  ASSERT_TRUE(undoManager().undo());
  EXPECT_TRUE(locked->isLocked());
  EXPECT_TRUE(takeChanges().empty()) << "neither does its undo";
}

TEST_F(LockDeleteCommandsTest, DeleteSkipsALockedLayerAndUndoPutsTheOthersBackInPlace)
{
  const GraphicPtr under = box(0, {0, 0, 10, 10});
  const GraphicPtr first = box(0, {20, 0, 10, 10});
  const GraphicPtr between = box(0, {40, 0, 10, 10});
  const GraphicPtr second = box(0, {60, 0, 10, 10});
  const GraphicPtr kept = box(1, {80, 0, 10, 10});
  // The selection is made before layer 1 is locked, which leaves a selected graphic that delete
  // must pass over and keep selected.
  select({first, second, kept});
  layer(1).setLocked(true);
  const platform::PlistDictionary before = saved();
  // Starts counting after select, so that the selection made above does not add to the one notice
  // expected from the delete.
  NotificationCounter canvasSelection(PVSelectionChanged, static_cast<const PVActiveCanvas*>(canvas));

  ASSERT_TRUE(send("deleteSelectedObjects:", kPVDeleteTag));
  EXPECT_EQ(layer(0).graphics(), (std::vector<GraphicPtr>{under, between}));
  EXPECT_EQ(layer(1).graphics(), std::vector<GraphicPtr>{kept});
  EXPECT_EQ(selected(), std::vector<GraphicPtr>{kept});
  EXPECT_EQ(canvasSelection.count, 1) << "the handler tells the canvas's observers";
  const std::vector<DesignChange> deleted = takeChanges();
  ASSERT_EQ(deleted.size(), 1u);

  // Two rounds show that a redo leaves the step fit to be undone again. The deleted graphics must
  // return to indexes 1 and 3, between the ones that stayed, and not to the end of the list.
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(undoManager().undo());
    EXPECT_EQ(layer(0).graphics(), (std::vector<GraphicPtr>{under, first, between, second}));
    EXPECT_EQ(selected(), (std::vector<GraphicPtr>{first, second, kept}));
    EXPECT_EQ(saved(), before);
    ASSERT_TRUE(undoManager().redo());
    EXPECT_EQ(layer(0).graphics(), (std::vector<GraphicPtr>{under, between}));
  }
  for (const DesignChange& change : takeChanges())
    EXPECT_EQ(change.area, deleted[0].area) << "undo and redo post the area of the delete";
}

TEST_F(LockDeleteCommandsTest, DeleteWhileEditingTextDeletesTextOnly)
{
  const GraphicPtr g = box(0, {0, 0, 10, 10});
  select({g});
  // With this set, delete and deselect all go to the text view, one call each, while the graphic,
  // its selection, the selection notices and the undo stack stay untouched.
  engine.editingText = true;
  NotificationCounter canvasSelection(PVSelectionChanged, static_cast<const PVActiveCanvas*>(canvas));
  ASSERT_TRUE(send("deleteSelectedObjects:", kPVDeleteTag));
  ASSERT_TRUE(send("deselectAll:", kPVDeselectAllTag));
  EXPECT_EQ(document.textView.deletes, 1);
  EXPECT_EQ(document.textView.clears, 1);
  EXPECT_EQ(layer(0).count(), 1);
  EXPECT_EQ(selected().size(), 1u);
  EXPECT_EQ(canvasSelection.count, 0);
  EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(LockDeleteCommandsTest, TheMixedSelectionAlertSaysWhyWithOneButton)
{
  DialogScript script;
  script.click("OK");
  actions->objectsFromDifferentLayersAlert();
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0], (std::vector<std::string>{"Mixed Selection",
                                                       "You cannot select objects from different layers with this "
                                                       "command",
                                                       "OK"}));
}

TEST_F(LockDeleteCommandsTest, CommandsOnAnEmptySelectionRecordNothing)
{
  // One graphic exists but is not selected, so a command that fell back to the whole layer would
  // leave a step or a change behind. The calls go straight to the actions object, without menu
  // tags.
  box(0, {0, 0, 10, 10});
  actions->lockSelectedObjects();
  actions->unlockSelectedObjects();
  actions->deleteSelectedGraphicsWithUndoName("Delete Objects");
  actions->deselectAll();
  actions->groupSelectedObjects();
  actions->ungroupSelectedObjects();
  actions->changeStackingOrder(PVGraphicViewActions::kBringToFront, nullptr, nullptr);
  actions->moveSelectedObjects({10, 0});
  actions->scaleSelectedObjectsByX(2, 2, false);
  actions->reflectSelectedObjects(true);
  actions->offsetSelectedObjects(2);
  actions->alignSelectedObjectsWithAlignType(PVGraphicViewActions::kAlignLeft);
  actions->distributeSelectedObjectsWithDistributeType(PVGraphicViewActions::kDistributeHorizontally);
  actions->convertSelectedToGuideline();
  actions->handleArrowKeys(0xF700);
  EXPECT_FALSE(undoManager().canUndo());
  EXPECT_TRUE(takeChanges().empty());
}

}  // namespace
}  // namespace pellmark::testing
