/*
 * Exercises temporary folders on the real file system: creating them with private permissions,
 * emptying and removing them, and sweeping away those that killed processes left behind. Where the
 * parent folder matters, a test makes a scratch folder first and then points TMPDIR at it or
 * passes its path. The helpers read modes and names back from disk instead of trusting the object
 * under test. The process folder is shared by the whole process, so the sweep test removes it
 * before asking for a new one.
 */
#include "support/EnvironmentGuard.h"
#include "platform/system/ApplicationIdentity.h"
#include "platform/system/TemporaryFolder.h"

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// lstat reports on a link itself, not on its target. The mask keeps the setuid, setgid and sticky
// bits, so a comparison with 0700 also fails if one of those is set.
unsigned modeOf(const std::string& path)
{
  struct stat info {};
  EXPECT_EQ(lstat(path.c_str(), &info), 0) << path;
  return info.st_mode & 07777;
}

TEST(TemporaryFolder, IsPrivateUniqueAndRemovedWithItsContents)
{
  // Created before TMPDIR changes, so it lies in the usual place and can then serve as the parent
  // of the folders under test.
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
    // Copied first, because remove() clears the object's own path.
    std::string secondPath = second->path();
    EXPECT_TRUE(second->remove());
    EXPECT_FALSE(fs::exists(secondPath));
    EXPECT_TRUE(second->path().empty());
  }
  // Only the first folder is left to the destructor; the second was removed by hand above.
  EXPECT_FALSE(fs::exists(firstPath)) << "the destructor removes the folder";
}

// Plants links to a folder and to a file, plus one inside a subfolder so that the recursive part
// is tested too. If deletion followed a folder link, "precious" would be gone.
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

  // Emptying took the earlier links away, so remove() needs a new one to meet the same trap.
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
  // Asking for the path creates the folder on demand, so a removed process folder comes back with
  // the next call. Its name may differ, hence no comparison with the old path.
  auto again = platform::TemporaryFolder::processFolderPath();
  ASSERT_TRUE(again);
  EXPECT_TRUE(fs::is_directory(*again));
}

