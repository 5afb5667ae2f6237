/*
 * Records small logging actions in an undo manager, replays them, and checks what ran, in which
 * order, how many steps are left and what is announced. The fixture builds the manager on its own
 * run loop and notification center. An entry recorded through change logs itself and registers
 * again when it runs, so an undo fills the redo history and a redo the undo history. Loose
 * registrations form a step that closes when an EventScope ends or the loop goes idle, while
 * explicit groups need their begin and end calls in pairs.
 */
#include "platform/runtime/UndoManager.h"

#include "platform/runtime/RunLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace platform;

namespace {

// Only the addresses of these are used, as three distinct targets for registering and removing
// entries; their values are never read.
int layer, graphic, selection;

class UndoManagerTest : public ::testing::Test {
protected:
  // The manager is built from loop and center, so both must be declared before it: members are
  // constructed in this order and destroyed in reverse.
  RunLoop loop;
  NotificationCenter center;
  UndoManager undo{loop, center};
  std::vector<std::string> ran;

  // A symmetric entry the way the document's undoer records them: it
  // registers itself again whenever it runs, and logs which way it ran.
  void change(const void* target, const std::string& label)
  {
    // The entry runs only inside a replay, so whatever is not an undo is logged as a redo.
    // Registering again from within the replay puts the entry into the opposite history, which
    // lets it go back and forth any number of times. The label is captured by value because the
    // entry outlives this call.
    undo.registerUndo(target, [this, target, label] {
      ran.push_back((undo.isUndoing() ? "undo " : "redo ") + label);
      change(target, label);
    });
  }

