// Qt events as event records: types, pressure, click counts, modifier
// flags, key characters, wheel deltas, tablet points and lost grabs.

#include "platform/gui/GuiFixtures.h"

#include <QCoreApplication>
#include <QMenu>
#include <QPointingDevice>
#include <QTabletEvent>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::gui::Event;
using platform::gui::EventSubtype;
using platform::gui::EventType;

// Feeds synthetic mouse, key, wheel, tablet and focus input through the fixture's driver and
// checks the Event records that reach the views. The path is the same throughout: the driver acts
// on the window, the inner view or the content view behind it appends what it receives to its own
// events list, and the test compares types and fields by index. Tests that send keys, plain moves
// or tablet proximity first let the view become first responder, since those events are not routed
// by what lies under the pointer. Mouse tests instead depend on the point hit by the press, which
// decides who gets the rest of the drag.
class EventTranslationTest : public WindowTest {
protected:
  // Inside the inner view, in window coordinates.
  const Point inside{100, 80};
};

TEST_F(EventTranslationTest, PressDragReleaseCarryTypesAndPressure)
{
  view->takesFirstResponder = true;  // moves go to the first responder
  driver->press(inside);
  driver->drag(Point{110, 85});
  driver->release(Point{110, 85});
  driver->move(Point{120, 90});
  EXPECT_FALSE(view->events[0].isTabletPointerEvent());
  ASSERT_EQ(view->types(), (std::vector{EventType::LeftMouseDown, EventType::LeftMouseDragged,
                                        EventType::LeftMouseUp, EventType::MouseMoved}));
  // A mouse has no pressure of its own, so it reads as full while the button is down and as zero
  // for the up and the bare move.
  EXPECT_EQ(view->events[0].pressure, 1.0);
  EXPECT_EQ(view->events[1].pressure, 1.0);
  EXPECT_EQ(view->events[2].pressure, 0.0);
  EXPECT_EQ(view->events[3].pressure, 0.0);
  EXPECT_EQ(view->events[1].location, (Point{110, 85}));
  // The raw numbers are pinned as well as the names: reordering the enumerators would keep every
  // other check passing and fail only here.
  EXPECT_EQ(static_cast<int>(view->events[0].type), 1);
  EXPECT_EQ(static_cast<int>(view->events[1].type), 6);
  EXPECT_EQ(static_cast<int>(view->events[2].type), 2);
}

TEST_F(EventTranslationTest, QuickClicksCountUpAndAPauseStartsAgain)
{
  view->takesFirstResponder = true;  // moves go to the first responder
  for (int i = 0; i < 3; ++i)
    driver->click(inside);
  // The pause ends the series, so the fourth click at the same point counts as 1 and not 4.
  driver->pause(5000);
  driver->click(inside);
  // The view also records the ups, so the counts are taken from the downs alone.
  std::vector<int> downs;
  for (const Event& e : view->events)
    if (e.type == EventType::LeftMouseDown)
      downs.push_back(e.clickCount);
  EXPECT_EQ(downs, (std::vector{1, 2, 3, 1}));
}

TEST_F(EventTranslationTest, ClicksFarApartDoNotCount)
{
  driver->click(inside);
  // Each click records a down and then an up, so index 2 is the down of the second click. At 40
  // points to the right it starts a new count, though it follows at once.
  driver->click(Point{inside.x + 40, inside.y});
  ASSERT_GE(view->events.size(), 3u);
  EXPECT_EQ(view->events[2].clickCount, 1);
}

