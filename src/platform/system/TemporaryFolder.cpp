#include "platform/system/TemporaryFolder.h"

#include "platform/system/ApplicationIdentity.h"
#include "platform/runtime/DebugLog.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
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

// A held folder is made under the first mark, which nobody removes, and
// renamed to the second once locked: no folder bears the second while its
// process lives without holding it.
constexpr char kMakingMark[] = ".making";
constexpr char kHeldMark[] = ".held.";

// The folder opened for its lock, never through a link; -1 when it cannot be.
int openForHold(const std::string& path)
{
  return ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

std::optional<TemporaryFolder> TemporaryFolder::createHeld(std::string_view namePrefix, const std::string& parent)
{
  const std::string making = std::string(namePrefix) + kMakingMark;
  std::optional<TemporaryFolder> folder = create(making, parent);
  if (!folder)
    return std::nullopt;
  const int descriptor = openForHold(folder->path_);
  if (descriptor < 0 || ::flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
    warningLog("cannot hold the temporary folder " + folder->path_ + ": " + std::strerror(errno));
    if (descriptor >= 0)
      ::close(descriptor);
    return std::nullopt;
  }
  folder->holdDescriptor_ = descriptor;
  // mkdtemp's unique ending ("." and six characters) is kept.
  const fs::path madePath(folder->path_);
  const std::string ending = madePath.filename().string().substr(making.size() + 1);
  const std::string heldPath = (madePath.parent_path() / (std::string(namePrefix) + kHeldMark + ending)).string();
  if (::renameat2(AT_FDCWD, folder->path_.c_str(), AT_FDCWD, heldPath.c_str(), RENAME_NOREPLACE) != 0) {
    warningLog("cannot name the temporary folder " + heldPath + ": " + std::strerror(errno));
    return std::nullopt;
  }
  folder->path_ = heldPath;
  return folder;
}

int TemporaryFolder::removeAbandonedFolders(std::string_view namePrefix, const std::string& parent)
{
  const fs::path folder = parent.empty() ? systemTemporaryFolder() : fs::path(parent);
  const std::string heldPrefix = std::string(namePrefix) + kHeldMark;
  // Listed first, so that removing does not disturb the listing.
  std::vector<fs::path> candidates;
  std::error_code error;
  for (fs::directory_iterator it(folder, error), end; !error && it != end; it.increment(error)) {
    if (it->path().filename().string().starts_with(heldPrefix))
      candidates.push_back(it->path());
  }
  int removed = 0;
  for (const fs::path& candidate : candidates) {
    const int descriptor = openForHold(candidate.string());
    if (descriptor < 0)
      continue;
    struct stat info {};
    // Taking the lock answers whether its process is gone; kept until the
    // folder is removed, so that nobody takes it over meanwhile.
    if (::fstat(descriptor, &info) == 0 && info.st_uid == ::geteuid() && ::flock(descriptor, LOCK_EX | LOCK_NB) == 0) {
      std::error_code removeError;
      fs::remove_all(candidate, removeError);
      if (removeError)
        warningLog("cannot remove the abandoned folder " + candidate.string() + ": " + removeError.message());
      else
        ++removed;
    }
    ::close(descriptor);
  }
  return removed;
}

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
  releaseHold();
}

TemporaryFolder::TemporaryFolder(TemporaryFolder&& other) noexcept
    : path_(std::exchange(other.path_, {})), owner_(other.owner_),
      holdDescriptor_(std::exchange(other.holdDescriptor_, -1))
{
}

TemporaryFolder& TemporaryFolder::operator=(TemporaryFolder&& other) noexcept
{
  if (this != &other) {
    if (!path_.empty() && owner_ == getpid())
      remove();
    releaseHold();
    path_ = std::exchange(other.path_, {});
    owner_ = other.owner_;
    holdDescriptor_ = std::exchange(other.holdDescriptor_, -1);
  }
  return *this;
}

void TemporaryFolder::releaseHold()
{
  // Closing lets go of the lock only once every process sharing it has:
  // a forked child closing its copy leaves its parent's hold.
  if (holdDescriptor_ >= 0)
    ::close(holdDescriptor_);
  holdDescriptor_ = -1;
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
  releaseHold();
  return true;
}

std::optional<std::string> TemporaryFolder::processFolderPath()
{
  std::lock_guard lock(processFolderMutex());
  std::optional<TemporaryFolder>& folder = processFolder();
  if (!folder) {
    // Runs that were killed left theirs behind, conversion scratch and all.
    removeAbandonedFolders(kApplicationIdentifier);
    folder = createHeld(kApplicationIdentifier);
  }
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
