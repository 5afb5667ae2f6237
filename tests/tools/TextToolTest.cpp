// The text tool in a real document window: clicks and keys go through the
// window's event translation, and the outcome is checked against the
// design, the document's undo history and its change count.

#include "canvas/ToolEngineFixtures.h"
#include "support/TestFonts.h"
#include "support/TestPaths.h"
#include "support/gui/PopUpMenus.h"
#include "support/gui/WindowDriver.h"
#include "platform/gui/DialogScript.h"

#include "canvas/window/PVGraphicsDocumentController.h"
#include "tools/PVTextObjectTextView.h"
#include "tools/PVTextTool.h"
#include "tools/TextTools.h"

#include "model/PVDesignLayer.h"
#include "model/PVGraphicsDocument.h"
#include "model/PVSelectionList.h"
#include "model/PVUndoManager.h"

#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"
#include "graphics/text/PVTextObjectTextSystem.h"

#include "platform/gui/menus/MenuItem.h"
#include "platform/runtime/RunLoop.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/TemporaryFolder.h"
#include "platform/system/UserDefaults.h"
#include "platform/text/FontCatalog.h"
#include "platform/text/FontManager.h"

#include <QMenu>

#include <filesystem>
#include <functional>
#include <map>

using platform::AffineTransform;
using platform::Point;
using platform::Rect;

namespace pellmark::testing {
namespace {

// Types text into a document window and checks what the edit leaves in the design, the undo
// history and the change count. The fixture builds the document, takes over its canvas, fixes the
// font and paint, and selects the text tool. A test then clicks to open the editor, sends keys,
// and ends the edit with a click elsewhere, a save or a lock. While the editor is open the
// document hands out the editor's undo manager, so steps of the document are checked after the
// edit has ended. Teardown has to put back the process-wide settings that setup replaced.
class TextToolTest : public ShownCanvasTest {
public:
  // A fatal check that fails here skips the test body but not TearDown, which therefore has to
  // cope with a driver or document that was never made.
  void SetUp() override
  {
    guiTestApplication();
    testfonts::registerTestFonts();
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    // Stored preferences would otherwise decide the new document's colour model and window size,
    // and the outcome would depend on the machine. Their old values are kept for TearDown.
    for (const char* key : {"NewDocumentColorModelChoice", "NewDocumentColorModel", "Initial Window Size"}) {
      savedDefaults[key] = defaults.objectForKey(key);
      defaults.removeObjectForKey(key);
    }
    // Has to be in place before a test opens an editor, since the tests expect the tool's text
    // view to be a PVTextObjectTextView.
    PVTextObjectTextView::installAsTextViewMaker();
    for (auto& [type, factory] : textToolFactories())
      registrations.push_back(std::make_unique<PVScopedToolRegistration>(type, std::move(factory)));

    document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    ASSERT_NE(document->window(), nullptr);
    // The hub is shared beyond this document, so both pointers are cleared again once the document
    // is gone.
    installed.hub().setCurrentColorwayManager(design().colorwayManager());
    installed.hub().setCurrentSerialNumRegistry(document->graphicsDocument().objectSerialNumRegistry());
    adoptCanvas(*document->window(), document->mainView());
    canvas->setIsMaster(true);
    document->undoManager().setLevelsOfUndo(0);
    engine = dynamic_cast<PVToolEngine*>(document->toolEngine());
    ASSERT_NE(engine, nullptr);
    // Fixed font and paint, so that glyph counts, boxes and colours do not hang on what a new
    // context starts with.
    context().setFont(*platform::Font::named("DejaVuSans", 24));
    context().setFillColor(platform::Color::calibratedRGB(0, 0, 0));
    context().setHasShadow(false);
    context().setAlpha(1);
    context().setBlendMode(0);
    canvas->display();
    driver = std::make_unique<WindowDriver>(*window);
    // The check below also catches a wrong registration: tool() casts to PVTextTool and gives null
    // for a tool of another class.
    chooseTool(21);
    ASSERT_NE(tool(), nullptr);
  }

