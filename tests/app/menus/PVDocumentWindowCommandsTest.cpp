// Commands through a real document window of the running program, where
// they ask the document and its canvas for more than the graphics: the
// text being edited (Delete, Deselect All, Cut and Copy, the stripe, the
// text panel's font row, Fit), the guidelines switch (Convert to
// Guideline), the paper and the design's extent (Fit), typed
// magnifications (the view bar and the Box Zoom panel), the clipboard's own
// objects entry (Paste), the machine's fonts in the font pop-up and in PDF
// text converted to objects.
#include "app/PaletteFakes.h"
#include "app/menus/PVMainMenu.h"
#include "app/palettes/framework/PVPaletteList.h"
#include "app/palettes/bars/PVToolControlPalette.h"
#include "app/palettes/bars/PVViewPalette.h"
#include "canvas/engine/PVToolEngine.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "commands/PVGraphicViewActionHandler.h"
#include "commands/PVGraphicViewActions.h"
#include "canvas/interfaces/PVGraphicObjectsPboardType.h"
#include "commands/PVPasteboardTypes.h"
#include "commands/PDFPageSources.h"
#include "commands/PVPDFObjectsReader.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"
#include "io/pdf/PVPDFReader.h"
#include "graphics/text/PVTextObjectTextSystem.h"
#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"
#include "model/PVSelectionList.h"
#include "model/PVToolContext.h"
#include "options/sets/PVToolControlSets.h"
#include "options/views/text/PVFontControlsView.h"
#include "platform/gui/controls/widgets/PopUpButton.h"
#include "options/views/readouts/PVZoomReadoutControlsView.h"
#include "platform/gui/controls/common/Control.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/plist/PlistSerialization.h"
#include "platform/runtime/RunLoop.h"
#include "platform/text/Font.h"
#include "platform/text/FontManager.h"
#include "support/TestFonts.h"
#include "support/gui/WindowDriver.h"
#include "tools/PVTextObjectTextView.h"
#include "tools/TextTools.h"

#include <QAbstractButton>
#include <QBuffer>
#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QImage>
#include <QLineEdit>
#include <QMimeData>
#include <QStyle>
#include <QTest>

#include <any>
#include <cmath>
#include <map>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;

// The far edges are checked as well as the near ones, because a finite origin and a finite size
// can still add up to infinity. A NaN edge or an empty rectangle fails too.
bool isFiniteArea(const Rect& r)
{
  return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.maxX()) && std::isfinite(r.maxY()) &&
         r.width() > 0 && r.height() > 0;
}

// Shared edges count as inside, and there is no tolerance for rounding.
bool contains(const Rect& outer, const Rect& inner)
{
  return outer.minX() <= inner.minX() && outer.minY() <= inner.minY() && outer.maxX() >= inner.maxX() &&
         outer.maxY() >= inner.maxY();
}

// Every test works on a real document window with its canvas, tool engine and tool panel. Clicks
// and keys go through the driver, menu commands through the responder chain, and the results are
// read from the design, the text editor and the panels' controls.
class DocumentWindowCommandsTest : public PaletteTest {
protected:
  // Fonts, the text view maker, the tools and their control sets are registered before the tool
  // panel and the document are created. The windows are shown and waited for before any test sends
  // them events.
  void SetUp() override
  {
    PaletteTest::SetUp();
    testfonts::registerTestFonts();
    PVTextObjectTextView::installAsTextViewMaker();
    registerTextTools();
    registerToolControlSets();
    toolPalette = std::make_unique<PVToolControlPalette>();
    ASSERT_NE(toolPalette->palettePanel(), nullptr);
    document = std::make_unique<PVGraphicsDocumentController>();
    document->makeWindowControllers();
    ASSERT_NE(document->window(), nullptr);
    WindowDriver::showAndWait(*document->window());
    canvas = document->mainView();
    // The tests make their canvas the master by hand, and TearDown takes that back while the
    // canvas still exists.
    canvas->setIsMaster(true);
    toolPalette->orderFront();
    WindowDriver::showAndWait(*toolPalette->palettePanel());
    engine = dynamic_cast<PVToolEngine*>(document->toolEngine());
    ASSERT_NE(engine, nullptr);
    // Typed text starts in this font, which is what the tests mean when they expect 24 points or
    // the plain face.
    context().setFont(*platform::Font::named("DejaVuSans", 24));
    driver = std::make_unique<WindowDriver>(*document->window());
  }
  // The order matters: the driver refers to the document's window, and the canvas belongs to the
  // document, so both are finished with before the document goes. The text view maker is emptied
  // after that, so that later tests do not inherit it.
  void TearDown() override
  {
    driver.reset();
    canvas->setIsMaster(false);
    toolPalette.reset();
    document.reset();
    PVTextObjectTextSystem::installTextViewMaker({});
    PaletteTest::TearDown();
  }

