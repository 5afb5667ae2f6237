// The stored form of attributed strings: a tagged, versioned property list.
// Archives come from documents and pasteboards, so the reader checks every
// value's type and range and refuses the whole archive on any mismatch.

#include "platform/text/AttributedString.h"

#include "platform/color/ColorArchive.h"
#include "platform/plist/KeyedArchive.h"
#include "platform/values/Utf8.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

// Goes into the envelope on writing and is compared on reading, so changing it makes stored
// archives unreadable.
constexpr char kKind[] = "AttributedString";

// The writer and the reader share these keys. A new attribute also needs its key in the list in
// attributesFrom, since an unlisted key makes the reader refuse the archive.
constexpr char kFontKey[] = "font";
constexpr char kForegroundColorKey[] = "foregroundColor";
constexpr char kStrokeColorKey[] = "strokeColor";
constexpr char kStrokeWidthKey[] = "strokeWidth";
constexpr char kShadowKey[] = "shadow";
constexpr char kParagraphStyleKey[] = "paragraphStyle";
constexpr char kKernKey[] = "kern";
constexpr char kBaselineOffsetKey[] = "baselineOffset";  // real: points
constexpr char kSuperscriptKey[] = "superscript";        // integer: the script level
constexpr char kLigatureKey[] = "ligature";              // integer: 0, 1 or 2
constexpr char kFontNameKey[] = "name";                // string: the font's name
constexpr char kFontSizeKey[] = "size";                // real: the font's size in points
// Width comes first in the array; shadowFrom reads the entries by position.
constexpr char kShadowOffsetKey[] = "offset";          // array: the shadow's offset, width and height
constexpr char kShadowBlurRadiusKey[] = "blurRadius";  // real
constexpr char kShadowColorKey[] = "color";            // dictionary: the shadow's colour
constexpr char kAlignmentKey[] = "alignment";          // integer: the paragraph's alignment
constexpr char kLineSpacingKey[] = "lineSpacing";      // real
// Counts UTF-16 code units, not bytes of the stored UTF-8: a character outside the basic plane
// counts 2 here but takes 4 bytes in the string.
constexpr char kRunLengthKey[] = "length";             // integer: characters the run covers
constexpr char kRunAttributesKey[] = "attributes";     // dictionary: the run's attributes
constexpr char kStringKey[] = "string";                // string: the text
constexpr char kRunsKey[] = "runs";                    // array: the attribute runs, in order

// An archive holds a handful of containers per run.
constexpr PlistLimits kArchiveLimits{.maxBytes = std::size_t(1) << 28, .maxDepth = 8, .maxElements = 1 << 22};

// Refuses extra keys only. A missing key passes, and so does an empty dictionary, so callers check
// for the entries they require.
bool hasOnlyKeys(const PlistDictionary& dict, std::initializer_list<std::string_view> keys)
{
  for (const auto& [key, value] : dict) {
    if (std::find(keys.begin(), keys.end(), key) == keys.end())
      return false;
  }
  return true;
}

// NaN is kept out for a further reason: it is unequal to itself, so runs holding it would never
// merge and a string would differ from its own copy.
std::optional<double> finiteReal(const PlistDictionary& dict, std::string_view key)
{
  std::optional<double> v = dict.real(key);
  return v && std::isfinite(*v) ? v : std::nullopt;
}

// --- Colours --------------------------------------------------------------------

std::optional<Color> colorFrom(const PlistValue* value)
{
  // Takes a value rather than a dictionary so that it can serve directly as a reader for
  // readAttribute; a value of another type ends as a null dictionary and is refused.
  const PlistDictionary* dict = value ? value->asDictionary() : nullptr;
  if (!dict || !hasOnlyKeys(*dict, {kColorSpaceEntryKey, kColorComponentsKey}))
    return std::nullopt;
  return colorFromPlist(*dict);
}

// --- Attributes -----------------------------------------------------------------

