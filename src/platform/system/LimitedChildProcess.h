#pragma once
// Work on outside data that a library can be made to do for ever or with all
// memory (interpreting PostScript, drawing a placed PDF page) runs in a
// forked child process: under a time limit, after which the child is
// killed, and a limit on the memory it may take beyond what this process
// held when it started. What the child prints is collected for the caller,
// never shown, and the child leaves by _exit, never through this process's
// exit handlers.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform {

struct ChildLimits {
  double seconds = 60;
  std::uint64_t memoryBytes = std::uint64_t{2} << 30;
};

struct ChildOutcome {
  bool started = false;   // false when no child could be made
  bool timedOut = false;  // killed at the time limit
  int status = 0;         // as waitpid reports it
  std::string messages;   // the start of what the child printed

  // The child ran to its end and returned 0.
  bool succeeded() const;
  // The signal that ended the child, when one did (the time limit's aside).
  std::optional<int> signal() const;
  // The first line of the messages: what went wrong, without the stacks of
  // detail that follow it.
  std::string firstMessageLine() const;
};

// Runs `work` in a child under the limits and waits for its end. `work`
// gets the descriptor its messages go to (standard output and error go
// there too) and returns the child's exit code. `whileWaiting`, when
// given, is called as for runInLimitedChildren, once the child runs.
ChildOutcome runInLimitedChild(const std::function<int(int messageFd)>& work, const ChildLimits& limits,
                               const std::function<void()>& whileWaiting = {});

// Runs each of `works` in a child of its own under the limits, at most
// `maxRunning` at once, started in order, and waits for their ends; all of
// them together take at most `totalSeconds`: a child's time limit ends
// there too, and works that could not start before then are never run
// (nothing in their place). The outcomes are in the order of `works`.
// `whileWaiting`, when given, is called in this process about every 50 ms
// while children run, so that a window showing the wait keeps painting.
std::vector<std::optional<ChildOutcome>> runInLimitedChildren(
    const std::vector<std::function<int(int messageFd)>>& works, const ChildLimits& limits, std::size_t maxRunning,
    double totalSeconds, const std::function<void()>& whileWaiting = {});

}  // namespace platform
