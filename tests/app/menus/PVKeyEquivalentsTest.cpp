// The keys the application takes first, typed into a window through the
// application's key routing: view keys with Ctrl, Tab and the tool
// shortcuts without.
#include "app/menus/PVKeyEquivalents.h"
#include "app/palettes/bars/PVViewPalette.h"
#include "app/PaletteFakes.h"
#include "platform/gui/windows/Application.h"
// MenuItem.h needs QAction complete where it is used.
#include <QAction>

#include "platform/gui/menus/Menu.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/gui/windows/View.h"
#include "support/gui/WindowDriver.h"

#include <QLineEdit>

namespace pellmark::testing {
namespace {

using platform::gui::ActionSender;
using platform::gui::ActionTable;

// The application's hooks, as the delegate hands them on.
class KeyHooks : public platform::gui::ApplicationDelegate {
public:
  // Keeps a reference, so the key table must outlive the hooks. A true result from either hook
  // means the key was taken, and a false one leaves it to the normal dispatch, where menus and
  // fields get it.
  explicit KeyHooks(PVKeyEquivalents& keys) : keys_(keys) {}
  bool handleCommandKeyDown(platform::gui::Event& e) override { return keys_.performCommandKeyEquivalent(e); }
  bool handleNonCommandKeyDown(platform::gui::Event& e) override { return keys_.performNonCommandKeyEquivalent(e); }

private:
  PVKeyEquivalents& keys_;
};

// The document's menu commands.
class Commands : public platform::gui::Responder {
public:
  // Set by the fixture before any item can fire, since the commands write through it without a
  // null check.
  std::vector<std::string>* log = nullptr;
  void undo(ActionSender*) { log->push_back("undo"); }
  void save(ActionSender*) { log->push_back("save"); }
  void selectAll(ActionSender*) { log->push_back("select all"); }
  const ActionTable& actionTable() const override
  {
    // Built once and chained to the base class's table, so the three actions add to what a
    // Responder already answers.
    static const ActionTable table(
        &Responder::actionTable(),
        {{"undo:", ActionTable::member(&Commands::undo)},
         {"saveDocument:", ActionTable::member(&Commands::save)},
         {"selectAll:", ActionTable::member(&Commands::selectAll)}});
    return table;
  }
};

// Puts a fake canvas, three menu items and a window with a text field behind the application's
// real key routing. A case types through the driver and then reads which side reacted: the canvas,
// the menu log or the field.
class KeyEquivalentsTest : public PaletteTest {
protected:
  void SetUp() override
  {
    // The base set-up has to run first, because the next line already uses the delegate's
    // palettes.
    PaletteTest::SetUp();
    keys = std::make_unique<PVKeyEquivalents>(delegate->palettes());
    hooks = std::make_unique<KeyHooks>(*keys);
    commands.log = &log;
    // Undo shares its letter with a view key: lower-case z belongs to the menu, capital Z to the
    // view. S and A are not view keys, so they show what is passed on.
    for (auto [title, action, key] : {std::tuple{"Undo", "undo:", "z"}, std::tuple{"Save", "saveDocument:", "s"},
                                      std::tuple{"Select All", "selectAll:", "a"}}) {
      platform::gui::MenuItem& item = menu.addItem(title, action, key);
      item.setKeyEquivalentModifierMask(platform::gui::CommandKeyMask);
      item.setTarget(&commands);
    }
    app().setDelegate(hooks.get());
    app().setMainMenu(&menu);
    window = std::make_unique<platform::gui::Window>(platform::Rect(100, 100, 300, 200),
                                                     platform::gui::WindowKind::Document);
    field = new QLineEdit(window->contentView());
    field->setGeometry(10, 10, 120, 24);
    field->setFocusPolicy(Qt::NoFocus);  // until a case types into it
    WindowDriver::showAndWait(*window);
    driver = std::make_unique<WindowDriver>(*window);
    canvas.becomeActive();
    // With the content view as first responder, typed keys do not land in the field until a case
    // gives it the focus.
    window->makeFirstResponder(window->contentView());
  }
  void TearDown() override
  {
    // The application outlives the case, while the hooks and the menu are members of the fixture.
    // Both pointers are cleared before those members go away.
    app().setDelegate(nullptr);
    app().setMainMenu(nullptr);
    window.reset();
    PaletteTest::TearDown();
  }
  static platform::gui::Application& app() { return guiTestApplication(); }
  void ctrl(Qt::Key key, const QString& text, bool shift = false)
  {
    driver->type(key, Qt::ControlModifier | (shift ? Qt::ShiftModifier : Qt::NoModifier), text);
  }

