/*
 * Replays undo steps recorded through an undoer and compares the order of what happens. The
 * recorded entries, the hub's freeze and thaw calls and the posted design changes all append to
 * one shared log, so a single comparison covers both content and order. Tests record inside
 * begin/end group calls or loosely, drive undo and redo through the manager, and call take() to
 * read and empty the log between phases.
 */
#include "model/PVUndoer.h"

#include "graphics/services/PVSettingsHub.h"
#include "model/PVDamageArea.h"
#include "model/PVDesignChanged.h"
#include "model/PVUndoManager.h"
#include "platform/runtime/RunLoop.h"
#include "platform/system/UserDefaults.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using Log = std::vector<std::string>;

// Logs when the colour palettes are frozen and thawed.
class PaletteHub : public PVSettingsHub {
public:
  PaletteHub(platform::UserDefaults& defaults, Log& log) : PVSettingsHub(defaults), log_(log) {}
  void freezeColorUIUpdates() override { log_.push_back("freeze"); }
  void thawColorUIUpdates() override { log_.push_back("thaw"); }

private:
  Log& log_;
};

// Builds one log line from a notification: its type number, then its rectangles in stored order. A
// missing area adds "everything", while an area without rectangles adds nothing, so the two stay
// distinguishable.
std::string describe(const platform::Notification& n)
{
  std::string text = "post type ";
  text += std::to_string(designChangeType(n));
  auto area = designChangeDamageArea(n);
  if (!area)
    return text + " everything";
  for (const platform::Rect& r : area->rectsToRepair()) {
    text += ' ';
    text += platform::stringFromRect(r);
  }
  return text;
}

class PVUndoerTest : public ::testing::Test {
protected:
  // Members are built before this body runs and destroyed after the destructor's, so the hub
  // exists for as long as it is installed.
  PVUndoerTest() { PVSettingsHub::install(&hub); }
  ~PVUndoerTest() override { PVSettingsHub::install(nullptr); }

  // Logs which way an entry ran.
  void record(PVUndoer& through, const std::string& label)
  {
    // The label is captured by value because the entries run after this call has returned.
    through.recordUndo([this, label] { log.push_back("undo " + label); },
                       [this, label] { log.push_back("redo " + label); });
  }
  void record(const std::string& label) { record(undoer, label); }

  Log take() { return std::exchange(log, {}); }

  // Declared first so that it is destroyed last: the hub, the entries and the observer all write
  // to it.
  Log log;
  platform::UserDefaults defaults{""};
  PaletteHub hub{defaults, log};
  platform::RunLoop loop;
  platform::NotificationCenter center;
  std::shared_ptr<PVUndoManager> manager = std::make_shared<PVUndoManager>(loop, center);
  // Only its address is used, as the identity that the undoer and the observer share. No PVDesign
  // lies behind the cast pointer, so it must not be dereferenced.
  int designToken = 0;
  const PVDesign* design = reinterpret_cast<const PVDesign*>(&designToken);
  PVUndoer undoer{design, manager, center};
  // Filtered by the design's address, and declared last so that it goes first, while the center
  // and the log still exist.
  platform::ObserverToken observer =
      center.addObserver(PVDesignChanged, design, [this](const platform::Notification& n) { log.push_back(describe(n)); });
};

