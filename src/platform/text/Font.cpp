/*
 * Pairs a shared, immutable face record with a checked size and passes lookups, outlines and
 * advances on to the one process-wide FontCatalog. A name is resolved to a record first, then the
 * private constructor fixes the size. Names, weight and style are read straight from the record.
 * Because a Font shares ownership of its record, it outlives the catalogue's own lists, and glyph
 * calls find the face again by its family and face name.
 */
#include "platform/text/Font.h"

#include "platform/text/FontCatalog.h"

#include <cmath>

namespace platform {

namespace {

double validSize(double size)
{
  // The finite test has to come first: NaN passes size <= 0 as false and std::min would hand it
  // on. Infinity also becomes 12 here, while 20000 is cut to 16384 below.
  if (!std::isfinite(size) || size <= 0)
    return Font::kDefaultFontSize;
  return std::min(size, Font::kMaxFontSize);
}

}  // namespace

Font::Font(std::shared_ptr<const FontRecord> face, double size) : face_(std::move(face)), size_(validSize(size)) {}

Font Font::fromRecord(std::shared_ptr<const FontRecord> face, double size)
{
  return Font(std::move(face), size);
}

std::optional<Font> Font::named(std::string_view name, double size)
{
  if (FontRecordPtr face = FontCatalog::shared().withName(name))
    return Font(face, size);
  return std::nullopt;
}

FontMatch Font::matching(std::string_view name, double size)
{
  if (FontRecordPtr face = FontCatalog::shared().withName(name))
    return {Font(face, size), false};
  // Never null: with no font installed the catalogue ends at a face without glyphs, which keeps
  // face_ valid.
  return {Font(FontCatalog::shared().substituteFor(name), size), true};
}

std::optional<Font> Font::withFamilyAndFace(std::string_view family, std::string_view face, double size)
{
  // Both names must match exactly, case included, unlike the look-up in named().
  if (FontRecordPtr record = FontCatalog::shared().withFamilyAndFace(family, face))
    return Font(record, size);
  return std::nullopt;
}

Font Font::systemFont(double size)
{
  return Font(FontCatalog::shared().systemFontRecord(), size);
}

const std::string& Font::fontName() const { return face_->postScriptName; }
const std::string& Font::familyName() const { return face_->family; }
const std::string& Font::faceName() const { return face_->face; }
std::string Font::displayName() const { return face_->displayName(); }
int Font::weight() const { return face_->weight; }
bool Font::isBold() const { return face_->isBold(); }
bool Font::isItalic() const { return face_->italic; }

unsigned Font::traits() const
{
  return (isItalic() ? ItalicFontMask : 0u) | (isBold() ? BoldFontMask : 0u);
}

Font Font::withSize(double size) const { return Font(face_, size); }

std::uint32_t Font::glyphForCharacter(char32_t character) const
{
  return FontCatalog::shared().glyphForCharacter(*face_, character);
}

BezierPath Font::glyphOutline(std::uint32_t glyph) const
{
  return FontCatalog::shared().glyphOutline(*face_, glyph, size_);
}

Point Font::advancementForGlyph(std::uint32_t glyph) const
{
  return FontCatalog::shared().glyphAdvance(*face_, glyph, size_);
}

bool operator==(const Font& a, const Font& b)
{
  // After the catalogue is rebuilt the same face has a new record object, so differing pointers
  // still need their contents compared.
  return a.size_ == b.size_ && (a.face_ == b.face_ || *a.face_ == *b.face_);
}

void appendBezierPathWithGlyph(BezierPath& path, std::uint32_t glyph, const Font& font)
{
  // Read before the outline is appended, since that moves the current point.
  const Point origin = path.currentPoint();
  FontCatalog::shared().appendGlyphOutline(path, font.face(), glyph, font.pointSize(), origin);
  const Point advance = font.advancementForGlyph(glyph);
  // From (10, 0) with an advance of (7, 0), the next glyph starts at (17, 0).
  path.moveTo({origin.x + advance.x, origin.y + advance.y});
}

std::optional<PathExtent> appendBezierPathWithGlyph(BezierPath& path, std::uint32_t glyph, const Font& font,
                                                    Point origin, const AffineTransform& then)
{
  return FontCatalog::shared().appendPlacedGlyph(path, font.face(), glyph, font.pointSize(), origin, then);
}

PlacedGlyph appendBezierPathWithGlyph(BezierPath& path, std::uint32_t glyph, const Font& font, Point origin,
                                      const AffineTransform& then, const AffineTransform& onPage)
{
  return FontCatalog::shared().appendPlacedGlyph(path, font.face(), glyph, font.pointSize(), origin, then, onPage);
}

// The placer points into the catalogue's kept glyphs of the face, which registering a font file
// clears.
GlyphPlacer::GlyphPlacer(const Font& font) : placer_(FontCatalog::shared().placerFor(font.face(), font.pointSize()))
{
}

}  // namespace platform
