/*
 * Tests finding installed ICC profiles on disk and the Profile objects made from them. Most tests
 * write small profiles into temporary folders, point the environment variables at them through
 * ProfileFolders and then ask InstalledProfiles for its list or Profile for its arrays. The list
 * carries header data and a description, while a colour space is made from the file later, so a
 * file may change in between. The remaining tests cover the profiles the program supplies itself,
 * their paths, their bytes and the default grey setting.
 */
#include "platform/color/ColorProfile.h"
#include "platform/color/InstalledProfiles.h"
#include "platform/color/Profile.h"
#include "platform/system/TemporaryFolder.h"
#include "platform/system/UserDefaults.h"

#include "support/EnvironmentGuard.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {

// Takes over the handle and closes it, so callers must not use `h` afterwards. The first save call
// only measures, and the second writes into the buffer of that size.
std::vector<std::uint8_t> profileBytes(cmsHPROFILE h)
{
  cmsUInt32Number size = 0;
  cmsSaveProfileToMem(h, nullptr, &size);
  std::vector<std::uint8_t> bytes(size);
  cmsSaveProfileToMem(h, bytes.data(), &size);
  cmsCloseProfile(h);
  return bytes;
}

// `bytes` as a profile of class `deviceClass` described as `description`.
std::vector<std::uint8_t> restyledProfile(const std::vector<std::uint8_t>& bytes, cmsProfileClassSignature deviceClass,
                                          const char* description)
{
  cmsHPROFILE h = cmsOpenProfileFromMem(bytes.data(), static_cast<cmsUInt32Number>(bytes.size()));
  cmsSetDeviceClass(h, deviceClass);
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", description);
  // The tag is copied into the profile, so the string table can be freed straight away. It
  // replaces the description that was there before, which lets the tests tell profiles apart by
  // text.
  cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
  return profileBytes(h);
}

std::vector<std::uint8_t> srgbBytes() { return profileBytes(cmsCreate_sRGBProfile()); }

// Replaces a file that already exists, which the tests for changed files rely on, and creates
// missing folders on the way.
void writeFile(const fs::path& path, const std::vector<std::uint8_t>& bytes)
{
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// A fresh set of profile folders that the environment points at.
class ProfileFolders {
public:
  ProfileFolders() : folder_(TemporaryFolder::create("profiles"))
  {
    env_.set("HOME", root() + "/home");
    env_.set("XDG_DATA_HOME", root() + "/data-home");
    // The variables hold base folders; the search adds icc to the data home and color/icc to the
    // data folders. Tests must therefore write to data-home/icc and data-a/color/icc, and to
    // home/.color/icc for the legacy folder.
    env_.set("XDG_DATA_DIRS", root() + "/data-a:" + root() + "/data-b");
  }
  std::string root() const { return folder_->path(); }
  EnvironmentGuard& environment() { return env_; }

private:
  std::optional<TemporaryFolder> folder_;
  // Declared after folder_, so it is destroyed first, while the temporary folder still exists.
  EnvironmentGuard env_;
};

std::vector<std::string> pathsOf(const std::vector<ProfilePtr>& profiles)
{
  std::vector<std::string> paths;
  for (const ProfilePtr& p : profiles)
    paths.push_back(p->path());
  return paths;
}

// The result points into `list` and is valid only while that list lives unchanged. A path that is
// not listed gives null.
const InstalledProfileInfo* infoAt(const std::vector<InstalledProfileInfo>& list, const std::string& path)
{
  auto found = std::ranges::find(list, path, &InstalledProfileInfo::path);
  return found == list.end() ? nullptr : &*found;
}

}  // namespace

