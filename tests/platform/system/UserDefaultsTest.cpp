/*
 * Checks the settings store by writing through one instance and reading through another on the
 * same file, so that what is compared has been through the disk. Lookups try the stored value
 * first, then the registered default, and last a zero or empty answer; several tests step through
 * that order. The rest cover damaged text, a file that can't be written, a store without a file,
 * and the choice of file from the environment.
 */
#include "support/EnvironmentGuard.h"
#include "platform/system/FileManagerAdditions.h"
#include "platform/system/TemporaryFolder.h"
#include "platform/system/UserDefaults.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <limits>

namespace fs = std::filesystem;
using platform::UserDefaults;

namespace {

class UserDefaultsTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder_ = platform::TemporaryFolder::create("pellmark-defaults-test");
    ASSERT_TRUE(folder_);
    // The "settings" subfolder isn't created here, so a successful synchronize() has to make it.
    file_ = folder_->path() + "/settings/Pellmark.ini";
  }

  std::optional<platform::TemporaryFolder> folder_;
  std::string file_;
};

// Gives 257 bytes: 0 to 255 and then another 0. Code that stopped at a zero byte, or trimmed one
// from the end, would change the data.
UserDefaults::Data everyByte()
{
  UserDefaults::Data data;
  for (int i = 0; i < 256; ++i)
    data.push_back(static_cast<std::uint8_t>(i));
  data.push_back(0);
  return data;
}

TEST_F(UserDefaultsTest, EveryKindOfValueSurvivesASecondInstanceOnTheSameFile)
{
  // Chosen to strain the file format: the smallest integer, the smallest and nearly unbounded
  // doubles, and text and keys holding separators, quotes, a line break, "@" and "%". The empty
  // text, data and list must come back as empty values of their own kind, not as missing keys.
  const std::map<std::string, UserDefaults::Value> values = {
      {"Mouse And Trackball", true},
      {"Antialiased Rendering", false},
      {"Units", std::int64_t{3}},
      {"Big", std::numeric_limits<std::int64_t>::min()},
      {"Screen DPI", 0.1},
      {"Tiny", 5e-324},
      {"Huge", -1.7976931348623157e308},
      {"Mailer Program", std::string("Mail")},
      {"Tricky Text", std::string("a=b; #c \"q\" \\ [x]\nnew line, 2 · ü @start")},
      {"@Leading", std::string("@Variant(nope)")},
      {"Empty Text", std::string()},
      {"Guideline Color", everyByte()},
      {"Empty Data", UserDefaults::Data{}},
      {"Libraries", UserDefaults::StringArray{"My Brushes", "a, b", "\"quoted\"", ""}},
      {"No Libraries", UserDefaults::StringArray{}},
      {"NSWindow Frame Layers/Palette\\x%2F", std::string("10 20 300 400")},
  };
  {
    // The writer is gone before the reader opens the file, so nothing can be passed on in memory.
    UserDefaults writer(file_);
    for (const auto& [key, value] : values)
      writer.setObject(key, value);
    ASSERT_TRUE(writer.synchronize());
  }
  ASSERT_TRUE(fs::is_regular_file(file_));

  UserDefaults reader(file_);
  for (const auto& [key, value] : values)
    EXPECT_EQ(reader.objectForKey(key), value) << key;
  EXPECT_EQ(reader.dataForKey("Guideline Color"), everyByte());
  EXPECT_EQ(reader.objectForKey("Never Written"), std::nullopt);
}

// Storing 72 hides the registered 100, and removing the key uncovers it again. Removal takes away
// only the stored value, not the default.
TEST_F(UserDefaultsTest, StoredValuesHideRegisteredDefaultsUntilRemoved)
{
  UserDefaults defaults(file_);
  defaults.registerDefaults({{"Screen DPI", 100.0}, {"Mailer Program", std::string("Mail")}});
  EXPECT_EQ(defaults.doubleForKey("Screen DPI"), 100.0);
  EXPECT_EQ(defaults.stringForKey("Mailer Program"), "Mail");

  defaults.setDouble("Screen DPI", 72.0);
  defaults.setString("Mailer Program", "Thunderbird");
  EXPECT_EQ(defaults.doubleForKey("Screen DPI"), 72.0);
  EXPECT_EQ(defaults.stringForKey("Mailer Program"), "Thunderbird");

  defaults.removeObjectForKey("Screen DPI");
  EXPECT_EQ(defaults.doubleForKey("Screen DPI"), 100.0);
  ASSERT_TRUE(defaults.synchronize());

  // Registered defaults are not written: another instance sees only what was stored.
  UserDefaults other(file_);
  EXPECT_EQ(other.objectForKey("Screen DPI"), std::nullopt);
  EXPECT_EQ(other.stringForKey("Mailer Program"), "Thunderbird");
}

