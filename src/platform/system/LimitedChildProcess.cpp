#include "platform/system/LimitedChildProcess.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/prctl.h>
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

[[noreturn]] void runChild(const std::function<int(int)>& work, int messageFd, std::uint64_t addressLimit,
                           const ChildLimits& limits, pid_t parent)
{
  // The parent enforces the time limit; a parent that is killed first would
  // leave the child running for ever, writing scratch files that nobody
  // removes. It dies with its parent, and its processor time has a limit of
  // its own besides.
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent)
    _exit(126);
  const double cpuSeconds = std::ceil(std::max(0.0, limits.seconds)) + 1;
  const rlim_t cpu = cpuSeconds < 1e9 ? static_cast<rlim_t>(cpuSeconds) : RLIM_INFINITY;
  const rlimit processorTime{cpu, cpu};
  setrlimit(RLIMIT_CPU, &processorTime);
  std::signal(SIGPIPE, SIG_IGN);
  const rlimit noCore{0, 0};
  setrlimit(RLIMIT_CORE, &noCore);
  const rlimit memory{static_cast<rlim_t>(addressLimit), static_cast<rlim_t>(addressLimit)};
  setrlimit(RLIMIT_AS, &memory);
  // Nor may a file it writes (a conversion's result or scratch) grow past
  // the memory it may take: such a result could not be taken in anyway.
  const rlimit fileSize{static_cast<rlim_t>(limits.memoryBytes), static_cast<rlim_t>(limits.memoryBytes)};
  setrlimit(RLIMIT_FSIZE, &fileSize);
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

using Clock = std::chrono::steady_clock;

// A child started and not yet ended, with the descriptors it is watched by.
struct RunningChild {
  std::size_t index = 0;  // of its work
  pid_t pid = -1;
  int messageFd = -1;
  int endFd = -1;
  bool open = true;  // its messages may still come
  Clock::time_point deadline;
  ChildOutcome outcome;
};

// Forks a child for `work`; nothing when no child could be made.
std::optional<RunningChild> startChild(const std::function<int(int)>& work, const ChildLimits& limits,
                                       Clock::time_point deadline)
{
  int pipeEnds[2];
  if (::pipe2(pipeEnds, O_CLOEXEC) != 0)
    return std::nullopt;
  const std::uint64_t addressLimit = currentAddressSpace() + limits.memoryBytes;
  const pid_t parent = ::getpid();
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeEnds[0]);
    runChild(work, pipeEnds[1], addressLimit, limits, parent);
  }
  ::close(pipeEnds[1]);
  if (pid < 0) {
    ::close(pipeEnds[0]);
    return std::nullopt;
  }
  ::fcntl(pipeEnds[0], F_SETFL, ::fcntl(pipeEnds[0], F_GETFL) | O_NONBLOCK);
  RunningChild child;
  child.pid = pid;
  child.messageFd = pipeEnds[0];
  child.endFd = watchChild(pid);
  child.deadline = deadline;
  child.outcome.started = true;
  return child;
}

// True when the child has ended, by itself or killed at its deadline; its
// outcome is then complete and its descriptors closed.
bool childEnded(RunningChild& child, Clock::time_point now)
{
  if (::waitpid(child.pid, &child.outcome.status, WNOHANG) != child.pid) {
    if (now < child.deadline)
      return false;
    ::kill(child.pid, SIGKILL);
    while (::waitpid(child.pid, &child.outcome.status, 0) < 0 && errno == EINTR) {
    }
    child.outcome.timedOut = true;
  }
  if (child.open)
    drain(child.messageFd, child.outcome.messages);
  ::close(child.messageFd);
  if (child.endFd >= 0)
    ::close(child.endFd);
  return true;
}

// Waits until one of the children may have ended or has something to say,
// or the nearest deadline (50 ms at most when `briefly`); collects what
// they said.
void waitForChildren(std::vector<RunningChild>& running, Clock::time_point now, bool briefly)
{
  Clock::time_point nearest = running.front().deadline;
  bool everyEndWatched = true;
  std::vector<pollfd> watched;
  for (const RunningChild& child : running) {
    nearest = std::min(nearest, child.deadline);
    everyEndWatched = everyEndWatched && child.endFd >= 0;
    watched.push_back({child.open ? child.messageFd : -1, POLLIN, 0});
    watched.push_back({child.endFd, POLLIN, 0});
  }
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(nearest - now).count();
  // Without a descriptor for a child's end, look again every 10 ms once
  // its output has closed.
  bool anyClosed = false;
  for (const RunningChild& child : running)
    anyClosed = anyClosed || !child.open;
  const long long usual = everyEndWatched ? 1000 : anyClosed ? 10 : 100;
  const long long longest = briefly ? std::min(usual, 50LL) : usual;
  ::poll(watched.data(), watched.size(), static_cast<int>(std::clamp<long long>(left, 1, longest)));
  for (RunningChild& child : running) {
    if (child.open)
      child.open = drain(child.messageFd, child.outcome.messages);
  }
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

ChildOutcome runInLimitedChild(const std::function<int(int messageFd)>& work, const ChildLimits& limits,
                               const std::function<void()>& whileWaiting)
{
  // Its own time limit is all the time it has.
  std::optional<ChildOutcome> outcome =
      runInLimitedChildren({work}, limits, 1, std::max(0.0, limits.seconds) + 1, whileWaiting).front();
  return outcome ? std::move(*outcome) : ChildOutcome{};
}

// The children that may run at once share the memory limit in equal
// parts, so that together they never take more than it: four conversions
// of a document take 2 GiB in all, not 2 GiB each; a child alone has it all.
std::vector<std::optional<ChildOutcome>> runInLimitedChildren(
    const std::vector<std::function<int(int messageFd)>>& works, const ChildLimits& limits, std::size_t maxRunning,
    double totalSeconds, const std::function<void()>& whileWaiting)
{
  const auto after = [](Clock::time_point from, double seconds) {
    return from + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(std::max(0.0, seconds)));
  };
  const Clock::time_point start = Clock::now();
  const Clock::time_point end = after(start, totalSeconds);
  std::vector<std::optional<ChildOutcome>> outcomes(works.size());
  std::vector<RunningChild> running;
  const std::size_t mostAtOnce = std::max<std::size_t>(1, std::min(maxRunning, works.size()));
  ChildLimits each = limits;
  each.memoryBytes = limits.memoryBytes / mostAtOnce;
  std::size_t next = 0;
  for (;;) {
    Clock::time_point now = Clock::now();
    while (next < works.size() && running.size() < mostAtOnce && now < end) {
      const std::size_t index = next++;
      std::optional<RunningChild> child = startChild(works[index], each, std::min(after(now, limits.seconds), end));
      if (!child) {
        outcomes[index] = ChildOutcome{};
        continue;
      }
      child->index = index;
      running.push_back(std::move(*child));
      now = Clock::now();
    }
    if (running.empty())
      break;
    now = Clock::now();
    bool someEnded = false;
    for (auto child = running.begin(); child != running.end();) {
      if (childEnded(*child, now)) {
        outcomes[child->index] = std::move(child->outcome);
        child = running.erase(child);
        someEnded = true;
      } else {
        ++child;
      }
    }
    if (!someEnded && !running.empty()) {
      waitForChildren(running, now, static_cast<bool>(whileWaiting));
      if (whileWaiting)
        whileWaiting();
    }
  }
  return outcomes;
}

}  // namespace platform
