// The tool engine's switching: set, push and pop with the lock and the
// delayed set, the keys and modifiers that push and pop, the shortcut
// table, the locked creation layer, Delete and the arrows, and the
// tablet-and-trackball mode.

#include "canvas/ToolEngineFixtures.h"

#include "canvas/engine/PVCursors.h"

#include "graphics/brushes/BrushKeys.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/windows/Application.h"
#include "platform/runtime/NotificationCenter.h"
#include "platform/values/Utf8.h"

#include <QApplication>
#include <QFocusEvent>
#include <QTest>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::gui::CommandKeyMask;
using platform::gui::EventSubtype;
using platform::gui::EventType;

using PVToolEngineSwitchingTest = ToolEngineTest;

// Throws when the notification lacks the type key or holds a value that is not exactly
// std::int64_t, so a changed payload cannot pass for type 0.
std::int64_t typeOf(const platform::Notification& n)
{
  return std::any_cast<std::int64_t>(n.userInfo.at(PVToolEngineToolTypeKey));
}

// Compares whole entries, so "1 end" is not counted for a tool whose entry is "10 end".
int count(const std::string& entry)
{
  return static_cast<int>(std::count(toolLog().begin(), toolLog().end(), entry));
}

// Copies the log from index `first` on. A caller takes toolLog().size() before the step it
// studies, and `first` must not exceed the size at the time of the call.
std::vector<std::string> logFrom(std::size_t first)
{
  return {toolLog().begin() + static_cast<std::ptrdiff_t>(first), toolLog().end()};
}

TEST_F(PVToolEngineSwitchingTest, SettingATypeMakesAFreshToolAndTellsTheTypesBeforeAndAfter)
{
  // A separate engine, because the fixture's own already has a tool. This one starts without any,
  // which is why the first change below reports type 0 as the type before.
  PVToolEngine fresh;
  std::vector<std::string> seen;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto will = center.addObserver(PVToolEngineToolWillChange, &fresh, [&](const platform::Notification& n) {
    seen.push_back("will " + std::to_string(typeOf(n)));
  });
  auto did = center.addObserver(PVToolEngineToolDidChange, &fresh, [&](const platform::Notification& n) {
    seen.push_back("did " + std::to_string(typeOf(n)));
  });
  toolLog().clear();

  fresh.setTool(2);
  const int first = static_cast<RecordingTool*>(fresh.currentTool())->serial;
  // Setting the type that is already current still ends the old tool and begins a new one; the
  // serial number tells the two instances apart.
  fresh.setTool(2);

  EXPECT_NE(static_cast<RecordingTool*>(fresh.currentTool())->serial, first);
  // The will notification carries the type to come and the did notification the type just left.
  // Going from no tool to 2 gives "will 2", "did 0"; going from 2 to 2 gives 2 both times.
  EXPECT_EQ(seen, (std::vector<std::string>{"will 2", "did 0", "will 2", "did 2"}));
  EXPECT_EQ(toolLog(), (std::vector<std::string>{"2 begin", "2 end", "2 begin"}));
}

TEST_F(PVToolEngineSwitchingTest, TypesWithoutAToolAreIgnoredAndTheirShortcutsAnswerNo)
{
  // Type 5 lies inside the range of the shortcut table and still has no tool, while 35 is one past
  // the table's highest type. Neither a set nor a push may disturb the current type 10.
  for (std::uint64_t type : {std::uint64_t{0}, std::uint64_t{5}, std::uint64_t{35}, std::uint64_t{1000}}) {
    engine->setTool(type);
    engine->pushTool(type);
    EXPECT_EQ(engine->currentToolType(), 10u) << type;
    EXPECT_FALSE(engine->toolPushed()) << type;
  }
  // The backslash is in the shortcut table, for type 5, but with no tool behind that type the
  // engine must answer false so that the key press counts as unhandled.
  for (const char* key : {"\\", "y", "", "mm"}) {
    // The loop variable hides the fixture's key() method, so the call has to go through this.
    auto e = this->key(EventType::KeyDown, key);
    EXPECT_FALSE(engine->performNonCommandKeyEquivalent(e)) << key;
  }
  // The counterpart: a key that does have a tool is taken, so the refusals above come from the
  // keys and not from an engine that refuses everything.
  auto m = key(EventType::KeyDown, "m");
  EXPECT_TRUE(engine->performNonCommandKeyEquivalent(m));
  EXPECT_EQ(engine->currentToolType(), 2u);
}

