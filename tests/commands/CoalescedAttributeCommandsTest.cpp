// Shadow, stroke width, alpha, fill and stroke colour: changed at every
// call, recorded as one undo step per gesture once the run loop is idle.

#include "commands/AttributeCommandFixtures.h"

#include "graphics/paint/PVGradientFill.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QWidget>

#include <functional>

namespace pellmark::testing {
namespace {

using platform::Color;
using platform::Rect;

// Neither colour is one that a fresh box has, so a check for it is false until a command has run
// and false again after its undo.
const Color kRed = Color::deviceRGB(1, 0, 0);
const Color kBlue = Color::deviceRGB(0, 0, 1);

// The tests share one table of the five live commands and run through it, so a rule is checked on
// all of them and its exceptions are picked out by name. A live command changes the graphics at
// once and leaves its undo step waiting; idle lets the fixture's run loop post it, unless the
// mouse button is down. Without idle a test sees the change but no step.
class CoalescedAttributeCommandsTest : public AttributeCommandTest {
public:
  // One call of each live command, with values that differ from the boxes'.
  struct Family {
    // Also the exact undo action name, and the key by which tests decide what to expect. A renamed
    // command must be renamed here and in those comparisons.
    const char* name;
    std::function<void(CoalescedAttributeCommandsTest&)> call;
    // Whether the graphic shows the value the call gave.
    std::function<bool(const PVGraphic&)> changed;
  };
  // Shadow, width and alpha take their value from the tool context, so the context is set before
  // the call; the two colours are passed as arguments.
  static std::vector<Family> families()
  {
    return {
        {"Change Shadow",
         [](CoalescedAttributeCommandsTest& t) {
           t.context().setHasShadow(true);
           t.actions->setShadowSelectedObjects();
         },
         [](const PVGraphic& g) { return g.hasShadow(); }},
        {"Change Stroke Width",
         [](CoalescedAttributeCommandsTest& t) {
           t.context().setMaxLineWidth(7);
           t.actions->changeLineWidthSelectedObjects();
         },
         [](const PVGraphic& g) { return g.maxLineWidth() == 7; }},
        {"Change Alpha",
         [](CoalescedAttributeCommandsTest& t) {
           // A quarter is exact in binary, so the check below may compare with equality. The same
           // holds for the width of 7.
           t.context().setAlpha(0.25);
           t.actions->changeAlphaSelectedObjects();
         },
         [](const PVGraphic& g) { return g.alpha() == 0.25; }},
        {"Change Fill", [](CoalescedAttributeCommandsTest& t) { t.actions->changeFillSelectedObjects(kRed); },
         [](const PVGraphic& g) { return g.fillColor() == kRed; }},
        {"Change Stroke", [](CoalescedAttributeCommandsTest& t) { t.actions->changeStrokeSelectedObjects(kBlue); },
         [](const PVGraphic& g) { return g.strokeColor() == kBlue; }},
    };
  }
};

TEST_F(CoalescedAttributeCommandsTest, TwentyCallsWithAButtonHeldAreOneStepOnceReleasedAndIdle)
{
  const GraphicPtr a = box(0, {0, 0, 10, 10});
  const GraphicPtr b = box(1, {20, 0, 10, 10});
  // The two start with different alphas, so an undo that gave both the same value would be
  // noticed.
  a->setAlpha(0.9);
  b->setAlpha(0.6);
  select({a, b});

  loop.setMouseButtonDown(true);
  // Alpha goes from 0.96 in steps of 0.04 down to 1 - 0.8, which is 0.2 only up to rounding; hence
  // the comparisons as float.
  for (int i = 1; i <= 20; ++i) {
    context().setAlpha(1 - i * 0.04);
    actions->changeAlphaSelectedObjects();
    // The loop goes idle after every call, so it is the held button and not a lack of idle time
    // that keeps the step back.
    idle();
  }
  EXPECT_FLOAT_EQ(static_cast<float>(a->alpha()), 0.2f) << "every call shows at once";
  // One change for each call, not for each graphic, although two are selected. Taking the list
  // also empties it, so the later check sees only what the step adds.
  EXPECT_EQ(takeChanges().size(), 20u) << "and redraws";
  EXPECT_FALSE(undoManager().canUndo()) << "no step while the button is held";

  loop.setMouseButtonDown(false);
  idle();
  ASSERT_EQ(undoManager().undoStepCount(), 1u);
  EXPECT_EQ(undoManager().undoActionName(), "Change Alpha");
  EXPECT_TRUE(takeChanges().empty()) << "the step itself redraws nothing more";

  ASSERT_TRUE(undoManager().undo());
  EXPECT_FLOAT_EQ(static_cast<float>(a->alpha()), 0.9f);
  EXPECT_FLOAT_EQ(static_cast<float>(b->alpha()), 0.6f);
  // Redo gives both graphics the last value of the gesture; the nineteen values between are not
  // steps of their own.
  ASSERT_TRUE(undoManager().redo());
  EXPECT_FLOAT_EQ(static_cast<float>(a->alpha()), 0.2f);
  EXPECT_FLOAT_EQ(static_cast<float>(b->alpha()), 0.2f);
}

// Runs Qt's event loop until `done` or `milliseconds` have passed (by
// default half a minute, which only a run that went wrong reaches).
void runQtEventLoopUntil(const std::function<bool()>& done, int milliseconds = 30000)
{
  QEventLoop qtLoop;
  QTimer poll;
  // The condition is looked at every few milliseconds from inside the event loop, so events go on
  // being handled while the test waits.
  QObject::connect(&poll, &QTimer::timeout, &qtLoop, [&] {
    if (done())
      qtLoop.quit();
  });
  poll.start(5);
  // The timer is tied to qtLoop and dropped with it, so a wait that ends early leaves no timer
  // behind that would call a destroyed loop.
  QTimer::singleShot(milliseconds, &qtLoop, &QEventLoop::quit);
  qtLoop.exec();
}

// A slider whose knob a test can find.
class KnobSlider : public QSlider {
public:
  using QSlider::QSlider;
  // The style decides where the knob lies, and the option it needs comes from a protected method,
  // hence the subclass. The point is in the slider's own coordinates and must be mapped before it
  // is used for the window.
  QPoint knobCentre() const
  {
    QStyleOptionSlider option;
    initStyleOption(&option);
    return style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, this).center();
  }
};

TEST_F(CoalescedAttributeCommandsTest, ASliderDraggedThroughQtsEventLoopIsOneStepAfterTheRelease)
{
  const GraphicPtr a = box(0, {0, 0, 10, 10});
  select({a});
  // A command object on the process's run loop, which Qt's event loop
  // drives and which sees the button go down and up.
  PVGraphicViewActions live(*canvas, platform::RunLoop::main());
  // The command object works on the fixture's selection and context, so its changes reach the same
  // graphics and its step the same undo manager as in the other tests. Only the run loop differs.
  live.setSelectionList(selection.get());
  live.setToolContext(&context());
  QWidget panel;
  panel.resize(240, 40);
  KnobSlider slider(Qt::Horizontal, &panel);
  slider.setGeometry(10, 10, 220, 20);
  slider.setRange(0, 100);
  slider.setValue(100);
  // Connected after the value was set to 100, so the setting itself runs no command. The slider is
  // declared after the command object and destroyed before it, so the reference held here stays
  // valid.
  QObject::connect(&slider, &QSlider::valueChanged, [this, &live](int value) {
    context().setAlpha(value / 100.0);
    live.changeAlphaSelectedObjects();
  });
  panel.show();
  // Mouse events need a window that is really shown; the drag below would otherwise reach nothing.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
  platform::RunLoop::main().wakeUp();
  QCoreApplication::processEvents();
  // Qt's own loop, which goes idle (and lets the run loop post) when it
  // waits for more events.
  const auto settle = [] { runQtEventLoopUntil([] { return false; }, 10); };

  QWindow* panelWindow = panel.windowHandle();
  // Events go to the panel's window, so the point is mapped from the slider to the panel, and Qt
  // finds the slider beneath it.
  QPoint at = slider.mapTo(&panel, slider.knobCentre());
  QTest::mousePress(panelWindow, Qt::LeftButton, {}, at);
  // Eight moves of 15 pixels take the knob 120 to the left, well within a slider 220 wide. The
  // loop goes idle between them, which would split the drag into several steps if the held button
  // did not count.
  for (int step = 0; step < 8; ++step) {
    at.rx() -= 15;
    QTest::mouseMove(panelWindow, at);
    settle();
  }
  ASSERT_LT(slider.value(), 100) << "the knob moved";
  EXPECT_LT(a->alpha(), 1.0) << "the graphic follows the knob";
  EXPECT_GT(takeChanges().size(), 1u) << "redrawn at every value";
  EXPECT_FALSE(undoManager().canUndo()) << "no step while the knob is held";

  QTest::mouseRelease(panelWindow, Qt::LeftButton, {}, at);
  // Waits for the step and not for a fixed time. If none comes, the wait runs out and the count
  // below fails.
  runQtEventLoopUntil([this] { return undoManager().canUndo(); });
  ASSERT_EQ(undoManager().undoStepCount(), 1u);
  EXPECT_EQ(undoManager().undoActionName(), "Change Alpha");
  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(a->alpha(), 1.0);
}

TEST_F(CoalescedAttributeCommandsTest, AnIdlePauseBetweenGesturesGivesTwoSteps)
{
  const GraphicPtr a = box(0, {0, 0, 10, 10});
  select({a});
  // Idle with no button held ends the gesture, so each width is a step of its own: undo goes from
  // 5 to 3 and then to 1, the width the box started with.
  for (double width : {3.0, 5.0}) {
    context().setMaxLineWidth(width);
    actions->changeLineWidthSelectedObjects();
    idle();
  }
  ASSERT_EQ(undoManager().undoStepCount(), 2u);
  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(a->maxLineWidth(), 3);
  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(a->maxLineWidth(), 1);
}

TEST_F(CoalescedAttributeCommandsTest, ColourGesturesFreezeThePalettesUntilTheirStep)
{
  const GraphicPtr a = box(0, {0, 0, 10, 10});
  select({a});
  for (const Family& family : families()) {
    SCOPED_TRACE(family.name);
    // Shadow, fill and stroke involve a colour and hold the palettes still; width and alpha do
    // not.
    const bool colour = std::string(family.name) != "Change Stroke Width" && std::string(family.name) != "Change Alpha";
    family.call(*this);
    EXPECT_EQ(colorUIFrozen(), colour);
    idle();
    // Thawed in the same idle turn that records the step, so the next command in the loop starts
    // from an unfrozen state.
    EXPECT_FALSE(colorUIFrozen());
    EXPECT_EQ(undoManager().undoActionName(), family.name);
  }
}

TEST_F(CoalescedAttributeCommandsTest, WithRecordingOffTheGraphicsChangeAndNothingIsRecorded)
{
  const GraphicPtr a = box(0, {0, 0, 10, 10});
  select({a});
  // The commands still change and redraw the graphics in this mode, but open no gesture. With no
  // step to come that would thaw the palettes, they must not stay frozen after the call.
  actions->setPostsCoalescedUndos(false);
  for (const Family& family : families()) {
    SCOPED_TRACE(family.name);
    family.call(*this);
    EXPECT_TRUE(family.changed(*a));
    EXPECT_FALSE(colorUIFrozen()) << "thawed at once";
    EXPECT_FALSE(takeChanges().empty()) << "redrawn";
  }
  idle();
  EXPECT_FALSE(undoManager().canUndo());

  // A gesture cut short by switching recording off leaves no step either,
  // though its notification was already waiting.
  actions->setPostsCoalescedUndos(true);
  actions->changeFillSelectedObjects(kBlue);
  actions->setPostsCoalescedUndos(false);
  // The change itself goes through, but the idle turn after it must record neither this call nor
  // the one before the switch.
  actions->changeFillSelectedObjects(kRed);
  idle();
  EXPECT_FALSE(undoManager().canUndo());
  EXPECT_FALSE(colorUIFrozen());
}

TEST_F(CoalescedAttributeCommandsTest, AnEmptySelectionDoesNothing)
{
  // The box is there but not selected, so a command that reached unselected graphics would post a
  // change and be caught.
  box(0, {0, 0, 10, 10});
  for (const Family& family : families()) {
    SCOPED_TRACE(family.name);
    family.call(*this);
    EXPECT_FALSE(colorUIFrozen());
    EXPECT_TRUE(takeChanges().empty());
    idle();
    EXPECT_FALSE(undoManager().canUndo());
  }
}

// --- Walks -------------------------------------------------------------------------------------

TEST_F(CoalescedAttributeCommandsTest, OnlyTheShadowReachesLockedGraphics)
{
  // Without this the locked graphic could not be part of the selection, and the test would show
  // nothing about how the commands treat it.
  context().setAllowPickingLockedObjects(true);
  for (const Family& family : families()) {
    SCOPED_TRACE(family.name);
    // New boxes in every round, so what an earlier command left behind cannot pass for a change by
    // this one.
    const GraphicPtr open = box(0, {0, 0, 10, 10});
    const GraphicPtr locked = box(0, {20, 0, 10, 10});
    const GraphicPtr onLockedLayer = box(1, {40, 0, 10, 10});
    locked->setLocked(true);
    select({open, locked, onLockedLayer});
    // The layer is locked after the selection was made, and the count below makes sure that its
    // graphic is still selected when the command runs.
    layer(1).setLocked(true);
    ASSERT_EQ(selected().size(), 3u);

    family.call(*this);
    idle();
    const bool shadow = std::string(family.name) == "Change Shadow";
    EXPECT_TRUE(family.changed(*open));
    EXPECT_EQ(family.changed(*locked), shadow);
    EXPECT_EQ(family.changed(*onLockedLayer), shadow);
    // One undo must restore all that the command changed, for the shadow that includes the locked
    // graphics.
    ASSERT_TRUE(undoManager().undo());
    EXPECT_FALSE(family.changed(*open));
    EXPECT_FALSE(family.changed(*locked));
    // Unlocked again so that the next round can select its new box on this layer.
    layer(1).setLocked(false);
  }
}

TEST_F(CoalescedAttributeCommandsTest, OnAGroupGroupableAttributesGoOntoTheGroupAndTheOthersOntoItsMembers)
{
  for (const Family& family : families()) {
    SCOPED_TRACE(family.name);
    const auto group = groupOfTwo({0, 0, 10, 10}, {20, 0, 10, 10});
    select({group});
    const platform::Rect before = group->totalBbox();
    // Clears the changes made by building and selecting the group, so the single change counted
    // below is the command's.
    takeChanges();

    family.call(*this);
    const std::vector<DesignChange> posted = takeChanges();
    ASSERT_EQ(posted.size(), 1u);
    // The redrawn area must take in the whole group as it was, even where the attribute goes onto
    // the members one by one.
    EXPECT_TRUE(platform::containsRect(covered(posted[0]), before));
    const std::string name = family.name;
    // Shadow and alpha belong to the group as a whole and leave the members alone. Width, fill and
    // stroke go to each member and leave the group unchanged.
    const bool onGroup = name == "Change Shadow" || name == "Change Alpha";
    EXPECT_EQ(family.changed(*group), onGroup);
    for (const GraphicPtr& member : group->graphics())
      EXPECT_EQ(family.changed(*member), !onGroup);
    idle();
    ASSERT_TRUE(undoManager().undo());
    for (const GraphicPtr& member : group->graphics())
      EXPECT_FALSE(family.changed(*member));
    EXPECT_FALSE(family.changed(*group));
  }
}

TEST_F(CoalescedAttributeCommandsTest, AGradientGivesEachGraphicItsOwnFittedToItsBoxAndUndoBringsTheOldFillsBack)
{
  const GraphicPtr a = box(0, {0, 0, 10, 10});
  const GraphicPtr b = box(0, {100, 0, 40, 20});
  const GraphicPtr c = box(0, {0, 100, 30, 30});
  // Lies along the bottom edge of b's box, from (100, 0) to (140, 0), and not through its middle.
  // An undo that fitted the old fill to the box again would move it to y 10 and be noticed.
  const auto earlier =
      std::make_shared<PVGradientFill>(kRed, kBlue, platform::Point{100, 0}, platform::Point{140, 0},
                                       PVGradientFill::kAxial, platform::ColorSpace::genericRGB(), false);
  b->setFill(earlier);
  select({a, b, c});
  const std::optional<Color> boxColor = a->fillColor();

  // One point long, so only its direction and colours can be used; the ends must come from each
  // box. For b the result runs from (100, 10) to (140, 10).
  const auto gradient =
      std::make_shared<PVGradientFill>(kBlue, kRed, platform::Point{0, 0}, platform::Point{1, 0},
                                       PVGradientFill::kAxial, platform::ColorSpace::genericRGB(), false);
  // The argument can be nothing, a colour or a special fill; the cast to the base class picks the
  // last of these.
  actions->changeFillSelectedObjects(std::shared_ptr<PVSpecialFill>(gradient));
  idle();
  std::vector<const PVSpecialFill*> fills;
  for (const GraphicPtr& g : {a, b, c}) {
    const auto own = std::dynamic_pointer_cast<PVGradientFill>(g->specialFill());
    ASSERT_TRUE(own);
    // A shared gradient could not fit three boxes at once, and fitting it for one graphic would
    // move it in the others.
    EXPECT_NE(own.get(), gradient.get());
    fills.push_back(own.get());
    // Across the box at the gradient's angle (horizontal): from its left
    // edge to its right edge through the middle.
    const Rect r = g->bbox();
    EXPECT_NEAR(own->startPoint().x, r.minX(), 1e-9);
    EXPECT_NEAR(own->endPoint().x, r.maxX(), 1e-9);
    EXPECT_NEAR(own->startPoint().y, r.midY(), 1e-9);
  }
  EXPECT_NE(fills[0], fills[1]);
  EXPECT_NE(fills[1], fills[2]);
  EXPECT_EQ(gradient->endPoint(), (platform::Point{1, 0})) << "the argument itself is left alone";

  ASSERT_TRUE(undoManager().undo());
  for (const GraphicPtr& g : {a, c}) {
    // The fill types seen here are 0 for none, 1 for a colour and 2 for a gradient.
    EXPECT_EQ(g->fillType(), 1u);
    EXPECT_EQ(g->fillColor(), boxColor);
  }
  const auto restored = std::dynamic_pointer_cast<PVGradientFill>(b->specialFill());
  ASSERT_TRUE(restored);
  // The values and both end points are compared, not the pointer, so the step may bring back an
  // equal fill in another object.
  EXPECT_TRUE(restored->hasSameValuesAs(*earlier));
  EXPECT_EQ(restored->startPoint(), earlier->startPoint());
  EXPECT_EQ(restored->endPoint(), earlier->endPoint());
  EXPECT_FALSE(restored->isNonColorway()) << "the graphic holds it in the colour table again";
  ASSERT_TRUE(undoManager().redo());
  EXPECT_EQ(b->fillType(), 2u);
}

TEST_F(CoalescedAttributeCommandsTest, LosingAFillUpdatesTheBoxesOnUndoAndRedoWhileColourForColourDoesNot)
{
  const GraphicPtr a = box(0, {0, 0, 10, 10});
  a->setStrokeColor(kBlue);  // a path keeps a fill or a stroke
  select({a});
  struct Case {
    const char* what;
    PVFillArgument fill;
    bool boxesUpdated;
  };
  // The cases build on each other: the first ends with its redo and leaves the box red, and the
  // second takes that red away.
  for (const Case& c : {Case{"colour for colour", kRed, false}, Case{"no fill", std::monostate{}, true}}) {
    SCOPED_TRACE(c.what);
    actions->changeFillSelectedObjects(c.fill);
    idle();
    // Cleared after the command, so the count covers the undo alone and not the live change or the
    // recording of the step. It is cleared again before the redo for the same reason.
    countingSelection->dirtied = 0;
    ASSERT_TRUE(undoManager().undo());
    EXPECT_EQ(countingSelection->dirtied > 0, c.boxesUpdated);
    countingSelection->dirtied = 0;
    ASSERT_TRUE(undoManager().redo());
    EXPECT_EQ(countingSelection->dirtied > 0, c.boxesUpdated);
  }
  EXPECT_EQ(a->fillType(), 0u);
}

// --- Where the runs keep apart what a shared one would mix up ---------------------------------------

TEST_F(CoalescedAttributeCommandsTest, OverlappingFillAndStrokeGesturesGiveTwoStepsEachRedrawingItsOwnArea)
{
  // The boxes lie 200 points apart, so an area that covers one and touches the other can only come
  // from mixing the two gestures.
  const GraphicPtr left = box(0, {0, 0, 10, 10});
  const GraphicPtr right = box(0, {200, 0, 10, 10});
  select({left});
  actions->changeFillSelectedObjects(kRed);
  select({right});
  // The fill gesture is still open when the stroke begins, on another selection. Each kind must
  // keep its own graphics and area until the idle turn.
  actions->changeStrokeSelectedObjects(kBlue);
  // Drops the redraws of the two live changes, so the lists read after each undo hold only what
  // that undo posted.
  takeChanges();
  idle();

  ASSERT_EQ(undoManager().undoStepCount(), 2u);
  // The stroke lies on top, so the steps were recorded in the order in which the gestures began.
  EXPECT_EQ(undoManager().undoActionName(), "Change Stroke");
  ASSERT_TRUE(undoManager().undo());
  std::vector<DesignChange> posted = takeChanges();
  ASSERT_EQ(posted.size(), 1u);
  ASSERT_TRUE(posted[0].area);
  EXPECT_TRUE(platform::containsRect(covered(posted[0]), right->totalBbox()));
  EXPECT_FALSE(platform::intersectsRect(covered(posted[0]), left->totalBbox()));
  EXPECT_FALSE(right->strokeColor());

  EXPECT_EQ(undoManager().undoActionName(), "Change Fill");
  ASSERT_TRUE(undoManager().undo());
  posted = takeChanges();
  ASSERT_EQ(posted.size(), 1u);
  ASSERT_TRUE(posted[0].area);
  EXPECT_TRUE(platform::containsRect(covered(posted[0]), left->totalBbox()));
  EXPECT_FALSE(platform::intersectsRect(covered(posted[0]), right->totalBbox()));
  EXPECT_NE(left->fillColor(), kRed);
}

TEST_F(CoalescedAttributeCommandsTest, ASelectionChangedBeforeIdleStillGetsEachGraphicsOwnValueBack)
{
  const GraphicPtr a = box(0, {0, 0, 10, 10});
  const GraphicPtr b = box(0, {20, 0, 10, 10});
  const GraphicPtr c = box(0, {40, 0, 10, 10});
  a->setAlpha(0.9);
  b->setAlpha(0.5);
  c->setAlpha(0.7);
  loop.setMouseButtonDown(true);
  select({a, b});
  context().setAlpha(0.2);
  // Sets a and b to 0.2, from 0.9 and 0.5. The second call then finds b at 0.2, and a step that
  // took its old values from that call would bring back the wrong one.
  actions->changeAlphaSelectedObjects();
  select({b, c});  // a leaves, c joins while the gesture goes on
  context().setAlpha(0.3);
  actions->changeAlphaSelectedObjects();
  loop.setMouseButtonDown(false);
  idle();

  ASSERT_EQ(undoManager().undoStepCount(), 1u);
  ASSERT_TRUE(undoManager().undo());
  EXPECT_FLOAT_EQ(static_cast<float>(a->alpha()), 0.9f);
  // The value before the whole gesture, not the 0.2 of its first half.
  EXPECT_FLOAT_EQ(static_cast<float>(b->alpha()), 0.5f);
  EXPECT_FLOAT_EQ(static_cast<float>(c->alpha()), 0.7f);
  ASSERT_TRUE(undoManager().redo());
  EXPECT_FLOAT_EQ(static_cast<float>(a->alpha()), 0.2f) << "as it was left";
  // Redo gives each graphic its own last value: 0.3 for b, which both calls reached, and for c,
  // which joined late.
  EXPECT_FLOAT_EQ(static_cast<float>(b->alpha()), 0.3f);
  EXPECT_FLOAT_EQ(static_cast<float>(c->alpha()), 0.3f);
}

TEST_F(CoalescedAttributeCommandsTest, AGraphicThatGainsAStrokeTakesTheContextsWidthAndUndoGivesItsOwnBack)
{
  const GraphicPtr bare = box(0, {0, 0, 10, 10});
  const GraphicPtr stroked = box(0, {20, 0, 10, 10});
  // A width of its own although there is no stroke to show it. The undo must bring this 5 back
  // along with removing the stroke.
  bare->setMaxLineWidth(5);
  stroked->setStrokeColor(kRed);
  stroked->setMaxLineWidth(4);
  select({bare, stroked});
  context().setMaxLineWidth(3);
  context().setStrokeColor(kBlue);

  // Takes both the colour and the width from the context set just above: bare gets blue at 3,
  // while stroked takes the blue but stays at 4.
  ASSERT_TRUE(send("addStroke:"));
  idle();
  EXPECT_EQ(bare->strokeColor(), kBlue);
  EXPECT_EQ(bare->maxLineWidth(), 3) << "gained a stroke: the context's width";
  EXPECT_EQ(stroked->maxLineWidth(), 4) << "had one: keeps its width";
  ASSERT_TRUE(undoManager().undo());
  EXPECT_FALSE(bare->strokeColor());
  EXPECT_EQ(bare->maxLineWidth(), 5);
  EXPECT_EQ(stroked->strokeColor(), kRed);
  ASSERT_TRUE(undoManager().redo());
  EXPECT_EQ(bare->maxLineWidth(), 3);

  // The same through the immediate form, inside a step of the caller's.
  ASSERT_TRUE(undoManager().undo());
  // The immediate form opens no step and waits for no idle turn. It adds what it changed to the
  // area it is given, and the caller's grouping around it makes the step, so begin and end must
  // come as a pair.
  auto area = PVDamageArea::damageArea();
  undoer->beginUndoGroupingWithUndoDamageArea(area);
  actions->_changeStrokeSelectedObjects(kBlue, *area);
  undoer->endUndoGroupingWithRedoDamageArea(area);
  EXPECT_EQ(bare->maxLineWidth(), 3);
  EXPECT_TRUE(platform::containsRect(covered({2, area}), bare->totalBbox()));
  // The width comes back by this way too, so the immediate form records it together with the
  // colour.
  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(bare->maxLineWidth(), 5);
  EXPECT_FALSE(bare->strokeColor());
}

TEST_F(CoalescedAttributeCommandsTest, RemoveFillAndStrokeActionsTakeThemAwayWhereTheOtherStays)
{
  const GraphicPtr a = box(0, {0, 0, 10, 10});
  a->setStrokeColor(kRed);
  select({a});
  ASSERT_TRUE(send("removeFill:"));
  idle();
  EXPECT_EQ(a->fillType(), 0u);
  EXPECT_EQ(undoManager().undoActionName(), "Change Fill");
  // By now the stroke is all that the path has left, so it stays. The command still leaves a step,
  // which the count of four below includes.
  ASSERT_TRUE(send("removeStroke:"));
  idle();
  EXPECT_TRUE(a->strokeColor()) << "a path keeps a fill or a stroke";
  context().setFillColor(kBlue);
  // No idle turn separates this from the width change that follows. The two are different kinds of
  // gesture and still become two steps in the one idle turn.
  ASSERT_TRUE(send("addFill:"));
  context().setMaxLineWidth(6);
  ASSERT_TRUE(send("changeLineWidth:"));
  idle();
  EXPECT_EQ(a->fillColor(), kBlue);
  EXPECT_EQ(a->maxLineWidth(), 6);
  EXPECT_EQ(undoManager().undoStepCount(), 4u) << "remove fill, remove stroke, add fill, width";
}

}  // namespace
}  // namespace pellmark::testing
