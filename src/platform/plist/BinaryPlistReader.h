#pragma once
// Reads the binary property-list format. The object graph is first walked
// once to check it: bounds, object kinds, cycles, nesting, and what it
// expands to when shared objects are followed, in time linear in the file.
// Values are built only from input that passed, so a few hostile bytes can
// neither overflow the stack nor ask for gigabytes: what the values expand
// to, shared objects counted at every use, is held to a budget proportional
// to the input's size.
//
// This reader decodes the whole list at once; BinaryPlistView, which does
// the checking for it, also lets a reader decode it a piece at a time.

#include "platform/plist/PlistSerialization.h"

namespace platform {

PlistReadResult readBinaryPlist(std::span<const std::uint8_t> bytes, const PlistLimits& limits);

}  // namespace platform
