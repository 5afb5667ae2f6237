// Brush libraries on a fixture tree: which folders are libraries and which
// files are brushes, the user list making "My Brushes", names that cannot
// become files, the libraries the program ships, and deleting brushes (system ones refused, user ones to the
// trash, a refusing trash reported with the brush kept).

#include "app/palettes/brushes/BrushLibraryFixture.h"
#include "app/palettes/brushes/PVAcceptsBrushDragTableView.h"
#include "app/palettes/brushes/PVBrushLibrariesController.h"
#include "app/palettes/brushes/PVBrushLibrary.h"
#include "app/palettes/brushes/PVListOfBrushLibraries.h"
#include "app/palettes/brushes/PVSaveNewBrushController.h"
#include "canvas/engine/PVToolRegistry.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "graphics/brushes/BrushKeys.h"
#include "model/PVGraphicsDocument.h"
#include "platform/gui/DialogScript.h"
#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/gui/windows/Cursor.h"
#include "platform/plist/PlistSerialization.h"
#include "platform/system/Compression.h"
#include "platform/system/LimitedChildProcess.h"
#include "support/gui/ScriptedDrag.h"
#include "support/gui/WindowDriver.h"
#include "tools/BrushTools.h"
#include "tools/PVPlaybackStrokeImageGenerator.h"

#include <QAbstractButton>
#include <QMimeData>

#include <algorithm>
#include <map>

