/*
 * Builds the profiles a user can choose, either from the program's own colour spaces or from files
 * on disk. The program's own are made once, on first use, with their colour space already
 * attached; file profiles start with header facts only and read the file when colorspace() or
 * ref() is first called. Paths tie the two kinds together: profileWithPath tries the program's own
 * paths before the disk, and arrayOfAllProfiles uses paths to leave out a file already listed as a
 * generic profile.
 */
#include "platform/color/Profile.h"

#include "platform/color/MadeProfileBytes.h"
#include "platform/system/UserDefaults.h"

#include <lcms2.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform {

namespace {

constexpr const char* kGenericRGBDescription = "Generic RGB Profile";
constexpr const char* kGenericCMYKDescription = "Generic CMYK Profile";
constexpr const char* kGenericGrayDescription = "Generic Gray Profile";
constexpr const char* kLinearRGBDescription = "Linear RGB Profile";

// Paths of the profiles that have no file of their own.
constexpr const char* kBuiltInGenericRGBPath = "pellmark:generic-rgb";
constexpr const char* kBuiltInGenericCMYKPath = "pellmark:generic-cmyk";
constexpr const char* kBuiltInGenericGrayPath = "pellmark:generic-gray";
constexpr const char* kSRGBPath = "pellmark:srgb";
constexpr const char* kLinearRGBPath = "pellmark:linear-rgb";

ColorSpaceModel modelOfSpaceType(std::uint32_t space)
{
  switch (space) {
  case fourCharCode("GRAY"): return ColorSpaceModel::Gray;
  case fourCharCode("RGB "): return ColorSpaceModel::RGB;
  case fourCharCode("CMYK"): return ColorSpaceModel::CMYK;
  case fourCharCode("Lab "): return ColorSpaceModel::Lab;
  default: return ColorSpaceModel::Unknown;
  }
}

// Lab and unknown models give 0 here, although modelOfSpaceType does recognise "Lab ".
std::uint32_t spaceTypeOfModel(ColorSpaceModel model)
{
  switch (model) {
  case ColorSpaceModel::Gray: return fourCharCode("GRAY");
  case ColorSpaceModel::RGB: return fourCharCode("RGB ");
  case ColorSpaceModel::CMYK: return fourCharCode("CMYK");
  default: return 0;
  }
}

// A generic profile is listed under the path of the system file it was read
// from, so that the file is not offered a second time.
std::string genericPath(const ColorProfilePtr& generic, const char* systemPath, const char* builtInPath)
{
  // Otherwise the profile gets the built-in path, which names no file and is resolved by
  // builtInProfileAt.
  return ColorProfile::fromFile(systemPath) == generic ? std::string(systemPath) : std::string(builtInPath);
}

ProfilePtr profileOfSpace(const ColorSpacePtr& space, std::string path, const char* description, std::uint32_t classType)
{
  // The callers keep this null for the life of the process, so users of a generic profile test it
  // before reading its path.
  if (!space)
    return nullptr;
  InstalledProfileInfo info{std::move(path), classType, spaceTypeOfModel(space->model()), description};
  return std::make_shared<const Profile>(std::move(info), space);
}

const ProfilePtr& genericRGBProfile()
{
  // Made on the first call and never destroyed, so the returned reference stays valid even while
  // the process exits.
  static const auto* p = new ProfilePtr(profileOfSpace(
      ColorSpace::genericRGB(),
      genericPath(ColorProfile::genericRGB(), ColorProfile::systemRGBProfilePath(), kBuiltInGenericRGBPath),
      kGenericRGBDescription, fourCharCode("mntr")));
  return *p;
}

const ProfilePtr& genericCMYKProfile()
{
  static const auto* p = new ProfilePtr(profileOfSpace(
      ColorSpace::genericCMYK(),
      genericPath(ColorProfile::genericCMYK(), ColorProfile::systemCMYKProfilePath(), kBuiltInGenericCMYKPath),
      kGenericCMYKDescription, fourCharCode("prtr")));
  return *p;
}

const ProfilePtr& genericGrayProfile()
{
  static const auto* p = new ProfilePtr(profileOfSpace(
      ColorSpace::genericGray(),
      genericPath(ColorProfile::genericGray(), ColorProfile::systemGrayProfilePath(), kBuiltInGenericGrayPath),
      kGenericGrayDescription, fourCharCode("mntr")));
  return *p;
}

// The program's own profiles, by path.
ProfilePtr builtInProfileAt(const std::string& path)
{
  // The generic profiles are compared by their actual path, which may be a system file. Asking for
  // that file then yields the shared generic profile under its generic name.
  for (const ProfilePtr& p : {genericRGBProfile(), genericCMYKProfile(), genericGrayProfile()}) {
    if (p && p->path() == path)
      return p;
  }
  // Comparing with the constant first means sRGB is not built just to look up some other path.
  if (path == kSRGBPath)
    return Profile::profileWithSRGB();
  if (path == kLinearRGBPath)
    return Profile::profileWithLinearRGB();
  return nullptr;
}

bool isUnreservedInURL(unsigned char c)
{
  return std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
}

// Profiles are read whole, so a file beyond the installed-profile limit is
// refused before it is read.
ColorProfilePtr openProfileFile(const std::string& path)
{
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  if (ec || size > InstalledProfiles::kMaxFileBytes)
    return nullptr;
  return ColorProfile::fromFile(path);
}

}  // namespace