PlistDictionary attributesDictionary(const TextAttributes& attributes)
{
  // Writes only attributes that are present, so absence survives the round trip. A kern of 0 is
  // written, because it differs from no kern. No attributes at all give an empty dictionary, which
  // attributesFrom accepts.
  PlistDictionary dict;
  if (attributes.font)
    dict[kFontKey] =
        PlistDictionary{{kFontNameKey, attributes.font->fontName()}, {kFontSizeKey, attributes.font->pointSize()}};
  if (attributes.foregroundColor)
    dict[kForegroundColorKey] = colorToPlist(*attributes.foregroundColor);
  if (attributes.strokeColor)
    dict[kStrokeColorKey] = colorToPlist(*attributes.strokeColor);
  if (attributes.strokeWidth)
    dict[kStrokeWidthKey] = *attributes.strokeWidth;
  if (attributes.shadow) {
    const TextShadow& shadow = *attributes.shadow;
    PlistDictionary s{{kShadowOffsetKey, PlistArray{shadow.offset.width, shadow.offset.height}},
                      {kShadowBlurRadiusKey, shadow.blurRadius}};
    // Left out when there is none, which shadowFrom reads back as the default colour.
    if (shadow.color)
      s[kShadowColorKey] = colorToPlist(*shadow.color);
    dict[kShadowKey] = std::move(s);
  }
  if (attributes.paragraphStyle) {
    // The alignment is stored as its enumerator's number, so renumbering TextAlignment would
    // change the meaning of stored documents.
    dict[kParagraphStyleKey] =
        PlistDictionary{{kAlignmentKey, static_cast<std::int64_t>(attributes.paragraphStyle->alignment)},
                        {kLineSpacingKey, attributes.paragraphStyle->lineSpacing}};
  }
  if (attributes.kern)
    dict[kKernKey] = *attributes.kern;
  if (attributes.unsubstitutedFontName)
    dict[kUnsubstitutedFontNameAttribute] = *attributes.unsubstitutedFontName;
  if (attributes.baselineOffset)
    dict[kBaselineOffsetKey] = *attributes.baselineOffset;
  if (attributes.superscript)
    dict[kSuperscriptKey] = std::int64_t{*attributes.superscript};
  if (attributes.ligature)
    dict[kLigatureKey] = std::int64_t{*attributes.ligature};
  return dict;
}

std::optional<Font> fontFrom(const PlistDictionary* dict)
{
  if (!dict || !hasOnlyKeys(*dict, {kFontNameKey, kFontSizeKey}))
    return std::nullopt;
  const std::string* name = dict->string(kFontNameKey);
  std::optional<double> size = finiteReal(*dict, kFontSizeKey);
  // The size is checked before a font is looked up: zero, negative and oversized values refuse the
  // archive and are not clamped.
  if (!name || name->empty() || !size || *size <= 0 || *size > Font::kMaxFontSize)
    return std::nullopt;
  return Font::matching(*name, *size).font;
}

std::optional<TextShadow> shadowFrom(const PlistDictionary* dict)
{
  if (!dict || !hasOnlyKeys(*dict, {kShadowOffsetKey, kShadowBlurRadiusKey, kShadowColorKey}))
    return std::nullopt;
  const PlistArray* offset = dict->array(kShadowOffsetKey);
  std::optional<double> blur = finiteReal(*dict, kShadowBlurRadiusKey);
  // The count is checked before the entries are indexed below.
  if (!offset || offset->size() != 2 || !blur)
    return std::nullopt;
  std::optional<double> width = (*offset)[0].asReal();
  std::optional<double> height = (*offset)[1].asReal();
  if (!width || !height || !std::isfinite(*width) || !std::isfinite(*height))
    return std::nullopt;
  TextShadow shadow{{*width, *height}, *blur, std::nullopt};
  // An absent colour is fine, but a present one that cannot be read refuses the shadow; otherwise
  // it would silently turn into the default colour.
  if (const PlistValue* color = dict->value(kShadowColorKey)) {
    shadow.color = colorFrom(color);
    if (!shadow.color)
      return std::nullopt;
  }
  return shadow;
}

