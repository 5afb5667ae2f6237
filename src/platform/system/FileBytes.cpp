#include "platform/system/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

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

// A fresh file next to `path`, created with the usual permissions (the
// process umask applies) rather than mkstemp's owner-only ones.
int createTemporaryBeside(const std::string& path, std::string& temporaryPath)
{
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    char suffix[20];
    std::snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
    temporaryPath = folderOf(path) + "/." + fileNameOf(path) + ".tmp-" + suffix;
    int fd = ::open(temporaryPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST)
      return fd;
  }
  errno = EEXIST;
  return -1;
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

Result<void> writeFileAtomically(const std::string& path, std::span<const std::uint8_t> bytes)
{
  if (path.empty() || path.back() == '/')
    return failWith("cannot write", path, EISDIR);
  std::string temporaryPath;
  int fd = createTemporaryBeside(path, temporaryPath);
  if (fd < 0)
    return failWith("cannot create a temporary file for", path, errno);

  auto abandon = [&](const char* what) {
    int code = errno;
    ::close(fd);
    ::unlink(temporaryPath.c_str());
    return failWith(what, path, code);
  };
  struct stat old {};
  if (::stat(path.c_str(), &old) == 0 && ::fchmod(fd, old.st_mode & 07777) != 0)
    return abandon("cannot keep the permissions of");
  if (!writeAll(fd, bytes))
    return abandon("cannot write");
  if (::fsync(fd) != 0)
    return abandon("cannot flush");
  if (::close(fd) != 0) {
    int code = errno;
    ::unlink(temporaryPath.c_str());
    return failWith("cannot write", path, code);
  }
  if (::rename(temporaryPath.c_str(), path.c_str()) != 0) {
    int code = errno;
    ::unlink(temporaryPath.c_str());
    return failWith("cannot replace", path, code);
  }
  syncFolder(folderOf(path));
  return {};
}

Result<std::vector<std::uint8_t>> readFileBytes(const std::string& path, std::size_t maxBytes)
{
  std::vector<std::uint8_t> bytes;
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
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
