#pragma once
// A font: one installed face at a size in points. Fonts are small values
// that stay valid when fonts are added or the catalogue is read again.
//
// Fonts are asked for by name: a PostScript name ("DejaVuSans-Bold") or a
// display name ("DejaVu Sans Bold"; the family alone for its regular face).
// A name that is not installed can still be matched to a substitute, the face
// Qt's font matching chooses (which follows fontconfig's aliases, so "Times"
// may give "Nimbus Roman"); the match says whether it substituted.
//
// Sizes are in points; one point is one unit of the program's coordinates.
// A size that is not a positive number becomes 12, and sizes are limited to
// kMaxFontSize, beyond which Qt's text engine gives no usable glyphs.
// Main thread only; the first use makes sure a GUI application object exists.

#include "platform/text/FontCatalog.h"
#include "platform/values/BezierPath.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

struct FontRecord;

// The trait bits of a font.
enum FontTraitMask : unsigned {
  ItalicFontMask = 0x1,
  BoldFontMask = 0x2,
};

struct FontMatch;

class Font {
public:
  static constexpr double kDefaultFontSize = 12;
  static constexpr double kMaxFontSize = 16384;

  // The installed font of that name; nothing when it is not installed.
  static std::optional<Font> named(std::string_view name, double size);
  // The installed font of that name, or a substitute for it.
  static FontMatch matching(std::string_view name, double size);
  // The face of a family by its face name ("Bold", "Oblique").
  static std::optional<Font> withFamilyAndFace(std::string_view family, std::string_view face, double size);
  // The user interface's font; there is always one while any font is installed.
  static Font systemFont(double size);

  const std::string& fontName() const;  // the PostScript name
  const std::string& familyName() const;
  const std::string& faceName() const;
  std::string displayName() const;
  double pointSize() const { return size_; }
  int weight() const;  // 100 to 900, 400 regular, 700 bold
  unsigned traits() const;  // FontTraitMask bits
  bool isBold() const;
  bool isItalic() const;

  // The same face at another size (made valid as above).
  Font withSize(double size) const;

  // The glyph the font maps the character to; 0 when it has none.
  std::uint32_t glyphForCharacter(char32_t character) const;
  // The glyph's outline in points, y up, with the glyph's origin on the
  // baseline at (0, 0). Empty for glyph 0, for a glyph without contours (a
  // space) and for a glyph the font does not have.
  BezierPath glyphOutline(std::uint32_t glyph) const;
  // How far the glyph moves the pen, y up.
  Point advancementForGlyph(std::uint32_t glyph) const;

  // Same face and same size.
  friend bool operator==(const Font& a, const Font& b);

  // For the platform's own font and text classes, which know the catalogue.
  const FontRecord& face() const { return *face_; }
  static Font fromRecord(std::shared_ptr<const FontRecord> face, double size);

private:
  Font(std::shared_ptr<const FontRecord> face, double size);

  std::shared_ptr<const FontRecord> face_;  // never null
  double size_;
};

struct FontMatch {
  Font font;
  bool substituted = false;
};

// Appends the glyph's outline to `path` with its origin at the path's current
// point, then moves the current point on by the glyph's advance, so glyphs
// appended one after another sit side by side.
void appendBezierPathWithGlyph(BezierPath& path, std::uint32_t glyph, const Font& font);
// Appends a move to `origin`, the glyph's outline there and a move on by
// its advance, every point taken through `then` as
// AffineTransform::transformPoint() computes it: the points that appending
// the glyph at `origin` and transforming the path afterwards would give.
// An empty path takes one block of just the room these need. Answers the
// bounds() of a path that was empty, as an extent, where the glyph's kept
// outline gives them to the last bit without walking the points; none
// otherwise.
std::optional<PathExtent> appendBezierPathWithGlyph(BezierPath& path, std::uint32_t glyph, const Font& font,
                                                    Point origin, const AffineTransform& then);
// The same, every point then going on through `onPage` in the same pass:
// the path holds what transforming it by `onPage` afterwards would give.
// The answer tells of the path before `onPage`: the current point it
// leaves, and its bounds() as above.
PlacedGlyph appendBezierPathWithGlyph(BezierPath& path, std::uint32_t glyph, const Font& font, Point origin,
                                      const AffineTransform& then, const AffineTransform& onPage);

// The last appendBezierPathWithGlyph() for glyph after glyph of one font,
// the same points, with the font's face looked up once: for a run of text.
// Valid while no font file is registered.
class GlyphPlacer {
public:
  explicit GlyphPlacer(const Font& font);
  PlacedGlyph append(BezierPath& path, std::uint32_t glyph, Point origin, const AffineTransform& then,
                     const AffineTransform& onPage) const
  {
    return placer_.place(path, glyph, origin, then, onPage);
  }

private:
  FontCatalog::FacePlacer placer_;
};

}  // namespace platform