namespace pellmark::testing {
namespace {

namespace fs = std::filesystem;
using platform::Point;

std::vector<std::string> namesIn(const PVBrushLibrary& library)
{
  std::vector<std::string> names;
  for (std::size_t i = 0; i < library.count(); ++i)
    names.push_back(library.objectValue(2, i).toString().toStdString());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(BrushLibraryTest, OnlyPblFoldersAreLibrariesSystemOnesFirst)
{
  makeFixtureTree();
  PVListOfBrushLibraries list;
  list.loadListOfBrushLibraries();

  EXPECT_EQ(list.brushLibraryArray(),
            (std::vector<std::string>{systemLibrary("A"), userLibrary("My Brushes")}));
  EXPECT_EQ(list.objectValue(1, 1), "My Brushes");
  EXPECT_EQ(list.objectValue(0, 1), "");
  EXPECT_EQ(list.indexForLibraryName(userLibrary("My Brushes")), 1);
  EXPECT_EQ(list.indexForLibraryName(userLibrary("A")), -1) << "whole paths are compared";
}

TEST_F(BrushLibraryTest, ALibraryHoldsOnlyItsOwnSoundBrushFiles)
{
  makeFixtureTree();
  PVBrushLibrary library;
  library.loadBrushLibraryFromDirectory(systemLibrary("A.pbl"));

  ASSERT_EQ(namesIn(library), (std::vector<std::string>{"one", "two"}))
      << "no sub-folder, text file, truncated file or link out of the folder";
  for (std::size_t i = 0; i < library.count(); ++i) {
    const std::string name = library.objectValue(2, i).toString().toStdString();
    EXPECT_EQ(library.brushAtIndex(i)->supportingFile(), systemLibrary("A.pbl/" + name + ".pbr"));
    EXPECT_FALSE(library.objectValue(0, i).value<QImage>().isNull()) << "a thumbnail";
  }
}

TEST_F(BrushLibraryTest, TheUserListMakesMyBrushesOnlyWhenThereIsNoLibrary)
{
  int made = 0;
  PVListOfUserBrushLibraries list([&] { ++made; });
  list.loadListOfBrushLibraries();
  EXPECT_EQ(list.brushLibraryArray(), std::vector<std::string>{userLibrary("My Brushes")});
  EXPECT_TRUE(fs::is_directory(userFolder / "My Brushes.pbl"));
  EXPECT_EQ(made, 1);

  fs::create_directory(userFolder / "Inks.pbl");
  list.loadListOfBrushLibraries();
  EXPECT_EQ(list.count(), 2u);
  EXPECT_EQ(made, 1);
}

TEST_F(BrushLibraryTest, SystemPlacesAreToldByWhereTheyReallyLie)
{
  makeFixtureTree();
  fs::create_directory_symlink(systemFolder / "A.pbl", userFolder / "Linked.pbl");
  struct Case {
    std::string library;
    bool system;
  };
  const Case cases[] = {{systemLibrary("A"), true},
                        {userLibrary("My Brushes"), false},
                        {userLibrary("Linked"), true},
                        {systemLibrary("Missing"), false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.library);
    EXPECT_EQ(PVBrushLibraryFolders::isSystemLibrary(c.library), c.system);
    EXPECT_EQ(PVBrushLibraryFolders::isSystemBrush(c.library + ".pbl/one.pbr"),
              c.system && c.library != systemLibrary("Missing"));
  }
  PVListOfBrushLibraries list;
  list.loadListOfBrushLibraries();
  EXPECT_EQ(list.indexForLibraryName(userLibrary("Linked")), -1) << "a link out of the user folder is not followed";
}

TEST_F(BrushLibraryTest, NamesThatCannotBeFilesAreRefused)
{
  const std::pair<std::string, bool> cases[] = {{"Fine name", true},        {"a/b", false},
                                                {"..", false},              {".", false},
                                                {".x", false},              {std::string("a\0b", 3), false},
                                                {std::string(251, 'n'), true}, {std::string(300, 'n'), false}};
  for (const auto& [name, sound] : cases) {
    SCOPED_TRACE(name.size());
    EXPECT_EQ(!PVBrushLibraryFolders::problemWithName(name, "pbr"), sound) << name;
  }
}

TEST(ShippedBrushLibrariesTest, EveryShippedBrushReadsWithItsSampleStroke)
{
  const fs::path shipped = sourceFolder() / "resources" / "Pell Brushes";
  const std::pair<std::string, std::size_t> libraries[] = {{"Basic.pbl", 4}, {"Shapes.pbl", 2}};
  for (const auto& [name, count] : libraries) {
    SCOPED_TRACE(name);
    PVBrushLibrary library;
    library.loadBrushLibraryFromDirectory((shipped / name).string());
    ASSERT_EQ(library.count(), count);
    for (std::size_t i = 0; i < count; ++i)
      EXPECT_FALSE(library.objectValue(1, i).value<QImage>().isNull()) << "stored, not made here";
  }
}

// The brush tools and the stroke image generator the application installs
// at start-up, for as long as this lives: a brush file is written with the
// sample stroke its tool draws.
class SampleStrokes {
public:
  SampleStrokes()
  {
    for (auto& [type, factory] : brushToolFactories())
      registrations_.push_back(std::make_unique<PVScopedToolRegistration>(type, std::move(factory)));
    PVStrokeImageGenerator::install(&generator_);
  }
  ~SampleStrokes() { PVStrokeImageGenerator::install(nullptr); }
  SampleStrokes(const SampleStrokes&) = delete;
  SampleStrokes& operator=(const SampleStrokes&) = delete;

private:
  std::vector<std::unique_ptr<PVScopedToolRegistration>> registrations_;
  PVPlaybackStrokeImageGenerator generator_;
};

// `count` zero bytes compressed, made once for every file that claims them.
const platform::PlistData& compressedZeros(std::size_t count)
{
  static std::map<std::size_t, platform::PlistData> made;
  auto found = made.find(count);
  if (found == made.end())
    found = made.emplace(count, *platform::compressData(std::vector<std::uint8_t>(count))).first;
  return found->second;
}

// A brush file at `file` whose thumbnail and sample stroke each claim two
// bitmaps of `claimedBytes` of honest zeros: a megabyte of file for
// hundreds of megabytes of pixels.
void writeBrushClaimingImages(const fs::path& file, std::size_t claimedBytes)
{
  using namespace platform;
  std::filesystem::create_directories(file.parent_path());
  const auto made = std::make_shared<PVBrush>();
  made->setBrushType(PVBrush::kSmooth);
  made->setMaxBrushWidth(12);
  made->setMinBrushWidth(3);
  {
    const SampleStrokes strokes;
    ASSERT_TRUE(made->writeBrushToFile(file.string()));
  }
  PlistValue brush = *readPlistFile(file.string());
  for (const char* key : {kThumbnailKey, kStrokeImageKey}) {
    const PlistData* stored = brush.asDictionary()->data(key);
    ASSERT_TRUE(stored) << key << " is written with every brush";
    PlistValue archive = *fromBinary(*stored);
    PlistArray& reps = *(*archive.asDictionary())["representations"].asArray();
    PlistDictionary& rep = *reps.front().asDictionary();
    const std::int64_t bytesPerRow = *rep.integer("bytesPerRow");
    const std::int64_t rows = static_cast<std::int64_t>(claimedBytes) / bytesPerRow;
    rep["pixelsHigh"] = rows;
    rep["pixels"] = compressedZeros(static_cast<std::size_t>(rows * bytesPerRow));
    reps.push_back(reps.front());
    (*brush.asDictionary())[key] = *toBinary(archive);
  }
  ASSERT_TRUE(writeBinaryFile(file.string(), brush));
}

// Eight brush files whose images claim 96 MB each (1.5 GB of pixels in
// all) beside two sound brushes: the folder is read within its budget, a
// fraction of that, and the brushes the budget refused are listed as
// unreadable by name, not chosen or dragged; the sound ones read as ever.
TEST_F(BrushLibraryTest, ALibraryIsReadWithinOneBudgetWhateverItsFilesClaim)
{
  const fs::path heavy = userFolder / "Heavy.pbl";
  writeBrush(heavy / "sound-a.pbr");
  for (int i = 0; i < 8; ++i)
    ASSERT_NO_FATAL_FAILURE(
        writeBrushClaimingImages(heavy / ("claiming-" + std::to_string(i) + ".pbr"), std::size_t{96} << 20));
  writeBrush(heavy / "sound-b.pbr");

  // The library's memory, and time enough that a loaded machine reads the
  // sound brush after the eight others (the time running out is the last
  // case's).
  const platform::ReadBudget::Limits memoryOnly{PVBrushLibrary::kReadLimits.bytes, 3600};
  const auto readHeavy = [&](PVBrushLibrary& library) {
    library.loadBrushLibraryFromDirectory(heavy.string(), memoryOnly);
    return library.count() == 10;
  };
  // The time only ends a read that would never end.
  const platform::ChildOutcome outcome = platform::runInLimitedChild(
      [&](int) {
        PVBrushLibrary library;
        return readHeavy(library) ? 0 : 1;
      },
      platform::ChildLimits{240, PVBrushLibrary::kReadLimits.bytes + (std::uint64_t{512} << 20)});
  EXPECT_TRUE(outcome.succeeded()) << outcome.messages;

  PVBrushLibrary library;
  ASSERT_TRUE(readHeavy(library));
  std::vector<std::string> names = namesIn(library);
  EXPECT_EQ(names.front(), "claiming-0 (unreadable)");
  EXPECT_EQ(names[7], "claiming-7 (unreadable)");
  EXPECT_EQ(std::vector<std::string>(names.end() - 2, names.end()), (std::vector<std::string>{"sound-a", "sound-b"}));
  for (std::size_t i = 0; i < library.count(); ++i) {
    const bool unreadable = library.objectValue(2, i).toString().endsWith("(unreadable)");
    EXPECT_EQ(library.brushAtIndex(i) == nullptr, unreadable);
    EXPECT_EQ(library.objectValue(0, i).value<QImage>().isNull(), unreadable);
    EXPECT_EQ(library.dragImageForRow(i).isNull(), unreadable);
    const auto pasteboard = platform::gui::Pasteboard::forDrag();
    EXPECT_EQ(library.writeRowToPasteboard(i, *pasteboard), !unreadable);
    library.dragEnded();
  }

  // Once the folder's time is spent, the brushes still to come are not read.
  library.loadBrushLibraryFromDirectory(heavy.string(), {std::uint64_t{256} << 20, 0});
  ASSERT_EQ(library.count(), 10u);
  for (std::size_t i = 0; i < library.count(); ++i)
    EXPECT_TRUE(library.objectValue(2, i).toString().endsWith("(unreadable)"));
}

class BrushDeletionTest : public BrushLibraryTest {
protected:
  void SetUp() override
  {
    BrushLibraryTest::SetUp();
    makeFixtureTree();
  }
  // The library's row of the brush `name`.
  static std::size_t rowOf(const PVBrushLibrary& library, const std::string& name)
  {
    for (std::size_t i = 0; i < library.count(); ++i)
      if (library.objectValue(2, i).toString().toStdString() == name)
        return i;
    ADD_FAILURE() << "no brush " << name;
    return 0;
  }
};

TEST_F(BrushDeletionTest, ASystemBrushIsRefusedAndKept)
{
  PVBrushLibrary library;
  library.loadBrushLibraryFromDirectory(systemLibrary("A.pbl"));
  DialogScript script;
  script.click("OK");
  EXPECT_FALSE(library.deleteBrushAtIndex(rowOf(library, "one")));
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0][0], "System Brush");
  EXPECT_EQ(script.shown[0][1], "Cannot Delete System Brush");
  EXPECT_EQ(library.count(), 2u);
  EXPECT_TRUE(fs::exists(systemFolder / "A.pbl" / "one.pbr"));
}

TEST_F(BrushDeletionTest, AUserBrushGoesToTheTrashOnlyWithOK)
{
  PVBrushLibrary library;
  library.loadBrushLibraryFromDirectory(userLibrary("My Brushes.pbl"));
  const fs::path file = userFolder / "My Brushes.pbl" / "mine.pbr";
  {
    DialogScript script;
    script.click("Cancel");
    EXPECT_FALSE(library.deleteBrushAtIndex(0));
    ASSERT_EQ(script.shown.size(), 1u);
    EXPECT_EQ(script.shown[0], (std::vector<std::string>{"Deleting Brush", "mine will be moved to the trash.", "OK",
                                                         "Cancel"}));
    EXPECT_TRUE(fs::exists(file));
  }
  DialogScript script;
  script.click("OK");
  EXPECT_TRUE(library.deleteBrushAtIndex(0));
  EXPECT_EQ(library.count(), 0u);
  EXPECT_FALSE(fs::exists(file));
  EXPECT_TRUE(fs::exists(path("xdg/Trash/files/mine.pbr")));
  std::ifstream info(path("xdg/Trash/info/mine.pbr.trashinfo"));
  const std::string text((std::istreambuf_iterator<char>(info)), std::istreambuf_iterator<char>());
  EXPECT_NE(text.find("mine.pbr"), std::string::npos) << text;
}

TEST_F(BrushDeletionTest, ATrashThatRefusesIsReportedAndTheBrushKept)
{
  platform::Workspace::setDesktopServices({{}, [](const std::string&, std::string* error) {
                                             *error = "the trash is full";
                                             return false;
                                           }});
  PVBrushLibrary library;
  library.loadBrushLibraryFromDirectory(userLibrary("My Brushes.pbl"));
  DialogScript script;
  script.click("OK").click("OK");
  EXPECT_FALSE(library.deleteBrushAtIndex(0));
  ASSERT_EQ(script.shown.size(), 2u);
  EXPECT_EQ(script.shown[1][1], "the trash is full");
  EXPECT_EQ(library.count(), 1u);
  EXPECT_TRUE(fs::exists(userFolder / "My Brushes.pbl" / "mine.pbr"));
}

// A canvas with a real document, for the colour space brushes match.
class LibraryCanvas : public FakeCanvas {
public:
  PVGraphicsDocument* document() const override { return &graphicsDocument; }
  mutable PVGraphicsDocument graphicsDocument;
};

// The libraries palette over the fixture tree, read again for each case
// (the palette lives as long as the process).
class BrushLibrariesPaletteTest : public BrushLibraryTest {
protected:
  void SetUp() override
  {
    BrushLibraryTest::SetUp();
    makeFixtureTree();
    palette = &PVBrushLibrariesController::sharedPalette();
    ASSERT_NE(palette->palettePanel(), nullptr);
    ASSERT_NE(palette->brushLibraryTableView(), nullptr);
    ASSERT_NE(palette->listOfBrushLibrariesTableView(), nullptr);
    palette->reloadListOfLibraries();
    palette->handleChooseLibrary();
    canvas.becomeActive();
    palette->orderFront();
    WindowDriver::showAndWait(*palette->palettePanel());
    driver = std::make_unique<WindowDriver>(*palette->palettePanel());
  }
  void TearDown() override
  {
    driver.reset();
    palette->orderOut();
    canvas.resignActive();
    BrushLibraryTest::TearDown();
  }

