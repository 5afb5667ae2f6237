// The application's half of the settings hub: the active canvas, the tablet
// command, the importable file types.
#include "app/launch/PVApplicationDelegate.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"
#include "support/TestPaths.h"
#include "support/gui/GuiTestApplication.h"

#include <gtest/gtest.h>

#include <QAction>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

class FakeCanvas : public PVActiveCanvas {
public:
  explicit FakeCanvas(double magnification) : magnification_(magnification) {}
  PVGraphicsDocument* document() const override { return nullptr; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return registry; }
  std::shared_ptr<PVColorwayManager> colorwayManager() const override { return colorway; }
  double oneScreenPixel() const override { return 1 / magnification_; }
  double magnification() const override { return magnification_; }

  // Each canvas makes its own registry and colour manager, so comparing pointers shows which
  // canvas the delegate took its answer from.
  std::shared_ptr<PVObjectSerialNumRegistry> registry = std::make_shared<PVObjectSerialNumRegistry>();
  std::shared_ptr<PVColorwayManager> colorway = std::make_shared<PVColorwayManager>();

private:
  double magnification_;
};

// The delegate makes the palette bars from the program's interface files:
// the application and the resources come first.
struct ProgramResources {
  ProgramResources()
  {
    pellmark::testing::guiTestApplication();
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
  }
  ~ProgramResources() { platform::setResourceFolderOverride({}); }
};

class ApplicationDelegateTest : public ::testing::Test {
protected:
  void post(const char* name, const PVActiveCanvas* canvas) { center.post(name, canvas); }

  // Declaration order matters: the application and the resource folder have to be in place before
  // the delegate is made, and the defaults and the center it is given have to outlast it, as
  // destruction runs the other way.
  ProgramResources resources;
  platform::UserDefaults defaults{""};
  platform::NotificationCenter center;
  PVApplicationDelegate delegate{defaults, 1, center};
};

TEST_F(ApplicationDelegateTest, InstallsItselfAsTheSharedHubForItsLifetime)
{
  EXPECT_EQ(&PVSettingsHub::shared(), &delegate);
  {
    platform::UserDefaults otherDefaults{""};
    PVApplicationDelegate other(otherDefaults, 2, center);
    EXPECT_EQ(&PVSettingsHub::shared(), &other);
    EXPECT_EQ(other.pickHalfTrap(), 10);
  }
  EXPECT_NE(&PVSettingsHub::shared(), &delegate);  // the built-in hub again
  // A delegate that goes away does not hand the role back to the one before it, so the test
  // installs the fixture's delegate again for the rest of its life.
  PVSettingsHub::install(&delegate);
}

TEST_F(ApplicationDelegateTest, ActiveCanvasGivesItsRegistryColourTableAndScale)
{
  // With no active canvas the scale counts as 1. Dash and pixel are divided by the magnification,
  // so the canvas at 2 gives 10 / 2 = 5 and 1 / 2 = 0.5 below.
  EXPECT_DOUBLE_EQ(delegate.scaledHiliteDashLength(), 10);
  EXPECT_DOUBLE_EQ(delegate.currentMainViewPixelWidth(), 1);

  FakeCanvas canvas(2), other(4);
  post(kPVViewBecameActiveView, &canvas);
  EXPECT_EQ(delegate.currentMainView(), &canvas);
  EXPECT_EQ(delegate.currentSerialNumRegistry(), canvas.registry);
  EXPECT_EQ(delegate.currentColorwayManager(), canvas.colorway);
  EXPECT_DOUBLE_EQ(delegate.scaledHiliteDashLength(), 5);
  EXPECT_DOUBLE_EQ(delegate.currentMainViewPixelWidth(), 0.5);
  EXPECT_DOUBLE_EQ(PVSettingsHub::shared().scaledHiliteDashLength(), 5);

  // Any canvas resigning leaves none active.
  post(kPVViewResignedActiveView, &other);
  EXPECT_EQ(delegate.currentMainView(), nullptr);
  EXPECT_EQ(delegate.currentSerialNumRegistry(), nullptr);
  EXPECT_EQ(delegate.currentColorwayManager(), nullptr);
  EXPECT_DOUBLE_EQ(delegate.scaledHiliteDashLength(), 10);
}

// A folder laid out as the kernel lists USB devices.
class FakeUSBDevices {
public:
  // The process id in the name keeps test programs that run at the same time out of each other's
  // folders.
  FakeUSBDevices() : root_(fs::temp_directory_path() / ("pm-usb-" + std::to_string(::getpid())))
  {
    // Clears what an interrupted run with the same process id may have left, so a test lists just
    // the devices it adds.
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  ~FakeUSBDevices() { fs::remove_all(root_); }
  void add(const std::string& name, const std::string& vendor)
  {
    fs::create_directories(root_ / name);
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before the delegate reads it. The id is followed by a line break, which the reader has to
    // cope with.
    std::ofstream(root_ / name / "idVendor") << vendor << "\n";
  }
  std::string path() const { return root_.string(); }

private:
  fs::path root_;
};

class TabletCommandTest : public ApplicationDelegateTest {
protected:
  void SetUp() override
  {
    pellmark::testing::guiTestApplication();
    delegate.setUSBDevicesFolder(usb.path());
    // Joining message and info into one string lets a single comparison check both.
    delegate.setAlertPresenter([this](const std::string& message, const std::string& info) {
      alerts.push_back(message + " / " + info);
    });
    observer = center.addObserver(kPVTabletAndTrackballFlagChanged, &delegate,
                                  [this](const platform::Notification&) { ++notifications; });
  }

