#include "platform/system/TemporaryFolder.h"

#include "platform/system/ApplicationIdentity.h"
#include "platform/runtime/DebugLog.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <unistd.h>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace platform {
namespace {

fs::path systemTemporaryFolder()
{
  std::error_code error;
  fs::path path = fs::temp_directory_path(error);
  if (error || !path.is_absolute())
    return "/tmp";
  return path;
}

std::mutex& processFolderMutex()
{
  static std::mutex mutex;
  return mutex;
}

// Destroyed at normal process exit, which removes the folder.
std::optional<TemporaryFolder>& processFolder()
{
  static std::optional<TemporaryFolder> folder;
  return folder;
}

}  // namespace

std::optional<TemporaryFolder> TemporaryFolder::create(std::string_view namePrefix, const std::string& parent)
{
  const fs::path folder = parent.empty() ? systemTemporaryFolder() : fs::path(parent);
  std::string pattern = (folder / std::string(namePrefix)).string() + ".XXXXXX";
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  // mkdtemp makes the folder with mode 0700 under a name nobody could predict.
  if (mkdtemp(buffer.data()) == nullptr) {
    warningLog("cannot make a temporary folder at " + pattern + ": " + std::strerror(errno));
    return std::nullopt;
  }
  return TemporaryFolder(std::string(buffer.data()));
}

TemporaryFolder::TemporaryFolder(std::string path) : path_(std::move(path)), owner_(getpid()) {}

TemporaryFolder::~TemporaryFolder()
{
  if (!path_.empty() && owner_ == getpid())
    remove();
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})), owner_(other.owner_)
{
}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept
{
  if (this != &other) {
    if (!path_.empty() && owner_ == getpid())
      remove();
    path_ = std::exchange(other.path_, {});
    owner_ = other.owner_;
  }
  return *this;
}

bool TemporaryFolder::empty()
{
  if (path_.empty())
    return false;
  // Listed first, so that removing does not disturb the listing.
  std::vector<fs::path> entries;
  std::error_code error;
  for (fs::directory_iterator it(path_, error), end; !error && it != end; it.increment(error))
    entries.push_back(it->path());
  if (error)
    return false;
  bool complete = true;
  for (const fs::path& entry : entries) {
    // remove_all never follows symbolic links: a link is removed itself.
    std::error_code removeError;
    fs::remove_all(entry, removeError);
    if (removeError) {
      warningLog("cannot remove " + entry.string() + ": " + removeError.message());
      complete = false;
    }
  }
  return complete;
}

bool TemporaryFolder::remove()
{
  if (path_.empty())
    return true;
  std::error_code error;
  fs::remove_all(path_, error);
  if (error) {
    warningLog("cannot remove the temporary folder " + path_ + ": " + error.message());
    return false;
  }
  path_.clear();
  return true;
}

std::optional<std::string> TemporaryFolder::processFolderPath()
{
  std::lock_guard lock(processFolderMutex());
  std::optional<TemporaryFolder>& folder = processFolder();
  if (!folder)
    folder = create(kApplicationIdentifier);
  if (!folder)
    return std::nullopt;
  return folder->path();
}

bool TemporaryFolder::emptyProcessFolder()
{
  std::lock_guard lock(processFolderMutex());
  std::optional<TemporaryFolder>& folder = processFolder();
  return !folder || folder->empty();
}

void TemporaryFolder::removeProcessFolder()
{
  std::lock_guard lock(processFolderMutex());
  processFolder().reset();
}

}  // namespace platform
