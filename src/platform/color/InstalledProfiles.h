#pragma once
// The ICC profiles installed on this machine, found in the usual folders:
// $XDG_DATA_HOME/icc, then color/icc in each of $XDG_DATA_DIRS, then the
// legacy ~/.color/icc, each with its sub-folders two levels deep.
//
// Only the header and description of each file are read, and they are
// cached by path, size and modification time, so listing the folders again
// (each time a profile menu opens) reads only new or changed files. A file
// that is too large, cut off or that the colour engine cannot open is
// skipped, and remembered as such until it changes.

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace platform {

// What the listing knows of one installed profile.
struct InstalledProfileInfo {
  std::string path;
  std::uint32_t classType = 0;  // header bytes 12–15 ("mntr", "prtr", …)
  std::uint32_t spaceType = 0;  // header bytes 16–19 ("RGB ", "CMYK", …)
  std::string description;      // empty when the profile has none
};

// A four-character code as the ICC header stores it ("RGB " → 0x52474220).
constexpr std::uint32_t fourCharCode(const char (&code)[5])
{
  return (std::uint32_t(std::uint8_t(code[0])) << 24) | (std::uint32_t(std::uint8_t(code[1])) << 16) |
         (std::uint32_t(std::uint8_t(code[2])) << 8) | std::uint32_t(std::uint8_t(code[3]));
}

class InstalledProfiles {
public:
  static constexpr std::uintmax_t kMaxFileBytes = 64u * 1024 * 1024;
  static constexpr std::size_t kMaxFiles = 2000;

  // The process's listing, shared by every menu.
  static InstalledProfiles& shared();

  // The folders to look in, in order, from the environment as it is now.
  static std::vector<std::string> searchFolders();

  // Every usable profile in the search folders: folders in order, the files
  // of one folder sorted by path, each path once.
  std::vector<InstalledProfileInfo> list();

private:
  struct CachedFile {
    std::uintmax_t size = 0;
    std::int64_t modified = 0;
    bool usable = false;
    InstalledProfileInfo info;
  };

  const CachedFile& cachedFile(const std::string& path, std::uintmax_t size, std::int64_t modified);

  std::mutex mutex_;
  std::map<std::string, CachedFile> cache_;
};

}  // namespace platform
