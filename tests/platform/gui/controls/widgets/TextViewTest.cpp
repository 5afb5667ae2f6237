#include "platform/gui/GuiFixtures.h"
#include "support/TestFonts.h"

#include "platform/gui/controls/widgets/TextView.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/runtime/UndoManager.h"
#include "platform/text/LayoutManager.h"
#include "platform/text/TextContainer.h"
#include "platform/text/TextStorage.h"

#include <gtest/gtest.h>

#include "support/gui/PopUpMenus.h"

#include <QMenu>

#include <functional>
#include <memory>

using platform::AttributedString;
using platform::Color;
using platform::Font;
using platform::LayoutManager;
using platform::Point;
using platform::Rect;
using platform::TextAttributes;
using platform::TextContainer;
using platform::TextRange;
using platform::TextStorage;
using platform::UndoManager;
using platform::gui::TextView;
using platform::gui::TextViewDelegate;

namespace {

// A text view with an undo manager of its own that records its caret.
class RecordingTextView : public TextView {
public:
  using TextView::TextView;

  UndoManager* undoManager() const override { return &undo; }
  void drawInsertionPointInRect(const Rect& rect, const Color& color, bool turnedOn) override
  {
    carets.push_back({rect, turnedOn});
    TextView::drawInsertionPointInRect(rect, color, turnedOn);
  }

  struct Caret {
    Rect rect;
    bool on;
  };
  mutable UndoManager undo;
  std::vector<Caret> carets;
};

struct CountingDelegate : TextViewDelegate {
  void textViewDidChangeSelection(TextView&) override { ++selections; }
  void textViewDidChangeTypingAttributes(TextView& view) override { typing.push_back(view.typingAttributes()); }
  int selections = 0;
  std::vector<TextAttributes> typing;
};

// A text view filling the test window's content, on a storage of its own.
class TextViewTest : public pellmark::testing::WindowTest {
protected:
  void SetUp() override
  {
    // The window's application first: the fonts need one and make a plainer one.
    WindowTest::SetUp();
    testfonts::registerTestFonts();
    layout = &storage.addLayoutManager(std::make_unique<LayoutManager>());
    TextContainer& container = layout->addTextContainer(std::make_unique<TextContainer>(platform::Size{400, 300}));
    textView = new RecordingTextView(Rect(0, 0, 400, 300), container);
    textView->setDelegate(&delegate);
    textView->setAllowsUndo(true);
    textView->setTypingAttributes(inColor(Color::deviceRGB(1, 0, 0)));
    content->addSubview(textView);
    window->makeFirstResponder(textView);
    settle();
  }

  void TearDown() override
  {
    textView->setDelegate(nullptr);
    WindowTest::TearDown();
  }

  static TextAttributes inColor(const Color& color)
  {
    TextAttributes a;
    a.font = *Font::named("DejaVuSans", 24);
    a.foregroundColor = color;
    return a;
  }

  std::string text() const { return storage.attributedString().string(); }
  // An action sent along the responder chain, as a menu sends it.
  static bool send(const char* action) { return pellmark::testing::guiTestApplication().sendAction(action, nullptr, nullptr); }

  // The window point over the caret at `index` (its middle).
  Point overCaret(std::size_t index) const
  {
    const Rect caret = layout->rectArrayForCharacterRange({index, 0}).front();
    return textView->convertPointToView({caret.origin.x, caret.midY()}, nullptr);
  }

  void typeText(const char* s)
  {
    for (const char* c = s; *c; ++c)
      driver->type(Qt::Key(Qt::Key_A + (*c - 'a')), {}, QString(QChar(*c)));
  }

