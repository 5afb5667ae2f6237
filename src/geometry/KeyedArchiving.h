#pragma once
// Archives of colours, Bézier paths, images, affine transforms and colour
// spaces, stored as data values inside the program's property lists
// (graphic dictionaries, documents, brush files, colour tables, settings).
// Every writer and reader of such values goes through these functions, so
// each kind's encoding is decided here only.
//
// An archive is a small binary property list: a dictionary tagged with its
// kind and a format version, holding exactly what the object needs to come
// back equal (colour components bit for bit, every path element and line
// attribute, every image representation with its profile and size).
//
// Archives come from files and pasteboards, so each reader accepts only an
// archive of its own kind and version whose every value has the expected
// type and range; anything else (another kind, damaged or truncated bytes,
// absurd sizes) answers nothing.

#include "platform/values/AffineTransform.h"
#include "platform/values/BezierPath.h"
#include "platform/color/Color.h"
#include "platform/color/ColorSpace.h"
#include "platform/images/Image.h"
#include "platform/plist/PlistValue.h"
#include "platform/runtime/ReadBudget.h"
#include "platform/runtime/Result.h"

#include <cstdint>
#include <optional>
#include <span>

// Writers answer the archive's bytes; empty data only when the object cannot
// be stored at all (a null colour space, an image beyond the size limits).
platform::PlistData archiveColor(const platform::Color& color);
std::optional<platform::Color> unarchiveColor(std::span<const std::uint8_t> data);

// Paths are written packed (the kinds, the coordinates and the line
// attributes in one record, see KeyedArchiving.cpp); paths saved as
// property-list archives by earlier versions still read.
platform::PlistData archivePath(const platform::BezierPath& path);
std::optional<platform::BezierPath> unarchivePath(std::span<const std::uint8_t> data);
// The same, with the reason when the data holds no path, for readers that
// report what they had to leave out.
platform::Result<platform::BezierPath> readPathArchive(std::span<const std::uint8_t> data);

platform::PlistData archiveImage(const platform::Image& image);
// With a budget, each bitmap's decompressed rows and pixels are charged to
// it before they are made; nothing when the budget has too little left.
std::optional<platform::Image> unarchiveImage(std::span<const std::uint8_t> data,
                                              platform::ReadBudget* budget = nullptr);

platform::PlistData archiveTransform(const platform::AffineTransform& transform);
std::optional<platform::AffineTransform> unarchiveTransform(std::span<const std::uint8_t> data);

platform::PlistData archiveColorSpace(const platform::ColorSpacePtr& space);
// A null pointer when the data is not a colour-space archive.
platform::ColorSpacePtr unarchiveColorSpace(std::span<const std::uint8_t> data);
