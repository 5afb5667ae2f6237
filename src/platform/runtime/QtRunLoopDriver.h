#pragma once
// Runs a RunLoop's deferred work on Qt's event loop: one precise single-shot
// QTimer stands for the earliest pending timer, and the moment the event
// dispatcher is about to block is the end of a pass, when event undo groups
// close and idle-time notifications are posted. It also notices mouse
// presses and releases on any window, so that notification queues hold
// their postings during drags in any control, not just the canvas.

#include <memory>

namespace platform {

class RunLoop;

class QtRunLoopDriver {
public:
  explicit QtRunLoopDriver(RunLoop& loop);
  ~QtRunLoopDriver();
  QtRunLoopDriver(const QtRunLoopDriver&) = delete;
  QtRunLoopDriver& operator=(const QtRunLoopDriver&) = delete;

  static bool applicationExists();

  // Connects to the current application (again after one was replaced);
  // false when there is none.
  bool attach();
  void armTimer(double seconds);
  void stopTimer();
  // Makes the event loop go round once more, so that idle work gets done.
  // The loop drains our work whenever it is about to block: once woken, it
  // will, so it is woken once until then.
  void wake();

private:
  struct Hooks;
  void aboutToBlock();
  void timerFired();

  RunLoop& loop_;
  std::unique_ptr<Hooks> hooks_;
  bool draining_ = false;
  // Woken since the loop last came to block.
  bool wakePending_ = false;
};

}  // namespace platform
