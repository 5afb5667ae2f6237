/*
 * Lists the installed faces and converts a font to another family, face, size or trait, with the
 * shared FontCatalog as the source of faces. Family and trait conversions describe the wanted face
 * in a Wanted and let nearestMember() score the family's members; the point size carries over. A
 * conversion that finds no fitting face answers nullopt instead of a substitute from here.
 */
#include "platform/text/FontManager.h"

#include "platform/text/FontCatalog.h"

#include <cmath>
#include <cstdlib>
#include <tuple>

namespace platform {

namespace {

// Plain substring search that minds case: "SemiCondensed" contains "Condensed", but "condensed"
// does not match.
bool faceMentions(const std::string& face, std::initializer_list<std::string_view> words)
{
  for (std::string_view word : words) {
    if (face.find(word) != std::string::npos)
      return true;
  }
  return false;
}

// Narrow, normal or wide, as the face name says; conversions keep it.
int widthClass(const FontRecord& face)
{
  if (faceMentions(face.face, {"Condensed", "Narrow", "Compressed"}))
    return -1;
  if (faceMentions(face.face, {"Expanded", "Extended", "Wide"}))
    return 1;
  return 0;
}

// The optional fields rule members out; the others only rank those that remain.
struct Wanted {
  std::optional<bool> italic;  // must match when set
  std::optional<bool> bold;
  bool preferItalic = false;
  int width = 0;
  int weight = 400;
};

// The member of `family` that fits `wanted` best; null when none qualifies.
FontRecordPtr nearestMember(std::string_view family, const Wanted& wanted)
{
  FontRecordPtr best;
  std::tuple<int, int, int, int> bestScore{};
  for (const FontRecordPtr& member : FontCatalog::shared().membersOfFamily(family)) {
    if ((wanted.italic && member->italic != *wanted.italic) || (wanted.bold && member->isBold() != *wanted.bold))
      continue;
    // Tuples compare left to right, so slant outweighs width, width outweighs weight, and a plain
    // face name only breaks ties. For a wanted italic of weight 700, an upright 700 scores
    // {1,0,0,..} and loses to an italic 400 with {0,0,300,..}.
    const std::tuple<int, int, int, int> score{member->italic != wanted.preferItalic,
                                               widthClass(*member) != wanted.width,
                                               std::abs(member->weight - wanted.weight),
                                               isRegularFaceName(member->face) ? 0 : 1};
    // Strictly less, so among equal scores the member listed first stays.
    if (!best || score < bestScore) {
      best = member;
      bestScore = score;
    }
  }
  return best;
}

std::optional<Font> convertTraits(const Font& font, bool italic, bool bold, int weight)
{
  // A font that already has both traits comes back unchanged, which keeps its exact weight and
  // avoids a switch to a sibling face.
  if (font.isItalic() == italic && font.isBold() == bold)
    return font;
  const Wanted wanted{italic, bold, italic, widthClass(font.face()), weight};
  if (FontRecordPtr member = nearestMember(font.familyName(), wanted))
    return Font::fromRecord(member, font.pointSize());
  return std::nullopt;
}

}  // namespace

std::vector<std::string> FontManager::availableFonts()
{
  std::vector<std::string> names;
  for (const FontRecordPtr& record : FontCatalog::shared().records())
    names.push_back(record->postScriptName);
  return names;
}

std::vector<std::string> FontManager::availableFontFamilies()
{
  return FontCatalog::shared().families();
}

std::vector<FontFamilyMember> FontManager::availableMembersOfFontFamily(std::string_view family)
{
  std::vector<FontFamilyMember> members;
  for (const FontRecordPtr& record : FontCatalog::shared().membersOfFamily(family)) {
    const unsigned traits = (record->italic ? ItalicFontMask : 0u) | (record->isBold() ? BoldFontMask : 0u);
    members.push_back({record->postScriptName, record->face, record->weight, traits});
  }
  return members;
}

std::optional<Font> FontManager::convertFontToFamily(const Font& font, std::string_view family)
{
  // No trait is required, so any family with at least one member gives a result, even if slant or
  // weight cannot be kept.
  const Wanted wanted{std::nullopt, std::nullopt, font.isItalic(), widthClass(font.face()), font.weight()};
  if (FontRecordPtr member = nearestMember(family, wanted))
    return Font::fromRecord(member, font.pointSize());
  return std::nullopt;
}

std::optional<Font> FontManager::convertFontToFace(const Font& font, std::string_view face)
{
  return Font::named(face, font.pointSize());
}

std::optional<Font> FontManager::convertFontToSize(const Font& font, double size)
{
  // NaN compares false with `<= 0`, so the finite test is what stops it, along with infinity.
  if (!std::isfinite(size) || size <= 0)
    return std::nullopt;
  return font.withSize(size);
}

std::optional<Font> FontManager::convertFontToHaveTrait(const Font& font, unsigned traitMask)
{
  // Only a font that is not yet bold aims for 700; one already bold keeps its own weight as the
  // target, so making a 900 face italic looks for an italic near 900.
  const bool addBold = (traitMask & BoldFontMask) && !font.isBold();
  return convertTraits(font, font.isItalic() || (traitMask & ItalicFontMask), font.isBold() || addBold,
                       addBold ? 700 : font.weight());
}

std::optional<Font> FontManager::convertFontToNotHaveTrait(const Font& font, unsigned traitMask)
{
  // Losing bold aims for 400 among members below 600, so 400 wins over 300 or 500. Removing only
  // italic keeps the present weight as the target.
  const bool removeBold = (traitMask & BoldFontMask) && font.isBold();
  return convertTraits(font, font.isItalic() && !(traitMask & ItalicFontMask), font.isBold() && !removeBold,
                       removeBold ? 400 : font.weight());
}

std::vector<std::string> FontManager::registerFontFile(const std::string& path)
{
  return FontCatalog::shared().registerFontFile(path);
}

}  // namespace platform
