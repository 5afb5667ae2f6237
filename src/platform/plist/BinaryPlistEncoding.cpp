/*
 * Turns scalars, strings and the closing trailer into the format's bytes, appending them to the
 * caller's buffer. An object starts with a marker byte whose high nibble gives its kind, and
 * numbers follow with the highest byte first. Containers are left to the caller, which knows the
 * object numbers they refer to.
 */
#include "platform/plist/BinaryPlistEncoding.h"

#include "platform/values/Utf8.h"

#include <algorithm>
#include <bit>

namespace platform::binary_plist {

// The format has ASCII strings and UTF-16 strings; UTF-8 text is written as
// whichever it fits.
void encodeString(std::string_view text, std::string& out)
{
  const bool ascii = std::ranges::all_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) {
    appendMarker(out, 0x50, text.size());
    out.append(text);
    return;
  }
  // The length counts UTF-16 units, not bytes: "é" is two bytes of UTF-8 but is written as 61 00
  // E9.
  std::u16string units = utf8ToUtf16(text);
  appendMarker(out, 0x60, units.size());
  for (char16_t unit : units)
    appendBigEndian(out, unit, 2);
}

void encodeScalar(const PlistValue& value, std::string& out)
{
  switch (value.kind()) {
  case PlistKind::Boolean:
    out.push_back(*value.asBool() ? 0x09 : 0x08);
    break;
  case PlistKind::Integer:
    encodeInteger(*value.asInteger(), out);
    break;
  case PlistKind::Real:
    encodeReal(*value.asReal(), out);
    break;
  case PlistKind::Date:
    out.push_back(0x33);
    appendBigEndian(out, std::bit_cast<std::uint64_t>(value.asDate()->seconds), 8);
    break;
  case PlistKind::Data: {
    const PlistData& data = *value.asData();
    appendMarker(out, 0x40, data.size());
    out.append(data.begin(), data.end());
    break;
  }
  case PlistKind::String:
    encodeString(*value.asString(), out);
    break;
  // Nothing is appended for these kinds, so a caller has to deal with them before it gets here.
  case PlistKind::Null:
  case PlistKind::Array:
  case PlistKind::Dictionary:
    break;
  }
}

void appendTrailer(std::string& out, std::uint64_t objectCount, unsigned offsetSize, unsigned referenceSize,
                   std::uint64_t root, std::uint64_t tableOffset)
{
  // Unused bytes that bring the trailer to its fixed 32: 6 + 2 + 3 * 8.
  out.append(6, '\0');
  out.push_back(static_cast<char>(offsetSize));
  out.push_back(static_cast<char>(referenceSize));
  appendBigEndian(out, objectCount, 8);
  appendBigEndian(out, root, 8);
  appendBigEndian(out, tableOffset, 8);
}

}  // namespace platform::binary_plist