std::optional<ParagraphStyle> paragraphStyleFrom(const PlistDictionary* dict)
{
  if (!dict || !hasOnlyKeys(*dict, {kAlignmentKey, kLineSpacingKey}))
    return std::nullopt;
  std::optional<std::int64_t> alignment = dict->integer(kAlignmentKey);
  std::optional<double> spacing = finiteReal(*dict, kLineSpacingKey);
  // The range is checked on the 64-bit number, before the cast to the enumeration. Natural, with
  // 4, is the upper bound, so an enumerator added after it has to move this limit.
  if (!alignment || *alignment < 0 || *alignment > static_cast<std::int64_t>(TextAlignment::Natural) || !spacing)
    return std::nullopt;
  return ParagraphStyle{static_cast<TextAlignment>(*alignment), *spacing};
}

// Reads one optional attribute: absent is fine, present but unreadable is not.
template <typename T, typename Reader>
bool readAttribute(const PlistDictionary& dict, std::string_view key, std::optional<T>& target, Reader reader)
{
  const PlistValue* value = dict.value(key);
  if (!value)
    return true;
  // The reader never gets a null pointer. A failed read leaves the target empty, which looks the
  // same as absent, so the caller must heed the returned false.
  target = reader(value);
  return target.has_value();
}

// A null dictionary is refused, whereas an empty one yields attributes with nothing set.
std::optional<TextAttributes> attributesFrom(const PlistDictionary* dict)
{
  if (!dict || !hasOnlyKeys(*dict, {kFontKey, kForegroundColorKey, kStrokeColorKey, kStrokeWidthKey, kShadowKey,
                                    kParagraphStyleKey, kKernKey, kUnsubstitutedFontNameAttribute,
                                    kBaselineOffsetKey, kSuperscriptKey, kLigatureKey}))
    return std::nullopt;
  auto finite = [](const PlistValue* v) {
    std::optional<double> d = v->asReal();
    return d && std::isfinite(*d) ? d : std::nullopt;
  };
  // Makes a reader for one range. The comparison is done in 64 bits before narrowing to int, so
  // 4294967297 is refused instead of possibly being cut down to 1.
  auto integerIn = [](std::int64_t lowest, std::int64_t highest) {
    return [=](const PlistValue* v) -> std::optional<int> {
      std::optional<std::int64_t> n = v->asInteger();
      return n && *n >= lowest && *n <= highest ? std::optional<int>(static_cast<int>(*n)) : std::nullopt;
    };
  };
  TextAttributes attributes;
  // The chain stops at the first unreadable attribute. Those read before it remain in
  // `attributes`, but are dropped because `ok` is false.
  const bool ok =
      readAttribute(*dict, kFontKey, attributes.font, [](const PlistValue* v) { return fontFrom(v->asDictionary()); }) &&
      readAttribute(*dict, kForegroundColorKey, attributes.foregroundColor, colorFrom) &&
      readAttribute(*dict, kStrokeColorKey, attributes.strokeColor, colorFrom) &&
      readAttribute(*dict, kStrokeWidthKey, attributes.strokeWidth, finite) &&
      readAttribute(*dict, kShadowKey, attributes.shadow,
                    [](const PlistValue* v) { return shadowFrom(v->asDictionary()); }) &&
      readAttribute(*dict, kParagraphStyleKey, attributes.paragraphStyle,
                    [](const PlistValue* v) { return paragraphStyleFrom(v->asDictionary()); }) &&
      readAttribute(*dict, kKernKey, attributes.kern, finite) &&
      readAttribute(*dict, kUnsubstitutedFontNameAttribute, attributes.unsubstitutedFontName,
                    [](const PlistValue* v) -> std::optional<std::string> {
                      const std::string* s = v->asString();
                      return s && isValidUtf8(*s) ? std::optional<std::string>(*s) : std::nullopt;
                    }) &&
      readAttribute(*dict, kBaselineOffsetKey, attributes.baselineOffset, finite) &&
      readAttribute(*dict, kSuperscriptKey, attributes.superscript, integerIn(-kMaxScriptLevel, kMaxScriptLevel)) &&
      readAttribute(*dict, kLigatureKey, attributes.ligature, integerIn(0, 2));
  return ok ? std::optional<TextAttributes>(std::move(attributes)) : std::nullopt;
}

}  // namespace

