#pragma once
// Writes the binary property-list format. libplist 2.2's writer looks up every
// object in a hash table of 4,096 fixed buckets, so its time grows with the
// square of the object count (15 s for a document of 100,000 graphics); this
// one is linear. Equal strings, numbers and data are stored once, as the
// format intends, and objects are numbered in a fixed order, so equal values
// give equal bytes.

#include <cstdint>
#include <vector>

namespace platform {

class PlistValue;

// `value` must already have passed the writers' checks: no null values,
// strings in UTF-8, nesting within the limits.
std::vector<std::uint8_t> encodeBinaryPlist(const PlistValue& value);

}  // namespace platform
