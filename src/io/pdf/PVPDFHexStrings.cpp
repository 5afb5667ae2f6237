#include "io/pdf/PVPDFHexStrings.h"

#include "io/pdf/PVPDFTextEncodings.h"

std::uint64_t hexDigitValue(char ch)
{
  const auto c = static_cast<unsigned char>(ch);
  if (c >= '0' && c <= '9')
    return c - std::uint64_t{'0'};
  // Lower case reads as upper case; the rest by the same rule as "A" to "F",
  // wrapping as unsigned numbers do.
  const unsigned char upper = (c >= 'a' && c <= 'f') ? static_cast<unsigned char>(c - 'a' + 'A') : c;
  return std::uint64_t{upper} - 55;
}

std::vector<std::uint8_t> dataWithHexString(std::string_view hex)
{
  std::vector<std::uint8_t> bytes;
  bytes.reserve(hex.size() / 2);
  for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
    bytes.push_back(static_cast<std::uint8_t>((16 * hexDigitValue(hex[i]) + hexDigitValue(hex[i + 1])) & 0xFF));
  return bytes;
}

std::u16string stringWithHexString(std::string_view hex) { return utf16FromBytes(dataWithHexString(hex)); }