  PVDesign& design() { return document->graphicsDocument().design(); }
  PVToolContext& context() { return *document->toolContext(); }
  PVSelectionList& selection() { return *document->selectionList(); }
  // The tests check this for null after they start typing; the other helpers below use it without
  // a check.
  PVTextObjectTextView* editor()
  {
    return PVTextObjectTextView::of(*document->graphicsDocument().textObjectTextSystem());
  }
  // This may be called only while a text is being edited, since it goes straight through the
  // editor.
  std::string editedText() { return editor()->textStorage().attributedString().string(); }

  // The rectangle goes straight into the creation layer, without a tool or the mouse, so a test
  // can add one before it begins typing.
  std::shared_ptr<PVPathGraphic> box(const Rect& r)
  {
    PVPathGraphic::Attributes a;
    a.path = platform::BezierPath::withRect(r);
    a.fillColor = platform::Color::deviceRGB(0.2, 0.4, 0.8);
    auto graphic = PVPathGraphic::make(a);
    design().creationLayer()->addGraphic(graphic);
    return graphic;
  }

  // A menu item's action along the canvas's responder chain, as the menu
  // sends and validates it.
  platform::gui::Responder* targetFor(const std::string& action)
  {
    // The first responder from the canvas upwards that knows the action gets it. If none does, the
    // result is null, and both send() and enabled() answer false.
    for (platform::gui::Responder* r = canvas; r; r = r->nextResponder())
      if (r->respondsToAction(action))
        return r;
    return nullptr;
  }
  // False means either that nothing answers the action or that the one who does refused it. Tests
  // that need the command to happen therefore assert the result.
  bool send(const std::string& action, int tag = 0)
  {
    platform::gui::MenuItem item("", action);
    item.setTag(tag);
    platform::gui::Responder* target = targetFor(action);
    return target && target->performAction(action, &item);
  }
  bool enabled(const std::string& action, int tag)
  {
    platform::gui::MenuItem item("", action);
    item.setTag(tag);
    platform::gui::Responder* target = targetFor(action);
    return target && target->validateMenuItem(item);
  }
  // The buttons are validated first, because their state would otherwise date from before the
  // latest change of selection.
  bool stripeEnabled(int segment)
  {
    document->validateBottomStripeButtons();
    return document->bottomStripeSegmentedControl()->isEnabled(segment);
  }

  // The text tool typing `text` into a new text object at `at`.
  void startTyping(Point at, const char* text)
  {
    {
      // Choosing the tool gets an event scope of its own, which has ended before the click is
      // sent.
      platform::EventScope scope;
      engine->setTool(21);
    }
    driver->click(canvas->convertPointToView(at, nullptr));
    // Only the letters a to z work here, as the key is counted from "a": "c" is two further on and
    // becomes the key C.
    for (const char* c = text; *c; ++c)
      driver->type(static_cast<Qt::Key>(Qt::Key_A + (*c - 'a')), {}, QString(QChar(*c)));
  }

  // The shared panel is looked up by its tag and must exist as a view bar, since the result is
  // dereferenced at once.
  PVViewPalette& viewBar()
  {
    return *dynamic_cast<PVViewPalette*>(PVPaletteList::sharedPalette(PVPaletteList::kViewPaletteTag));
  }
  void typeInViewBar(const std::string& text)
  {
    // Setting the text from code does not count as the user committing it, so the handler is
    // called by hand with the box as its sender.
    QComboBox* field = viewBar().controls().magificationComboBox;
    field->setEditText(QString::fromStdString(text));
    viewBar().handleMagificationComboBox(platform::gui::Control::of(field));
  }
  // The Box Zoom tool's panel, showing for the document.
  QLineEdit* boxZoomField()
  {
    // The tool is chosen on each call, so the field is shown even if another tool was active
    // before.
    engine->setTool(3);
    return PVZoomReadoutControlsView::sharedControlsView().magnificationReadoutTextField();
  }
  // Unlike typeInViewBar(), this sends real key events. The old text is selected first so that
  // typing replaces it, and Return commits the new value.
  static void typeInto(QLineEdit* field, const std::string& text)
  {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, QString::fromStdString(text));
    QTest::keyClick(field, Qt::Key_Return);
  }

  std::unique_ptr<PVGraphicsDocumentController> document;
  std::unique_ptr<PVToolControlPalette> toolPalette;
  // The canvas and the engine are borrowed from the document and are valid only until TearDown
  // resets it.
  PVGraphicView* canvas = nullptr;
  PVToolEngine* engine = nullptr;
  std::unique_ptr<WindowDriver> driver;
};

