/*
 * Keeps a UTF-16 text and a list of attribute runs in step. Runs store lengths, not positions, so
 * a position is found by adding lengths from the start. Attribute edits clip the range, split the
 * runs at both ends, change the whole runs between and merge equal neighbours. Replacements follow
 * the same path, but also rewrite the text and then repair surrogate pairs that the edit cut.
 * Between splitting and merging the runs may not be maximal.
 */
#include "platform/text/AttributedString.h"

#include "platform/plist/PlistSerialization.h"
#include "platform/values/Utf8.h"

#include <QString>

#include <cmath>
#include <utility>

namespace platform {

namespace {

constexpr char16_t kReplacementCharacter = u'\uFFFD';

bool isHighSurrogate(char16_t c) { return c >= 0xD800 && c <= 0xDBFF; }
bool isLowSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

// Lone surrogates and NUL characters become U+FFFD; the length stays.
std::u16string wellFormed(std::u16string_view text)
{
  // Replacing one unit by one unit keeps run lengths and ranges valid for the result.
  std::u16string result(text);
  for (std::size_t i = 0; i < result.size(); ++i) {
    const char16_t c = result[i];
    if (c == 0) {
      result[i] = kReplacementCharacter;
    } else if (isHighSurrogate(c)) {
      // A proper pair is stepped over as a whole, otherwise its low half would be taken for a lone
      // one in the next round. For example, D83D DE00 stays, while D83D 0041 becomes FFFD 0041.
      if (i + 1 < result.size() && isLowSurrogate(result[i + 1]))
        ++i;
      else
        result[i] = kReplacementCharacter;
    } else if (isLowSurrogate(c)) {
      result[i] = kReplacementCharacter;
    }
  }
  return result;
}

std::u16string utf16FromUtf8(std::string_view utf8)
{
  // QString turns invalid UTF-8 into U+FFFD. The explicit size carries embedded NULs through, so
  // that wellFormed can replace them.
  return wellFormed(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())).toStdU16String());
}

std::string utf8FromUtf16(std::u16string_view utf16)
{
  return QString::fromUtf16(utf16.data(), static_cast<qsizetype>(utf16.size())).toUtf8().toStdString();
}

// The list add() walks. A new attribute needs an entry here and a case in onAttribute, or add()
// passes over it.
constexpr TextAttribute kAllAttributes[] = {
    TextAttribute::Font,       TextAttribute::ForegroundColor, TextAttribute::StrokeColor,
    TextAttribute::StrokeWidth, TextAttribute::Shadow,         TextAttribute::ParagraphStyle,
    TextAttribute::Kern,       TextAttribute::UnsubstitutedFontName, TextAttribute::BaselineOffset,
    TextAttribute::Superscript, TextAttribute::Ligature,
};

// Calls `body` with the member pointer of one attribute.
template <typename Body>
bool onAttribute(TextAttribute attribute, Body&& body)
{
  // The members have different types, so `body` has to be a generic lambda that is instantiated
  // for each member pointer. Its result is passed on; false comes back for a value outside the
  // enumeration.
  switch (attribute) {
  case TextAttribute::Font:
    return body(&TextAttributes::font);
  case TextAttribute::ForegroundColor:
    return body(&TextAttributes::foregroundColor);
  case TextAttribute::StrokeColor:
    return body(&TextAttributes::strokeColor);
  case TextAttribute::StrokeWidth:
    return body(&TextAttributes::strokeWidth);
  case TextAttribute::Shadow:
    return body(&TextAttributes::shadow);
  case TextAttribute::ParagraphStyle:
    return body(&TextAttributes::paragraphStyle);
  case TextAttribute::Kern:
    return body(&TextAttributes::kern);
  case TextAttribute::UnsubstitutedFontName:
    return body(&TextAttributes::unsubstitutedFontName);
  case TextAttribute::BaselineOffset:
    return body(&TextAttributes::baselineOffset);
  case TextAttribute::Superscript:
    return body(&TextAttributes::superscript);
  case TextAttribute::Ligature:
    return body(&TextAttributes::ligature);
  }
  return false;
}

bool sameAttribute(const TextAttributes& a, const TextAttributes& b, TextAttribute attribute)
{
  // Compares the optionals themselves: two absent attributes are equal, an absent one and a
  // present one are not.
  return onAttribute(attribute, [&](auto member) { return a.*member == b.*member; });
}

void clearAttribute(TextAttributes& attributes, TextAttribute attribute)
{
  onAttribute(attribute, [&](auto member) {
    (attributes.*member).reset();
    return true;
  });
}

const TextAttributes& noAttributes()
{
  // Static because attributesAt returns a reference, which must outlive the call.
  static const TextAttributes none;
  return none;
}

}  // namespace

void TextAttributes::add(const TextAttributes& other)
{
  for (TextAttribute attribute : kAllAttributes) {
    onAttribute(attribute, [&](auto member) {
      // Only present attributes are copied, so add() can set or change an attribute but not remove
      // one.
      if (other.*member)
        this->*member = other.*member;
      return true;
    });
  }
}

