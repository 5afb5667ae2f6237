#pragma once
// How many pen tablets are plugged in, for the tablet-and-trackball mode
// that only makes sense with one: the USB devices of the one tablet maker
// the program knows (vendor 0x056A), as the kernel lists them.

#include <cstdint>
#include <string>

namespace platform {

inline constexpr unsigned kTabletUSBVendor = 0x056A;

// The devices in `devicesFolder` (one folder per device holding an
// "idVendor" file of four hex digits) made by the tablet maker; −1, with a
// line on standard error, when the folder cannot be listed. Entries without
// a vendor file (interfaces, hubs' ports) are no devices; a device whose
// vendor file cannot be read is skipped with a line in the debug log.
std::int64_t countTabletUSBDevices(const std::string& devicesFolder = "/sys/bus/usb/devices");

}  // namespace platform