TEST_F(PVUndoerTest, UndoAndRedoRunTheEntriesThenPostTheirAreaOnce)
{
  auto undoArea = PVDamageArea::damageArea();
  auto redoArea = PVDamageArea::damageArea();
  undoArea->addDamageRect({0, 0, 10, 10});
  undoer.beginUndoGroupingWithUndoDamageArea(undoArea);
  undoer.setActionName("Move");
  record("a");
  record("b");
  // Added after the group opened: still part of what undo redraws.
  undoArea->addDamageRect({50, 50, 10, 10});
  redoArea->addDamageRect({5, 5, 1, 1});
  undoer.endUndoGroupingWithRedoDamageArea(redoArea);
  EXPECT_EQ(take(), Log{}) << "recording posts nothing and freezes nothing";
  EXPECT_EQ(manager->undoActionName(), "Move");

  ASSERT_TRUE(manager->undo());
  // Undo runs the entries newest first, redo in recorded order. The post comes once, after the
  // last entry and before the thaw.
  EXPECT_EQ(take(), (Log{"freeze", "undo b", "undo a", "post type 2 {{0, 0}, {10, 10}} {{50, 50}, {10, 10}}", "thaw"}));
  ASSERT_TRUE(manager->redo());
  EXPECT_EQ(take(), (Log{"freeze", "redo a", "redo b", "post type 2 {{5, 5}, {1, 1}}", "thaw"}));
  ASSERT_TRUE(manager->undo());
  EXPECT_EQ(take().size(), 5u) << "the entries moved back to the undo history";
}

TEST_F(PVUndoerTest, FullRedrawGroupsPostWithoutAnAreaAndLeaveThePalettesAlone)
{
  undoer.beginUndoGroupingWithFullRedraw();
  record("recolour");
  undoer.endUndoGroupingWithFullRedraw();
  EXPECT_EQ(take(), Log{});
  manager->undo();
  EXPECT_EQ(take(), (Log{"undo recolour", "post type 2 everything"}));
  manager->redo();
  EXPECT_EQ(take(), (Log{"redo recolour", "post type 2 everything"}));
}

TEST_F(PVUndoerTest, AOneWayEntryStaysInTheHistories)
{
  undoer.beginUndoGroupingWithFullRedraw();
  undoer.recordUndo([this] { log.push_back("decrement"); }, nullptr);
  undoer.endUndoGroupingWithFullRedraw();
  manager->undo();
  manager->redo();
  manager->undo();
  // The redo in the middle has no action to run, yet it still posts and moves the step back, which
  // is why the second undo can decrement again.
  EXPECT_EQ(take(), (Log{"decrement", "post type 2 everything", "post type 2 everything", "decrement",
                         "post type 2 everything"}));
}

struct Tally {
  std::vector<int> calls;
  void none() { calls.push_back(0); }
  void one(int a) { calls.push_back(a); }
  void two(int a, const std::string& b) { calls.push_back(a + static_cast<int>(b.size())); }
};

TEST_F(PVUndoerTest, OperationsCarryUpToTwoArgumentsAndKeepTheirObjectAlive)
{
  auto tally = std::make_shared<Tally>();
  std::weak_ptr<Tally> watch = tally;
  undoer.beginUndoGroupingWithFullRedraw();
  undoer.recordUndo(PVUndoer::operation(tally, &Tally::none), PVUndoer::operation(tally, &Tally::one, 7));
  undoer.recordUndo(PVUndoer::operation(tally, &Tally::two, 1, std::string("abc")), nullptr);
  undoer.endUndoGroupingWithFullRedraw();
  // Kept for reading the calls after the test drops its own reference; it is valid only while the
  // entries hold the object.
  Tally* seen = tally.get();
  tally.reset();
  ASSERT_FALSE(watch.expired()) << "the entries hold their object";

  manager->undo();
  manager->redo();
  // Undo takes the newest entry first, so two() gives 1 + 3 = 4 and then none() gives 0. Redo runs
  // one(7); the second entry has no redo and adds nothing.
  EXPECT_EQ(seen->calls, (std::vector<int>{4, 0, 7}));

  manager->removeAllActions();
  EXPECT_TRUE(watch.expired()) << "removing the entries lets their object go";
}

