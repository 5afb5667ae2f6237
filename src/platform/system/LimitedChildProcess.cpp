#include "platform/system/LimitedChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {

namespace {

// Of the child's messages only the start is kept.
constexpr std::size_t kMaxMessageBytes = 2000;

// The process's address space now, in bytes; the memory limit of the child
// is counted from here (a sanitizer build reserves terabytes up front).
std::uint64_t currentAddressSpace()
{
  std::ifstream statm("/proc/self/statm");
  std::uint64_t pages = 0;
  statm >> pages;
  return pages * static_cast<std::uint64_t>(sysconf(_SC_PAGESIZE));
}

[[noreturn]] void runChild(const std::function<int(int)>& work, int messageFd, std::uint64_t addressLimit)
{
  std::signal(SIGPIPE, SIG_IGN);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const rlimit memory{static_cast<rlim_t>(addressLimit), static_cast<rlim_t>(addressLimit)};
  setrlimit(RLIMIT_AS, &memory);
  // Whatever the child prints goes to the parent, not to the user's terminal.
  ::dup2(messageFd, STDOUT_FILENO);
  ::dup2(messageFd, STDERR_FILENO);
  _exit(work(messageFd));
}

// Reads what is there without waiting; false at the end of the stream.
bool drain(int fd, std::string& messages)
{
  char buffer[4096];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n > 0) {
      const std::size_t room = kMaxMessageBytes - std::min(kMaxMessageBytes, messages.size());
      messages.append(buffer, std::min(static_cast<std::size_t>(n), room));
      continue;
    }
    if (n < 0 && errno == EINTR)
      continue;
    return n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
  }
}

// A descriptor that becomes readable when the child ends, so that its end
// is seen at once rather than at the next look; -1 where the kernel has none.
int watchChild(pid_t pid)
{
#ifdef SYS_pidfd_open
  return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
#else
  (void)pid;
  return -1;
#endif
}

// Waits for the child, collecting its messages, and kills it at the deadline.
void waitForChild(pid_t pid, int messageFd, double seconds, ChildOutcome& outcome)
{
  using Clock = std::chrono::steady_clock;
  const auto deadline =
      Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  const int endFd = watchChild(pid);
  bool open = true;
  for (;;) {
    if (::waitpid(pid, &outcome.status, WNOHANG) == pid)
      break;
    const auto now = Clock::now();
    if (now >= deadline) {
      ::kill(pid, SIGKILL);
      while (::waitpid(pid, &outcome.status, 0) < 0 && errno == EINTR) {
      }
      outcome.timedOut = true;
      break;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now).count();
    // Without a descriptor for the child's end, look again every 10 ms once
    // its output has closed.
    const long long longest = endFd >= 0 ? 1000 : open ? 100 : 10;
    pollfd watched[2] = {{open ? messageFd : -1, POLLIN, 0}, {endFd, POLLIN, 0}};
    ::poll(watched, 2, static_cast<int>(std::clamp<long long>(left, 1, longest)));
    if (open)
      open = drain(messageFd, outcome.messages);
  }
  if (open)
    drain(messageFd, outcome.messages);
  if (endFd >= 0)
    ::close(endFd);
}

}  // namespace

bool ChildOutcome::succeeded() const
{
  return started && !timedOut && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::optional<int> ChildOutcome::signal() const
{
  if (!started || timedOut || !WIFSIGNALED(status))
    return std::nullopt;
  return WTERMSIG(status);
}

std::string ChildOutcome::firstMessageLine() const
{
  const std::size_t start = messages.find_first_not_of(" \n");
  if (start == std::string::npos)
    return {};
  const std::size_t end = messages.find('\n', start);
  return messages.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

ChildOutcome runInLimitedChild(const std::function<int(int messageFd)>& work, const ChildLimits& limits)
{
  ChildOutcome outcome;
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
    return outcome;
  const std::uint64_t addressLimit = currentAddressSpace() + limits.memoryBytes;
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeEnds[0]);
    runChild(work, pipeEnds[1], addressLimit);
  }
  ::close(pipeEnds[1]);
  if (pid < 0) {
    ::close(pipeEnds[0]);
    return outcome;
  }
  outcome.started = true;
  ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
  waitForChild(pid, pipeEnds[0], limits.seconds, outcome);
  ::close(pipeEnds[0]);
  return outcome;
}

}  // namespace platform