// Sorted because a directory iterator gives its entries in no particular order. Links are listed
// by their own names, so a link to a folder counts as one entry.
std::vector<std::string> scratchEntryNames(const std::string& folder)
{
  std::vector<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A run killed while converting leaves its held folder, scratch and all;
// the next run's process folder removes it, and only it: the folder of a
// run still living, this process's own, a folder not made to be held and
// a link with a held folder's name (and what it points to) all stay.
TEST(TemporaryFolder, TheNextRunRemovesOnlyTheFoldersOfKilledRuns)
{
  auto scratch = platform::TemporaryFolder::create("pellmark-scratch");
  auto outside = platform::TemporaryFolder::create("pellmark-outside");
  ASSERT_TRUE(scratch && outside);
  const std::string prefix(platform::kApplicationIdentifier);
  std::ofstream(outside->path() + "/precious") << "keep";
  fs::create_directory_symlink(outside->path(), scratch->path() + "/" + prefix + ".held.link00");
  auto own = platform::TemporaryFolder::createHeld(prefix, scratch->path());
  auto plain = platform::TemporaryFolder::create(prefix, scratch->path());
  ASSERT_TRUE(own && plain);
  EXPECT_TRUE(fs::path(own->path()).filename().string().starts_with(prefix + ".held."));
  EXPECT_EQ(modeOf(own->path()), 0700u);

  // Killed while its conversion scratch lay in its folder.
  const pid_t killed = fork();
  ASSERT_GE(killed, 0);
  if (killed == 0) {
    auto folder = platform::TemporaryFolder::createHeld(prefix, scratch->path());
    if (folder)
      std::ofstream(folder->path() + "/conversion.pdf") << "%PDF";
    // SIGKILL can't be caught, so no destructor runs and the folder stays on disk. The stream
    // above was a temporary and has already closed its file.
    raise(SIGKILL);
  }
  // Living until told to end.
  int ready[2], end[2];
  // The living child reports through "ready" once its folder is made, and then waits on "end"
  // until the parent closes it.
  ASSERT_EQ(pipe(ready), 0);
  ASSERT_EQ(pipe(end), 0);
  const pid_t living = fork();
  ASSERT_GE(living, 0);
  if (living == 0) {
    // Without this the child would hold a write end of its own pipe, and its read would not see
    // end of file when the parent closes the other. The killed child was forked before the pipes
    // existed, so it holds none.
    close(end[1]);
    auto folder = platform::TemporaryFolder::createHeld(prefix, scratch->path());
    char byte = folder ? 1 : 0;
    (void)!write(ready[1], &byte, 1);
    (void)!read(end[0], &byte, 1);
    _exit(0);  // leaves its folder, as a kill would
  }
  int status = 0;
  ASSERT_EQ(waitpid(killed, &status, 0), killed);
  EXPECT_TRUE(WIFSIGNALED(status));
  char made = 0;
  // Blocks until the living child has tried to make its folder, so that the count below doesn't
  // race with it.
  ASSERT_EQ(read(ready[0], &made, 1), 1);
  ASSERT_EQ(made, 1);
  // The link, own, plain, the killed child's folder and the living child's make five.
  ASSERT_EQ(scratchEntryNames(scratch->path()).size(), 5u);

  {
    EnvironmentGuard environment;
    environment.set("TMPDIR", scratch->path());
    // Drops a process folder that an earlier test may have left, so the next call must make one
    // under the new TMPDIR and sweep there.
    platform::TemporaryFolder::removeProcessFolder();
    const auto next = platform::TemporaryFolder::processFolderPath();
    ASSERT_TRUE(next);
    std::vector<std::string> left = scratchEntryNames(scratch->path());
    EXPECT_EQ(left.size(), 5u) << "the killed run's went, the next run's came";
    for (const std::string& kept :
         {fs::path(own->path()).filename().string(), fs::path(plain->path()).filename().string(),
          prefix + ".held.link00", fs::path(*next).filename().string()})
      EXPECT_NE(std::find(left.begin(), left.end(), kept), left.end()) << kept;
    EXPECT_TRUE(fs::is_regular_file(outside->path() + "/precious"));
    // The parent never learns the name of the living child's folder. An answer of 0 here and 1
    // after the child has ended shows that this folder was the fifth entry.
    EXPECT_EQ(platform::TemporaryFolder::removeAbandonedFolders(prefix, scratch->path()), 0)
        << "the living run holds its folder";

    // Closing the last write end lets the child's read return. The wait must come before the
    // sweep, or the folder could still be held.
    close(end[1]);
    ASSERT_EQ(waitpid(living, &status, 0), living);
    EXPECT_EQ(platform::TemporaryFolder::removeAbandonedFolders(prefix, scratch->path()), 1) << "once it ended";
    platform::TemporaryFolder::removeProcessFolder();
  }
  close(ready[0]);
  close(ready[1]);
  close(end[0]);
}

TEST(TemporaryFolder, AnUnusableTmpdirFallsBackToTmp)
{
  auto scratch = platform::TemporaryFolder::create("pellmark-scratch");
  ASSERT_TRUE(scratch);
  // A path below a regular file can't exist or be created, whatever the user's rights.
  std::ofstream(scratch->path() + "/not-a-folder") << "x";
  EnvironmentGuard environment;
  environment.set("TMPDIR", scratch->path() + "/not-a-folder/below");
  // A TMPDIR that is not a folder falls back to /tmp.
  auto folder = platform::TemporaryFolder::create("pellmark-fallback");
  ASSERT_TRUE(folder);
  EXPECT_EQ(fs::path(folder->path()).parent_path(), fs::path("/tmp"));
  // The slashes make the name point into folders that don't exist, and the failure is an empty
  // optional.
  EXPECT_EQ(platform::TemporaryFolder::create("no/such/place"), std::nullopt);
}

}  // namespace
