#pragma once
// Lays out the text of a TextStorage in its TextContainer and answers where
// each glyph went. Text is laid out when a question needs it, and again after
// the storage changed.
//
// Coordinates are those of the text system: y grows downwards from the top of
// the container, and a glyph's location is its origin on the baseline,
// relative to its line fragment's origin. The outlines, by contrast, come in
// the program's coordinates, y up.
//
// Glyphs follow the characters in logical order. A character (or cluster of
// characters) that produces no glyph, a control character, a line or
// paragraph separator, a tab and a character no installed font has give the
// null glyph; a space gives a glyph with an empty outline. Main thread only.

#include "platform/values/BezierPath.h"
#include "platform/text/Font.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

struct LineFragment {
  Rect rect;          // the whole width of the container; the line spacing below the line included
  Rect usedRect;      // the part that holds glyphs, with the line fragment padding
  double baselineOffset = 0;  // from the top of `rect` down to the baseline
  TextRange glyphRange;
  TextRange characterRange;
  bool inContainer = true;  // false for lines below the container's height
};

class GraphicsContext;

struct FontRecord;
struct LaidOutGlyph;  // one glyph as the layout keeps it
struct CaretStop;     // one place a caret can stand

// The height of a line set in one font, and its baseline down from the
// line's top.
struct LineMetrics {
  double height = 0;
  double baselineOffset = 0;
  double descender() const { return baselineOffset - height; }  // negative
};

class LayoutManager {
public:
  static constexpr std::uint32_t kNullGlyph = 0;

  LayoutManager();
  virtual ~LayoutManager();
  LayoutManager(const LayoutManager&) = delete;
  LayoutManager& operator=(const LayoutManager&) = delete;

  // Set by TextStorage::addLayoutManager.
  TextStorage* textStorage() const { return storage_; }
  void setTextStorage(TextStorage* storage);

  // The layout manager owns its containers; text is laid out in the first.
  // Without one it is laid out as in a default container.
  TextContainer& addTextContainer(std::unique_ptr<TextContainer> container);
  TextContainer* textContainer() const { return containers_.empty() ? nullptr : containers_.front().get(); }
  // Call after changing the container's size or padding.
  void invalidateLayout() { valid_ = false; }

  // Whether a view drawing the text marks spaces, tabs and line ends. The
  // layout itself never depends on it.
  virtual bool showsInvisibleCharacters() const { return showsInvisibleCharacters_; }
  void setShowsInvisibleCharacters(bool shows) { showsInvisibleCharacters_ = shows; }

  // --- Glyphs ----------------------------------------------------------------
  std::size_t numberOfGlyphs() const;
  // kNullGlyph for a null glyph and for an index past the end.
  std::uint32_t glyphAtIndex(std::size_t glyphIndex) const;
  bool isNullGlyph(std::size_t glyphIndex) const { return glyphAtIndex(glyphIndex) == kNullGlyph; }
  // The font the glyph was taken from (another than the text's font where
  // that one lacks the character); nothing for a null glyph.
  std::optional<Font> fontForGlyphAtIndex(std::size_t glyphIndex) const;
  TextRange characterRangeForGlyphRange(TextRange glyphRange) const;
  TextRange glyphRangeForCharacterRange(TextRange characterRange) const;

  // What glyphAtIndex(), locationForGlyphAtIndex() and
  // lineFragmentRectForGlyphAtIndex() answer for one glyph, with the face
  // fontForGlyphAtIndex() makes its font of (null where it makes none) and
  // the size it asks for: found at once, for code that visits every glyph
  // of a text. The face lives as long as this layout.
  struct GlyphFacts {
    std::uint32_t glyph = kNullGlyph;
    Point location;
    Rect lineFragment;
    const FontRecord* face = nullptr;
    double size = 0;
  };
  GlyphFacts factsOfGlyphAtIndex(std::size_t glyphIndex) const;

  // --- Positions ---------------------------------------------------------------
  Point locationForGlyphAtIndex(std::size_t glyphIndex) const;
  Rect lineFragmentRectForGlyphAtIndex(std::size_t glyphIndex, TextRange* effectiveGlyphRange = nullptr) const;
  Rect lineFragmentUsedRectForGlyphAtIndex(std::size_t glyphIndex, TextRange* effectiveGlyphRange = nullptr) const;
  // Null for a glyph on a line outside the container.
  TextContainer* textContainerForGlyphAtIndex(std::size_t glyphIndex) const;
  const std::vector<LineFragment>& lineFragments() const;
  // The union of the used rectangles of the lines in the container.
  Rect usedRectForTextContainer() const;

  // The glyph's outline in the program's coordinates: its origin at
  // (x, -y), where (x, y) is the glyph's location plus its line fragment's
  // origin. Empty for a null glyph and for a glyph without contours.
  BezierPath glyphOutlineAtIndex(std::size_t glyphIndex) const;

