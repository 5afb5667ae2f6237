/*
 * Checks UTF-8 strictly and converts between UTF-8 and UTF-16. The converters assume well-formed
 * input and only keep from reading past its end, so text of unknown origin has to pass
 * isValidUtf8() before utf8ToUtf16().
 */
#include "platform/values/Utf8.h"

#include <cstdint>

namespace platform {

bool isValidUtf8(std::string_view text)
{
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    auto byte = static_cast<std::uint8_t>(text[i]);
    if (byte < 0x80) {
      ++i;
      continue;
    }
    std::size_t length;
    char32_t code;
    char32_t smallest;
    if ((byte & 0xE0) == 0xC0) {
      // The lead byte gives the length, its own payload bits and the smallest code that needs this
      // length. C0 80 decodes to 0, below 0x80, and is refused as overlong.
      length = 2, code = byte & 0x1F, smallest = 0x80;
    } else if ((byte & 0xF0) == 0xE0) {
      length = 3, code = byte & 0x0F, smallest = 0x800;
    } else if ((byte & 0xF8) == 0xF0) {
      length = 4, code = byte & 0x07, smallest = 0x10000;
    } else {
      // A continuation byte in lead position, or a lead from 0xF8 up.
      return false;
    }
    // Refuses a cut-off sequence before its bytes are read; i is below n here, so the subtraction
    // cannot wrap.
    if (n - i < length)
      return false;
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80)
        return false;
      // Each continuation byte adds six bits: E2 82 AC gives 0x2, 0x82, then 0x20AC.
      code = (code << 6) | (next & 0x3F);
    }
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

std::u16string utf8ToUtf16(std::string_view text)
{
  std::u16string units;
  // Enough for well-formed text: one to three bytes make one unit, four make two.
  units.reserve(text.size());
  for (std::size_t i = 0; i < text.size();) {
    auto lead = static_cast<std::uint8_t>(text[i]);
    std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    char32_t code = length == 1 ? lead : length == 2 ? lead & 0x1F : length == 3 ? lead & 0x0F : lead & 0x07;
    for (std::size_t k = 1; k < length && i + k < text.size(); ++k)
      code = (code << 6) | (static_cast<std::uint8_t>(text[i + k]) & 0x3F);
    i += length;
    if (code >= 0x10000) {
      // Splits the remaining 20 bits over a surrogate pair: U+1F600 leaves 0xF600, giving D83D and
      // DE00.
      code -= 0x10000;
      units.push_back(static_cast<char16_t>(0xD800 + (code >> 10)));
      units.push_back(static_cast<char16_t>(0xDC00 + (code & 0x3FF)));
    } else {
      units.push_back(static_cast<char16_t>(code));
    }
  }
  return units;
}

std::string utf16ToUtf8(std::u16string_view text)
{
  std::string out;
  // The worst case is three bytes for one unit; a surrogate pair needs only four for two.
  out.reserve(text.size() * 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    char32_t code = text[i];
    // The increment inside consumes the low surrogate, so the loop does not encode it again.
    if (code >= 0xD800 && code <= 0xDBFF && i + 1 < text.size())
      code = 0x10000 + ((code - 0xD800) << 10) + (text[++i] - 0xDC00);
    if (code < 0x80) {
      out.push_back(static_cast<char>(code));
    } else if (code < 0x800) {
      out.push_back(static_cast<char>(0xC0 | (code >> 6)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else if (code < 0x10000) {
      out.push_back(static_cast<char>(0xE0 | (code >> 12)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    } else {
      out.push_back(static_cast<char>(0xF0 | (code >> 18)));
      out.push_back(static_cast<char>(0x80 | ((code >> 12) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | ((code >> 6) & 0x3F)));
      out.push_back(static_cast<char>(0x80 | (code & 0x3F)));
    }
  }
  return out;
}

}  // namespace platform
