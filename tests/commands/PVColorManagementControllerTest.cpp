// The colour-management panel: its pop-ups show and write the three
// colour-matching settings, and what is chosen is what the next import or
// match reads.
#include "io/color/PVColorManagementController.h"

#include "graphics/services/PVSettingsHub.h"
#include "io/color/PVDocumentColorMatching.h"
#include "platform/gui/windows/Window.h"
#include "platform/images/Bitmap.h"
#include "platform/images/Image.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"
#include "platform/system/UserDefaults.h"
#include "support/TestPaths.h"
#include "support/gui/GuiTestApplication.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <QComboBox>
#include <QTest>

#include <fstream>
#include <optional>
#include <string>

namespace {

// Cleared before and after each case, because the standard defaults belong to the whole process. A
// key that a new case writes has to be added here, or it leaks into the next one.
constexpr const char* kColorManagementKeys[] = {"ColorMatchRenderingIntent", "ShouldMatchImages",
                                                "DefaultGrayProfile"};

// A grey display profile in a file of its own, installed nowhere.
std::string writeGrayDisplayProfile(const std::string& path)
{
  cmsToneCurve* gamma = cmsBuildGamma(nullptr, 2.2);
  cmsHPROFILE h = cmsCreateGrayProfile(cmsD50_xyY(), gamma);
  // lcms2 copies the curve into the profile, as it does the description below, so both are freed
  // before the profile is saved.
  cmsFreeToneCurve(gamma);
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", "Test Gray Display");
  cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
  cmsMLUfree(mlu);
  cmsSaveProfileToFile(h, path.c_str());
  cmsCloseProfile(h);
  return path;
}

// Works on the one shared panel, which outlives a case, so the cases are kept apart by clearing
// the stored settings and hiding the panel, not by building a new one.
class ColorManagementPanelTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    pellmark::testing::guiTestApplication();
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    forgetSettings();
  }
  void TearDown() override
  {
    // Asks exists() first, since panel() would otherwise create the panel just to hide it.
    if (PVColorManagementController::exists() && panel().colorManagementPanel())
      panel().colorManagementPanel()->orderOut();
    forgetSettings();
    platform::setResourceFolderOverride({});
  }
  static void forgetSettings()
  {
    for (const char* key : kColorManagementKeys)
      defaults().removeObjectForKey(key);
  }
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
  // Calling this also reloads the pop-ups from the stored settings, so a case that writes a key
  // directly calls it again before reading them.
  static PVColorManagementController& panel() { return PVColorManagementController::sharedPalette(); }
  // A person picks the item at `key` (Home: the first, End: the last, Down: the next).
  static void press(QComboBox* popUp, Qt::Key key) { QTest::keyClick(popUp, key); }
};

}  // namespace

TEST_F(ColorManagementPanelTest, ShowsTheStoredSettingsEachTimeItIsShown)
{
  PVColorManagementController& shown = panel();
  ASSERT_NE(shown.colorManagementPanel(), nullptr);
  EXPECT_TRUE(PVColorManagementController::exists());
  EXPECT_TRUE(shown.colorManagementPanel()->isVisible());
  EXPECT_EQ(shown.colorManagementPanel()->title(), "Color Management");
  // The registered defaults: perceptual, never, the generic grey.
  EXPECT_EQ(shown.renderingIntentPopup()->currentText(), "Perceptual");
  EXPECT_EQ(shown.matchImagesPopup()->currentText(), "Never");
  EXPECT_EQ(shown.grayProfilePopup()->currentText(), "Generic Gray Profile");

  struct Case {
    std::int64_t intent, match;
    const char* intentTitle;
    const char* matchTitle;
  };
  // Numbers no item holds: an intent shows none, and a match setting shows
  // what it does (any other number matches always).
  for (const Case& c : {Case{1, 2, "Absolute Colorimetric", "Ask"}, Case{2, 3, "Relative Colorimetric", "Always"},
                        Case{4, 1, "Saturation", "Never"}, Case{9, 0, "", "Always"}}) {
    SCOPED_TRACE(c.intent);
    defaults().setInteger("ColorMatchRenderingIntent", c.intent);
    defaults().setInteger("ShouldMatchImages", c.match);
    // Called for its effect: it brings the pop-ups up to date with the two numbers just stored.
    // For the first row, 1 and 2 become Absolute Colorimetric and Ask.
    panel();
    EXPECT_EQ(shown.renderingIntentPopup()->currentText(), c.intentTitle);
    EXPECT_EQ(shown.matchImagesPopup()->currentText(), c.matchTitle);
  }
  EXPECT_EQ(&panel(), &shown) << "one shared panel";
}