  // The middle of a row of `table`, in the palette window's points.
  Point atRow(PVAcceptsBrushDragTableView& table, int row, int column = 1) const
  {
    const QRect cell = table.visualRect(table.model()->index(row, column));
    const QPoint inWindow = table.viewport()->mapTo(palette->palettePanel()->surface(), cell.center());
    return Point(inWindow.x(), palette->palettePanel()->contentHeight() - inWindow.y());
  }
  int rowOfBrush(const std::string& name) const
  {
    for (std::size_t i = 0; i < palette->currentBrushLibrary().count(); ++i)
      if (palette->currentBrushLibrary().objectValue(2, i).toString().toStdString() == name)
        return static_cast<int>(i);
    ADD_FAILURE() << "no brush " << name;
    return 0;
  }

  PVBrushLibrariesController* palette = nullptr;
  std::unique_ptr<WindowDriver> driver;
  LibraryCanvas canvas;
};

TEST_F(BrushLibrariesPaletteTest, ClickingALibraryShowsItsBrushes)
{
  PVAcceptsBrushDragTableView& libraries = *palette->listOfBrushLibrariesTableView();
  ASSERT_EQ(libraries.numberOfRows(), 2);
  EXPECT_EQ(palette->indexOfSelectedLibrary(), 0);
  EXPECT_EQ(palette->brushLibraryTableView()->numberOfRows(), 2);
  EXPECT_TRUE(palette->deleteLibraryButton()->isEnabled());

  const platform::gui::Cursor before = platform::gui::Cursor::current();
  driver->click(atRow(libraries, 1));
  EXPECT_EQ(palette->indexOfSelectedLibrary(), 1);
  EXPECT_TRUE(platform::gui::Cursor::current().isSameAs(before)) << "the watch shown while loading is taken away";
  ASSERT_EQ(palette->brushLibraryTableView()->numberOfRows(), 1);
  EXPECT_EQ(palette->currentBrushLibrary().objectValue(2, 0).toString(), "mine");
  const PVBrushLibraryTableView& brushes = *palette->brushLibraryTableView();
  EXPECT_LE(brushes.columnViewportPosition(2) + brushes.columnWidth(2), brushes.viewport()->width())
      << "the three columns fit the table: nothing scrolls sideways";
  EXPECT_GE(brushes.columnWidth(2), 80) << "room for the brush's name";

  palette->selectLibraryNamed(userLibrary("Nowhere"));
  EXPECT_EQ(palette->indexOfSelectedLibrary(), 1) << "a name not listed changes nothing";
  palette->selectLibraryNamed(systemLibrary("A"));
  EXPECT_EQ(palette->indexOfSelectedLibrary(), 0);
}

TEST_F(BrushLibrariesPaletteTest, ABrushBeyondTheLibrarysBudgetIsShownUnreadableAndCannotBeChosen)
{
  ASSERT_NO_FATAL_FAILURE(writeBrushClaimingImages(userFolder / "Heavy.pbl" / "claiming.pbr", std::size_t{160} << 20));
  palette->reloadListOfLibraries();
  palette->selectLibraryNamed(userLibrary("Heavy"));
  ASSERT_EQ(palette->brushLibraryTableView()->numberOfRows(), 1);
  EXPECT_EQ(palette->currentBrushLibrary().objectValue(2, 0).toString(), "claiming (unreadable)");

  PVBrushLibraryTableView& table = *palette->brushLibraryTableView();
  const std::shared_ptr<PVBrush> before = canvas.context->currentBrush();
  QTest::mouseDClick(table.viewport(), Qt::LeftButton, {}, table.visualRect(table.model()->index(0, 2)).center());
  EXPECT_EQ(canvas.context->currentBrush(), before) << "nothing to choose";
}

TEST_F(BrushLibrariesPaletteTest, ADoubleClickedBrushBecomesCurrentAsACopyInTheUsersColourAndWidthsWithItsTool)
{
  const platform::Color userColour = platform::Color::deviceRGB(0.9, 0.1, 0.2);
  canvas.context->setFillColor(userColour);
  canvas.context->setMaxBrushWidth(20);
  canvas.context->setMinBrushWidth(5);
  const std::pair<std::string, std::int64_t> cases[] = {{"one", 9}, {"two", 26}};
  std::vector<std::string> posted;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto changed = center.addObserver(PVCurrentBrushDidChange, nullptr, [&](const auto&) { posted.push_back("brush"); });
  auto settings =
      center.addObserver(PVBrushUISettingsChanged, nullptr, [&](const auto&) { posted.push_back("settings"); });
  for (const auto& [name, tool] : cases) {
    SCOPED_TRACE(name);
    posted.clear();
    canvas.engine.type = 10;
    const int row = rowOfBrush(name);
    PVBrushLibraryTableView& table = *palette->brushLibraryTableView();
    QTest::mouseDClick(table.viewport(), Qt::LeftButton, {},
                       table.visualRect(table.model()->index(row, 2)).center());

    const std::shared_ptr<PVBrush> current = canvas.context->currentBrush();
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, palette->currentBrushLibrary().brushAtIndex(static_cast<std::size_t>(row)));
    EXPECT_EQ(current->brushName(), name);
    EXPECT_EQ(current->brushColor().toRGBA(), userColour.toRGBA());
    EXPECT_DOUBLE_EQ(current->maxBrushWidth(), 20);
    EXPECT_DOUBLE_EQ(current->minBrushWidth(), 5);
    EXPECT_EQ(canvas.context->fillColor().toRGBA(), userColour.toRGBA())
        << "the fill of shapes drawn next stays the user's";
    EXPECT_DOUBLE_EQ(canvas.context->maxBrushWidth(), 20);
    EXPECT_DOUBLE_EQ(canvas.context->minBrushWidth(), 5);
    EXPECT_EQ(canvas.engine.type, tool);
    EXPECT_EQ(posted, (std::vector<std::string>{"brush", "settings"}));
  }
}

