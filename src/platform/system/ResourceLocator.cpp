/*
 * Turns a resource name into the full path of an existing file. A look-up runs in three steps: the
 * name is checked, the folder is found, and the joined path must be a regular file. Nothing found
 * is remembered, so each call asks the file system again and a changed override takes effect at
 * once.
 */
#include "platform/system/ResourceLocator.h"

#include <filesystem>
#include <system_error>

namespace platform {
namespace {

std::string& folderOverride()
{
  static std::string folder;
  return folder;
}

bool isDirectory(const std::filesystem::path& path)
{
  std::error_code error;
  return std::filesystem::is_directory(path, error);
}

std::optional<std::filesystem::path> executableFolder()
{
  std::error_code error;
  std::filesystem::path executable = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error || executable.empty())
    return std::nullopt;
  return executable.parent_path();
}

// Parts are compared whole: "ui/../x" is refused even though it stays inside, while "a..b" passes.
bool isSafeRelativeName(std::string_view name)
{
  if (name.empty())
    return false;
  std::filesystem::path path{std::string(name)};
  if (path.is_absolute() || path.has_root_name())
    return false;
  for (const auto& part : path) {
    if (part == "..")
      return false;
  }
  return true;
}

}  // namespace

std::optional<std::string> resourceFolder()
{
  // A set override replaces the search entirely: if it is no folder, the answer is nothing, not
  // the folder beside the executable.
  if (!folderOverride().empty())
    return isDirectory(folderOverride()) ? std::optional<std::string>(folderOverride()) : std::nullopt;
  std::optional<std::filesystem::path> exeFolder = executableFolder();
  if (!exeFolder)
    return std::nullopt;
  for (const std::filesystem::path& candidate :
       {*exeFolder / "resources", *exeFolder / ".." / "share" / "pellmark" / "resources"}) {
    if (isDirectory(candidate))
      return candidate.lexically_normal().string();
  }
  return std::nullopt;
}

std::optional<std::string> resourcePath(std::string_view name)
{
  if (!isSafeRelativeName(name))
    return std::nullopt;
  std::optional<std::string> folder = resourceFolder();
  if (!folder)
    return std::nullopt;
  std::filesystem::path path = std::filesystem::path(*folder) / std::string(name);
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error))
    return std::nullopt;
  return path.string();
}

void setResourceFolderOverride(std::string folder)
{
  // Stops at one character so that "/" stays the root instead of becoming empty, which would clear
  // the override.
  while (folder.size() > 1 && folder.back() == '/')
    folder.pop_back();
  folderOverride() = std::move(folder);
}

}  // namespace platform
