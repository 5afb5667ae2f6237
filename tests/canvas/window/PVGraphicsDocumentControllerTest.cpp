// The document's window and what it owns: a new document's colour model,
// the window state a file brings back, the alerts an opened file may need,
// the change count, the layout, the stripe, the switches and commands and
// the file information.

#include "canvas/window/PVDocumentWindow.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "canvas/window/PVFileInfoController.h"
#include "canvas/window/PVNewDocumentInfoController.h"
#include "canvas/window/PVProgressAccessoryView.h"
#include "canvas/window/PVProgressPanel.h"
#include "canvas/window/PVWindowDelegate.h"
#include "platform/gui/windows/PVBorderlessKeyWindow.h"
#include "canvas/CanvasFixtures.h"
#include "graphics/fixtures/ListFixtures.h"
#include "graphics/fixtures/PathGraphicFixtures.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/paint/PVColorwayManager.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVDesignLayer.h"
#include "model/PVGrid.h"
#include "model/PVSelectionList.h"
#include "model/PVUndoer.h"
#include "platform/gui/menus/Menu.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/gui/windows/PVBorderlessKeyWindow.h"
#include "platform/gui/windows/WindowMenuBar.h"
#include "platform/gui/controls/widgets/ProgressIndicator.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/plist/PlistSerialization.h"
#include "platform/runtime/UndoManager.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"
#include "support/TestPaths.h"
#include "platform/gui/windows/Application.h"
#include "support/gui/GuiTestApplication.h"

#include "platform/gui/DialogScript.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

using pellmark::testing::DialogScript;
using platform::gui::ChangeKind;

// SetUp saves and removes these preferences and TearDown puts them back. A test that writes
// another key must add it here, or its value would reach the tests that follow.
constexpr const char* kKeysTouched[] = {"NewDocumentColorModelChoice", "NewDocumentColorModel", "Initial Window Size"};

// Answers the new-document panel: the model chosen in its pop-up, then OK.
void chooseColorModel(DialogScript& dialogs, const char* model, std::string* shownBefore = nullptr)
{
  // The answer runs later, when the panel comes up, and captures bare pointers. The model's name
  // and the string for the earlier choice must therefore outlive the panel.
  dialogs.then([model, shownBefore](QDialog& panel) {
    auto* popup = panel.findChild<QComboBox*>("colorModelPopup");
    auto* ok = panel.findChild<QPushButton*>("okButton");
    // A dialog without these widgets is rejected, so the test fails with a message and is not left
    // waiting for an answer.
    if (!popup || !ok) {
      ADD_FAILURE() << "not the new-document panel";
      panel.reject();
      return;
    }
    // The panel holds its whole content: a window of no size never maps.
    const QWidget* content = panel.findChild<QWidget*>("palettePanel");
    EXPECT_TRUE(content && !content->size().isEmpty() && panel.size() == content->size());
    if (shownBefore)
      *shownBefore = popup->currentText().toStdString();
    // The choice goes by the visible text; findText gives -1 if the pop-up has no such item, which
    // would leave it without a current one.
    const int item = popup->findText(model);
    popup->setCurrentIndex(item);
    // Qt sends activated only when a user picks an item, not for setCurrentIndex, so the signal is
    // sent by hand for anything that listens to it.
    Q_EMIT popup->activated(item);
    ok->click();
  });
}

// A resources folder of links to the program's, without the interface
// files named.
std::filesystem::path resourcesWithout(const QTemporaryDir& into, const std::set<std::string>& missing)
{
  const std::filesystem::path source = sourceFolder() / "resources";
  const std::filesystem::path root = into.path().toStdString();
  // Everything but the ui folder is linked whole. A link to that folder would show all its files,
  // so it is made anew and filled one link at a time.
  for (const auto& entry : std::filesystem::directory_iterator(source))
    if (entry.path().filename() != "ui")
      std::filesystem::create_symlink(entry.path(), root / entry.path().filename());
  std::filesystem::create_directory(root / "ui");
  for (const auto& entry : std::filesystem::directory_iterator(source / "ui"))
    if (!missing.count(entry.path().filename().string()))
      std::filesystem::create_symlink(entry.path(), root / "ui" / entry.path().filename());
  return root;
}

// A bar the window's host docks directly, 300 wide.
struct RowBar : PVDockableBar {
  explicit RowBar(platform::gui::Window& w) : w_(w) {}
  platform::gui::Window& barWindow() override { return w_; }
  // These fixed answers make the bar one that wants docking and is visible. The setters below do
  // nothing, so the bar itself keeps no record of where it was docked.
  bool shouldDock() const override { return true; }
  bool isVisible() const override { return true; }
  bool isDocked() const override { return false; }
  std::uint64_t dockingSidePreference() const override { return 0; }
  void setDockingSidePreference(std::uint64_t) override {}
  double minimumDockedWidth() const override { return 300; }
  platform::gui::Window* motherWindow() const override { return nullptr; }
  void setMotherWindow(platform::gui::Window*) override {}
  bool dock() override { return false; }
  void undockWhere(UndockPlace, platform::Point) override {}
  void setShouldDockDefault(bool) override {}
  // Not owned: the window has to outlive the bar. The tests declare the window first, so it is
  // destroyed last.
  platform::gui::Window& w_;
};

