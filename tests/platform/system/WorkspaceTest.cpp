/*
 * Stores thumbnails for files and reads them back with QImage, checking where the icon goes, what
 * it records about its file and who may read it. The fixture supplies a real file to show, since
 * its address and modification time end up inside the icon. Environment variables decide the
 * folder, with test mode taking precedence.
 */
#include "platform/system/Workspace.h"

#include "support/EnvironmentGuard.h"

#include "platform/system/TemporaryFolder.h"
#include "platform/system/TestMode.h"

#include <QImage>
#include <QString>

#include <gtest/gtest.h>

#include <fstream>
#include <sys/stat.h>
#include <vector>

namespace {

using namespace platform;

// Four bytes a pixel in the order red, green, blue, alpha. Red and alpha stay at 255 while green
// and blue get 255 - red, so 200 gives 55 in both and 0 gives plain white.
std::vector<std::uint8_t> solidRows(int width, int height, std::uint8_t red)
{
  std::vector<std::uint8_t> rows(static_cast<std::size_t>(width * height) * 4, 255);
  for (std::size_t i = 0; i < rows.size(); i += 4)
    rows[i + 1] = rows[i + 2] = 255 - red;
  return rows;
}

mode_t permissionBitsOf(const std::string& path)
{
  struct stat info {};
  EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
  return info.st_mode & 0777;
}

class WorkspaceTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    scratch = TemporaryFolder::create("workspace-test");
    ASSERT_TRUE(scratch);
    // The space makes the recorded address differ from the plain path, which shows up as "%20" in
    // the Thumb::URI check.
    file = scratch->path() + "/My Drawing.pl2";
    std::ofstream(file) << "drawing";
  }
  std::optional<TemporaryFolder> scratch;
  std::string file;
};

TEST_F(WorkspaceTest, IconsAreNamedByTheDigestOfTheFileURI)
{
  EnvironmentGuard env;
  // Test mode would otherwise override the cache variables, as the last check here shows.
  env.unset("PELLMARK_TEST_MODE");
  env.set("XDG_CACHE_HOME", "/var/cache-of-jens");
  EXPECT_EQ(Workspace::iconPathForFile("/home/jens/photos/me.png"),
            "/var/cache-of-jens/thumbnails/normal/c6ee772d9e49320e97ec29a7eb5b1697.png");
  // A relative cache home does not count; the home folder's cache does.
  env.set("XDG_CACHE_HOME", "relative");
  env.set("HOME", "/home/jens");
  EXPECT_EQ(Workspace::iconFolder(), "/home/jens/.cache/thumbnails/normal");
  env.set("PELLMARK_TEST_MODE", "1");
  EXPECT_EQ(Workspace::iconFolder(), *testModeStorageFolder() + "/thumbnails/normal");
}

TEST_F(WorkspaceTest, TheIconRecordsWhichFileItShowsAndWhen)
{
  const std::vector<std::uint8_t> rows = solidRows(128, 100, 200);
  const auto stored = Workspace::setIconForFile(rows, 128, 100, file);
  ASSERT_TRUE(stored) << stored.error();

  const std::string icon = *Workspace::iconPathForFile(file);
  QImage read(QString::fromStdString(icon));
  ASSERT_FALSE(read.isNull());
  EXPECT_EQ(read.size(), QSize(128, 100));
  EXPECT_EQ(qRed(read.pixel(5, 5)), 255);
  EXPECT_EQ(qGreen(read.pixel(5, 5)), 55);
  EXPECT_EQ(read.text("Thumb::URI").toStdString(), "file://" + scratch->path() + "/My%20Drawing.pl2");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  EXPECT_EQ(read.text("Thumb::MTime").toLongLong(), static_cast<long long>(info.st_mtime));
  // Thumbnails show what private files hold: only the user may read them.
  EXPECT_EQ(permissionBitsOf(icon), 0600u);
  EXPECT_EQ(permissionBitsOf(*Workspace::iconFolder()), 0700u);

  // A second icon replaces the first.
  ASSERT_TRUE(Workspace::setIconForFile(solidRows(128, 100, 0), 128, 100, file));
  // Green was 55 in the first icon, so 255 can only come from the second.
  EXPECT_EQ(qGreen(QImage(QString::fromStdString(icon)).pixel(5, 5)), 255);
}

TEST_F(WorkspaceTest, UnusableIconsAndMissingFilesAreRefused)
{
  // One pixel wider than the 128 accepted above.
  const auto tooLarge = Workspace::setIconForFile(solidRows(129, 10, 0), 129, 10, file);
  EXPECT_FALSE(tooLarge);
  EXPECT_FALSE(tooLarge.error().empty());
  // The rows hold 400 bytes but 10 by 9 pixels need 360. A size that doesn't match is refused even
  // when there are bytes to spare.
  EXPECT_FALSE(Workspace::setIconForFile(solidRows(10, 10, 0), 10, 9, file));
  const auto absent = Workspace::setIconForFile(solidRows(10, 10, 0), 10, 10, scratch->path() + "/absent.pl2");
  EXPECT_FALSE(absent);
  EXPECT_NE(absent.error().find("absent.pl2"), std::string::npos);
  // The path exists but is a folder, which can't be given an icon.
  EXPECT_FALSE(Workspace::setIconForFile(solidRows(10, 10, 0), 10, 10, scratch->path()));
}

}  // namespace