// Runs are written in text order with lengths only; the reader finds their positions by adding up.
PlistValue AttributedString::archive() const
{
  PlistArray runs;
  for (const Run& run : runs_) {
    runs.emplace_back(PlistDictionary{{kRunLengthKey, static_cast<std::int64_t>(run.length)},
                                      {kRunAttributesKey, attributesDictionary(run.attributes)}});
  }
  // Supplies the entries that isArchiveOf checks on reading; the text and the runs are added
  // beside them.
  PlistDictionary archive = archiveEnvelope(kKind);
  archive[kStringKey] = string();
  archive[kRunsKey] = std::move(runs);
  return archive;
}

// Builds the string from the text alone, then replaces its single plain run with the stored ones.
// The runs must cover the text exactly, without gap or excess.
std::optional<AttributedString> AttributedString::fromArchive(const PlistValue& value)
{
  const PlistDictionary* dict = value.asDictionary();
  if (!dict || !hasOnlyKeys(*dict, {kArchiveKindKey, kArchiveVersionKey, kStringKey, kRunsKey}) ||
      !isArchiveOf(*dict, kKind))
    return std::nullopt;
  const std::string* text = dict->string(kStringKey);
  const PlistArray* runs = dict->array(kRunsKey);
  // The constructor would quietly replace bad UTF-8 and NULs by U+FFFD, so they have to be refused
  // before it runs.
  if (!text || !runs || !isValidUtf8(*text) || text->find('\0') != std::string::npos)
    return std::nullopt;

  AttributedString result(*text);
  // A run covers at least one unit, so more runs than units cannot be right; this ends such an
  // archive before its runs are read. An empty text must come with no runs.
  if (runs->size() > result.length())
    return std::nullopt;
  result.runs_.clear();
  std::size_t covered = 0;
  for (const PlistValue& entry : *runs) {
    const PlistDictionary* run = entry.asDictionary();
    if (!run || !hasOnlyKeys(*run, {kRunLengthKey, kRunAttributesKey}))
      return std::nullopt;
    std::optional<std::int64_t> length = run->integer(kRunLengthKey);
    // `covered` never exceeds the length, so the subtraction cannot wrap. With 5 units and 3
    // covered, a run of 2 fits and one of 4 is refused. The sign is tested before the cast to
    // unsigned.
    if (!length || *length <= 0 || static_cast<std::uint64_t>(*length) > result.length() - covered)
      return std::nullopt;
    std::optional<TextAttributes> attributes = attributesFrom(run->dictionary(kRunAttributesKey));
    if (!attributes)
      return std::nullopt;
    covered += static_cast<std::size_t>(*length);
    result.runs_.push_back({static_cast<std::size_t>(*length), std::move(*attributes)});
  }
  // Runs that stop short would leave units without attributes and break the rule that lengths add
  // up to the text.
  if (covered != result.length())
    return std::nullopt;
  // An archive may hold neighbouring runs with equal attributes; merging them makes the result
  // comparable with strings built by editing.
  result.mergeRuns();
  return result;
}

PlistData AttributedString::archiveData() const
{
  // The qualifier is needed because the member of the same name hides the namespace's function.
  return platform::archiveData(archive(), kArchiveLimits);
}

std::optional<AttributedString> AttributedString::fromArchiveData(std::span<const std::uint8_t> data)
{
  std::optional<PlistDictionary> archive = openArchive(data, kKind, kArchiveLimits);
  // The envelope is checked again in fromArchive, which can also be called directly with a value.
  // The temporary lives until that call returns, long enough for the pointers taken into it.
  return archive ? fromArchive(PlistValue(std::move(*archive))) : std::nullopt;
}

}  // namespace platform