  FakeCanvas canvas;
  // Declared before the hooks, which refer to it, so that it is destroyed after them.
  std::unique_ptr<PVKeyEquivalents> keys;
  std::unique_ptr<KeyHooks> hooks;
  Commands commands;
  std::vector<std::string> log;
  platform::gui::Menu menu{"Main"};
  std::unique_ptr<platform::gui::Window> window;
  QLineEdit* field = nullptr;
  std::unique_ptr<WindowDriver> driver;
};

TEST_F(KeyEquivalentsTest, ShiftZUndoesTheViewChangeAndPlainZReachesTheUndoItem)
{
  // An empty step makes the document's undo available. If Ctrl+Shift+Z used the wrong undo stack,
  // it would consume this step and canUndo() below would turn false.
  canvas.documentUndo.beginUndoGrouping();
  canvas.documentUndo.registerUndo(this, [] {});
  canvas.documentUndo.endUndoGrouping();
  ctrl(Qt::Key_Minus, "-");
  EXPECT_EQ(canvas.factors, std::vector<double>{0.8});
  ctrl(Qt::Key_Equal, "=");
  EXPECT_EQ(canvas.factors, (std::vector<double>{0.8, 1.25}));
  ctrl(Qt::Key_Z, "Z", true);
  // Undo returns to the bounds after the first zoom. From 500 × 250, a factor of 0.8 gives 500 /
  // 0.8 = 625 by 250 / 0.8 = 312.5. The centre stays at (250, 125), so the origin is 250 - 312.5 =
  // -62.5 and 125 - 156.25 = -31.25.
  EXPECT_EQ(canvas.boundsRect, (platform::Rect{-62.5, -31.25, 625, 312.5})) << "back to the zoom before";
  EXPECT_TRUE(canvas.documentUndo.canUndo()) << "the drawing is not undone";
  EXPECT_TRUE(log.empty());
  ctrl(Qt::Key_Y, "Y", true);
  EXPECT_EQ(canvas.boundsRect.width(), 500) << "redone";
  ctrl(Qt::Key_Z, "z");
  EXPECT_EQ(log, std::vector<std::string>{"undo"});
}

TEST_F(KeyEquivalentsTest, CtrlRightScrollsAQuarterLeftInOneViewUndoStep)
{
  ctrl(Qt::Key_Right, {});
  ASSERT_EQ(canvas.scrolls.size(), 1u);
  // A quarter of the visible width: 500 / 4 = 125, negative because the bounds move left.
  EXPECT_EQ(canvas.scrolls[0].offset.x, -125);
  EXPECT_EQ(canvas.scrolls[0].offset.y, 0);
  EXPECT_EQ(canvas.boundsRect.origin, (platform::Point{-125, 0}));
  ctrl(Qt::Key_Z, "Z", true);
  EXPECT_EQ(canvas.boundsRect.origin, (platform::Point{0, 0}));
  EXPECT_FALSE(canvas.viewUndo.canUndo());
}

TEST_F(KeyEquivalentsTest, EachViewKeyMovesTheCanvasInOneViewUndoStep)
{
  struct Case {
    const char* name;
    Qt::Key key;
    const char* text;
    bool shift;
    platform::Rect bounds;  // from (0, 0, 500, 250) on a 1000 × 500 frame
  };
  // Taken from the delegate so that the expected real size holds on any screen. At 144 dpi, for
  // example, the 1000 × 500 frame shows 1000 * 72 / 144 = 500 by 250.
  const double dpi = delegate->screenDPI();
  // Zooming in divides the size by 1.25: 500 becomes 400 and 250 becomes 200, and keeping the
  // centre (250, 125) puts the origin at (50, 25). The vertical scrolls are a quarter of the
  // height, 250 / 4 = 62.5.
  const Case cases[] = {
      {"Ctrl+0: real size at the origin", Qt::Key_0, "0", false, {0, 0, 1000 * 72 / dpi, 500 * 72 / dpi}},
      {"Ctrl+1: the design with a tenth to spare", Qt::Key_1, "1", false, {80, 40, 440, 220}},
      {"Ctrl++: zoom in about the centre", Qt::Key_Plus, "+", true, {50, 25, 400, 200}},
      {"Ctrl+Right: a quarter to the left", Qt::Key_Right, "", false, {-125, 0, 500, 250}},
      {"Ctrl+Left: a quarter to the right", Qt::Key_Left, "", false, {125, 0, 500, 250}},
      {"Ctrl+Up", Qt::Key_Up, "", false, {0, -62.5, 500, 250}},
      {"Ctrl+Down", Qt::Key_Down, "", false, {0, 62.5, 500, 250}},
  };
  // The box is wider in proportion than the 2:1 frame, so its width decides the fit: 400 * 1.1 =
  // 440, and 440 / 2 = 220 high. Centred on (300, 150), that gives the origin (80, 40).
  canvas.designBox = platform::Rect(100, 100, 400, 100);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const platform::Rect start{0, 0, 500, 250};
    // Each case starts from the same bounds, so its expected rectangle does not depend on the
    // cases before it.
    canvas.boundsRect = start;
    ctrl(c.key, c.text, c.shift);
    const platform::Rect b = canvas.boundsRect;
    EXPECT_NEAR(b.minX(), c.bounds.minX(), 1e-9);
    EXPECT_NEAR(b.minY(), c.bounds.minY(), 1e-9);
    EXPECT_NEAR(b.width(), c.bounds.width(), 1e-9);
    EXPECT_NEAR(b.height(), c.bounds.height(), 1e-9);
    // One undo must bring back the exact start and leave nothing further to undo. That also
    // empties the view undo for the next case.
    ctrl(Qt::Key_Z, "Z", true);
    EXPECT_EQ(canvas.boundsRect, start);
    EXPECT_FALSE(canvas.viewUndo.canUndo()) << "one step";
  }
  EXPECT_TRUE(log.empty()) << "no key reached the menus";
}

TEST_F(KeyEquivalentsTest, EveryCtrlKeyEndsAPushedToolFirst)
{
  canvas.engine.pushed = true;
  // The pop goes into the same log as the menu commands, so the comparison checks the order as
  // well as the fact. S is no view key, which shows that the pushed tool ends even for a key that
  // is passed on.
  canvas.engine.onPop = [&] { log.push_back("pop"); };
  ctrl(Qt::Key_S, "s");
  EXPECT_EQ(log, (std::vector<std::string>{"pop", "save"}));
}

TEST_F(KeyEquivalentsTest, TabHidesThePalettesUnlessAFieldTakesItAndLettersPickTools)
{
  driver->type(Qt::Key_K, {}, "k");
  EXPECT_EQ(canvas.engine.shortcuts, std::vector<std::string>{"k"});
  driver->type(Qt::Key_Tab, {}, "\t");
  EXPECT_TRUE(delegate->palettes().palettesHidden());
  driver->type(Qt::Key_Tab, {}, "\t");
  EXPECT_FALSE(delegate->palettes().palettesHidden());

  // Qt reports focus on a widget only while its window is active, so the window is made key before
  // the field asks for focus.
  window->makeKeyWindow();
  field->setFocusPolicy(Qt::StrongFocus);
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());
  driver->type(Qt::Key_Tab, {}, "\t");
  driver->type(Qt::Key_K, {}, "k");
  EXPECT_FALSE(delegate->palettes().palettesHidden()) << "the field's Tab";
  EXPECT_EQ(canvas.engine.shortcuts, std::vector<std::string>{"k"}) << "typed into the field";
  EXPECT_EQ(field->text().toStdString(), "k");
}