TEST(InstalledProfilesTest, SearchesTheDataFoldersInOrderThenTheLegacyFolder)
{
  EnvironmentGuard env;
  env.set("HOME", "/h");
  env.set("XDG_DATA_HOME", "/dh");
  // The empty entry between the two colons must be dropped; joined with /color/icc it would
  // otherwise become a folder at the root.
  env.set("XDG_DATA_DIRS", "/a::/b");
  EXPECT_EQ(InstalledProfiles::searchFolders(),
            (std::vector<std::string>{"/dh/icc", "/a/color/icc", "/b/color/icc", "/h/.color/icc"}));
  // With both variables unset the usual XDG defaults apply: .local/share under HOME, which is
  // still /h, then /usr/local/share and /usr/share.
  env.unset("XDG_DATA_HOME");
  env.unset("XDG_DATA_DIRS");
  EXPECT_EQ(InstalledProfiles::searchFolders(),
            (std::vector<std::string>{"/h/.local/share/icc", "/usr/local/share/color/icc", "/usr/share/color/icc",
                                      "/h/.color/icc"}));
}

TEST(InstalledProfilesTest, ListsUsableProfilesWithHeaderClassSpaceAndDescription)
{
  ProfileFolders folders;
  const std::string root = folders.root();
  const auto rgb = restyledProfile(srgbBytes(), cmsSigDisplayClass, "Test RGB Display");
  writeFile(root + "/data-home/icc/rgb.icc", rgb);
  // Lies one folder down and has its extension in upper case; neither may keep it off the list.
  writeFile(root + "/data-a/color/icc/vendor/cmyk.ICM",
            restyledProfile(ColorProfile::builtInCMYKData(), cmsSigOutputClass, "Test CMYK Printer"));
  writeFile(root + "/data-b/color/icc/gray.icc",
            restyledProfile(ColorProfile::builtInGrayData(), cmsSigDisplayClass, "Test Gray Display"));
  writeFile(root + "/home/.color/icc/scanner.icc", restyledProfile(srgbBytes(), cmsSigInputClass, "Test Scanner"));
  // Skipped: cut off, too large, not a profile, wrong name, too deep.
  writeFile(root + "/data-b/color/icc/truncated.icc", std::vector<std::uint8_t>(rgb.begin(), rgb.begin() + rgb.size() / 2));
  writeFile(root + "/data-b/color/icc/huge.icc", rgb);
  // The file still begins with a complete profile, so its length is what has to rule it out.
  fs::resize_file(root + "/data-b/color/icc/huge.icc", 70u * 1024 * 1024);  // sparse: costs no disk
  writeFile(root + "/data-b/color/icc/text.icc", std::vector<std::uint8_t>(400, 'x'));
  writeFile(root + "/data-b/color/icc/rgb.txt", rgb);
  // Three folders below the search folder is too deep, while two, as in the next line, is still
  // listed. The pair fixes the limit from both sides.
  writeFile(root + "/data-b/color/icc/one/two/three/deep.icc", rgb);
  writeFile(root + "/data-b/color/icc/one/two/shallow.icc", rgb);

  const std::vector<InstalledProfileInfo> list = InstalledProfiles::shared().list();
  std::vector<std::string> paths;
  for (const auto& info : list)
    paths.push_back(info.path.substr(root.size()));
  EXPECT_EQ(paths, (std::vector<std::string>{"/data-home/icc/rgb.icc", "/data-a/color/icc/vendor/cmyk.ICM",
                                             "/data-b/color/icc/gray.icc", "/data-b/color/icc/one/two/shallow.icc",
                                             "/home/.color/icc/scanner.icc"}));
  struct Expected {
    const char* path;
    const char* classType;
    const char* spaceType;
    const char* description;
  };
  for (const Expected& e : {Expected{"/data-home/icc/rgb.icc", "mntr", "RGB ", "Test RGB Display"},
                            Expected{"/data-a/color/icc/vendor/cmyk.ICM", "prtr", "CMYK", "Test CMYK Printer"},
                            Expected{"/data-b/color/icc/gray.icc", "mntr", "GRAY", "Test Gray Display"},
                            Expected{"/home/.color/icc/scanner.icc", "scnr", "RGB ", "Test Scanner"}}) {
    SCOPED_TRACE(e.path);
    const InstalledProfileInfo* info = infoAt(list, root + e.path);
    ASSERT_NE(info, nullptr);
    // fourCharCode takes an array of 5 chars, four letters and the terminator, but the struct
    // keeps only a pointer. The cast restores the array type and is valid because each literal
    // here has exactly four characters, with "RGB " padded by a space.
    EXPECT_EQ(info->classType, fourCharCode(*reinterpret_cast<const char(*)[5]>(e.classType)));
    EXPECT_EQ(info->spaceType, fourCharCode(*reinterpret_cast<const char(*)[5]>(e.spaceType)));
    EXPECT_EQ(info->description, e.description);
  }

  // The menus offer display and output profiles of one space, the generic
  // profile of that space first; the scanner profile never.
  EXPECT_EQ(pathsOf(Profile::arrayOfAllProfilesWithSpace(fourCharCode("RGB "))),
            (std::vector<std::string>{Profile::profileDefaultRGB()->path(), root + "/data-home/icc/rgb.icc",
                                      root + "/data-b/color/icc/one/two/shallow.icc"}));
  EXPECT_EQ(pathsOf(Profile::arrayOfAllProfilesWithSpace(fourCharCode("CMYK"))),
            (std::vector<std::string>{Profile::profileDefaultCMYK()->path(), root + "/data-a/color/icc/vendor/cmyk.ICM"}));
  const auto all = Profile::arrayOfAllProfiles();
  // Stops before the indexing below if the list is too short.
  ASSERT_GE(all.size(), 2u);
  EXPECT_EQ(all[0]->description(), "Generic RGB Profile");
  EXPECT_EQ(all[1]->description(), "Generic CMYK Profile");
}