TEST_F(PVToolEngineSwitchingTest, TheShortcutTableHoldsEveryChosenToolOnce)
{
  const auto& shortcuts = PVToolEngine::toolKeyboardShortcuts();
  // The keys are case-sensitive: "A" is type 17 and "a" is type 13. Both "+" and "=" lead to type
  // 30.
  const std::vector<std::pair<std::string, std::uint64_t>> samples = {
      {"h", 1}, {"\\", 5}, {"b", 9}, {"v", 10}, {"t", 21}, {"+", 30}, {"=", 30}, {"A", 17}, {"a", 13}, {"g", 34},
  };
  for (const auto& [key, type] : samples)
    EXPECT_EQ(shortcuts.at(key), type) << key;
  std::vector<std::uint64_t> types;
  for (const auto& [key, type] : shortcuts)
    types.push_back(type);
  std::sort(types.begin(), types.end());
  // Types 1 to 34 without 11 and 27 make 32 entries. Type 30 has two keys and is inserted a second
  // time next to the first, which keeps the list sorted and gives 33 entries to compare with the
  // table's.
  std::vector<std::uint64_t> expected;
  for (std::uint64_t type = 1; type <= 34; ++type)
    if (type != 11 && type != 27)
      expected.push_back(type);
  expected.insert(std::find(expected.begin(), expected.end(), 30), 30);
  EXPECT_EQ(types, expected);
}

TEST_F(PVToolEngineSwitchingTest, SpaceDuringADragPushesNothingAndItsReleaseMidDragPopsAfterTheMouseUp)
{
  // The mouse-down locks the tool, so the space bar cannot push until the gesture is over.
  down({50, 50});
  keyDown(" ");
  EXPECT_FALSE(engine->toolPushed());
  up({60, 50});

  keyDown(" ");
  ASSERT_EQ(engine->currentToolType(), 1u);
  down({50, 50});
  dragTo({70, 50});
  // The release comes while the gesture holds the lock. The engine has to remember the pop, since
  // no second key-up will follow.
  keyUp(" ");
  EXPECT_EQ(engine->currentToolType(), 1u);
  // Taken after the drag, so the comparison below covers only what the mouse-up sets off.
  const std::size_t mark = toolLog().size();
  up({80, 50});

  EXPECT_EQ(engine->currentToolType(), 10u);
  EXPECT_FALSE(engine->toolPushed());
  EXPECT_FALSE(engine->toolLocked());
  // The pushed tool gets its mouse-up before it ends, and the tool below is resumed, not begun
  // anew. Popping first would send the mouse-up to a tool that saw no mouse-down.
  EXPECT_EQ(logFrom(mark), (std::vector<std::string>{"1 mouseUp", "1 end", "10 resume"}));
}

TEST_F(PVToolEngineSwitchingTest, CommandPushesAndPopsMoveAndPickButReachesTheTextTool)
{
  engine->setTool(2);
  modifiers(CommandKeyMask);
  EXPECT_EQ(engine->currentToolType(), 10u);
  EXPECT_TRUE(engine->toolPushed());
  modifiers(0);
  EXPECT_EQ(engine->currentToolType(), 2u);

  // With type 21 current, the Command key is passed on as a flags change and pushes nothing, so
  // both the press and the release show up in the tool's log.
  engine->setTool(21);
  toolLog().clear();
  modifiers(CommandKeyMask);
  modifiers(0);
  EXPECT_EQ(engine->currentToolType(), 21u);
  EXPECT_FALSE(engine->toolPushed());
  EXPECT_EQ(toolLog(), (std::vector<std::string>{"21 flagsChanged", "21 flagsChanged"}));
}