TEST_F(DocumentWindowCommandsTest, WhileTextIsEditedDeleteDeselectCutAndCopyActOnTheText)
{
  // This graphic is here as something the Delete command could wrongly take while the text is
  // being edited.
  box({300, 300, 40, 40});
  startTyping({100, 100}, "abcd");
  ASSERT_NE(editor(), nullptr);
  ASSERT_EQ(editedText(), "abcd");
  // The count is taken in the middle of the edit, so that it can be compared again after the
  // Delete without the edit having ended.
  const std::size_t graphics = design().creationLayer()->graphics().size();

  // Nothing selected in the text: nothing to cut, copy, delete or clear.
  editor()->setSelectedRange({4, 0});
  EXPECT_FALSE(enabled("cut:", kPVCutTag));
  EXPECT_FALSE(enabled("copy:", kPVCopyTag));
  EXPECT_FALSE(stripeEnabled(8)) << "Delete";
  EXPECT_FALSE(stripeEnabled(6)) << "Clear";

  // A range is a start and a length: {1, 2} selects "bc", so deleting it leaves "ad".
  editor()->setSelectedRange({1, 2});
  EXPECT_TRUE(enabled("cut:", kPVCutTag));
  EXPECT_TRUE(enabled("copy:", kPVCopyTag));
  EXPECT_TRUE(stripeEnabled(8));
  EXPECT_TRUE(stripeEnabled(6));

  ASSERT_TRUE(send("deleteSelectedObjects:", kPVDeleteTag));
  EXPECT_EQ(editedText(), "ad");
  EXPECT_EQ(design().creationLayer()->graphics().size(), graphics) << "no graphic deleted";

  // The whole of "ad" is selected. Deselect All must only shrink the selection to nothing and
  // leave the letters standing.
  editor()->setSelectedRange({0, 2});
  ASSERT_TRUE(send("deselectAll:"));
  EXPECT_EQ(editor()->selectedRange().length, 0u);
  EXPECT_EQ(editedText(), "ad");
}

TEST_F(DocumentWindowCommandsTest, TheTextPanelShowsTheFontAtTheCaret)
{
  startTyping({100, 100}, "ab");
  ASSERT_NE(editor(), nullptr);
  PVFontControlsView& fonts = PVFontControlsView::sharedControlsView();
  ASSERT_NE(fonts.fontSizeComboBox(), nullptr);
  // The first character in another family and size.
  editor()->setSelectedRange({0, 1});
  // The font goes to the selected character only, so "a" becomes 40 points in the serif family
  // while "b" stays at 24 in the sans.
  context().setFont(*platform::Font::named("DejaVuSerif", 40));
  // Size and family are read as one string, so that a panel showing the size of one letter with
  // the family of the other fails.
  const auto shown = [&] {
    return fonts.fontSizeComboBox()->currentText().toStdString() + " " + fonts.fontFamilyPopup()->titleOfSelectedItem();
  };

  // A caret takes the font of the character before it: at 2 that is "b" with 24 points, at 1 it is
  // "a" with 40.
  editor()->setSelectedRange({2, 0});
  EXPECT_EQ(context().font().pointSize(), 24);
  EXPECT_EQ(shown(), "24.0 pts " + std::string(testfonts::kSans));
  editor()->setSelectedRange({1, 0});
  EXPECT_EQ(context().font().pointSize(), 40);
  EXPECT_EQ(shown(), "40.0 pts " + std::string(testfonts::kSerif));
}

