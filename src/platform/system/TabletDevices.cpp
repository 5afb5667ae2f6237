#include "platform/system/TabletDevices.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <system_error>

namespace platform {
namespace {

// The vendor number a device folder names, or nothing.
bool readVendor(const std::filesystem::path& device, unsigned& vendor)
{
  std::ifstream in(device / "idVendor");
  std::string text;
  if (!(in >> text) || text.size() != 4)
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
    std::fprintf(stderr, "Can't create a USB Service iterator(%08x)\n", static_cast<unsigned>(error.value()));
    return -1;
  }
  std::int64_t count = 0;
  for (const auto& entry : devices) {
    unsigned vendor = 0;
    if (readVendor(entry.path(), vendor) && vendor == kTabletUSBVendor)
      ++count;
  }
  return count;
}

}  // namespace platform
