#include "platform/runtime/RunLoop.h"

#include "platform/runtime/NotificationQueue.h"
#include "platform/runtime/QtRunLoopDriver.h"

#include <algorithm>
#include <chrono>
#include <cmath>

namespace platform {
namespace {

constexpr char kEventDidEnd[] = "RunLoopEventDidEnd";
// Shorter repeat intervals would let one timer starve everything else.
constexpr double kMinimumTimerInterval = 0.0001;
// A handler that keeps re-queueing work must not hold the loop forever.
constexpr int kMaximumRoundsPerDrain = 100;

double sanitizedDelay(double seconds)
{
  return std::isfinite(seconds) && seconds > 0 ? seconds : 0;
}

double monotonicSeconds()
{
  using namespace std::chrono;
  return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

RunLoop::RunLoop(Driver driver) : driver_(driver) {}

RunLoop::~RunLoop()
{
  qt_.reset();
  for (NotificationQueue* queue : queues_)
    queue->detachFromLoop();
}

RunLoop& RunLoop::main()
{
  static RunLoop loop(Driver::QtWhenAvailable);
  return loop;
}

// --- Delayed performs and timers ---------------------------------------------

PerformId RunLoop::performAfterDelay(double seconds, Callback call)
{
  return performAfterDelay(nullptr, std::string(), seconds, std::move(call));
}

PerformId RunLoop::performAfterDelay(const void* target, const std::string& action, double seconds, Callback call)
{
  Timer timer;
  timer.target = target;
  timer.action = action;
  timer.call = std::make_shared<Callback>(std::move(call));
  return schedule(now() + sanitizedDelay(seconds), std::move(timer));
}

PerformId RunLoop::scheduleRepeatingTimer(double interval, Callback tick, const void* target)
{
  Timer timer;
  timer.target = target;
  timer.interval = std::max(sanitizedDelay(interval), kMinimumTimerInterval);
  timer.call = std::make_shared<Callback>(std::move(tick));
  double due = now() + timer.interval;
  return schedule(due, std::move(timer));
}

PerformId RunLoop::schedule(double due, Timer timer)
{
  if (!timer.id)
    timer.id = PerformId{nextId_++};
  DueKey key{due, nextId_++};
  byId_[timer.id.value] = key;
  PerformId id = timer.id;
  timers_.emplace(key, std::move(timer));
  timersChanged();
  return id;
}

bool RunLoop::cancel(PerformId id)
{
  auto found = byId_.find(id.value);
  if (found == byId_.end())
    return false;
  timers_.erase(found->second);
  byId_.erase(found);
  timersChanged();
  return true;
}

void RunLoop::cancelPerformRequests(const void* target, const std::string& action)
{
  std::vector<PerformId> doomed;
  for (const auto& [key, timer] : timers_) {
    if (timer.target == target && timer.action == action)
      doomed.push_back(timer.id);
  }
  for (PerformId id : doomed)
    cancel(id);
}

void RunLoop::cancelAllPerformRequests(const void* target)
{
  if (target == nullptr)
    return;  // the anonymous performs belong to nobody in particular
  std::vector<PerformId> doomed;
  for (const auto& [key, timer] : timers_) {
    if (timer.target == target)
      doomed.push_back(timer.id);
  }
  for (PerformId id : doomed)
    cancel(id);
}

bool RunLoop::isScheduled(PerformId id) const
{
  return byId_.count(id.value) != 0;
}

std::optional<double> RunLoop::nextDue() const
{
  if (timers_.empty())
    return std::nullopt;
  return timers_.begin()->first.first;
}

bool RunLoop::fireOneDueTimer()
{
  if (timers_.empty() || timers_.begin()->first.first > now())
    return false;
  auto first = timers_.begin();
  double due = first->first.first;
  Timer timer = std::move(first->second);
  timers_.erase(first);
  byId_.erase(timer.id.value);
  std::shared_ptr<Callback> call = timer.call;
  if (timer.interval > 0) {
    // Rescheduled before the tick runs, so that the tick may cancel itself.
    // Ticks missed while the loop was busy are skipped, not caught up.
    double next = due + timer.interval;
    double current = now();
    if (next <= current)
      next += std::ceil((current - next) / timer.interval + 1e-9) * timer.interval;
    if (next <= current)
      next = current + timer.interval;
    schedule(next, std::move(timer));
  } else {
    timersChanged();
  }
  EventScope scope(*this);
  if (call && *call)
    (*call)();
  return true;
}

bool RunLoop::fireDueTimers()
{
  bool fired = false;
  // Only the timers due now: a repeating timer rescheduled into the future
  // waits for the next pass.
  double limit = now();
  while (!timers_.empty() && timers_.begin()->first.first <= limit && fireOneDueTimer())
    fired = true;
  return fired;
}

// --- Clock -------------------------------------------------------------------

double RunLoop::now() const
{
  return manualNow_ ? *manualNow_ : monotonicSeconds();
}

void RunLoop::useManualClock(double startSeconds)
{
  // Timers keep their distance from the present across the switch.
  shiftTimers(sanitizedDelay(startSeconds) - now());
  manualNow_ = sanitizedDelay(startSeconds);
  timersChanged();
}

void RunLoop::useMonotonicClock()
{
  if (!manualNow_)
    return;
  shiftTimers(monotonicSeconds() - *manualNow_);
  manualNow_.reset();
  timersChanged();
}

void RunLoop::shiftTimers(double seconds)
{
  std::map<DueKey, Timer> shifted;
  for (auto& [key, timer] : timers_) {
    DueKey moved{key.first + seconds, key.second};
    byId_[timer.id.value] = moved;
    shifted.emplace(moved, std::move(timer));
  }
  timers_.swap(shifted);
}

// --- Driving -----------------------------------------------------------------

void RunLoop::endPass()
{
  if (eventDepth_ == 0)
    hooks_.post(kEventDidEnd, this);
}

bool RunLoop::hasPostableIdleWork() const
{
  if (!mayPostIdleNotifications())
    return false;
  return std::any_of(queues_.begin(), queues_.end(), [](const NotificationQueue* queue) {
    return queue->pendingCount() > 0;
  });
}

bool RunLoop::postIdleNotifications()
{
  bool posted = false;
  std::vector<NotificationQueue*> queues = queues_;
  for (NotificationQueue* queue : queues) {
    if (!mayPostIdleNotifications())
      break;  // a posting may have started a drag
    // A posting may have destroyed a later queue.
    if (std::find(queues_.begin(), queues_.end(), queue) == queues_.end())
      continue;
    posted = queue->postPending() || posted;
  }
  return posted;
}

bool RunLoop::drainOnce()
{
  bool worked = fireDueTimers();
  // Loose undo registrations of this pass close before idle notifications
  // record steps of their own.
  endPass();
  // What the pass's end scheduled for the next turn is work of this drain.
  const std::optional<double> due = nextDue();
  worked = worked || (due && *due <= now());
  if (mayPostIdleNotifications())
    worked = postIdleNotifications() || worked;
  return worked;
}

void RunLoop::drain()
{
  for (int round = 0; round < kMaximumRoundsPerDrain && drainOnce(); ++round) {
  }
}

void RunLoop::runUntilIdle()
{
  drain();
}

void RunLoop::advanceBy(double seconds)
{
  if (!manualNow_)
    useManualClock(now());
  double target = *manualNow_ + sanitizedDelay(seconds);
  drain();
  while (auto due = nextDue()) {
    if (*due > target)
      break;
    manualNow_ = std::max(*manualNow_, *due);
    fireOneDueTimer();
    drain();
  }
  manualNow_ = target;
  drain();
}

// --- Events and mouse ----------------------------------------------------------

void RunLoop::beginEvent()
{
  ++eventDepth_;
}

void RunLoop::endEvent()
{
  if (eventDepth_ == 0)
    return;  // unbalanced; nothing to end
  if (--eventDepth_ == 0) {
    hooks_.post(kEventDidEnd, this);
    if (hasPostableIdleWork())
      idleWorkArrived();
  }
}

ObserverToken RunLoop::observeEventEnd(std::function<void()> handler)
{
  qtDriver();  // the end of a pass is only seen once attached
  return hooks_.addObserver(kEventDidEnd, this, [handler = std::move(handler)](const Notification&) { handler(); });
}

void RunLoop::setMouseButtonDown(bool down)
{
  if (mouseButtonDown_ == down)
    return;
  mouseButtonDown_ = down;
  if (!down && hasPostableIdleWork())
    idleWorkArrived();
}

void RunLoop::beginHold()
{
  ++holdDepth_;
}

void RunLoop::endHold()
{
  if (holdDepth_ == 0)
    return;  // unbalanced; nothing to end
  if (--holdDepth_ == 0 && hasPostableIdleWork())
    idleWorkArrived();
}

bool RunLoop::mayPostIdleNotifications() const
{
  return eventDepth_ == 0 && !mouseButtonDown_ && holdDepth_ == 0;
}

// --- Queues and the Qt driver ----------------------------------------------------

void RunLoop::addQueue(NotificationQueue* queue)
{
  queues_.push_back(queue);
}

void RunLoop::removeQueue(NotificationQueue* queue)
{
  queues_.erase(std::remove(queues_.begin(), queues_.end(), queue), queues_.end());
}

QtRunLoopDriver* RunLoop::qtDriver()
{
  if (driver_ != Driver::QtWhenAvailable || !QtRunLoopDriver::applicationExists())
    return nullptr;
  if (!qt_)
    qt_ = std::make_unique<QtRunLoopDriver>(*this);
  return qt_->attach() ? qt_.get() : nullptr;
}

void RunLoop::wakeUp()
{
  idleWorkArrived();
}

void RunLoop::idleWorkArrived()
{
  if (QtRunLoopDriver* driver = qtDriver())
    driver->wake();
}

void RunLoop::timersChanged()
{
  QtRunLoopDriver* driver = qtDriver();
  if (!driver)
    return;
  // On the manual clock only advanceBy() moves time.
  auto due = nextDue();
  if (!due || manualNow_)
    driver->stopTimer();
  else
    driver->armTimer(std::max(0.0, *due - now()));
}

}  // namespace platform
