#pragma once
// The byte forms of the binary property-list format's objects, shared by the
// streaming writer and the compact encoder of small archives, so that both
// give the same bytes for the same values.

#include "platform/plist/PlistValue.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace platform::binary_plist {

inline constexpr std::uint8_t kArrayMarker = 0xA0;
inline constexpr std::uint8_t kDictionaryMarker = 0xD0;

// Integers, lengths, references and offsets take 1, 2, 4 or 8 bytes.
unsigned bytesFor(std::uint64_t value);
void appendBigEndian(std::string& out, std::uint64_t value, unsigned size);
// A kind nibble with a length: in the low nibble when it fits, otherwise in
// an integer object that follows.
void appendMarker(std::string& out, std::uint8_t kind, std::uint64_t length);
// The text has been checked to be valid UTF-8.
void encodeString(std::string_view text, std::string& out);
void encodeInteger(std::int64_t integer, std::string& out);
void encodeReal(double real, std::string& out);
// A scalar value (not a string, null or container).
void encodeScalar(const PlistValue& value, std::string& out);
// The trailer, which follows the offset table that starts at `tableOffset`.
void appendTrailer(std::string& out, std::uint64_t objectCount, unsigned offsetSize, unsigned referenceSize,
                   std::uint64_t root, std::uint64_t tableOffset);

}  // namespace platform::binary_plist
