// Children run side by side under one time for all of them: each ends by
// itself or is stopped at its limit, the outcomes come back in the order the
// works were given, and works left when the time is gone never run.

#include "platform/system/LimitedChildProcess.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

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

}  // namespace
