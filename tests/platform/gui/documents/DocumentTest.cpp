// Documents: the change count, names, saving, opening, closing and quitting
// with unsaved changes.

#include "platform/gui/DialogScript.h"

#include "platform/gui/windows/Application.h"
#include "platform/gui/documents/Document.h"
#include "platform/gui/documents/DocumentController.h"
#include "platform/gui/controls/interface/InterfaceLoader.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "platform/gui/windows/View.h"
#include "platform/gui/windows/Window.h"
#include "platform/gui/documents/WindowController.h"
#include "platform/runtime/Localization.h"
#include "platform/runtime/RunLoop.h"
#include "platform/runtime/UndoManager.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TestMode.h"
#include "support/gui/GuiTestApplication.h"

#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sys/resource.h>

namespace pellmark::testing {
namespace {

namespace fs = std::filesystem;
using platform::EventScope;
using platform::UndoManager;
using platform::gui::ChangeKind;
using platform::gui::Document;
using platform::gui::DocumentController;
using platform::gui::DocumentType;
using platform::gui::WindowController;

// Holds a text; refuses files that start with "bad".
class TextDocument : public Document {
public:
  // The text is both the state under test and the exact bytes a save writes, so checking the file
  // on disk checks the document.
  std::string text = "new";
  // Each kind passed to updateChangeCount, in call order. A test that wants only later changes
  // clears it first.
  std::vector<ChangeKind> changes;

  // Both registered file types use this class, so the type name is ignored. The text is assigned
  // before the check, which means a refused document still holds the refused bytes. Empty input
  // passes here; the alert about an empty file therefore does not come from this method.
  platform::Result<void> readFromData(const std::vector<std::uint8_t>& bytes, const std::string&) override
  {
    text.assign(bytes.begin(), bytes.end());
    // Searching backwards from position 0 can only match at the very start, so this is a prefix
    // test: "bad bytes" is refused, "not bad" is accepted.
    if (text.rfind("bad", 0) == 0)
      return platform::Failure{"The file is damaged."};
    return {};
  }
  platform::Result<std::vector<std::uint8_t>> dataOfType(const std::string&) override
  {
    return std::vector<std::uint8_t>(text.begin(), text.end());
  }
  // Records the kind, then passes it on. Without the call to the base class the change count would
  // stand still and the edited state with it.
  void updateChangeCount(ChangeKind kind) override
  {
    changes.push_back(kind);
    Document::updateChangeCount(kind);
  }

  // One undoable change, made as an event makes it.
  void edit(const std::string& to)
  {
    // The scope has to enclose the change: the undo step is counted when the event ends, so by the
    // time edit() returns the document already counts as edited.
    EventScope event;
    change(to);
  }
  // Registers its own reverse. Going from "ab" to "abc" registers change("ab"); when undo runs
  // that, it registers change("abc") in turn, which is what redo then runs. Callers supply the
  // undo group, either through an EventScope or by opening one themselves.
  void change(const std::string& to)
  {
    // The old text is copied into the lambda because the member is overwritten on the next line.
    std::string before = text;
    text = to;
    undoManager().registerUndo(this, [this, before] { change(before); });
  }
};

std::string readAll(const std::string& path)
{
  // Binary mode keeps the bytes as they are on disk. A file that cannot be opened reads as an
  // empty string, so a missing file and an empty one look the same here.
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

void writeAll(const std::string& path, const std::string& text)
{
  // The stream is a temporary, so the file is flushed and closed at the end of this statement and
  // can be opened by the caller's next line. An existing file is replaced, and the folder must
  // already exist.
  std::ofstream(path, std::ios::binary) << text;
}

class DocumentTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    guiTestApplication();
    ASSERT_TRUE(folder.isValid());
    // This type is registered as writable and the older one below as not writable. The tests rely
    // on that: new documents get this type, Save As offers only its extension, and an older file
    // is saved as this type.
    controller.addDocumentType(DocumentType{
        "PellmarkFile2", {"pl2"}, [] { return std::make_unique<TextDocument>(); }, true, "Pellmark documents"});
    controller.addDocumentType(DocumentType{
        "PellmarkFile", {"pl"}, [] { return std::make_unique<TextDocument>(); }, false, "Older Pellmark documents"});
    controller.setAllTypesDescription("All Pellmark documents");
    // Quitting only counts here, so the test process goes on and can check how often termination
    // was requested.
    controller.setTerminator([this] { ++terminations; });
    controller.setWillTerminate([this] { ++willTerminateRuns; });
  }