// Each key is stored with a kind its reader doesn't accept. Nothing is parsed across kinds: the
// text "no" doesn't become false, the list holding "0.2" doesn't become a number, and the integer
// 4 doesn't become the text "4".
TEST_F(UserDefaultsTest, AValueOfTheWrongKindFallsBackToTheRegisteredDefault)
{
  UserDefaults defaults(file_);
  defaults.registerDefaults({{"Antialiased Rendering", true},
                             {"Units", std::int64_t{2}},
                             {"Dragged Objects Opacity", 0.7},
                             {"Mailer Program", std::string("Mail")},
                             {"Attention Color", UserDefaults::Data{1, 2, 3}},
                             {"Libraries", UserDefaults::StringArray{"My Brushes"}}});
  defaults.setString("Antialiased Rendering", "no");
  defaults.setData("Units", {9});
  defaults.setStringArray("Dragged Objects Opacity", {"0.2"});
  defaults.setInteger("Mailer Program", 4);
  defaults.setString("Attention Color", "red");
  defaults.setBool("Libraries", false);

  EXPECT_TRUE(defaults.boolForKey("Antialiased Rendering"));
  EXPECT_EQ(defaults.integerForKey("Units"), 2);
  EXPECT_EQ(defaults.doubleForKey("Dragged Objects Opacity"), 0.7);
  EXPECT_EQ(defaults.stringForKey("Mailer Program"), "Mail");
  EXPECT_EQ(defaults.dataForKey("Attention Color"), (UserDefaults::Data{1, 2, 3}));
  EXPECT_EQ(defaults.stringArrayForKey("Libraries"), UserDefaults::StringArray{"My Brushes"});

  // Without a registered default the reader answers zero or nothing.
  defaults.setString("Palette Visible UITAG: 2800", "yes");
  // "yes" isn't read as true either. The bool and integer readers have a zero to fall back on,
  // while the data reader answers with an empty optional, so callers can tell missing data from
  // empty data.
  EXPECT_FALSE(defaults.boolForKey("Palette Visible UITAG: 2800"));
  EXPECT_EQ(defaults.integerForKey("Palette Visible UITAG: 2800"), 0);
  EXPECT_EQ(defaults.dataForKey("Palette Visible UITAG: 2800"), std::nullopt);
}

TEST_F(UserDefaultsTest, NumbersConvertAmongThemselves)
{
  UserDefaults defaults(file_);
  defaults.registerDefaults({{"Half Pick Trap", 5.0}});
  EXPECT_EQ(defaults.integerForKey("Half Pick Trap"), 5);

  // The fraction is cut off, not rounded: 7.9 gives 7, where rounding would give 8.
  defaults.setDouble("Half Pick Trap", 7.9);
  EXPECT_EQ(defaults.integerForKey("Half Pick Trap"), 7);
  defaults.setDouble("Half Pick Trap", 1e30);  // does not fit: the default again
  EXPECT_EQ(defaults.integerForKey("Half Pick Trap"), 5);

  // Integers widen to doubles, and a nonzero one such as 3 counts as true. In the other direction
  // true reads as 1.
  defaults.setInteger("Units", 3);
  EXPECT_EQ(defaults.doubleForKey("Units"), 3.0);
  EXPECT_TRUE(defaults.boolForKey("Units"));
  defaults.setBool("Flag", true);
  EXPECT_EQ(defaults.integerForKey("Flag"), 1);
}