// Edit > Cut and Copy as the menu bar validates them while the text view
// has the keyboard: enabled only with characters selected.
TEST_F(DocumentWindowCommandsTest, EditCutAndCopyNeedSelectedCharactersWhileTheTextViewHasTheKeyboard)
{
  PVMainMenu main;
  platform::gui::MenuItem* editItem = main.menu().itemWithTag(3002);
  ASSERT_TRUE(editItem && editItem->submenu());
  platform::gui::Menu& edit = *editItem->submenu();
  platform::gui::MenuItem* cut = edit.itemWithTag(kPVCutTag);
  platform::gui::MenuItem* copy = edit.itemWithTag(kPVCopyTag);
  ASSERT_TRUE(cut && copy);
  platform::gui::Application& app = guiTestApplication();

  startTyping({100, 100}, "abcd");
  // If the action went to the canvas instead, the checks below would test another validation than
  // the text view's.
  ASSERT_EQ(app.targetForAction(cut->action()), editor()) << "the text view has the keyboard";
  // The items keep their old state until the menu is updated, so an update comes before each group
  // of checks.
  edit.update();
  EXPECT_FALSE(cut->isEnabled());
  EXPECT_FALSE(copy->isEnabled());

  // Two steps left with Shift held from the end of "abcd" select "cd". Cutting leaves "ab", and
  // pasting at the caret gives "abcd" again.
  driver->type(Qt::Key_Left, Qt::ShiftModifier);
  driver->type(Qt::Key_Left, Qt::ShiftModifier);
  edit.update();
  EXPECT_TRUE(cut->isEnabled());
  EXPECT_TRUE(copy->isEnabled());
  ASSERT_TRUE(app.sendAction(cut->action(), nullptr, cut));
  EXPECT_EQ(editedText(), "ab");
  edit.update();
  EXPECT_FALSE(cut->isEnabled()) << "what was selected is gone";
  EXPECT_FALSE(copy->isEnabled());

  // The edit goes on: what was cut comes back.
  ASSERT_TRUE(app.sendAction("paste:", nullptr, nullptr));
  EXPECT_EQ(editedText(), "abcd");
}

// The text panel's font row follows the caret however it is placed: a
// click, a drag, a double click and the arrows, in a text whose middle
// word is bold.
TEST_F(DocumentWindowCommandsTest, TheTextPanelFollowsTheCaretPlacedByTheMouseOrTheKeys)
{
  startTyping({100, 100}, "aaabbbccc");
  ASSERT_NE(editor(), nullptr);
  // Characters 3 to 5, the "bbb", are made bold; 0 to 2 and 6 to 8 stay plain.
  editor()->setSelectedRange({3, 3});
  {
    platform::EventScope scope;
    context().setFont(*platform::Font::named("DejaVuSans-Bold", 24));
  }
  // A click on an empty part of the canvas ends the edit, and only then is the text in the layer
  // as a graphic.
  driver->click(canvas->convertPointToView({450, 400}, nullptr));
  ASSERT_FALSE(engine->currentTool()->isEditingText());
  const auto text = std::dynamic_pointer_cast<PVTextGroupGraphic>(design().creationLayer()->graphics().back());
  ASSERT_TRUE(text);
  // The text group holds one graphic per character, which is what lets letter() find a character
  // by its index.
  ASSERT_EQ(text->graphics().size(), 9u);
  // The middle of a letter: the caret goes to one of its sides, after a
  // letter of the same word.
  const auto letter = [&](std::size_t i) {
    const Rect glyph = text->graphics()[i]->bbox();
    return canvas->convertPointToView({glyph.midX(), glyph.midY()}, nullptr);
  };
  PVFontControlsView& fonts = PVFontControlsView::sharedControlsView();
  // The face is read from the pop-up each time, so the checks see what the panel shows and not
  // only what the context holds.
  const auto face = [&] { return fonts.fontFacePopup()->currentText().toStdString(); };

  // Letters 4 and 7 are the middle ones of "bbb" and "ccc", so on whichever side of them the caret
  // lands, the letter before it has the expected face.
  driver->click(letter(4));
  ASSERT_TRUE(engine->currentTool()->isEditingText());
  EXPECT_EQ(face(), "Bold") << "clicked into the bold word";
  driver->click(letter(7));
  EXPECT_EQ(face(), "Book") << "clicked into the last word";
  driver->click(letter(4));
  EXPECT_EQ(face(), "Bold") << "clicked back";

  // The drag selects characters instead of placing a caret; the panel must then show the face of
  // what is selected.
  driver->press(letter(7));
  driver->drag(letter(8));
  driver->release(letter(8));
  EXPECT_GT(editor()->selectedRange().length, 0u);
  EXPECT_EQ(face(), "Book") << "dragged over the last word";

  driver->click(letter(4));
  EXPECT_EQ(face(), "Bold");
  // The pause keeps the click just made from being counted together with the next two, which are
  // meant to be the double click.
  driver->pause(1000);
  driver->click(letter(1));
  driver->click(letter(1));
  // There is no space in the text, so all nine letters are one word. The selection begins with the
  // plain "a", and the panel shows the face at its start.
  EXPECT_EQ(editor()->selectedRange().length, 9u) << "a double click selects the word";
  EXPECT_EQ(face(), "Book") << "the word starts plain";

  // Right shrinks the selection to its end at 9, and four steps left bring the caret to 5, behind
  // the second "b". The "x" typed there takes that letter's bold face and gives "aaabbxbccc".
  driver->type(Qt::Key_Right);
  driver->type(Qt::Key_Left);
  driver->type(Qt::Key_Left);
  driver->type(Qt::Key_Left);
  driver->type(Qt::Key_Left);
  EXPECT_EQ(face(), "Bold") << "moved back into the bold word";
  driver->type(Qt::Key_X, {}, QStringLiteral("x"));
  EXPECT_EQ(face(), "Bold") << "typed in it";
  EXPECT_EQ(editedText(), "aaabbxbccc");
}

