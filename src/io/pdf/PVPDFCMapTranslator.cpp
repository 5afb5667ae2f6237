/*
 * Reads the text of a PDF character map and uses it to turn a string's character codes into
 * Unicode text. The constructor does all the parsing: it splits the text into tokens, readTokens
 * sorts them into single characters and ranges, and the two index methods build lookups by code.
 * stringFromBytes then translates code by code into one hex string, which is decoded at the end.
 * Limits on tokens, ranges, list entries and output keep a huge map or string bounded, and
 * overBounds_ records that one was reached.
 */
#include "io/pdf/PVPDFCMapTranslator.h"

#include "io/pdf/PVPDFHexStrings.h"

#include <algorithm>
#include <cstring>
#include <numeric>
#include <optional>

namespace {

// Carriage returns separate too: maps with CRLF line ends read as their
// LF twins.
bool isCMapSeparator(char ch) { return ch == '<' || ch == '>' || ch == ' ' || ch == '\n' || ch == '\t' || ch == '\r'; }

// Changes ASCII letters only, whatever the locale, so that "00e9" in a map equals the "00E9" made
// from a code.
std::string upperCased(std::string_view token)
{
  std::string out(token);
  for (char& ch : out)
    if (ch >= 'a' && ch <= 'z')
      ch = static_cast<char>(ch - 'a' + 'A');
  return out;
}

constexpr std::uint64_t kCodeCount = 0x10000;
constexpr char kCMapHexDigits[] = "0123456789ABCDEF";

// A code's own text, as "%02X%02X" (two-byte codes) or "%02X" write it.
std::string_view codeTextOf(std::uint32_t code, bool twoByteCharCode, char (&text)[4])
{
  // Filled from the last digit back: 0x41 gives "0041" for two-byte codes and "41" for one-byte
  // codes. The result points into the caller's array and lives no longer than it does.
  const int digits = twoByteCharCode ? 4 : 2;
  for (int k = digits - 1; k >= 0; --k, code >>= 4)
    text[k] = kCMapHexDigits[code & 0xF];
  return {text, static_cast<std::size_t>(digits)};
}

// Appends `value` as "%0*lX" writes it: upper-case digits, zero-padded to
// `width`.
void appendPaddedHex(std::string& hex, std::uint64_t value, int width)
{
  // Sixteen digits hold any 64-bit value. They are gathered lowest first and written out in
  // reverse; 0x41 at width 4 gives two zeros and then "41". A value wider than `width` is written
  // in full.
  char digits[16];
  int count = 0;
  do {
    digits[count++] = kCMapHexDigits[value & 0xF];
    value >>= 4;
  } while (value != 0);
  for (int k = count; k < width; ++k)
    hex += '0';
  while (count > 0)
    hex += digits[--count];
}

// The code a "bfchar" source stands for when the codes' own texts can
// equal it: as many upper-case hex digits as the codes have.
std::optional<std::uint32_t> codeOfCanonicalText(std::string_view text, bool twoByteCharCode)
{
  if (text.size() != (twoByteCharCode ? 4u : 2u))
    return std::nullopt;
  std::uint32_t code = 0;
  for (char ch : text) {
    const char* digit = std::strchr(kCMapHexDigits, ch);
    // strchr also finds the string's closing null, so a null character has to be turned away by
    // name.
    if (ch == '\0' || !digit)
      return std::nullopt;
    code = code << 4 | static_cast<std::uint32_t>(digit - kCMapHexDigits);
  }
  return code;
}

}  // namespace

PVPDFCMapTranslator::PVPDFCMapTranslator(std::string_view cMapText, bool twoByteCharCode)
    : twoByteCharCode_(twoByteCharCode)
{
  // The tokens are views into `cMapText`, which must stay alive until readTokens is done.
  std::vector<std::string_view> tokens;
  tokens.reserve(200);
  std::size_t i = 0;
  while (i < cMapText.size()) {
    while (i < cMapText.size() && isCMapSeparator(cMapText[i]))
      ++i;
    const std::size_t start = i;
    while (i < cMapText.size() && !isCMapSeparator(cMapText[i]))
      ++i;
    // Only separators were left at the end of the text.
    if (i == start)
      continue;
    if (tokens.size() >= kMaxTokens) {
      // The tokens read so far are still used.
      overBounds_ = true;
      break;
    }
    tokens.push_back(cMapText.substr(start, i - start));
  }
  readTokens(tokens);
  // Both index methods work from what readTokens gathered, so they must come after it.
  indexRanges();
  indexCharacters();
}

