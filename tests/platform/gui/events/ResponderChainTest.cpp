// Actions along the responder chain, menu validation, key routing and the
// idle-time hold while a menu is open.

#include "platform/gui/GuiFixtures.h"

#include "platform/gui/menus/Menu.h"
#include "platform/runtime/NotificationQueue.h"
#include "platform/runtime/UndoManager.h"

#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>

namespace pellmark::testing {
namespace {

using platform::Rect;
using platform::gui::ActionSender;
using platform::gui::ActionTable;
using platform::gui::Application;
using platform::gui::Event;
using platform::gui::Menu;
using platform::gui::MenuItem;
using platform::gui::Responder;

// Answers "groupObjects:" and refuses items tagged 7.
class GroupingView : public RecordingView {
public:
  using RecordingView::RecordingView;
  // One entry per call, so a single comparison checks how often the action ran and which item sent
  // it. A null sender is entered as -1, which keeps it apart from an item with the default tag 0.
  std::vector<int> groupedWithTags;

  void groupObjects(ActionSender* sender) { groupedWithTags.push_back(sender ? sender->tag() : -1); }
  const ActionTable& actionTable() const override
  {
    // Built once, on the first call, on top of the View table, so the actions a plain view answers
    // are still found.
    static const ActionTable table(&View::actionTable(),
                                   {{"groupObjects:", ActionTable::member(&GroupingView::groupObjects)}});
    return table;
  }
  bool validateMenuItem(const MenuItem& item) override { return item.tag() != 7; }
  // Lets a test pretend that this view is a text editor, which decides whether plain keys are
  // offered to the delegate's hook.
  bool editsText() const override { return editing; }
  bool editing = false;
};

// A responder that is no view: it is found only because SetUp makes it the window's controller, so
// a saved count above zero shows that an action travelled past the views.
class Controller : public Responder {
public:
  int saved = 0;
  void saveDocument(ActionSender*) { ++saved; }
  const ActionTable& actionTable() const override
  {
    static const ActionTable table(&Responder::actionTable(),
                                   {{"saveDocument:", ActionTable::member(&Controller::saveDocument)}});
    return table;
  }
};

// Counts how often the application asks each key hook. The command hook's answer can be switched,
// where true means the key is used up; the plain hook answers false, so a plain key goes on to the
// first responder after being counted.
class KeyHooks : public platform::gui::ApplicationDelegate {
public:
  bool takeCommandKeys = false;
  int commandKeys = 0;
  int plainKeys = 0;
  bool handleCommandKeyDown(Event&) override
  {
    ++commandKeys;
    return takeCommandKeys;
  }
  bool handleNonCommandKeyDown(Event&) override
  {
    ++plainKeys;
    return false;
  }
};

class ResponderChainTest : public WindowTest {
protected:
  // Adds a first responder, a window controller, a main menu and a delegate to the base window.
  // The base must run first, because it supplies the content view and the window used here.
  void SetUp() override
  {
    WindowTest::SetUp();
    grouping = new GroupingView(Rect(260, 40, 100, 100));
    // Must come before makeFirstResponder below, which asks the view whether it accepts.
    grouping->takesFirstResponder = true;
    content->addSubview(grouping);
    ASSERT_TRUE(window->makeFirstResponder(grouping));
    window->setWindowController(&controller);
    auto edit = std::make_unique<Menu>("Edit");
    // The addresses of the items stay good after the menu is moved into its title item, because
    // the move hands over ownership and leaves the Menu object where it is.
    group = &edit->addItem("Group", "groupObjects:", "g");
    save = &edit->addItem("Save", "saveDocument:", "s");
    nothing = &edit->addItem("Nothing", "noSuchAction:", "k");
    // Taken before the move below, after which edit is null.
    editMenu = edit.get();
    auto& title = mainMenu.addItem("Edit", "");
    title.setSubmenu(std::move(edit));
    app().setMainMenu(&mainMenu);
    app().setDelegate(&hooks);
  }

  // The application was given the addresses of two members of this fixture, so both are withdrawn
  // while the members still exist.
  void TearDown() override
  {
    app().setMainMenu(nullptr);
    app().setDelegate(nullptr);
    WindowTest::TearDown();
  }

  static Application& app() { return guiTestApplication(); }