// Gives each test the program's own resources, a temporary folder and preferences without the
// touched keys, then restores the shared state. The helpers build new documents, open files and
// write files with chosen entries, so that a test deals with a controller whose window is already
// built.
class GraphicsDocumentControllerTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    // The application object has to exist before any widget is made, so this comes before the rest
    // of the setup.
    pellmark::testing::guiTestApplication();
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    for (const char* key : kKeysTouched) {
      // A key that was not set is saved as an empty optional, which lets TearDown remove it again
      // and not store some made-up value.
      saved_[key] = defaults.objectForKey(key);
      defaults.removeObjectForKey(key);
    }
  }
  void TearDown() override
  {
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    for (const auto& [key, value] : saved_) {
      if (value)
        defaults.setObject(key, *value);
      else
        defaults.removeObjectForKey(key);
    }
    platform::setResourceFolderOverride({});
    // The services are static and may hold lambdas that capture a test's local variables. Emptying
    // them keeps a later test from calling into objects that are gone.
    PVGraphicsDocumentController::services() = {};
  }

  // A new document with its window built.
  static std::unique_ptr<PVGraphicsDocumentController> newDocument()
  {
    // The window is built but not shown; tests that need it on screen order it front themselves.
    auto document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    EXPECT_NE(document->window(), nullptr);
    return document;
  }

  // An opened one; nothing when it refused to open.
  static std::unique_ptr<PVGraphicsDocumentController> open(const std::string& file,
                                                            const std::string& type = kPellmarkFileType)
  {
    auto document = std::make_unique<PVGraphicsDocumentController>();
    // Fonts count as missing by the start of their name alone, so the result does not depend on
    // what is installed. It has to be set before the file is read.
    document->graphicsDocument().setFontAvailability(
        [](const std::string& name) { return name.rfind("Missing", 0) != 0; });
    // A refusal, such as a cancelled alert, ends here before any window is built, and the caller
    // sees a null pointer.
    if (!document->readFromFile(file, type))
      return nullptr;
    document->makeWindowControllers();
    EXPECT_NE(document->window(), nullptr);
    return document;
  }

  std::string path(const std::string& name) const
  {
    // The name is taken relative to the temporary folder; nothing is created by asking for the
    // path.
    return folder.filePath(QString::fromStdString(name)).toStdString();
  }

  std::string fileWith(const std::string& name, const platform::PlistDictionary& changes)
  {
    PVGraphicsDocument document;
    // The base is what an empty document writes, so the file is complete and differs from a plain
    // one just in the given entries. A key that is already there is replaced.
    platform::PlistDictionary dict = *document.propertyListRepresentationOfType(kPellmarkFileType);
    for (const auto& [key, value] : changes)
      dict[key] = value;
    EXPECT_TRUE(platform::writeBinaryFile(path(name), platform::PlistValue(dict)));
    return path(name);
  }

  static platform::gui::SegmentedControl& stripe(PVGraphicsDocumentController& d)
  {
    return *d.bottomStripeSegmentedControl();
  }

  // The folder and whatever the test wrote into it are deleted along with the fixture.
  QTemporaryDir folder;
  // The earlier values of the touched preferences; an empty optional means that the key was not
  // set.
  std::map<std::string, std::optional<platform::UserDefaults::Value>> saved_;
};

TEST_F(GraphicsDocumentControllerTest, NewDocumentsTakeTheirColourModelFromThePreferences)
{
  struct Case {
    std::int64_t choice;
    const char* answer;  // for the panel of choice 3
    std::int64_t model;
    // An empty value means that the stored model must stay as it was.
    std::optional<std::int64_t> stored;
    const char* title;
  };
  const Case cases[] = {
      {0, nullptr, 0, 0, " - RGB"}, {1, nullptr, 1, 1, " - CMYK"}, {2, nullptr, 0, std::nullopt, " - RGB"},
      {3, "CMYK", 1, 1, " - CMYK"}, {3, "RGB", 0, 0, " - RGB"},
  };
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.choice);
    // 7 is a value no case expects to be stored, so both a write and the lack of one can be seen:
    // choice 1 must turn it into 1, choice 2 must leave 7.
    defaults.setInteger("NewDocumentColorModel", 7);  // what was there before
    defaults.setInteger("NewDocumentColorModelChoice", c.choice);
    // The script has to be in place before the document is made, because the panel comes up and
    // waits for its answer while newDocument runs.
    DialogScript dialogs;
    if (c.answer)
      chooseColorModel(dialogs, c.answer);
    auto document = newDocument();
    // The panel may appear for choice 3 alone; the other choices must settle the model without
    // asking.
    EXPECT_EQ(dialogs.shown.size(), c.answer ? 1u : 0u);
    EXPECT_EQ(document->graphicsDocument().documentColorModel(), c.model);
    EXPECT_EQ(defaults.integerForKey("NewDocumentColorModel"), c.stored.value_or(7));
    const std::string title = document->window()->title();
    // Just the ending is compared: for \" - CMYK\" these are the last 7 characters, whatever
    // stands before them.
    EXPECT_EQ(title.substr(title.size() - std::string(c.title).size()), c.title);
    EXPECT_TRUE(document->graphicsDocument().fileTitle.empty());
  }
}

TEST_F(GraphicsDocumentControllerTest, AFileBringsBackItsWindowStateWithRulersHidden)
{
  PVViewState state;
  state.snapToGrid = true;
  state.pageBoundsShown = true;
  // Rulers and a repeat type are put into the file on purpose, because the window is expected not
  // to bring them back.
  state.rulersShown = true;
  state.repeatType = 2;
  state.magnification = 2;
  state.originX = 40;
  state.originY = 30;
  // The view state goes under the key from which the saved document is read again further down.
  const std::string file = fileWith("state.pl2", {{"k072", state.propertyListRepresentation()}});

  auto document = open(file);
  ASSERT_TRUE(document);
  PVGraphicView& canvas = *document->mainView();
  EXPECT_TRUE(document->grid()->snapToGrid());
  EXPECT_TRUE(canvas.showPageBounds());
  EXPECT_FALSE(canvas.hasRulers());
  // The file said 2, so 0 shows that the repeat type is dropped on opening.
  EXPECT_EQ(canvas.currentInRepeatType(), 0);
  EXPECT_DOUBLE_EQ(canvas.magnification(), 2);
  // The stored origin comes back as the lower corner of the canvas's bounds, in model units, so
  // the magnification of 2 does not change it.
  EXPECT_NEAR(canvas.bounds().minX(), 40, 1e-9);
  EXPECT_NEAR(canvas.bounds().minY(), 30, 1e-9);
  EXPECT_TRUE(canvas.onScreen());
  // Once the window has taken the state over, the document no longer keeps it. Saving must then
  // ask the window and not repeat what the file held.
  EXPECT_FALSE(document->graphicsDocument().savedViewState());

  // Saved again, the state is what the window shows.
  const PVViewState again = PVViewState::fromPropertyList(
      *document->graphicsDocument().propertyListRepresentationOfType(kPellmarkFileType)->dictionary("k072"), 1,
      *std::make_unique<platform::ProblemReport>());
  EXPECT_TRUE(again.snapToGrid);
  // The opened file had the rulers on. Finding them off here proves that the state was taken from
  // the window and not copied through.
  EXPECT_FALSE(again.rulersShown);
  EXPECT_DOUBLE_EQ(again.magnification, 2);
}