  TextStorage storage;
  LayoutManager* layout = nullptr;
  RecordingTextView* textView = nullptr;
  CountingDelegate delegate;
};

TEST_F(TextViewTest, TypedKeysEditByGraphemeInTheTypingAttributes)
{
  typeText("abc");
  EXPECT_EQ(text(), "abc");
  EXPECT_EQ(textView->selectedRange(), (TextRange{3, 0}));
  EXPECT_EQ(storage.attributedString().runs().size(), 1u);
  EXPECT_EQ(storage.attributedString().attributesAt(0), inColor(Color::deviceRGB(1, 0, 0)));

  // Return and Tab type a line end and a tab.
  driver->type(Qt::Key_Return, {}, "\r");
  driver->type(Qt::Key_Tab, {}, "\t");
  EXPECT_EQ(text(), "abc\n\t");

  // An accented letter from a combining mark and an emoji, each one
  // grapheme: the caret steps over each at once and deletes each whole.
  textView->insertText("e\xCC\x81\xF0\x9F\x98\x80");
  ASSERT_EQ(storage.attributedString().length(), 9u);
  driver->type(Qt::Key_Left, {}, {});
  EXPECT_EQ(textView->selectedRange(), (TextRange{7, 0}));
  driver->type(Qt::Key_Left, {}, {});
  EXPECT_EQ(textView->selectedRange(), (TextRange{5, 0}));
  driver->type(Qt::Key_Delete, {}, {});
  EXPECT_EQ(text(), "abc\n\t\xF0\x9F\x98\x80");
  driver->type(Qt::Key_End, {}, {});
  driver->type(Qt::Key_Backspace, {}, {});
  driver->type(Qt::Key_Backspace, {}, {});
  EXPECT_EQ(text(), "abc\n");
  // A selection made inside a grapheme takes it whole.
  textView->insertText("\xF0\x9F\x98\x80");
  textView->setSelectedRange({5, 0});
  EXPECT_EQ(textView->selectedRange(), (TextRange{4, 0}));

  // Control chords are not typed; an uneditable view types nothing.
  driver->type(Qt::Key_B, Qt::ControlModifier, QString(QChar(2)));
  textView->setEditable(false);
  typeText("x");
  driver->type(Qt::Key_Backspace, {}, {});
  EXPECT_EQ(text(), "abc\n\xF0\x9F\x98\x80");
}

TEST_F(TextViewTest, TypingAttributesFollowTheCharacterBeforeTheCaret)
{
  AttributedString two("ab", inColor(Color::deviceRGB(0, 1, 0)));
  two.addAttributes(inColor(Color::deviceRGB(0, 0, 1)), {1, 1});
  storage.setAttributedString(two);
  delegate.typing.clear();

  struct Case {
    TextRange selection;
    Color expected;
  };
  const Case cases[] = {
      {{0, 0}, Color::deviceRGB(0, 1, 0)},  // at the start: the first character's
      {{1, 0}, Color::deviceRGB(0, 1, 0)},
      {{2, 0}, Color::deviceRGB(0, 0, 1)},
      {{1, 1}, Color::deviceRGB(0, 0, 1)},  // a selection: its first character's
  };
  for (const Case& c : cases) {
    textView->setSelectedRange(c.selection);
    EXPECT_EQ(textView->typingAttributes().foregroundColor, c.expected) << c.selection.location;
  }
  EXPECT_EQ(delegate.typing.size(), 4u);
  EXPECT_EQ(delegate.selections, 3);  // the first range was selected already

  // Typed text takes them, and the next character follows it.
  textView->setSelectedRange({1, 0});
  typeText("x");
  EXPECT_EQ(storage.attributedString().attributesAt(1).foregroundColor, Color::deviceRGB(0, 1, 0));
  EXPECT_EQ(textView->typingAttributes().foregroundColor, Color::deviceRGB(0, 1, 0));
}

// Each click, drag and double click tells of its selection once, when the
// button is released, even where the release leaves the selection where
// the press put it: the caret's attributes are settled then.
TEST_F(TextViewTest, ClicksDragsAndDoubleClicksSelect)
{
  AttributedString text("one two\nthree", inColor(Color::black()));
  text.addAttributes(inColor(Color::deviceRGB(0, 0, 1)), {0, 3});
  storage.setAttributedString(text);
  textView->setSelectedRange({13, 0});
  const int told = delegate.selections;
  driver->click(overCaret(2));
  EXPECT_EQ(textView->selectedRange(), (TextRange{2, 0}));
  EXPECT_EQ(delegate.selections, told + 1);
  EXPECT_EQ(textView->typingAttributes().foregroundColor, Color::deviceRGB(0, 0, 1));

  driver->press(overCaret(5));
  driver->drag(overCaret(10));
  EXPECT_EQ(textView->selectedRange(), (TextRange{5, 5}));
  EXPECT_EQ(delegate.selections, told + 1) << "still selecting";
  driver->release(overCaret(10));
  EXPECT_EQ(textView->selectedRange(), (TextRange{5, 5}));
  EXPECT_EQ(delegate.selections, told + 2);
  EXPECT_EQ(textView->typingAttributes().foregroundColor, Color::black());

  driver->press(overCaret(1));
  driver->drag(overCaret(10));
  EXPECT_EQ(textView->selectedRange(), (TextRange{1, 9}));
  driver->release(overCaret(10));
  EXPECT_EQ(textView->selectedRange(), (TextRange{1, 9}));
  EXPECT_EQ(delegate.selections, told + 3);

  // Shift-click moves the end away from where the selection began.
  driver->pause(1000);
  driver->click(overCaret(5), Qt::ShiftModifier);
  EXPECT_EQ(textView->selectedRange(), (TextRange{1, 4}));

  driver->pause(1000);
  driver->click(overCaret(5));
  driver->click(overCaret(5));
  EXPECT_EQ(textView->selectedRange(), (TextRange{4, 3}));
}

TEST_F(TextViewTest, ArrowsAndLineKeysMoveAndExtend)
{
  storage.setAttributedString(AttributedString("abcd\nab\nabcd", inColor(Color::black())));
  textView->setSelectedRange({3, 0});
  struct Step {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    TextRange expected;
  };
  const Step steps[] = {
      {Qt::Key_Down, {}, {7, 0}},            // onto the shorter line's end
      {Qt::Key_Down, {}, {11, 0}},           // and back to the column it left
      {Qt::Key_Down, {}, {12, 0}},           // below the last line: the end
      {Qt::Key_Home, {}, {8, 0}},
      {Qt::Key_Up, {}, {5, 0}},
      {Qt::Key_Up, {}, {0, 0}},
      {Qt::Key_Up, {}, {0, 0}},              // above the first: the start
      {Qt::Key_End, Qt::ShiftModifier, {0, 4}},
      {Qt::Key_Right, Qt::ShiftModifier, {0, 5}},
      {Qt::Key_Left, {}, {0, 0}},            // collapses to the start
      {Qt::Key_Right, Qt::ShiftModifier, {0, 1}},
      {Qt::Key_Right, {}, {1, 0}},           // collapses to the end
      {Qt::Key_Left, Qt::ShiftModifier, {0, 1}},
      {Qt::Key_Down, Qt::ShiftModifier, {1, 4}},  // the anchor stays at 1
  };
  for (const Step& step : steps) {
    driver->type(step.key, step.mods, {});
    EXPECT_EQ(textView->selectedRange(), step.expected) << step.key;
  }
}

TEST_F(TextViewTest, ARunOfTypingIsOneUndoStep)
{
  UndoManager& undo = textView->undo;
  typeText("abc");
  EXPECT_EQ(undo.undoStepCount(), 1u);

  // Moving the caret ends the run; deleting is a run of its own.
  driver->type(Qt::Key_Left, {}, {});
  typeText("x");
  driver->type(Qt::Key_Backspace, {}, {});
  driver->type(Qt::Key_Backspace, {}, {});
  EXPECT_EQ(text(), "ac");
  EXPECT_EQ(undo.undoStepCount(), 3u);
  EXPECT_EQ(undo.undoActionName(), "Typing");

  ASSERT_TRUE(undo.undo());
  EXPECT_EQ(text(), "abxc");
  EXPECT_EQ(textView->selectedRange(), (TextRange{3, 0}));
  ASSERT_TRUE(undo.undo());
  EXPECT_EQ(text(), "abc");
  ASSERT_TRUE(undo.redo());
  EXPECT_EQ(text(), "abxc");
  // Typing after an undo starts a step of its own.
  typeText("y");
  EXPECT_EQ(text(), "abxyc");
  ASSERT_TRUE(undo.undo());
  EXPECT_EQ(text(), "abxc");
  ASSERT_TRUE(undo.undo());
  ASSERT_TRUE(undo.undo());
  EXPECT_EQ(text(), "");
  EXPECT_FALSE(undo.canUndo());

  // A replacement is a step of its own, under its name.
  textView->replaceRange({0, 0}, AttributedString("pasted"), "Paste");
  platform::RunLoop::main().runUntilIdle();  // the step made outside an event ends
  typeText("z");
  EXPECT_EQ(text(), "pastedz");
  EXPECT_EQ(undo.undoActionName(), "Typing");
  ASSERT_TRUE(undo.undo());
  EXPECT_EQ(undo.undoActionName(), "Paste");
}

TEST_F(TextViewTest, TheCaretBlinksOnlyWhileEditingAnEmptySelection)
{
  textView->carets.clear();
  typeText("ab");
  ASSERT_FALSE(textView->carets.empty());
  const RecordingTextView::Caret last = textView->carets.back();
  EXPECT_TRUE(last.on);
  EXPECT_EQ(last.rect, layout->rectArrayForCharacterRange({2, 0}).front());
  EXPECT_TRUE(textView->isInsertionPointOn());

  // Drawn in place, one pixel wide in the insertion point's colour.
  const Point middle = textView->convertPointToView({last.rect.origin.x + 0.5, last.rect.midY()}, nullptr);
  const QPointF qt = driver->toQt(middle);
  EXPECT_LT(driver->pixel(int(qt.x() * scale), int(qt.y() * scale)).red(), 140);

  textView->blinkInsertionPoint();
  EXPECT_FALSE(textView->carets.back().on);
  textView->blinkInsertionPoint();
  EXPECT_TRUE(textView->carets.back().on);

  // A selection shows no caret; nor does a view that is not editing.
  textView->selectAll();
  EXPECT_FALSE(textView->isInsertionPointOn());
  textView->setSelectedRange({1, 0});
  EXPECT_TRUE(textView->isInsertionPointOn());
  window->makeFirstResponder(nullptr);
  EXPECT_FALSE(textView->isInsertionPointOn());
  EXPECT_FALSE(textView->carets.back().on);

  // An empty text has its caret too.
  window->makeFirstResponder(textView);
  storage.setAttributedString(AttributedString());
  textView->setSelectedRange({0, 0});
  ASSERT_TRUE(textView->insertionPointRect());
  EXPECT_GT(textView->insertionPointRect()->height(), 20);
}

}  // namespace