  GroupingView* grouping = nullptr;
  Controller controller;
  KeyHooks hooks;
  Menu mainMenu{"Main"};
  Menu* editMenu = nullptr;
  MenuItem* group = nullptr;
  MenuItem* save = nullptr;
  MenuItem* nothing = nullptr;
};

TEST_F(ResponderChainTest, AnActionGoesToTheFirstResponderThatAnswersIt)
{
  // A null target makes the application search the chain. The view is the first to answer, and the
  // entry 0 is the item's default tag, not the -1 of a missing sender.
  EXPECT_TRUE(app().sendAction("groupObjects:", nullptr, group));
  EXPECT_EQ(grouping->groupedWithTags, std::vector{0});
  // The view does not answer this one, so the search goes on to the window's controller.
  EXPECT_TRUE(app().sendAction("saveDocument:", nullptr, nullptr));
  EXPECT_EQ(controller.saved, 1);
  EXPECT_EQ(app().targetForAction("saveDocument:"), &controller);
}

TEST_F(ResponderChainTest, AnActionNobodyAnswersFailsAndDisablesItsItem)
{
  EXPECT_FALSE(app().sendAction("noSuchAction:", nullptr, nullptr));
  // Validates the items again without opening the menu: nobody answers the third action, while the
  // other two find a target that does not refuse them.
  editMenu->update();
  EXPECT_FALSE(nothing->isEnabled());
  EXPECT_TRUE(group->isEnabled());
  EXPECT_TRUE(save->isEnabled());
}

TEST_F(ResponderChainTest, AnItemValidatedNoIsDisabledOnOpeningAndItsKeyCallsNothing)
{
  group->setTag(7);
  QMenu* menu = editMenu->qtMenu();
  // Opening alone has to bring the Qt actions up to date; no update() is called here.
  menu->popup(QPoint(0, 0));
  EXPECT_TRUE(editMenu->isOpen());
  ASSERT_NE(group->qtAction(), nullptr);
  EXPECT_FALSE(group->qtAction()->isEnabled());
  EXPECT_TRUE(save->qtAction()->isEnabled());
  menu->hide();
  EXPECT_FALSE(editMenu->isOpen());

  // The text of Control with G is the character 7, as G is the 7th letter. The key matches a
  // disabled item and is swallowed: the action is not sent, and the view sees no typing.
  driver->keyDown(Qt::Key_G, Qt::ControlModifier, QString(QChar(7)));
  EXPECT_TRUE(grouping->groupedWithTags.empty());
  EXPECT_TRUE(grouping->events.empty());  // nor did the key fall through as typing
  driver->keyUp(Qt::Key_G, Qt::ControlModifier, QString(QChar(7)));

  // The menu is neither reopened nor updated after the tag changes, so the item has to be
  // validated anew when its key is pressed.
  group->setTag(3);
  driver->type(Qt::Key_G, Qt::ControlModifier, QString(QChar(7)));
  EXPECT_EQ(grouping->groupedWithTags, std::vector{3});
}

TEST_F(ResponderChainTest, ItemsShowTheirStateAndKeysAndTheMainMenuBecomesABar)
{
  group->setState(platform::gui::MenuItemState::On);
  save->setState(platform::gui::MenuItemState::Mixed);
  group->setRepresentedObject(42);
  editMenu->qtMenu()->popup(QPoint(0, 0));
  EXPECT_TRUE(group->qtAction()->isChecked());
  // A QAction knows only checked and unchecked, so a mixed item is shown as checkable but not
  // checked.
  EXPECT_TRUE(save->qtAction()->isCheckable());
  EXPECT_FALSE(save->qtAction()->isChecked());
  // Qt puts what follows the tab in the shortcut column. The check stops at the tab and leaves the
  // spelling of the key open.
  EXPECT_TRUE(group->qtAction()->text().startsWith(QStringLiteral("Group\t")));
  EXPECT_EQ(std::any_cast<int>(group->representedObject()), 42);
  editMenu->qtMenu()->hide();

  // Made without a parent, so the bar belongs to the test and is deleted here.
  std::unique_ptr<QMenuBar> bar(mainMenu.makeMenuBar(nullptr));
  ASSERT_EQ(bar->actions().size(), 1);
  EXPECT_EQ(bar->actions()[0]->text(), QStringLiteral("Edit"));
}

TEST_F(ResponderChainTest, ATriggeredItemSendsItsActionWithItself)
{
  group->setTag(12);
  editMenu->qtMenu()->popup(QPoint(0, 0));
  // Takes the path of a user's choice. trigger() does nothing on a disabled action, so the item
  // must also have been validated as enabled.
  group->qtAction()->trigger();
  editMenu->qtMenu()->hide();
  EXPECT_EQ(grouping->groupedWithTags, std::vector{12});
}

TEST_F(ResponderChainTest, AKeyTheCommandHookTakesNeverReachesTheMenus)
{
  hooks.takeCommandKeys = true;
  driver->type(Qt::Key_G, Qt::ControlModifier, QString(QChar(7)));
  // Typing is a press and a release, but the hook is asked once, for the press.
  EXPECT_EQ(hooks.commandKeys, 1);
  EXPECT_TRUE(grouping->groupedWithTags.empty());

  // The same key with the hook declining: it now reaches the menu, which shows that the hook alone
  // held it back before.
  hooks.takeCommandKeys = false;
  driver->type(Qt::Key_G, Qt::ControlModifier, QString(QChar(7)));
  EXPECT_EQ(grouping->groupedWithTags, std::vector{0});
}

TEST_F(ResponderChainTest, PlainKeysGoToTheHookThenTheFirstResponder)
{
  driver->type(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  EXPECT_EQ(hooks.plainKeys, 1);
  // The hook answered false, so both halves of the keystroke still arrive at the view.
  ASSERT_EQ(grouping->types(), (std::vector{platform::gui::EventType::KeyDown, platform::gui::EventType::KeyUp}));
  EXPECT_EQ(grouping->events[0].characters, "a");
}

TEST_F(ResponderChainTest, PlainKeysSkipTheHookWhileAViewEditsText)
{
  // From here the view claims to edit text, so letters must reach it without the delegate being
  // able to take them as shortcuts.
  grouping->editing = true;
  driver->type(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  EXPECT_EQ(hooks.plainKeys, 0);
  EXPECT_EQ(grouping->events.size(), 2u);
  driver->type(Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)));
  EXPECT_EQ(hooks.commandKeys, 1);  // Command keys are asked for still
}

TEST_F(ResponderChainTest, ALetterTypedIntoALineEditNeverReachesThePlainKeyHook)
{
  auto* field = new QLineEdit(window->surface());
  field->setGeometry(10, 10, 100, 20);
  field->show();
  field->setFocus();
  // Without the focus the letter would go elsewhere, and the checks below would say nothing about
  // line edits.
  ASSERT_EQ(window->surface()->focusWidget(), field);
  driver->type(Qt::Key_A, Qt::NoModifier, QStringLiteral("a"));
  EXPECT_EQ(hooks.plainKeys, 0);
  EXPECT_EQ(field->text(), QStringLiteral("a"));
  EXPECT_TRUE(grouping->events.empty());
}

TEST_F(ResponderChainTest, WindowsUndoThroughTheirDocumentsUndoManager)
{
  platform::RunLoop loop;
  platform::UndoManager undo(loop);
  // Groups are opened and closed by hand below, so the test does not depend on a turn of the run
  // loop to close one.
  undo.setGroupsByEvent(false);
  int undone = 0;
  window->setDocument(nullptr, &undo);
  MenuItem undoItem("Undo", "undo:", "z");
  // The manager has nothing registered yet, so the window answers "undo:" but refuses the item.
  EXPECT_FALSE(Menu::validateItem(undoItem));

  undo.beginUndoGrouping();
  undo.registerUndo(this, [&] { ++undone; });
  undo.endUndoGrouping();
  EXPECT_TRUE(Menu::validateItem(undoItem));
  EXPECT_TRUE(app().sendAction("undo:", nullptr, &undoItem));
  EXPECT_EQ(undone, 1);
  // The manager is a local and goes away before the window, so the window must let go of it first.
  window->setDocument(nullptr, nullptr);
}

TEST_F(ResponderChainTest, ALoopingChainIsCut)
{
  Controller a;
  Controller b;
  a.setNextResponder(&b);
  b.setNextResponder(&a);
  // Replaces the fixture's controller, so that the chain runs from the window into a, then b, then
  // back to a.
  window->setWindowController(&a);
  const std::vector<Responder*> chain = app().responderChain();
  EXPECT_EQ(std::count(chain.begin(), chain.end(), &a), 1);
  EXPECT_EQ(std::count(chain.begin(), chain.end(), &b), 1);
  EXPECT_FALSE(app().sendAction("noSuchAction:", nullptr, nullptr));

  Event e;
  e.type = platform::gui::EventType::LeftMouseDown;
  // Controller does not handle the mouse, so the event is passed on from a to b and back. Without
  // a cut this call would recurse until the stack ran out.
  a.mouseDown(e);  // passes round the loop until cut, and returns
  // Both controllers are locals, so the window must forget them before they go out of scope.
  window->setWindowController(nullptr);
}

TEST_F(ResponderChainTest, ANotificationQueuedDuringAPopupMenuPostsAfterIt)
{
  int posted = 0;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      "GuiTestQueued", nullptr, [&](const platform::Notification&) { ++posted; });
  QMenu* menu = editMenu->qtMenu();
  menu->popup(QPoint(0, 0));
  platform::NotificationQueue::defaultQueue().enqueueWhenIdle(platform::Notification{"GuiTestQueued", this, {}});
  // The loop runs dry, but an open menu does not count as idle time, so the notification stays in
  // the queue.
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(posted, 0);

  int ticks = 0;
  // Proves that the loop really turns while the menu is open, so the zero count means the
  // notification is held and not that nothing ran.
  platform::RunLoop::main().performAfterDelay(0, [&] { ++ticks; });
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(ticks, 1);  // timers keep firing
  EXPECT_EQ(posted, 0);

  menu->hide();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(posted, 1);
}

}  // namespace
}  // namespace pellmark::testing
