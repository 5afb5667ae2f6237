#pragma once
// The single-threaded driver of deferred work: delayed performs, repeating
// timers and the idle-time posting of notification queues. It also knows
// when one event is being handled, which the undo manager uses to group the
// registrations of one event into one step, and whether a mouse button is
// held, during which idle-time notifications wait.
//
// With a QCoreApplication the main run loop rides on Qt's event loop; without
// one (tests, command-line tools) it is driven by hand with runUntilIdle()
// and, on a manual clock, advanceBy().

#include "platform/runtime/NotificationCenter.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace platform {

class NotificationQueue;
class QtRunLoopDriver;

// Identifies one scheduled call; 0 is never a scheduled call.
struct PerformId {
  unsigned long long value = 0;
  explicit operator bool() const { return value != 0; }
  bool operator==(const PerformId&) const = default;
};

class RunLoop {
public:
  using Callback = std::function<void()>;

  enum class Driver {
    Headless,         // driven only by runUntilIdle() and advanceBy()
    QtWhenAvailable,  // also rides on Qt's event loop while a QCoreApplication exists
  };

  explicit RunLoop(Driver driver = Driver::Headless);
  ~RunLoop();
  RunLoop(const RunLoop&) = delete;
  RunLoop& operator=(const RunLoop&) = delete;

  // The process's run loop, on Qt's event loop when there is one.
  static RunLoop& main();

  // --- Delayed performs and timers -------------------------------------
  // A target is an identity only, never dereferenced. An object that
  // schedules calls on itself cancels them in its destructor
  // (cancelAllPerformRequests(this)), so it is never called back dead.
  PerformId performAfterDelay(double seconds, Callback call);
  PerformId performAfterDelay(const void* target, const std::string& action, double seconds, Callback call);
  PerformId scheduleRepeatingTimer(double interval, Callback tick, const void* target = nullptr);

  bool cancel(PerformId id);                                             // false if it was not pending
  void cancelPerformRequests(const void* target, const std::string& action);
  void cancelAllPerformRequests(const void* target);
  bool isScheduled(PerformId id) const;
  std::size_t scheduledCount() const { return byId_.size(); }

  // --- Clock ------------------------------------------------------------
  // Seconds on a monotonic clock, or on the manual clock once it is used.
  double now() const;
  void useManualClock(double startSeconds = 0);
  // Back to the monotonic clock, the timers keeping their distance from
  // the present: a test that moved time by hand leaves the loop as it
  // found it for the tests after it.
  void useMonotonicClock();
  bool usesManualClock() const { return manualNow_.has_value(); }

  // --- Driving by hand ---------------------------------------------------
  // Fires the timers that are due, ends the current pass (closing event
  // undo groups) and posts the idle-time notifications, until nothing is
  // left to do. Never sleeps.
  void runUntilIdle();
  // Moves the manual clock forward (switching to it if needed), firing each
  // timer at its own due time in order, with idle work between firings.
  void advanceBy(double seconds);

  // --- Events -------------------------------------------------------------
  void beginEvent();
  void endEvent();
  bool isHandlingEvent() const { return eventDepth_ > 0; }
  // Called when the outermost event ends and when a pass of the loop ends
  // with no event open. Destroying the token removes the handler.
  [[nodiscard]] ObserverToken observeEventEnd(std::function<void()> handler);
  // Asks Qt's event loop for one more pass soon, for work that waits for
  // the end of a pass (an undo group opened outside any event).
  void wakeUp();

  // --- Mouse ----------------------------------------------------------------
  // Idle-time notifications wait while a button is held, so that one drag
  // posts once, after the release.
  void setMouseButtonDown(bool down);
  bool isMouseButtonDown() const { return mouseButtonDown_; }

  // --- Holds ------------------------------------------------------------------
  // A modal session, a drag or an open menu runs a loop of its own inside
  // the event that began it; while one is held, idle-time notifications
  // wait for it to end (timers keep firing). Holds nest.
  void beginHold();
  void endHold();
  bool isHeld() const { return holdDepth_ > 0; }

private:
  friend class NotificationQueue;
  friend class QtRunLoopDriver;

  struct Timer {
    PerformId id;
    const void* target = nullptr;
    std::string action;
    double interval = 0;  // 0 for a one-shot perform
    std::shared_ptr<Callback> call;
  };
  using DueKey = std::pair<double, unsigned long long>;  // due time, then scheduling order

  PerformId schedule(double due, Timer timer);
  std::optional<double> nextDue() const;
  bool fireOneDueTimer();
  bool fireDueTimers();
  bool postIdleNotifications();
  void endPass();
  bool drainOnce();
  void drain();
  // Moves every timer's due time by `seconds`.
  void shiftTimers(double seconds);
  bool hasPostableIdleWork() const;
  bool mayPostIdleNotifications() const;

  void addQueue(NotificationQueue* queue);
  void removeQueue(NotificationQueue* queue);
  void idleWorkArrived();
  void timersChanged();
  QtRunLoopDriver* qtDriver();

  std::map<DueKey, Timer> timers_;
  std::unordered_map<unsigned long long, DueKey> byId_;
  unsigned long long nextId_ = 1;
  std::optional<double> manualNow_;
  int eventDepth_ = 0;
  int holdDepth_ = 0;
  bool mouseButtonDown_ = false;
  std::vector<NotificationQueue*> queues_;
  NotificationCenter hooks_;  // carries the event-end signal
  Driver driver_;
  std::unique_ptr<QtRunLoopDriver> qt_;
};

// Holds the run loop's idle work for as long as it lives.
class RunLoopHold {
public:
  explicit RunLoopHold(RunLoop& loop = RunLoop::main()) : loop_(loop) { loop_.beginHold(); }
  ~RunLoopHold() { loop_.endHold(); }
  RunLoopHold(const RunLoopHold&) = delete;
  RunLoopHold& operator=(const RunLoopHold&) = delete;

private:
  RunLoop& loop_;
};

// Marks one event being handled for as long as it lives.
class EventScope {
public:
  explicit EventScope(RunLoop& loop = RunLoop::main()) : loop_(loop) { loop_.beginEvent(); }
  ~EventScope() { loop_.endEvent(); }
  EventScope(const EventScope&) = delete;
  EventScope& operator=(const EventScope&) = delete;

private:
  RunLoop& loop_;
};

}  // namespace platform