TEST(InstalledProfilesTest, RereadsOnlyFilesWhoseSizeOrTimeChanged)
{
  ProfileFolders folders;
  const fs::path file = folders.root() + "/data-home/icc/changing.icc";
  writeFile(file, restyledProfile(srgbBytes(), cmsSigDisplayClass, "First AAAA"));
  // The folders are new and hold one file, so index 0 is that file; at() throws if nothing was
  // listed.
  ASSERT_EQ(InstalledProfiles::shared().list().at(0).description, "First AAAA");

  // Same size and time: the cached header and description stand.
  const auto stamp = fs::last_write_time(file);
  // Both descriptions are ten characters long, so the rewritten file keeps its size. With the old
  // time put back as well, nothing but the contents differs, and the list can't notice that.
  writeFile(file, restyledProfile(srgbBytes(), cmsSigDisplayClass, "Again BBBB"));
  fs::last_write_time(file, stamp);
  EXPECT_EQ(InstalledProfiles::shared().list().at(0).description, "First AAAA");

  // The size is still the same, so the new time alone has to cause the reread. Five seconds is
  // also clear of file systems that store times coarsely.
  fs::last_write_time(file, stamp + std::chrono::seconds(5));
  EXPECT_EQ(InstalledProfiles::shared().list().at(0).description, "Again BBBB");
}

TEST(InstalledProfilesTest, StopsAtTheFileLimit)
{
  ProfileFolders folders;
  const auto rgb = restyledProfile(srgbBytes(), cmsSigDisplayClass, "Many");
  // Five files more than the limit, so the list must be cut and not merely happen to fit.
  for (std::size_t i = 0; i < InstalledProfiles::kMaxFiles + 5; ++i) {
    char name[32];
    // The fixed text takes 20 characters and the number at least 5, so with the terminator 26 of
    // the 32 bytes are used.
    std::snprintf(name, sizeof name, "/data-home/icc/p%05zu.icc", i);
    writeFile(folders.root() + name, rgb);
  }
  EXPECT_EQ(InstalledProfiles::shared().list().size(), InstalledProfiles::kMaxFiles);
}

TEST(ProfileTest, GenericProfilesHeadTheirListsOnceEvenWhenTheirFileIsInstalled)
{
  ProfileFolders folders;
  const std::string systemFolder = fs::path(ColorProfile::systemRGBProfilePath()).parent_path().string();
  if (!fs::exists(ColorProfile::systemRGBProfilePath()))
    GTEST_SKIP() << "no system RGB profile installed";
  // Creates just the parent; the link itself needs a name that is not taken yet.
  fs::create_directories(folders.root() + "/data-a/color");
  // Makes the system profiles show up in a search folder too, beside the generic profiles that
  // Profile adds itself.
  fs::create_directory_symlink(systemFolder, folders.root() + "/data-a/color/icc");

  const auto rgb = Profile::arrayOfAllProfilesWithSpace(fourCharCode("RGB "));
  ASSERT_FALSE(rgb.empty());
  EXPECT_EQ(rgb[0]->description(), "Generic RGB Profile");
  const auto paths = pathsOf(Profile::arrayOfAllProfiles());
  // Each path is counted in the whole list, so a duplicate is reported wherever it stands.
  for (const std::string& path : paths)
    EXPECT_EQ(std::ranges::count(paths, path), 1) << path;
}

