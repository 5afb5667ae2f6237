/*
 * Fills menus through the two profile menu delegates and checks the titles, check marks, actions,
 * represented objects and enabled states that come out. The fixture points the home and XDG
 * variables at a temporary folder and writes small ICC profiles into its icc folder, so the
 * expected lists can be written out in full. Both delegates hold a callback returning the
 * fixture's canvas, and a test sets that canvas's document colour space or tool before it calls
 * menuNeedsUpdate.
 */
#include "io/PVAssignProfileMenuDelegate.h"
#include "io/PVMatchDocumentToProfileMenuDelegate.h"

#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVActiveToolEngine.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVObjectSerialNumRegistry.h"
#include "model/PVGraphicsDocument.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/system/TemporaryFolder.h"
#include "support/EnvironmentGuard.h"

#include <gtest/gtest.h>
#include <lcms2.h>

#include <any>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

// The tool number is a public field so that a test can set it directly; the brush and path answers
// stay false, which leaves that number as the one thing that varies.
class MenuToolEngine : public PVActiveToolEngine {
public:
  std::int64_t currentToolType() const override { return tool; }
  void setTool(std::int64_t type) override { tool = type; }
  bool currentToolIsBrushTool() const override { return false; }
  bool currentToolIsPathTool() const override { return false; }
  std::int64_t tool = 1;
};

class MenuCanvas : public PVActiveCanvas {
public:
  PVGraphicsDocument* document() const override { return &doc; }
  std::shared_ptr<PVObjectSerialNumRegistry> objectSerialNumRegistry() const override { return nullptr; }
  std::shared_ptr<PVColorwayManager> colorwayManager() const override { return nullptr; }
  double oneScreenPixel() const override { return 1; }
  double magnification() const override { return 1; }
  PVActiveToolEngine* activeToolEngine() const override { return &engine; }

  // Mutable because document() and activeToolEngine() are const but hand out pointers through
  // which the tests and delegates may change these objects.
  mutable PVGraphicsDocument doc;
  mutable MenuToolEngine engine;
};

// Takes over the handle: it is closed before the return, so the caller must not use or close it
// again. The description becomes the title the tests look for, and the device class decides
// whether a profile is offered.
std::vector<std::uint8_t> menuProfileBytes(cmsHPROFILE h, cmsProfileClassSignature deviceClass, const char* description)
{
  // Overrides the class the profile was created with. The display and the scanner start as the
  // same sRGB profile and differ in class and description alone.
  cmsSetDeviceClass(h, deviceClass);
  cmsMLU* mlu = cmsMLUalloc(nullptr, 1);
  cmsMLUsetASCII(mlu, "en", "US", description);
  cmsWriteTag(h, cmsSigProfileDescriptionTag, mlu);
  // cmsWriteTag keeps its own copy of the text, so this one can go before the profile is saved.
  cmsMLUfree(mlu);
  cmsUInt32Number size = 0;
  // With a null buffer the call reports the size needed; the second call then fills a vector of
  // exactly that size.
  cmsSaveProfileToMem(h, nullptr, &size);
  std::vector<std::uint8_t> out(size);
  cmsSaveProfileToMem(h, out.data(), &size);
  cmsCloseProfile(h);
  return out;
}

// Installed profiles: an RGB display, a CMYK printer and an RGB scanner.
class ProfileMenuDelegatesTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    folder_ = platform::TemporaryFolder::create("profile-menus");
    env_.set("HOME", folder_->path());
    env_.set("XDG_DATA_HOME", folder_->path());
    // Names a folder that is never created, which keeps the machine's system-wide profiles out of
    // the menus.
    env_.set("XDG_DATA_DIRS", folder_->path() + "/none");
    const auto cmyk = platform::ColorProfile::builtInCMYKData();
    // Kept in a member because tests use the same bytes again, as a document's colour space and as
    // a second installed file.
    printerBytes = menuProfileBytes(cmsOpenProfileFromMem(cmyk.data(), static_cast<cmsUInt32Number>(cmyk.size())),
                                    cmsSigOutputClass, "Menu CMYK Printer");
    install("display.icc", menuProfileBytes(cmsCreate_sRGBProfile(), cmsSigDisplayClass, "Menu RGB Display"));
    install("printer.icc", printerBytes);
    install("scanner.icc", menuProfileBytes(cmsCreate_sRGBProfile(), cmsSigInputClass, "Menu RGB Scanner"));
  }

  void install(const std::string& name, const std::vector<std::uint8_t>& bytes)
  {
    // Succeeds when the folder is already there, so install() can be called any number of times.
    std::filesystem::create_directories(folder_->path() + "/icc");
    // The stream is a temporary, closed at the end of this statement: the file is complete before
    // a delegate can read it.
    std::ofstream(folder_->path() + "/icc/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }

  // Separators become "-", so a whole menu, with its order and grouping, compares against one list
  // of strings.
  static std::vector<std::string> titles(const platform::gui::Menu& menu)
  {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < menu.numberOfItems(); ++i)
      out.push_back(menu.itemAt(i)->isSeparatorItem() ? "-" : menu.itemAt(i)->title());
    return out;
  }
  // Returns every checked title, so a comparison with a single name also fails when a second item
  // is checked.
  static std::vector<std::string> onTitles(const platform::gui::Menu& menu)
  {
    std::vector<std::string> out;
    for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
      if (menu.itemAt(i)->state() == platform::gui::MenuItemState::On)
        out.push_back(menu.itemAt(i)->title());
    }
    return out;
  }

  // Members are destroyed in reverse order: the delegates go before the canvas their callbacks
  // point to, and env_ goes before the folder its values name.
  std::optional<platform::TemporaryFolder> folder_;
  EnvironmentGuard env_;
  std::vector<std::uint8_t> printerBytes;
  MenuCanvas canvas;
  PVAssignProfileMenuDelegate assign{[this] { return &canvas; }};
  PVMatchDocumentToProfileMenuDelegate match{[this] { return &canvas; }};
};

}  // namespace

