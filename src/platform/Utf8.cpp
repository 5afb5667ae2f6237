/*
 * Checks text one sequence at a time: the lead byte fixes the length, its own payload bits and the
 * smallest code point allowed, then the continuation bytes are folded in. Empty text is valid.
 */
#include "platform/Utf8.h"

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
      length = 2, code = byte & 0x1F, smallest = 0x80;
    } else if ((byte & 0xF0) == 0xE0) {
      length = 3, code = byte & 0x0F, smallest = 0x800;
    } else if ((byte & 0xF8) == 0xF0) {
      length = 4, code = byte & 0x07, smallest = 0x10000;
    } else {
      return false;
    }
    // Keeps the reads of text[i + k] inside the view when a sequence is cut short.
    if (n - i < length)
      return false;
    for (std::size_t k = 1; k < length; ++k) {
      auto next = static_cast<std::uint8_t>(text[i + k]);
      if ((next & 0xC0) != 0x80)
        return false;
      code = (code << 6) | (next & 0x3F);
    }
    // The bytes C0 AF decode to 0x2F, below 0x80, and are refused as overlong.
    if (code < smallest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
      return false;
    i += length;
  }
  return true;
}

}  // namespace platform