  std::string path(const std::string& name) const { return folder.filePath(QString::fromStdString(name)).toStdString(); }

  // A saved document whose text is then changed (and so edited).
  TextDocument* editedFile(const std::string& name, const std::string& saved, const std::string& edited)
  {
    // The file has to exist before it is opened, and the edit comes last so that disk and document
    // differ. Returns null when opening fails, so callers check the result before using it. The
    // cast holds because the registered factories make a TextDocument or a class derived from it.
    writeAll(path(name), saved);
    auto* document = static_cast<TextDocument*>(controller.openDocument(path(name)));
    if (document)
      document->edit(edited);
    return document;
  }

  // Declared before the controller and so destroyed after it: the documents' folder is deleted
  // only once the controller is gone.
  QTemporaryDir folder;
  DocumentController controller;
  int terminations = 0;
  int willTerminateRuns = 0;
};

TEST_F(DocumentTest, ChangeCountFollowsChangesUndoRedoAndSaves)
{
  TextDocument* document = static_cast<TextDocument*>(controller.newDocument());
  ASSERT_NE(document, nullptr);
  // With a file name set, the save further down writes straight to that file and needs no scripted
  // panel.
  document->setFileName(path("count.pl2"));
  EXPECT_FALSE(document->isDocumentEdited());

  {
    EventScope event;
    // A tool takes back its own earlier change first...
    document->updateChangeCount(ChangeKind::Undone);
    // Both changes fall in one event and make one undo step. The count goes from 0 to -1 by the
    // direct call and back to 0 when the event ends, not to 1.
    document->change("a");
    document->change("ab");
    // ...and the event's step is counted only once the event is over.
    EXPECT_EQ(document->changeCount(), -1);
  }
  EXPECT_EQ(document->changeCount(), 0);
  // Drops the entries of the first event, so the list compared at the end holds just the edit,
  // undo, redo, save and undo that follow.
  document->changes.clear();

  document->edit("abc");
  EXPECT_TRUE(document->isDocumentEdited());
  ASSERT_TRUE(document->undoManager().undo());
  EXPECT_FALSE(document->isDocumentEdited()) << "undo cleans";
  ASSERT_TRUE(document->undoManager().redo());
  EXPECT_TRUE(document->isDocumentEdited()) << "redo edits";
  document->saveDocument();
  EXPECT_FALSE(document->isDocumentEdited()) << "save cleans";
  // The file now holds "abc" and undo brings back "ab", so the document differs from the disk
  // again although the step was taken backwards.
  ASSERT_TRUE(document->undoManager().undo());
  EXPECT_TRUE(document->isDocumentEdited()) << "undo after a save edits";
  EXPECT_EQ(document->changes,
            (std::vector<ChangeKind>{ChangeKind::Done, ChangeKind::Undone, ChangeKind::Redone, ChangeKind::Cleared,
                                     ChangeKind::Undone}));
  // The window carries its own edited mark, which has to follow the document's.
  EXPECT_TRUE(document->window()->isDocumentEdited());
}

TEST_F(DocumentTest, ChangesOutsideAnyEventCountAtOnce)
{
  TextDocument document;
  // There is no EventScope here, so the group is opened by hand and its closing is what counts the
  // change.
  document.undoManager().beginUndoGrouping();
  document.change("x");
  document.undoManager().endUndoGrouping();
  EXPECT_EQ(document.changeCount(), 1);
  // An empty group is no change.
  document.undoManager().beginUndoGrouping();
  document.undoManager().endUndoGrouping();
  EXPECT_EQ(document.changeCount(), 1);
}

TEST_F(DocumentTest, ASwappedUndoManagerDrivesTheChangeCount)
{
  TextDocument document;
  // Kept only to compare addresses. The replacement is created while the first manager still
  // exists, so the two addresses are sure to differ.
  UndoManager* old = &document.undoManager();
  document.setUndoManager(std::make_unique<UndoManager>());
  ASSERT_NE(&document.undoManager(), old);
  document.edit("y");
  EXPECT_EQ(document.changeCount(), 1);
  ASSERT_TRUE(document.undoManager().undo());
  EXPECT_EQ(document.changeCount(), 0);
}

TEST_F(DocumentTest, NewDocumentsAreNumberedUntitled)
{
  std::vector<std::string> titles;
  // All three stay open, so each needs a title of its own. The first has no number and the second
  // starts at 2.
  for (int i = 0; i < 3; ++i) {
    Document* document = controller.newDocument();
    ASSERT_NE(document, nullptr);
    EXPECT_EQ(document->fileType(), "PellmarkFile2");
    titles.push_back(document->window()->title());
  }
  EXPECT_EQ(titles, (std::vector<std::string>{"Untitled", "Untitled 2", "Untitled 3"}));
}

TEST_F(DocumentTest, SaveAsAppendsTheWritableExtensionAndRetitles)
{
  auto* document = static_cast<TextDocument*>(controller.newDocument());
  document->edit("drawn");
  DialogScript dialogs;
  // The name is given without an extension. The answer is queued before saving so that it is ready
  // when the panel appears.
  dialogs.chooseFile(path("drawing"));
  bool saved = false;
  document->saveDocument([&](bool ok) { saved = ok; });
  ASSERT_TRUE(DialogScript::runUntil([&] { return saved; }));
  EXPECT_EQ(readAll(path("drawing.pl2")), "drawn");
  // The extension is added before writing, so no file is left under the bare name.
  EXPECT_FALSE(fs::exists(path("drawing")));
  EXPECT_EQ(document->fileName(), path("drawing.pl2"));
  EXPECT_EQ(document->window()->title(), "drawing");
  EXPECT_FALSE(document->isDocumentEdited());
}

// Files may grow to `bytes` only, for as long as it lives; the write that
// goes past it fails as on a full disk.
class FileSizeLimit {
public:
  explicit FileSizeLimit(rlim_t bytes)
  {
    getrlimit(RLIMIT_FSIZE, &old_);
    // The default action of SIGXFSZ ends the process. With the signal ignored, a write past the
    // limit returns an error instead, so this has to come before the limit is lowered.
    oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limit = old_;
    // Only the soft limit is lowered. The hard limit stays, which lets the destructor raise the
    // soft one again without special rights.
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
  }
  ~FileSizeLimit()
  {
    // The limit applies to the whole process, so it is lifted as soon as the object goes out of
    // scope, and before the signal's earlier handling returns.
    setrlimit(RLIMIT_FSIZE, &old_);
    std::signal(SIGXFSZ, oldHandler_);
  }

private:
  rlimit old_{};
  void (*oldHandler_)(int) = nullptr;
};

TEST_F(DocumentTest, AFailedWriteKeepsTheOldFileAndTheEditsAndSaysWhy)
{
  // The edited text of 200000 bytes is far beyond the 4096 allowed below, while the 13 bytes
  // already on disk fit.
  TextDocument* document = editedFile("kept.pl2", "the old bytes", std::string(200000, 'n'));
  ASSERT_NE(document, nullptr);
  DialogScript dialogs;
  dialogs.click("OK");
  bool answered = false;
  // Starts as true so that only the callback can produce the expected false.
  bool saved = true;
  {
    // The block holds the save alone: the write meets the limit, but the waiting and the checks
    // after it run without one.
    FileSizeLimit limit(4096);
    document->saveDocument([&](bool ok) {
      answered = true;
      saved = ok;
    });
  }
  ASSERT_TRUE(DialogScript::runUntil([&] { return answered; }));
  EXPECT_FALSE(saved);
  EXPECT_EQ(readAll(path("kept.pl2")), "the old bytes");
  // One entry in the folder means just kept.pl2, so whatever the failed write created has been
  // removed.
  EXPECT_EQ(std::distance(fs::directory_iterator(folder.path().toStdString()), fs::directory_iterator()), 1)
      << "no temporary file left";
  EXPECT_TRUE(document->isDocumentEdited());
  ASSERT_EQ(dialogs.shown.size(), 1u);
  EXPECT_EQ(dialogs.shown[0][0], "The document “kept” could not be saved.");
  EXPECT_FALSE(dialogs.shown[0][1].empty()) << "the reason is given";
}

TEST_F(DocumentTest, FilesThatCannotBeReadGiveAnAlertAndNoWindow)
{
  struct Case {
    const char* name;
    std::string bytes;
    std::string reason;
  };
  // Each case fails for a different reason: no bytes, bytes that readFromData refuses, and an
  // extension no registered type has.
  const Case cases[] = {
      {"empty.pl2", "", "The file is empty."},
      {"damaged.pl2", "bad bytes", "The file is damaged."},
      {"unknown.txt", "text", "Its kind of file is not one this program opens."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeAll(path(c.name), c.bytes);
    DialogScript dialogs;
    // Return is queued before opening because the alert is shown and answered inside openDocument,
    // which has to come back for the test to go on.
    dialogs.key(Qt::Key_Return);
    // Other windows may exist already, so the count is compared before and after rather than with
    // zero.
    const std::size_t windows = platform::gui::Application::shared()->windows().size();
    EXPECT_EQ(controller.openDocument(path(c.name)), nullptr);
    EXPECT_TRUE(controller.documents().empty());
    EXPECT_EQ(platform::gui::Application::shared()->windows().size(), windows);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0][0], "The document “" + std::string(c.name) + "” could not be opened.");
    EXPECT_EQ(dialogs.shown[0][1], c.reason);
    EXPECT_EQ(readAll(path(c.name)), c.bytes);
  }
}

