#pragma once
// SIGTERM and SIGINT as a request to quit, handled on the event loop like
// the Quit command: the signal handler only writes a byte to a pipe, and
// the loop calls `onRequest` when it reads it, so that the quit runs as any
// other command would (unsaved documents asked about, settings written).
// One exists at a time; the signals' earlier handlers come back when it
// goes.

#include <functional>
#include <memory>

namespace platform::gui {

class TerminationSignals {
public:
  explicit TerminationSignals(std::function<void()> onRequest);
  ~TerminationSignals();
  TerminationSignals(const TerminationSignals&) = delete;
  TerminationSignals& operator=(const TerminationSignals&) = delete;

  // False when the pipe or the handlers could not be set up (logged).
  bool isInstalled() const;

private:
  struct State;
  std::unique_ptr<State> state_;
};

}  // namespace platform::gui
