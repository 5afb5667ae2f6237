#pragma once
// One entry of the font sample cache: the sample of one font with its
// family and the group its family is listed under, kept as a binary
// property list in its own file of the "Font Images" folder. The folder is
// outside input (other programs and older versions may leave anything in
// it): an entry is used only when every part of it is sound, and a file is
// always replaced atomically, so a crash never leaves half an entry.

#include "platform/plist/PlistValue.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class PVFontSavedFontInfo {
public:
  static constexpr std::int64_t kCacheVersion = 1;
  // No cache file is longer: anything larger is not ours.
  static constexpr std::size_t kMaxFileBytes = std::size_t(1) << 20;
  // The longest file name made from a PostScript name, in bytes.
  static constexpr std::size_t kMaxFileNameBytes = 200;

  const std::vector<std::uint8_t>& savedSampleImage() const { return savedSampleImage_; }  // PNG bytes
  std::vector<std::uint8_t> takeSampleImage() && { return std::move(savedSampleImage_); }
  void setSavedSampleImage(std::vector<std::uint8_t> png) { savedSampleImage_ = std::move(png); }
  const std::string& savedFamilyName() const { return savedFamilyName_; }
  void setSavedFamilyName(std::string family) { savedFamilyName_ = std::move(family); }
  int savedEncodingClass() const { return savedEncodingClass_; }
  void setSavedEncodingClass(int encodingClass) { savedEncodingClass_ = encodingClass; }

  platform::PlistValue encoded() const;
  // Nothing unless the value is a sound entry: the right kinds, a family,
  // a class of 0 to 7 and a sample that decodes within the largest size.
  static std::optional<PVFontSavedFontInfo> decoded(const platform::PlistValue& value);

  // The entry of the file, when the file is a sound entry of at most
  // kMaxFileBytes.
  static std::optional<PVFontSavedFontInfo> readFromFile(const std::string& path);
  // Replaces the file atomically; false when it could not be written.
  bool writeToFile(const std::string& path) const;

  // "PellFA_" and the PostScript name, "/" and control characters made "_";
  // nothing when the name is then empty, "." or "..", or the file name
  // would be longer than kMaxFileNameBytes: that font's sample is drawn at
  // every start.
  static std::optional<std::string> cacheFileName(std::string_view postScriptName);

  // The entry of an installed font drawn anew: its display name up to the
  // first ":" in the font at 18 points, its family and its class.
  static PVFontSavedFontInfo drawnForFont(std::string_view postScriptName);
  // The sound entry of the font's file in `folder` (a path ending in "/")
  // that names the family the installed font is listed in, else one drawn
  // anew and written over the file; a write that fails is
  // not reported. Without a folder every sample is drawn. `drew` tells
  // which happened.
  static PVFontSavedFontInfo loadOrDraw(const std::optional<std::string>& folder, std::string_view postScriptName,
                                        bool* drew = nullptr);

private:
  static bool describesInstalledFace(const PVFontSavedFontInfo& saved, std::string_view postScriptName);

  std::vector<std::uint8_t> savedSampleImage_;
  std::string savedFamilyName_;
  int savedEncodingClass_ = 0;
};