TEST_F(DocumentWindowCommandsTest, ConvertToGuidelineWithGuidelinesHiddenShowsThem)
{
  const auto graphic = box({50, 50, 60, 60});
  // With the switch off the converted graphic would disappear as soon as it became a guideline, so
  // the command has to turn the switch on.
  canvas->setGuidelinesVisible(false);
  selection().addGraphic(graphic);
  ASSERT_TRUE(enabled("convertToGuideline:", kPVConvertToGuidelineTag));
  ASSERT_TRUE(send("convertToGuideline:", kPVConvertToGuidelineTag));
  EXPECT_TRUE(graphic->isGuideline());
  EXPECT_TRUE(canvas->guidelinesVisible()) << "the converted graphics stay in view";
}

TEST_F(DocumentWindowCommandsTest, FitShowsTheDesignOrThePaperOfThePrintInformation)
{
  // The drawing lies far from the origin, so that showing it and showing the page at the origin
  // cannot be confused.
  const Rect drawing(2000, -900, 300, 100);
  box(drawing);
  viewBar().handleFitToViewButton(nullptr);
  EXPECT_TRUE(contains(canvas->bounds(), drawing));
  // Fit leaves a tenth of room on the side that limits it, so the view is 330 wide or 110 high.
  // Which of the two applies depends on the window's shape, and either is accepted.
  const bool tight = std::abs(canvas->bounds().width() - 1.1 * drawing.width()) < 1e-6 ||
                     std::abs(canvas->bounds().height() - 1.1 * drawing.height()) < 1e-6;
  EXPECT_TRUE(tight) << "a tenth to spare on the fitting side";

  // The paper is divided by the scaling factor: 1000 by 500 at a factor of 2 covers 500 by 250 in
  // the design.
  document->graphicsDocument().printInfo.paperWidth = 1000;
  document->graphicsDocument().printInfo.paperHeight = 500;
  document->graphicsDocument().printInfo.scalingFactor = 2;
  canvas->setShowPageBounds(true);
  viewBar().handleFitToViewButton(nullptr);
  const Rect page(0, 0, 500, 250);
  EXPECT_TRUE(contains(canvas->bounds(), page));
  // Had Fit still used the design's extent, the drawing at 2000 would be in view.
  EXPECT_FALSE(contains(canvas->bounds(), drawing));
}

