#include "canvas/view/PVOneShotEffectTimer.h"

std::shared_ptr<PVOneShotEffectTimer>
PVOneShotEffectTimer::oneShotWithTime(double seconds, PVOneShotEffectDelegate* delegate, platform::RunLoop& loop)
{
  std::shared_ptr<PVOneShotEffectTimer> timer(new PVOneShotEffectTimer(seconds, delegate, loop));
  timer->start();
  return timer;
}

std::shared_ptr<PVOneShotEffectTimer>
PVOneShotEffectTimer::oneShotWithStandardFadeTimeForDelegate(PVOneShotEffectDelegate* delegate, platform::RunLoop& loop)
{
  return oneShotWithTime(kStandardFadeTime, delegate, loop);
}

PVOneShotEffectTimer::PVOneShotEffectTimer(double seconds, PVOneShotEffectDelegate* delegate, platform::RunLoop& loop)
    : loop_(loop), total_(seconds), delegate_(delegate)
{
}

// Only the scheduled tick holds a running timer, so a timer that goes is
// no longer scheduled (or its run loop is going): nothing to cancel.
PVOneShotEffectTimer::~PVOneShotEffectTimer() = default;

void PVOneShotEffectTimer::start()
{
  if (delegate_)
    delegate_->oneShotWillBegin();
  // The tick holds the timer: it lives as long as it is scheduled.
  timer_ = loop_.scheduleRepeatingTimer(
      kTickInterval, [self = shared_from_this()] { self->tick(); }, this);
  start_ = loop_.now();
}

void PVOneShotEffectTimer::invalidate()
{
  // Cleared first: cancelling may release the last hold on this timer.
  const platform::PerformId id = timer_;
  timer_ = {};
  if (id)
    loop_.cancel(id);
}

void PVOneShotEffectTimer::tick()
{
  const double elapsed = loop_.now() - start_;
  if (elapsed > total_) {
    invalidate();
    if (delegate_)
      delegate_->oneShotComplete();
  } else if (delegate_) {
    delegate_->oneShotHasReached(total_ > 0 ? elapsed / total_ : 1);
  }
}
