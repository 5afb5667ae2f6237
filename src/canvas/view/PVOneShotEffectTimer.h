#pragma once
// A timer for one short visual effect (the readout's fade): it ticks 48
// times a second on a run loop, reports the fraction of its time that has
// passed to its delegate, and reports completion once its time is over.
// It keeps itself alive until then, so starting one needs no owner; the
// handle it answers can stop it early.

#include "platform/runtime/RunLoop.h"

#include <memory>

class PVOneShotEffectDelegate {
public:
  virtual ~PVOneShotEffectDelegate() = default;
  virtual void oneShotWillBegin() {}
  // `fraction` of the time has passed (0 to 1).
  virtual void oneShotHasReached(double fraction) { (void)fraction; }
  virtual void oneShotComplete() {}
};

class PVOneShotEffectTimer : public std::enable_shared_from_this<PVOneShotEffectTimer> {
public:
  static constexpr double kTickInterval = 1.0 / 48;
  static constexpr double kStandardFadeTime = 0.15;

  // Starts at once on `loop`'s clock. The delegate is not owned: one that
  // goes before the effect ends invalidates the timer first.
  static std::shared_ptr<PVOneShotEffectTimer> oneShotWithTime(double seconds, PVOneShotEffectDelegate* delegate,
                                                               platform::RunLoop& loop = platform::RunLoop::main());
  static std::shared_ptr<PVOneShotEffectTimer>
  oneShotWithStandardFadeTimeForDelegate(PVOneShotEffectDelegate* delegate,
                                         platform::RunLoop& loop = platform::RunLoop::main());

  ~PVOneShotEffectTimer();
  PVOneShotEffectTimer(const PVOneShotEffectTimer&) = delete;
  PVOneShotEffectTimer& operator=(const PVOneShotEffectTimer&) = delete;

  PVOneShotEffectDelegate* delegate() const { return delegate_; }
  void setDelegate(PVOneShotEffectDelegate* delegate) { delegate_ = delegate; }
  bool isRunning() const { return static_cast<bool>(timer_); }
  // Stops without reporting completion.
  void invalidate();

private:
  PVOneShotEffectTimer(double seconds, PVOneShotEffectDelegate* delegate, platform::RunLoop& loop);
  void start();
  void tick();

  platform::RunLoop& loop_;
  platform::PerformId timer_;
  double start_ = 0;
  double total_;
  PVOneShotEffectDelegate* delegate_;
};
