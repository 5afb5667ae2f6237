#pragma once
// Hexadecimal text as PDF strings and ToUnicode maps write it. A digit is
// read as "0" to "9" and "A" to "F", lower case alike; any other character
// still counts, as (character - 55), so malformed text reads the same
// every time.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The value of one hexadecimal character.
std::uint64_t hexDigitValue(char ch);

// Each pair of characters as one byte (modulo 256); a last character
// without partner is left out. Empty for empty text.
std::vector<std::uint8_t> dataWithHexString(std::string_view hex);

// Those bytes read as UTF-16: big-endian unless a byte-order mark says
// otherwise (the mark itself is dropped); a last odd byte is left out.
std::u16string stringWithHexString(std::string_view hex);