// Fit while a text is edited takes in the text, which the design does not
// hold until the edit ends, and the edit goes on.
TEST_F(DocumentWindowCommandsTest, FitWhileATextIsEditedTakesInTheText)
{
  // Both places are measured from the visible area, so they lie inside the window whatever its
  // size. The drawing is near one corner and the text near the opposite one, so a Fit to the
  // drawing alone would lose the text.
  const Rect b = canvas->bounds();
  const Rect drawing(b.minX() + 10, b.minY() + 10, 20, 20);
  box(drawing);
  const Point at(b.maxX() - 120, b.maxY() - 60);
  startTyping(at, "abc");
  ASSERT_TRUE(engine->currentTool()->isEditingText());
  const std::optional<Rect> typed = editor()->editedTextBounds();
  ASSERT_TRUE(typed);
  // The rectangle allows some room around the click, as the exact bounds depend on the font's
  // measures.
  EXPECT_TRUE(contains(Rect(at.x - 5, at.y - 20, 100, 60), *typed)) << "the letters stand at the click";

  viewBar().handleFitToViewButton(nullptr);
  EXPECT_TRUE(contains(canvas->bounds(), drawing));
  EXPECT_TRUE(contains(canvas->bounds(), *typed));

  ASSERT_TRUE(engine->currentTool()->isEditingText());
  // Typing one more letter after Fit shows that the same edit is still open; a new one would not
  // give "abcd".
  driver->type(Qt::Key_D, {}, QStringLiteral("d"));
  EXPECT_EQ(editedText(), "abcd");
  const std::optional<Rect> longer = editor()->editedTextBounds();
  ASSERT_TRUE(longer);
  // The text may only grow at its end. If Fit had shifted the text's origin, the left edge would
  // have moved as well.
  EXPECT_NEAR(longer->minX(), typed->minX(), 1e-6) << "the text stays where it was typed";
}

TEST_F(DocumentWindowCommandsTest, TypedMagnificationsStayWithinWhatTheCanvasShowsAndFitAndRealSizeRecover)
{
  // The drawing in the middle of the view.
  const Rect b = canvas->bounds();
  // A drawing at the centre stays in view when the magnification changes about the middle, so a
  // lost drawing means the view has moved.
  const Rect drawing(b.midX() - 10, b.midY() - 10, 20, 20);
  box(drawing);

  // The list mixes values near the limits of a double, zero, a negative number and "nan" with
  // ordinary percentages. It ends with "200", which is why the magnification must be 2 after the
  // loop.
  const std::vector<std::string> typed = {"1e-320", "100", "1e308", "0", "-5", "nan", "200", "0.0001", "200"};
  // The second pass goes through the panel's field and starts from the state the first one left
  // behind.
  for (const bool inPanel : {false, true}) {
    for (const std::string& text : typed) {
      SCOPED_TRACE((inPanel ? "Box Zoom panel: " : "view bar: ") + text);
      if (inPanel)
        typeInto(boxZoomField(), text);
      else
        typeInViewBar(text);
      EXPECT_TRUE(isFiniteArea(canvas->bounds()));
      // The canvas keeps its magnification between 0.01 and 64; the factors beside these limits
      // only allow for rounding.
      EXPECT_GE(canvas->magnification(), 0.01 * 0.999);
      EXPECT_LE(canvas->magnification(), 64 * 1.001);
      // Far out the view contains the drawing, and far in the drawing contains the view. At 64
      // times a square of 20 units is 1280 across, so either way round counts as visible.
      EXPECT_TRUE(contains(canvas->bounds(), drawing) || contains(drawing, canvas->bounds()))
          << "the drawing stays in view";
    }
    EXPECT_NEAR(canvas->magnification(), 2, 1e-9);

    // Fit and real size are each tried from an extreme, as they must not build on a scale or
    // position that has become useless.
    typeInViewBar("1e308");
    viewBar().handleFitToViewButton(nullptr);
    EXPECT_TRUE(contains(canvas->bounds(), drawing));
    typeInViewBar("1e-320");
    viewBar().handleHomeButton(nullptr);
    EXPECT_NEAR(canvas->magnification(), 1, 1e-9);
    EXPECT_TRUE(isFiniteArea(canvas->bounds()));
  }
  // The last thing done was returning to real size from the view bar, so the panel's field must
  // have followed a change it did not make.
  EXPECT_EQ(boxZoomField()->text().toStdString(), "100%");
}

