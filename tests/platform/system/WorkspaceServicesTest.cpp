// Opening addresses and files through the desktop, and moving to the trash:
// only the kinds of address we mean reach the desktop, and failures answer
// false with a reason.

#include "platform/system/TestMode.h"
#include "platform/system/WorkspaceServices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace pellmark::testing {
namespace {

namespace Workspace = platform::Workspace;

// Puts two recorders in place of the desktop. Both note their argument and report success, so a
// false answer must come from the checks made before the desktop is called. The lambdas hold a
// pointer to the fixture, so TearDown has to take them out before it is destroyed.
class WorkspaceServicesTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    Workspace::setDesktopServices({[this](const std::string& url) {
                                     opened.push_back(url);
                                     return true;
                                   },
                                   [this](const std::string& path, std::string*) {
                                     trashed.push_back(path);
                                     return true;
                                   }});
  }
  void TearDown() override { Workspace::setDesktopServices({}); }

  std::vector<std::string> opened;
  std::vector<std::string> trashed;
};

TEST_F(WorkspaceServicesTest, OnlyWebAndFileAddressesReachTheDesktop)
{
  struct Case {
    const char* url;
    bool opens;
  };
  // Schemes match in either case, as HTTPS shows. A web address needs a host, while a file address
  // must not name another machine.
  const std::vector<Case> cases = {
      {"https://example.com/pellMarkUpdate.php?version=Pellmark.1.4.1", true},
      {"http://example.com/", true},
      {"HTTPS://example.com/", true},
      {"file:///tmp/drawing.pl2", true},
      {"javascript:alert(1)", false},
      {"ftp://example.com/file", false},
      {"mailto:someone@example.com", false},
      {"http:///no-host", false},
      {"/tmp/drawing.pl2", false},
      {"", false},
      {"file://otherhost/share/x", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.url);
    // Emptied for each case, so the size below counts that address alone.
    opened.clear();
    EXPECT_EQ(Workspace::openURL(c.url), c.opens);
    EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
  }
}

TEST_F(WorkspaceServicesTest, FilesAreOpenedByAbsolutePathWhenTheyExist)
{
  const std::string file = *platform::testModeStorageFolder() + "/a drawing.pl2";
  std::ofstream(file) << "x";
  EXPECT_TRUE(Workspace::openFile(file));
  ASSERT_EQ(opened.size(), 1u);
  EXPECT_EQ(opened[0].rfind("file:///", 0), 0u);
  EXPECT_NE(opened[0].find("a%20drawing.pl2"), std::string::npos);
  EXPECT_FALSE(Workspace::openFile("relative.pl2"));
  EXPECT_FALSE(Workspace::openFile(file + ".missing"));
  // Still the one from the first call, so both refusals came before the desktop was asked.
  EXPECT_EQ(opened.size(), 1u);
}

TEST_F(WorkspaceServicesTest, MovingToTheTrashAnswersFailureWithAReason)
{
  const std::string file = *platform::testModeStorageFolder() + "/old brush.pbr";
  std::ofstream(file) << "x";
  std::string error;
  EXPECT_TRUE(Workspace::moveToTrash(file, &error));
  // The recorder only notes the path, so the file stays on disk. The last part relies on that:
  // moving it again passes the existence check and gets as far as the desktop's refusal.
  EXPECT_EQ(trashed, std::vector<std::string>{file});

  EXPECT_FALSE(Workspace::moveToTrash(file + ".missing", &error));
  EXPECT_NE(error.find("no file"), std::string::npos);
  EXPECT_FALSE(Workspace::moveToTrash("relative", &error));
  EXPECT_EQ(trashed.size(), 1u);

  // The desktop's own refusal reaches the caller too.
  Workspace::setDesktopServices({{}, [](const std::string&, std::string* why) {
                                   *why = "the trash is full";
                                   return false;
                                 }});
  // The refusals above left their own text here, which must not be mistaken for the desktop's.
  error.clear();
  EXPECT_FALSE(Workspace::moveToTrash(file, &error));
  EXPECT_EQ(error, "the trash is full");
}

}  // namespace
}  // namespace pellmark::testing
