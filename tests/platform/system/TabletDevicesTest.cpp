#include "platform/system/TabletDevices.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

namespace fs = std::filesystem;

void addDevice(const fs::path& folder, const std::string& name, const std::string& vendor)
{
  fs::create_directories(folder / name);
  std::ofstream(folder / name / "idVendor") << vendor << "\n";
}

TEST(TabletDevices, CountsTheTabletMakersDevicesOnly)
{
  const fs::path folder = fs::path(::testing::TempDir()) / "usb-devices";
  fs::remove_all(folder);
  addDevice(folder, "1-1", "056a");   // a tablet
  addDevice(folder, "1-2", "056A");   // another
  addDevice(folder, "1-3", "046d");   // a keyboard
  addDevice(folder, "1-4", "56a");    // damaged: not four digits
  addDevice(folder, "1-5", "05zz");
  fs::create_directories(folder / "usb1");  // a hub without a vendor file
  EXPECT_EQ(platform::countTabletUSBDevices(folder.string()), 2);
  fs::remove_all(folder);
}

TEST(TabletDevices, AnUnreadableListIsMinusOne)
{
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::countTabletUSBDevices("/nonexistent/usb/devices"), -1);
  EXPECT_NE(testing::internal::GetCapturedStderr().find("USB"), std::string::npos);
}

}  // namespace