TEST_F(DocumentTest, AFileOpenedTwiceIsOneDocument)
{
  writeAll(path("once.pl2"), "content");
  Document* first = controller.openDocument(path("once.pl2"));
  ASSERT_NE(first, nullptr);
  // The same file spelled differently: the extra "/./" makes the strings unequal, so comparing
  // paths as plain text would open a second document.
  Document* again = controller.openDocument(folder.path().toStdString() + "/./once.pl2");
  EXPECT_EQ(again, first);
  EXPECT_EQ(controller.documents().size(), 1u);
  EXPECT_TRUE(first->window()->isVisible());
  EXPECT_TRUE(DialogScript::runUntil([&] { return controller.currentDocument() == first; }))
      << "the main window's document is the current one";
  EXPECT_EQ(first->window()->title(), "once");
}

// The names have to agree with the code below: "canvas" and "saveButton" with the outlet table,
// DocumentCanvasView with the registered widget class. The button's "action" is a dynamic
// property, not one QPushButton declares.
const char* const kDocumentWindowFile = R"(<?xml version="1.0" encoding="UTF-8"?>
<ui version="4.0">
 <class>CanvasWindowController</class>
 <widget class="QWidget" name="root">
  <widget class="DocumentCanvasView" name="canvas">
   <property name="geometry"><rect><x>0</x><y>0</y><width>320</width><height>240</height></rect></property>
   <widget class="QPushButton" name="saveButton">
    <property name="geometry"><rect><x>10</x><y>10</y><width>80</width><height>24</height></rect></property>
    <property name="text"><string>Save</string></property>
    <property name="action" stdset="0"><string>saveDocument:</string></property>
   </widget>
  </widget>
 </widget>
 <customwidgets>
  <customwidget><class>DocumentCanvasView</class><extends>QWidget</extends><header>View.h</header></customwidget>
 </customwidgets>
