#include "platform/runtime/NotificationQueue.h"

#include "platform/runtime/RunLoop.h"

#include <algorithm>

namespace platform {
namespace {

bool coalesces(const Notification& waiting, const Notification& incoming, unsigned coalescing)
{
  if (coalescing == CoalesceNone)
    return false;
  if ((coalescing & CoalesceOnName) && waiting.name != incoming.name)
    return false;
  if ((coalescing & CoalesceOnSender) && waiting.object != incoming.object)
    return false;
  return true;
}

}  // namespace

NotificationQueue::NotificationQueue(NotificationCenter& center) : NotificationQueue(center, RunLoop::main()) {}

NotificationQueue::NotificationQueue(NotificationCenter& center, RunLoop& loop) : center_(&center), loop_(&loop)
{
  loop_->addQueue(this);
}

NotificationQueue::~NotificationQueue()
{
  if (loop_)
    loop_->removeQueue(this);
}

NotificationQueue& NotificationQueue::defaultQueue()
{
  static NotificationQueue queue;
  return queue;
}

void NotificationQueue::enqueueWhenIdle(Notification notification, unsigned coalescing)
{
  bool alreadyWaiting = std::any_of(pending_.begin(), pending_.end(), [&](const Notification& waiting) {
    return coalesces(waiting, notification, coalescing);
  });
  if (alreadyWaiting)
    return;
  pending_.push_back(std::move(notification));
  if (loop_)
    loop_->idleWorkArrived();
}

bool NotificationQueue::postPending()
{
  if (pending_.empty())
    return false;
  // What is enqueued while these are posted starts a new burst.
  std::vector<Notification> posting;
  posting.swap(pending_);
  std::weak_ptr<char> alive = alive_;
  NotificationCenter* center = center_;
  RunLoop* loop = loop_;
  for (const auto& notification : posting) {
    if (alive.expired())
      break;  // an observer destroyed this queue; its notifications go with it
    // Each posting is an event of its own: an undo step recorded by its
    // observers stays separate from the steps of the user's events.
    if (loop) {
      EventScope scope(*loop);
      center->post(notification);
    } else {
      center->post(notification);
    }
  }
  return true;
}

}  // namespace platform