TEST_F(GraphicsDocumentControllerTest, OpeningAlertsLetTheUserDecline)
{
  const std::string plain = fileWith("older.pl2", {});
  // The second name contains a format sequence, to make sure that names are put into the alert's
  // text as they are and not read as a format.
  const std::string fonts = fileWith("fonts.pl2", {{"k066", platform::PlistArray{"MissingOne", "Missing%@Two"}}});
  struct Case {
    const char* name;
    std::string file;
    const char* type;
    // The buttons to press, one for each alert, in the order in which the alerts come up.
    std::vector<const char*> answers;
    std::vector<std::string> titles;
    bool opens;
  };
  const Case cases[] = {
      {"an older file, cancelled", plain, kOlderPellmarkFileType, {"Cancel"}, {"Older File Version"}, false},
      {"an older file, accepted", plain, kOlderPellmarkFileType, {"OK"}, {"Older File Version"}, true},
      {"missing fonts, cancelled", fonts, kPellmarkFileType, {"Cancel"}, {"Missing Fonts"}, false},
      {"missing fonts, accepted", fonts, kPellmarkFileType, {"OK"}, {"Missing Fonts"}, true},
      {"an older file with missing fonts",
       fonts,
       kOlderPellmarkFileType,
       {"OK", "OK"},
       {"Older File Version", "Missing Fonts"},
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    DialogScript dialogs;
    for (const char* answer : c.answers)
      dialogs.click(answer);
    // The file type alone brings up the alert about older files, since the same file opens without
    // it under the current type. The fonts are asked about after that alert has been accepted.
    auto document = open(c.file, c.type);
    EXPECT_EQ(document != nullptr, c.opens);
    // This has to stop the test when it fails, because the loop below indexes the recorded dialogs
    // by the expected titles.
    ASSERT_EQ(dialogs.shown.size(), c.titles.size());
    for (std::size_t i = 0; i < c.titles.size(); ++i) {
      EXPECT_EQ(dialogs.shown[i][0], c.titles[i]);
      // A recorded dialog holds its title at 0, its text at 1 and its buttons from 2 on.
      EXPECT_EQ(dialogs.shown[i][2], "OK");
      EXPECT_EQ(dialogs.shown[i][3], "Cancel");
    }
    // Reading the last title needs a list that is not empty; each case above names at least one.
    if (c.titles.back() == "Missing Fonts") {
      EXPECT_EQ(dialogs.shown.back()[1], "The following font(s) are not available and will be substituted:\n"
                                         "\nMissingOne\nMissing%@Two"
                                         "\n\nTo include missing fonts,\nadd them to your Fonts folder,\n"
                                         "then quit and reopen Pell.\n\n");
    }
  }
}

TEST_F(GraphicsDocumentControllerTest, ChangeCountAndBrushSlots)
{
  PVGraphicsDocumentController document;
  // Amounts of zero or less must be ignored in both directions; otherwise taking away -3 would add
  // 3.
  document.decrementChangeCountBy(0);
  document.decrementChangeCountBy(-3);
  document.incrementChangeCountBy(-1);
  EXPECT_EQ(document.pvChangeCount(), 0);
  EXPECT_EQ(document.changeCount(), 0);

  // The first of the two changes is swallowed and the second counts, which gives 1 and not 2. The
  // skip is then used up.
  document.setSkipOneChangeCountIncrement();
  document.updateChangeCount(ChangeKind::Done);
  document.updateChangeCount(ChangeKind::Done);
  EXPECT_EQ(document.pvChangeCount(), 1);
  EXPECT_EQ(document.changeCount(), 1);
  // From 1, adding 2 gives 3, taking 1 away gives 2, and the redone change makes it 3 again.
  document.incrementChangeCountBy(2);
  document.decrementChangeCountBy(1);
  document.updateChangeCount(ChangeKind::Redone);
  EXPECT_EQ(document.pvChangeCount(), 3);
  document.updateChangeCount(ChangeKind::Cleared);
  // Clearing goes straight to 0 however many changes were counted, and the document is then no
  // longer edited.
  EXPECT_EQ(document.pvChangeCount(), 0);
  EXPECT_FALSE(document.isDocumentEdited());

  // The test compares this pointer and never uses a brush through it, so it points to an int. The
  // deleter casts back, so that what is freed has the type that was allocated.
  auto brush = std::shared_ptr<PVBrush>(reinterpret_cast<PVBrush*>(new int(0)),
                                        [](PVBrush* b) { delete reinterpret_cast<int*>(b); });
  // These indices lie just outside the slots, which run from 0 to 11. Setting them must change
  // nothing, as the loop over the slots then checks.
  for (std::int64_t index : {-1, 12})
    document.setBrushAtIndex(index, brush);
  for (std::size_t slot = 0; slot < PVGraphicsDocumentController::kNumBrushSlots; ++slot)
    EXPECT_EQ(document.getBrushAtIndex(static_cast<std::int64_t>(slot)), nullptr);
  EXPECT_EQ(document.getBrushAtIndex(12), nullptr);
  document.setBrushAtIndex(11, brush);
  EXPECT_EQ(document.getBrushAtIndex(11), brush);
  // The slots are the document's own list, so a brush set through the controller is found there
  // under the same index.
  EXPECT_EQ(document.graphicsDocument().documentBrushes()[11], brush);
}

TEST_F(GraphicsDocumentControllerTest, LayoutLeavesTheStripeAndTheBarRowsOutOfTheImageArea)
{
  // Where the interface file's window lies before it takes its size.
  auto unsized = newDocument();
  // This document is made before the size preference is set, so its frame is the one to compare
  // with.
  const platform::Rect fileFrame = unsized->window()->frame();

  platform::UserDefaults::standardUserDefaults().setString("Initial Window Size", "{800, 600}");
  auto document = newDocument();
  platform::gui::Window& window = *document->window();
  EXPECT_EQ(window.contentSize().width, 800);
  EXPECT_EQ(window.contentSize().height, 600);
  // The y axis points up here, so maxY is the top edge. The window takes its new size from its top
  // left corner, which stays where it was.
  EXPECT_EQ(window.frame().minX(), fileFrame.minX());
  EXPECT_EQ(window.frame().maxY(), fileFrame.maxY());
  EXPECT_TRUE(document->becameMainAtLeastOnce());

  const double stripe = document->bottomStripeThickness();
  EXPECT_GT(stripe, 0);
  // The stripe lies at the bottom, so the image area starts above it. With a stripe of 20 it would
  // be 580 high and start at y = 20.
  EXPECT_EQ(document->imageAreaView()->frame(), platform::Rect(0, stripe, 800, 600 - stripe));
  // The canvas is placed in the image area's own coordinates, so it starts at 0 and not at the
  // stripe's height.
  EXPECT_EQ(document->mainView()->frame(), platform::Rect(0, 0, 800, 600 - stripe));
  // On screen too: the content's drawing space follows its new size.
  const int imageHeight = static_cast<int>(600 - stripe);
  // Qt counts y downwards from the top of the parent, so the same area starts at 0 here and the
  // stripe lies below its end.
  EXPECT_EQ(document->imageAreaView()->geometry(), QRect(0, 0, 800, imageHeight));

  // Two docked bars that fit take one row off the image area's top.
  auto& center = platform::NotificationCenter::defaultCenter();
  int layouts = 0;
  auto token = center.addObserver(PVWindowCompletedLayout, static_cast<const platform::gui::Window*>(&window),
                                  [&](const platform::Notification&) { ++layouts; });
  platform::gui::PVBorderlessKeyWindow barWindow(platform::Rect(0, 0, 100, 32));
  RowBar bar(barWindow);
  // Docking by itself is not taken to lay anything out; the notification posted next asks for
  // that, and the count must then be exactly 1.
  ASSERT_TRUE(document->windowDelegate()->dockWindow(bar));
  center.post(PVWindowNeedsLayout, static_cast<const platform::gui::Window*>(&window));
  EXPECT_EQ(layouts, 1);
  // The row is 32 high, as the bar's window is. It comes off the top, so in coordinates that point
  // up the origin stays and the height shrinks.
  EXPECT_EQ(document->imageAreaView()->frame(), platform::Rect(0, stripe, 800, 600 - stripe - 32));
  EXPECT_EQ(document->imageAreaView()->geometry(), QRect(0, 32, 800, imageHeight - 32));
  // The bar's content lies in the row above the image area.
  EXPECT_EQ(barWindow.contentView()->geometry(), QRect(0, 0, 800, 32));
  // The bar and its window are local and are destroyed before the document, so the delegate has to
  // let go of them first.
  document->windowDelegate()->undockWindow(bar);
}

// The window's menu bar lies along the top of its content: the bar rows
// start under it, and the image area under them.
TEST_F(GraphicsDocumentControllerTest, TheBarRowsAndTheImageAreaLieUnderTheMenuBar)
{
  // A fixed size makes the expected geometry below plain sums.
  platform::UserDefaults::standardUserDefaults().setString("Initial Window Size", "{800, 600}");
  auto document = newDocument();
  platform::gui::Window& window = *document->window();
  platform::gui::Menu mainMenu("Main");
  mainMenu.addItem("File", "").setSubmenu(std::make_unique<platform::gui::Menu>("File"));
  platform::gui::WindowMenuBar::attach(window, mainMenu);
  const int menuBar = platform::gui::WindowMenuBar::height(window);
  // With a height of 0 the sums below would be those of a window without a menu bar and would
  // prove nothing about it.
  ASSERT_GT(menuBar, 0);

  platform::gui::PVBorderlessKeyWindow barWindow(platform::Rect(0, 0, 100, 32));
  RowBar bar(barWindow);
  ASSERT_TRUE(document->windowDelegate()->dockWindow(bar));
  platform::NotificationCenter::defaultCenter().post(PVWindowNeedsLayout,
                                                     static_cast<const platform::gui::Window*>(&window));
  const int stripe = static_cast<int>(document->bottomStripeThickness());
  EXPECT_EQ(barWindow.contentView()->geometry(), QRect(0, menuBar, 800, 32));
  // From the top come the menu bar, the row and the image area, with the stripe at the bottom.
  // With a menu bar of 25 and a stripe of 20, the area starts at 57 and is 523 high.
  EXPECT_EQ(document->imageAreaView()->geometry(), QRect(0, menuBar + 32, 800, 600 - stripe - 32 - menuBar));
  // The delegate must release the bar before this test's local objects go, the bar and its window
  // first.
  document->windowDelegate()->undockWindow(bar);
}

// A larger or smaller window shows more or less of the drawing; the drawing
// itself keeps its size on the screen.
TEST_F(GraphicsDocumentControllerTest, ResizingTheWindowKeepsTheMagnification)
{
  auto document = newDocument();
  platform::gui::Window& window = *document->window();
  PVGraphicView& canvas = *document->mainView();
  // The frame is measured in the window and the bounds in model units, so the quotient is the
  // scale on screen. Widening the frame alone would raise it; the bounds have to grow along.
  auto pointsPerUnit = [&] { return canvas.frame().width() / canvas.bounds().width(); };
  const double scale = pointsPerUnit();
  const double magnification = canvas.magnification();
  const platform::Point origin = canvas.bounds().origin;
  // One width is above and one below the 968 that the interface file gives, so the window is both
  // enlarged and reduced.
  for (const double width : {1200.0, 700.0}) {
    SCOPED_TRACE(width);
    // The frame is read anew in each pass, since the previous pass has changed it.
    const platform::Rect f = window.frame();
    window.setFrame(platform::Rect(f.minX(), f.minY(), width, f.height()));
    // A hidden window hears of no resize: it is laid out as a shown one is.
    platform::NotificationCenter::defaultCenter().post(PVWindowNeedsLayout,
                                                       static_cast<const platform::gui::Window*>(&window));
    // These two checks come first and stop the test: unless the canvas took the new width, an
    // unchanged scale would mean nothing.
    ASSERT_EQ(canvas.frame().width(), window.contentSize().width);
    ASSERT_NE(canvas.frame().width(), f.width());
    EXPECT_DOUBLE_EQ(pointsPerUnit(), scale);
    EXPECT_DOUBLE_EQ(canvas.magnification(), magnification);
    EXPECT_EQ(canvas.bounds().origin, origin);
  }
}

// The window is laid out once as it is built, before anything shows, and
// the image area is drawn when the window first shows; a later layout (a
// resize, bars docking) of the shown window draws it again at once. The
// design is drawn once for a showing, however many layouts it sets off.
TEST_F(GraphicsDocumentControllerTest, OnlyALaterLayoutRedisplaysTheImageArea)
{
  // Built by hand and not by newDocument, because the counting graphic has to be in the layer
  // before the window is built and laid out for the first time.
  auto document = std::make_unique<PVGraphicsDocumentController>();
  const auto probe = CountingGraphic::make(platform::Rect(10, 10, 40, 40));
  document->graphicsDocument().design().creationLayer()->addGraphic(probe);
  document->makeWindowControllers();
  platform::gui::Window* window = document->window();
  ASSERT_NE(window, nullptr);  // built on first request
  ASSERT_TRUE(document->becameMainAtLeastOnce());
  EXPECT_EQ(probe->draws, 0);

  document->layoutWindow();  // hidden: drawn when it shows
  EXPECT_EQ(probe->draws, 0);
  // Bringing the window to the front and then asking for pending drawing must together come to one
  // draw, although two layouts went before.
  window->makeKeyAndOrderFront();
  window->displayIfNeeded();
  EXPECT_EQ(probe->draws, 1);

  document->layoutWindow();
  // The count rises before displayIfNeeded is called, so the layout itself has drawn. The call
  // after it finds nothing left to do.
  EXPECT_EQ(probe->draws, 2);
  window->displayIfNeeded();
  EXPECT_EQ(probe->draws, 2);
  window->orderOut();
}

TEST_F(GraphicsDocumentControllerTest, ReadingAndSavingShowTheProgressPanel)
{
  // The file is written by a bare document without a controller, so no progress panel takes part
  // until the file is opened.
  PVGraphicsDocument written;
  for (int i = 0; i < 3; ++i)
    written.design().creationLayer()->addGraphic(
        PVPathGraphic::make(filledRect({10.0 * i, 0, 10, 10}, platform::Color::deviceRGB(1, 0, 0))));
  ASSERT_TRUE(written.writeToFile(path("three.pl2")));

  std::vector<const void*> shown;
  // No sender is named, since the panel's window does not exist yet. The shown windows are
  // collected and the panel's is picked out afterwards.
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      platform::gui::kWindowDidBecomeVisibleNotification, nullptr,
      [&](const platform::Notification& n) { shown.push_back(n.object); });
  auto document = open(path("three.pl2"));
  ASSERT_TRUE(document);
  PVProgressPanel& panel = document->progressPanel();
  ASSERT_NE(panel.window(), nullptr);
  // Senders are recorded as untyped addresses. The cast to the base class makes sure that the
  // address compared is that of the Window part, the type used for senders throughout these tests.
  const void* panelWindow = static_cast<const platform::gui::Window*>(panel.window());
  // Once shown, and hidden again by the time the file is open, as the check of isVisible below
  // confirms.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), panelWindow), 1);
  EXPECT_EQ(panel.progressView().labelOneTextField()->text(), "Reading File:");
  EXPECT_GT(panel.progressView().progressIndicator()->doubleValue(), 0.5) << "a step per graphic";
  EXPECT_FALSE(panel.window()->isVisible());

  bool saved = false;
  // The callback has to run before the call returns, because the result is read on the next line
  // without running an event loop.
  document->saveToFile(path("again.pl2"), kPellmarkFileType, [&](bool ok) { saved = ok; });
  EXPECT_TRUE(saved);
  // The list goes on from the reading, so 2 means that saving showed the same panel once more.
  EXPECT_EQ(std::count(shown.begin(), shown.end(), panelWindow), 2);
  EXPECT_EQ(panel.progressView().labelOneTextField()->text(), "Saving File:");
  EXPECT_FALSE(panel.window()->isVisible());
}

