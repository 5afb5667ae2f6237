#pragma once
// The installed fonts as the font classes see them: one record per face,
// read from Qt's font database once and again after fonts were added. Every
// use of Qt's font machinery for fonts by name lives behind this class.
// Main thread only.

#include "platform/values/BezierPath.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// One installed face.
struct FontRecord {
  std::string postScriptName;
  std::string family;
  std::string face;  // the style name: "Bold", "Oblique", "Book"
  int weight = 400;  // 100 (thin) to 900 (black); 400 regular, 700 bold
  bool italic = false;  // italic or oblique
  // The font database's own name of the family where it differs from
  // `family`: a family several foundries make is one family here, and each
  // of its faces is found in the database under its foundry's name ("Nimbus
  // Sans [UKWN]"). Empty where the two are the same.
  std::string databaseFamily;

  bool isBold() const { return weight >= 600; }
  // The family to ask the font database for this face by.
  const std::string& familyInDatabase() const { return databaseFamily.empty() ? family : databaseFamily; }
  // "Family Face", or the family alone for the regular face.
  std::string displayName() const;
  friend bool operator==(const FontRecord&, const FontRecord&) = default;
};

using FontRecordPtr = std::shared_ptr<const FontRecord>;

struct CatalogFaceGlyphs;  // what the catalogue keeps of a face's glyphs

// What placing a glyph through a transform tells of the path it placed.
struct PlacedGlyph {
  // The current point the placed glyph leaves: the end of its advance.
  Point end;
  // The bounds() of the placed path, as an extent, when the path was empty
  // and the glyph's kept outline gives them to the last bit; none otherwise.
  std::optional<PathExtent> extent;
};

// True for the face names that mean "the plain member of the family".
bool isRegularFaceName(std::string_view face);

class FontCatalog {
public:
  // The catalogue of this process, read on first use (which makes sure a GUI
  // application object exists).
  static FontCatalog& shared();

  ~FontCatalog();
  FontCatalog(const FontCatalog&) = delete;
  FontCatalog& operator=(const FontCatalog&) = delete;

  // Every face, families in Qt's order and faces in the database's order,
  // each family and each of its faces once: a family several foundries make
  // is listed once under its own name, with every face any of them makes,
  // each from the foundry whose faces carry font tables (and so their own
  // PostScript names), else from the one with the most faces.
  const std::vector<FontRecordPtr>& records();
  std::vector<std::string> families();
  std::vector<FontRecordPtr> membersOfFamily(std::string_view family);

  // Exact look-ups; null when there is no such face.
  FontRecordPtr withPostScriptName(std::string_view name);
  // A PostScript name, then a display name ("DejaVu Sans Bold"); both compared
  // exactly first and then without regard to case.
  FontRecordPtr withName(std::string_view name);
  FontRecordPtr withFamilyAndFace(std::string_view family, std::string_view face);
  // The member closest to regular weight and upright.
  FontRecordPtr regularMemberOfFamily(std::string_view family);

  // The face Qt's matching chooses for a name that is not installed
  // (fontconfig aliases such as "Times" included); never null. A name in the
  // PostScript form "Family-Face" asks for that face's weight and slant.
  FontRecordPtr substituteFor(std::string_view name);
  FontRecordPtr systemFontRecord();
  // The face Qt reports for a family (as the font database names it) and
  // style found in laid-out text; added to the catalogue when it was not
  // listed, and offered in the list only when its family offers no face of
  // that name yet.
  FontRecordPtr resolvedFace(std::string_view family, std::string_view face);

  // Glyphs of a face at a size in points, y up, origin on the baseline.
  std::uint32_t glyphForCharacter(const FontRecord& face, char32_t character);
  BezierPath glyphOutline(const FontRecord& face, std::uint32_t glyph, double size);
  // Appends glyphOutline()'s elements moved by `offset` to `path`, as
  // transforming a copy and appending it would, without the copy.
  void appendGlyphOutline(BezierPath& path, const FontRecord& face, std::uint32_t glyph, double size, Point offset);
  // The same, with every appended point then taken through `then`.
  void appendGlyphOutline(BezierPath& path, const FontRecord& face, std::uint32_t glyph, double size, Point offset,
                          const AffineTransform& then);
  // A move to `origin`, the outline appendGlyphOutline() places there and a
  // move on by the glyph's advance, every point then taken through `then`.
  // Room for all of it is made first: an empty path takes one block of
  // just its size. Answers the bounds() of a path that was empty, as an
  // extent, where the kept outline gives them to the last bit (none
  // otherwise, and for a path that held elements).
  std::optional<PathExtent> appendPlacedGlyph(BezierPath& path, const FontRecord& face, std::uint32_t glyph,
                                              double size, Point origin, const AffineTransform& then);
  // appendPlacedGlyph() whose points all go on through `onPage` in the same
  // pass: the path holds what transforming the placed path by `onPage`
  // afterwards gives. The answer tells of the path before `onPage`.
  PlacedGlyph appendPlacedGlyph(BezierPath& path, const FontRecord& face, std::uint32_t glyph, double size,
                                Point origin, const AffineTransform& then, const AffineTransform& onPage);
  // appendPlacedGlyph() with a page's step, for glyph after glyph of one
  // face at one size: the face is found once, not for every glyph. Valid
  // until the catalogue is read anew (after a font file is registered).
  class FacePlacer {
  public:
    PlacedGlyph place(BezierPath& path, std::uint32_t glyph, Point origin, const AffineTransform& then,
                      const AffineTransform& onPage) const;

  private:
    friend class FontCatalog;
    FacePlacer(FontCatalog& catalog, CatalogFaceGlyphs& glyphs, double size)
        : catalog_(&catalog), glyphs_(&glyphs), size_(size)
    {
    }
    FontCatalog* catalog_;
    CatalogFaceGlyphs* glyphs_;
    double size_;
  };
  FacePlacer placerFor(const FontRecord& face, double size);
  // The box of glyphOutline()'s points, without making the outline: what
  // drawing the glyph can paint lies inside it. Empty for a glyph without
  // contours.
  Rect glyphBounds(const FontRecord& face, std::uint32_t glyph, double size);
  Point glyphAdvance(const FontRecord& face, std::uint32_t glyph, double size);

  // Registers a font file with the application font database; answers the
  // families it holds, none when the file is not a usable font.
  std::vector<std::string> registerFontFile(const std::string& path);
  // Counts the font files registered: text laid out before another was may
  // find other fonts now.
  std::uint64_t registeredFontFiles() const { return registeredFontFiles_; }

private:
  FontCatalog();
  FontRecordPtr chooseSubstitute(std::string_view name);
  void appendGlyphOutline(BezierPath& path, const FontRecord& face, std::uint32_t glyph, double size, Point offset,
                          const AffineTransform* then);
  PlacedGlyph placeGlyph(BezierPath& path, const FontRecord& face, std::uint32_t glyph, double size, Point origin,
                         const AffineTransform& then, const AffineTransform* onPage);
  PlacedGlyph placeGlyph(BezierPath& path, CatalogFaceGlyphs& glyphs, std::uint32_t glyph, double size,
                         Point origin, const AffineTransform& then, const AffineTransform* onPage);
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::uint64_t registeredFontFiles_ = 0;
};

}  // namespace platform
