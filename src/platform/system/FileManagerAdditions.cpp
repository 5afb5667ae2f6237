#include "platform/system/FileManagerAdditions.h"

#include "platform/system/ApplicationIdentity.h"
#include "platform/runtime/DebugLog.h"
#include "platform/system/TestMode.h"

#include <QStandardPaths>
#include <QString>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>

namespace fs = std::filesystem;

namespace platform {
namespace {

constexpr int kMaxMoveAsideAttempts = 1000;

// Renames without ever replacing what is already at `to`.
bool renameWithoutReplacing(const fs::path& from, const fs::path& to)
{
  if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
    return true;
  if (errno != EINVAL && errno != ENOSYS)
    return false;
  // The file system cannot refuse to replace; check first instead.
  std::error_code error;
  if (fs::symlink_status(to, error).type() != fs::file_type::not_found) {
    errno = EEXIST;
    return false;
  }
  return std::rename(from.c_str(), to.c_str()) == 0;
}

// Something that is not a folder stands where a folder belongs. It may be the
// user's data, so it is renamed to a free name beside it rather than deleted.
bool moveAside(const fs::path& path)
{
  for (int attempt = 1; attempt <= kMaxMoveAsideAttempts; ++attempt) {
    std::string suffix = attempt == 1 ? ".moved-aside" : ".moved-aside-" + std::to_string(attempt);
    fs::path target = path;
    target += suffix;
    if (renameWithoutReplacing(path, target)) {
      warningLog("moved " + path.string() + " aside to " + target.string() + " to make room for a folder");
      return true;
    }
    if (errno != EEXIST && errno != ENOTEMPTY)
      break;
  }
  warningLog("cannot move " + path.string() + " aside: " + std::strerror(errno));
  return false;
}

// Answers `folder` (ending in "/") once a folder exists there.
std::optional<std::string> ensureFolder(const std::string& folder)
{
  fs::path path = fs::path(folder).parent_path();  // drops the trailing "/"
  std::error_code error;
  // A link to a folder counts as the folder: the user may keep it elsewhere.
  if (fs::is_directory(fs::status(path, error)))
    return folder;
  if (fs::symlink_status(path, error).type() != fs::file_type::not_found && !moveAside(path))
    return std::nullopt;
  fs::create_directories(path, error);
  if (error || !fs::is_directory(fs::status(path, error))) {
    warningLog("cannot make the folder " + path.string() + (error ? ": " + error.message() : ""));
    return std::nullopt;
  }
  return folder;
}

bool isSingleFolderName(std::string_view name)
{
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

}  // namespace

std::optional<std::string> userApplicationSupportFolder()
{
  if (isTestMode()) {
    std::optional<std::string> root = testModeStorageFolder();
    if (!root)
      return std::nullopt;
    return *root + "/data/";
  }
  QString location = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
  // A relative answer would put the folders wherever the program was started.
  if (location.isEmpty() || !location.startsWith('/'))
    return std::nullopt;
  std::string path = location.toStdString();
  if (path.back() != '/')
    path += '/';
  return path;
}

std::optional<std::string> pellApplicationSupportFolder()
{
  std::optional<std::string> user = userApplicationSupportFolder();
  if (!user)
    return std::nullopt;
  return ensureFolder(*user + std::string(kApplicationIdentifier) + "/");
}

std::optional<std::string> pellApplicationSupportFolderSubfolder(std::string_view name)
{
  if (!isSingleFolderName(name)) {
    warningLog("refused the application-support subfolder name \"" + std::string(name) + "\"");
    return std::nullopt;
  }
  std::optional<std::string> program = pellApplicationSupportFolder();
  if (!program)
    return std::nullopt;
  return ensureFolder(*program + std::string(name) + "/");
}

}  // namespace platform
