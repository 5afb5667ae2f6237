/*
 * Looks resources up in a small tree built in a temporary folder, which the override makes the
 * resource folder.
 */
#include "platform/system/ResourceLocator.h"

#include "platform/system/TemporaryFolder.h"

#include <fstream>
#include <sys/stat.h>
#include <gtest/gtest.h>

namespace {

TEST(ResourceLocator, FindsFilesInsideTheFolderOnly)
{
  std::optional<platform::TemporaryFolder> root = platform::TemporaryFolder::create("resources");
  ASSERT_TRUE(root);
  std::string folder = root->path() + "/resources";
  ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
  ASSERT_EQ(::mkdir((folder + "/ui").c_str(), 0700), 0);
  std::ofstream(folder + "/PVArrowheads") << "0\n";
  std::ofstream(folder + "/ui/View.ui") << "<ui/>\n";
  std::ofstream(root->path() + "/outside") << "secret\n";

  // The slash at the end must be dropped, since the next checks compare with the folder spelled
  // without it.
  platform::setResourceFolderOverride(folder + "/");
  EXPECT_EQ(platform::resourceFolder(), folder);
  EXPECT_EQ(platform::resourcePath("PVArrowheads"), folder + "/PVArrowheads");
  EXPECT_EQ(platform::resourcePath("ui/View.ui"), folder + "/ui/View.ui");
  // Here "ui" exists but is a folder, and "../outside" names a real file, so neither is refused
  // for being absent.
  for (const char* refused : {"", "missing", "ui", "../outside", "ui/../../outside", "/etc/passwd"})
    EXPECT_FALSE(platform::resourcePath(refused)) << refused;

  platform::setResourceFolderOverride(folder + "/gone");
  EXPECT_FALSE(platform::resourceFolder());
  EXPECT_FALSE(platform::resourcePath("PVArrowheads"));
  // Clears the override so that later tests don't inherit it.
  platform::setResourceFolderOverride({});
}

}  // namespace