std::uint64_t PVPDFCMapTranslator::hexValueOfToken(std::string_view token)
{
  if (token.size() > 8)
    return 0;
  std::uint64_t value = 0;
  std::uint64_t weight = 1;
  // Takes digit pairs from the end, each worth 256 times the one after it: "0141" gives 0x41 + 1 *
  // 256 = 321.
  for (std::size_t end = token.size(); end >= 2; end -= 2) {
    value += (16 * hexDigitValue(token[end - 2]) + hexDigitValue(token[end - 1])) * weight;
    weight *= 256;
  }
  return value;
}

void PVPDFCMapTranslator::readTokens(const std::vector<std::string_view>& tokens)
{
  // At most one kind of section is read at a time, and arrayMode is asked first because a list
  // stands inside a "bfrange" section, which goes on after the "]".
  bool arrayMode = false, bfcharMode = false, codespaceMode = false, bfrangeMode = false;
  const std::size_t count = tokens.size();
  for (std::size_t i = 0; i < count; ++i) {
    const std::string_view token = tokens[i];
    if (arrayMode) {
      if (token == "]") {
        arrayMode = false;
      } else if (characterRangeTranslations_.back().list.size() < kMaxDestinationEntries) {
        characterRangeTranslations_.back().list.push_back(upperCased(token));
      } else {
        overBounds_ = true;
      }
    } else if (bfcharMode) {
      if (token == "endbfchar") {
        bfcharMode = false;
      } else if (i + 1 < count) {
        // Source and destination are taken as a pair. A source given twice keeps its last
        // destination.
        characterTranslations_[upperCased(token)] = upperCased(tokens[i + 1]);
        ++i;
      }
    } else if (token == "beginbfchar") {
      bfcharMode = true;
    } else if (codespaceMode) {
      if (token == "endcodespacerange") {
        codespaceMode = false;
      } else if (i + 1 < count) {
        minCharCode_ = hexValueOfToken(token);
        maxCharCode_ = hexValueOfToken(tokens[i + 1]);
        ++i;
      }
    } else if (token == "begincodespacerange") {
      codespaceMode = true;
    } else if (bfrangeMode) {
      if (token == "endbfrange") {
        bfrangeMode = false;
        codespaceMode = false;
      } else if (i + 2 < count) {
        if (characterRangeTranslations_.size() >= kMaxRanges) {
          overBounds_ = true;
          // Ends the reading of the whole map, later "bfchar" sections included; the ranges
          // already kept stay in use.
          return;
        }
        RangeEntry entry;
        entry.low = hexValueOfToken(token);
        entry.high = hexValueOfToken(tokens[i + 1]);
        const std::string_view destination = tokens[i + 2];
        if (destination == "[") {
          // A digit count of -1 marks a range whose destinations are a list, one for each code.
          entry.digitCount = -1;
          arrayMode = true;
        } else {
          entry.start = hexValueOfToken(destination);
          // The destination's length is kept because it sets the zero padding of the results:
          // "0041" asks for four digits.
          entry.digitCount = static_cast<int>(destination.size());
        }
        characterRangeTranslations_.push_back(std::move(entry));
        // Steps over the high code and the destination or "["; the loop's own step then reaches
        // the next range or the list's first entry.
        i += 2;
      }
    } else if (token == "beginbfrange") {
      bfrangeMode = true;
    } else {
      bfrangeMode = false;
      codespaceMode = false;
    }
  }
}

