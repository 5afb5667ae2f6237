#pragma once
// Where brush libraries live and what may be done with them. A library is
// a folder with the extension "pbl" holding brush files ("pbr"), and is
// named by its folder's full path without the extension. The read-only
// system libraries lie in "Pell Brushes" among the program's resources, the
// user's in "Brush Libraries" of the application-support folder.
//
// Library folders are outside input: links are followed only to places
// inside the folder they lie in, and system libraries and brushes are told
// by their canonical paths, so a link into the system folder is still one.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace PVBrushLibraryFolders {

inline constexpr char kLibraryExtension[] = "pbl";
inline constexpr char kBrushExtension[] = "pbr";
// Brush files larger than this are skipped unread.
inline constexpr std::uintmax_t kMaxBrushFileSize = 64u << 20;

// The resources folder followed by "Pell Brushes"; nothing without one.
std::optional<std::string> systemBrushLibraryPath();
// The user's "Brush Libraries" folder (no trailing slash), made on demand.
std::optional<std::string> userBrushLibraryPath();

// The folder of the library `name`: the name with the extension "pbl".
std::string folderOfLibrary(const std::string& name);
// The last path component, as the tables show it.
std::string displayName(const std::string& path);

// The library's folder lies in the system brush folder.
bool isSystemLibrary(const std::string& name);
// The brush file's library lies in the system brush folder.
bool isSystemBrush(const std::string& file);

struct Entry {
  std::string path;
  bool isFolder = false;
};
// The entries of `folder` in the order the file system gives them, without
// descending; links whose target lies outside `folder` are left out, links
// inside count as what they point to.
std::vector<Entry> entriesOf(const std::string& folder);

// Why a typed brush or library name cannot become a file name with the
// extension `extension`: "/" or NUL in it, "." or "..", a leading ".", or a
// file name over 255 bytes. Nothing for a sound name.
std::optional<std::string> problemWithName(const std::string& name, const std::string& extension);

}  // namespace PVBrushLibraryFolders