// A space passed in here is what colorspace() returns, without reading a file.
Profile::Profile(InstalledProfileInfo info, ColorSpacePtr space) : info_(std::move(info)), space_(std::move(space))
{
}

std::vector<ProfilePtr> Profile::arrayOfAllProfiles()
{
  std::vector<ProfilePtr> profiles;
  for (const ProfilePtr& generic : {genericRGBProfile(), genericCMYKProfile()}) {
    if (generic)
      profiles.push_back(generic);
  }
  for (const InstalledProfileInfo& info : InstalledProfiles::shared().list()) {
    const bool listedAlready = std::ranges::any_of(profiles, [&](const ProfilePtr& p) { return p->path() == info.path; });
    if (!listedAlready) {
      if (ProfilePtr p = profileWithIterateData(info))
        profiles.push_back(std::move(p));
    }
  }
  return profiles;
}

std::vector<ProfilePtr> Profile::arrayOfAllProfilesWithSpace(std::uint32_t space)
{
  std::vector<ProfilePtr> profiles = arrayOfAllProfiles();
  std::erase_if(profiles, [space](const ProfilePtr& p) {
    const bool displayOrOutput = p->classType() == fourCharCode("mntr") || p->classType() == fourCharCode("prtr");
    return p->spaceType() != space || p->description().empty() || !displayOrOutput;
  });
  return profiles;
}

ProfilePtr Profile::profileDefaultRGB() { return genericRGBProfile(); }

ProfilePtr Profile::profileDefaultCMYK() { return genericCMYKProfile(); }

ProfilePtr Profile::profileDefaultGray()
{
  if (auto path = UserDefaults::standardUserDefaults().stringForKey("DefaultGrayProfile")) {
    ProfilePtr chosen = profileWithPath(*path);
    // A default naming, say, an RGB profile is ignored, and the generic grey is used.
    if (chosen && chosen->spaceType() == fourCharCode("GRAY"))
      return chosen;
  }
  return genericGrayProfile();
}

ProfilePtr Profile::profileGenericGray() { return genericGrayProfile(); }

ProfilePtr Profile::profileWithSRGB()
{
  static const auto* p = new ProfilePtr([] {
    cmsHPROFILE h = cmsCreate_sRGBProfile();
    std::vector<std::uint8_t> bytes = bytesOfMadeProfile(h);
    if (h)
      cmsCloseProfile(h);
    ColorSpacePtr space = ColorSpace::fromICCProfileData(bytes);
    // The name's characters last until the end of this statement, and profileOfSpace copies them
    // into a string of its own.
    return profileOfSpace(space, kSRGBPath, space ? space->localizedName().c_str() : "", fourCharCode("mntr"));
  }());
  return *p;
}