TEST_F(PVToolEngineSwitchingTest, ShiftGivesBackAddSelectModeEvenWhenThePushedPickToolWentFirst)
{
  // Command-Shift-key over a creation tool: the Command key pops the pick
  // tool, or Command is let go first; either way Shift's release ends the
  // mode it started, and a mode the user had set stays.
  using platform::gui::ShiftKeyMask;
  // modeBefore is the add-select mode before any key goes down and the value that must come back.
  // popByCommandKey chooses between a direct popTool(), with Command still held, and the release
  // of Command while Shift stays down.
  struct Case {
    const char* name;
    bool modeBefore;
    bool popByCommandKey;
  };
  for (const Case& c : {Case{"Command key", false, true}, Case{"Command released first", false, false},
                        Case{"mode set by the user", true, true}}) {
    engine->setTool(2);
    document.context->setAddSelectMode(c.modeBefore);
    modifiers(CommandKeyMask);
    modifiers(CommandKeyMask | ShiftKeyMask);
    EXPECT_TRUE(document.context->addSelectMode()) << c.name;
    if (c.popByCommandKey)
      engine->popTool();
    else
      modifiers(ShiftKeyMask);
    EXPECT_EQ(engine->currentToolType(), 2u) << c.name;
    // Shift goes up here in both variants. After popTool() Command is still down, so its bit stays
    // in the mask; in the other variant Command has gone already and nothing is left.
    modifiers(c.popByCommandKey ? std::uint32_t{CommandKeyMask} : 0u);
    EXPECT_EQ(document.context->addSelectMode(), c.modeBefore) << c.name;
    // Lets go of a Command key that may still be held, so the next case starts with no modifier
    // down.
    modifiers(0);
  }
}

