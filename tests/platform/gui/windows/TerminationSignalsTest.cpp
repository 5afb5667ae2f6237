// SIGTERM and SIGINT reach the program as a quit request on its event loop,
// once per signal, and only while the handler is installed.
#include "platform/gui/DialogScript.h"

#include "platform/gui/windows/TerminationSignals.h"

#include <gtest/gtest.h>

#include <csignal>

namespace pellmark::testing {
namespace {

TEST(TerminationSignalsTest, EachSignalBecomesOneRequestOnTheEventLoop)
{
  guiTestApplication();
  int requests = 0;
  {
    platform::gui::TerminationSignals signals([&] { ++requests; });
    ASSERT_TRUE(signals.isInstalled());
    platform::gui::TerminationSignals second([&] { requests += 100; });
    EXPECT_FALSE(second.isInstalled()) << "one handler at a time";

    std::raise(SIGTERM);
    EXPECT_EQ(requests, 0) << "nothing runs inside the signal handler";
    ASSERT_TRUE(DialogScript::runUntil([&] { return requests == 1; }));
    std::raise(SIGINT);
    ASSERT_TRUE(DialogScript::runUntil([&] { return requests == 2; }));
    DialogScript::runFor(20);
    EXPECT_EQ(requests, 2);
  }
  struct sigaction now = {};
  ::sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "the earlier handler is back";
}

}  // namespace
}  // namespace pellmark::testing