TEST_F(ProfileMenuDelegatesTest, AssignOffersTheDisplayAndOutputProfilesOfTheDocumentsModel)
{
  platform::gui::Menu menu;
  canvas.doc.setDocumentColorSpace(platform::ColorSpace::genericRGB());
  assign.menuNeedsUpdate(menu);
  // The scanner is RGB too but is missing here because of its input class, and the printer because
  // it is CMYK.
  EXPECT_EQ(titles(menu), (std::vector<std::string>{"Generic RGB Profile", "Menu RGB Display"}));
  EXPECT_EQ(onTitles(menu), std::vector<std::string>{"Generic RGB Profile"});
  EXPECT_EQ(menu.itemAt(1)->action(), "assignProfile:");
  EXPECT_EQ(std::any_cast<std::string>(menu.itemAt(1)->representedObject()), folder_->path() + "/icc/display.icc");

  // The document now has the very bytes of the installed printer profile, so the check mark
  // belongs to that item and not to the generic one. The same menu is filled again, which shows
  // that an update replaces the old items.
  canvas.doc.setDocumentColorSpace(platform::ColorSpace::fromICCProfileData(printerBytes));
  assign.menuNeedsUpdate(menu);
  EXPECT_EQ(titles(menu), (std::vector<std::string>{"Generic CMYK Profile", "Menu CMYK Printer"}));
  EXPECT_EQ(onTitles(menu), std::vector<std::string>{"Menu CMYK Printer"});
}

TEST_F(ProfileMenuDelegatesTest, MatchOffersRGBThenCMYKProfiles)
{
  platform::gui::Menu menu;
  canvas.doc.setDocumentColorSpace(platform::ColorSpace::genericCMYK());
  match.menuNeedsUpdate(menu);
  EXPECT_EQ(titles(menu), (std::vector<std::string>{"Generic RGB Profile", "Menu RGB Display", "-",
                                                    "Generic CMYK Profile", "Menu CMYK Printer"}));
  EXPECT_EQ(onTitles(menu), std::vector<std::string>{"Generic CMYK Profile"});
  EXPECT_EQ(menu.itemAt(0)->action(), "matchDocumentToProfile:");
}

// Two packages may install one profile under two names: the items tell
// them apart by file name, and each chooses its own file.
TEST_F(ProfileMenuDelegatesTest, ProfilesOfOneDescriptionAreToldApartByTheirFiles)
{
  install("printer-copy.icc", printerBytes);
  platform::gui::Menu menu;
  canvas.doc.setDocumentColorSpace(platform::ColorSpace::genericCMYK());
  for (platform::gui::MenuDelegate* delegate : {static_cast<platform::gui::MenuDelegate*>(&assign),
                                                static_cast<platform::gui::MenuDelegate*>(&match)}) {
    delegate->menuNeedsUpdate(menu);
    const std::vector<std::string> shown = titles(menu);
    // The assign menu holds just these three items, while the match menu puts two RGB items and a
    // separator before them; comparing the last three serves both.
    const std::vector<std::string> cmyk(shown.end() - 3, shown.end());
    EXPECT_EQ(cmyk, (std::vector<std::string>{"Generic CMYK Profile", "Menu CMYK Printer (printer-copy.icc)",
                                              "Menu CMYK Printer (printer.icc)"}));
    // Second from the end is the copy, whose represented object must be its own path although its
    // bytes equal the other file's.
    EXPECT_EQ(std::any_cast<std::string>(menu.itemAt(menu.numberOfItems() - 2)->representedObject()),
              folder_->path() + "/icc/printer-copy.icc");
  }
}

TEST_F(ProfileMenuDelegatesTest, ItemsAreDisabledOnlyWithTheTextOrGradientToolCurrent)
{
  struct Case {
    std::int64_t tool;
    bool enabled;
  };
  // Tools 21 and 34 must disable the items; 1 and 9 stand for the tools that leave them enabled.
  for (const Case c : {Case{1, true}, Case{21, false}, Case{34, false}, Case{9, true}}) {
    SCOPED_TRACE(c.tool);
    canvas.engine.tool = c.tool;
    for (platform::gui::MenuDelegate* delegate : {static_cast<platform::gui::MenuDelegate*>(&assign),
                                                  static_cast<platform::gui::MenuDelegate*>(&match)}) {
      platform::gui::Menu menu;
      delegate->menuNeedsUpdate(menu);
      // Without this an empty menu would pass, as the loop below would check nothing.
      ASSERT_GT(menu.numberOfItems(), 0u);
      for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
        if (!menu.itemAt(i)->isSeparatorItem()) {
          EXPECT_EQ(menu.itemAt(i)->isEnabled(), c.enabled) << menu.itemAt(i)->title();
        }
      }
    }
  }
}

TEST_F(ProfileMenuDelegatesTest, WithoutACanvasTheMenuStaysAsItWas)
{
  PVAssignProfileMenuDelegate noCanvas([] { return static_cast<const PVActiveCanvas*>(nullptr); });
  platform::gui::Menu menu;
  // Added beforehand so that a delegate that cleared the menu before asking for its canvas would
  // be caught.
  menu.addItem("Kept", "keep:");
  noCanvas.menuNeedsUpdate(menu);
  EXPECT_EQ(titles(menu), std::vector<std::string>{"Kept"});
}
