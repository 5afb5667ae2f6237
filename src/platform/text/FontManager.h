#pragma once
// What the font controls and the text editor ask of the installed fonts:
// the lists of fonts and families, and the conversions of one font into
// another (family, face, size, bold and italic) that keep what they do not
// change. A conversion that cannot be made answers nothing; callers keep
// their font then. Main thread only.

#include "platform/text/Font.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One face of a family as the font lists show it.
struct FontFamilyMember {
  std::string postScriptName;
  std::string faceName;
  int weight = 400;     // 100 to 900
  unsigned traits = 0;  // FontTraitMask bits
  friend bool operator==(const FontFamilyMember&, const FontFamilyMember&) = default;
};

class FontManager {
public:
  // PostScript names of every installed face.
  static std::vector<std::string> availableFonts();
  static std::vector<std::string> availableFontFamilies();
  // Faces by weight, upright before italic; empty for an unknown family.
  static std::vector<FontFamilyMember> availableMembersOfFontFamily(std::string_view family);

  // The face of `family` nearest to the font's weight, slant and width, at
  // the font's size.
  static std::optional<Font> convertFontToFamily(const Font& font, std::string_view family);
  // The face of that PostScript or display name at the font's size.
  static std::optional<Font> convertFontToFace(const Font& font, std::string_view face);
  // Sizes that are not positive numbers are refused.
  static std::optional<Font> convertFontToSize(const Font& font, double size);
  // The member of the font's family that has (or lacks) the traits and is
  // otherwise nearest; the font itself when it already does.
  static std::optional<Font> convertFontToHaveTrait(const Font& font, unsigned traitMask);
  static std::optional<Font> convertFontToNotHaveTrait(const Font& font, unsigned traitMask);
  static unsigned traitsOfFont(const Font& font) { return font.traits(); }
  static int weightOfFont(const Font& font) { return font.weight(); }

  // Makes the fonts of a file available to this process (tests use it to
  // have the same fonts on every machine). Answers the families the file
  // holds; none when it could not be read as a font.
  static std::vector<std::string> registerFontFile(const std::string& path);
};

}  // namespace platform
