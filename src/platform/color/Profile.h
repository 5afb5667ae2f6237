#pragma once
// A colour profile the user can choose for a document: an installed file or
// one of the program's own (the generic RGB, CMYK and grey profiles, sRGB,
// linear RGB). Its class, data space and description are known without
// reading the whole file; the profile itself and the colour space made from
// it are made on first request and kept. Profiles are equal by path; the
// program's own profiles have paths of their own that profileWithPath knows.

#include "platform/color/ColorProfile.h"
#include "platform/color/ColorSpace.h"
#include "platform/color/InstalledProfiles.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

class Profile;
using ProfilePtr = std::shared_ptr<const Profile>;

class Profile {
public:
  // The generic RGB and CMYK profiles first, under "Generic RGB Profile" and
  // "Generic CMYK Profile", then every installed profile (the file a generic
  // profile comes from is not listed again).
  static std::vector<ProfilePtr> arrayOfAllProfiles();
  // Of those, in order, the display ("mntr") and output ("prtr") profiles of
  // the data colour space `space` that have a description.
  static std::vector<ProfilePtr> arrayOfAllProfilesWithSpace(std::uint32_t space);

  static ProfilePtr profileDefaultRGB();
  static ProfilePtr profileDefaultCMYK();
  // The profile named by the user default "DefaultGrayProfile", else the generic grey.
  static ProfilePtr profileDefaultGray();
  // The generic grey, described "Generic Gray Profile".
  static ProfilePtr profileGenericGray();
  static ProfilePtr profileWithSRGB();
  static ProfilePtr profileWithLinearRGB();
  // Nothing when the information names no class or space.
  static ProfilePtr profileWithIterateData(const InstalledProfileInfo& info);
  // Nothing when the file is missing or is not a profile the engine can open.
  static ProfilePtr profileWithPath(const std::string& path);

  // The bytes of the linear-RGB profile (sRGB colorants, D65, gamma 1.0).
  static std::vector<std::uint8_t> linearRGBData();

  // The profile itself, read on first request; nothing when the file can no
  // longer be opened or no longer holds the class of data it was listed with.
  ColorProfilePtr ref() const;
  // "file://" and the path, percent-escaped.
  std::string url() const;
  std::uint32_t classType() const { return info_.classType; }
  std::uint32_t spaceType() const { return info_.spaceType; }
  const std::string& description() const { return info_.description; }
  const std::string& path() const { return info_.path; }
  // The colour space made from the profile, made once; nothing when ref() is.
  ColorSpacePtr colorspace() const;
  friend bool operator==(const Profile& a, const Profile& b) { return a.info_.path == b.info_.path; }

  explicit Profile(InstalledProfileInfo info, ColorSpacePtr space = nullptr);

private:
  ColorProfilePtr readProfile() const;

  InstalledProfileInfo info_;
  mutable std::once_flag made_;
  mutable ColorSpacePtr space_;
};

}  // namespace platform