TEST_F(ColorManagementPanelTest, ChoicesWriteTheirKeysAndTheNextImportUsesThem)
{
  QComboBox* intents = panel().renderingIntentPopup();
  ASSERT_NE(intents, nullptr);
  // A key press goes through the combo box's own handling and emits activated, which
  // setCurrentIndex would not. The last item is Absolute Colorimetric, stored as 1: the stored
  // numbers do not follow the item order.
  press(intents, Qt::Key_End);
  EXPECT_EQ(defaults().integerForKey("ColorMatchRenderingIntent"), 1);
  EXPECT_EQ(PVSettingsHub::shared().renderingIntent(), 1);
  // Home goes to Perceptual and Down to the item after it, Relative Colorimetric, stored as 2. The
  // hub has to give the new number straight away, without being told to reload.
  press(intents, Qt::Key_Home);
  press(intents, Qt::Key_Down);
  EXPECT_EQ(PVSettingsHub::shared().renderingIntent(), 2);

  // An RGB picture placed in a CMYK document: kept, then matched.
  std::optional<platform::Bitmap> bitmap = platform::Bitmap::create(2, 2, platform::ColorSpace::genericRGB(), false);
  ASSERT_TRUE(bitmap);
  const platform::Image picture = platform::Image::withBitmap(std::move(*bitmap));
  const platform::ColorSpacePtr cmyk = platform::ColorSpace::genericCMYK();
  // Never is both the first item and the registered default, so Home holds the starting state and
  // End, which stores 3, makes the change. The same picture and target space are passed both
  // times; what differs is the setting, which must therefore be read at each call.
  QComboBox* matching = panel().matchImagesPopup();
  press(matching, Qt::Key_Home);
  EXPECT_EQ(defaults().integerForKey("ShouldMatchImages"), 1);
  EXPECT_EQ(PVDocumentColorMatching::matchedImageForImage(picture, cmyk).firstBitmap()->colorSpaceModel(),
            platform::ColorSpaceModel::RGB);
  press(matching, Qt::Key_End);
  EXPECT_EQ(defaults().integerForKey("ShouldMatchImages"), 3);
  EXPECT_EQ(PVDocumentColorMatching::matchedImageForImage(picture, cmyk).firstBitmap()->colorSpaceModel(),
            platform::ColorSpaceModel::CMYK);
}

TEST_F(ColorManagementPanelTest, TheGrayProfileChosenIsTheDefaultGrayProfile)
{
  std::optional<platform::TemporaryFolder> folder = platform::TemporaryFolder::create("gray-profiles");
  ASSERT_TRUE(folder);
  // The setting stores a path and not the profile itself, so folder has to stay in scope while the
  // panel and the default grey read the file.
  const std::string gray = writeGrayDisplayProfile(folder->path() + "/gray.icc");
  // A profile chosen before, though not installed, is offered as chosen.
  defaults().setString("DefaultGrayProfile", gray);
  QComboBox* grays = panel().grayProfilePopup();
  ASSERT_NE(grays, nullptr);
  EXPECT_EQ(grays->currentText(), "Test Gray Display");
  EXPECT_EQ(grays->itemText(0), "Generic Gray Profile");

  press(grays, Qt::Key_Home);
  EXPECT_EQ(platform::Profile::profileDefaultGray()->description(), "Generic Gray Profile");
  EXPECT_EQ(defaults().stringForKey("DefaultGrayProfile"), platform::Profile::profileGenericGray()->path());
  // The uninstalled profile stays on offer, as the last item, after the generic one has been
  // chosen, so the person can return to it.
  press(grays, Qt::Key_End);
  EXPECT_EQ(defaults().stringForKey("DefaultGrayProfile"), gray);
  EXPECT_EQ(platform::Profile::profileDefaultGray()->path(), gray);
}
