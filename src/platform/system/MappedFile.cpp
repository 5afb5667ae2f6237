#include "platform/system/MappedFile.h"

#include "platform/system/FileBytes.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>
#include <utility>

namespace platform {
namespace {

Failure failWith(const std::string& what, const std::string& path, int code)
{
  return Failure{what + " \"" + path + "\": " + std::strerror(code)};
}

// Closes the descriptor when the file has been mapped or refused.
class Descriptor {
public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor()
  {
    if (fd_ >= 0)
      ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

private:
  int fd_;
};

// Whether the file lies on a local disk's file system. A mapped file's read
// error arrives as a signal that ends the program, not as an error to
// report: a file on a network share or on a stick that may be pulled out is
// read instead.
bool onLocalDisk(int fd)
{
  constexpr unsigned long kZfsMagic = 0x2fc12fc1;
  struct statfs fileSystem {};
  if (::fstatfs(fd, &fileSystem) != 0)
    return false;
  switch (static_cast<unsigned long>(fileSystem.f_type)) {
  case EXT4_SUPER_MAGIC:
  case XFS_SUPER_MAGIC:
  case BTRFS_SUPER_MAGIC:
  case F2FS_SUPER_MAGIC:
  case TMPFS_MAGIC:
  case OVERLAYFS_SUPER_MAGIC:
  case kZfsMagic:
    return true;
  default:
    return false;
  }
}

}  // namespace

Result<MappedFile> MappedFile::open(const std::string& path, std::size_t maxBytes)
{
  const Descriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0)
    return failWith("cannot open", path, errno);
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0)
    return failWith("cannot read", path, errno);
  if (!S_ISREG(info.st_mode))
    return Failure{"cannot read \"" + path + "\": not a regular file"};
  if (static_cast<std::uint64_t>(info.st_size) > maxBytes)
    return failWith("cannot read", path, EFBIG);

  MappedFile file;
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size == 0)
    return file;
  void* start = onLocalDisk(fd.get()) ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd.get(), 0) : MAP_FAILED;
  if (start == MAP_FAILED) {
    Result<std::vector<std::uint8_t>> read = readFileBytes(path, maxBytes);
    if (!read)
      return read.failure();
    file.read_ = std::move(read).value();
    file.bytes_ = file.read_;
    return file;
  }
  file.mapped_ = true;
  file.bytes_ = std::span(static_cast<const std::uint8_t*>(start), size);
  return file;
}

MappedFile::MappedFile(MappedFile&& other) noexcept { *this = std::move(other); }

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept
{
  if (this == &other)
    return *this;
  release();
  mapped_ = std::exchange(other.mapped_, false);
  read_ = std::move(other.read_);
  bytes_ = mapped_ ? std::exchange(other.bytes_, {}) : std::span<const std::uint8_t>(read_);
  other.bytes_ = {};
  return *this;
}

MappedFile::~MappedFile() { release(); }

void MappedFile::release()
{
  if (mapped_)
    ::munmap(const_cast<std::uint8_t*>(bytes_.data()), bytes_.size());
  mapped_ = false;
  bytes_ = {};
  read_.clear();
}

}  // namespace platform
