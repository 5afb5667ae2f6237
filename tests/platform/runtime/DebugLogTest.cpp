/*
 * Switches debug logging off and on and captures both output streams, to show that debug messages
 * follow the switch, warnings ignore it, and standard output stays empty.
 */
#include "platform/runtime/DebugLog.h"

#include <gtest/gtest.h>

namespace {

class DebugLogTest : public ::testing::Test {
protected:
  void TearDown() override { platform::setDebugLogEnabled(wasEnabled_); }
  // Read while the fixture is constructed, before the test body changes the switch, so that
  // TearDown can put the earlier setting back for later tests.
  bool wasEnabled_ = platform::isDebugLogEnabled();
};

TEST_F(DebugLogTest, DebugMessagesReachStandardErrorOnlyWhenSwitchedOn)
{
  struct Case {
    bool enabled;
    bool debugShown;
  };
  for (Case c : {Case{false, false}, Case{true, true}}) {
    platform::setDebugLogEnabled(c.enabled);
    // Each capture must be ended by its GetCaptured call before the next round, as GoogleTest
    // allows one capture per stream at a time.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    platform::debugLog("tile 3 drawn");
    platform::debugLogf("scale %.1f", 0.5);
    platform::warningLog("profile missing");
    std::string out = testing::internal::GetCapturedStdout();
    std::string err = testing::internal::GetCapturedStderr();

    EXPECT_EQ(out, "") << "standard output belongs to the user";
    EXPECT_EQ(err.find("tile 3 drawn") != std::string::npos, c.debugShown);
    EXPECT_EQ(err.find("scale 0.5") != std::string::npos, c.debugShown);
    EXPECT_NE(err.find("profile missing"), std::string::npos) << "warnings are always shown";
  }
}

}  // namespace