// Closing forgets the undo history, and a document whose window never
// showed stops counting as visible and ends its tool all the same.
TEST_F(GraphicsDocumentControllerTest, ClosingClearsTheUndoHistoryAndEndsTheTool)
{
  int toolEnds = 0;
  // The controller calls this service to end the tool; counting the calls shows that closing does
  // so exactly once, shown or not.
  PVGraphicsDocumentController::services().endTool = [&](PVCanvasToolEngine&) { ++toolEnds; };
  for (const bool shown : {true, false}) {
    SCOPED_TRACE(shown ? "a shown window" : "a window never shown");
    toolEnds = 0;
    // The number belongs to a hub shared by the whole process, so the test compares with the value
    // found here and not with 0.
    const std::int64_t visibleBefore = PVSettingsHub::shared().numVisibleDocuments();
    auto document = newDocument();
    // The document counts as visible as soon as its window is built, before it is shown. Closing
    // must therefore take it off the count in both cases.
    EXPECT_EQ(PVSettingsHub::shared().numVisibleDocuments(), visibleBefore + 1);
    if (shown)
      document->showWindows();
    platform::UndoManager& undo = document->undoManager();
    // Grouping by event is turned off so that the group can be opened and closed here by hand,
    // without depending on a turn of the event loop.
    undo.setGroupsByEvent(false);
    undo.beginUndoGrouping();
    // Both actions are empty: what matters is that there is an entry for closing to remove.
    document->undoer()->recordUndo([] {}, [] {});
    undo.endUndoGrouping();
    ASSERT_TRUE(undo.canUndo());

    document->close();
    EXPECT_FALSE(undo.canUndo());
    EXPECT_FALSE(document->window()->isVisible());
    EXPECT_EQ(toolEnds, 1);
    EXPECT_EQ(PVSettingsHub::shared().numVisibleDocuments(), visibleBefore);
  }
}

