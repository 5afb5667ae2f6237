#pragma once
// UTF-8 checks for text that crosses into or out of the program.

#include <string_view>

namespace platform {

// Well-formed UTF-8: no stray continuation bytes, no overlong forms, no
// surrogate code points, nothing above U+10FFFF.
bool isValidUtf8(std::string_view text);

}  // namespace platform