// Fills the table of first ranges in one pass over the codes: each code
// is taken by the first range that reaches it, and later ranges skip the
// codes already taken, so overlapping hostile ranges cost no more than
// disjoint ones.
void PVPDFCMapTranslator::indexRanges()
{
  if (characterRangeTranslations_.empty())
    return;
  rangeForCode_.assign(kCodeCount, -1);
  // nextFree[c] leads to the first untaken code at or after c. The extra slot at the end is never
  // taken, so a search past the last code stops there, above any `high`.
  std::vector<std::uint32_t> nextFree(kCodeCount + 1);
  std::iota(nextFree.begin(), nextFree.end(), 0u);
  const auto findFree = [&](std::uint32_t code) {
    std::uint32_t root = code;
    while (nextFree[root] != root)
      root = nextFree[root];
    // Points each code on the path straight at the result, which keeps later searches short.
    while (nextFree[code] != root)
      code = std::exchange(nextFree[code], root);
    return root;
  };
  for (std::size_t r = 0; r < characterRangeTranslations_.size(); ++r) {
    const RangeEntry& entry = characterRangeTranslations_[r];
    // A reversed range, or one that starts past the two-byte codes, takes no codes. A range that
    // only ends past them is cut to the last code.
    if (entry.low > entry.high || entry.low >= kCodeCount)
      continue;
    const auto high = static_cast<std::uint32_t>(std::min(entry.high, kCodeCount - 1));
    for (std::uint32_t code = findFree(static_cast<std::uint32_t>(entry.low)); code <= high;
         code = findFree(code + 1)) {
      rangeForCode_[code] = static_cast<std::int32_t>(r);
      // After a range 20 to 7E, a later range 41 to 5A starts its search at 41, is led to 7F and
      // takes nothing.
      nextFree[code] = code + 1;
    }
  }
}

// A code is translated by the "bfchar" entry whose source is its own
// text; sources that no code's text can equal are never used.
void PVPDFCMapTranslator::indexCharacters()
{
  for (const auto& [source, destination] : characterTranslations_) {
    if (const std::optional<std::uint32_t> code = codeOfCanonicalText(source, twoByteCharCode_))
      characterForCode_.emplace(*code, destination);
  }
}

void PVPDFCMapTranslator::appendTranslation(std::string& hex, std::uint32_t code) const
{
  // A single-character entry wins over a range that holds the same code.
  if (!characterForCode_.empty()) {
    if (const auto it = characterForCode_.find(code); it != characterForCode_.end()) {
      hex += it->second;
      return;
    }
  }
  char text[4];
  const std::string_view codeText = codeTextOf(code, twoByteCharCode_, text);
  // The table is empty when the map has no ranges, hence the size check; -1 means that no range
  // holds the code, which then stands for itself.
  const std::int32_t r = code < rangeForCode_.size() ? rangeForCode_[code] : -1;
  if (r < 0) {
    hex += codeText;
    return;
  }
  const RangeEntry& entry = characterRangeTranslations_[static_cast<std::size_t>(r)];
  // Cannot go below zero, as indexRanges gives a range only codes from its low end up.
  const std::uint64_t offset = code - entry.low;
  if (entry.digitCount < 0) {
    // A list too short for the code: the code stands for itself.
    hex += offset < entry.list.size() ? entry.list[offset] : codeText;
    return;
  }
  // With low 0x20 and destination "0041", code 0x22 has offset 2 and gives "0043".
  appendPaddedHex(hex, entry.start + offset, std::min(entry.digitCount, 16));
}

std::u16string PVPDFCMapTranslator::stringFromBytes(const std::uint8_t* bytes, std::size_t length)
{
  const std::size_t step = twoByteCharCode_ ? 2 : 1;
  std::string hex;
  hex.reserve(length * 2);
  // In two-byte mode a last odd byte is left out: three bytes give one code, high byte first.
  for (std::size_t i = 0; i + step <= length; i += step) {
    const std::uint32_t code = twoByteCharCode_ ? (std::uint32_t{bytes[i]} << 8 | bytes[i + 1]) : bytes[i];
    appendTranslation(hex, code);
    // Checked after each code, so the string passes the limit by one translation at most before it
    // is cut back.
    if (hex.size() > kMaxTranslatedHexDigits) {
      overBounds_ = true;
      hex.resize(kMaxTranslatedHexDigits);
      break;
    }
  }
  return stringWithHexString(hex);
}
