// The progress panel: its steps, its two modes and its place; and an
// accessory view whose interface file is missing.

#include "canvas/window/PVProgressAccessoryView.h"
#include "canvas/window/PVProgressPanel.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/controls/interface/InterfaceOwner.h"
#include "platform/gui/windows/PVBorderlessKeyWindow.h"
#include "platform/gui/controls/widgets/ProgressIndicator.h"
#include "platform/system/ResourceLocator.h"
#include "support/TestPaths.h"
#include "support/gui/GuiTestApplication.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Overrides the resource folder for the length of one test, so that interface files are found in
// the source tree. TearDown clears the override with an empty value, also after a test that has
// pointed it elsewhere itself.
class ProgressPanelTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // Qt needs its application object before the first widget is made.
    pellmark::testing::guiTestApplication();
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
  }
  void TearDown() override { platform::setResourceFolderOverride({}); }
};

TEST_F(ProgressPanelTest, DeterminateStepsFillTheBarAndIndeterminateIgnoresThem)
{
  PVProgressPanel panel;
  // Stops here on null, because the lines below go through the panel's views without checking.
  ASSERT_NE(panel.window(), nullptr);
  platform::gui::ProgressIndicator* bar = panel.progressView().progressIndicator();
  ASSERT_NE(bar, nullptr);

  panel.beginProgressPanelWithIncrement(0.25, "Reading", "design.pl2");
  EXPECT_EQ(panel.progressView().labelOneTextField()->text(), "Reading");
  EXPECT_EQ(panel.progressView().labelTwoTextField()->text(), "design.pl2");
  EXPECT_EQ(bar->doubleValue(), 0);
  // Four steps of 0.25 add up to exactly 1, a full bar.
  for (int i = 0; i < 4; ++i)
    panel.incrementProgressPanel();
  EXPECT_DOUBLE_EQ(bar->doubleValue(), 1);
  // A reset empties the bar and changes the step: one increment then gives 0.5, where counting on
  // from the full bar could not.
  panel.resetProgressPanelWithIncrement(0.5);
  panel.incrementProgressPanel();
  EXPECT_DOUBLE_EQ(bar->doubleValue(), 0.5);

  panel.beginIndeterminateProgressPanel("Exporting", "");
  EXPECT_TRUE(bar->isIndeterminate());
  EXPECT_TRUE(bar->isAnimating());
  // Compared with itself rather than with a number: what matters is that neither a step nor a
  // reset moves it in this mode.
  const double before = bar->doubleValue();
  panel.incrementProgressPanel();
  panel.resetProgressPanelWithIncrement(0.1);
  EXPECT_EQ(bar->doubleValue(), before);

  // Determinate again: the animation stops and steps count from empty.
  panel.beginProgressPanelWithIncrement(0.5, "Saving", "");
  EXPECT_FALSE(bar->isIndeterminate());
  EXPECT_FALSE(bar->isAnimating());
  // The bar last counted to 0.5, so a value carried over would show here as 1 instead of 0.5.
  panel.incrementProgressPanel();
  EXPECT_DOUBLE_EQ(bar->doubleValue(), 0.5);
  panel.endProgressPanel();
  EXPECT_FALSE(panel.window()->isVisible());
}

// The panel's bar fills; the wheels of interface files loaded after it
// still spin.
TEST_F(ProgressPanelTest, MakingAPanelLeavesOtherInterfaceFilesWheelsSpinning)
{
  PVProgressPanel panel;
  ASSERT_NE(panel.progressView().progressIndicator(), nullptr);
  EXPECT_FALSE(panel.progressView().progressIndicator()->isIndeterminate());

  QTemporaryDir folder;
  const QString file = folder.filePath("Wheel.ui");
  QFile out(file);
  ASSERT_TRUE(out.open(QIODevice::WriteOnly));
  // The wheel is given a geometry and nothing else, so the mode read at the end is the one it gets
  // by default.
  out.write(R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0"><widget class="View" name="top"><property name="geometry"><rect><x>0</x><y>0</y><width>40</width>
<height>40</height></rect></property><widget class="ProgressIndicator" name="wheel"><property name="geometry"><rect>
<x>4</x><y>4</y><width>16</width><height>16</height></rect></property></widget></widget></ui>)");
  // Closing writes out what QFile still buffers; the loader opens the file by its path and would
  // otherwise find it short or empty.
  out.close();
  platform::gui::InterfaceOwner owner;
  ASSERT_TRUE(platform::gui::InterfaceLoader::loadInterfaceFile(file.toStdString(), owner));
  platform::gui::ProgressIndicator* wheel = nullptr;
  // The wheel sits inside the outer view in the XML, yet is looked for in the owner's list of
  // top-level objects. If it is not listed there, the pointer stays null and the assertion below
  // ends the test.
  for (const auto& object : owner.topLevelObjects())
    if (auto* found = dynamic_cast<platform::gui::ProgressIndicator*>(object.get()))
      wheel = found;
  ASSERT_NE(wheel, nullptr);
  EXPECT_TRUE(wheel->isIndeterminate());
}

TEST_F(ProgressPanelTest, ShownBelowTheScreenCentreAboveDocuments)
{
  PVProgressPanel panel;
  ASSERT_NE(panel.window(), nullptr);
  panel.beginIndeterminateProgressPanel("Printing", "");
  EXPECT_TRUE(panel.window()->isVisible());
  const auto screen = platform::gui::DisplayScreen::mainScreen();
  ASSERT_TRUE(screen);
  const platform::Rect f = panel.window()->frame();
  EXPECT_NEAR(f.midX(), screen->visibleFrame().midX(), 1);
  // Subtracting the distance moves the panel down because y grows upwards here. The tolerance of 1
  // leaves room for rounding.
  EXPECT_NEAR(f.midY(), screen->visibleFrame().midY() - PVProgressPanel::kDistanceBelowCentre, 1);
  EXPECT_TRUE(panel.window()->surface()->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
  panel.endProgressPanel();
  EXPECT_FALSE(panel.progressView().progressIndicator()->isAnimating());
}

// An accessory whose class has no interface file.
class AccessoryWithoutFile : public PVAccessoryView {
public:
  // A failed load does not throw: the object is still built and reports itself valid, only with a
  // null view.
  AccessoryWithoutFile() { loadView("AccessoryWithoutFile"); }
};

TEST_F(ProgressPanelTest, AMissingInterfaceFileLeavesNoView)
{
  AccessoryWithoutFile accessory;
  EXPECT_EQ(accessory.getView(), nullptr);
  EXPECT_TRUE(accessory.isValid());
  // Must come before the panel is made, since the panel looks for its content in this folder while
  // it is constructed.
  platform::setResourceFolderOverride("/nonexistent");
  PVProgressPanel panel;  // without its content the panel shows nothing, and says nothing
  EXPECT_EQ(panel.window(), nullptr);
  // Nothing is checked after these calls; the test passes if each one copes with the null window
  // and returns.
  panel.beginProgressPanelWithIncrement(0.5, "a", "b");
  panel.incrementProgressPanel();
  panel.endProgressPanel();
}

}  // namespace