  void TearDown() override
  {
    // The driver was built on the window, so it goes before the document and the window do. The
    // registrations outlast the document, whose engine may still hold a tool made by one of them.
    driver.reset();
    document.reset();
    closeWindow();
    registrations.clear();
    PVTextObjectTextSystem::installTextViewMaker({});
    installed.hub().setCurrentSerialNumRegistry(nullptr);
    installed.hub().setCurrentColorwayManager(nullptr);
    platform::UserDefaults& defaults = platform::UserDefaults::standardUserDefaults();
    for (const auto& [key, value] : savedDefaults) {
      // A key that had no value before is removed rather than set, so the preferences end as they
      // were found.
      if (value)
        defaults.setObject(key, *value);
      else
        defaults.removeObjectForKey(key);
    }
    platform::setResourceFolderOverride({});
  }

  PVDesign& design() const { return document->graphicsDocument().design(); }
  PVToolContext& context() const { return *document->toolContext(); }
  // Not one fixed object: during an edit this is the editor's history, afterwards the document's
  // own. A reference kept across the end of an edit would name the wrong one.
  platform::UndoManager& history() const { return document->undoManager(); }
  PVTextTool* tool() const { return dynamic_cast<PVTextTool*>(engine->currentTool()); }
  const std::vector<std::shared_ptr<PVGraphic>>& created() const { return design().creationLayer()->graphics(); }
  // Null when the layer is empty or its topmost graphic is not a text. It does not tell a new text
  // from an older one, so callers also check the count or the identity.
  std::shared_ptr<PVTextGroupGraphic> lastText() const
  {
    return created().empty() ? nullptr : std::dynamic_pointer_cast<PVTextGroupGraphic>(created().back());
  }

  // Called directly rather than by a window event, so it opens an event scope of its own.
  void chooseTool(std::uint64_t type)
  {
    platform::EventScope scope;
    engine->setTool(type);
  }
  // A click at a design point, through the window.
  void clickAt(Point p) { driver->click(canvas->convertPointToView(p, nullptr)); }
  // Takes the letters a to z only, as the key is counted from 'a': 'c' is two further on and gives
  // Key_A + 2, which is Key_C. A capital or a space would come out as some other key.
  void type(const char* text)
  {
    for (const char* c = text; *c; ++c)
      driver->type(static_cast<Qt::Key>(Qt::Key_A + (*c - 'a')), {}, QString(QChar(*c)));
  }
  void backspace(int times)
  {
    for (int i = 0; i < times; ++i)
      driver->type(Qt::Key_Backspace);
  }
  // A new text object typed at `at`, ended by a click far from it.
  std::shared_ptr<PVTextGroupGraphic> typeNewText(Point at, const char* text)
  {
    clickAt(at);
    type(text);
    // Ends the edit. The point has to lie clear of any text, or the click would do more than close
    // the editor; for a text at (100, 100) it is (350, 300).
    clickAt({at.x + 250, at.y + 200});
    return lastText();
  }
  // The middle of a glyph member, where a click lands on its character.
  Point middleOf(const PVGraphic& member) const
  {
    const Rect box = member.bbox();
    return {box.midX(), box.midY()};
  }
  // Validation writes the title into the item it is given, so a loose item is enough to read what
  // the menu would show.
  std::string undoTitle()
  {
    platform::gui::MenuItem item("Undo", "undo:");
    window->validateMenuItem(item);
    return item.title();
  }
  bool isEdited() const { return document->isDocumentEdited(); }

