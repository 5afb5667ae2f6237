// Children run side by side under one time for all of them: each ends by
// itself or is stopped at its limit, the outcomes come back in the order the
// works were given, and works left when the time is gone never run.

#include "platform/system/LimitedChildProcess.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>

using namespace platform;

namespace {

int answers(int code, const char* message, int messageFd)
{
  dprintf(messageFd, "%s\n", message);
  return code;
}

[[noreturn]] int endless(int)
{
  for (;;)
    ::pause();
}

TEST(LimitedChildren, RunSideBySideWithinOneTimeAndAnswerInOrder)
{
  using Work = std::function<int(int)>;
  const Work succeeds = [](int fd) { return answers(0, "done", fd); };
  const Work fails = [](int fd) { return answers(3, "broken", fd); };
  const Work loops = endless;
  struct Expected {
    bool ran;
    bool timedOut;
    int exitCode;
    const char* message;
  };
  struct Case {
    const char* name;
    std::vector<Work> works;
    std::size_t maxRunning;
    double totalSeconds;
    std::vector<Expected> expected;
  };
  const Case cases[] = {
      {"each ends by itself", {succeeds, fails, succeeds}, 2, 30,
       {{true, false, 0, "done"}, {true, false, 3, "broken"}, {true, false, 0, "done"}}},
      // The quick one ends and makes room; two endless children then take
      // the whole time side by side, and the last finds none left.
      {"endless ones take the time", {loops, succeeds, loops, loops}, 2, 1,
       {{true, true, 0, ""}, {true, false, 0, "done"}, {true, true, 0, ""}, {false, false, 0, ""}}},
      {"no time at all", {succeeds}, 2, 0, {{false, false, 0, ""}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<std::optional<ChildOutcome>> outcomes =
        runInLimitedChildren(c.works, ChildLimits{30, std::uint64_t{256} << 20}, c.maxRunning, c.totalSeconds);
    ASSERT_EQ(outcomes.size(), c.expected.size());
    for (std::size_t i = 0; i < outcomes.size(); ++i) {
      SCOPED_TRACE(i);
      const Expected& expected = c.expected[i];
      ASSERT_EQ(outcomes[i].has_value(), expected.ran);
      if (!expected.ran)
        continue;
      EXPECT_TRUE(outcomes[i]->started);
      EXPECT_EQ(outcomes[i]->timedOut, expected.timedOut);
      if (!expected.timedOut) {
        EXPECT_TRUE(WIFEXITED(outcomes[i]->status));
        EXPECT_EQ(WEXITSTATUS(outcomes[i]->status), expected.exitCode);
        EXPECT_EQ(outcomes[i]->firstMessageLine(), expected.message);
      }
    }
  }
}

// Children side by side share one memory limit: four that each take
// 400 MB cannot together take 1.6 GB of a 1 GB limit, while one alone may.
TEST(LimitedChildren, ChildrenSideBySideShareOneMemoryLimit)
{
  const std::function<int(int)> takes400MB = [](int) {
    void* taken = ::mmap(nullptr, std::size_t{400} << 20, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return taken == MAP_FAILED ? 1 : 0;
  };
  const ChildLimits limits{30, std::uint64_t{1} << 30};
  const auto exitCodes = [&](std::size_t count) {
    std::vector<int> codes;
    for (const std::optional<ChildOutcome>& outcome :
         runInLimitedChildren(std::vector(count, takes400MB), limits, 4, 30)) {
      EXPECT_TRUE(outcome && WIFEXITED(outcome->status));
      codes.push_back(outcome ? WEXITSTATUS(outcome->status) : -1);
    }
    return codes;
  };
  EXPECT_EQ(exitCodes(1), std::vector<int>{0});
  EXPECT_EQ(exitCodes(2), (std::vector<int>{0, 0}));
  EXPECT_EQ(exitCodes(4), (std::vector<int>{1, 1, 1, 1}));
}

// Whether `pid` still runs: a zombie that nobody reaped has ended.
bool running(pid_t pid)
{
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string number, name, state;
  return stat >> number >> name >> state && state != "Z";
}

// A process killed while its child works takes the child with it: an
// orphaned child would run on without its time limit.
TEST(LimitedChildren, AChildEndsWithTheProcessThatStartedIt)
{
  int pidPipe[2];
  ASSERT_EQ(::pipe(pidPipe), 0);
  const pid_t starter = ::fork();
  ASSERT_GE(starter, 0);
  if (starter == 0) {
    runInLimitedChild(
        [&](int) {
          const pid_t self = ::getpid();
          (void)!::write(pidPipe[1], &self, sizeof self);
          return endless(0);
        },
        ChildLimits{600, std::uint64_t{256} << 20});
    _exit(0);
  }
  pid_t child = -1;
  ASSERT_EQ(::read(pidPipe[0], &child, sizeof child), static_cast<ssize_t>(sizeof child));
  ::close(pidPipe[0]);
  ::close(pidPipe[1]);
  ASSERT_TRUE(running(child));
  ::kill(starter, SIGKILL);
  ::waitpid(starter, nullptr, 0);
  // The kernel ends it at once; looked at every 10 ms, a few hundred times at most.
  for (int look = 0; look < 500 && running(child); ++look)
    ::usleep(10000);
  EXPECT_FALSE(running(child));
  if (running(child))
    ::kill(child, SIGKILL);
}

// The caller's window keeps painting while a child runs: the wait calls its
// hook at its own pace of 50 ms, also while the child says nothing and has
// plenty of time left (the wait alone would look only once a second then).
// The hook lets the child end after a few calls, so the case takes as long
// as those calls, however slowly a loaded machine makes the child start.
TEST(LimitedChildren, TheWaitCallsItsHookOftenWhileTheChildRuns)
{
  // The child lives at least two seconds however fast the machine is; a
  // slower or busier machine only makes it live longer. Looked at about
  // every 50 ms, the hook runs some forty times meanwhile; a wait that
  // looked once a second would call it three times at most.
  const std::function<int(int)> livesTwoSeconds = [](int) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < until)
      ::usleep(20'000);
    return 0;
  };
  std::size_t calls = 0;
  const std::vector<std::optional<ChildOutcome>> outcomes = runInLimitedChildren(
      {livesTwoSeconds}, ChildLimits{60, std::uint64_t{256} << 20}, 1, 60, [&] { ++calls; });
  ASSERT_TRUE(outcomes[0]);
  EXPECT_TRUE(outcomes[0]->succeeded());
  EXPECT_GE(calls, 10u);
}

}  // namespace