TEST_F(UserDefaultsTest, TextThisProgramDidNotWriteIsIgnored)
{
  fs::create_directories(fs::path(file_).parent_path());
  // Each line is broken in its own way: Units has no kind before its value, "abc" is no number,
  // "***" is no encoded data, the list holds numbers instead of strings, and "maybe" is no truth
  // value.
  std::ofstream(file_) << "[General]\nUnits=2\nScreen%20DPI=real:abc\nColor=data:***\n"
                          "Libraries=strings:[1,2]\nFlag=bool:maybe\n";
  UserDefaults defaults(file_);
  // Units defaults to 0 and Flag to true, so a reader that took the 2 from the file, or answered
  // false for bad text, would be noticed.
  defaults.registerDefaults({{"Units", std::int64_t{0}},
                             {"Screen DPI", 100.0},
                             {"Color", UserDefaults::Data{7}},
                             {"Libraries", UserDefaults::StringArray{}},
                             {"Flag", true}});
  EXPECT_EQ(defaults.integerForKey("Units"), 0);
  EXPECT_EQ(defaults.doubleForKey("Screen DPI"), 100.0);
  EXPECT_EQ(defaults.dataForKey("Color"), UserDefaults::Data{7});
  EXPECT_EQ(defaults.stringArrayForKey("Libraries"), UserDefaults::StringArray{});
  EXPECT_TRUE(defaults.boolForKey("Flag"));
}

TEST_F(UserDefaultsTest, AnUnwritableFileIsReported)
{
  // A folder in the file's place makes the write fail even for a user whom permissions don't stop,
  // such as root.
  fs::create_directories(file_);  // a folder where the file should be
  UserDefaults defaults(file_);
  defaults.setBool("Flag", true);
  EXPECT_FALSE(defaults.synchronize());
}

// With no file behind it the store still sets, reads and removes values. synchronize() then
// reports success, as there is nothing to write.
TEST(UserDefaultsMemory, AnEmptyPathKeepsValuesInMemory)
{
  UserDefaults defaults("");
  EXPECT_TRUE(defaults.settingsFile().empty());
  defaults.setInteger("Units", 1);
  EXPECT_EQ(defaults.integerForKey("Units"), 1);
  defaults.removeObjectForKey("Units");
  EXPECT_EQ(defaults.objectForKey("Units"), std::nullopt);
  EXPECT_TRUE(defaults.synchronize());
}

TEST(UserDefaultsEnvironment, TestModeNeverTouchesTheHomeFolder)
{
  auto home = platform::TemporaryFolder::create("pellmark-fake-home");
  ASSERT_TRUE(home);
  EnvironmentGuard environment;
  // All three variables lead into the fake home, so a settings or support path built from one of
  // them would start with its path.
  environment.set("HOME", home->path());
  environment.set("XDG_CONFIG_HOME", home->path() + "/.config");
  environment.set("XDG_DATA_HOME", home->path() + "/.local/share");
  environment.set("PELLMARK_TEST_MODE", "1");

  {
    auto defaults = UserDefaults::forCurrentEnvironment();
    EXPECT_FALSE(defaults->settingsFile().empty());
    EXPECT_FALSE(defaults->settingsFile().starts_with(home->path()));
    defaults->setString("Mailer Program", "Test");
    EXPECT_TRUE(defaults->synchronize());
    EXPECT_TRUE(fs::is_regular_file(defaults->settingsFile()));
  }
  auto support = platform::pellApplicationSupportFolder();
  ASSERT_TRUE(support);
  EXPECT_FALSE(support->starts_with(home->path()));
  // Checked after settings were saved and the support folder was asked for, so a stray file from
  // either would show up here.
  EXPECT_TRUE(fs::is_empty(home->path()));

  // Outside test mode the settings file is the user's own.
  environment.unset("PELLMARK_TEST_MODE");
  auto user = UserDefaults::forCurrentEnvironment();
  // XDG_CONFIG_HOME supplies the base, followed by the program's folder and file name. Only the
  // path is compared; this instance stores nothing.
  EXPECT_EQ(user->settingsFile(), home->path() + "/.config/Pellmark/Pellmark.ini");
}

}  // namespace
