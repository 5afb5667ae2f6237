/*
 * Asks for the user's application data folders and checks both the returned paths and what is then
 * on disk. SetUp points the environment at a fresh temporary folder before each test, and the
 * tests put files, links or permissions in the way before they ask. Successful lookups return
 * paths ending in a slash; a folder that cannot be made gives an empty optional.
 */
#include "support/EnvironmentGuard.h"
#include "platform/system/ApplicationIdentity.h"
#include "platform/system/FileManagerAdditions.h"
#include "platform/system/TemporaryFolder.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

std::string readFile(const fs::path& path)
{
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Points the user's data folder at a fresh temporary folder, outside test
// mode, so that the real lookup is exercised without touching the user's files.
class FileManagerAdditionsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    root_ = platform::TemporaryFolder::create("pellmark-support-test");
    ASSERT_TRUE(root_);
    // Ends in a slash like the paths the lookups return, so results can be compared as plain
    // strings.
    data_ = root_->path() + "/share/";
    environment_.set("XDG_DATA_HOME", root_->path() + "/share");
    environment_.unset("PELLMARK_TEST_MODE");
    program_ = data_ + std::string(platform::kApplicationIdentifier) + "/";
  }

  EnvironmentGuard environment_;
  // Optional because the folder is made in SetUp, where a failure can stop the test.
  std::optional<platform::TemporaryFolder> root_;
  std::string data_;
  std::string program_;
};

TEST_F(FileManagerAdditionsTest, MissingFoldersAreCreatedOnDemand)
{
  EXPECT_EQ(platform::userApplicationSupportFolder(), data_);
  EXPECT_FALSE(fs::exists(data_)) << "looking the user folder up does not create it";

  // Neither the data folder nor the program folder exists yet, so this one call has to create the
  // levels above as well.
  EXPECT_EQ(platform::pellApplicationSupportFolderSubfolder("Brush Libraries"), program_ + "Brush Libraries/");
  EXPECT_TRUE(fs::is_directory(program_ + "Brush Libraries"));

  EXPECT_EQ(platform::pellApplicationSupportFolder(), program_);
  EXPECT_EQ(platform::pellApplicationSupportFolderSubfolder("Font Images"), program_ + "Font Images/");
  EXPECT_TRUE(fs::is_directory(program_ + "Brush Libraries")) << "existing folders are kept";
}

TEST_F(FileManagerAdditionsTest, AFileInTheWayIsMovedAsideNotDeleted)
{
  fs::create_directories(data_);
  // Without its trailing slash the path can name a plain file, which then sits where the folder
  // should go.
  const std::string programPath = program_.substr(0, program_.size() - 1);
  std::ofstream(programPath) << "first";
  // Takes the first backup name, so the file in the way must go to "-2" instead of replacing this
  // one.
  std::ofstream(programPath + ".moved-aside") << "older";

  ASSERT_EQ(platform::pellApplicationSupportFolder(), program_);
  EXPECT_TRUE(fs::is_directory(program_));
  EXPECT_EQ(readFile(programPath + ".moved-aside"), "older");
  EXPECT_EQ(readFile(programPath + ".moved-aside-2"), "first");

  // The link leads nowhere, so it cannot serve as a folder; the link itself is moved aside.
  fs::create_symlink("/nonexistent-target", program_ + "Font Images");
  ASSERT_EQ(platform::pellApplicationSupportFolderSubfolder("Font Images"), program_ + "Font Images/");
  EXPECT_TRUE(fs::is_directory(program_ + "Font Images"));
  EXPECT_TRUE(fs::is_symlink(program_ + "Font Images.moved-aside"));
}

TEST_F(FileManagerAdditionsTest, ALinkToAFolderIsUsedAsTheFolder)
{
  fs::create_directories(data_);
  fs::create_directories(root_->path() + "/elsewhere");
  fs::create_directory_symlink(root_->path() + "/elsewhere", program_.substr(0, program_.size() - 1));
  EXPECT_EQ(platform::pellApplicationSupportFolderSubfolder("Brush Libraries"), program_ + "Brush Libraries/");
  EXPECT_TRUE(fs::is_directory(root_->path() + "/elsewhere/Brush Libraries"));
}

TEST_F(FileManagerAdditionsTest, SubfoldersThatCannotBeMadeGiveNothing)
{
  // A name must be a single real path component. The last one, at 300 characters, is over the 255
  // bytes that common Linux file systems allow.
  for (const std::string& name : std::vector<std::string>{"", ".", "..", "a/b", "../escape", std::string(300, 'n')})
    EXPECT_EQ(platform::pellApplicationSupportFolderSubfolder(name), std::nullopt) << name;
  EXPECT_FALSE(fs::exists(root_->path() + "/escape"));
}

TEST_F(FileManagerAdditionsTest, AReadOnlyProgramFolderGivesNothing)
{
  if (geteuid() == 0)
    GTEST_SKIP() << "permissions do not bind the superuser";
  ASSERT_TRUE(platform::pellApplicationSupportFolder());
  // Without write permission the folder can still be found and entered, but nothing can be created
  // in it.
  fs::permissions(program_, fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_EQ(platform::pellApplicationSupportFolderSubfolder("Brush Libraries"), std::nullopt);
  // Gives write permission back so that the folder's contents can be removed afterwards.
  fs::permissions(program_, fs::perms::owner_all);
}

}  // namespace
