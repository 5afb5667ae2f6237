#include "support/EnvironmentGuard.h"
#include "platform/system/ApplicationIdentity.h"
#include "platform/system/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

unsigned modeOf(const std::string& path)
{
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(TemporaryFolder, IsPrivateUniqueAndRemovedWithItsContents)
{
  auto scratch = platform::TemporaryFolder::create("pellmark-scratch");
  ASSERT_TRUE(scratch);
  EnvironmentGuard environment;
  environment.set("TMPDIR", scratch->path());

  std::string firstPath;
  {
    auto first = platform::TemporaryFolder::create(platform::kApplicationIdentifier);
    auto second = platform::TemporaryFolder::create(platform::kApplicationIdentifier);
    ASSERT_TRUE(first && second);
    firstPath = first->path();
    EXPECT_NE(first->path(), second->path());
    EXPECT_EQ(fs::path(first->path()).parent_path(), fs::path(scratch->path()));
    EXPECT_TRUE(fs::path(first->path()).filename().string().starts_with("org.pellmark.Pellmark."));
    EXPECT_EQ(modeOf(first->path()), 0700u);

    fs::create_directories(first->path() + "/nested/deeper");
    std::ofstream(first->path() + "/nested/deeper/file") << "x";
    std::string secondPath = second->path();
    EXPECT_TRUE(second->remove());
    EXPECT_FALSE(fs::exists(secondPath));
    EXPECT_TRUE(second->path().empty());
  }
  EXPECT_FALSE(fs::exists(firstPath)) << "the destructor removes the folder";
}

TEST(TemporaryFolder, EmptyingDoesNotFollowLinksOutOfTheFolder)
{
  auto outside = platform::TemporaryFolder::create("pellmark-outside");
  auto folder = platform::TemporaryFolder::create("pellmark-inside");
  ASSERT_TRUE(outside && folder);
  std::ofstream(outside->path() + "/precious") << "keep";
  fs::create_directory_symlink(outside->path(), folder->path() + "/link-to-folder");
  fs::create_symlink(outside->path() + "/precious", folder->path() + "/link-to-file");
  fs::create_directories(folder->path() + "/sub");
  fs::create_directory_symlink(outside->path(), folder->path() + "/sub/deep-link");
  std::ofstream(folder->path() + "/JPEGCHECKTMPFILE.jpg") << "jpeg";

  EXPECT_TRUE(folder->empty());
  EXPECT_TRUE(fs::is_empty(folder->path()));
  EXPECT_EQ(modeOf(folder->path()), 0700u);
  EXPECT_TRUE(fs::is_regular_file(outside->path() + "/precious"));

  fs::create_directory_symlink(outside->path(), folder->path() + "/link-again");
  std::string path = folder->path();
  EXPECT_TRUE(folder->remove());
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(fs::is_regular_file(outside->path() + "/precious"));
}

TEST(TemporaryFolder, TheProcessFolderIsEmptiedAndRemovedOnRequest)
{
  auto path = platform::TemporaryFolder::processFolderPath();
  ASSERT_TRUE(path);
  EXPECT_EQ(platform::TemporaryFolder::processFolderPath(), path) << "one folder per process";
  EXPECT_TRUE(fs::path(*path).filename().string().starts_with(std::string(platform::kApplicationIdentifier)));
  EXPECT_EQ(modeOf(*path), 0700u);

  std::ofstream(*path + "/PSTOPDFTMP.pdf") << "%PDF";
  EXPECT_TRUE(platform::TemporaryFolder::emptyProcessFolder());
  EXPECT_TRUE(fs::is_empty(*path));

  platform::TemporaryFolder::removeProcessFolder();
  EXPECT_FALSE(fs::exists(*path));
  auto again = platform::TemporaryFolder::processFolderPath();
  ASSERT_TRUE(again);
  EXPECT_TRUE(fs::is_directory(*again));
}

TEST(TemporaryFolder, AnUnusableTmpdirFallsBackToTmp)
{
  auto scratch = platform::TemporaryFolder::create("pellmark-scratch");
  ASSERT_TRUE(scratch);
  std::ofstream(scratch->path() + "/not-a-folder") << "x";
  EnvironmentGuard environment;
  environment.set("TMPDIR", scratch->path() + "/not-a-folder/below");
  // A TMPDIR that is not a folder falls back to /tmp.
  auto folder = platform::TemporaryFolder::create("pellmark-fallback");
  ASSERT_TRUE(folder);
  EXPECT_EQ(fs::path(folder->path()).parent_path(), fs::path("/tmp"));
  EXPECT_EQ(platform::TemporaryFolder::create("no/such/place"), std::nullopt);
}

}  // namespace
