// The About panel: loaded from its interface file, dismissed by a click,
// windowless without the file.
#include "app/launch/PVAboutPanel.h"

#include "platform/gui/windows/PVClickDismissBorderlessWindow.h"
#include "platform/system/ResourceLocator.h"
#include "support/TestPaths.h"
#include "support/gui/GuiTestApplication.h"
#include "support/gui/WindowDriver.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class AboutPanelTest : public ::testing::Test {
protected:
  void SetUp() override { pellmark::testing::guiTestApplication(); }
  void TearDown() override { platform::setResourceFolderOverride({}); }
};

TEST_F(AboutPanelTest, ShowsTheVersionLineOverTheArtworkAndAClickDismissesIt)
{
  platform::setResourceFolderOverride((sourceFolder() / "resources").string());
  PVAboutPanel about;
  ASSERT_NE(about.panel(), nullptr);
  ASSERT_NE(about.versionTextField(), nullptr);
  EXPECT_EQ(about.versionTextField()->text().toStdString(), "Pellmark 1.4.1");
  // The version line is the topmost child, so it draws over the artwork.
  auto siblings = about.versionTextField()->parentWidget()->children();
  EXPECT_EQ(siblings.last(), about.versionTextField());

  about.orderFront();
  EXPECT_TRUE(about.panel()->isVisible());
  EXPECT_TRUE(about.panel()->canBecomeKeyWindow());
  platform::gui::Event click;
  click.type = platform::gui::EventType::LeftMouseDown;
  about.panel()->mouseDown(click);
  EXPECT_FALSE(about.panel()->isVisible());
  about.orderOut();  // the splash timer's close after a click does nothing more
  EXPECT_FALSE(about.panel()->isVisible());
}

// As the window system delivers them: a press on the version line or the
// artwork, and Escape, each take the panel away.
TEST_F(AboutPanelTest, APressOnItsTextOrArtworkAndEscapeDismissIt)
{
  platform::setResourceFolderOverride((sourceFolder() / "resources").string());
  PVAboutPanel about;
  ASSERT_NE(about.panel(), nullptr);
  const QLabel& version = *about.versionTextField();
  const QPointF onVersion = version.mapTo(about.panel()->surface(), version.rect().center());
  const QPointF onArtwork(4, 4);
  for (const QPointF& at : {onVersion, onArtwork}) {
    about.orderFront();
    pellmark::testing::WindowDriver::showAndWait(*about.panel());
    pellmark::testing::WindowDriver(*about.panel()).pressAtQt(at);
    EXPECT_FALSE(about.panel()->isVisible()) << at.x() << ", " << at.y();
  }
  about.orderFront();
  about.panel()->makeKeyWindow();
  pellmark::testing::WindowDriver(*about.panel()).type(Qt::Key_Escape, {}, QStringLiteral("\x1b"));
  EXPECT_FALSE(about.panel()->isVisible());
}

TEST_F(AboutPanelTest, WithoutItsInterfaceFileThePanelHasNoWindow)
{
  auto empty = std::filesystem::temp_directory_path() / ("pm-about-" + std::to_string(::getpid()));
  std::filesystem::create_directories(empty / "ui");
  platform::setResourceFolderOverride(empty.string());
  PVAboutPanel about;
  EXPECT_EQ(about.panel(), nullptr);
  about.orderFront();  // does nothing, and nothing breaks
  about.orderOut();
  std::filesystem::remove_all(empty);
}

}  // namespace
