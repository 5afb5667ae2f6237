#pragma once
// The byte forms of the binary property-list format's objects, shared by the
// streaming writer and the compact encoder of small archives, so that both
// give the same bytes for the same values.

#include "platform/plist/PlistValue.h"

#include <bit>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform::binary_plist {

inline constexpr std::uint8_t kArrayMarker = 0xA0;
inline constexpr std::uint8_t kDictionaryMarker = 0xD0;

// Integers, lengths, references and offsets take 1, 2, 4 or 8 bytes.
inline unsigned bytesFor(std::uint64_t value)
{
  if (value <= 0xFF)
    return 1;
  if (value <= 0xFFFF)
    return 2;
  if (value <= 0xFFFFFFFF)
    return 4;
  return 8;
}

inline std::uint8_t sizeCode(unsigned bytes)
{
  return static_cast<std::uint8_t>(std::countr_zero(bytes));
}

// These run for every object of a document: inline, and one append each.
inline void appendBigEndian(std::string& out, std::uint64_t value, unsigned size)
{
  char bytes[8];
  for (unsigned i = 0; i < size; ++i)
    bytes[i] = static_cast<char>(value >> (8 * (size - 1 - i)));
  out.append(bytes, size);
}

// A kind nibble with a length: in the low nibble when it fits, otherwise in
// an integer object that follows.
inline void appendMarker(std::string& out, std::uint8_t kind, std::uint64_t length)
{
  if (length < 15) {
    out.push_back(static_cast<char>(kind | length));
    return;
  }
  out.push_back(static_cast<char>(kind | 0xF));
  const unsigned size = bytesFor(length);
  out.push_back(static_cast<char>(0x10 | sizeCode(size)));
  appendBigEndian(out, length, size);
}

// The text has been checked to be valid UTF-8.
void encodeString(std::string_view text, std::string& out);
inline void encodeInteger(std::int64_t integer, std::string& out)
{
  // One to four bytes are unsigned, eight bytes signed.
  const unsigned size = integer < 0 ? 8 : bytesFor(static_cast<std::uint64_t>(integer));
  out.push_back(static_cast<char>(0x10 | sizeCode(size)));
  appendBigEndian(out, static_cast<std::uint64_t>(integer), size);
}

inline void encodeReal(double real, std::string& out)
{
  out.push_back(0x23);
  appendBigEndian(out, std::bit_cast<std::uint64_t>(real), 8);
}

// A scalar value (not a string, null or container).
void encodeScalar(const PlistValue& value, std::string& out);
// The trailer, which follows the offset table that starts at `tableOffset`.
void appendTrailer(std::string& out, std::uint64_t objectCount, unsigned offsetSize, unsigned referenceSize,
                   std::uint64_t root, std::uint64_t tableOffset);

}  // namespace platform::binary_plist
