#pragma once
// Walks the object graph of a binary property list before libplist parses it.
// libplist recurses once per nesting level without a bound and copies a shared
// object at every reference, so a few hostile bytes could overflow the stack
// or ask for gigabytes; this check refuses such files, and anything malformed,
// in time linear in the file.

#include <cstdint>
#include <span>
#include <string>

namespace platform {

struct PlistLimits;

// Empty when `bytes` is a well-formed binary property list within `limits`
// whose objects all have a kind PlistValue can hold; otherwise why not.
std::string checkBinaryPlist(std::span<const std::uint8_t> bytes, const PlistLimits& limits);

}  // namespace platform
