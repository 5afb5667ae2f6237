/*
 * Lists the usable ICC profiles below the search folders and remembers what was learned of each
 * file between calls. list() takes the lock, walks the folders in order through profileFilesIn and
 * asks cachedFile about each path, which reads the file only when its size or modification time
 * differs from the remembered one. A new or changed file goes through readProfileFile, where the
 * header and tag table are checked before lcms2 opens it. The free helpers share no state; cache_
 * is used under mutex_.
 */
#include "platform/color/InstalledProfiles.h"

#include <lcms2.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <sstream>
#include <system_error>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr std::size_t kIccHeaderBytes = 128;
constexpr std::size_t kTagEntryBytes = 12;

// Each byte is widened before its shift, since a byte promoted to int and shifted by 24 could
// reach the sign bit. Bytes 00 00 02 0C give 524.
std::uint32_t readBigEndian32(const std::uint8_t* p)
{
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

// A variable that is set but empty counts as unset.
std::string environmentOr(const char* name, const std::string& fallback)
{
  const char* value = std::getenv(name);
  return value && *value ? std::string(value) : fallback;
}

bool hasProfileExtension(const fs::path& path)
{
  std::string ext = path.extension().string();
  std::ranges::transform(ext, ext.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".icc" || ext == ".icm";
}

struct FileCloser {
  void operator()(std::FILE* f) const { std::fclose(f); }
};
using FileHandle = std::unique_ptr<std::FILE, FileCloser>;

// The header and tag table must be whole and every tag must lie inside the
// declared size, and that inside the file: the engine would otherwise open a
// cut-off profile and read past its end later. Reads only the table itself.
bool headerAndTagTableAreWhole(std::FILE* file, std::uintmax_t fileSize, std::array<std::uint8_t, kIccHeaderBytes>& header)
{
  // The 4 extra bytes are the tag count after the header. The later reads continue from where this
  // one stops, so their order matters.
  if (fileSize < kIccHeaderBytes + 4 || std::fread(header.data(), 1, header.size(), file) != header.size())
    return false;
  if (readBigEndian32(header.data() + 36) != fourCharCode("acsp"))
    return false;
  const std::uintmax_t declared = readBigEndian32(header.data());
  if (declared < kIccHeaderBytes + 4 || declared > fileSize)
    return false;
  std::uint8_t countBytes[4];
  if (std::fread(countBytes, 1, 4, file) != 4)
    return false;
  const std::uintmax_t count = readBigEndian32(countBytes);
  // Dividing the room left bounds the count before the table is allocated. With 200 bytes
  // declared, 200 - 128 - 4 = 68 holds 5 entries of 12 bytes, so a count of 6 fails.
  if (count == 0 || count > (declared - kIccHeaderBytes - 4) / kTagEntryBytes)
    return false;
  std::vector<std::uint8_t> table(static_cast<std::size_t>(count) * kTagEntryBytes);
  if (std::fread(table.data(), 1, table.size(), file) != table.size())
    return false;
  for (std::size_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = table.data() + i * kTagEntryBytes;
    const std::uintmax_t offset = readBigEndian32(entry + 4);
    const std::uintmax_t size = readBigEndian32(entry + 8);
    // Testing the offset first keeps the subtraction from wrapping. With 1000 declared, offset 900
    // and size 100 just fit; size 101 fails.
    if (offset > declared || size > declared - offset)
      return false;
  }
  return true;
}

// Zero marks a space whose component count is not checked; readProfileFile lets such a profile
// through.
int expectedComponents(std::uint32_t space)
{
  switch (space) {
  case fourCharCode("GRAY"): return 1;
  case fourCharCode("RGB "): return 3;
  case fourCharCode("CMYK"): return 4;
  default: return 0;
  }
}

// The engine reads the header and the tag directory on opening, and the
// description tag alone when asked for it.
bool readProfileFile(const std::string& path, std::uintmax_t size, InstalledProfileInfo& info)
{
  FileHandle file(std::fopen(path.c_str(), "rb"));
  std::array<std::uint8_t, kIccHeaderBytes> header{};
  if (!file || !headerAndTagTableAreWhole(file.get(), size, header))
    return false;
  file.reset();

  cmsHPROFILE handle = cmsOpenProfileFromFile(path.c_str(), "r");
  if (!handle)
    return false;
  info.path = path;
  info.classType = readBigEndian32(header.data() + 12);
  info.spaceType = readBigEndian32(header.data() + 16);
  // A profile whose components do not match its declared model could
  // otherwise reinterpret colours of one model with a space of another.
  const int wanted = expectedComponents(info.spaceType);
  const bool componentsFit = wanted == 0 || int(cmsChannelsOf(cmsGetColorSpace(handle))) == wanted;
  char buffer[256] = {};
  if (cmsGetProfileInfoASCII(handle, cmsInfoDescription, "en", "US", buffer, sizeof buffer) > 0)
    info.description = buffer;
  cmsCloseProfile(handle);
  // info is already filled when this is false, so callers must go by the result.
  return componentsFit;
}

// The tick count is only compared for equality, so its epoch and unit do not matter. On failure ec
// is set and list() skips the file.
std::int64_t modificationStamp(const fs::directory_entry& entry, std::error_code& ec)
{
  return static_cast<std::int64_t>(entry.last_write_time(ec).time_since_epoch().count());
}

// The profile files of one folder and its sub-folders, two levels deep,
// sorted by path.
std::vector<fs::directory_entry> profileFilesIn(const std::string& folder)
{
  std::vector<fs::directory_entry> files;
  std::error_code ec;
  if (!fs::is_directory(folder, ec))
    return files;
  fs::recursive_directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
  for (fs::recursive_directory_iterator end; !ec && it != end; it.increment(ec)) {
    const fs::directory_entry& entry = *it;
    std::error_code statError;
    if (entry.is_directory(statError)) {
      // Entries directly in the folder have depth 0, so the file a/b/x.icc (depth 2) is found,
      // while the directory a/b/c (also depth 2) is not entered.
      if (it.depth() >= 2)
        it.disable_recursion_pending();
      continue;
    }
    if (entry.is_regular_file(statError) && hasProfileExtension(entry.path()))
      files.push_back(entry);
  }
  std::ranges::sort(files, {}, [](const fs::directory_entry& e) { return e.path().string(); });
  return files;
}

}  // namespace

InstalledProfiles& InstalledProfiles::shared()
{
  static auto* profiles = new InstalledProfiles;  // menus may ask while the process exits
  return *profiles;
}

std::vector<std::string> InstalledProfiles::searchFolders()
{
  const std::string home = environmentOr("HOME", "");
  std::vector<std::string> folders;
  const std::string dataHome = environmentOr("XDG_DATA_HOME", home.empty() ? "" : home + "/.local/share");
  // With neither XDG_DATA_HOME nor HOME set, the folder is left out instead of becoming "/icc".
  if (!dataHome.empty())
    folders.push_back(dataHome + "/icc");
  std::stringstream dataDirs(environmentOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share"));
  for (std::string dir; std::getline(dataDirs, dir, ':');) {
    if (!dir.empty())
      folders.push_back(dir + "/color/icc");
  }
  if (!home.empty())
    folders.push_back(home + "/.color/icc");
  return folders;
}

// The caller must hold mutex_. The reference points into a std::map, so it survives insertions of
// other paths but not the erasure of its own entry.
const InstalledProfiles::CachedFile& InstalledProfiles::cachedFile(const std::string& path, std::uintmax_t size,
                                                                   std::int64_t modified)
{
  auto found = cache_.find(path);
  if (found != cache_.end() && found->second.size == size && found->second.modified == modified)
    return found->second;
  CachedFile file{size, modified, false, {}};
  file.usable = readProfileFile(path, size, file.info);
  return cache_.insert_or_assign(path, std::move(file)).first->second;
}

std::vector<InstalledProfileInfo> InstalledProfiles::list()
{
  std::lock_guard lock(mutex_);
  std::vector<InstalledProfileInfo> profiles;
  std::set<std::string> seen;
  std::size_t filesConsidered = 0;
  for (const std::string& folder : searchFolders()) {
    for (const fs::directory_entry& entry : profileFilesIn(folder)) {
      std::error_code ec;
      const std::uintmax_t size = entry.file_size(ec);
      const std::int64_t modified = ec ? 0 : modificationStamp(entry, ec);
      // A path joins seen only after the other tests pass, so a file that cannot be examined or
      // has grown too large also loses its cache entry in the pruning below.
      if (ec || size > kMaxFileBytes || !seen.insert(entry.path().string()).second)
        continue;
      // Unusable files count towards the limit too. Returning here leaves cache_ unpruned, as seen
      // does not cover the files not reached.
      if (++filesConsidered > kMaxFiles)
        return profiles;
      const CachedFile& file = cachedFile(entry.path().string(), size, modified);
      if (file.usable)
        profiles.push_back(file.info);
    }
  }
  // Files that went away need not be remembered.
  std::erase_if(cache_, [&](const auto& entry) { return !seen.contains(entry.first); });
  return profiles;
}

}  // namespace platform
