#pragma once
// UTF-8 checks for text that crosses into or out of the program.

#include <string>
#include <string_view>

namespace platform {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogate code points, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

// Conversions between well-formed text in the two encodings; the input is
// not checked again.
std::u16string utf8ToUtf16(std::string_view text);
std::string utf16ToUtf8(std::u16string_view text);

}  // namespace platform
