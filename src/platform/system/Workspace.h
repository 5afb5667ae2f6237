#pragma once
// What the desktop shows of the user's files. A file's own icon is its
// thumbnail in the freedesktop thumbnail cache: file managers show it in
// place of the type's icon for as long as the file keeps the modification
// time the thumbnail records, so a file changed by another program falls
// back to its type's icon instead of showing stale contents.

#include "platform/runtime/Result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace platform {

namespace Workspace {

// The largest side of an icon the cache's "normal" size holds.
inline constexpr int kIconSize = 128;

// The folder of thumbnails of up to 128 pixels: "thumbnails/normal" in
// $XDG_CACHE_HOME (~/.cache when unset or not absolute); in test mode,
// inside the test mode's private folder. Nothing when there is no home.
std::optional<std::string> iconFolder();

// Where the icon of the file at `path` is stored: the MD5 of the file's URI,
// as the cache names it.
std::optional<std::string> iconPathForFile(const std::string& path);

// Stores the picture (straight RGBA rows, the top row first, at most 128
// pixels a side) as the icon of the existing file at `path`, replacing any
// older one atomically; the folders are made private to the user. A
// failure, with the reason, when the file or the cache cannot be reached.
Result<void> setIconForFile(std::span<const std::uint8_t> rgbaRows, int width, int height, const std::string& path);

}  // namespace Workspace

}  // namespace platform