AttributedString::AttributedString(std::string_view utf8, const TextAttributes& attributes)
    : text_(utf16FromUtf8(utf8))
{
  // An empty text gets no run, since no run may be empty. The length is taken from the converted
  // text: "é" is two bytes of UTF-8 but one unit.
  if (!text_.empty())
    runs_.push_back({text_.size(), attributes});
}

AttributedString AttributedString::fromUtf16(std::u16string_view text, const TextAttributes& attributes)
{
  AttributedString result;
  result.text_ = wellFormed(text);
  if (!result.text_.empty())
    result.runs_.push_back({result.text_.size(), attributes});
  return result;
}

std::string AttributedString::string() const { return utf8FromUtf16(text_); }

TextRange AttributedString::clipped(TextRange range) const
{
  const std::size_t start = std::min(range.location, text_.size());
  // Compares the length with what is left instead of adding first, so a huge length cannot
  // overflow. With 10 units, {8, max} gives {8, 2} and {12, 3} gives {10, 0}.
  const std::size_t end = range.length > text_.size() - start ? text_.size() : start + range.length;
  return {start, end - start};
}

// Walks the runs, adding lengths. With lengths 3, 4 and 3, index 5 gives run 1 and start 3. An
// index at or past the end gives runs_.size() and the total length.
std::size_t AttributedString::runIndexAt(std::size_t index, std::size_t* runStart) const
{
  std::size_t start = 0;
  for (std::size_t i = 0; i < runs_.size(); ++i) {
    if (index < start + runs_[i].length) {
      if (runStart)
        *runStart = start;
      return i;
    }
    start += runs_[i].length;
  }
  if (runStart)
    *runStart = start;
  return runs_.size();
}

const TextAttributes& AttributedString::attributesAt(std::size_t index, TextRange* effectiveRange) const
{
  std::size_t start = 0;
  const std::size_t i = index < text_.size() ? runIndexAt(index, &start) : runs_.size();
  if (i >= runs_.size()) {
    if (effectiveRange)
      *effectiveRange = {text_.size(), 0};
    return noAttributes();
  }
  if (effectiveRange)
    *effectiveRange = {start, runs_[i].length};
  // The reference points into runs_, so an edit of the string can invalidate it.
  return runs_[i].attributes;
}

TextRange AttributedString::attributeRange(TextAttribute attribute, std::size_t index) const
{
  if (index >= text_.size())
    return {text_.size(), 0};
  std::size_t start = 0;
  const std::size_t i = runIndexAt(index, &start);
  const TextAttributes& here = runs_[i].attributes;
  std::size_t first = i;
  // Neighbouring runs may agree on this attribute while differing in others, so the range can span
  // several runs. With lengths 3, 4 and 2, the first two in one font, index 5 starts at run 1,
  // steps back to start 0 and yields {0, 7}.
  while (first > 0 && sameAttribute(runs_[first - 1].attributes, here, attribute)) {
    --first;
    start -= runs_[first].length;
  }
  std::size_t length = 0;
  for (std::size_t k = first; k < runs_.size() && sameAttribute(runs_[k].attributes, here, attribute); ++k)
    length += runs_[k].length;
  return {start, length};
}

std::vector<AttributeRun> AttributedString::runs() const
{
  std::vector<AttributeRun> result;
  enumerateRuns({0, text_.size()},
                [&](const TextAttributes& attributes, TextRange range) { result.push_back({range, attributes}); });
  return result;
}

void AttributedString::enumerateRuns(TextRange range,
                                     const std::function<void(const TextAttributes&, TextRange)>& body) const
{
  const TextRange wanted = clipped(range);
  std::size_t start = 0;
  for (const Run& run : runs_) {
    const std::size_t end = start + run.length;
    const std::size_t from = std::max(start, wanted.location);
    const std::size_t to = std::min(end, wanted.end());
    // Passes on only the overlap. For runs of 3, 4 and 3 and the range {2, 3}, `body` gets {2, 1}
    // and {3, 2}. An empty range produces no call.
    if (from < to)
      body(run.attributes, {from, to - from});
    if (end >= wanted.end())
      break;
    start = end;
  }
}

// A position already on a boundary changes nothing, and one at or past the end answers
// runs_.size(), which serves as an exclusive end index. Splitting a run of 10 at 3 leaves 3 and 7
// and answers 1. The two halves carry equal attributes until the caller changes them or mergeRuns
// joins them.
std::size_t AttributedString::splitAt(std::size_t position)
{
  if (position >= text_.size())
    return runs_.size();
  std::size_t start = 0;
  const std::size_t i = runIndexAt(position, &start);
  if (start == position)
    return i;
  Run tail{start + runs_[i].length - position, runs_[i].attributes};
  runs_[i].length = position - start;
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(i) + 1, std::move(tail));
  return i + 1;
}