TEST_F(GraphicsDocumentControllerTest, ADamagedWindowSizeKeepsTheInterfaceFilesSize)
{
  // A value that is not a number, a negative one, text that is no size and one far beyond any
  // screen must all be turned down as a whole, the usable 600 in the first included.
  for (const char* damaged : {"{nan, 600}", "{-5, 10}", "garbage", "{1e300, 1e300}"}) {
    SCOPED_TRACE(damaged);
    platform::UserDefaults::standardUserDefaults().setString("Initial Window Size", damaged);
    auto document = newDocument();
    // 968 by 700 is the size in the interface file, so a change to the window there has to be
    // followed here.
    EXPECT_EQ(document->window()->contentSize().width, 968);
    EXPECT_EQ(document->window()->contentSize().height, 700);
  }
}

// The stand-ins for what the application plugs in: a tool engine with a
// text tool that may be editing, and the palettes' hidden state.
struct PluggedState {
  bool palettesHidden = false;
  bool constrained = false;
  bool editingText = false;
  bool textSelectionEmpty = true;
  // Title and tag of each item, in the order added.
  std::vector<std::pair<std::string, int>> colorwayMenu;

  void plugIn(bool withColorwayMenu)
  {
    // The lambdas keep a pointer to this object, so it has to outlive the documents that call
    // them. The tests declare it before the document for that reason.
    auto& s = PVGraphicsDocumentController::services();
    s.makeToolEngine = [] { return std::make_unique<pellmark::testing::FakeToolEngine>(); };
    s.palettesHidden = [this] { return palettesHidden; };
    s.constrainDrag = [this](const PVCanvasToolEngine&) { return constrained; };
    s.setConstrainDrag = [this](PVCanvasToolEngine&, bool on) { constrained = on; };
    s.editingText = [this](const PVCanvasToolEngine&) { return editingText; };
    s.textSelectionEmpty = [this](const PVCanvasToolEngine&) { return textSelectionEmpty; };
    if (withColorwayMenu) {
      s.addColorwayMenuItem = [this](const std::string& title, int tag) { colorwayMenu.emplace_back(title, tag); };
      s.removeColorwayMenuItem = [this](int tag) {
        // Items are found by their tag, not by title or position, so the tag given when adding
        // must be the one used for removing.
        std::erase_if(colorwayMenu, [tag](const auto& item) { return item.second == tag; });
      };
    }
  }
};

// A plain red square of 10 by 10 that can be locked or made a guideline; each call makes a new
// graphic, so the cases share none.
std::shared_ptr<PVPathGraphic> square(bool locked = false, bool guideline = false)
{
  auto graphic = PVPathGraphic::make(filledRect({0, 0, 10, 10}, platform::Color::deviceRGB(1, 0, 0)));
  graphic->setLocked(locked);
  graphic->setIsGuideline(guideline);
  return graphic;
}