namespace {

// The text-menu actions as the responder chain sends them, and what each
// makes of a character's attributes.
struct TextMenuCase {
  const char* action;
  const char* stepName;
  std::function<bool(const TextAttributes&)> changed;
};

const TextMenuCase kTextMenuCases[] = {
    {"tightenKerning:", "Tighten Kerning", [](const TextAttributes& a) { return a.kern == -1.0; }},
    {"loosenKerning:", "Loosen Kerning", [](const TextAttributes& a) { return a.kern == 1.0; }},
    {"turnOffKerning:", "Turn Off Kerning", [](const TextAttributes& a) { return a.kern == 0.0; }},
    {"lowerBaseline:", "Lower Baseline", [](const TextAttributes& a) { return a.baselineOffset == -1.0; }},
    {"raiseBaseline:", "Raise Baseline", [](const TextAttributes& a) { return a.baselineOffset == 1.0; }},
    {"superscript:", "Superscript", [](const TextAttributes& a) { return a.superscript == 1; }},
    {"subscript:", "Subscript", [](const TextAttributes& a) { return a.superscript == -1; }},
    {"useAllLigatures:", "Use All Ligatures", [](const TextAttributes& a) { return a.ligature == 2; }},
    {"turnOffLigatures:", "Turn Off Ligatures", [](const TextAttributes& a) { return a.ligature == 0; }},
};

}  // namespace