</ui>
)";

// A document whose window comes from an interface file.
class CanvasDocument : public TextDocument {
public:
  // Null until the interface file is loaded; the outlet table is what lets the loader fill in both
  // pointers.
  platform::gui::View* canvas = nullptr;
  QPushButton* saveButton = nullptr;

  const OutletTable& outletTable() const override
  {
    // Links to the base class's table so that its outlets are still found. One static table serves
    // all instances because it holds pointers to members, not addresses within one object.
    static const OutletTable table(&Document::outletTable(),
                                   {{"canvas", OutletTable::member(&CanvasDocument::canvas)},
                                    {"saveButton", OutletTable::member(&CanvasDocument::saveButton)}});
    return table;
  }
  void makeWindowControllers() override { addWindowController(std::make_unique<Controller>()); }

private:
  class Controller : public WindowController {
    // Names the interface file without folder or extension; the tests place it at
    // ui/CanvasWindowController.ui in the resource folder.
    std::string windowInterfaceName() const override { return "CanvasWindowController"; }
    std::string windowTitleForDocumentDisplayName(const std::string& name) const override { return name + " (RGB)"; }
  };
};

class DocumentWindowFileTest : public DocumentTest {
protected:
  void SetUp() override
  {
    DocumentTest::SetUp();
    // This folder is not the fixture's temporary one and is not emptied between tests, so a file
    // written by one test may still be there in the next.
    resources = *platform::testModeStorageFolder() + "/document-window-files";
    fs::create_directories(resources + "/ui");
    platform::setResourceFolderOverride(resources);
    // The loader only knows the class by the name in the file, so this must be registered before a
    // document is opened. The rectangle is empty because the file gives the geometry.
    platform::gui::InterfaceLoader::registerWidgetClass(
        "DocumentCanvasView", [](QWidget* parent) { return new platform::gui::View(platform::Rect(), parent); });
    controller.addDocumentType(
        DocumentType{"Canvas", {"cnv"}, [] { return std::make_unique<CanvasDocument>(); }, true, "Canvases"});
  }
  // The override outlives the fixture, so it is cleared for the tests that follow.
  void TearDown() override { platform::setResourceFolderOverride({}); }

