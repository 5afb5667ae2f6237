/*
 * Hands out colour spaces, each pairing a kind with an interned profile, and defines when two of
 * them are equal. The named spaces come from one table built on the first call to withKind, while
 * ICC-based spaces are made anew from their bytes on each request. Equality and hashing depend on
 * ColorProfile's interning: profile-based spaces compare by profile pointer, the others by kind.
 */
#include "platform/color/ColorSpace.h"

namespace platform {

namespace {

// Several kinds share one profile, so Device RGB and Generic RGB read components alike yet remain
// different spaces. ICCBased has no fixed profile and gives null.
ColorProfilePtr profileOfKind(ColorSpace::Kind kind)
{
  switch (kind) {
  case ColorSpace::Kind::DeviceRGB:
  case ColorSpace::Kind::CalibratedRGB:
  case ColorSpace::Kind::GenericRGB: return ColorProfile::genericRGB();
  case ColorSpace::Kind::DeviceGray:
  case ColorSpace::Kind::CalibratedWhite:
  case ColorSpace::Kind::GenericGray: return ColorProfile::genericGray();
  case ColorSpace::Kind::DeviceCMYK:
  case ColorSpace::Kind::GenericCMYK: return ColorProfile::genericCMYK();
  case ColorSpace::Kind::ICCBased: break;
  }
  return nullptr;
}

const char* englishName(ColorSpace::Kind kind)
{
  switch (kind) {
  case ColorSpace::Kind::DeviceRGB: return "Device RGB";
  case ColorSpace::Kind::CalibratedRGB: return "Calibrated RGB";
  case ColorSpace::Kind::DeviceGray: return "Device Gray";
  case ColorSpace::Kind::CalibratedWhite: return "Calibrated Gray";
  case ColorSpace::Kind::DeviceCMYK: return "Device CMYK";
  case ColorSpace::Kind::GenericRGB: return "Generic RGB Profile";
  case ColorSpace::Kind::GenericGray: return "Generic Gray Profile";
  case ColorSpace::Kind::GenericCMYK: return "Generic CMYK Profile";
  case ColorSpace::Kind::ICCBased: break;
  }
  return "ICC Profile";
}

}  // namespace

ColorSpacePtr ColorSpace::withKind(Kind kind)
{
  if (kind == Kind::ICCBased)
    return nullptr;
  // One shared space per kind for the life of the process.
  static const auto* spaces = [] {
    auto* all = new std::vector<ColorSpacePtr>;
    // The table is indexed by the enum's value, so ICCBased must stay last in Kind. A kind added
    // after it would be left out of the table.
    for (int k = 0; k < static_cast<int>(Kind::ICCBased); ++k) {
      const auto each = static_cast<Kind>(k);
      all->push_back(ColorSpacePtr(new ColorSpace(each, profileOfKind(each))));
    }
    return all;
  }();
  return (*spaces)[static_cast<std::size_t>(kind)];
}

ColorSpacePtr ColorSpace::deviceRGB() { return withKind(Kind::DeviceRGB); }
ColorSpacePtr ColorSpace::calibratedRGB() { return withKind(Kind::CalibratedRGB); }
ColorSpacePtr ColorSpace::deviceGray() { return withKind(Kind::DeviceGray); }
ColorSpacePtr ColorSpace::calibratedWhite() { return withKind(Kind::CalibratedWhite); }
ColorSpacePtr ColorSpace::deviceCMYK() { return withKind(Kind::DeviceCMYK); }
ColorSpacePtr ColorSpace::genericRGB() { return withKind(Kind::GenericRGB); }
ColorSpacePtr ColorSpace::genericGray() { return withKind(Kind::GenericGray); }
ColorSpacePtr ColorSpace::genericCMYK() { return withKind(Kind::GenericCMYK); }

ColorSpacePtr ColorSpace::fromICCProfileData(std::span<const std::uint8_t> data)
{
  ColorProfilePtr profile = ColorProfile::fromData(data);
  if (!profile)
    return nullptr;
  // The profile is shared between calls but the space object is not, so compare the results with
  // == or sameColorSpace rather than by pointer.
  return ColorSpacePtr(new ColorSpace(Kind::ICCBased, std::move(profile)));
}

std::string ColorSpace::localizedName() const
{
  // Generic spaces keep their fixed names even when their profile has a description. An ICC-based
  // space without one is called "ICC Profile".
  if (kind_ == Kind::ICCBased && !profile_->description().empty())
    return profile_->description();
  return englishName(kind_);
}

std::size_t ColorSpace::hash() const
{
  // Must agree with ==. A generic space and an ICC-based one made from the same bytes are equal
  // though their kinds differ, so the kind must stay out of this hash.
  if (isProfileBased())
    return profile_->hash();
  return std::hash<int>{}(static_cast<int>(kind_)) ^ 0x5bd1e995u;
}

bool operator==(const ColorSpace& a, const ColorSpace& b)
{
  if (&a == &b)
    return true;
  if (a.isProfileBased() && b.isProfileBased())
    return a.profile_ == b.profile_;  // profiles are interned by their bytes
  // At most one side is profile-based here, so a mixed pair has different kinds and is unequal.
  return a.kind_ == b.kind_;
}

bool sameColorSpace(const ColorSpacePtr& a, const ColorSpacePtr& b)
{
  if (a == b)
    return true;
  return a && b && *a == *b;
}

}  // namespace platform