TEST_F(TextViewTest, TextMenuActionsChangeTheSelectionAsOneStepOrElseTheTypingAttributes)
{
  for (const TextMenuCase& c : kTextMenuCases) {
    SCOPED_TRACE(c.action);
    storage.setAttributedString(AttributedString("abc", inColor(Color::black())));
    textView->setSelectedRange({1, 1});
    textView->undo.removeAllActions();
    ASSERT_TRUE(send(c.action));
    const AttributedString& changed = storage.attributedString();
    EXPECT_TRUE(c.changed(changed.attributesAt(1)));
    EXPECT_FALSE(c.changed(changed.attributesAt(0)));
    EXPECT_EQ(changed.attributesAt(1).foregroundColor, Color::black());
    EXPECT_EQ(textView->undo.undoActionName(), c.stepName);
    ASSERT_TRUE(textView->undo.undo());
    EXPECT_EQ(storage.attributedString(), AttributedString("abc", inColor(Color::black())));

    // With nothing selected, what is typed next.
    textView->setSelectedRange({3, 0});
    textView->undo.removeAllActions();
    send(c.action);
    EXPECT_EQ(storage.attributedString(), AttributedString("abc", inColor(Color::black())));
    EXPECT_TRUE(c.changed(textView->typingAttributes()));
    EXPECT_FALSE(textView->undo.canUndo());
  }

  // Standard kerning and ligatures, and unscript, take the attribute away.
  TextAttributes set = inColor(Color::black());
  set.kern = 3;
  set.ligature = 0;
  set.superscript = 2;
  set.baselineOffset = 4;
  storage.setAttributedString(AttributedString("abc", set));
  textView->selectAll();
  for (const char* action : {"useStandardKerning:", "useStandardLigatures:", "unscript:"})
    send(action);
  EXPECT_EQ(storage.attributedString(), AttributedString("abc", inColor(Color::black())));

  // Script levels stop at the highest.
  for (int i = 0; i < platform::kMaxScriptLevel + 3; ++i)
    textView->superscript();
  EXPECT_EQ(storage.attributedString().attributesAt(0).superscript, platform::kMaxScriptLevel);
}

