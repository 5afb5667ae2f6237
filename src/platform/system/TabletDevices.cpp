#include "platform/system/TabletDevices.h"

#include "platform/runtime/DebugLog.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace platform {
namespace {

enum class VendorRead { Read, Absent, Unreadable };

// The vendor number a device folder names. Interfaces and other entries that
// are no device have no vendor file; a vendor file that cannot be read
// answers errno in `error`.
VendorRead readVendor(const std::filesystem::path& device, std::string& text, int& error)
{
  const std::filesystem::path file = device / "idVendor";
  std::error_code ignored;
  if (!std::filesystem::exists(file, ignored))
    return VendorRead::Absent;
  std::FILE* in = std::fopen(file.c_str(), "r");
  if (!in) {
    error = errno;
    return VendorRead::Unreadable;
  }
  char buffer[16] = {};
  errno = 0;
  const bool gotLine = std::fgets(buffer, sizeof buffer, in) != nullptr;
  const bool failed = std::ferror(in) != 0;
  error = errno;
  std::fclose(in);
  if (failed)
    return VendorRead::Unreadable;
  text = gotLine ? buffer : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  return VendorRead::Read;
}

// Four hex digits, as the kernel writes them.
bool parseVendor(const std::string& text, unsigned& vendor)
{
  if (text.size() != 4)
    return false;
  try {
    std::size_t used = 0;
    vendor = static_cast<unsigned>(std::stoul(text, &used, 16));
    return used == text.size();
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace

std::int64_t countTabletUSBDevices(const std::string& devicesFolder)
{
  std::error_code error;
  std::filesystem::directory_iterator devices(devicesFolder, error);
  if (error) {
    // A machine without a USB bus has no such folder: nothing went wrong.
    if (error != std::errc::no_such_file_or_directory)
      std::fprintf(stderr, "Can't create a USB Service iterator(%08x)\n", static_cast<unsigned>(error.value()));
    return -1;
  }
  std::int64_t count = 0;
  for (const auto& entry : devices) {
    std::string text;
    int readError = 0;
    switch (readVendor(entry.path(), text, readError)) {
    case VendorRead::Absent:
      break;
    case VendorRead::Unreadable:
      // A single device that cannot be asked is skipped.
      debugLogf("Unable to create a plug-in (%08x)", static_cast<unsigned>(readError));
      break;
    case VendorRead::Read:
      if (unsigned vendor = 0; parseVendor(text, vendor) && vendor == kTabletUSBVendor)
        ++count;
      break;
    }
  }
  return count;
}

}  // namespace platform