TEST(ProfileTest, ProgramProfilesAreFoundAgainByTheirPath)
{
  for (const ProfilePtr& p : {Profile::profileDefaultRGB(), Profile::profileDefaultCMYK(), Profile::profileWithSRGB(),
                              Profile::profileWithLinearRGB(), Profile::profileDefaultGray()}) {
    ASSERT_NE(p, nullptr);
    SCOPED_TRACE(p->path());
    // Whatever path() returns for one of these profiles must be accepted here, so that a stored
    // path leads back to the same profile.
    const ProfilePtr again = Profile::profileWithPath(p->path());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(*again, *p);
    // Checked separately, because profiles are equal when their paths are, which says nothing
    // about the description.
    EXPECT_EQ(again->description(), p->description());
    EXPECT_NE(p->colorspace(), nullptr);
  }
  EXPECT_TRUE(sameColorSpace(Profile::profileDefaultRGB()->colorspace(), ColorSpace::genericRGB()));
  EXPECT_TRUE(sameColorSpace(Profile::profileDefaultCMYK()->colorspace(), ColorSpace::genericCMYK()));
}

TEST(ProfileTest, DefaultGrayIsTheChosenFileElseTheGenericGray)
{
  ProfileFolders folders;
  const std::string grayPath = folders.root() + "/gray.icc";
  // The file lies directly in the root, outside the search folders, so it has to be found through
  // the setting and not through the list.
  writeFile(grayPath, restyledProfile(ColorProfile::builtInGrayData(), cmsSigDisplayClass, "Chosen Gray"));
  UserDefaults& defaults = UserDefaults::standardUserDefaults();
  // The standard defaults are shared by the whole process. The old value is kept before the first
  // change and put back at the end, or the key is removed if there was none, so later tests do not
  // see the temporary path.
  const auto saved = defaults.objectForKey("DefaultGrayProfile");
  defaults.setString("DefaultGrayProfile", grayPath);
  EXPECT_EQ(Profile::profileDefaultGray()->description(), "Chosen Gray");
  // A setting that names a missing file must fall back to the generic grey instead of giving no
  // profile.
  defaults.setString("DefaultGrayProfile", folders.root() + "/missing.icc");
  EXPECT_TRUE(sameColorSpace(Profile::profileDefaultGray()->colorspace(), ColorSpace::genericGray()));
  if (saved)
    defaults.setObject("DefaultGrayProfile", *saved);
  else
    defaults.removeObjectForKey("DefaultGrayProfile");
}

TEST(ProfileTest, AFileThatVanishedOrChangedModelGivesNoColorSpace)
{
  ProfileFolders folders;
  const std::string path = folders.root() + "/data-home/icc/rgb.icc";
  writeFile(path, restyledProfile(srgbBytes(), cmsSigDisplayClass, "Going"));
  const ProfilePtr listed = Profile::profileWithIterateData(InstalledProfiles::shared().list().at(0));
  // A second object for the same file, made while it is still good. Asking the first for its
  // colour space then can't influence what the second answers after the file is gone.
  const ProfilePtr alsoListed = Profile::profileWithIterateData(InstalledProfiles::shared().list().at(0));
  ASSERT_NE(listed, nullptr);

  // The list recorded an RGB profile, but the file now holds a CMYK one. A space with another
  // number of components than the record promises must not be handed out.
  writeFile(path, ColorProfile::builtInCMYKData());
  EXPECT_EQ(listed->colorspace(), nullptr);
  fs::remove(path);
  EXPECT_EQ(alsoListed->ref(), nullptr);
  EXPECT_EQ(Profile::profileWithPath(path), nullptr);
  EXPECT_EQ(Profile::profileWithPath(""), nullptr);
}