  std::string resources;
};

TEST_F(DocumentWindowFileTest, TheWindowsContentComesFromTheFileWithTheDocumentAsOwner)
{
  std::ofstream(resources + "/ui/CanvasWindowController.ui") << kDocumentWindowFile;
  writeAll(path("picture.cnv"), "saved");
  auto* document = static_cast<CanvasDocument*>(controller.openDocument(path("picture.cnv")));
  ASSERT_NE(document, nullptr);
  platform::gui::Window* window = document->window();
  ASSERT_NE(window, nullptr);
  ASSERT_NE(document->canvas, nullptr);
  // The canvas itself becomes the content view, not the "root" widget around it, and its 320 by
  // 240 geometry gives the content size.
  EXPECT_EQ(window->contentView(), document->canvas);
  EXPECT_EQ(window->contentSize(), platform::Size(320, 240));
  EXPECT_EQ(window->title(), "picture (RGB)") << "the controller adds to the title";
  ASSERT_NE(document->saveButton, nullptr);
  document->edit("changed");
  // click() runs the action before it returns, so the file can be read at once.
  document->saveButton->click();
  EXPECT_EQ(readAll(path("picture.cnv")), "changed") << "the button's action reached the document";
}

// Only a document's own window is cascaded from, not the window that
// carries the menus while no document is open; a first window put where a
// palette floats moves right of it while the screen has room.
TEST_F(DocumentWindowFileTest, AFirstDocumentWindowIsPlacedClearOfPalettes)
{
  using platform::gui::Window;
  using platform::gui::WindowKind;
  std::ofstream(resources + "/ui/CanvasWindowController.ui") << kDocumentWindowFile;
  const platform::Rect visible = platform::gui::DisplayScreen::mainScreen()->visibleFrame();
  Window menus(platform::Rect(visible.minX(), visible.maxY() - 40, 400, 20), WindowKind::Document);
  menus.orderFront();
  // Tall and narrow, left of the middle: over the left edge of a centred
  // window of 320 points (leaving it room on the right, on a screen of 400
  // points too) and over a window cascaded from the menu window's corner.
  Window palette(platform::Rect(0, 0, 50, visible.height() - 40), WindowKind::UtilityPanel);
  // The palette covers midX - 190 to midX - 140, and a centred window 320 wide would start at midX
  // - 160, so they would overlap by 20 points. Placed right of the palette the window ends at
  // about midX + 180, inside the midX + 200 edge of a screen 400 points wide.
  palette.setFrameOrigin({visible.midX() - 190, visible.minY() + 10});
  palette.orderFront();
  writeAll(path("picture.cnv"), "saved");
  Document* document = controller.openDocument(path("picture.cnv"));
  ASSERT_NE(document, nullptr);
  Window* window = document->window();
  ASSERT_NE(window, nullptr);
  const platform::Rect frame = window->frame();
  EXPECT_FALSE(platform::intersectsRect(frame, palette.frame()))
      << "the palette lies over the new window at " << frame.minX() << ", " << frame.minY();
  // Keeping clear of the palette must not push the window past the right edge of the screen.
  EXPECT_LE(frame.maxX(), visible.maxX());
}

TEST_F(DocumentWindowFileTest, AMissingFileGivesNoWindow)
{
  // An earlier test may have left the file in this shared folder. Removing one that is not there
  // is no error.
  fs::remove(resources + "/ui/CanvasWindowController.ui");
  writeAll(path("bare.cnv"), "saved");
  Document* document = controller.openDocument(path("bare.cnv"));
  // The document still opens; only its window is missing, so callers of window() have to expect
  // null.
  ASSERT_NE(document, nullptr);
  EXPECT_EQ(document->window(), nullptr);
}