  // Hands the log over and leaves it empty, so the next comparison sees only what ran after this
  // one.
  std::vector<std::string> takeRan() { return std::exchange(ran, {}); }
};

TEST_F(UndoManagerTest, NestedGroupsFoldIntoOneStepReplayedNewestFirst)
{
  undo.beginUndoGrouping();
  change(&graphic, "a");
  // The inner group adds no step of its own: b keeps its place between a and c in the outer step.
  undo.beginUndoGrouping();
  EXPECT_EQ(undo.groupingLevel(), 2);
  change(&graphic, "b");
  undo.endUndoGrouping();
  change(&graphic, "c");
  undo.endUndoGrouping();
  undo.endUndoGrouping();  // unbalanced: ignored
  EXPECT_EQ(undo.groupingLevel(), 0);
  EXPECT_EQ(undo.undoStepCount(), 1u);

  EXPECT_TRUE(undo.undo());
  EXPECT_EQ(takeRan(), (std::vector<std::string>{"undo c", "undo b", "undo a"}));
  EXPECT_EQ(undo.redoStepCount(), 1u);
  // The undo ran c, b, a and each registered again in that order. Redo also replays newest first,
  // so the order turns round to a, b, c.
  EXPECT_TRUE(undo.redo());
  EXPECT_EQ(takeRan(), (std::vector<std::string>{"redo a", "redo b", "redo c"}));
  EXPECT_EQ(undo.undoStepCount(), 1u);
  EXPECT_EQ(undo.redoStepCount(), 0u);
}

TEST_F(UndoManagerTest, AnUnbalancedEndDuringAReplayKeepsTheMirrorStepWhole)
{
  undo.beginUndoGrouping();
  change(&graphic, "a");
  // Runs between b and a during the undo and ends a group it never began. If that closed the
  // mirror group, b and a would land in two redo steps instead of one. It does not register again,
  // so the redo step holds only b and a.
  undo.registerUndo(&graphic, [&] { undo.endUndoGrouping(); });
  change(&graphic, "b");
  undo.endUndoGrouping();
  undo.undo();
  EXPECT_EQ(undo.redoStepCount(), 1u);
  undo.redo();
  EXPECT_EQ(takeRan(), (std::vector<std::string>{"undo b", "undo a", "redo a", "redo b"}));
}

TEST_F(UndoManagerTest, LooseRegistrationsOfOneEventFormOneStep)
{
  {
    EventScope mouseUp(loop);
    change(&graphic, "move");
    change(&selection, "select");
    // An explicit group inside the event nests in the event's step.
    undo.beginUndoGrouping();
    // The first loose registration has opened the event's group at level 1, so the explicit one is
    // level 2.
    EXPECT_EQ(undo.groupingLevel(), 2);
    change(&graphic, "recolour");
    undo.endUndoGrouping();
  }
  EXPECT_EQ(undo.groupingLevel(), 0);
  {
    EventScope keyDown(loop);
    change(&graphic, "nudge");
  }
  // Outside any event the step closes at the end of the loop's pass.
  change(&layer, "rename");
  // No event scope is open here, so the group stays open after the registration until the loop has
  // run.
  EXPECT_EQ(undo.groupingLevel(), 1);
  loop.runUntilIdle();
  EXPECT_EQ(undo.groupingLevel(), 0);
  // The three steps are move with select and recolour, then nudge, then rename.
  EXPECT_EQ(undo.undoStepCount(), 3u);

  undo.undo();
  undo.undo();
  undo.undo();
  EXPECT_EQ(takeRan(), (std::vector<std::string>{"undo rename", "undo nudge", "undo recolour", "undo select",
                                                 "undo move"}));
}

TEST_F(UndoManagerTest, WithoutGroupingByEventEachLooseRegistrationIsAStep)
{
  undo.setGroupsByEvent(false);
  EventScope event(loop);
  change(&graphic, "a");
  change(&graphic, "b");
  // Each registration is closed at once as a step of its own, so no group stays open although both
  // fall in one event.
  EXPECT_EQ(undo.groupingLevel(), 0);
  EXPECT_EQ(undo.undoStepCount(), 2u);
  undo.beginUndoGrouping();
  EXPECT_EQ(undo.groupingLevel(), 1) << "no event group underneath";
  undo.endUndoGrouping();
}

TEST_F(UndoManagerTest, ActionNamesFollowTheStepsBetweenHistories)
{
  undo.beginUndoGrouping();
  undo.setActionName("Create Box");
  change(&graphic, "create");
  undo.endUndoGrouping();
  {
    EventScope event(loop);
    undo.setActionName("Move");  // named before its first entry
    change(&graphic, "move");
    undo.setActionName("Group Objects");  // the last name given wins
  }
  struct Expect {
    std::string undoName, redoName;
  };
  // Reads both names afresh on each call, so every check sees the histories as they stand at that
  // moment.
  auto names = [&] { return Expect{undo.undoActionName(), undo.redoActionName()}; };
  auto check = [&](Expect e, const char* when) {
    EXPECT_EQ(names().undoName, e.undoName) << when;
    EXPECT_EQ(names().redoName, e.redoName) << when;
  };
  check({"Group Objects", ""}, "recorded");
  undo.undo();
  // A name travels with its step: the undone step takes its name to the redo side and uncovers the
  // one below.
  check({"Create Box", "Group Objects"}, "after one undo");
  undo.undo();
  check({"", "Create Box"}, "after two undos");
  undo.redo();
  check({"Create Box", "Group Objects"}, "after redo");
  EXPECT_TRUE(undo.canUndo());
  EXPECT_TRUE(undo.canRedo());

  // A new change makes what was undone unreachable.
  undo.beginUndoGrouping();
  change(&graphic, "fresh");
  undo.endUndoGrouping();
  EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoManagerTest, TheLevelLimitDropsTheOldestStep)
{
  undo.setLevelsOfUndo(2);
  for (const char* label : {"one", "two", "three"}) {
    EventScope event(loop);
    change(&graphic, label);
  }
  EXPECT_EQ(undo.undoStepCount(), 2u);
  // undo returns false once the history is empty, which ends the loop. Step "one" was dropped when
  // "three" made a third step.
  while (undo.undo()) {
  }
  EXPECT_EQ(takeRan(), (std::vector<std::string>{"undo three", "undo two"}));

  undo.setLevelsOfUndo(1);  // lowering the limit trims the kept steps too, furthest first
  // Redo holds "three" and "two", with "two" next in line, so a limit of 1 drops "three".
  EXPECT_EQ(undo.redoStepCount(), 1u);
  undo.redo();
  EXPECT_EQ(takeRan(), (std::vector<std::string>{"redo two"}));
  EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoManagerTest, RemovalByTargetDuringAnUndoSkipsTheRemovedEntries)
{
  {
    EventScope event(loop);
    change(&layer, "older layer step");
  }
  {
    EventScope event(loop);
    change(&graphic, "first");
    change(&selection, "selection");
    // Registered last in its step, so it runs first. It takes the selection entry out of the step
    // being replayed before that entry's turn, and out of the redo step left by the previous undo.
    // It does not register again, so the new redo step holds only "first".
    undo.registerUndo(&graphic, [&] {
      ran.push_back("drop the selection's entries");
      undo.removeAllActionsWithTarget(&selection);
    });
  }
  {
    EventScope event(loop);
    change(&selection, "only the selection");
  }
  EXPECT_EQ(undo.undoStepCount(), 3u);
  undo.undo();  // the selection-only step
  ran.clear();

  undo.undo();
  EXPECT_EQ(takeRan(), (std::vector<std::string>{"drop the selection's entries", "undo first"}));
  EXPECT_EQ(undo.redoStepCount(), 1u) << "the selection-only redo step went empty and vanished";
  // The older step's entry has the layer as its target, so the removal leaves it alone.
  EXPECT_EQ(undo.undoStepCount(), 1u);
  undo.redo();
  EXPECT_EQ(takeRan(), (std::vector<std::string>{"redo first"}));
}

TEST_F(UndoManagerTest, AnEntryWithTheLastStepJoinsOnlyAStepClosedInTheSameEvent)
{
  const auto follow = [this](const std::string& label) {
    // Only the first registration asks to join the last step. On a replay the entry registers
    // through change, as the replay's own group is then open to take it.
    undo.registerUndoWithLastStep(&selection, [this, label] {
      ran.push_back((undo.isUndoing() ? "undo " : "redo ") + label);
      change(&selection, label);
    });
  };
  {
    EventScope event(loop);
    // A command's group of its own, as the document's undoer opens it.
    undo.setGroupsByEvent(false);
    // With grouping by event off, this group has no event group underneath, so its end closes a
    // complete step while the event is still running.
    undo.beginUndoGrouping();
    change(&graphic, "command");
    undo.endUndoGrouping();
    undo.setGroupsByEvent(true);
    EXPECT_EQ(undo.groupingLevel(), 0);
    follow("reload");
  }
  EXPECT_EQ(undo.undoStepCount(), 1u) << "the reload joined the command's step";
  {
    EventScope event(loop);
    follow("later");
  }
  EXPECT_EQ(undo.undoStepCount(), 2u) << "a later event's entry is a step of its own";
  undo.undo();
  takeRan();

  // The reload was added to the step after the command, so it is undone first and redone last.
  undo.undo();
  EXPECT_EQ(takeRan(), (std::vector<std::string>{"undo reload", "undo command"}));
  undo.redo();
  EXPECT_EQ(takeRan(), (std::vector<std::string>{"redo command", "redo reload"}));
  EXPECT_EQ(undo.undoStepCount(), 1u);
}

TEST_F(UndoManagerTest, RemoveAllActionsEmptiesEverythingButKeepsGroupsBalanced)
{
  change(&graphic, "recorded");
  loop.runUntilIdle();
  undo.beginUndoGrouping();
  undo.beginUndoGrouping();
  change(&graphic, "inside an open group");
  // Clears the closed step as well as the entry in the open groups, but leaves the groups
  // themselves open.
  undo.removeAllActions();
  EXPECT_EQ(undo.groupingLevel(), 2) << "the caller's groups stay balanced";
  undo.endUndoGrouping();
  undo.endUndoGrouping();
  // The groups lost their only entry, so closing them adds no step.
  EXPECT_FALSE(undo.canUndo());

  // During an undo, the entries not yet run are dropped with the rest.
  undo.beginUndoGrouping();
  change(&graphic, "never undone");
  // Registered last, so it runs first and drops the other entry before its turn. The undo still
  // returns true, and nothing is left for either history.
  undo.registerUndo(&layer, [&] { undo.removeAllActions(); });
  undo.endUndoGrouping();
  EXPECT_TRUE(undo.undo());
  EXPECT_TRUE(ran.empty());
  EXPECT_FALSE(undo.canUndo());
  EXPECT_FALSE(undo.canRedo());
}

TEST_F(UndoManagerTest, DisabledRegistrationRecordsNothing)
{
  // Disabling is counted: two calls against one enable leave registration off.
  undo.disableUndoRegistration();
  undo.disableUndoRegistration();
  undo.enableUndoRegistration();
  EXPECT_FALSE(undo.isUndoRegistrationEnabled());
  {
    EventScope event(loop);
    undo.setActionName("Ignored");
    change(&graphic, "ignored");
  }
  EXPECT_FALSE(undo.canUndo());
  undo.enableUndoRegistration();
  undo.enableUndoRegistration();  // unbalanced: ignored
  EXPECT_TRUE(undo.isUndoRegistrationEnabled());
  // Shows that the surplus enable was not counted. A count gone below zero would take this single
  // disable back to zero and leave registration on.
  undo.disableUndoRegistration();
  EXPECT_FALSE(undo.isUndoRegistrationEnabled());
}

TEST_F(UndoManagerTest, UndoClosesAGroupLeftOpenButRefusesNestedOnes)
{
  undo.beginUndoGrouping();
  change(&graphic, "a");
  undo.beginUndoGrouping();
  EXPECT_FALSE(undo.undo());
  EXPECT_EQ(undo.groupingLevel(), 2);
  undo.endUndoGrouping();
  EXPECT_TRUE(undo.canUndo());
  // With one group open, undo closes it first and then replays it as the newest step; at level 2
  // above it refused and changed nothing.
  EXPECT_TRUE(undo.undo());
  EXPECT_EQ(takeRan(), (std::vector<std::string>{"undo a"}));
  EXPECT_EQ(undo.groupingLevel(), 0);

  undo.beginUndoGrouping();
  undo.endUndoGrouping();
  EXPECT_EQ(undo.undoStepCount(), 0u) << "an empty group is no step";
}

TEST_F(UndoManagerTest, ReplayIsAnnouncedAroundTheEntries)
{
  std::vector<std::string> heard;
  auto listen = [&](const char* name) {
    return center.addObserver(name, &undo, [&heard, name](const Notification&) { heard.push_back(name); });
  };
  ObserverToken tokens[] = {listen(UndoManagerWillUndoChange), listen(UndoManagerDidUndoChange),
                            listen(UndoManagerWillRedoChange), listen(UndoManagerDidRedoChange),
                            listen(UndoManagerDidCloseUndoGroup)};
  undo.beginUndoGrouping();
  // The outer entry runs on the undo and registers the inner one for the redo. The inner one
  // registers nothing, so the redo's own group stays empty, yet its closing is still announced.
  undo.registerUndo(&graphic, [&] {
    heard.push_back(undo.isUndoing() ? "entry undoing" : "entry redoing");
    undo.registerUndo(&graphic, [&] { heard.push_back(undo.isRedoing() ? "entry redoing" : "?"); });
  });
  undo.endUndoGrouping();
  undo.undo();
  undo.redo();
  EXPECT_EQ(heard, (std::vector<std::string>{UndoManagerDidCloseUndoGroup, UndoManagerWillUndoChange,
                                             "entry undoing", UndoManagerDidCloseUndoGroup, UndoManagerDidUndoChange,
                                             UndoManagerWillRedoChange, "entry redoing",
                                             UndoManagerDidCloseUndoGroup, UndoManagerDidRedoChange}));
  EXPECT_FALSE(undo.isUndoing());
  EXPECT_FALSE(undo.isRedoing());
}

// A document's undo manager keeps its histories while it is locked.
class LockableUndoManager : public UndoManager {
public:
  using UndoManager::UndoManager;
  bool locked = false;
  void removeAllActions() override
  {
    if (!locked)
      UndoManager::removeAllActions();
  }
};

// Documents count their changes from this mark: only a new step that
// reaches the undo history outside undo and redo carries it.
TEST_F(UndoManagerTest, OnlyANewUndoStepMarksTheClosingOfItsGroup)
{
  std::vector<bool> marks;
  ObserverToken token = center.addObserver(UndoManagerDidCloseUndoGroup, &undo, [&](const Notification& n) {
    // The check is on the pointer, so the key's presence alone makes a mark, whatever value is
    // stored under it.
    marks.push_back(n.userInfoValue<bool>(UndoManagerStepAddedKey) != nullptr);
  });
  undo.beginUndoGrouping();
  undo.beginUndoGrouping();
  change(&graphic, "nested");
  undo.endUndoGrouping();
  undo.endUndoGrouping();
  EXPECT_EQ(marks, (std::vector<bool>{false, true})) << "the top-level close only";
  marks.clear();

  undo.beginUndoGrouping();
  undo.endUndoGrouping();
  EXPECT_EQ(marks, (std::vector<bool>{false})) << "an empty group is no step";
  marks.clear();

  ASSERT_TRUE(undo.undo());
  ASSERT_TRUE(undo.redo());
  // Undo and redo each close one group, which gives two notifications without the key.
  EXPECT_EQ(marks, (std::vector<bool>{false, false})) << "replays mirror steps; they are no new change";
}

TEST(UndoManagerSubclass, CanIgnoreRequestsToClear)
{
  RunLoop loop;
  NotificationCenter center;
  LockableUndoManager manager(loop, center);
  UndoManager& asBase = manager;
  manager.beginUndoGrouping();
  manager.registerUndo(&graphic, [] {});
  manager.endUndoGrouping();
  manager.locked = true;
  // Called through the base type to show that the request reaches the override, which passes it on
  // only while unlocked.
  asBase.removeAllActions();
  EXPECT_TRUE(manager.canUndo());
  manager.locked = false;
  asBase.removeAllActions();
  EXPECT_FALSE(manager.canUndo());
}

}  // namespace