// A key the focused field edits with goes to the field, not to the menu
// item of the same key; keys the field has no use for still reach the menus.
TEST_F(KeyEquivalentsTest, KeysAFocusedFieldUsesGoToTheField)
{
  ctrl(Qt::Key_A, "a");
  EXPECT_EQ(log, std::vector<std::string>{"select all"}) << "no field focused";
  log.clear();

  window->makeKeyWindow();
  field->setFocusPolicy(Qt::StrongFocus);
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());
  field->setText("120");
  // The cursor stands after the 1, with nothing selected. If Ctrl+A failed to select the text,
  // typing 5 would give "1520" instead of "5".
  field->setCursorPosition(1);
  ctrl(Qt::Key_A, "a");
  EXPECT_EQ(field->selectedText().toStdString(), "120");
  driver->type(Qt::Key_5, {}, "5");
  EXPECT_EQ(field->text().toStdString(), "5");
  ctrl(Qt::Key_Z, "z");
  EXPECT_EQ(field->text().toStdString(), "120") << "the field's own undo";
  ctrl(Qt::Key_S, "s");
  ctrl(Qt::Key_Minus, "-");
  // Save alone in the log shows that Ctrl+A and Ctrl+Z stayed with the field, although the menu
  // has items for both.
  EXPECT_EQ(log, std::vector<std::string>{"save"});
  EXPECT_EQ(canvas.factors, std::vector<double>{0.8}) << "the view keys still zoom";
}