TEST_F(TextViewTest, CutCopyAndPasteCarryRichTextAndTakePlainText)
{
  platform::gui::Pasteboard& pasteboard = platform::gui::Pasteboard::general();
  TextAttributes blue = inColor(Color::deviceRGB(0, 0, 1));
  blue.kern = 2;
  storage.setAttributedString(AttributedString("abcd", blue));
  textView->setSelectedRange({1, 2});
  ASSERT_TRUE(send("cut:"));
  EXPECT_EQ(text(), "ad");
  EXPECT_EQ(pasteboard.stringForType(platform::gui::kStringPboardType), "bc");
  EXPECT_EQ(textView->undo.undoActionName(), "Cut");

  // Back in its own attributes, whatever is typed.
  textView->setTypingAttributes(inColor(Color::deviceRGB(1, 0, 0)));
  ASSERT_TRUE(send("paste:"));
  EXPECT_EQ(storage.attributedString(), AttributedString("abcd", blue));
  EXPECT_EQ(textView->selectedRange(), (TextRange{3, 0}));
  EXPECT_EQ(textView->undo.undoActionName(), "Paste");

  // Plain text from another program, or rich text that does not read,
  // takes the typing attributes (after "c", its blue); nothing readable
  // pastes nothing.
  const AttributedString before = storage.attributedString();
  struct Case {
    const char* what;
    std::vector<std::string> types;
    const char* expected;
  };
  const Case cases[] = {
      {"plain text", {platform::gui::kStringPboardType}, "abcxyd"},
      {"a malformed archive", {TextView::kRichTextPboardType, platform::gui::kStringPboardType}, "abcxyd"},
      {"nothing readable", {TextView::kRichTextPboardType}, "abcd"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    storage.setAttributedString(before);
    textView->setSelectedRange({3, 0});
    pasteboard.declareTypes(c.types);
    if (pasteboard.hasType(TextView::kRichTextPboardType))
      pasteboard.setData({0x62, 0x70, 0x6c, 0x69, 0x73, 0x74}, TextView::kRichTextPboardType);
    if (pasteboard.hasType(platform::gui::kStringPboardType))
      pasteboard.setString("xy", platform::gui::kStringPboardType);
    textView->paste();
    EXPECT_EQ(text(), c.expected);
    if (text() != "abcd") {
      EXPECT_EQ(storage.attributedString().attributesAt(3), blue);
    }
  }
}

TEST_F(TextViewTest, TheContextMenuOffersTheClipboardAndTextMenuForARightClickOnly)
{
  platform::gui::Event e;
  e.type = platform::gui::EventType::LeftMouseDown;
  EXPECT_FALSE(textView->menuForEvent(e));
  e.modifierFlags = platform::gui::ControlKeyMask;
  EXPECT_TRUE(textView->menuForEvent(e));
  e.type = platform::gui::EventType::RightMouseDown;
  e.modifierFlags = 0;
  const std::unique_ptr<platform::gui::Menu> menu = textView->menuForEvent(e);
  ASSERT_TRUE(menu);
  for (const char* action : {"cut:", "copy:", "paste:", "selectAll:", "tightenKerning:", "superscript:"})
    EXPECT_TRUE(menu->findItemWithAction(action)) << action;
  EXPECT_FALSE(menu->itemWithTitle("Font"));
  // Every item is one the view answers.
  for (std::size_t i = 0; i < menu->numberOfItems(); ++i) {
    const platform::gui::MenuItem* item = menu->itemAt(i);
    if (!item->isSeparatorItem()) {
      EXPECT_TRUE(textView->respondsToAction(item->action())) << item->action();
    }
  }
}

TEST_F(TextViewTest, ARightOrControlClickOpensTheContextMenuUnderThePointer)
{
  using namespace pellmark::testing;
  typeText("abc");
  const Point at = overCaret(1);

  // A plain click places the caret and opens nothing.
  driver->click(at);
  EXPECT_EQ(openPopUpMenu(), nullptr);
  EXPECT_EQ(textView->selectedRange(), (TextRange{1, 0}));

  // A right click opens the view's menu where the pointer is; dismissing it
  // changes nothing.
  driver->press(at, Qt::RightButton);
  driver->release(at, Qt::RightButton);
  QMenu* shown = openPopUpMenu();
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown, textView->contextMenu()->qtMenu());
  const QPointF corner = driver->toQt(at);
  EXPECT_NEAR(shown->pos().x(), window->surface()->mapToGlobal(corner).x(), 1);
  EXPECT_TRUE(textView->contextMenu()->isOpen());
  dismissOpenMenu();
  EXPECT_EQ(openPopUpMenu(), nullptr);
  EXPECT_FALSE(textView->contextMenu()->isOpen());
  EXPECT_EQ(text(), "abc");
  EXPECT_EQ(textView->selectedRange(), (TextRange{1, 0}));

  // A Control-click opens it too, leaving the caret; a chosen item acts on
  // the view along the responder chain.
  driver->click(overCaret(3), Qt::MetaModifier);
  EXPECT_EQ(textView->selectedRange(), (TextRange{1, 0}));
  ASSERT_TRUE(chooseInOpenMenu("Select All"));
  EXPECT_EQ(openPopUpMenu(), nullptr);
  EXPECT_EQ(textView->selectedRange(), (TextRange{0, 3}));
  driver->press(at, Qt::RightButton);
  driver->release(at, Qt::RightButton);
  ASSERT_TRUE(chooseInOpenMenu("Superscript"));
  EXPECT_EQ(storage.attributedString().attributesAt(2).superscript, 1);
}

