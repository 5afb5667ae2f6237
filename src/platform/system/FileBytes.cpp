#include "platform/system/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <random>
#include <sys/file.h>
#include <sys/stat.h>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

Failure failWith(const std::string& what, const std::string& path, int code)
{
  return Failure{what + " \"" + path + "\": " + std::strerror(code)};
}

std::string folderOf(const std::string& path)
{
  std::size_t slash = path.rfind('/');
  if (slash == std::string::npos)
    return ".";
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path)
{
  std::size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr std::string_view kTemporaryMark = ".tmp-";
constexpr std::size_t kTemporarySuffixDigits = 16;

// The name of a temporary file for `fileName` starts with this and ends in
// kTemporarySuffixDigits lowercase hex digits.
std::string temporaryNamePrefix(const std::string& fileName)
{
  return "." + fileName + std::string(kTemporaryMark);
}

bool isTemporaryNameOf(std::string_view name, const std::string& prefix)
{
  if (name.size() != prefix.size() + kTemporarySuffixDigits || name.substr(0, prefix.size()) != prefix)
    return false;
  for (char c : name.substr(prefix.size())) {
    if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
      return false;
  }
  return true;
}

// A fresh file next to `path`, created with the usual permissions (the
// process umask applies) rather than mkstemp's owner-only ones. It is
// locked while it is written: a lock outlives no process, so a file of this
// name that can be locked is one a killed write left behind.
int createTemporaryBeside(const std::string& path, std::string& temporaryPath)
{
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[kTemporarySuffixDigits + 4];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    temporaryPath = folderOf(path) + "/" + temporaryNamePrefix(fileNameOf(path)) + suffix;
    int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0) {
      ::flock(fd, LOCK_EX | LOCK_NB);  // fresh: nobody else can hold it
      return fd;
    }
    if (errno != EEXIST)
      return fd;
  }
  errno = EEXIST;
  return -1;
}

// Removes `name` in the open folder when it is a regular file of ours that
// no write holds; true when it was removed.
bool removeIfStale(int folderFd, const char* name)
{
  const int fd = ::openat(folderFd, name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0)
    return false;
  struct stat opened {};
  bool stale = ::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && opened.st_uid == ::geteuid() &&
               ::flock(fd, LOCK_EX | LOCK_NB) == 0;
  // The name must still lead to the file that was checked.
  struct stat named {};
  stale = stale && ::fstatat(folderFd, name, &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == opened.st_dev &&
          named.st_ino == opened.st_ino;
  const bool removed = stale && ::unlinkat(folderFd, name, 0) == 0;
  ::close(fd);
  return removed;
}

bool writeAll(int fd, std::span<const std::uint8_t> bytes)
{
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t written = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (written < 0) {
      if (errno == EINTR)
        continue;
      return false;
    }
    done += static_cast<std::size_t>(written);
  }
  return true;
}

// Makes the rename itself durable; failure here does not undo the save.
void syncFolder(const std::string& folder)
{
  int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd >= 0) {
    ::fsync(fd);
    ::close(fd);
  }
}

}  // namespace

int removeStaleTemporaryFiles(const std::string& path)
{
  if (path.empty() || path.back() == '/')
    return 0;
  const std::string prefix = temporaryNamePrefix(fileNameOf(path));
  const int folderFd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0)
    return 0;
  DIR* folder = ::fdopendir(::dup(folderFd));
  if (!folder) {
    ::close(folderFd);
    return 0;
  }
  // Names first, so that removing does not disturb the listing.
  std::vector<std::string> candidates;
  while (const dirent* entry = ::readdir(folder)) {
    if (isTemporaryNameOf(entry->d_name, prefix))
      candidates.emplace_back(entry->d_name);
  }
  ::closedir(folder);
  int removed = 0;
  for (const std::string& name : candidates)
    removed += removeIfStale(folderFd, name.c_str()) ? 1 : 0;
  ::close(folderFd);
  return removed;
}

Result<void> writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
  return writeFileAtomically(path, [bytes](const ByteSink& sink) -> Result<void> {
    if (!sink(bytes))
      return Failure{"cannot write"};
    return {};
  });
}

Result<void> writeFileAtomically(const std::string& path, const std::function<Result<void>(const ByteSink&)>& produce)
{
  if (path.empty() || path.back() == '/')
    return failWith("cannot write", path, EISDIR);
  removeStaleTemporaryFiles(path);
  std::string temporaryPath;
  int fd = createTemporaryBeside(path, temporaryPath);
  if (fd < 0)
    return failWith("cannot create a temporary file for", path, errno);

  auto abandon = [&](const char* what, int code) {
    ::close(fd);
    ::unlink(temporaryPath.c_str());
    return failWith(what, path, code);
  };
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
    return abandon("cannot keep the permissions of", errno);
  int writeError = 0;
  const ByteSink sink = [&](std::span<const std::uint8_t> piece) {
    if (writeError == 0 && !writeAll(fd, piece))
      writeError = errno;
    return writeError == 0;
  };
  Result<void> produced = produce(sink);
  if (writeError != 0)
    return abandon("cannot write", writeError);
  if (!produced) {
    ::close(fd);
    ::unlink(temporaryPath.c_str());
    return produced;
  }
  if (::fsync(fd) != 0)
    return abandon("cannot flush", errno);
  // The descriptor holds the file's lock: it stays open until the file has
  // its final name, so that no other save takes it for a killed one's. The
  // flush above has reported any error writing the data.
  if (::rename(temporaryPath.c_str(), path.c_str()) != 0)
    return abandon("cannot replace", errno);
  ::close(fd);
  syncFolder(folderOf(path));
  return {};
}

Result<int> createTemporaryFileBeside(const std::string& path, std::string& temporaryPath)
{
  if (path.empty() || path.back() == '/')
    return failWith("cannot write", path, EISDIR);
  removeStaleTemporaryFiles(path);
  const int fd = createTemporaryBeside(path, temporaryPath);
  if (fd < 0)
    return failWith("cannot create a temporary file for", path, errno);
  return fd;
}

Result<void> commitTemporaryFile(int fd, const std::string& temporaryPath, const std::string& path)
{
  if (::fsync(fd) != 0 || ::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    const int code = errno;
    discardTemporaryFile(fd, temporaryPath);
    return failWith("cannot write", path, code);
  }
  ::close(fd);
  syncFolder(folderOf(path));
  return {};
}

void discardTemporaryFile(int fd, const std::string& temporaryPath)
{
  ::close(fd);
  ::unlink(temporaryPath.c_str());
}

Result<std::vector<std::uint8_t>> readFileBytes(const std::string& path, std::size_t maxBytes)
{
  std::vector<std::uint8_t> bytes;
  // Without O_NONBLOCK opening a FIFO waits for a writer that may never
  // come; with it the open returns at once and the check below refuses it.
  // Regular files read as they always do.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0)
    return failWith("cannot open", path, errno);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    int code = errno;
    ::close(fd);
    return failWith("cannot read", path, code);
  }
  if (!S_ISREG(info.st_mode)) {
    ::close(fd);
    return Failure{"cannot read \"" + path + "\": not a regular file"};
  }
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes) {
    ::close(fd);
    return failWith("cannot read", path, EFBIG);
  }
  bytes.resize(static_cast<std::size_t>(info.st_size));
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t got = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (got < 0 && errno == EINTR)
      continue;
    if (got <= 0) {
      int code = got < 0 ? errno : EIO;  // the file shrank while being read
      ::close(fd);
      return failWith("cannot read", path, code);
    }
    done += static_cast<std::size_t>(got);
  }
  ::close(fd);
  return bytes;
}

}  // namespace platform
