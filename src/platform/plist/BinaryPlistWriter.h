#pragma once
// Writes the binary property-list format. libplist 2.2's writer looks up every
// object in a hash table of 4,096 fixed buckets, so its time grows with the
// square of the object count (15 s for a document of 100,000 graphics); this
// one is linear. Equal strings, numbers and data are stored once, as the
// format intends, and objects are numbered in a fixed order, so equal values
// give equal bytes.

#include <cstdint>
#include <functional>
#include <span>
#include <vector>

namespace platform {

class PlistValue;

// `value` must already have passed the writers' checks: no null values,
// strings in UTF-8, nesting within the limits.
std::vector<std::uint8_t> encodeBinaryPlist(const PlistValue& value);

// The same bytes handed to `sink` a piece at a time; answers whether the sink
// took them all.
using PlistByteSink = std::function<bool(std::span<const std::uint8_t>)>;
bool encodeBinaryPlist(const PlistValue& value, const PlistByteSink& sink);
// The same, taking `value` apart as it goes, so that the value and its
// encoding are not both held whole.
bool encodeBinaryPlist(PlistValue&& value, const PlistByteSink& sink);

}  // namespace platform
