/*
 * Turns signals into a callback on the event loop through a pipe. The handler reaches the pipe
 * through the global write end, which also marks that an instance is installed; a notifier on the
 * read end then runs the callback. Set-up goes from pipe to notifier to handlers, and the
 * destructor takes the handlers away first.
 */
#include "platform/gui/windows/TerminationSignals.h"

#include "platform/runtime/DebugLog.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::gui {

namespace {

constexpr int kSignals[] = {SIGTERM, SIGINT};

// The write end of the installed pipe, -1 when none is installed.
std::atomic<int> writeEnd{-1};

extern "C" void onTerminationSignal(int)
{
  // Only async-signal-safe calls here; errno is the interrupted code's.
  const int saved = errno;
  const int fd = writeEnd.load();
  if (fd >= 0) {
    const char byte = 1;
    [[maybe_unused]] ssize_t written = ::write(fd, &byte, 1);
  }
  errno = saved;
}

}  // namespace

struct TerminationSignals::State {
  int pipe[2] = {-1, -1};
  struct sigaction previous[std::size(kSignals)] = {};
  std::unique_ptr<QSocketNotifier> notifier;
  bool installed = false;
};

TerminationSignals::TerminationSignals(std::function<void()> onRequest) : state_(std::make_unique<State>())
{
  if (writeEnd.load() >= 0) {
    warningLog("termination signals are already handled");
    return;
  }
  // Non-blocking at both ends: the handler's write fails rather than waits when the pipe is full,
  // and the reading loop ends when it is empty.
  if (::pipe2(state_->pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    warningLog(std::string("no pipe for termination signals: ") + std::strerror(errno));
    return;
  }
  const int readEnd = state_->pipe[0];
  state_->notifier = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
  QObject::connect(state_->notifier.get(), &QSocketNotifier::activated, state_->notifier.get(),
                   [readEnd, onRequest = std::move(onRequest)] {
                     char bytes[16];
                     bool requested = false;
                     // Empties the pipe first, so that signals that came in a burst make one
                     // request.
                     while (::read(readEnd, bytes, sizeof bytes) > 0)
                       requested = true;
                     if (requested && onRequest)
                       onRequest();
                   });
  // Set before the handlers go in, so that a signal arriving right after finds the pipe.
  writeEnd.store(state_->pipe[1]);
  struct sigaction action = {};
  action.sa_handler = onTerminationSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  for (std::size_t i = 0; i < std::size(kSignals); ++i)
    ::sigaction(kSignals[i], &action, &state_->previous[i]);
  state_->installed = true;
}

TerminationSignals::~TerminationSignals()
{
  if (state_->installed) {
    // The earlier handlers return before the write end is withdrawn and closed, as a closed
    // descriptor's number may be given to another file.
    for (std::size_t i = 0; i < std::size(kSignals); ++i)
      ::sigaction(kSignals[i], &state_->previous[i], nullptr);
    writeEnd.store(-1);
  }
  state_->notifier.reset();
  for (int fd : state_->pipe)
    if (fd >= 0)
      ::close(fd);
}

bool TerminationSignals::isInstalled() const
{
  return state_->installed;
}

}  // namespace platform::gui