  // --- Geometry for editing -----------------------------------------------------
  // Carets stand only between graphemes (never inside a surrogate pair, a
  // combining sequence or a CR LF). The line after a final line end, and the
  // one line of an empty text, hold no glyph: they are the extra line,
  // set in the extra line's attributes (an editor's typing attributes).
  void setExtraLineAttributes(const TextAttributes& attributes) { extraLineAttributes_ = attributes; }
  // Nothing while the text ends in a character that is no line end.
  std::optional<LineFragment> extraLineFragment() const;

  // Around the glyphs of the range: from the caret before the first to the
  // caret after the last, as tall as their lines (without line spacing).
  Rect boundingRectForGlyphRange(TextRange glyphRange) const;
  // What a selection of the range covers, one rectangle per line; for an
  // empty range the insertion point: no wider than 0, as tall as its line.
  std::vector<Rect> rectArrayForCharacterRange(TextRange characterRange) const;
  // The caret position nearest to `point`: the nearest line, then the
  // nearest caret on it.
  std::size_t characterIndexForInsertionAtPoint(Point point) const;
  // The caret positions before and after `index`; the ends stay.
  std::size_t previousInsertionIndex(std::size_t index) const;
  std::size_t nextInsertionIndex(std::size_t index) const;
  // How far the baseline of the glyph's line lies above the line's bottom
  // (the line spacing left out).
  double typesetterBaselineOffsetForGlyphAtIndex(std::size_t glyphIndex) const;
  // A line of `font` alone (the text system's default font when none).
  LineMetrics defaultLineMetricsForFont(const std::optional<Font>& font) const;
  double defaultLineHeightForFont(const std::optional<Font>& font) const
  {
    return defaultLineMetricsForFont(font).height;
  }

  // --- Drawing -----------------------------------------------------------------------
  struct GlyphDrawingOptions {
    // Text shadows are drawn with their offsets and blur times this (a
    // zoomed view's magnification), for this drawing only.
    double shadowScale = 1;
    // When set, only the glyphs whose ink (as inkRectForGlyphRange()
    // answers it, moved by the origin) meets this rectangle are drawn: a
    // view repairing part of itself skips the rest. Shadows cast from
    // glyphs outside it are the caller's to allow for.
    std::optional<Rect> area;
  };
  // Around what drawing the glyphs of the range paints, their shadows left
  // out: the points of their outlines, as far as their strokes can reach,
  // with the container's origin at (0, 0), y down. The zero rectangle when
  // they paint nothing.
  Rect inkRectForGlyphRange(TextRange glyphRange) const;
  // Draws the glyphs of the range with the container's origin at `origin`,
  // into a context whose y grows downwards: filled in the foreground colour
  // (black without one), stroked as the stroke width says, with their shadow.
  void drawGlyphsForGlyphRange(TextRange glyphRange, Point origin, GraphicsContext& context,
                               const GlyphDrawingOptions& options) const;
  void drawGlyphsForGlyphRange(TextRange glyphRange, Point origin, GraphicsContext& context) const
  {
    drawGlyphsForGlyphRange(glyphRange, origin, context, GlyphDrawingOptions{});
  }

  void ensureLayout() const;

  // --- Lay-out within a time -----------------------------------------------------
  // A text read from a file may be megabytes long, and Qt lays out a long
  // line in time that grows faster than its length. With a deadline, a
  // lay-out that reaches it stops there: the glyphs laid out so far are
  // kept, the rest of the characters get none, and layoutIsComplete()
  // answers false until the text changes. The deadline stays until cleared.
  using Deadline = std::chrono::steady_clock::time_point;
  void setDeadline(std::optional<Deadline> deadline) { deadline_ = deadline; }
  bool layoutIsComplete() const;

private:
  struct Layout;
  const Layout& layout() const;
  const LaidOutGlyph* glyph(std::size_t glyphIndex) const;
  const LineFragment* lineOfGlyph(std::size_t glyphIndex, TextRange* effectiveGlyphRange) const;
  // The caret at `index` (the later one where a wrapped line's end and the
  // next line's start meet); nothing on the extra line.
  const CaretStop* caretStopAt(std::size_t index) const;
  // The ink of one glyph (see inkRectForGlyphRange()).
  Rect inkRectOfGlyph(const LaidOutGlyph& glyph, const AttributedString& string) const;
  std::optional<Rect> caretRectAt(std::size_t index) const;

  TextStorage* storage_ = nullptr;
  std::vector<std::unique_ptr<TextContainer>> containers_;
  mutable std::unique_ptr<Layout> layout_;
  mutable bool valid_ = false;
  mutable std::uint64_t laidOutChange_ = 0;
  bool showsInvisibleCharacters_ = false;
  TextAttributes extraLineAttributes_;
  std::optional<Deadline> deadline_;
};

}  // namespace platform
