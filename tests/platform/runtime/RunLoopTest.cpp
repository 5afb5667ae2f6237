/*
 * Tests delayed work, repeating timers, cancelling and event boundaries on the run loop. The
 * fixture switches its loop to a manual clock, so time passes when a test calls advanceBy() and
 * nothing has to sleep. Callbacks made by note() append their label to ran, which shows both what
 * ran and in which order. The last test uses the Qt driver instead and lets a real Qt event loop
 * drive the run loop, the notification queue and the undo manager together.
 */
#include "platform/runtime/RunLoop.h"

#include "platform/runtime/NotificationQueue.h"
#include "platform/runtime/UndoManager.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

class RunLoopTest : public ::testing::Test {
protected:
  RunLoopTest() { loop.useManualClock(); }
  RunLoop loop;
  std::vector<std::string> ran;

  RunLoop::Callback note(std::string label)
  {
    // The label is copied into the callback, but ran is reached through this, so the callback must
    // not outlive the fixture.
    return [this, label] { ran.push_back(label); };
  }
};

int canvas, otherCanvas;

TEST_F(RunLoopTest, PerformsRunInOrderOfDueTimeAndCancelledOnesNever)
{
  loop.performAfterDelay(0.3, note("0.3"));
  PerformId byToken = loop.performAfterDelay(0.1, note("cancelled by token"));
  loop.performAfterDelay(&canvas, "boundsFinishedChanging", 0.2, note("cancelled by action"));
  loop.performAfterDelay(&canvas, "tooltip", 0.2, note("cancelled with its target"));
  loop.performAfterDelay(&otherCanvas, "boundsFinishedChanging", 0.2, note("other target"));
  loop.performAfterDelay(0.1, note("0.1 first"));
  loop.performAfterDelay(0.1, note("0.1 second"));

  EXPECT_TRUE(loop.cancel(byToken));
  EXPECT_FALSE(loop.cancel(byToken));
  // Cancels by target and name together: "tooltip" on the same canvas and the same name on
  // otherCanvas both stay scheduled.
  loop.cancelPerformRequests(&canvas, "boundsFinishedChanging");
  loop.advanceBy(0.15);
  EXPECT_EQ(ran, (std::vector<std::string>{"0.1 first", "0.1 second"}));

  // Removes the remaining "tooltip" request of this canvas, while the one for otherCanvas survives
  // and runs at 0.2.
  loop.cancelAllPerformRequests(&canvas);
  loop.advanceBy(1);
  EXPECT_EQ(ran, (std::vector<std::string>{"0.1 first", "0.1 second", "other target", "0.3"}));
  EXPECT_EQ(loop.scheduledCount(), 0u);
}

TEST_F(RunLoopTest, ARestartedDelayRunsOnceAfterTheLastStep)
{
  // How a run of scroll steps becomes one step 0.4 s after the last one.
  auto step = [&] {
    loop.cancelPerformRequests(&canvas, "boundsFinishedChanging");
    loop.performAfterDelay(&canvas, "boundsFinishedChanging", 0.4, note("finished"));
  };
  // Steps fall at 0, 0.3, 0.6, 0.9 and 1.2, each cancelling the previous request 0.1 s before it
  // is due. The clock then stands at 1.5 and the last request is due at 1.6, hence the final 0.1.
  for (int i = 0; i < 5; ++i) {
    step();
    loop.advanceBy(0.3);
  }
  EXPECT_TRUE(ran.empty());
  loop.advanceBy(0.1);
  EXPECT_EQ(ran, (std::vector<std::string>{"finished"}));
}