  FakeUSBDevices usb;
  platform::gui::MenuItem item{"Tablet and Trackball", "setTabletAndTrackball:"};
  std::vector<std::string> alerts;
  int notifications = 0;
  // Declared last, so it is destroyed before the counter its callback writes to.
  platform::ObserverToken observer;
};

TEST_F(TabletCommandTest, WithoutATabletAlertsAndStaysOff)
{
  // A device is present, but its vendor id is not the 056a that counts as a tablet in the next
  // test, so the refusal rests on the id and not on an empty list.
  usb.add("1-1", "046d");
  delegate.setTabletAndTrackball(item);
  EXPECT_FALSE(delegate.tabletAndTrackball());
  EXPECT_EQ(item.state(), platform::gui::MenuItemState::Off);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0], "No Tablet Detected! / Tablet and Trackball requires a Wacom tablet.");
  // The refused command notifies as well, so an observer cannot take the notification as proof
  // that the flag changed.
  EXPECT_EQ(notifications, 1);
}

TEST_F(TabletCommandTest, WithATabletSwitchesOnAndOffAlwaysWorks)
{
  usb.add("1-2", "056a");
  delegate.setTabletAndTrackball(item);
  EXPECT_TRUE(delegate.tabletAndTrackball());
  EXPECT_EQ(item.state(), platform::gui::MenuItemState::On);
  EXPECT_EQ(notifications, 1);

  fs::remove_all(usb.path());  // unplugged: switching off needs no tablet
  delegate.setTabletAndTrackball(item);
  EXPECT_FALSE(delegate.tabletAndTrackball());
  EXPECT_EQ(item.state(), platform::gui::MenuItemState::Off);
  EXPECT_EQ(notifications, 2);
  EXPECT_TRUE(alerts.empty());
}

TEST_F(TabletCommandTest, UnreadableDeviceListCountsAsNoTablet)
{
  // This folder does not exist, so listing it fails outright, unlike a list without a tablet; both
  // have to end in one alert and the flag off.
  delegate.setUSBDevicesFolder(usb.path() + "/missing");
  delegate.setTabletAndTrackball(item);
  EXPECT_FALSE(delegate.tabletAndTrackball());
  EXPECT_EQ(alerts.size(), 1u);
}

TEST_F(ApplicationDelegateTest, BitmapExtensionsLeaveOutPDFAndPostScript)
{
  // Held by reference, so that the address comparison further down can show that a second call
  // returns the same list.
  const auto& bitmaps = delegate.importableBitmapImageFileExtensions();
  for (const char* vector : {"pdf", "PDF", "eps", "EPS", "ps", "epsi", "'PDF '"})
    EXPECT_EQ(std::count(bitmaps.begin(), bitmaps.end(), vector), 0) << vector;
  // A count of exactly 1 catches a duplicate as well as a missing entry. Case matters in the
  // comparison, so png and PNG are separate entries.
  for (const char* bitmap : {"png", "PNG", "jpg", "JPEG", "tiff", "gif"})
    EXPECT_EQ(std::count(bitmaps.begin(), bitmaps.end(), bitmap), 1) << bitmap;
  EXPECT_EQ(&delegate.importableBitmapImageFileExtensions(), &bitmaps);  // made once

  auto all = PVApplicationDelegate::allImportableImageFileExtensions();
  for (const char* any : {"png", "PNG", "pdf", "PDF", "eps", "EPSF", "'EPSF'"})
    EXPECT_EQ(std::count(all.begin(), all.end(), any), 1) << any;

  // The import, below the application, asks the hub for the same lists.
  const PVSettingsHub& hub = delegate;
  EXPECT_EQ(hub.importableImageExtensions(), all);
  EXPECT_EQ(hub.importableBitmapExtensions(), bitmaps);
  EXPECT_EQ(hub.importablePDFExtensions(), PVApplicationDelegate::importablePDFFileExtensions());
  EXPECT_EQ(hub.importablePostScriptExtensions(), PVApplicationDelegate::importablePostScriptFileExtensions());
}

TEST(ApplicationResourcesTest, SystemBrushLibraryIsInTheResourceFolder)
{
  platform::setResourceFolderOverride((sourceFolder() / "resources").string());
  auto path = PVApplicationDelegate::systemBrushLibraryPath();
  // Lifted before the checks, because a failed ASSERT_TRUE leaves the test at once and would keep
  // the override in place for later tests.
  platform::setResourceFolderOverride({});
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(*path, (sourceFolder() / "resources" / "Pell Brushes").string());
}

}  // namespace
