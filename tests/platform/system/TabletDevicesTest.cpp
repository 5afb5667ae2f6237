#include "platform/system/TabletDevices.h"

#include "platform/runtime/DebugLog.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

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
  fs::create_directories(folder / "usb1");    // a hub without a vendor file
  fs::create_directories(folder / "1-1:1.0");  // an interface of the first tablet
  fs::create_directories(folder / "1-6" / "idVendor");  // a vendor that cannot be read
  const bool logWasOn = platform::isDebugLogEnabled();
  platform::setDebugLogEnabled(true);
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::countTabletUSBDevices(folder.string()), 2);
  const std::string log = testing::internal::GetCapturedStderr();
  platform::setDebugLogEnabled(logWasOn);
  // Once, for the unreadable device only (EISDIR), never for the interface.
  EXPECT_EQ(log, "pellmark [debug] Unable to create a plug-in (00000015)\n");
  fs::remove_all(folder);
}

// Without a USB bus there is no list and nothing to report; a list that is
// there and cannot be read is reported.
TEST(TabletDevices, AnUnreadableListIsMinusOne)
{
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::countTabletUSBDevices("/nonexistent/usb/devices"), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  const fs::path notAFolder = fs::temp_directory_path() / ("pellmark-usb-" + std::to_string(::getpid()));
  std::ofstream(notAFolder) << "x";
  testing::internal::CaptureStderr();
  EXPECT_EQ(platform::countTabletUSBDevices(notAFolder.string()), -1);
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Can't create a USB Service iterator(00000014)\n");
  fs::remove(notAFolder);
}

}  // namespace