TEST_F(DocumentTest, TheOpenActionOpensWhatThePanelChose)
{
  writeAll(path("chosen.pl"), "older generation");
  DialogScript dialogs;
  dialogs.chooseFile(path("chosen.pl"));
  ASSERT_TRUE(controller.performAction("openDocument:", nullptr));
  ASSERT_EQ(controller.documents().size(), 1u);
  Document* document = controller.documents().front().get();
  EXPECT_EQ(document->fileType(), "PellmarkFile");
  EXPECT_EQ(static_cast<TextDocument*>(document)->text, "older generation");
  EXPECT_EQ(controller.writableTypeFor(document->fileType()), "PellmarkFile2") << "saved as the current generation";
}

TEST_F(DocumentTest, PanelsNameTheirFileTypesAndOpenWhereTheLastDocumentWasOpenedOrSaved)
{
  struct Seen {
    std::string directory;
    QStringList filters;
  };
  std::vector<Seen> seen;
  // Records what the panel shows, then rejects it. Nothing is chosen, so the directory seen by the
  // next panel can only come from documents opened or saved in between.
  auto look = [&](QDialog& dialog) {
    auto& panel = static_cast<QFileDialog&>(dialog);
    seen.push_back({panel.directory().absolutePath().toStdString(), panel.nameFilters()});
    dialog.reject();
  };
  fs::create_directories(path("opened"));
  fs::create_directories(path("saved"));
  writeAll(path("opened/first.pl2"), "first");
  // Opened by path, without a panel, and yet the next panel is expected to start in this folder.
  ASSERT_NE(controller.openDocument(path("opened/first.pl2")), nullptr);
  DialogScript dialogs;
  dialogs.then(look);
  ASSERT_TRUE(controller.performAction("openDocument:", nullptr));

  // Saved without a panel (it was named already): the next panel follows.
  auto* drawing = static_cast<TextDocument*>(controller.newDocument());
  bool saved = false;
  drawing->saveToFile(path("saved/drawing.pl2"), "PellmarkFile2", [&](bool ok) { saved = ok; });
  ASSERT_TRUE(saved);
  dialogs.then(look);
  ASSERT_TRUE(controller.performAction("openDocument:", nullptr));
  dialogs.then(look);
  drawing->saveDocumentAs({});
  // Unlike the two open panels, this one may appear after the call has returned, so the test waits
  // for the third record.
  ASSERT_TRUE(DialogScript::runUntil([&] { return seen.size() == 3; }));

  // A temporary folder can be reached through a symbolic link, so the expected path is resolved
  // before comparing.
  EXPECT_EQ(seen[0].directory, fs::canonical(path("opened")).string());
  EXPECT_EQ(seen[1].directory, fs::canonical(path("saved")).string());
  EXPECT_EQ(seen[2].directory, fs::canonical(path("saved")).string());
  // The combined entry comes first, with the extensions in order of registration, then one entry
  // for each type.
  const QStringList openFilters{"All Pellmark documents (*.pl2 *.pl)", "Pellmark documents (*.pl2)",
                                "Older Pellmark documents (*.pl)"};
  EXPECT_EQ(seen[0].filters, openFilters);
  EXPECT_EQ(seen[2].filters, QStringList{"Pellmark documents (*.pl2)"}) << "Save As offers what it writes";
}

TEST_F(DocumentTest, AFileNameHoldingAFormatShowsLiterally)
{
  // The name holds "%@", the very placeholder the alert's sentence uses, and "%d". Formatting the
  // finished sentence a second time would garble it. The content "bad" makes both attempts fail
  // and so brings up the alert.
  writeAll(path("100%@ %d.pl2"), "bad");
  DialogScript dialogs;
  dialogs.click("OK").click("OK");
  EXPECT_EQ(controller.openDocument(path("100%@ %d.pl2")), nullptr);
  // The translated sentence takes the name the same way.
  platform::registerLocalizedStrings(platform::kDefaultStringTable,
                                     {{"The document “%@” could not be opened.", "« %@ » : ouverture impossible."}});
  EXPECT_EQ(controller.openDocument(path("100%@ %d.pl2")), nullptr);
  // Registered strings would otherwise remain for later tests, which compare the untranslated
  // sentences.
  platform::clearLocalizedStrings();
  ASSERT_EQ(dialogs.shown.size(), 2u);
  EXPECT_EQ(dialogs.shown[0][0], "The document “100%@ %d.pl2” could not be opened.");
  EXPECT_EQ(dialogs.shown[1][0], "« 100%@ %d.pl2 » : ouverture impossible.");
}

