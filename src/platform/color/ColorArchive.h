#pragma once
// The stored form of colours and colour spaces inside property lists, shared
// by every archive that holds them (keyed archives, attributed strings), so
// that a colour is written and checked the same way wherever it is stored.
//
// A colour space is a dictionary {"kind": name, "model": code, "icc": profile
// (ICC-based spaces only)}; a colour is {"space": <space>, "components":
// [reals]}. Readers take values from files and pasteboards: they answer
// nothing unless every value has the expected type and range.

#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"
#include "platform/plist/PlistNode.h"
#include "platform/plist/PlistValue.h"

#include <optional>

namespace platform {

// The keys of a colour's dictionary; readers that check a dictionary's
// keys name them too.
inline constexpr char kColorSpaceEntryKey[] = "space";       // dictionary: the colour's space
inline constexpr char kColorComponentsKey[] = "components";  // array: the colour's components, alpha last

PlistDictionary colorSpaceToPlist(const ColorSpace& space);
// A null pointer when `dict` is missing or not a readable colour space.
ColorSpacePtr colorSpaceFromPlist(const PlistDictionary* dict);

// The colour's space and components entries.
PlistDictionary colorToPlist(const Color& color);
// Reads the space and components entries of `dict`; other entries are the
// caller's to check.
std::optional<Color> colorFromPlist(const PlistDictionary& dict);

// The same readers over a node, for archives read in place: nothing is
// decoded but the scalars they check, and they accept and refuse exactly
// what the dictionary readers do.
ColorSpacePtr colorSpaceFromPlist(const PlistNode& node);
std::optional<Color> colorFromPlist(const PlistNode& node);

}  // namespace platform
