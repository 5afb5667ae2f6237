/*
 * Checks how path options are read out of a tool context's dictionary: an absent dictionary or key
 * reads as zero or false, the starting values read back as set, and a value of another type is cut
 * to a whole number or read as zero. The tests lend a PVToolInfo of their own to a context and
 * read it back through PVPathToolInfo.
 */
#include "tools/paths/PVPathToolInfo.h"

#include "model/PVToolContext.h"

#include "model/ModelFixtures.h"
#include "support/gui/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

TEST(PathToolInfoTest, MissingDictionaryOrKeysReadAsNoAndTheStartingValuesAsThePanelsOwn)
{
  // The context's fonts bring up a GUI application: the program's own
  // widget application, whichever case runs first.
  pellmark::testing::guiTestApplication();
  FakeDesignDocument colorInfo;
  auto context = PVToolContext::create(colorInfo);
  // No dictionary has been set on the context yet, which must read like the null context below.
  EXPECT_EQ(PVPathToolInfo::nextSegmentType(context.get()), 0);
  EXPECT_FALSE(PVPathToolInfo::smoothJoin(context.get()));
  EXPECT_FALSE(PVPathToolInfo::keepJoinAngle(nullptr));

  PVToolInfo info = PVPathToolInfo::startingValues();
  context->setToolInfo(&info);
  EXPECT_EQ(PVPathToolInfo::nextSegmentType(context.get()), 1);
  EXPECT_TRUE(PVPathToolInfo::smoothJoin(context.get()));
  EXPECT_TRUE(PVPathToolInfo::keepJoinAngle(context.get()));
  EXPECT_FALSE(PVPathToolInfo::equalWings(context.get())) << "absent until the user sets it";
  EXPECT_EQ(info.count(PVToolInfoEqualWings), 0u);
}

TEST(PathToolInfoTest, NumbersOfAnyKindCountAndOtherValuesReadAsZero)
{
  pellmark::testing::guiTestApplication();
  FakeDesignDocument colorInfo;
  auto context = PVToolContext::create(colorInfo);
  PVToolInfo info;
  // The context is given the address once; the loop below changes the dictionary in place, and
  // each read must see the new value.
  context->setToolInfo(&info);
  struct Case {
    const char* name;
    std::any value;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"bool yes", true, 1},
      {"bool no", false, 0},
      {"int", 2, 2},
      {"long long", 1LL, 1},
      {"unsigned long", 1UL, 1},
      {"double", 1.0, 1},
      {"a fraction is cut off", 1.9, 1},
      {"NaN", std::numeric_limits<double>::quiet_NaN(), 0},
      {"infinity", std::numeric_limits<double>::infinity(), 0},
      {"a string", std::string("1"), 0},
      {"empty", std::any(), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    info[PVToolInfoNextSegmentType] = c.value;
    EXPECT_EQ(PVPathToolInfo::nextSegmentType(context.get()), c.expected);
  }
}

}  // namespace