TEST_F(DocumentWindowCommandsTest, AnOwnObjectsEntryDecidesThePasteEvenWhenItHoldsNothing)
{
  // Our objects entry with an empty list, and a picture beside it.
  auto* data = new QMimeData;
  // The entry is well formed and has its key, but the array of objects under it is empty.
  const platform::PlistWriteResult bytes =
      platform::toBinary(platform::PlistDictionary{{PVPboardGraphicObjectsArrayKey, platform::PlistArray{}}});
  data->setData("application/x-pellmark-PVGraphicObjectsPboardType",
                QByteArray(reinterpret_cast<const char*>(bytes->data()), qsizetype(bytes->size())));
  QImage picture(4, 4, QImage::Format_ARGB32);
  picture.fill(Qt::red);
  // Without the entry beside it this picture could be pasted, so it would show up in the layer if
  // the empty list were passed over.
  data->setImageData(picture);
  // The clipboard takes ownership of the data here, so the test does not delete it.
  QGuiApplication::clipboard()->setMimeData(data);

  auto* actions = dynamic_cast<PVGraphicViewActions*>(canvas->actions());
  ASSERT_NE(actions, nullptr);
  // The pasteboard must recognise the entry under its own type; otherwise the checks below would
  // say nothing about which entry decides.
  ASSERT_TRUE(platform::gui::Pasteboard::general().hasType(PVGraphicObjectsPboardType));
  // Pasting nothing must not leave a step that Undo would then take back without visible effect.
  const std::size_t steps = document->undoManager().undoStepCount();
  // The counter is at 2 after the first paste and at 3 after the second, although neither adds a
  // graphic.
  for (std::int64_t paste = 1; paste <= 2; ++paste) {
    ASSERT_TRUE(send("paste:"));
    EXPECT_TRUE(design().creationLayer()->graphics().empty()) << "the picture beside is not pasted";
    EXPECT_EQ(actions->pasteOffsetCounter(), paste + 1) << "each paste counts";
  }
  EXPECT_EQ(document->undoManager().undoStepCount(), steps);
}

// The family pop-up with the machine's fonts. fontconfig gives Nimbus Sans
// under three foundries ("UKWN": the OpenType Regular and Bold, "URW ": the
// OpenType italics, "urw": all four as Type 1): the pop-up offers it once,
// under its own name, with all four faces, and no face twice; the chosen
// family's name shows whole.
TEST_F(DocumentWindowCommandsTest, TheFontPopUpOffersEveryInstalledFaceOnce)
{
  {
    platform::EventScope scope;
    engine->setTool(21);
  }
  PVFontControlsView& fonts = PVFontControlsView::sharedControlsView();
  platform::gui::PopUpButton& popup = *fonts.fontFamilyPopup();
  // One map gathers the faces under each family in the order of the menu; the other counts how
  // often each face appears in the whole pop-up.
  std::map<std::string, std::vector<std::string>> facesOf;
  std::map<std::string, int> timesOffered;
  platform::gui::Menu& families = popup.menu();
  for (std::size_t i = 0; i < families.numberOfItems(); ++i) {
    // Separators and entries without a submenu hold no faces and are passed over.
    platform::gui::MenuItem* family = families.itemAt(i);
    if (family->isSeparatorItem() || !family->submenu())
      continue;
    EXPECT_EQ(family->title().find('['), std::string::npos) << family->title() << " names no foundry";
    platform::gui::Menu& faces = *family->submenu();
    for (std::size_t k = 0; k < faces.numberOfItems(); ++k)
      if (const auto* name = std::any_cast<std::string>(&faces.itemAt(k)->representedObject())) {
        // The font's own name is taken from the object the item carries, not from its title,
        // because titles such as "Bold" occur in many families.
        facesOf[family->title()].push_back(*name);
        ++timesOffered[*name];
      }
  }
  ASSERT_TRUE(facesOf.count("Nimbus Sans")) << "the URW fonts are missing (run scripts/setup)";
  // The comparison covers the order too: regular, italic, bold, bold italic.
  EXPECT_EQ(facesOf["Nimbus Sans"], (std::vector<std::string>{"NimbusSans-Regular", "NimbusSans-Italic",
                                                              "NimbusSans-Bold", "NimbusSans-BoldItalic"}));
  EXPECT_TRUE(facesOf.count("DejaVu Sans"));
  // A face that was never offered is looked up as 0 and one offered twice as 2, so this finds
  // missing faces as well as repeated ones.
  for (const std::string& name : platform::FontManager::availableFonts())
    EXPECT_EQ(timesOffered[name], 1) << name;

  // The first two belong to one family and differ in face. The narrow one has to select its own
  // family, not the one whose name its own begins with.
  for (const char* chosen : {"NimbusSans-Regular", "NimbusSans-BoldItalic", "NimbusSansNarrow-Regular"}) {
    SCOPED_TRACE(chosen);
    const std::optional<platform::Font> font = platform::Font::named(chosen, 24);
    ASSERT_TRUE(font);
    {
      platform::EventScope scope;
      context().setFont(*font);
    }
    EXPECT_EQ(popup.titleOfSelectedItem(), font->familyName());
    EXPECT_EQ(fonts.fontFacePopup()->currentText().toStdString(), font->faceName());
    // Room for the whole name beside the menu's arrow.
    const QStyle& style = *popup.style();
    // The name's width, the arrow and a margin on both sides must fit within the button, or the
    // name would be cut short.
    EXPECT_LE(popup.fontMetrics().horizontalAdvance(popup.text()) + style.pixelMetric(QStyle::PM_MenuButtonIndicator) +
                  2 * style.pixelMetric(QStyle::PM_ButtonMargin),
              popup.width());
  }
}