void clickSegment(platform::gui::SegmentedControl& stripe, int segment)
{
  // The segments are reached as child buttons, which takes the order of the children to be that of
  // the segments.
  const auto buttons = stripe.findChildren<QToolButton*>();
  // A failed ASSERT leaves just this helper, not the test that called it. It keeps the index below
  // within the list.
  ASSERT_GT(buttons.size(), segment);
  buttons[segment]->click();
}

TEST_F(GraphicsDocumentControllerTest, AFileThatIsNoDocumentIsRefusedInWordsForAPerson)
{
  struct Case {
    const char* name;
    // A string and not a char pointer, because one case has a zero byte in the middle. Its length
    // of 9 is given by hand; without it the text would end after 3 characters.
    std::string bytes;
    const char* reason;
  };
  // The cases hold pointers into this string, so it has to be declared before them and live as
  // long.
  const std::string damaged = "The file is damaged or is not a Pellmark document.";
  const Case cases[] = {
      {"empty.pl2", "", "The file is empty."},
      {"nul.pl2", std::string("bad\0bytes", 9), damaged.c_str()},
      {"cut.pl2", "<?xml version=\"1.0\"?><plist><dict><key>a", damaged.c_str()},
      {"bplist.pl2", "bplist00\x01\x02", damaged.c_str()},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stream is a temporary and closes at the end of the statement, so the bytes are in the
    // file before it is read.
    std::ofstream(path(c.name), std::ios::binary) << c.bytes;
    PVGraphicsDocumentController document;
    const platform::Result<void> read = document.readFromFile(path(c.name), kPellmarkFileType);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), c.reason);
  }
  PVGraphicsDocumentController document;
  // Nothing was written under this name, so the failure comes from opening the file and not from
  // its content.
  const platform::Result<void> absent = document.readFromFile(path("absent.pl2"), kPellmarkFileType);
  ASSERT_FALSE(absent);
  EXPECT_NE(absent.error().find("absent.pl2"), std::string::npos) << "the system's reason stays";
}

TEST_F(GraphicsDocumentControllerTest, TheStripesTipsNameTheKeysOfTheMainMenusItems)
{
  PluggedState plugged;
  plugged.plugIn(false);
  platform::gui::Menu mainMenu("Main");
  auto edit = std::make_unique<platform::gui::Menu>("Edit");
  edit->addItem("Undo", "undo:", "z");
  edit->addItem("Redo", "redo:", "y");
  edit->addItem("Select All", "selectAll:", "a");
  // A capital letter as the key stands for Shift as well, which is why the tip for this item is
  // expected to read Ctrl+Shift+A.
  edit->addItem("Deselect All", "deselectAll:", "A");
  edit->addItem("Invert Selection", "invertSelection:");  // no key
  mainMenu.addItem("Edit", "").setSubmenu(std::move(edit));
  platform::gui::Application& app = *platform::gui::Application::shared();
  // The menu is installed just while the document is made. The tips checked afterwards still name
  // the keys, so they are put together when the window is built.
  app.setMainMenu(&mainMenu);
  auto document = newDocument();
  // The menu is a local object, so the application must not keep its pointer beyond this test.
  app.setMainMenu(nullptr);
  platform::gui::SegmentedControl& s = stripe(*document);
  const std::pair<int, const char*> tips[] = {
      {1, "Undo last change. ( Ctrl+Z )"},      {2, "Redo last change. ( Ctrl+Y )"},
      {5, "Select all objects. ( Ctrl+A )"},     {6, "Clear the selection. ( Ctrl+Shift+A )"},
      {7, "Invert the selection."},
  };
  // An item without a key, such as the one for segment 7, must give a tip without the part in
  // brackets.
  for (const auto& [segment, tip] : tips)
    EXPECT_EQ(s.toolTip(segment), tip) << segment;
  for (int i = 0; i < s.segmentCount(); ++i)
    for (const char* symbol : {"\u2318", "\u21e7", "\u232b"})
      EXPECT_EQ(s.toolTip(i).find(symbol), std::string::npos) << "another desktop's symbol in " << i;
}