TEST_F(KeyEquivalentsTest, KeysDuringAGestureGoToTheNormalDispatch)
{
  // Locked stands for a gesture in progress. It outranks the pushed tool: the view key and Tab do
  // nothing, and Ctrl+S reaches the menu without ending that tool.
  canvas.engine.locked = true;
  canvas.engine.pushed = true;
  ctrl(Qt::Key_Minus, "-");
  driver->type(Qt::Key_Tab, {}, "\t");
  ctrl(Qt::Key_S, "s");
  EXPECT_TRUE(canvas.factors.empty());
  EXPECT_FALSE(delegate->palettes().palettesHidden());
  EXPECT_TRUE(canvas.engine.pushed) << "the pushed tool stays while the mouse is down";
  EXPECT_EQ(log, std::vector<std::string>{"save"}) << "the menus still see the key";
}

TEST_F(KeyEquivalentsTest, WithoutACanvasTheViewKeysAreTakenAndDoNothing)
{
  canvas.resignActive();
  // The hooks are called directly here, because the answer itself is under test: true swallows the
  // key, even with no canvas to act on.
  platform::gui::Event e;
  e.type = platform::gui::EventType::KeyDown;
  e.modifierFlags = platform::gui::CommandKeyMask;
  // Shift shows in the character, not in the flags: capital Z and Y are matched although only the
  // command modifier is set.
  for (const char* key : {"Z", "Y", "-", "=", "+", "0", "1"}) {
    e.charactersIgnoringModifiers = key;
    EXPECT_TRUE(keys->performCommandKeyEquivalent(e)) << key;
  }
  e.charactersIgnoringModifiers = "s";
  EXPECT_FALSE(keys->performCommandKeyEquivalent(e));
  e.modifierFlags = 0;
  e.charactersIgnoringModifiers = "k";
  // A tool shortcut needs an active canvas to take it; without one the key is left to the normal
  // dispatch.
  EXPECT_FALSE(keys->performNonCommandKeyEquivalent(e));
  EXPECT_TRUE(canvas.factors.empty());
}

}  // namespace
}  // namespace pellmark::testing