TEST_F(BrushLibrariesPaletteTest, DeletingLibrariesKeepsSystemOnesAndReportsARefusingTrash)
{
  DialogScript script;
  script.click("OK");
  palette->selectLibraryAtIndex(0);
  QTest::mouseClick(palette->deleteLibraryButton(), Qt::LeftButton);
  ASSERT_EQ(script.shown.size(), 1u);
  EXPECT_EQ(script.shown[0][0], "System Brush Library");
  EXPECT_EQ(script.shown[0][1], "Cannot Delete System Brush Library");
  EXPECT_TRUE(fs::exists(systemFolder / "A.pbl"));

  platform::Workspace::setDesktopServices({{}, [](const std::string&, std::string* error) {
                                             *error = "no trash here";
                                             return false;
                                           }});
  palette->selectLibraryAtIndex(1);
  script.click("OK").click("OK");
  QTest::mouseClick(palette->deleteLibraryButton(), Qt::LeftButton);
  ASSERT_EQ(script.shown.size(), 3u);
  EXPECT_EQ(script.shown[1][1], userLibrary("My Brushes") + " and all the brushes in it will be moved to the trash.");
  EXPECT_EQ(script.shown[2][1], "no trash here");
  EXPECT_EQ(palette->listOfBrushLibraries().count(), 2u);
  EXPECT_TRUE(fs::exists(userFolder / "My Brushes.pbl" / "mine.pbr"));

  platform::Workspace::setDesktopServices({});
  script.click("OK");
  QTest::mouseClick(palette->deleteLibraryButton(), Qt::LeftButton);
  EXPECT_EQ(palette->listOfBrushLibraries().count(), 1u);
  EXPECT_TRUE(fs::exists(path("xdg/Trash/files/My Brushes.pbl/mine.pbr")));
  EXPECT_EQ(palette->indexOfSelectedLibrary(), 0);
  EXPECT_EQ(palette->brushLibraryTableView()->numberOfRows(), 2) << "the system library's brushes show";
}