TEST_F(GraphicsDocumentControllerTest, TheStripeFollowsSelectionTextToolPalettesAndUndo)
{
  PluggedState plugged;
  plugged.plugIn(false);
  auto document = newDocument();
  platform::gui::SegmentedControl& s = stripe(*document);
  // No main menu here: the commands' tips name no key.
  const char* toolTips[] = {"Hide / Unhide all palettes. ( Tab )", "Undo last change.",
                            "Redo last change.",                   "Constrain cursor or shape. ( Shift )",
                            "Add select mode. ( Shift )",          "Select all objects.",
                            "Clear the selection.",                "Invert the selection.",
                            "Delete Selected Objects. ( Delete )"};
  // This stops the test on another count, as the loop below reads nine tips.
  ASSERT_EQ(s.segmentCount(), 9);
  for (int i = 0; i < 9; ++i)
    EXPECT_EQ(s.toolTip(i), toolTips[i]) << i;

  PVSelectionList& selection = *document->selectionList();
  PVDesignLayer& layer = *document->graphicsDocument().design().creationLayer();
  struct Case {
    const char* name;
    std::vector<std::shared_ptr<PVPathGraphic>> selected;
    bool editingText;
    bool textSelectionEmpty;
    bool clearEnabled;
    bool deleteEnabled;
  };
  // Locked graphics can be deselected but not deleted, so one unlocked graphic is enough to enable
  // deleting. While text is edited, the selection within the text decides and selected graphics do
  // not count.
  const Case cases[] = {
      {"nothing selected", {}, false, true, false, false},
      {"only locked graphics", {square(true), square(true)}, false, true, true, false},
      {"one unlocked graphic", {square(true), square()}, false, true, true, true},
      {"text edited, nothing selected in it", {square()}, true, true, false, false},
      {"text edited with a selection", {}, true, false, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Graphics of earlier cases stay in the layer; emptying the selection is enough, because the
    // buttons depend on what is selected.
    selection.clearList();
    for (const auto& graphic : c.selected) {
      layer.addGraphic(graphic);
      selection.addGraphic(graphic);
    }
    plugged.editingText = c.editingText;
    plugged.textSelectionEmpty = c.textSelectionEmpty;
    // Changing the plugged-in flags tells nobody, so the buttons are brought up to date by this
    // call.
    document->validateBottomStripeButtons();
    EXPECT_EQ(s.isEnabled(6), c.clearEnabled);
    EXPECT_EQ(s.isEnabled(8), c.deleteEnabled);
    // Adding to the selection and inverting it concern graphics, so both are off for as long as
    // text is being edited.
    EXPECT_EQ(s.isEnabled(4), !c.editingText);
    EXPECT_EQ(s.isEnabled(7), !c.editingText);
  }

  auto& center = platform::NotificationCenter::defaultCenter();
  EXPECT_EQ(s.label(0), "Hide Palettes");
  plugged.palettesHidden = true;
  // The changed flag is read when this notification arrives, and the label turns from hiding to
  // showing.
  center.post("PVPalettesDidHideUnhide", nullptr);
  EXPECT_EQ(s.label(0), "Unhide Palettes");

  // Each click toggles: the first must switch the constraint on, the second off, in the tool and
  // in the segment alike.
  for (const bool on : {true, false}) {
    clickSegment(s, 3);
    EXPECT_EQ(plugged.constrained, on);
    EXPECT_EQ(s.isSelected(3), on);
  }

  platform::UndoManager& undo = document->undoManager();
  undo.setGroupsByEvent(false);
  // From here on nothing validates the stripe by hand, so the undo and redo segments have to
  // follow the undo manager by themselves.
  EXPECT_FALSE(s.isEnabled(1));
  undo.beginUndoGrouping();
  document->undoer()->recordUndo([] {}, [] {});
  undo.endUndoGrouping();
  EXPECT_TRUE(s.isEnabled(1));
  EXPECT_FALSE(s.isEnabled(2));
  // Undoing moves the one entry to the redo side, so the two segments swap their states.
  undo.undo();
  EXPECT_FALSE(s.isEnabled(1));
  EXPECT_TRUE(s.isEnabled(2));
}

TEST_F(GraphicsDocumentControllerTest, GuidelinesGridAndCreationLayerItems)
{
  auto document = newDocument();
  PVGraphicView& canvas = *document->mainView();
  PVSelectionList& selection = *document->selectionList();
  PVDesignLayer& layer = *document->graphicsDocument().design().creationLayer();
  // Both kinds are selected below, so that hiding the guidelines can be seen to drop one and keep
  // the other.
  const auto guideline = square(false, true);
  const auto plain = square();
  for (const auto& graphic : {guideline, plain}) {
    layer.addGraphic(graphic);
    selection.addGraphic(graphic);
  }
  auto title = [&](int tag) {
    // A fresh item with an empty title goes in each time, so the title returned is the one that
    // validation gave for the tag.
    platform::gui::MenuItem item("", "", "");
    item.setTag(tag);
    document->validateMenuItem(item);
    return item.title();
  };

  // Sets a known state first, because the command tested next switches to the opposite.
  document->documentShowGuidelines(true);
  EXPECT_EQ(title(kPVShowGuidelinesTag), "Hide Guidelines");
  document->showGuidelines(nullptr);
  EXPECT_FALSE(canvas.guidelinesVisible());
  EXPECT_EQ(selection.count(), 1);  // the guideline left the selection, the other stayed
  // The title names what the command would do next, not the present state, so it reads Show once
  // the guidelines are hidden.
  EXPECT_EQ(title(kPVShowGuidelinesTag), "Show Guidelines");

  EXPECT_EQ(title(kPVShowGridTag), "Show Grid");
  document->setShowGrid(nullptr);
  EXPECT_TRUE(document->grid()->drawUnder());
  EXPECT_EQ(title(kPVShowGridTag), "Hide Grid");

  struct Case {
    bool visible;
    bool locked;
    bool enabled;
  };
  // The items need a layer that is both visible and unlocked; taking away either condition alone
  // must disable them.
  for (const Case c : {Case{true, false, true}, Case{true, true, false}, Case{false, false, false}}) {
    layer.setVisible(c.visible);
    layer.setLocked(c.locked);
    // Two items with different tags stand for the same command, and both have to follow the layer.
    for (int tag : {kPVAddToCreationLayerTag, kPVAddToCreationLayerOtherTag}) {
      platform::gui::MenuItem item("", "", "");
      item.setTag(tag);
      EXPECT_EQ(document->validateMenuItem(item), c.enabled)
          << tag << " visible " << c.visible << " locked " << c.locked;
    }
  }
}

TEST_F(GraphicsDocumentControllerTest, NewColorwayIsOneUndoableStep)
{
  for (const bool withMenu : {true, false}) {
    SCOPED_TRACE(withMenu ? "with a colorway menu" : "without one");
    PluggedState plugged;
    plugged.plugIn(withMenu);
    auto document = newDocument();
    const auto table = document->graphicsDocument().design().colorwayManager();
    // With four colorways present the new one is the fifth, and its index, counted from 0, is 4.
    while (table->numColorways() < 4)
      table->addNewColorway();
    PVGraphicView& canvas = *document->mainView();
    canvas.setIsMaster(true);
    // The current colorway differs from the one to be added, so undoing can be seen to bring back
    // 1 as well as to remove the new one.
    canvas.setColorway(1);

    platform::UndoManager& undo = document->undoManager();
    undo.setGroupsByEvent(false);
    // One group is opened around the command, so whatever it records is undone together; the test
    // then checks that nothing is left to undo.
    undo.beginUndoGrouping();
    document->newColorway(nullptr);
    undo.endUndoGrouping();
    EXPECT_EQ(table->numColorways(), 5);
    EXPECT_EQ(canvas.currentColorway(), 4);
    EXPECT_EQ(undo.undoActionName(), "Add New Colorway");
    if (withMenu) {
      ASSERT_EQ(plugged.colorwayMenu.size(), 1u);
      // Titles count from 1 and indices from 0, so the colorway at index 4 is listed as number 5.
      EXPECT_EQ(plugged.colorwayMenu[0].first, " Colorway 5");
      EXPECT_EQ(plugged.colorwayMenu[0].second, 2004);
    }

    undo.undo();
    EXPECT_EQ(table->numColorways(), 4);
    EXPECT_EQ(canvas.currentColorway(), 1);
    EXPECT_TRUE(plugged.colorwayMenu.empty());
    EXPECT_FALSE(undo.canUndo());
    // Redoing has to restore both the table and the canvas's current colorway, not just one of
    // them.
    undo.redo();
    EXPECT_EQ(table->numColorways(), 5);
    EXPECT_EQ(canvas.currentColorway(), 4);
    canvas.setIsMaster(false);
  }
}

TEST_F(GraphicsDocumentControllerTest, FileInformationIsAnEditThatClosingOffersToSave)
{
  auto document = newDocument();
  document->window()->orderFront();
  PVGraphicsDocument& model = document->graphicsDocument();
  model.fileTitle = "Title";
  model.fileArtist = "Artist";

  DialogScript dialogs;
  // The first sheet is edited and then rejected, to show that its fields reach the document by
  // accepting alone.
  dialogs.then([](QDialog& sheet) {
    sheet.findChild<QLineEdit*>("titleTextField")->setText("Changed");
    sheet.reject();
  });
  document->showFileInfo(nullptr);
  // The sheet does not hold up showFileInfo, so the event loop has to run until the scripted
  // answer has been given.
  ASSERT_TRUE(DialogScript::runUntil([&] { return dialogs.finished(); }));
  // A little more time passes, so that a change arriving after the sheet has closed would still be
  // caught by the checks below.
  DialogScript::runFor(20);
  EXPECT_EQ(model.fileTitle, "Title");
  EXPECT_FALSE(document->isDocumentEdited());

  dialogs.then([](QDialog& sheet) {
    sheet.findChild<QLineEdit*>("titleTextField")->setText("New title");
    // The text looks like a format and must be stored letter for letter.
    sheet.findChild<QPlainTextEdit*>("commentsTextView")->setPlainText("%@ %s");
    sheet.accept();
  });
  document->showFileInfo(nullptr);
  // This waits for the document to change and not just for the sheet to close, since the values
  // are read right afterwards.
  ASSERT_TRUE(DialogScript::runUntil([&] { return model.fileTitle == "New title"; }));
  EXPECT_EQ(model.fileArtist, "Artist");
  EXPECT_EQ(model.fileComments, "%@ %s");
  EXPECT_TRUE(document->isDocumentEdited());
  // All changed fields together count as one edit. It marks the document as changed but leaves no
  // undo entry, as the next check shows.
  EXPECT_EQ(document->pvChangeCount(), 1);
  EXPECT_FALSE(document->undoManager().canUndo());

  // Closing now asks whether to save the edit.
  dialogs.click("Cancel");
  // Empty until the answer arrives, which keeps \"not asked yet\" apart from a refusal.
  std::optional<bool> mayClose;
  document->canClose([&](bool ok) { mayClose = ok; });
  ASSERT_TRUE(DialogScript::runUntil([&] { return mayClose.has_value(); }));
  EXPECT_FALSE(*mayClose);
  // The script has recorded every dialog of this test: the two sheets and now the alert, which is
  // therefore at index 2.
  ASSERT_EQ(dialogs.shown.size(), 3u);
  EXPECT_NE(dialogs.shown[2][0].find("Do you want to save the changes"), std::string::npos);
}

TEST_F(GraphicsDocumentControllerTest, TheNewDocumentPanelShowsTheStoredModelAndStoresTheChoice)
{
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  // Choice 3 is the one that brings up the panel; the stored 1 should make it start with CMYK.
  defaults.setInteger("NewDocumentColorModelChoice", 3);
  defaults.setInteger("NewDocumentColorModel", 1);
  DialogScript dialogs;
  std::string shown;
  chooseColorModel(dialogs, "RGB", &shown);
  auto document = newDocument();
  // The text was taken before the script changed the pop-up, so it shows where the panel started
  // and not what was chosen.
  EXPECT_EQ(shown, "CMYK");
  EXPECT_EQ(document->graphicsDocument().documentColorModel(), 0);
  EXPECT_EQ(defaults.integerForKey("NewDocumentColorModel"), 0);
}

TEST_F(GraphicsDocumentControllerTest, FileInformationTakesTheFieldBeingTypedAndShowsTheProfileOnly)
{
  auto document = newDocument();
  document->window()->orderFront();
  PVGraphicsDocument& model = document->graphicsDocument();
  model.fileTitle = "Title";

  DialogScript dialogs;
  dialogs.then([](QDialog& sheet) {
    auto* title = sheet.findChild<QLineEdit*>("titleTextField");
    const QWidget* content = sheet.findChild<QWidget*>("fileInfoPanel");
    EXPECT_TRUE(content && !content->size().isEmpty() && sheet.size() == content->size());
    EXPECT_TRUE(sheet.findChild<QLineEdit*>("colorProfileNameTextField")->isReadOnly());
    EXPECT_FALSE(sheet.findChild<QLineEdit*>("colorProfileNameTextField")->text().isEmpty());
    // The focus stays in the field until the end: a click made from code does not move it, so OK
    // must take over text whose editing was not finished by leaving the field.
    title->setFocus();
    QTest::keyClicks(title, " two");
    sheet.findChild<QPushButton*>("okButton")->click();
  });
  document->showFileInfo(nullptr);
  ASSERT_TRUE(DialogScript::runUntil([&] { return model.fileTitle != "Title"; }));
  EXPECT_EQ(model.fileTitle, "Title two");

  // Here each field is edited and the sheet is left by its Cancel button, the way a user would,
  // and not by rejecting the dialog from code.
  dialogs.then([](QDialog& sheet) {
    for (const char* field : {"titleTextField", "artistTextField", "copyrightTextField"})
      sheet.findChild<QLineEdit*>(field)->setText("edited");
    sheet.findChild<QPlainTextEdit*>("commentsTextView")->setPlainText("edited");
    sheet.findChild<QPushButton*>("cancelButton")->click();
  });
  document->showFileInfo(nullptr);
  ASSERT_TRUE(DialogScript::runUntil([&] { return dialogs.finished(); }));
  DialogScript::runFor(20);
  EXPECT_EQ(model.fileTitle, "Title two");
  // The artist and the comments were never set, so an empty text shows that nothing of the
  // cancelled sheet came through.
  EXPECT_EQ(model.fileArtist, "");
  EXPECT_EQ(model.fileComments, "");
}

TEST_F(GraphicsDocumentControllerTest, WithoutTheirInterfaceFilesNeitherPanelShowsAndNothingWaits)
{
  QTemporaryDir links;
  ASSERT_TRUE(links.isValid());
  const std::filesystem::path resources =
      resourcesWithout(links, {"PVFileInfoController.ui", "PVNewDocumentInfoController.ui"});
  platform::setResourceFolderOverride(resources.string());
  // The panel's controller is shared and may have been built by an earlier test. Releasing it
  // makes the next use load its interface file from the reduced folder.
  PVNewDocumentInfoController::releaseShared();
  platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
  // This choice would normally ask; without the panel the document has to fall back on the stored
  // model, here 1, and must not wait.
  defaults.setInteger("NewDocumentColorModelChoice", 3);
  defaults.setInteger("NewDocumentColorModel", 1);
  DialogScript dialogs;  // no answers: a panel that came up would be refused
  auto document = newDocument();
  EXPECT_EQ(document->graphicsDocument().documentColorModel(), 1) << "the stored model";

  document->window()->orderFront();
  document->graphicsDocument().fileTitle = "Title";
  document->showFileInfo(nullptr);
  // The event loop runs for a moment so that a sheet which opens late would still be recorded.
  DialogScript::runFor(20);
  EXPECT_TRUE(dialogs.shown.empty());
  EXPECT_EQ(document->graphicsDocument().fileTitle, "Title");
  // Released once more, so that a later test does not get a controller made without its interface
  // file.
  PVNewDocumentInfoController::releaseShared();
}

}  // namespace
