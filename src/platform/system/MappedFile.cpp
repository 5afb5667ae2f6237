#include "platform/system/MappedFile.h"

#include "platform/system/FileBytes.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <mutex>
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

// --- The SIGBUS guard ---------------------------------------------------------
// The mapped files in use, looked up by the signal handler: plain atomics,
// no locks, no allocation.
struct GuardedRange {
  std::atomic<bool> taken{false};
  std::atomic<std::uintptr_t> begin{0};
  std::atomic<std::uintptr_t> end{0};  // the mapping's end, a page boundary
  std::atomic<bool> cut{false};
};

constexpr int kGuardedRanges = 64;
GuardedRange guardedRanges[kGuardedRanges];
struct sigaction busActionBefore {};
std::uintptr_t guardPageSize = 4096;

// Hands the signal on as it would have been handled without the guard.
void passOnBusError(int signal, siginfo_t* info, void* context)
{
  if (busActionBefore.sa_flags & SA_SIGINFO) {
    busActionBefore.sa_sigaction(signal, info, context);
    return;
  }
  if (busActionBefore.sa_handler != SIG_DFL && busActionBefore.sa_handler != SIG_IGN) {
    busActionBefore.sa_handler(signal);
    return;
  }
  // The fault happens again on return and ends the process as it always did.
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  ::sigaction(signal, &byDefault, nullptr);
}

void onBusError(int signal, siginfo_t* info, void* context)
{
  const auto address = reinterpret_cast<std::uintptr_t>(info->si_addr);
  for (GuardedRange& range : guardedRanges) {
    const std::uintptr_t begin = range.begin.load(std::memory_order_acquire);
    const std::uintptr_t end = range.end.load(std::memory_order_acquire);
    if (begin == 0 || address < begin || address >= end)
      continue;
    // The file was cut short under the mapping: zeros stand in for what
    // is gone, from this page to the mapping's end, and the read goes on
    // to its end, where its reader learns that the bytes were lost.
    const std::uintptr_t page = address & ~(guardPageSize - 1);
    void* zeros = ::mmap(reinterpret_cast<void*>(page), end - page, PROT_READ,
                         MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED, -1, 0);
    if (zeros == MAP_FAILED)
      break;
    range.cut.store(true, std::memory_order_release);
    return;
  }
  passOnBusError(signal, info, context);
}

void installBusErrorGuard()
{
  static std::once_flag installed;
  std::call_once(installed, [] {
    guardPageSize = static_cast<std::uintptr_t>(::sysconf(_SC_PAGESIZE));
    struct sigaction guard {};
    guard.sa_sigaction = onBusError;
    guard.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&guard.sa_mask);
    ::sigaction(SIGBUS, &guard, &busActionBefore);
  });
}

// The guard's entry for a new mapping; -1 when every entry is in use.
int guardMapping(const void* start, std::size_t size)
{
  installBusErrorGuard();
  for (int slot = 0; slot < kGuardedRanges; ++slot) {
    GuardedRange& range = guardedRanges[slot];
    bool expected = false;
    if (!range.taken.compare_exchange_strong(expected, true))
      continue;
    const auto begin = reinterpret_cast<std::uintptr_t>(start);
    range.cut.store(false, std::memory_order_relaxed);
    range.end.store((begin + size + guardPageSize - 1) & ~(guardPageSize - 1), std::memory_order_release);
    range.begin.store(begin, std::memory_order_release);
    return slot;
  }
  return -1;
}

void releaseGuard(int slot)
{
  GuardedRange& range = guardedRanges[slot];
  range.begin.store(0, std::memory_order_release);
  range.end.store(0, std::memory_order_release);
  range.cut.store(false, std::memory_order_relaxed);
  range.taken.store(false, std::memory_order_release);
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
  // An unguarded mapping would die of a file cut short: read it instead.
  const int slot = start == MAP_FAILED ? -1 : guardMapping(start, size);
  if (start != MAP_FAILED && slot < 0) {
    ::munmap(start, size);
    start = MAP_FAILED;
  }
  if (start == MAP_FAILED) {
    Result<std::vector<std::uint8_t>> read = readFileBytes(path, maxBytes);
    if (!read)
      return read.failure();
    file.read_ = std::move(read).value();
    file.bytes_ = file.read_;
    return file;
  }
  file.mapped_ = true;
  file.guardSlot_ = slot;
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
  guardSlot_ = std::exchange(other.guardSlot_, -1);
  read_ = std::move(other.read_);
  bytes_ = mapped_ ? std::exchange(other.bytes_, {}) : std::span<const std::uint8_t>(read_);
  other.bytes_ = {};
  return *this;
}

MappedFile::~MappedFile() { release(); }

bool MappedFile::cutShort() const
{
  return guardSlot_ >= 0 && guardedRanges[guardSlot_].cut.load(std::memory_order_acquire);
}

void MappedFile::release()
{
  if (mapped_) {
    // Out of the guard first: the range may be mapped anew by anyone once
    // it is let go.
    if (guardSlot_ >= 0)
      releaseGuard(guardSlot_);
    ::munmap(const_cast<std::uint8_t*>(bytes_.data()), bytes_.size());
  }
  guardSlot_ = -1;
  mapped_ = false;
  bytes_ = {};
  read_.clear();
}

}  // namespace platform