// PDF text in an installed face converts to text in that face: no stand-in,
// no alert. The font's name is as an embedded subset names it.
TEST_F(DocumentWindowCommandsTest, PDFTextInAnInstalledFaceConvertsInThatFace)
{
  // The page's resources call the font object 5, which is the extra object handed over last. That
  // object carries a name but no font data, so the face has to be found among the installed fonts,
  // with the subset prefix "ABCDEF+" left out of account.
  const std::vector<std::uint8_t> bytes = pdfpages::pdfBytes(
      {"BT /F1 24 Tf 20 100 Td (Sans) Tj ET", "<< /Font << /F1 5 0 R >> >>",
       {"<< /Type /Font /Subtype /Type1 /BaseFont /ABCDEF+NimbusSans-Regular /Encoding /WinAnsiEncoding >>"}});
  const auto placed = PVFullColorBitmapGraphic::withImage(
      platform::Image::withDataRep({platform::DataImageRep::Kind::PDF, bytes, {200, 200}}));
  ASSERT_TRUE(placed);
  design().creationLayer()->addGraphic(placed);
  // The command works on the selection, so the placed page has to be selected before it can be
  // enabled.
  selection().addGraphic(placed);
  PVPDFReader::installAsObjectsReader();
  std::vector<std::vector<std::string>> shown;
  // A dialog would block the test, so each is rejected at once and its texts are kept, to be shown
  // absent at the end.
  platform::gui::DialogAnswerer::setHandler([&](QDialog& dialog, const std::vector<std::string>& texts) {
    shown.push_back(texts);
    dialog.reject();
  });
  ASSERT_TRUE(enabled("convertPDFToObjects:", kPVConvertPDFToObjectsTag));
  ASSERT_TRUE(send("convertPDFToObjects:", kPVConvertPDFToObjectsTag));
  // The handler refers to the local list of texts, so it has to be taken out before that list
  // goes.
  platform::gui::DialogAnswerer::setHandler({});
  PVPDFObjectsReader::install(nullptr);

  EXPECT_TRUE(shown.empty()) << "no fonts were substituted";
  // The converted text may sit inside groups, so the graphics are searched with a stack: one is
  // taken from the end, and if it is a group its members are added. The search stops at the first
  // text found.
  std::vector<std::shared_ptr<PVGraphic>> toVisit(design().creationLayer()->graphics());
  std::shared_ptr<PVTextGroupGraphic> text;
  while (!toVisit.empty() && !text) {
    const std::shared_ptr<PVGraphic> graphic = toVisit.back();
    toVisit.pop_back();
    text = std::dynamic_pointer_cast<PVTextGroupGraphic>(graphic);
    if (auto group = std::dynamic_pointer_cast<PVGroupGraphic>(graphic))
      toVisit.insert(toVisit.end(), group->graphics().begin(), group->graphics().end());
  }
  ASSERT_TRUE(text) << "the page's text converted to a text object";
  EXPECT_EQ(text->string().string(), "Sans");
  // The font is read at the first character; its name must be the installed face's, without the
  // prefix from the PDF.
  const platform::Font& face = *text->string().attributesAt(0).font;
  EXPECT_EQ(face.fontName(), "NimbusSans-Regular");
  EXPECT_EQ(face.familyName(), "Nimbus Sans");
}

}  // namespace
}  // namespace pellmark::testing
