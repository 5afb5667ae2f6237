#pragma once
// An ICC profile held in memory: its bytes, the colour model and component
// count its header declares, and the colour-matching engine's handle on it.
// Profiles are interned by their bytes, so two colour spaces made from the
// same embedded profile share one object and compare equal by identity.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace platform {

// Numbered as the platform's colour-space models: 0 grey, 1 RGB, 2 CMYK.
enum class ColorSpaceModel : int {
  Unknown = -1,
  Gray = 0,
  RGB = 1,
  CMYK = 2,
  Lab = 3,
  DeviceN = 4,
};

class ColorProfile {
public:
  ~ColorProfile();
  ColorProfile(const ColorProfile&) = delete;
  ColorProfile& operator=(const ColorProfile&) = delete;

  // Nothing when the bytes are not a profile the engine can convert from.
  static std::shared_ptr<const ColorProfile> fromData(std::span<const std::uint8_t> data);
  static std::shared_ptr<const ColorProfile> fromFile(const std::string& path);

  // The profiles the generic spaces stand on: the system's default profiles
  // when they are installed, otherwise the built-in ones below.
  static std::shared_ptr<const ColorProfile> genericRGB();
  static std::shared_ptr<const ColorProfile> genericGray();
  static std::shared_ptr<const ColorProfile> genericCMYK();

  // Where the system's default profiles live (installed with Ghostscript).
  static const char* systemRGBProfilePath();
  static const char* systemGrayProfilePath();
  static const char* systemCMYKProfilePath();

  // Profiles made in memory for a machine without the system files: sRGB, a
  // grey of the sRGB tone curve, and a CMYK printer profile of the simple
  // device conversion (K = 1 - max(R, G, B) with full under-colour removal).
  static std::vector<std::uint8_t> builtInSRGBData();
  static std::vector<std::uint8_t> builtInGrayData();
  static std::vector<std::uint8_t> builtInCMYKData();

  const std::vector<std::uint8_t>& data() const { return data_; }
  ColorSpaceModel model() const { return model_; }
  int numberOfComponents() const { return components_; }
  // The header's data colour space as a big-endian four-character code ("RGB ").
  std::uint32_t colorSpaceSignature() const { return signature_; }
  // The profile's English description; empty when it has none.
  const std::string& description() const { return description_; }
  std::size_t hash() const { return hash_; }

  // The colour-matching engine's profile handle; opaque outside the engine's code.
  void* engineHandle() const { return handle_; }
  // Unique for the life of the process; keys the transform cache.
  std::uint64_t serial() const { return serial_; }

private:
  ColorProfile() = default;

  std::vector<std::uint8_t> data_;
  ColorSpaceModel model_ = ColorSpaceModel::Unknown;
  int components_ = 0;
  std::uint32_t signature_ = 0;
  std::string description_;
  std::size_t hash_ = 0;
  void* handle_ = nullptr;
  std::uint64_t serial_ = 0;
};

using ColorProfilePtr = std::shared_ptr<const ColorProfile>;

}  // namespace platform