TEST_F(PVUndoerTest, TopLevelGroupsStaySeparateStepsWhileLooseRegistrationsOfOneEventFormOne)
{
  struct Case {
    const char* name;
    std::function<void()> recordInOneEvent;
    std::size_t steps;
  };
  auto group = [this](const char* label) {
    undoer.beginUndoGroupingWithUndoDamageArea(PVDamageArea::damageArea());
    record(label);
    undoer.endUndoGroupingWithRedoDamageArea(nullptr);
  };
  // A group opened after a loose entry joins that entry's step, so select then create is 1. In the
  // reverse order the group has already closed as a step of its own and the loose entry starts
  // another, giving 2. Nested groups count as their outermost one.
  const Case cases[] = {
      {"two groups", [&] { group("first"), group("second"); }, 2},
      {"loose registrations", [&] { record("move"), record("select"); }, 1},
      {"group, then loose", [&] { group("create"), record("select"); }, 2},
      {"loose, then group", [&] { record("select"), group("create"); }, 1},
      {"nested groups", [&] {
         undoer.beginUndoGroupingWithFullRedraw();
         group("inner");
         undoer.endUndoGroupingWithFullRedraw();
       }, 1},
  };
  for (const Case& c : cases) {
    manager->removeAllActions();
    {
      // The scope must end before the checks, because the end of the event closes the group that
      // loose entries leave open.
      platform::EventScope event(loop);
      c.recordInOneEvent();
    }
    EXPECT_EQ(manager->groupingLevel(), 0) << c.name;
    EXPECT_EQ(manager->undoStepCount(), c.steps) << c.name;
    EXPECT_TRUE(manager->groupsByEvent()) << c.name;
  }
}

TEST_F(PVUndoerTest, TheLockKeepsBothHistoriesUntilItIsLifted)
{
  for (const char* label : {"one", "two"}) {
    undoer.beginUndoGroupingWithFullRedraw();
    record(label);
    undoer.endUndoGroupingWithFullRedraw();
  }
  manager->undo();
  manager->setLocked(true);
  manager->removeAllActions();
  manager->removeAllActionsWithTarget(&undoer);
  EXPECT_EQ(manager->undoStepCount(), 1u);
  EXPECT_EQ(manager->redoStepCount(), 1u);
  manager->setLocked(false);
  manager->removeAllActions();
  EXPECT_FALSE(manager->canUndo());
  EXPECT_FALSE(manager->canRedo());
}

TEST_F(PVUndoerTest, RemovalByAnUndoerTakesBackEverythingRecordedThroughItAndNothingElse)
{
  // Shares the design, manager and center with the fixture's undoer, so only the undoer itself can
  // tell their entries apart.
  PVUndoer penToolUndoer(design, manager, center);
  undoer.beginUndoGroupingWithFullRedraw();
  record("recolour");
  undoer.endUndoGroupingWithFullRedraw();
  auto area = PVDamageArea::damageArea();
  for (const char* point : {"first point", "second point"}) {
    penToolUndoer.beginUndoGroupingWithUndoDamageArea(area);
    record(penToolUndoer, point);
    penToolUndoer.endUndoGroupingWithRedoDamageArea(area);
  }
  // Loose entries go too.
  record(penToolUndoer, "loose");
  manager->removeAllActionsWithTarget(&penToolUndoer);
  EXPECT_EQ(manager->undoStepCount(), 1u);
  manager->undo();
  EXPECT_EQ(take(), (Log{"undo recolour", "post type 2 everything"}));
  EXPECT_FALSE(manager->canUndo());
}

TEST_F(PVUndoerTest, StepsOfAnUndoerThatIsGoneStillReplay)
{
  {
    // Destroyed at the end of this block, before the undo, so the recorded step has to hold what
    // it needs to freeze, post its area and thaw.
    PVUndoer penToolUndoer(design, manager, center);
    auto area = PVDamageArea::damageArea();
    area->addDamageRect({1, 2, 3, 4});
    penToolUndoer.beginUndoGroupingWithUndoDamageArea(area);
    penToolUndoer.recordUndo([this] { log.push_back("undo point"); }, nullptr);
    penToolUndoer.endUndoGroupingWithRedoDamageArea(area);
  }
  manager->undo();
  EXPECT_EQ(take(), (Log{"freeze", "undo point", "post type 2 {{1, 2}, {3, 4}}", "thaw"}));
}

}  // namespace
