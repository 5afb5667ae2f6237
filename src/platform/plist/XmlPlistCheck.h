#pragma once
// Reads an XML property list once with a strict, non-recursive XML parser
// before libplist sees it. libplist frees its trees recursively, so deep
// nesting would overflow the stack inside it; and it turns out-of-range or
// zero-led integers silently into other numbers.

#include <cstdint>
#include <span>
#include <string>

namespace platform {

struct PlistLimits;

// Empty when `bytes` is well-formed UTF-8 XML within `limits` whose integers
// and reals are plain numbers; otherwise why not.
std::string checkXmlPlist(std::span<const std::uint8_t> bytes, const PlistLimits& limits);

}  // namespace platform