TEST_F(RunLoopTest, RepeatingTimerTicksUntilItCancelsItself)
{
  int ticks = 0;
  double lastTick = 0;
  // Declared on its own because the callback captures it by reference. It has its value before the
  // first tick, since the clock has not moved yet.
  PerformId timer;
  timer = loop.scheduleRepeatingTimer(0.25, [&] {
    lastTick = loop.now();
    if (++ticks == 3)
      loop.cancel(timer);
  });
  loop.advanceBy(0.6);
  EXPECT_EQ(ticks, 2);
  // Inside a callback now() gives the time the tick was due, 0.5, and not the 0.6 the clock is
  // being moved to.
  EXPECT_DOUBLE_EQ(lastTick, 0.5);
  // Time for many more ticks, but the one at 0.75 is the third and cancels the timer from within.
  loop.advanceBy(10);
  EXPECT_EQ(ticks, 3);
  EXPECT_FALSE(loop.isScheduled(timer));
}

TEST_F(RunLoopTest, WorkScheduledByACallbackForNowRunsInTheSamePass)
{
  loop.performAfterDelay(0, [&] {
    ran.push_back("outer");
    loop.performAfterDelay(0, note("inner"));
  });
  loop.runUntilIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"outer", "inner"}));
}

TEST_F(RunLoopTest, TimerFiringsAndEventsEndAsEvents)
{
  int ends = 0;
  auto token = loop.observeEventEnd([&] { ++ends; });
  {
    EventScope outer(loop);
    {
      EventScope nested(loop);
    }
    EXPECT_EQ(ends, 0) << "only the outermost event ends";
  }
  EXPECT_EQ(ends, 1);

  bool inEvent = false;
  loop.performAfterDelay(0.1, [&] { inEvent = loop.isHandlingEvent(); });
  ends = 0;
  loop.advanceBy(0.1);
  EXPECT_TRUE(inEvent);
  EXPECT_GE(ends, 1);

  loop.endEvent();  // unbalanced: ignored
  EXPECT_FALSE(loop.isHandlingEvent());
}

TEST_F(RunLoopTest, BadDelaysRunAtOnce)
{
  loop.performAfterDelay(-5, note("negative"));
  // A NaN compares false with any number, so it cannot be ordered among due times. Both bad delays
  // count as zero and keep the order in which they were scheduled.
  loop.performAfterDelay(std::numeric_limits<double>::quiet_NaN(), note("nan"));
  loop.runUntilIdle();
  EXPECT_EQ(ran, (std::vector<std::string>{"negative", "nan"}));
}

// The Qt driver: timers, idle postings and the end of a pass come from Qt's
// own event loop.
TEST(RunLoopQt, DeferredWorkRunsOnQtsEventLoop)
{
  // Qt keeps referring to argc and argv, so they are declared before the application object and
  // outlive it.
  int argc = 1;
  char name[] = "test_platform";
  char* argv[] = {name, nullptr};
  // Text tests in the same process may have made the application object already.
  std::optional<QCoreApplication> app;
  // Qt allows one application object per process.
  if (!QCoreApplication::instance())
    app.emplace(argc, argv);

  RunLoop loop(RunLoop::Driver::QtWhenAvailable);
  NotificationCenter center;
  NotificationQueue queue(center, loop);
  UndoManager undo(loop, center);
  std::vector<std::string> log;
  QEventLoop events;

  undo.registerUndo(&canvas, [] {});  // outside any event: closes at the end of the pass
  EXPECT_EQ(undo.groupingLevel(), 1);

  auto token = center.addObserver("FinishedChanging", nullptr, [&](const Notification&) {
    log.push_back("posted");
    events.quit();
  });
  // The notification is enqueued twice with the default coalescing, yet the log expects a single
  // posting after the callback.
  loop.performAfterDelay(0.001, [&] {
    log.push_back("perform");
    queue.enqueueWhenIdle({"FinishedChanging", &canvas, {}});
    queue.enqueueWhenIdle({"FinishedChanging", &canvas, {}});
  });
  QTimer::singleShot(10000, &events, &QEventLoop::quit);  // a safety net, not a measurement
  events.exec();

  EXPECT_EQ(log, (std::vector<std::string>{"perform", "posted"}));
  // The group opened before the loop ran has been closed by the end of a pass, leaving one undo
  // step.
  EXPECT_EQ(undo.groupingLevel(), 0);
  EXPECT_EQ(undo.undoStepCount(), 1u);
}

}  // namespace
