/*
 * Tests a queue that holds notifications back until the run loop is idle and then posts them
 * through the centre. Enqueued items pass from the queue to the loop's idle work, then to the
 * centre, where the fixture's observer records them in posted. Nothing arrives before
 * runUntilIdle(), and even then a pressed mouse button, an event in progress or a hold on the loop
 * keeps it waiting. Coalescing flags decide whether a new item is dropped in favour of a similar
 * one already waiting.
 */
#include "platform/runtime/NotificationQueue.h"

#include "platform/runtime/RunLoop.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace platform;

namespace {

int sliderA, sliderB;

struct Posted {
  std::string name;
  const void* sender;
  int step;
  bool operator==(const Posted&) const = default;
};

// The member order matters: the queue is built from the centre and the loop, so both come before
// it and are destroyed after it. The token comes after posted, so the observer is gone before the
// vector it writes to.
class NotificationQueueTest : public ::testing::Test {
protected:
  RunLoop loop;
  NotificationCenter center;
  NotificationQueue queue{center, loop};
  std::vector<Posted> posted;
  // Hears all names from all senders. A notification without a "step" is recorded as -1.
  ObserverToken token = center.addObserver("", nullptr, [this](const Notification& n) {
    const int* step = n.userInfoValue<int>("step");
    posted.push_back({n.name, n.object, step ? *step : -1});
  });