// Restores the rule that runs are maximal and not empty; operator== depends on it, because it
// compares the run lists directly. Lengths 3 and 4 with equal attributes become one run of 7.
void AttributedString::mergeRuns()
{
  std::vector<Run> merged;
  for (Run& run : runs_) {
    if (run.length == 0)
      continue;
    if (!merged.empty() && merged.back().attributes == run.attributes)
      merged.back().length += run.length;
    else
      merged.push_back(std::move(run));
  }
  runs_ = std::move(merged);
}

void AttributedString::setAttributes(const TextAttributes& attributes, TextRange range)
{
  const TextRange r = clipped(range);
  if (r.length == 0)
    return;
  // The start must be split first: splitting the end afterwards inserts only behind `first`, so
  // that index stays right. In one run of 10, the range {3, 4} gives runs of 3, 4 and 3 with first
  // 1 and last 2.
  const std::size_t first = splitAt(r.location);
  const std::size_t last = splitAt(r.end());
  for (std::size_t i = first; i < last; ++i)
    runs_[i].attributes = attributes;
  mergeRuns();
}

void AttributedString::addAttributes(const TextAttributes& attributes, TextRange range)
{
  const TextRange r = clipped(range);
  if (r.length == 0)
    return;
  const std::size_t first = splitAt(r.location);
  const std::size_t last = splitAt(r.end());
  for (std::size_t i = first; i < last; ++i)
    runs_[i].attributes.add(attributes);
  mergeRuns();
}

void AttributedString::removeAttribute(TextAttribute attribute, TextRange range)
{
  const TextRange r = clipped(range);
  if (r.length == 0)
    return;
  const std::size_t first = splitAt(r.location);
  const std::size_t last = splitAt(r.end());
  // Removing an attribute can make a run equal to a neighbour outside the range, which is why
  // merging covers the whole list.
  for (std::size_t i = first; i < last; ++i)
    clearAttribute(runs_[i].attributes, attribute);
  mergeRuns();
}

// Looks at the unit before `position` and the unit at it. Each repair swaps one unit for another,
// so run lengths stay right.
void AttributedString::repairSurrogatesAround(std::size_t position)
{
  // An edit that cut a surrogate pair leaves a lone half on either side.
  if (position > 0 && position <= text_.size() && isHighSurrogate(text_[position - 1]) &&
      (position == text_.size() || !isLowSurrogate(text_[position])))
    text_[position - 1] = kReplacementCharacter;
  if (position < text_.size() && isLowSurrogate(text_[position]) &&
      (position == 0 || !isHighSurrogate(text_[position - 1])))
    text_[position] = kReplacementCharacter;
}

// The lengths in `runs` must add up to text.size(), because text_ and runs_ are changed separately
// here. For a plain insertion `first` equals `last`, so nothing is erased and the new runs go in
// at the split.
void AttributedString::replaceWithRuns(TextRange range, std::u16string_view text, std::vector<Run> runs)
{
  const TextRange r = clipped(range);
  const std::size_t first = splitAt(r.location);
  const std::size_t last = splitAt(r.end());
  runs_.erase(runs_.begin() + static_cast<std::ptrdiff_t>(first), runs_.begin() + static_cast<std::ptrdiff_t>(last));
  runs_.insert(runs_.begin() + static_cast<std::ptrdiff_t>(first), std::make_move_iterator(runs.begin()),
               std::make_move_iterator(runs.end()));
  text_.replace(r.location, r.length, text);
  mergeRuns();
  // Both edges of the new text need a look: inserting "a" inside a pair leaves a lone high half
  // before it and a lone low half after it. When text is only deleted, the edges coincide.
  repairSurrogatesAround(r.location);
  repairSurrogatesAround(r.location + text.size());
}

void AttributedString::replaceCharacters(TextRange range, std::string_view utf8)
{
  replaceCharacters(range, std::u16string_view(utf16FromUtf8(utf8)));
}

void AttributedString::replaceCharacters(TextRange range, std::u16string_view utf16)
{
  const TextRange r = clipped(range);
  const std::u16string text = wellFormed(utf16);
  std::vector<Run> runs;
  if (!text.empty()) {
    // An insertion at 5 takes the attributes of unit 4, and one at 0 those of unit 0. Replacing
    // {2, 3} takes those of unit 2. They are copied into the new run before replaceWithRuns
    // changes runs_.
    std::size_t from = r.location;
    if (r.length == 0 && from > 0)
      from -= 1;
    runs.push_back({text.size(), attributesAt(from)});
  }
  replaceWithRuns(r, text, std::move(runs));
}

void AttributedString::replaceCharacters(TextRange range, const AttributedString& replacement)
{
  replaceWithRuns(range, replacement.text_, replacement.runs_);
}

AttributedString AttributedString::substring(TextRange range) const
{
  const TextRange r = clipped(range);
  AttributedString result;
  result.text_ = text_.substr(r.location, r.length);
  enumerateRuns(r, [&](const TextAttributes& attributes, TextRange part) {
    result.runs_.push_back({part.length, attributes});
  });
  // Cutting can only break a pair at the two ends, so these are the only places to repair.
  result.repairSurrogatesAround(0);
  result.repairSurrogatesAround(result.text_.size());
  return result;
}

}  // namespace platform