TEST_F(BrushLibrariesPaletteTest, TheTablesRefuseALibrarysOwnRowsAndForeignOrStaleBrushes)
{
  PVBrushLibraryTableView& brushes = *palette->brushLibraryTableView();
  platform::gui::Window& window = *palette->palettePanel();
  {
    // A library row dragged within the palette finds no taker.
    ScriptedDrag script(window, {atRow(brushes, 1, 2), atRow(*palette->listOfBrushLibrariesTableView(), 0)});
    driver->press(atRow(brushes, 0, 2));
    driver->drag(atRow(brushes, 1, 2));
    driver->release(atRow(brushes, 1, 2));
    EXPECT_EQ(script.dragsRun(), 1);
  }
  EXPECT_EQ(palette->brushLibraryTableView()->numberOfRows(), 2);

  // The same bytes from another program, and a token whose brush is gone.
  auto held = std::make_shared<PVBrush>();
  auto pasteboard = platform::gui::Pasteboard::forDrag();
  ASSERT_TRUE(PVBrushPboard::write(*pasteboard, held, "PVBrushButton", false));
  QMimeData foreign;
  for (const QString& format : pasteboard->mimeData()->formats())
    foreign.setData(format, pasteboard->mimeData()->data(format));
  EXPECT_EQ(ScriptedDrag::deliver(window, {atRow(brushes, 0)}, foreign, Qt::CopyAction), Qt::IgnoreAction);

  auto gone = std::make_shared<PVBrush>();
  auto stale = platform::gui::Pasteboard::forDrag();
  ASSERT_TRUE(PVBrushPboard::write(*stale, gone, "PVBrushButton", false));
  gone.reset();
  ScriptedDrag script(window, {atRow(brushes, 0)});
  EXPECT_EQ(platform::gui::DragSession::dragImageFromWidget(brushes, QImage(8, 8, QImage::Format_ARGB32_Premultiplied),
                                                            {4, 4}, stale, nullptr),
            platform::gui::kDragOperationNone);
  EXPECT_FALSE(PVSaveNewBrushController::exists() && PVSaveNewBrushController::sharedPalette().palettePanel()->isVisible());
}

}  // namespace
}  // namespace pellmark::testing