TEST_F(EventTranslationTest, KeyChordsGiveFlagsAndCharacters)
{
  view->takesFirstResponder = true;
  // The view has to accept the role first, which is why the flag is set on the line before; keys
  // sent to the window then end at this view.
  ASSERT_TRUE(window->makeFirstResponder(view));
  struct Case {
    Qt::Key key;
    Qt::KeyboardModifiers mods;
    QString text;
    std::uint32_t flags;
    std::string ignoringModifiers;
  };
  // The flags add up bit by bit: Control gives 0x100000 and Shift 0x20000, so both together give
  // 0x120000. With Control held, Qt's text is the control character 26, as Z is the 26th letter,
  // so the expected "z" or "Z" cannot be copied from the text. Arrows carry no text at all and map
  // to private-use characters, written here as UTF-8 bytes. Backspace and Delete share one
  // character.
  const Case cases[] = {
      {Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(26)), 0x120000, "Z"},
      {Qt::Key_Z, Qt::ControlModifier, QString(QChar(26)), 0x100000, "z"},
      {Qt::Key_A, Qt::AltModifier, QStringLiteral("a"), 0x80000, "a"},
      {Qt::Key_A, Qt::MetaModifier, QStringLiteral("a"), 0x40000, "a"},
      {Qt::Key_Up, Qt::NoModifier, {}, 0, "\xEF\x9C\x80"},      // U+F700
      {Qt::Key_Right, Qt::NoModifier, {}, 0, "\xEF\x9C\x83"},   // U+F703
      {Qt::Key_Backspace, Qt::NoModifier, {}, 0, "\x7F"},
      {Qt::Key_Delete, Qt::NoModifier, {}, 0, "\x7F"},
      {Qt::Key_Tab, Qt::NoModifier, QStringLiteral("\t"), 0, "\t"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ignoringModifiers);
    // Emptied for each case, so that the size check proves one event per key press and index 0
    // belongs to this case.
    view->events.clear();
    driver->keyDown(c.key, c.mods, c.text);
    ASSERT_EQ(view->events.size(), 1u);
    const Event& e = view->events[0];
    EXPECT_EQ(e.type, EventType::KeyDown);
    EXPECT_EQ(e.modifierFlags, c.flags);
    EXPECT_EQ(e.charactersIgnoringModifiers, c.ignoringModifiers);
  }
}

TEST_F(EventTranslationTest, ModifierKeysGiveFlagsChanged)
{
  view->takesFirstResponder = true;
  ASSERT_TRUE(window->makeFirstResponder(view));
  // The modifiers passed are those in force after the key moved: Shift is set on the way down and
  // gone on the way up, which gives 0x20000 and then 0. Neither step may show up as a KeyDown or
  // KeyUp.
  driver->keyDown(Qt::Key_Shift, Qt::ShiftModifier);
  driver->keyUp(Qt::Key_Shift, Qt::NoModifier);
  ASSERT_EQ(view->types(), (std::vector{EventType::FlagsChanged, EventType::FlagsChanged}));
  EXPECT_EQ(view->events[0].modifierFlags, 0x20000u);
  EXPECT_EQ(view->events[1].modifierFlags, 0u);
}

TEST_F(EventTranslationTest, AWheelNotchScrollsTenAwayFromTheUser)
{
  // One notch is worth ten and the sign is kept. Two notches back arrive as a single event of -20,
  // not as two of -10.
  driver->wheel(inside, 1);
  driver->wheel(inside, -2);
  ASSERT_EQ(view->types(), (std::vector{EventType::ScrollWheel, EventType::ScrollWheel}));
  EXPECT_EQ(view->events[0].deltaY, 10);
  EXPECT_EQ(view->events[1].deltaY, -20);
}

TEST_F(EventTranslationTest, TabletPointsCarryThePensPressure)
{
  driver->tabletPress(inside, 0.5);
  driver->tabletMove(Point{105, 80}, 0.75);
  driver->tabletRelease(Point{105, 80});
  // The pen shows up as the ordinary left-button types, once each; only the subtype and the
  // pressure tell it from a mouse. The release reports 0 although the last move had 0.75.
  ASSERT_EQ(view->types(), (std::vector{EventType::LeftMouseDown, EventType::LeftMouseDragged,
                                        EventType::LeftMouseUp}));
  EXPECT_EQ(view->events[0].subtype, EventSubtype::TabletPoint);
  EXPECT_TRUE(view->events[0].isTabletPointerEvent());
  EXPECT_FALSE(view->events[0].isTabletProximityEvent());
  EXPECT_EQ(view->events[0].pressure, 0.5);
  EXPECT_EQ(view->events[1].pressure, 0.75);
  EXPECT_EQ(view->events[2].pressure, 0.0);
}