TEST_F(TextViewTest, AnInputMethodComposesAtTheCaretAndCommitsOnce)
{
  const QString acute(QChar(0x00B4));
  const QString eAcute(QChar(0x00E9));
  driver->compose(acute);
  EXPECT_EQ(text(), "");
  EXPECT_EQ(textView->markedText(), "\xC2\xB4");
  EXPECT_FALSE(textView->undo.canUndo());

  // Candidate windows open over the caret.
  const std::optional<Rect> reported = driver->inputMethodCursorRect();
  ASSERT_TRUE(reported);
  const Rect caret = textView->convertRectToView(*textView->insertionPointRect(), nullptr);
  EXPECT_NEAR(reported->minX(), caret.minX(), 0.01);
  EXPECT_NEAR(reported->minY(), caret.minY(), 0.01);
  EXPECT_NEAR(reported->height(), caret.height(), 0.01);

  driver->compose({}, eAcute);
  EXPECT_EQ(text(), "\xC3\xA9");
  EXPECT_EQ(textView->markedText(), "");
  EXPECT_EQ(storage.attributedString().attributesAt(0), inColor(Color::deviceRGB(1, 0, 0)));
  EXPECT_EQ(textView->undo.undoStepCount(), 1u);
  ASSERT_TRUE(textView->undo.undo());
  EXPECT_EQ(text(), "");

  // A view that does not edit takes no input method.
  window->makeFirstResponder(nullptr);
  EXPECT_FALSE(driver->inputMethodCursorRect());
  driver->compose({}, eAcute);
  EXPECT_EQ(text(), "");
}