std::vector<std::uint8_t> Profile::linearRGBData()
{
  cmsCIExyY whitePoint;
  cmsWhitePointFromTemp(&whitePoint, 6504);
  const cmsCIExyYTRIPLE srgbPrimaries = {{0.6400, 0.3300, 1.0}, {0.3000, 0.6000, 1.0}, {0.1500, 0.0600, 1.0}};
  cmsToneCurve* linear = cmsBuildGamma(nullptr, 1.0);
  if (!linear)
    return {};
  // One curve for the three channels, so the profile stores it once.
  cmsToneCurve* curves[3] = {linear, linear, linear};
  cmsHPROFILE h = cmsCreateRGBProfile(&whitePoint, &srgbPrimaries, curves);
  // The profile keeps its own copy of the curve, so it is freed before the null check and both
  // outcomes are covered.
  cmsFreeToneCurve(linear);
  if (!h)
    return {};
  // This has to come before the bytes are taken, because lcms2 chooses the encoding of some tags
  // by the profile version.
  cmsSetProfileVersion(h, 2.2);
  cmsMLU* description = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(description, "en", "US", kLinearRGBDescription);
  cmsWriteTag(h, cmsSigProfileDescriptionTag, description);
  cmsMLUfree(description);
  std::vector<std::uint8_t> bytes = bytesOfMadeProfile(h);
  cmsCloseProfile(h);
  return bytes;
}

ProfilePtr Profile::profileWithLinearRGB()
{
  static const auto* p = new ProfilePtr(profileOfSpace(ColorSpace::fromICCProfileData(linearRGBData()), kLinearRGBPath,
                                                       kLinearRGBDescription, fourCharCode("mntr")));
  return *p;
}

ProfilePtr Profile::profileWithIterateData(const InstalledProfileInfo& info)
{
  if (info.path.empty() || info.classType == 0 || info.spaceType == 0)
    return nullptr;
  // No space is passed, so the file stays unread until colorspace() needs it.
  return std::make_shared<const Profile>(info);
}

ProfilePtr Profile::profileWithPath(const std::string& path)
{
  // Looked up before the disk, because the built-in paths are not file names.
  if (ProfilePtr builtIn = builtInProfileAt(path))
    return builtIn;
  ColorProfilePtr opened = openProfileFile(path);
  // word(16) below reads bytes 16 to 19, so 20 bytes are the least that will do.
  if (!opened || opened->data().size() < 20)
    return nullptr;
  const auto& bytes = opened->data();
  auto word = [&](std::size_t at) {
    return (std::uint32_t{bytes[at]} << 24) | (std::uint32_t{bytes[at + 1]} << 16) |
           (std::uint32_t{bytes[at + 2]} << 8) | std::uint32_t{bytes[at + 3]};
  };
  // Only the header words and description are kept from the opened profile; the first colorspace()
  // call opens the file again and checks its model against this space type.
  return std::make_shared<const Profile>(InstalledProfileInfo{path, word(12), word(16), opened->description()});
}

ColorProfilePtr Profile::readProfile() const
{
  ColorProfilePtr opened = openProfileFile(info_.path);
  // The file may have changed since it was listed; a profile of another
  // model must not reinterpret the document's colours.
  if (!opened || opened->model() != modelOfSpaceType(info_.spaceType))
    return nullptr;
  return opened;
}

ColorProfilePtr Profile::ref() const
{
  // Going through colorspace() makes both methods share one read and one result.
  if (ColorSpacePtr space = colorspace())
    return space->profilePtr();
  return nullptr;
}

std::string Profile::url() const
{
  std::string url = "file://";
  for (unsigned char c : info_.path) {
    if (isUnreservedInURL(c)) {
      url += static_cast<char>(c);
    } else {
      // Room for the percent sign, two digits and the closing zero. The loop variable is unsigned,
      // so byte 0xC3 becomes "%C3", and a space becomes "%20".
      char escaped[4];
      std::snprintf(escaped, sizeof escaped, "%%%02X", c);
      url += escaped;
    }
  }
  return url;
}

ColorSpacePtr Profile::colorspace() const
{
  // Concurrent first callers wait for one read. A failed read also completes the call, so the
  // profile keeps returning null even if the file is later restored. Outside the constructor
  // space_ is written only here, so the return below needs no lock.
  std::call_once(made_, [this] {
    if (space_)
      return;
    if (ColorProfilePtr opened = readProfile())
      space_ = ColorSpace::fromICCProfileData(opened->data());
  });
  return space_;
}

}  // namespace platform
