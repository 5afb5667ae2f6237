#pragma once
// Notifications posted later, when the run loop is idle and no mouse button
// is held. A burst of equal notifications (same name and/or same sender)
// becomes one posting: the first of the burst is kept and later ones are
// dropped until it has been posted, so a whole slider drag ends as one
// finished-changing notification.

#include "platform/runtime/NotificationCenter.h"

#include <memory>
#include <vector>

namespace platform {

class RunLoop;

enum Coalescing : unsigned {
  CoalesceNone = 0,
  CoalesceOnName = 1u << 0,
  CoalesceOnSender = 1u << 1,
};

class NotificationQueue {
public:
  explicit NotificationQueue(NotificationCenter& center = NotificationCenter::defaultCenter());
  NotificationQueue(NotificationCenter& center, RunLoop& loop);
  ~NotificationQueue();
  NotificationQueue(const NotificationQueue&) = delete;
  NotificationQueue& operator=(const NotificationQueue&) = delete;

  // The process's queue on the default centre and the main run loop.
  static NotificationQueue& defaultQueue();

  // Queues the notification for idle time unless one already waiting
  // matches it under `coalescing` (a combination of the Coalesce flags).
  void enqueueWhenIdle(Notification notification, unsigned coalescing = CoalesceOnName | CoalesceOnSender);

  std::size_t pendingCount() const { return pending_.size(); }

private:
  friend class RunLoop;

  // Posts what is waiting; returns whether anything was posted. Called by
  // the run loop at idle time.
  bool postPending();
  void detachFromLoop() { loop_ = nullptr; }

  NotificationCenter* center_;
  RunLoop* loop_;
  std::vector<Notification> pending_;
  // Lets a posting notice that an observer destroyed this queue.
  std::shared_ptr<char> alive_ = std::make_shared<char>();
};

}  // namespace platform