TEST(ProfileTest, LinearRGBIsAVersionTwoDisplayProfileOfGammaOne)
{
  const std::vector<std::uint8_t> data = Profile::linearRGBData();
  cmsHPROFILE linear = cmsOpenProfileFromMem(data.data(), static_cast<cmsUInt32Number>(data.size()));
  ASSERT_NE(linear, nullptr);
  EXPECT_NEAR(cmsGetProfileVersion(linear), 2.2, 1e-9);
  EXPECT_EQ(cmsGetDeviceClass(linear), cmsSigDisplayClass);
  EXPECT_EQ(cmsGetColorSpace(linear), cmsSigRgbData);
  EXPECT_EQ(cmsGetPCS(linear), cmsSigXYZData);
  char description[64] = {};
  cmsGetProfileInfoASCII(linear, cmsInfoDescription, "en", "US", description, sizeof description);
  EXPECT_STREQ(description, "Linear RGB Profile");

  cmsHPROFILE srgb = cmsCreate_sRGBProfile();
  cmsHTRANSFORM toSRGB = cmsCreateTransform(linear, TYPE_RGB_DBL, srgb, TYPE_RGB_DBL, INTENT_RELATIVE_COLORIMETRIC, 0);
  ASSERT_NE(toSRGB, nullptr);
  // Linear 0.5 encoded for sRGB is 1.055 * 0.5^(1/2.4) - 0.055, about 0.735. A profile that
  // already had the sRGB curve would give 0.5 back.
  const double in[3] = {0.5, 0.5, 0.5};
  double out[3] = {};
  cmsDoTransform(toSRGB, in, out, 1);
  for (double v : out)
    EXPECT_NEAR(v, 0.735, 0.002);
  cmsDeleteTransform(toSRGB);
  cmsCloseProfile(srgb);
  cmsCloseProfile(linear);

  const ProfilePtr p = Profile::profileWithLinearRGB();
  EXPECT_EQ(p->classType(), fourCharCode("mntr"));
  EXPECT_EQ(p->spaceType(), fourCharCode("RGB "));
  EXPECT_EQ(p->description(), "Linear RGB Profile");
}

TEST(ProfileTest, URLEscapesThePathAndEqualityIsByPath)
{
  const Profile spaced(InstalledProfileInfo{"/icc/My Profile #2.icc", fourCharCode("mntr"), fourCharCode("RGB "), "A"});
  // The space becomes %20 and the # becomes %23; left as it is, the # would end the path and start
  // a fragment. The slashes stay.
  EXPECT_EQ(spaced.url(), "file:///icc/My%20Profile%20%232.icc");
  const Profile samePath(InstalledProfileInfo{"/icc/My Profile #2.icc", fourCharCode("prtr"), fourCharCode("CMYK"), "B"});
  // Class, space and description all differ here, so the path alone decides.
  EXPECT_EQ(spaced, samePath);
  // A record with class 0 gives no profile, although its path and its space are filled in.
  EXPECT_EQ(Profile::profileWithIterateData(InstalledProfileInfo{"/x.icc", 0, fourCharCode("RGB "), "C"}), nullptr);
}

TEST(ProfileTest, ProfilesTheProgramMakesAreTheSameBytesAtAnyTime)
{
  // Their header would otherwise carry the moment they were made, so a
  // profile saved with a document would not be the built-in one later.
  auto made = [] {
    return std::vector<std::vector<std::uint8_t>>{ColorProfile::builtInSRGBData(), ColorProfile::builtInGrayData(),
                                                  ColorProfile::builtInCMYKData(), Profile::linearRGBData()};
  };
  const auto before = made();
  // The creation time in an ICC header counts whole seconds, so a wait of 1.1 seconds is sure to
  // reach another second. A shorter one could compare two profiles made within the same second and
  // prove nothing.
  std::this_thread::sleep_for(std::chrono::milliseconds(1100));
  const auto after = made();
  for (std::size_t i = 0; i < before.size(); ++i) {
    // Two empty results would be equal too, so each must first be shown to hold data.
    EXPECT_FALSE(before[i].empty()) << i;
    EXPECT_EQ(before[i], after[i]) << i;
  }
}