  // An empty optional records that the key had no value.
  std::map<std::string, std::optional<platform::UserDefaults::Value>> savedDefaults;
  InstalledHub installed{72};
  std::vector<std::unique_ptr<PVScopedToolRegistration>> registrations;
  std::unique_ptr<PVGraphicsDocumentController> document;
  std::unique_ptr<WindowDriver> driver;
  // Owned by the document and not valid after it is reset.
  PVToolEngine* engine = nullptr;
};

// The boxes come in member order, so two texts can be compared glyph by glyph.
std::vector<Rect> memberBoxes(const PVGroupGraphic& group)
{
  std::vector<Rect> boxes;
  for (const auto& member : group.graphics())
    boxes.push_back(member->pathBbox());
  return boxes;
}

TEST_F(TextToolTest, ANewTextIsOneStepOfOneGlyphGraphicEach)
{
  // Changes are counted from here, so the test does not assume that a new document starts at zero.
  const std::int64_t start = document->pvChangeCount();
  clickAt({100, 100});
  ASSERT_TRUE(tool()->isEditingText());
  EXPECT_EQ(&history(), &tool()->textView()->textViewUndoManager()) << "the editor's history stands in";
  type("abc");
  clickAt({350, 300});
  EXPECT_FALSE(tool()->isEditingText());
  EXPECT_EQ(&history(), &document->ownUndoManager());
  // The cast to a reference throws if the history is of another class, and the check itself shows
  // that no lock is left over from the edit.
  EXPECT_FALSE(dynamic_cast<PVUndoManager&>(history()).locked());

  ASSERT_EQ(created().size(), 1u);
  const auto text = lastText();
  ASSERT_TRUE(text);
  ASSERT_EQ(text->graphics().size(), 3u);
  for (const auto& glyph : text->graphics()) {
    const auto* path = dynamic_cast<const PVPathGraphic*>(glyph.get());
    ASSERT_TRUE(path);
    EXPECT_TRUE(path->isClosed());
    EXPECT_TRUE(path->fillColor());
    EXPECT_FALSE(path->strokeColor()) << "no stroke width: filled only";
    EXPECT_EQ(path->maxLineWidth(), 0);
  }
  EXPECT_EQ(text->string().string(), "abc");
  EXPECT_EQ(history().undoActionName(), "Edit Text Object");
  EXPECT_EQ(undoTitle(), "Undo Edit Text Object");
  // Three keys were typed, but the edit as a whole counts as one change, and the undo below takes
  // that one back.
  EXPECT_EQ(document->pvChangeCount(), start + 1);

  history().undo();
  EXPECT_TRUE(created().empty());
  EXPECT_EQ(document->pvChangeCount(), start);
  history().redo();
  ASSERT_EQ(created().size(), 1u);
  // Pointers are compared: redo brings back the same object, not an equal copy, so later steps
  // that refer to it still hold.
  EXPECT_EQ(created().front(), text);
}

TEST_F(TextToolTest, ARightClickWhileEditingOpensTheEditorsMenuWhoseItemsActOnTheText)
{
  clickAt({100, 100});
  type("abc");
  PVTextObjectTextView* editor = tool()->textView();
  // A point inside the typed text, whose start is at (100, 100), turned into window coordinates as
  // the driver expects them.
  const Point overText = canvas->convertPointToView({105, 105}, nullptr);
  driver->press(overText, Qt::RightButton);
  driver->release(overText, Qt::RightButton);
  QMenu* shown = openPopUpMenu();
  ASSERT_NE(shown, nullptr);
  ASSERT_NE(editor->contextMenu(), nullptr);
  // The menu on screen must be the editor's own and not one the canvas put up.
  EXPECT_EQ(shown, editor->contextMenu()->qtMenu());
  EXPECT_FALSE(editor->contextMenu()->itemWithTitle("Font"));
  EXPECT_TRUE(tool()->isEditingText()) << "the right click does not switch tools";

  // Dismissed, it leaves the text as it was; a chosen item edits the text.
  dismissOpenMenu();
  EXPECT_EQ(editor->textStorage().attributedString().string(), "abc");
  // A click with the Meta modifier is the second way to the same menu.
  driver->click(overText, Qt::MetaModifier);
  ASSERT_TRUE(chooseInOpenMenu("Select All"));
  EXPECT_EQ(editor->selectedRange(), (platform::TextRange{0, 3}));
  // Typed over the selection, so the three letters give way to one. This shows that the menu item
  // acted on the live editor.
  type("x");
  clickAt({350, 300});
  ASSERT_TRUE(lastText());
  EXPECT_EQ(lastText()->string().string(), "x");
}

TEST_F(TextToolTest, ReopeningATextEndsInOneStepOrNone)
{
  const auto text = typeNewText({100, 100}, "abc");
  ASSERT_TRUE(text);
  // Taken while the text is drawn, from its middle glyph. The point stays good for the later
  // clicks because nothing in this test moves the text.
  const Point onText = middleOf(*text->graphics()[1]);

  // Left without a change: no step, drawn again.
  const std::int64_t before = document->pvChangeCount();
  const std::string lastStep = history().undoActionName();
  clickAt(onText);
  ASSERT_TRUE(tool()->isEditingText());
  EXPECT_FALSE(text->isVisible()) << "the editor shows it meanwhile";
  clickAt({400, 350});
  EXPECT_TRUE(text->isVisible());
  EXPECT_EQ(created().front(), text);
  EXPECT_EQ(document->pvChangeCount(), before);

  // Only the opacity changed: one step changing only that.
  clickAt(onText);
  // Set while the editor is open, which makes it an edit of this text and not just a setting for
  // the next one.
  context().setAlpha(0.5);
  clickAt({400, 350});
  ASSERT_EQ(created().front(), text) << "the same object, not a new one";
  EXPECT_DOUBLE_EQ(text->alpha(), 0.5);
  EXPECT_EQ(document->pvChangeCount(), before + 1);
  history().undo();
  EXPECT_DOUBLE_EQ(text->alpha(), 1);
  // The undo of an opacity change must leave the glyphs alone.
  EXPECT_EQ(text->graphics().size(), 3u);
  history().redo();
  EXPECT_DOUBLE_EQ(text->alpha(), 0.5);

  // Every character deleted: the object goes in one step.
  clickAt(onText);
  driver->type(Qt::Key_End);
  // Two more than there are letters, so deleting in an already empty text is covered too.
  backspace(5);
  clickAt({400, 350});
  EXPECT_TRUE(created().empty());
  EXPECT_EQ(history().undoActionName(), "Edit Text Object");
  // The opacity step was undone and redone, which leaves before + 1; the removal adds one more.
  EXPECT_EQ(document->pvChangeCount(), before + 2);
  history().undo();
  ASSERT_EQ(created().size(), 1u);
  EXPECT_EQ(created().front(), text);
  // The text was hidden when it was removed, as the editor stood in for it, so undo has to bring
  // back its visibility as well as its place.
  EXPECT_TRUE(text->isVisible());
}

TEST_F(TextToolTest, AnEditedTextKeepsItsTransformClipAndPlaceInItsGroup)
{
  const auto text = typeNewText({100, 100}, "abc");
  ASSERT_TRUE(text);
  // Turned by 90° and scaled ×2 about its start, clipped, second of a group.
  {
    // The order matters: the start (100, 100) is first moved to the origin, so that turning and
    // scaling leave it there, and the last translation puts it at (200, 150).
    AffineTransform turn = AffineTransform::translation(-100, -100);
    turn.appendTransform(AffineTransform::rotationByDegrees(90));
    turn.appendTransform(AffineTransform::scaling(2, 2));
    turn.appendTransform(AffineTransform::translation(200, 150));
    text->xformMe(turn, 5);
  }
  platform::BezierPath clip;
  clip.appendRect(text->bbox());
  text->addClip(clip);
  // An empty path that takes the first place in the group. Without it, an edited text put back at
  // the wrong index could go unnoticed.
  auto below = PVPathGraphic::make(PVPathGraphic::Attributes{});
  auto group = PVGroupGraphic::make();
  {
    platform::EventScope scope;
    // Taken out of the layer before it joins the group, so that it has one parent at a time.
    text->deleteMe();
    group->addGraphic(below);
    group->addGraphic(text);
    design().creationLayer()->addGraphic(group);
  }
  // Read after the turn and the move into the group, since this is the state that the edit has to
  // keep.
  const AffineTransform xform = text->xform();
  const std::vector<Rect> glyphsBefore = memberBoxes(*text);

  // Aims at the last glyph where the transform has put it, so the hit test has to follow the
  // transform too.
  clickAt(middleOf(*text->graphics()[2]));
  ASSERT_TRUE(tool()->isEditingText());
  driver->type(Qt::Key_End);
  type("d");
  clickAt({450, 380});

  ASSERT_EQ(group->graphics().size(), 2u);
  const auto edited = std::dynamic_pointer_cast<PVTextGroupGraphic>(group->graphics()[1]);
  ASSERT_TRUE(edited);
  // A change of the string makes a new object, unlike a change of opacity, which keeps the old
  // one. Transform, clip and place must therefore be carried over.
  EXPECT_NE(edited, text);
  EXPECT_EQ(edited->string().string(), "abcd");
  EXPECT_EQ(edited->xform(), xform);
  ASSERT_TRUE(edited->hasClips());
  EXPECT_EQ(edited->clips()->front().bounds(), clip.bounds());
  const std::vector<Rect> glyphsAfter = memberBoxes(*edited);
  ASSERT_EQ(glyphsAfter.size(), 4u);
  // The added fourth glyph has no counterpart from before. The first three must stay where they
  // were, which fails if the transform is applied twice or lost.
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_NEAR(glyphsAfter[i].minX(), glyphsBefore[i].minX(), 1e-6) << i;
    EXPECT_NEAR(glyphsAfter[i].minY(), glyphsBefore[i].minY(), 1e-6) << i;
    EXPECT_NEAR(glyphsAfter[i].maxX(), glyphsBefore[i].maxX(), 1e-6) << i;
    EXPECT_NEAR(glyphsAfter[i].maxY(), glyphsBefore[i].maxY(), 1e-6) << i;
  }
  history().undo();
  ASSERT_EQ(group->graphics().size(), 2u);
  // Undo puts the old object back at its index, not at the end of the layer.
  EXPECT_EQ(group->graphics()[1], text);
}

TEST_F(TextToolTest, ASaveWhileEditingHoldsTheEditAndLeavesTheDocumentClean)
{
  // A folder of its own: another test run on this machine may save at once.
  const auto folder = platform::TemporaryFolder::create("text-tool");
  ASSERT_TRUE(folder);
  const std::string file = folder->path() + "/save.pl2";
  clickAt({100, 100});
  type("abc");
  bool written = false;
  {
    platform::EventScope scope;
    // The result arrives through the callback and is checked after the scope has closed.
    document->saveToFile(file, kPellmarkFileType, [&](bool ok) { written = ok; });
  }
  ASSERT_TRUE(written);
  EXPECT_FALSE(tool()->isEditingText());
  EXPECT_FALSE(isEdited());
  // The save ends the edit, which is itself a change, and must still finish with a count of zero.
  // Were the edit ended after the count was cleared, this would read 1.
  EXPECT_EQ(document->pvChangeCount(), 0);
  {
    PVGraphicsDocument saved;
    // Answers yes for any font, so that reading does not depend on which ones are installed.
    saved.setFontAvailability([](const std::string&) { return true; });
    ASSERT_TRUE(saved.readFromFile(file, kPellmarkFileType));
    // Read back by a second document: the text typed just before the save has to be in the file,
    // not only in the window.
    ASSERT_EQ(saved.design().creationLayer()->graphics().size(), 1u);
  }
  std::filesystem::remove(file);

  typeNewText({100, 250}, "de");
  EXPECT_TRUE(isEdited()) << "the next change counts";
  EXPECT_EQ(document->pvChangeCount(), 1);
}

// Ended by anything but a save of the file, the edit is a change the file
// does not hold: the document must show it.
TEST_F(TextToolTest, AnEditEndedWithoutASaveLeavesTheDocumentEdited)
{
  const struct {
    const char* why;
    std::function<void(TextToolTest&)> end;
  } cases[] = {
      {"creation layer locked", [](TextToolTest& t) { t.design().setLayerAtIndexLocked(0, true); }},
      {"export", [](TextToolTest& t) {
         // Posts the notification by hand, with the document as its sender, so the edit ends as
         // for an export without one being run.
         platform::NotificationCenter::defaultCenter().post(PVDocumentWillSaveExportOrPrint,
                                                            &t.document->graphicsDocument());
       }},
      {"failed save", [](TextToolTest& t) {
         // The answer is scripted before the save, because the failure puts up a dialog that would
         // otherwise wait for a user.
         DialogScript script;
         script.click("OK");
         bool written = false;
         // No file can be created under /proc, so the write fails whatever rights the test runs
         // with.
         t.document->saveToFile("/proc/pellmark-text-tool.pl2", kPellmarkFileType, [&](bool ok) { written = ok; });
         EXPECT_FALSE(written);
         EXPECT_FALSE(t.document->fileName() == "/proc/pellmark-text-tool.pl2");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    // The cases share one document. The first leaves the layer locked, and each leaves a count of
    // 1, so both are put back before the next text is typed.
    design().setLayerAtIndexLocked(0, false);
    document->updateChangeCount(platform::gui::ChangeKind::Cleared);
    clickAt({100, 100});
    type("ab");
    {
      platform::EventScope scope;
      c.end(*this);
    }
    EXPECT_FALSE(tool()->isEditingText());
    EXPECT_TRUE(isEdited());
    EXPECT_EQ(document->pvChangeCount(), 1);
    EXPECT_EQ(&history(), &document->ownUndoManager());
  }
}

TEST_F(TextToolTest, AClickOnALockedTextStartsANewTextOnlyWhereOneMayGo)
{
  const auto locked = typeNewText({100, 100}, "abc");
  ASSERT_TRUE(locked);
  locked->setLocked(true);
  const Point onLocked = middleOf(*locked->graphics()[1]);

  // The creation layer takes new text: a new one starts there.
  clickAt(onLocked);
  ASSERT_TRUE(tool()->isEditingText());
  // Null means that a new text is being typed. The locked one under the click was not opened.
  EXPECT_EQ(tool()->editingGraphic(), nullptr);
  type("x");
  clickAt({400, 350});
  ASSERT_EQ(created().size(), 2u);
  // The new text goes on top, at the back of the list, and the locked one keeps its place at the
  // front.
  EXPECT_EQ(created().front(), locked);
  EXPECT_EQ(locked->string().string(), "abc");
  EXPECT_TRUE(locked->isVisible());

  // Locked creation layer: nothing happens.
  design().setLayerAtIndexLocked(0, true);
  const std::int64_t count = document->pvChangeCount();
  clickAt(onLocked);
  EXPECT_FALSE(tool()->isEditingText());
  // With no editor open the key must not reach the design, so the count of objects and of changes
  // stays as it was.
  type("y");
  EXPECT_EQ(created().size(), 2u);
  EXPECT_EQ(document->pvChangeCount(), count);
  design().setLayerAtIndexLocked(0, false);
}

TEST_F(TextToolTest, GlyphsKeepTheirPaintThroughASaveAndAnotherEdit)
{
  context().setFont(*platform::Font::named("DejaVuSans-Bold", 24));
  context().setFillColor(platform::Color::calibratedRGB(1, 0, 0));
  context().setHasShadow(true);
  const auto text = typeNewText({100, 100}, "ab");
  ASSERT_TRUE(text);
  // A folder of its own: another test run on this machine may save at once.
  const auto folder = platform::TemporaryFolder::create("text-tool");
  ASSERT_TRUE(folder);
  const std::string file = folder->path() + "/paint.pl2";
  bool written = false;
  {
    platform::EventScope scope;
    document->saveToFile(file, kPellmarkFileType, [&](bool ok) { written = ok; });
  }
  ASSERT_TRUE(written);
  PVGraphicsDocument saved;
  saved.setFontAvailability([](const std::string&) { return true; });
  ASSERT_TRUE(saved.readFromFile(file, kPellmarkFileType));
  std::filesystem::remove(file);
  const auto read = std::dynamic_pointer_cast<PVTextGroupGraphic>(saved.design().creationLayer()->graphics().front());
  ASSERT_TRUE(read);

  // Opened again from what was read: the paint passes through the editor.
  {
    platform::EventScope scope;
    // The text read from the file takes the place of the one it was saved from, so the click below
    // cannot open the original.
    text->deleteMe();
    design().creationLayer()->addGraphic(read);
  }
  // Deliberately unlike the saved paint. If the editor painted old letters from the context, they
  // would turn blue and lose their shadow.
  context().setFillColor(platform::Color::calibratedRGB(0, 0, 1));
  context().setHasShadow(false);
  clickAt(middleOf(*read->graphics()[1]));
  ASSERT_TRUE(tool()->isEditingText());
  driver->type(Qt::Key_End);
  type("a");
  clickAt({400, 350});
  const auto edited = lastText();
  ASSERT_TRUE(edited);
  ASSERT_NE(edited, read);
  ASSERT_EQ(edited->graphics().size(), 3u);
  // Covers the two letters that came from the file; the third was typed under the new settings.
  for (std::size_t i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    const PVGraphic& glyph = *edited->graphics()[i];
    ASSERT_TRUE(glyph.fillColor());
    EXPECT_NEAR(glyph.fillColor()->toRGBA().red, 1, 1e-6);
    EXPECT_NEAR(glyph.fillColor()->toRGBA().blue, 0, 1e-6);
    EXPECT_TRUE(glyph.shadow());
  }
}

// Type 1 faces have no font tables; their glyphs draw all the same, and an
// edit of such a text keeps it.
TEST_F(TextToolTest, TextInAType1FaceIsMadeAndKeptThroughAnEdit)
{
  const platform::FontRecordPtr italic = platform::FontCatalog::shared().resolvedFace("Nimbus Roman [urw]", "Italic");
  ASSERT_TRUE(italic) << "the URW Type 1 fonts are missing (run scripts/setup)";
  context().setFont(platform::Font::fromRecord(italic, 30));
  const auto text = typeNewText({100, 100}, "abc");
  ASSERT_TRUE(text);
  ASSERT_EQ(text->graphics().size(), 3u);
  for (const auto& glyph : text->graphics())
    EXPECT_FALSE(platform::isEmptyRect(glyph->pathBbox()));

  clickAt(middleOf(*text->graphics()[1]));
  ASSERT_TRUE(tool()->isEditingText());
  driver->type(Qt::Key_End);
  type("d");
  clickAt({400, 350});
  ASSERT_EQ(created().size(), 1u) << "the text is kept";
  const auto edited = lastText();
  ASSERT_TRUE(edited);
  EXPECT_EQ(edited->string().string(), "abcd");
  ASSERT_EQ(edited->graphics().size(), 4u);
  for (const auto& glyph : edited->graphics())
    EXPECT_FALSE(platform::isEmptyRect(glyph->pathBbox()));
}

// The whole of a text in a Type 1 face given another face, as the face
// pop-up gives it or as a whole font is chosen: the text is drawn in the new
// face and kept, never taken away because its glyphs could not be drawn.
TEST_F(TextToolTest, AType1TextGivenAnotherFaceIsDrawnInItAndKept)
{
  const platform::FontRecordPtr roman = platform::FontCatalog::shared().resolvedFace("Nimbus Roman [urw]", "Regular");
  const platform::FontRecordPtr italic = platform::FontCatalog::shared().resolvedFace("Nimbus Roman [urw]", "Italic");
  // A machine without these fonts skips this test, while the one above fails on it.
  if (!roman || !italic)
    GTEST_SKIP() << "this machine has no URW Type 1 fonts (scripts/setup installs them)";
  struct Case {
    const char* name;
    std::function<void(PVToolContext&)> choose;
  };
  const Case cases[] = {
      {"the face pop-up's Italic",
       [](PVToolContext& c) {
         // The pop-up lists the members of the font's family and hands the
         // chosen one's name.
         for (const platform::FontFamilyMember& member :
              platform::FontManager::availableMembersOfFontFamily(c.font().familyName()))
           if (member.faceName == "Italic")
             return c.setFontFace(member.postScriptName);
         // Reached only when no member matched, as the loop returns on the first that does.
         ADD_FAILURE() << "the face pop-up offers no Italic for " << c.font().familyName();
       }},
      {"the Type 1 italic as a whole font",
       [&](PVToolContext& c) { c.setFont(platform::Font::fromRecord(italic, 30)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The case before left the context in the italic face, so it is set back before the next text
    // is typed.
    context().setFont(platform::Font::fromRecord(roman, 30));
    const std::size_t before = created().size();
    // Moves down by 60 for each object already there, 100 and then 160, so the click does not open
    // the text of the case before.
    const auto text = typeNewText({100, 100 + 60.0 * static_cast<double>(before)}, "abc");
    ASSERT_TRUE(text);
    ASSERT_EQ(text->graphics().size(), 3u);

    clickAt(middleOf(*text->graphics()[1]));
    ASSERT_TRUE(tool()->isEditingText());
    // Home, then End with Shift, selects the whole text, so the face chosen below applies to every
    // letter.
    driver->type(Qt::Key_Home);
    driver->type(Qt::Key_End, Qt::ShiftModifier);
    {
      platform::EventScope scope;  // one choice from a pop-up menu
      c.choose(context());
    }
    clickAt({400, 350});
    // One more than before the case began: the changed text replaces the typed one and does not
    // join it.
    ASSERT_EQ(created().size(), before + 1) << "the text is kept";
    const auto changed = lastText();
    ASSERT_TRUE(changed);
    EXPECT_TRUE(changed->isVisible());
    EXPECT_EQ(changed->string().string(), "abc");
    const platform::Font& face = *changed->string().attributesAt(0).font;
    EXPECT_EQ(face.faceName(), "Italic");
    EXPECT_TRUE(face.traits() & platform::ItalicFontMask);
    ASSERT_EQ(changed->graphics().size(), 3u);
    for (const auto& glyph : changed->graphics())
      EXPECT_FALSE(platform::isEmptyRect(glyph->pathBbox()));
  }
}

// Text too small for any glyph to be made leaves the object it was typed
// into as it was, rather than an object nothing shows.
TEST_F(TextToolTest, ATextWhoseGlyphsCannotBeDrawnIsKeptAsItWas)
{
  const auto text = typeNewText({100, 100}, "abc");
  ASSERT_TRUE(text);
  clickAt(middleOf(*text->graphics()[1]));
  ASSERT_TRUE(tool()->isEditingText());
  driver->type(Qt::Key_Home);
  driver->type(Qt::Key_End, Qt::ShiftModifier);
  // Applied to the whole selection, so no letter keeps a size that could still be drawn.
  context().setFontSize(1e-10);
  clickAt({400, 350});
  ASSERT_EQ(created().size(), 1u);
  EXPECT_EQ(created().front(), text);
  EXPECT_TRUE(text->isVisible());
  EXPECT_EQ(text->graphics().size(), 3u);
}

// The size, family and slant of selected text change one at a time: a bold
// word in the selection stays bold and the others stay plain.
TEST_F(TextToolTest, ChangingOneFontAttributeOfASelectionKeepsTheOthers)
{
  clickAt({100, 100});
  type("abc");
  // The caret moves from behind c to behind b, and the next key, with Shift, selects b alone. That
  // makes the middle letter the bold one.
  driver->type(Qt::Key_Left);
  driver->type(Qt::Key_Left, Qt::ShiftModifier);
  context().toggleBoldFontTrait(true);
  driver->type(Qt::Key_Home);
  driver->type(Qt::Key_End, Qt::ShiftModifier);
  PVTextObjectTextView* editor = tool()->textView();
  ASSERT_EQ(editor->selectedRange(), (platform::TextRange{0, 3}));
  // Reads the editor's live text and returns a copy, so each call shows the font as it is at that
  // moment.
  const auto fontAt = [&](std::size_t i) { return *editor->textStorage().attributedString().attributesAt(i).font; };

  context().setFontSize(40);
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(fontAt(i).pointSize(), 40) << i;
  EXPECT_TRUE(fontAt(1).isBold());
  EXPECT_FALSE(fontAt(0).isBold());
  context().toggleItalicFontTrait(true);
  // The italic change has to be added to the font of each letter. Giving the whole selection one
  // font would make b plain or its neighbours bold.
  EXPECT_TRUE(fontAt(1).isBold());
  EXPECT_FALSE(fontAt(2).isBold());
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_TRUE(fontAt(i).isItalic()) << i;
    EXPECT_EQ(fontAt(i).pointSize(), 40) << i;
  }
  context().setFontSize(30);
  clickAt({400, 350});
  const auto text = lastText();
  ASSERT_TRUE(text);
  // Checked again in the finished object: b has both traits and a only the slant, and the last
  // size, set just before the edit ended, has come through.
  EXPECT_EQ(text->string().attributesAt(1).font->fontName(), "DejaVuSans-BoldOblique");
  EXPECT_EQ(text->string().attributesAt(0).font->fontName(), "DejaVuSans-Oblique");
  EXPECT_EQ(text->string().attributesAt(2).font->pointSize(), 30);
}

}  // namespace
}  // namespace pellmark::testing
