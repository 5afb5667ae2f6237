#pragma once
// Text with runs of attributes: the string of a text object and of the text
// editor. Indexes and lengths count UTF-16 code units, as the text layout
// does. The text is always well formed: a lone surrogate or a NUL character
// that comes in (from UTF-8 that is not valid, or from UTF-16) is replaced by
// U+FFFD, so every string can be stored and read back.
//
// Runs are kept maximal: neighbouring runs never carry equal attributes, so
// equal strings have equal runs. Ranges reaching past the end are clipped to
// the string.

#include "platform/color/Color.h"
#include "platform/text/Font.h"
#include "platform/values/Geometry.h"
#include "platform/plist/PlistValue.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The attribute name under which text objects keep the font the user chose.
inline constexpr char kUnsubstitutedFontNameAttribute[] = "PVUnsubstitutedFontName";

struct TextRange {
  std::size_t location = 0;
  std::size_t length = 0;
  std::size_t end() const { return location + length; }
  friend bool operator==(const TextRange&, const TextRange&) = default;
};

// The highest script level, up or down: beyond it a superscript action
// changes nothing, and stored text claiming more is not read.
inline constexpr int kMaxScriptLevel = 8;

// Paragraph alignment; the numbers are the codes stored in documents.
enum class TextAlignment : int { Left = 0, Right = 1, Center = 2, Justified = 3, Natural = 4 };

struct ParagraphStyle {
  TextAlignment alignment = TextAlignment::Natural;
  double lineSpacing = 0;  // points added between one line and the next
  friend bool operator==(const ParagraphStyle&, const ParagraphStyle&) = default;
};

struct TextShadow {
  Size offset;
  double blurRadius = 0;
  std::optional<Color> color;  // none: the default shadow colour
  friend bool operator==(const TextShadow&, const TextShadow&) = default;
};

// Attributes of a run; an absent attribute takes the text system's default.
struct TextAttributes {
  std::optional<Font> font;
  std::optional<Color> foregroundColor;
  std::optional<Color> strokeColor;
  // Percent of the font size: negative strokes and fills, positive strokes only.
  std::optional<double> strokeWidth;
  std::optional<TextShadow> shadow;
  std::optional<ParagraphStyle> paragraphStyle;
  // Points added after each character; 0 also turns the font's kerning off.
  std::optional<double> kern;
  std::optional<std::string> unsubstitutedFontName;  // "PVUnsubstitutedFontName"
  // Points the characters are raised above the baseline (lowered when negative).
  std::optional<double> baselineOffset;
  // Script level: n > 0 superscript, n < 0 subscript. A scripted character
  // is set at 2/3 of its size, |n| thirds of the font size above (below)
  // the baseline.
  std::optional<int> superscript;
  // 0 no ligatures, 1 the font's standard ones, 2 all it has.
  std::optional<int> ligature;

  bool empty() const { return *this == TextAttributes{}; }
  // Each attribute `other` has replaces this one's.
  void add(const TextAttributes& other);
  friend bool operator==(const TextAttributes&, const TextAttributes&) = default;
};

enum class TextAttribute {
  Font,
  ForegroundColor,
  StrokeColor,
  StrokeWidth,
  Shadow,
  ParagraphStyle,
  Kern,
  UnsubstitutedFontName,
  BaselineOffset,
  Superscript,
  Ligature,
};

struct AttributeRun {
  TextRange range;
  TextAttributes attributes;
  friend bool operator==(const AttributeRun&, const AttributeRun&) = default;
};

class AttributedString {
public:
  AttributedString() = default;
  explicit AttributedString(std::string_view utf8, const TextAttributes& attributes = {});
  static AttributedString fromUtf16(std::u16string_view text, const TextAttributes& attributes = {});

  std::string string() const;  // UTF-8
  const std::u16string& utf16() const { return text_; }
  std::size_t length() const { return text_.size(); }

  // --- Runs ------------------------------------------------------------------
  // The attributes at `index` and, when asked, the whole run that carries
  // them. Past the end: no attributes and an empty range at the end.
  const TextAttributes& attributesAt(std::size_t index, TextRange* effectiveRange = nullptr) const;
  // The longest range around `index` over which one attribute keeps the value
  // it has at `index` (or stays absent), whatever the others do.
  TextRange attributeRange(TextAttribute attribute, std::size_t index) const;
  std::vector<AttributeRun> runs() const;
  // Calls `body` for each run within `range`, clipped to it, in order.
  void enumerateRuns(TextRange range, const std::function<void(const TextAttributes&, TextRange)>& body) const;

  // --- Editing ---------------------------------------------------------------
  void setAttributes(const TextAttributes& attributes, TextRange range);
  void addAttributes(const TextAttributes& attributes, TextRange range);
  void removeAttribute(TextAttribute attribute, TextRange range);
  // New characters take the attributes of the first character replaced, or,
  // when none is replaced, of the character before (after, at the start).
  void replaceCharacters(TextRange range, std::string_view utf8);
  void replaceCharacters(TextRange range, std::u16string_view utf16);
  // New characters keep their own attributes.
  void replaceCharacters(TextRange range, const AttributedString& replacement);
  AttributedString substring(TextRange range) const;

  // --- Archive ---------------------------------------------------------------
  // The text and every run with all its attributes. Fonts are stored by name
  // and size; reading gives the installed font of that name or, when it is
  // missing, a substitute (the attribute "PVUnsubstitutedFontName" is how
  // text objects remember the chosen one).
  PlistValue archive() const;
  // Nothing unless `value` is an archive of an attributed string whose every
  // entry has the expected type and range.
  static std::optional<AttributedString> fromArchive(const PlistValue& value);
  // The archive as a binary property list.
  PlistData archiveData() const;
  static std::optional<AttributedString> fromArchiveData(std::span<const std::uint8_t> data);

  friend bool operator==(const AttributedString&, const AttributedString&) = default;

private:
  struct Run {
    std::size_t length;
    TextAttributes attributes;
    friend bool operator==(const Run&, const Run&) = default;
  };

  TextRange clipped(TextRange range) const;
  // Index of the run holding `index` (index < length) and that run's start.
  std::size_t runIndexAt(std::size_t index, std::size_t* runStart = nullptr) const;
  // Makes `position` a run boundary; answers the index of the run starting there.
  std::size_t splitAt(std::size_t position);
  void mergeRuns();
  void replaceWithRuns(TextRange range, std::u16string_view text, std::vector<Run> runs);
  void repairSurrogatesAround(std::size_t position);

  std::u16string text_;
  std::vector<Run> runs_;  // lengths add up to text_.size(); none empty
};

}  // namespace platform
