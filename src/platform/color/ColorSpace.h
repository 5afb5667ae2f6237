#pragma once
// A colour space: what the components of a colour or the samples of a bitmap
// mean. Spaces are shared and immutable (ColorSpacePtr). Every space stands on
// an ICC profile: the device and calibrated spaces on the generic profile of
// their model, ICC-based spaces on their own bytes. Two profile-based spaces
// (generic or ICC) are equal when their profile bytes are; the device and
// calibrated spaces are equal to themselves only.

#include "platform/color/ColorProfile.h"
#include "platform/color/RenderingIntent.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

class ColorSpace;
using ColorSpacePtr = std::shared_ptr<const ColorSpace>;

class ColorSpace {
public:
  enum class Kind {
    DeviceRGB,
    CalibratedRGB,
    DeviceGray,
    CalibratedWhite,
    DeviceCMYK,
    GenericRGB,
    GenericGray,
    GenericCMYK,
    ICCBased,
  };

  static ColorSpacePtr deviceRGB();
  static ColorSpacePtr calibratedRGB();
  static ColorSpacePtr deviceGray();
  static ColorSpacePtr calibratedWhite();
  static ColorSpacePtr deviceCMYK();
  static ColorSpacePtr genericRGB();
  static ColorSpacePtr genericGray();
  static ColorSpacePtr genericCMYK();
  // The shared space of a kind; nothing for ICCBased.
  static ColorSpacePtr withKind(Kind kind);
  // Nothing when the bytes are not a profile colours can be converted from.
  static ColorSpacePtr fromICCProfileData(std::span<const std::uint8_t> data);

  Kind kind() const { return kind_; }
  ColorSpaceModel model() const { return profile_->model(); }
  // Colour components only; a colour or pixel adds one for alpha.
  int numberOfColorComponents() const { return profile_->numberOfComponents(); }
  // True for the generic and ICC-based spaces, whose profile travels with
  // the images and files made in them.
  bool isProfileBased() const { return kind_ >= Kind::GenericRGB; }
  // The profile the components are interpreted with.
  const std::vector<std::uint8_t>& iccProfileData() const { return profile_->data(); }
  const ColorProfile& profile() const { return *profile_; }
  const ColorProfilePtr& profilePtr() const { return profile_; }

  // The space's name as shown to the user (English; the profile's own
  // description for ICC-based spaces).
  std::string localizedName() const;

  std::size_t hash() const;
  friend bool operator==(const ColorSpace& a, const ColorSpace& b);

private:
  ColorSpace(Kind kind, ColorProfilePtr profile) : kind_(kind), profile_(std::move(profile)) {}

  Kind kind_;
  ColorProfilePtr profile_;  // never null
};

// Null-safe equality of shared spaces: two empty pointers are equal.
bool sameColorSpace(const ColorSpacePtr& a, const ColorSpacePtr& b);

}  // namespace platform

template <>
struct std::hash<platform::ColorSpace> {
  std::size_t operator()(const platform::ColorSpace& s) const { return s.hash(); }
};