TEST_F(PVToolEngineSwitchingTest, ShiftLetGoWhileAnotherWindowHadTheKeysEndsWhenTheWindowHasThemAgain)
{
  // Ctrl+Shift+S opens the Save panel: Shift goes down in the document
  // window and up in the panel. Back in the window, constraining and
  // adding to the selection end as if Shift had been let go there.
  using platform::gui::ShiftKeyMask;
  engine->setTool(10);
  document.context->setAddSelectMode(false);
  window->makeFirstResponder(canvas);
  QWindow* native = window->surface()->windowHandle();
  QTest::keyPress(native, Qt::Key_Shift, Qt::ShiftModifier);
  modifiers(ShiftKeyMask);
  ASSERT_TRUE(engine->constrainDrag());
  ASSERT_TRUE(document.context->addSelectMode());

  QFocusEvent away(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(native, &away);
  QWindow panel;
  // The release goes to the other window, so this one receives no key-up and the engine goes on
  // constraining. Nothing below calls modifiers(0): regaining the focus alone must end both modes.
  QTest::keyRelease(&panel, Qt::Key_Shift, Qt::NoModifier);
  EXPECT_TRUE(engine->constrainDrag());
  QFocusEvent back(QEvent::FocusIn, Qt::ActiveWindowFocusReason);
  QCoreApplication::sendEvent(native, &back);

  EXPECT_FALSE(engine->constrainDrag());
  EXPECT_FALSE(document.context->addSelectMode());
}

TEST_F(PVToolEngineSwitchingTest, CommandAndShiftLetGoTogetherBothEnd)
{
  // Ctrl+Shift+S over a drawing tool: Command pushes the pick tool, then
  // Shift adds to the selection and constrains. Both keys go up in the Save
  // panel; the window, back with the keyboard, tells of both at once (the
  // test above): the pick tool goes and both modes end, as if the keys had
  // been let go one after the other.
  using platform::gui::ShiftKeyMask;
  engine->setTool(2);
  document.context->setAddSelectMode(false);
  modifiers(CommandKeyMask);
  modifiers(CommandKeyMask | ShiftKeyMask);
  ASSERT_TRUE(engine->toolPushed());
  ASSERT_TRUE(engine->constrainDrag());
  ASSERT_TRUE(document.context->addSelectMode());

  // One event drops both bits, so the engine has two things to do for it: pop the type 10 tool
  // that Command pushed, and end what Shift started. Stopping after the pop would leave the
  // constraint or the add-select mode on with no key held.
  modifiers(0);
  EXPECT_FALSE(engine->toolPushed());
  EXPECT_EQ(engine->currentToolType(), 2u);
  EXPECT_FALSE(engine->constrainDrag());
  EXPECT_FALSE(document.context->addSelectMode());
}

TEST_F(PVToolEngineSwitchingTest, AToolChosenWhilePushedTakesEffectAtThePop)
{
  keyDown(" ");
  auto m = key(EventType::KeyDown, "m");
  // The shortcut is accepted although the current type stays 1: while a tool is pushed, the choice
  // is kept for the tool underneath.
  EXPECT_TRUE(engine->performNonCommandKeyEquivalent(m));
  EXPECT_EQ(engine->currentToolType(), 1u);
  keyUp(" ");
  // The pop leads to the type chosen meanwhile, 2, and not back to 10, which was current before
  // the push.
  EXPECT_EQ(engine->currentToolType(), 2u);
  EXPECT_FALSE(engine->toolPushed());
}

TEST_F(PVToolEngineSwitchingTest, ABrushToolChosenByKeyBeginsWithItsBrushTypeCurrent)
{
  auto smooth = std::make_shared<PVBrush>(PVBrush::BrushInfo{{kBrushTypeKey, platform::PlistValue(1)}});
  auto object = std::make_shared<PVBrush>(PVBrush::BrushInfo{{kBrushTypeKey, platform::PlistValue(2)}});
  document.context->setCurrentBrush(smooth);
  // The brush set last has type 2, so type 1 is not current when the key is pressed. Otherwise the
  // test would pass without the engine switching brushes.
  document.context->setCurrentBrush(object);

  auto b = key(EventType::KeyDown, "b");
  ASSERT_TRUE(engine->performNonCommandKeyEquivalent(b));
  EXPECT_EQ(tool().toolType(), 9u);
  // The value was recorded when the tool began, so the engine must make the brush type current
  // before it begins the tool; switching afterwards would leave 2 here.
  EXPECT_EQ(tool().brushTypeAtBegin, 1);
}

TEST_F(PVToolEngineSwitchingTest, ACreationToolOnALockedLayerGetsNoMouseEventsAndTheEngineUnlocksAtTheMouseUp)
{
  engine->setTool(2);
  design.creationLayer()->setLocked(true);
  toolLog().clear();

  down({50, 50});
  // The engine locks itself even though the tool hears nothing of the press. It therefore has to
  // unlock at the mouse-up on its own account, or no later tool could be set or pushed.
  EXPECT_TRUE(engine->toolLocked());
  EXPECT_TRUE(canvas->currentCursor().isSameAs(PVCursors::noWriteCursor()));
  dragTo({60, 60});
  up({70, 70});

  EXPECT_TRUE(toolLog().empty());
  EXPECT_FALSE(engine->toolLocked());
}

TEST_F(PVToolEngineSwitchingTest, DeleteAndTheArrowsActWhileLocked)
{
  window->makeFirstResponder(canvas);
  // The button stays down for the rest of the test, so the keys below arrive in the middle of a
  // gesture.
  down({50, 50});
  ASSERT_TRUE(engine->toolLocked());

  keyDown("\x7f");
  // The arrow keys are single UTF-16 units, converted here to the UTF-8 text that keyDown takes.
  for (char32_t arrow : {platform::gui::UpArrowFunctionKey, platform::gui::RightArrowFunctionKey})
    keyDown(platform::utf16ToUtf8(std::u16string(1, static_cast<char16_t>(arrow))));

  ASSERT_NE(commands.lastHandler, nullptr);
  EXPECT_EQ(commands.lastHandler->deletes, 1);
  EXPECT_EQ(commands.lastActions->arrows,
            (std::vector<char32_t>{platform::gui::UpArrowFunctionKey, platform::gui::RightArrowFunctionKey}));
  EXPECT_TRUE(engine->toolLocked());
}

TEST_F(PVToolEngineSwitchingTest, DragsReachTheToolWithTheWindowsFlushingHeld)
{
  down({50, 50});
  dragTo({60, 55});
  up({60, 55});
  // One entry for each mouse event, in the order down, drag, up: flushing is held only while the
  // drag is being handled. The check after it shows that the hold is released again.
  EXPECT_EQ(tool().flushHeld, (std::vector<bool>{false, true, false}));
  EXPECT_FALSE(window->isFlushWindowDisabled());
}

TEST_F(PVToolEngineSwitchingTest, AWheelNotchScrollsTheDesktopsLinesOfTenPixelsAndNothingWhileLocked)
{
  // The line count is a setting of the whole application, so it is saved here and put back after
  // the loop for the tests that follow.
  const int desktopLines = QApplication::wheelScrollLines();
  const Point inWindow = canvas->convertPointToView({100, 100}, nullptr);
  for (const int lines : {3, 5}) {
    QApplication::setWheelScrollLines(lines);
    const double y = canvas->bounds().origin.y;
    driver->wheel(inWindow, 1);
    // One notch at 3 lines moves the bounds by 30 pixels times the canvas scale, and at 5 lines by
    // 50. Only the distance is checked, not the direction.
    EXPECT_NEAR(std::abs(canvas->bounds().origin.y - y), lines * 10 * canvas->scale(), 1e-6) << lines;
  }
  QApplication::setWheelScrollLines(desktopLines);

  down({50, 50});
  const Point locked = canvas->bounds().origin;
  driver->wheel(inWindow, 1);
  EXPECT_EQ(canvas->bounds().origin, locked);
  up({50, 50});
}

TEST_F(PVToolEngineSwitchingTest, TheRightButtonPushesMoveAndPickAndItsReleasePopsAfterTheGesture)
{
  engine->setTool(2);
  auto right = event(EventType::RightMouseDown, {50, 50});
  engine->rightMouseDown(right);
  EXPECT_EQ(engine->currentToolType(), 10u);
  // The left gesture begins with the pushed tool. The right button's release then falls inside it,
  // so the pop waits for the left mouse-up, just as with the space bar.
  down({50, 50});
  auto rightUp = event(EventType::RightMouseUp, {50, 50});
  engine->rightMouseUp(rightUp);
  EXPECT_EQ(engine->currentToolType(), 10u);
  up({50, 50});
  EXPECT_EQ(engine->currentToolType(), 2u);
}

TEST_F(PVToolEngineSwitchingTest, ADocumentClosedMidGestureEndsThePushedToolAndTheOneBelowOnce)
{
  keyDown(" ");
  down({50, 50});
  dragTo({60, 50});
  canvas->setIsMaster(false);
  // The engine goes while type 1 is pushed over type 10 and the mouse is still down. Both tools
  // must be ended, and neither a second time, in spite of the lock.
  engine.reset();
  EXPECT_EQ(count("1 end"), 1);
  EXPECT_EQ(count("10 end"), 1);
}

TEST_F(PVToolEngineSwitchingTest, UnlockingClearsTheLockWhateverTheEventOrder)
{
  down({50, 50});
  // Unlocks without a mouse-up, after which the engine must accept pushes again.
  engine->unlockTool();
  EXPECT_FALSE(engine->toolLocked());
  EXPECT_TRUE(engine->canPushTool());
  down({50, 50});
  canvas->setIsMaster(false);
  // The view is taken away between press and release. The mouse-up that follows must still clear
  // the lock, though there is no canvas to work with.
  engine->setOwningView(nullptr);
  up({50, 50});
  EXPECT_FALSE(engine->toolLocked());
}

TEST_F(PVToolEngineSwitchingTest, ReleasingSpacePopsOnlyTheToolSpacePushed)
{
  // This push comes from a call and not from the space bar, so the key-up must leave it alone. The
  // single popTool() below then returns to type 10.
  engine->pushTool(PVToolRegistry::kSinglePointPickTool);
  keyDown(" ");
  keyUp(" ");
  EXPECT_EQ(engine->currentToolType(), PVToolRegistry::kSinglePointPickTool);
  engine->popTool();
  EXPECT_EQ(engine->currentToolType(), 10u);
}

TEST_F(PVToolEngineSwitchingTest, NumbersThatNameNoToolAreIgnored)
{
  // A negative number, one beyond the integer range and NaN have no valid conversion to an
  // unsigned type, so they must be refused before any cast; 35 converts but has no tool. The good
  // value 2 comes last because it changes the current type, which the others expect to be 10.
  for (double number : {-1.0, 1e300, std::nan(""), 35.0, 2.0}) {
    engine->setToolAsNSNumber(number);
    EXPECT_EQ(engine->currentToolType(), number == 2.0 ? 2u : 10u) << number;
  }
}

TEST_F(PVToolEngineSwitchingTest, ACanvasClosedBeforeItsEngineIsForgotten)
{
  closeWindow();
  EXPECT_EQ(engine->owningView(), nullptr);
  // Without a view a whole gesture must pass without a crash and leave no lock behind, while
  // setting a tool still works.
  down({50, 50});
  dragTo({60, 60});
  up({60, 60});
  engine->setTool(2);
  engine->flashGraphic(nullptr);
  EXPECT_EQ(engine->currentToolType(), 2u);
  EXPECT_FALSE(engine->toolLocked());
}

TEST_F(PVToolEngineSwitchingTest, OptionReachesTheTool)
{
  modifiers(platform::gui::AlternateKeyMask);
  modifiers(0);
  // One change of the flags gives one entry, and the press and the release are told apart.
  EXPECT_EQ(toolLog(), (std::vector<std::string>{"10 option down", "10 option up"}));
}

// --- Tablet and trackball --------------------------------------------------------------------

class TrackballTest : public ToolEngineTest {
protected:
  void SetUp() override
  {
    ToolEngineTest::SetUp();
    installed.hub().setTabletAndTrackball(true);
    // The engine takes over the new flag when this is posted, so the hub must be set first. The
    // assertion below stops a test that would otherwise run in the ordinary mode.
    platform::NotificationCenter::defaultCenter().post(PVTabletAndTrackballFlagChangedName, nullptr);
    ASSERT_TRUE(engine->tabletAndTrackball());
    engine->setTool(2);
    toolLog().clear();
  }
  // Undoes what outlives the engine: the flag in the hub, and the cursor, which motion after a pen
  // stroke detaches from the mouse. The base class comes last because the hub belongs to its
  // fixture.
  void TearDown() override
  {
    installed.hub().setTabletAndTrackball(false);
    platform::gui::Application::shared()->setMouseCursorAssociated(true);
    ToolEngineTest::TearDown();
  }

  // The subtype is what marks an event as coming from the pen; events made by event() alone count
  // as the mouse's.
  platform::gui::Event pen(EventType type, Point at)
  {
    auto e = event(type, at);
    e.subtype = EventSubtype::TabletPoint;
    e.pressure = 0.5;
    return e;
  }
  // The location stays at (50, 50) in each call, so any scrolling must come from the deltas.
  void trackball(double dx, double dy)
  {
    auto e = event(EventType::MouseMoved, {50, 50});
    e.deltaX = dx;
    e.deltaY = dy;
    engine->mouseMoved(e);
  }
};

TEST_F(TrackballTest, AClickZoomsInAndARightClickZoomsOut)
{
  const double width = canvas->bounds().width();
  down({50, 50});
  // One click divides the visible width by 1.25, so 500 would become 400, and the right click
  // multiplies it back to 500. In this mode the buttons neither push a tool nor lock the engine.
  EXPECT_NEAR(canvas->bounds().width(), width / 1.25, 1e-9);
  auto right = event(EventType::RightMouseDown, {50, 50});
  engine->rightMouseDown(right);
  EXPECT_NEAR(canvas->bounds().width(), width, 1e-9);
  EXPECT_FALSE(engine->toolPushed());
  EXPECT_FALSE(engine->toolLocked());
}

TEST_F(TrackballTest, TrackballMotionScrollsAsOneViewUndoStep)
{
  const Point origin = canvas->bounds().origin;
  const double scale = canvas->scale();
  trackball(3, 4);
  trackball(2, -1);
  // The deltas add up to 3 + 2 = 5 across and 4 - 1 = 3 down. The origin moves against x but along
  // y, both times the scale.
  EXPECT_NEAR(canvas->bounds().origin.x, origin.x - 5 * scale, 1e-9);
  EXPECT_NEAR(canvas->bounds().origin.y, origin.y + 3 * scale, 1e-9);
  // Motion has no mouse-up to close it, so the undo step is looked for only after the loop has run
  // on for half a second.
  loop.advanceBy(0.5);
  ASSERT_EQ(canvas->viewUndoManager()->undoStepCount(), 1u);
  ASSERT_TRUE(canvas->viewUndoManager()->undo());
  EXPECT_NEAR(canvas->bounds().origin.x, origin.x, 1e-9);
  EXPECT_NEAR(canvas->bounds().origin.y, origin.y, 1e-9);
}

TEST_F(TrackballTest, OnlyThePenDrawsAndTheFirstMotionAfterAStrokeOnlyDetaches)
{
  auto mouseDrag = event(EventType::LeftMouseDragged, {60, 60});
  // A mouse drag with no pen stroke under way must not reach the tool. The same event is sent
  // again in the middle of the stroke below, and the log still shows a single drag, the pen's.
  engine->mouseDragged(mouseDrag);
  auto penDown = pen(EventType::LeftMouseDown, {50, 50});
  auto penDrag = pen(EventType::LeftMouseDragged, {55, 50});
  auto penUp = pen(EventType::LeftMouseUp, {60, 50});
  engine->mouseDown(penDown);
  engine->mouseDragged(penDrag);
  engine->mouseDragged(mouseDrag);
  engine->mouseUp(penUp);
  EXPECT_EQ(toolLog(), (std::vector<std::string>{"2 mouseDown", "2 mouseDragged", "2 mouseUp"}));

  const Point origin = canvas->bounds().origin;
  // This motion only detaches the cursor from the mouse and leaves the canvas where it was; the
  // same motion sent again scrolls.
  trackball(3, 4);
  EXPECT_EQ(canvas->bounds().origin, origin);
  EXPECT_FALSE(platform::gui::Application::shared()->isMouseCursorAssociated());
  trackball(3, 4);
  EXPECT_NE(canvas->bounds().origin, origin);
}

TEST_F(PVToolEngineSwitchingTest, ThePalettesDriveTheEngineThroughTheCanvas)
{
  PVActiveToolEngine* palettesView = canvas->activeToolEngine();
  ASSERT_NE(palettesView, nullptr);
  EXPECT_EQ(palettesView->notificationSender(), static_cast<const void*>(engine.get()));

  const void* sender = nullptr;
  // No sender is named, so the observer hears any engine, and the sender it records can be
  // compared with the one the canvas's interface reports.
  auto did = platform::NotificationCenter::defaultCenter().addObserver(
      kPVToolEngineToolDidChange, nullptr, [&](const platform::Notification& n) { sender = n.object; });
  palettesView->setTool(9);
  EXPECT_EQ(engine->currentToolType(), 9u);
  EXPECT_EQ(palettesView->currentToolType(), 9);
  EXPECT_TRUE(palettesView->currentToolIsBrushTool());
  EXPECT_FALSE(palettesView->currentToolIsPathTool());
  EXPECT_EQ(sender, palettesView->notificationSender());

  // This interface takes signed numbers. Zero and negative values must leave type 9 in place and
  // must not turn into huge unsigned types.
  for (std::int64_t noTool : {std::int64_t{0}, std::int64_t{-3}}) {
    palettesView->setTool(noTool);
    EXPECT_EQ(engine->currentToolType(), 9u) << noTool;
  }
}

}  // namespace
}  // namespace pellmark::testing