  void enqueue(const std::string& name, const void* sender, int step, unsigned coalescing)
  {
    queue.enqueueWhenIdle(Notification{name, sender, {{"step", step}}}, coalescing);
  }
};

TEST_F(NotificationQueueTest, OneDragBecomesOnePostingAfterTheRelease)
{
  loop.setMouseButtonDown(true);
  // Each step is an event of its own, as in a real drag, so the five items must merge across
  // events and not just within one.
  for (int step = 1; step <= 5; ++step) {
    EventScope dragEvent(loop);
    enqueue("FinishedChanging", &sliderA, step, CoalesceOnName | CoalesceOnSender);
  }
  loop.runUntilIdle();
  EXPECT_TRUE(posted.empty()) << "held while the button is down";

  loop.setMouseButtonDown(false);
  {
    EventScope releaseEvent(loop);
    loop.runUntilIdle();
    EXPECT_TRUE(posted.empty()) << "not idle while an event is handled";
  }
  loop.runUntilIdle();
  EXPECT_EQ(posted, (std::vector<Posted>{{"FinishedChanging", &sliderA, 1}})) << "the first of the burst is kept";

  loop.runUntilIdle();
  EXPECT_EQ(posted.size(), 1u);
}

TEST_F(NotificationQueueTest, CoalescingFlagsDecideWhatCountsAsTheSame)
{
  // With the sender alone compared, steps 2 and 4 fold into step 1, as all three come from
  // sliderA. With the name alone, steps 3 and 4 do. With both, only step 4 repeats an earlier
  // pair.
  struct Case {
    const char* label;
    unsigned coalescing;
    std::vector<Posted> expected;
  } cases[] = {
      {"sender only", CoalesceOnSender, {{"Fill", &sliderA, 1}, {"Fill", &sliderB, 3}}},
      {"name only", CoalesceOnName, {{"Fill", &sliderA, 1}, {"Stroke", &sliderA, 2}}},
      {"name and sender", CoalesceOnName | CoalesceOnSender,
       {{"Fill", &sliderA, 1}, {"Stroke", &sliderA, 2}, {"Fill", &sliderB, 3}}},
      {"none", CoalesceNone,
       {{"Fill", &sliderA, 1}, {"Stroke", &sliderA, 2}, {"Fill", &sliderB, 3}, {"Fill", &sliderA, 4}}},
  };
  for (const auto& c : cases) {
    posted.clear();
    enqueue("Fill", &sliderA, 1, c.coalescing);
    enqueue("Stroke", &sliderA, 2, c.coalescing);
    enqueue("Fill", &sliderB, 3, c.coalescing);
    enqueue("Fill", &sliderA, 4, c.coalescing);
    loop.runUntilIdle();
    EXPECT_EQ(posted, c.expected) << c.label;
  }
}

TEST_F(NotificationQueueTest, EnqueuedWhilePostingStartsANewBurst)
{
  int reposts = 0;
  // The item being posted no longer counts as waiting, so an equal one enqueued now is kept
  // instead of merged, and the same runUntilIdle() posts it. The counter limits this to one
  // repeat; without it the loop would never become idle.
  auto again = center.addObserver("Fill", nullptr, [&](const Notification&) {
    if (reposts++ == 0)
      enqueue("Fill", &sliderA, 2, CoalesceOnName | CoalesceOnSender);
  });
  enqueue("Fill", &sliderA, 1, CoalesceOnName | CoalesceOnSender);
  loop.runUntilIdle();
  EXPECT_EQ(posted, (std::vector<Posted>{{"Fill", &sliderA, 1}, {"Fill", &sliderA, 2}}));
}

TEST_F(NotificationQueueTest, EachPostingIsAnEventOfItsOwn)
{
  int eventEnds = 0;
  auto ends = loop.observeEventEnd([&] { ++eventEnds; });
  bool inEvent = false;
  auto watch = center.addObserver("Fill", nullptr, [&](const Notification&) { inEvent = loop.isHandlingEvent(); });
  enqueue("Fill", &sliderA, 1, CoalesceNone);
  enqueue("Fill", &sliderA, 2, CoalesceNone);
  // Cleared after enqueuing, so that only events ending during the run are counted. The check is a
  // lower bound: two postings need two ends, and further ones are allowed.
  eventEnds = 0;
  loop.runUntilIdle();
  EXPECT_TRUE(inEvent);
  EXPECT_GE(eventEnds, 2);
}

TEST(NotificationQueue, QueueDestroyedByItsOwnObserverStopsPosting)
{
  RunLoop loop;
  NotificationCenter center;
  auto queue = std::make_unique<NotificationQueue>(center, loop);
  int calls = 0;
  auto token = center.addObserver("", nullptr, [&](const Notification&) {
    ++calls;
    // Destroys the queue while it is in the middle of posting "A". The queue must notice this on
    // return and not go on to "B".
    queue.reset();
  });
  queue->enqueueWhenIdle({"A", &sliderA, {}}, CoalesceNone);
  queue->enqueueWhenIdle({"B", &sliderA, {}}, CoalesceNone);
  loop.runUntilIdle();
  EXPECT_EQ(calls, 1);
}

TEST(NotificationQueue, OutlivingItsRunLoopIsHarmless)
{
  NotificationCenter center;
  auto loop = std::make_unique<RunLoop>();
  NotificationQueue queue(center, *loop);
  loop.reset();
  // With its loop gone the queue can still accept an item, but it simply stays pending.
  queue.enqueueWhenIdle({"A", &sliderA, {}});
  EXPECT_EQ(queue.pendingCount(), 1u);
}

}  // namespace

namespace {

TEST_F(NotificationQueueTest, AHeldLoopPostsWhenTheLastHoldEndsWhileTimersKeepFiring)
{
  int ticks = 0;
  {
    // Holds nest, and idle postings wait for the outermost to end. The timer with zero delay still
    // fires inside the inner hold, so ticks is 1 while posted is empty.
    RunLoopHold menu(loop);
    {
      RunLoopHold dragInsideIt(loop);
      enqueue("Changed", &sliderA, 1, CoalesceNone);
      loop.performAfterDelay(0, [&] { ++ticks; });
      loop.runUntilIdle();
    }
    loop.runUntilIdle();
    EXPECT_TRUE(posted.empty()) << "the outer hold still stands";
    EXPECT_EQ(ticks, 1);
  }
  EXPECT_FALSE(loop.isHeld());
  loop.endHold();  // unbalanced: ignored
  loop.runUntilIdle();
  EXPECT_EQ(posted, (std::vector<Posted>{{"Changed", &sliderA, 1}}));
}

}  // namespace