TEST_F(DocumentTest, ClosingAnEditedDocumentAsksAndCancelKeepsIt)
{
  TextDocument* document = editedFile("asked.pl2", "saved", "edited");
  ASSERT_NE(document, nullptr);
  DialogScript dialogs;
  dialogs.click("Cancel");
  document->window()->performClose();
  ASSERT_TRUE(DialogScript::runUntil([&] { return dialogs.finished(); }));
  ASSERT_EQ(dialogs.shown.size(), 1u);
  // An entry in shown lists the message, the explanation and then the button labels in order.
  EXPECT_EQ(dialogs.shown[0], (std::vector<std::string>{"Do you want to save the changes you made in “asked”?",
                                                        "Your changes will be lost if you don’t save them.", "Save",
                                                        "Don't Save", "Cancel"}));
  EXPECT_EQ(controller.documents().size(), 1u);
  EXPECT_TRUE(document->window()->isVisible());
  EXPECT_EQ(readAll(path("asked.pl2")), "saved");
}

TEST_F(DocumentTest, ClosingAnUneditedDocumentAsksNothingAndEndsIt)
{
  writeAll(path("plain.pl2"), "plain");
  Document* document = controller.openDocument(path("plain.pl2"));
  ASSERT_NE(document, nullptr);
  DialogScript dialogs;
  // As the title bar's close button asks it.
  document->window()->surface()->close();
  // The document may end after close() has returned, so the test waits for the list to empty. From
  // then on the pointer must not be used.
  ASSERT_TRUE(DialogScript::runUntil([&] { return controller.documents().empty(); }));
  EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(DocumentTest, DontSaveAtTheClosePromptDiscardsTheChanges)
{
  TextDocument* document = editedFile("discarded.pl2", "saved", "edited");
  ASSERT_NE(document, nullptr);
  DialogScript dialogs;
  dialogs.click("Don't Save");
  document->window()->performClose();
  ASSERT_TRUE(DialogScript::runUntil([&] { return controller.documents().empty(); }));
  EXPECT_EQ(readAll(path("discarded.pl2")), "saved");
}

TEST_F(DocumentTest, QuitCancelledAtTheSecondDocumentClosesOnlyTheFirst)
{
  ASSERT_NE(editedFile("one.pl2", "one", "one edited"), nullptr);
  TextDocument* second = editedFile("two.pl2", "two", "two edited");
  ASSERT_NE(second, nullptr);
  DialogScript dialogs;
  // The answers follow the order in which the documents were opened: the first is discarded, the
  // second stops the quit.
  dialogs.click("Don't Save").click("Cancel");
  controller.reviewUnsavedDocumentsAndTerminate();
  ASSERT_TRUE(DialogScript::runUntil([&] { return dialogs.finished() && dialogs.shown.size() == 2; }));
  // Cancelling does not bring back the document already closed, and neither quit callback has run.
  ASSERT_EQ(controller.documents().size(), 1u);
  EXPECT_EQ(controller.documents().front().get(), second);
  EXPECT_EQ(readAll(path("one.pl2")), "one");
  EXPECT_EQ(readAll(path("two.pl2")), "two");
  EXPECT_EQ(terminations, 0);
  EXPECT_EQ(willTerminateRuns, 0);
}

TEST_F(DocumentTest, QuitSavingTheFirstAndDiscardingTheSecondTerminatesOnce)
{
  ASSERT_NE(editedFile("one.pl2", "one", "one edited"), nullptr);
  ASSERT_NE(editedFile("two.pl2", "two", "two edited"), nullptr);
  DialogScript dialogs;
  dialogs.click("Save").click("Don't Save");
  controller.reviewUnsavedDocumentsAndTerminate();
  ASSERT_TRUE(DialogScript::runUntil([&] { return terminations > 0; }));
  EXPECT_EQ(readAll(path("one.pl2")), "one edited");
  EXPECT_EQ(readAll(path("two.pl2")), "two");
  // A second request after termination must be without effect. The event loop then runs for a
  // while so that a late second termination or prompt would show up in the counts below.
  controller.reviewUnsavedDocumentsAndTerminate();
  DialogScript::runFor(100);
  EXPECT_EQ(terminations, 1);
  EXPECT_EQ(willTerminateRuns, 1);
  EXPECT_EQ(dialogs.shown.size(), 2u);
}

}  // namespace
}  // namespace pellmark::testing