TEST_F(EventTranslationTest, LosingFocusMidDragDeliversOneMouseUp)
{
  driver->press(inside);
  driver->drag(Point{120, 90});
  driver->loseFocus();
  // The first loss of focus already ended the drag with an up, so the second finds no button held
  // and adds nothing.
  driver->loseFocus();
  driver->release(Point{130, 90});  // the real release, if it ever comes, is not a second up
  ASSERT_EQ(view->types(), (std::vector{EventType::LeftMouseDown, EventType::LeftMouseDragged,
                                        EventType::LeftMouseUp}));
  // The up made for the lost focus has no position of its own and takes that of the last drag, not
  // the (130, 90) of the later release.
  EXPECT_EQ(view->events[2].location, (Point{120, 90}));
}

TEST_F(EventTranslationTest, APopupOpeningMidDragDeliversOneMouseUp)
{
  driver->press(inside);
  QMenu popup;
  popup.addAction(QStringLiteral("Item"));
  // popup() returns at once, unlike exec(), so the test goes on while the menu is open and can
  // hide it itself.
  popup.popup(QPoint(0, 0));
  popup.hide();
  ASSERT_EQ(view->types(), (std::vector{EventType::LeftMouseDown, EventType::LeftMouseUp}));
  driver->release(inside);  // the user lets go at last; nothing more arrives, and no button stays held
  EXPECT_EQ(view->types().size(), 2u);
}

TEST_F(EventTranslationTest, TabletProximityGoesToTheKeyWindowsFirstResponder)
{
  view->takesFirstResponder = true;
  ASSERT_TRUE(window->makeFirstResponder(view));
  // The event has an empty position and is sent to the application object, as Qt does with
  // proximity events. With no point to hit, only the first responder can decide where it goes.
  QTabletEvent entering(QEvent::TabletEnterProximity, QPointingDevice::primaryPointingDevice(), QPointF(),
                        QPointF(), 0, 0, 0, 0, 0, 0, Qt::NoModifier, Qt::NoButton, Qt::NoButton);
  QCoreApplication::sendEvent(QCoreApplication::instance(), &entering);
  ASSERT_EQ(view->events.size(), 1u);
  EXPECT_EQ(view->events[0].type, EventType::TabletProximity);
  EXPECT_EQ(view->events[0].subtype, EventSubtype::TabletProximity);
  EXPECT_TRUE(view->events[0].isTabletProximityEvent());
  EXPECT_FALSE(view->events[0].isTabletPointerEvent());
}

TEST_F(EventTranslationTest, APressOnAViewsEdgePixelsHitsIt)
{
  // The inner view covers window x 50 to 250 and y 40 to 140: Qt rows 160
  // to 259 and columns 50 to 249.
  for (QPointF qt : {QPointF(50, 160), QPointF(249, 259)}) {
    view->events.clear();
    driver->pressAtQt(qt);
    // The driver's release takes window coordinates, whose y runs up from the bottom of a window
    // 300 high: Qt row 160 becomes y 140, and row 259 becomes y 41.
    driver->release(Point{qt.x(), 300 - qt.y()});
    EXPECT_EQ(view->events.size(), 2u) << qt.x() << "," << qt.y();
  }
  content->events.clear();
  driver->pressAtQt(QPointF(50, 260));  // the row below
  EXPECT_EQ(content->events.size(), 1u);
  driver->release(Point{50, 40});  // leave no button held for the cases after this one
}

TEST_F(EventTranslationTest, DragsAndUpsFollowTheViewThePressWentTo)
{
  driver->press(inside);
  // The point lies outside the inner view, yet the view that took the press keeps the whole
  // sequence, and the content view under the pointer hears nothing.
  driver->drag(Point{10, 10});  // over the content view only
  driver->release(Point{10, 10});
  EXPECT_EQ(view->types(), (std::vector{EventType::LeftMouseDown, EventType::LeftMouseDragged,
                                        EventType::LeftMouseUp}));
  EXPECT_TRUE(content->events.empty());
}

TEST_F(EventTranslationTest, EventsForADestroyedViewAreDropped)
{
  driver->press(inside);
  delete view;
  // The fixture's pointer would otherwise dangle. The drag and the up that follow have lost their
  // target and must not fall to the content view behind it.
  view = nullptr;
  driver->drag(Point{110, 85});
  driver->release(Point{110, 85});
  EXPECT_TRUE(content->events.empty());
}

}  // namespace
}  // namespace pellmark::testing
