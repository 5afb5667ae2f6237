/*
 * Finds the brush library folders, lists what lies in a folder and checks typed names. Whether a
 * library or brush belongs to the system is settled by resolving paths on disk and comparing
 * parent folders, so the spelling of a path does not matter and a path that cannot be resolved
 * counts as not belonging. File system errors turn into empty, false or shortened answers, and no
 * state is kept between calls.
 */
#include "app/palettes/brushes/PVBrushLibraryFolders.h"

#include "platform/runtime/Localization.h"
#include "platform/system/FileManagerAdditions.h"
#include "platform/system/ResourceLocator.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace PVBrushLibraryFolders {
namespace {

constexpr std::size_t kMaxFileNameBytes = 255;

// The canonical form of `path`, or nothing when it cannot be resolved.
std::optional<fs::path> canonicalOf(const fs::path& path)
{
  std::error_code error;
  fs::path resolved = fs::canonical(path, error);
  if (error)
    return std::nullopt;
  return resolved;
}

// Holds for direct children only, and both paths must exist, since each is resolved first.
bool liesDirectlyIn(const fs::path& path, const std::optional<std::string>& folder)
{
  if (!folder)
    return false;
  const std::optional<fs::path> resolved = canonicalOf(path);
  const std::optional<fs::path> parent = canonicalOf(*folder);
  return resolved && parent && resolved->parent_path() == *parent;
}

}  // namespace

std::optional<std::string> systemBrushLibraryPath()
{
  std::optional<std::string> resources = platform::resourceFolder();
  if (!resources)
    return std::nullopt;
  return *resources + "/Pell Brushes";
}

std::optional<std::string> userBrushLibraryPath()
{
  std::optional<std::string> folder = platform::pellApplicationSupportFolderSubfolder("Brush Libraries");
  if (!folder)
    return std::nullopt;
  folder->pop_back();  // the trailing "/"
  return folder;
}

std::string folderOfLibrary(const std::string& name)
{
  return name + "." + kLibraryExtension;
}

std::string displayName(const std::string& path)
{
  return fs::path(path).filename().string();
}

bool isSystemLibrary(const std::string& name)
{
  return liesDirectlyIn(folderOfLibrary(name), systemBrushLibraryPath());
}

// Goes up two levels: for ".../Pell Brushes/Ink.pbl/a.pbr" the resolved parent is "Ink.pbl", and
// that folder must lie directly in the system folder.
bool isSystemBrush(const std::string& file)
{
  const std::optional<fs::path> resolved = canonicalOf(file);
  return resolved && liesDirectlyIn(resolved->parent_path(), systemBrushLibraryPath());
}

std::vector<Entry> entriesOf(const std::string& folder)
{
  std::vector<Entry> entries;
  const std::optional<fs::path> home = canonicalOf(folder);
  if (!home)
    return entries;
  std::error_code error;
  // An error while stepping ends the listing; the entries gathered so far are still returned.
  for (fs::directory_iterator it(*home, error), end; !error && it != end; it.increment(error)) {
    const fs::path path = it->path();
    std::error_code statusError;
    fs::file_status status = it->symlink_status(statusError);
    if (fs::is_symlink(status)) {
      // A link may stand for another entry of the same folder, never for
      // something elsewhere.
      const std::optional<fs::path> target = canonicalOf(path);
      // The parent must be the folder itself, so a link to something in a subfolder is dropped
      // too. A kept link is listed under its own path, not its target's.
      if (!target || target->parent_path() != *home)
        continue;
      status = fs::status(*target, statusError);
    }
    if (statusError)
      continue;
    if (fs::is_directory(status))
      entries.push_back({path.string(), true});
    else if (fs::is_regular_file(status))
      entries.push_back({path.string(), false});
  }
  return entries;
}

std::optional<std::string> problemWithName(const std::string& name, const std::string& extension)
{
  if (name.empty())
    return platform::localized("The name is empty.");
  if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos)
    return platform::localized("A name cannot contain \"/\".");
  if (name.front() == '.')
    return platform::localized("A name cannot begin with \".\".");
  // Counts bytes, not characters: with "pbr" a name may take 251, as 251 + 1 + 3 = 255.
  if (name.size() + 1 + extension.size() > kMaxFileNameBytes)
    return platform::localized("The name is too long.");
  return std::nullopt;
}

}  // namespace PVBrushLibraryFolders
