// The transform tool (8) on a shown canvas with the real commands: each
// gesture goes through the window's event translation and the tool engine,
// and is checked against the model, the undo history and the canvas, which
// must show after every gesture what a full redraw shows.

#include "canvas/ToolEngineFixtures.h"

#include "commands/PVGraphicViewCommandMaker.h"

#include "canvas/tools/PVCombinedTransformTool.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/engine/PVHandleBox.h"
#include "canvas/tools/PVMeasuredAngle.h"
#include "canvas/view/PVReadoutFormatter.h"
#include "canvas/view/PVReadoutSprite.h"
#include "canvas/view/PVReadoutSpriteView.h"

#include "geometry/VectorFunctions.h"
#include "model/PVDesignLayer.h"

#include "platform/values/Utf8.h"

#include <cmath>
#include <numbers>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;

constexpr double kPi = std::numbers::pi;

// Fixture for these tests. SetUp() leaves one selected triangle under a current transform tool,
// and the helpers take canvas points, so a test reads in the coordinates of the box (40, 40, 40,
// 40). A test runs a whole gesture() or, to look at the state in the middle of one, calls press(),
// drag() and release() itself, then compares pointsOf(), the tool's box and centre, the undo
// history and overlay pixels. Checks that nothing is left to undo rely on the setup itself leaving
// no undoable step.
class TransformToolTest : public ToolEngineTest {
protected:
  PVCanvasCommandMaker* commandMaker() override { return &PVGraphicViewCommandMaker::shared(); }

  void SetUp() override
  {
    ToolEngineTest::SetUp();
    // A right triangle in the box (40, 40, 40, 40) with its right angle at
    // the lower left: a mirror image of it shows in its points.
    triangle = PVPathGraphic::make(filledPolygon({{40, 40}, {80, 40}, {40, 80}}));
    design.creationLayer()->addGraphic(triangle);
    selection->addGraphic(triangle);
    useTransformTool();
  }

  // The ASSERT returns from this helper only, so after a failed switch the test still goes on. The
  // display at the end paints the box and its handles, which tests that sample the overlay need
  // before their first gesture.
  void useTransformTool()
  {
    engine->setTool(PVToolRegistry::kCombinedTransformTool);
    ASSERT_EQ(engine->currentToolType(), PVToolRegistry::kCombinedTransformTool);
    canvas->display();
  }

  static PVPathGraphic::Attributes filledPolygon(const std::vector<Point>& corners)
  {
    PVPathGraphic::Attributes a;
    a.path.appendPolygon(corners);
    a.path.closePath();
    a.fillColor = platform::Color::deviceRGB(0.1, 0.3, 0.9);
    a.isClosed = true;
    return a;
  }

  PVCombinedTransformTool& transformTool() const
  {
    // The cast is unchecked, so this may be called only while the transform tool is current. Tests
    // that switch to kMoveAndPickTool call useTransformTool() before they ask for the tool again.
    return static_cast<PVCombinedTransformTool&>(*engine->currentTool());
  }

  // Pointer steps at canvas points, sent to the window as Qt events.
  Point inWindow(Point p) const { return canvas->convertPointToView(p, nullptr); }
  void press(Point p) { driver->press(inWindow(p)); }
  void drag(Point p) { driver->drag(inWindow(p)); }
  void release(Point p) { driver->release(inWindow(p)); }
  // The last drag goes to the same point as the release, so the release normally repeats a
  // position the tool has already handled. With `through` empty there is still one drag, even when
  // `from` equals `to`. A test that wants a release away from the last drag must send the steps
  // itself.
  void gesture(Point from, const std::vector<Point>& through, Point to)
  {
    press(from);
    for (Point p : through)
      drag(p);
    drag(to);
    release(to);
    expectCanvasMatchesRedraw();
  }

  // The overlay's pixel over a canvas point (the overlay lies exactly over
  // the canvas and draws in its coordinates).
  QRgb overlayAt(Point p) const
  {
    // The scale factors come from the image's own size, so an image with more pixels than canvas
    // units is read correctly. Rows count downwards while canvas y grows upwards, hence maxY() -
    // p.y. A point on the right or bottom edge of the bounds would index one past the last pixel,
    // so p must lie inside them.
    const QImage image = canvas->overlayWindow()->retainedImage().convertToFormat(QImage::Format_ARGB32);
    const Rect b = canvas->bounds();
    const int x = static_cast<int>((p.x - b.minX()) * image.width() / b.width());
    const int y = static_cast<int>((b.maxY() - p.y) * image.height() / b.height());
    return image.pixel(x, y);
  }

  // Flattens the path into the points its elements store, so a curve adds its two control points
  // as well as its end point, and the closing element adds none: the closed triangle gives three
  // points. A graphic without a path gives an empty list.
  static std::vector<Point> pointsOf(const PVGraphic& graphic)
  {
    std::vector<Point> points;
    const platform::BezierPath* path = graphic.getPath();
    for (int i = 0; path && i < path->elementCount(); ++i) {
      Point element[3];
      const int n = platform::BezierPath::pointCount(path->elementAtIndex(i, element));
      points.insert(points.end(), element, element + n);
    }
    return points;
  }
  // For results that go through sines or divisions; where the points must come back exactly, the
  // tests compare the vectors with EXPECT_EQ instead. The size check has to be an ASSERT, since
  // the loop indexes both lists by the length of the first.
  static void expectNear(const std::vector<Point>& actual, const std::vector<Point>& expected, double tolerance)
  {
    ASSERT_EQ(actual.size(), expected.size());
    for (std::size_t i = 0; i < actual.size(); ++i) {
      EXPECT_NEAR(actual[i].x, expected[i].x, tolerance) << "point " << i;
      EXPECT_NEAR(actual[i].y, expected[i].y, tolerance) << "point " << i;
    }
  }
  static void expectRect(const Rect& actual, const Rect& expected)
  {
    EXPECT_NEAR(actual.minX(), expected.minX(), 1e-9);
    EXPECT_NEAR(actual.minY(), expected.minY(), 1e-9);
    EXPECT_NEAR(actual.width(), expected.width(), 1e-9);
    EXPECT_NEAR(actual.height(), expected.height(), 1e-9);
  }
  static bool allFinite(const std::vector<Point>& points)
  {
    return std::all_of(points.begin(), points.end(), [](Point p) { return std::isfinite(p.x) && std::isfinite(p.y); });
  }

  platform::UndoManager& history() { return *document.undo; }
  // Counts by undoing, so it empties the undo side of the history and leaves the model in its
  // oldest state. Read the action name before calling it, and check the restored model after. An
  // undo that reports failure ends the loop instead of repeating it for ever.
  int undoSteps()
  {
    int n = 0;
    while (history().canUndo() && history().undo())
      ++n;
    return n;
  }

  std::shared_ptr<PVPathGraphic> triangle;
};

TEST_F(TransformToolTest, ThePointerPicksTheGestureAndItsCursor)
{
  using K = PVCursors::Kind;
  struct Case {
    Point at;
    K cursor;
    int state;
  };
  // The box is (40, 40, 40, 40), the centre (60, 60).
  const Case cases[] = {
      {{40, 40}, K::DiagonalArrow2, PVCombinedTransformTool::kScaling},
      {{80, 40}, K::DiagonalArrow1, PVCombinedTransformTool::kScaling},
      {{80, 80}, K::DiagonalArrow2, PVCombinedTransformTool::kScaling},
      {{40, 80}, K::DiagonalArrow1, PVCombinedTransformTool::kScaling},
      {{60, 40}, K::VerticalArrow, PVCombinedTransformTool::kScaling},
      {{80, 60}, K::HorizontalArrow, PVCombinedTransformTool::kScaling},
      {{60, 80}, K::VerticalArrow, PVCombinedTransformTool::kScaling},
      {{40, 60}, K::HorizontalArrow, PVCombinedTransformTool::kScaling},
      {{61, 59}, K::GrabbedCorner, PVCombinedTransformTool::kMovingCenter},
      {{50, 70}, K::Move, PVCombinedTransformTool::kMoving},
      {{100, 100}, K::Rotate1, PVCombinedTransformTool::kRotating},
      {{20, 100}, K::Rotate2, PVCombinedTransformTool::kRotating},
      {{60, 20}, K::Rotate3, PVCombinedTransformTool::kRotating},
      {{100, 20}, K::Rotate4, PVCombinedTransformTool::kRotating},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.at.x << ", " << c.at.y);
    // The cursor is checked after a plain move with no button down, the state only between press
    // and release. The release must bring the tool back to kIdle, or the next case would start
    // inside the previous gesture.
    driver->move(inWindow(c.at));
    EXPECT_TRUE(transformTool().toolCursor().isSameAs(PVCursors::cursor(c.cursor)));
    press(c.at);
    EXPECT_EQ(transformTool().toolState(), c.state);
    release(c.at);
    EXPECT_EQ(transformTool().toolState(), PVCombinedTransformTool::kIdle);
  }
  EXPECT_EQ(triangle->bbox(), Rect(40, 40, 40, 40)) << "clicks change nothing";
  expectCanvasMatchesRedraw();
}

TEST_F(TransformToolTest, EachDragReadsOutWhatItChangesAndTellsThePanels)
{
  const PVReadoutFormatter& formatter = PVReadoutFormatter::sharedReadoutFormatter();
  // Expected texts are built with the same shared formatter, so the test pins the wording and the
  // values but not the unit or the number of decimals.
  const auto dimension = [&formatter](double v) { return formatter.formattedDimensionFor(v).value_or(""); };
  const auto readout = [this] { return engine->readoutSprite()->spriteView()->text(); };
  std::vector<Rect> boxes;
  std::vector<platform::Size> sizes;
  platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
  const auto* sender = static_cast<const PVActiveCanvas*>(canvas);
  auto movedOrScaled = center.addObserver(PVSelectionScaledOrMovedByDrag, sender, [&boxes](const auto& n) {
    // A post without the rectangle is passed over, so the list can stay empty; that is why an
    // ASSERT on empty() stands before the first back().
    if (const Rect* r = n.template userInfoValue<Rect>(PVTransformedSelectionRectKey))
      boxes.push_back(*r);
  });
  auto scaled = center.addObserver(PVScaleChanged, sender, [&sizes](const auto& n) {
    const double* w = n.template userInfoValue<double>(PVScaleWidthKey);
    const double* h = n.template userInfoValue<double>(PVScaleHeightKey);
    if (w && h)
      sizes.push_back({*w, *h});
  });

  press({60, 60});
  drag({70, 75});
  EXPECT_TRUE(engine->readoutSpriteVisible());
  EXPECT_EQ(readout(), "Rotation Center\nX: " + dimension(70) + "\nY: " + dimension(75));
  release({70, 75});
  EXPECT_FALSE(engine->readoutSpriteVisible());
  // The centre must be back at (60, 60) before the next gestures, whose expected values start from
  // it. The move and the scale below are undone for the same reason.
  ASSERT_TRUE(history().undo());

  // The pointer goes by (10, 5), so the selection's centre goes from (60, 60) to (70, 65) and its
  // box to (50, 45, 40, 40). The pixel at (88, 47) lies right of the old triangle, which ends at x
  // = 80; (42, 42) lay in the old one and is left of the new box.
  press({50, 50});
  drag({60, 55});
  EXPECT_EQ(readout(), "Selection Center\nX: " + dimension(70) + "\nY: " + dimension(65));
  EXPECT_NE(qAlpha(overlayAt({88, 47})), 0) << "the image follows the pointer";
  EXPECT_EQ(qAlpha(overlayAt({42, 42})), 0);
  ASSERT_FALSE(boxes.empty());
  EXPECT_EQ(boxes.back(), Rect(50, 45, 40, 40));
  release({60, 55});
  ASSERT_TRUE(history().undo());

  // With (40, 40) fixed, the pointer at (100, 90) gives a box of 60 by 50. The point (50, 85) is
  // inside that box but beyond the slanted side, since 10/60 + 45/50 is more than 1, so its clear
  // pixel shows that the triangle is drawn and not a filled box.
  press({80, 80});
  drag({100, 90});
  EXPECT_EQ(readout(), "Selection Size\nW: " + dimension(60) + "\nH: " + dimension(50));
  EXPECT_NE(qAlpha(overlayAt({85, 45})), 0) << "the scaled triangle, translucent";
  EXPECT_EQ(qAlpha(overlayAt({50, 85})), 0);
  EXPECT_EQ(boxes.back(), Rect(40, 40, 60, 50));
  ASSERT_FALSE(sizes.empty());
  EXPECT_EQ(sizes.back(), (platform::Size{60, 50}));
  release({100, 90});
  ASSERT_TRUE(history().undo());

  // From straight right of the centre to straight above it is a quarter turn counterclockwise. The
  // turned triangle has the corners (80, 40), (80, 80) and (40, 40), so (75, 70) is now covered
  // and (45, 70), which the unturned one covered, is clear.
  press({90, 60});
  drag({60, 90});
  EXPECT_EQ(readout(), "Angle: " + formatter.formattedAbsoluteValueAngleFor(kPi / 2));
  // The image of the triangle turned a quarter about (60, 60) has its
  // right angle at (80, 40).
  EXPECT_NE(qAlpha(overlayAt({75, 70})), 0);
  EXPECT_EQ(qAlpha(overlayAt({45, 70})), 0);
  release({60, 90});
  expectCanvasMatchesRedraw();
}

TEST_F(TransformToolTest, ItsStepsStayInTheHistoryAfterTheToolEndsAndAScaleCutShortIsTakenBack)
{
  const std::vector<Point> before = pointsOf(*triangle);
  press({80, 80});
  drag({120, 120});
  // The scale changes the model while the drag goes on, not just at the release. Without this
  // check, finding the old points after the tool switch would prove nothing.
  ASSERT_NE(pointsOf(*triangle), before);
  engine->setTool(PVToolRegistry::kMoveAndPickTool);
  release({120, 120});
  EXPECT_EQ(pointsOf(*triangle), before);
  EXPECT_FALSE(history().canUndo());
  expectCanvasMatchesRedraw();
  useTransformTool();

  gesture({60, 60}, {{65, 65}}, {70, 70});
  gesture({50, 50}, {}, {60, 50});
  engine->setTool(PVToolRegistry::kMoveAndPickTool);
  // Both steps are undone while another tool is current: first the move by (10, 0), then the
  // centre's step. The redo then replays the centre's step alone, and even so the tool made
  // afterwards starts from (60, 60) and not from the redone (70, 70).
  ASSERT_TRUE(history().undo());
  ASSERT_TRUE(history().undo());
  EXPECT_EQ(triangle->bbox(), Rect(40, 40, 40, 40));
  ASSERT_TRUE(history().redo());
  EXPECT_EQ(triangle->bbox(), Rect(40, 40, 40, 40)) << "the centre's step moves no graphic";
  useTransformTool();
  EXPECT_EQ(transformTool().rotationCenter(), Point(60, 60)) << "a new tool starts at the selection's centre";
}

// --- Scaling -----------------------------------------------------------------------------

TEST_F(TransformToolTest, ACornerDraggedPastTheFixedCornerScalesWithoutMirroringAndUndoesExactly)
{
  const std::vector<Point> before = pointsOf(*triangle);
  // Handle 2 (top right) through the fixed lower-left corner (40, 40) and
  // on to (20, 20): the box is (20, 20, 20, 20) below and left of it.
  gesture({80, 80}, {{60, 60}, {30, 30}}, {20, 20});
  // The box goes from 40 to 20 on each side, so every offset from its lower-left corner is halved:
  // (80, 40) lands on (40, 20) and (40, 80) on (20, 40). Scaling by the signed distance from the
  // fixed corner would instead send (80, 40) to (20, 40) and mirror the shape.
  const std::vector<Point> done = pointsOf(*triangle);
  EXPECT_EQ(done, (std::vector<Point>{{20, 20}, {40, 20}, {20, 40}})) << "the right angle stays at the lower left";
  EXPECT_EQ(triangle->bbox(), Rect(20, 20, 20, 20));
  EXPECT_EQ(transformTool().dragBox(), Rect(20, 20, 20, 20));
  EXPECT_EQ(history().undoActionName(), "Scale Objects");

  ASSERT_TRUE(history().undo());
  // Compared without a tolerance, so an undo that left even a rounding error in the points would
  // fail here.
  EXPECT_EQ(pointsOf(*triangle), before);
  expectCanvasMatchesRedraw();
  EXPECT_FALSE(history().canUndo()) << "one step";
  ASSERT_TRUE(history().redo());
  EXPECT_EQ(pointsOf(*triangle), done);
  expectCanvasMatchesRedraw();
}

TEST_F(TransformToolTest, AGraphicIsCoveredWhileScaledAndHasItsOwnBoxOnceTheScaleEnds)
{
  // Ovals, whose control points reach past the curve: a thick stroke, whose
  // box only the outline tells, and a plain fill. While the drag goes on
  // the box may be larger, never smaller; at the end it is the one a
  // graphic made with the same path finds.
  PVPathGraphic::Attributes stroked;
  stroked.path = platform::BezierPath::withOvalInRect({100, 100, 40, 20});
  stroked.strokeColor = platform::Color::deviceRGB(0.8, 0.1, 0.1);
  stroked.lineWidth = 6;
  stroked.isClosed = true;
  PVPathGraphic::Attributes filled;
  filled.path = stroked.path;
  filled.fillColor = platform::Color::deviceRGB(0.1, 0.6, 0.2);
  filled.isClosed = true;

  for (const auto& [name, a] : {std::pair{"stroked", stroked}, std::pair{"filled", filled}}) {
    SCOPED_TRACE(name);
    const auto oval = PVPathGraphic::make(a);
    design.creationLayer()->addGraphic(oval);
    selection->clearList();
    selection->addGraphic(oval);
    // The last check of each round expects an empty history after one undo, so the round must
    // start with nothing recorded.
    history().removeAllActions();
    // Makes a fresh graphic from the oval's present path with the same stroke or fill, so the box
    // it is compared with owes nothing to what the scaled oval has kept from before or during the
    // drag.
    const auto ownBox = [&] {
      PVPathGraphic::Attributes same = a;
      same.path = *oval->getPath();
      return PVPathGraphic::make(same)->bbox();
    };

    // The cut-short scale comes first on purpose. It must put the oval back, so that the second
    // press at (140, 120) meets the same corner, and it must record nothing, so that the one undo
    // at the end empties the history.
    for (const bool cutShort : {true, false}) {
      SCOPED_TRACE(cutShort ? "the tool switched before the release" : "released");
      useTransformTool();
      press({140, 120});
      for (const Point p : {Point{150, 130}, Point{170, 125}, Point{165, 140}}) {
        drag(p);
        EXPECT_TRUE(platform::containsRect(oval->bbox(), ownBox())) << p.x << ", " << p.y;
      }
      if (cutShort)
        engine->setTool(PVToolRegistry::kMoveAndPickTool);
      // Where the last drag went: the release's own step changes nothing.
      release({165, 140});
      EXPECT_EQ(oval->bbox(), ownBox());
      expectCanvasMatchesRedraw();
    }
    EXPECT_EQ(history().undoActionName(), "Scale Objects");
    ASSERT_TRUE(history().undo());
    EXPECT_EQ(oval->bbox(), ownBox());
    EXPECT_FALSE(history().canUndo()) << "the scale cut short left no step";
  }
}

TEST_F(TransformToolTest, TheAspectAndTheCentreAreKeptWhenAsked)
{
  // Constrained: a drag mostly along x sets the height from the ratio.
  document.context->setConstrainAspect(true);
  // Without the constraint this pointer would give 60 by 43. The width of 60 and the box's ratio
  // of 1 set the height to 60 instead.
  gesture({80, 80}, {}, {100, 83});
  EXPECT_EQ(triangle->bbox(), Rect(40, 40, 60, 60));
  ASSERT_TRUE(history().undo());

  // From the centre (60, 60): the corner and its mirror image move apart.
  document.context->setConstrainAspect(false);
  document.context->setFromCenter(true);
  // The pointer is 30 right of and 40 above the centre, and these are half the new sides: 60 by
  // 80, starting at (60 - 30, 60 - 40).
  gesture({80, 80}, {}, {90, 100});
  expectRect(triangle->bbox(), Rect(30, 20, 60, 80));
  EXPECT_EQ(history().undoActionName(), "Scale Objects");
}

TEST_F(TransformToolTest, WithTheAspectConstrainedOnlyTheCornerHandlesAreDrawnAndOffered)
{
  // The bottom middle handle spans y 37.5 to 42.5 about (60, 40); below the
  // box's outline it is drawn only when all eight handles are.
  const auto overlayPixel = [this] { return overlayAt({60, 38.5}); };
  // Checked before the switch is turned, so that the clear pixel afterwards means the handle has
  // gone and not that the sample point missed it. No display() is called in between: the switch
  // alone has to bring the overlay up to date.
  EXPECT_NE(qAlpha(overlayPixel()), 0);
  document.context->setConstrainAspect(true);
  EXPECT_EQ(qAlpha(overlayPixel()), 0) << "the palette's switch redraws the box";

  // Where the bottom handle was, a drag moves the selection instead.
  gesture({60, 40}, {}, {70, 30});
  EXPECT_EQ(triangle->bbox(), Rect(50, 30, 40, 40));
  EXPECT_EQ(history().undoActionName(), "Move Objects");
}

TEST_F(TransformToolTest, BelowTheSmallestWidthTheFeedbackStopsAndTheCornerThenFollowsThePointer)
{
  press({80, 80});
  drag({60, 70});
  EXPECT_EQ(transformTool().dragBox(), Rect(40, 40, 20, 30));
  const QImage feedback = canvas->overlayWindow()->retainedImage();
  // The width would be 0.004. The step is refused as a whole: the height stays at 30 although 35
  // would have been valid.
  drag({40.004, 75});
  EXPECT_EQ(transformTool().dragBox(), Rect(40, 40, 20, 30));
  EXPECT_EQ(triangle->bbox(), Rect(40, 40, 20, 30));
  EXPECT_EQ(canvas->overlayWindow()->retainedImage(), feedback) << "nothing drawn";
  // The box is 10 by 50, measured from the fixed corner to the pointer, so the refused step leaves
  // no offset behind.
  drag({50, 90});
  EXPECT_EQ(transformTool().dragBox(), Rect(40, 40, 10, 50));
  release({50, 90});
  EXPECT_EQ(triangle->bbox(), Rect(40, 40, 10, 50));
  expectCanvasMatchesRedraw();
}

TEST_F(TransformToolTest, ABoxSnappedOntoItsFixedCornerAtTheReleaseCommitsTheLastValidBox)
{
  const std::vector<Point> before = pointsOf(*triangle);
  // With one subdivision the snap points are 10 apart. The drag to (60, 60) leaves a valid box of
  // 20 by 20; the release then snaps to a box without width or height, and scaling to that would
  // lose the shape, so the 20 by 20 box is what the step must hold.
  grid.setHorizontalSpacing(10);
  grid.setSnapSubdivisions(1);
  grid.setSnapToGrid(true);
  // The release at (42, 43) snaps to the fixed corner (40, 40).
  press({80, 80});
  drag({60, 60});
  release({42, 43});
  expectCanvasMatchesRedraw();
  EXPECT_EQ(triangle->bbox(), Rect(40, 40, 20, 20));
  EXPECT_TRUE(allFinite(pointsOf(*triangle)));
  ASSERT_TRUE(history().undo());
  EXPECT_EQ(pointsOf(*triangle), before);
}

TEST_F(TransformToolTest, FlatSelectionsAreScaledAlongTheirLengthOnlyAndNeverGetANonFiniteCoordinate)
{
  selection->clearList();
  struct Case {
    const char* what;
    std::vector<Point> line;
    bool constrainAspect;
    Point handle;
    Point to;
    std::vector<Point> expected;
  };
  // A flat box has no usable ratio, as one of its sides is zero, so the rows with the aspect kept
  // expect the same points as the free ones. In the first, the length goes from 80 to 100 with the
  // pointer's x, and the 10 it moves down is dropped.
  const Case cases[] = {
      // The line has no height to scale: it only grows along its length,
      // whatever the pointer does across it.
      {"horizontal, free", {{40, 100}, {120, 100}}, false, {120, 100}, {140, 90}, {{40, 100}, {140, 100}}},
      {"horizontal, aspect kept", {{40, 100}, {120, 100}}, true, {120, 100}, {140, 90}, {{40, 100}, {140, 100}}},
      {"upright, free", {{200, 40}, {200, 120}}, false, {200, 120}, {230, 150}, {{200, 40}, {200, 150}}},
      {"upright, aspect kept", {{200, 40}, {200, 120}}, true, {200, 120}, {230, 150}, {{200, 40}, {200, 150}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    document.context->setConstrainAspect(c.constrainAspect);
    auto line = PVPathGraphic::make(strokedLine(c.line, platform::Color::black(), 1));
    design.creationLayer()->addGraphic(line);
    selection->clearListAndAddAllGraphicsInArray({line});
    gesture(c.handle, {{(c.handle.x + c.to.x) / 2, (c.handle.y + c.to.y) / 2}}, c.to);
    EXPECT_TRUE(allFinite(pointsOf(*line)));
    expectNear(pointsOf(*line), c.expected, 1e-9);
    EXPECT_EQ(history().undoActionName(), "Scale Objects");
    ASSERT_TRUE(history().undo());
    EXPECT_EQ(pointsOf(*line), c.line);
    expectCanvasMatchesRedraw();
    // The next case may put a line on the very same points, so this one leaves the layer first;
    // the selection is replaced when the next line is made.
    design.creationLayer()->removeGraphic(*line);
  }
}

TEST_F(TransformToolTest, DeletePressedWhileScalingIsIgnoredAndTheScaleIsOneStep)
{
  // Key events go to the first responder. The Delete at the end of the test does remove the
  // triangle, which shows that the keys sent during the drag were ignored because of the gesture
  // and not for want of focus.
  window->makeFirstResponder(canvas);
  const std::vector<Point> before = pointsOf(*triangle);
  press({80, 80});
  drag({120, 120});
  keyDown("\x7f");
  for (const char32_t arrow : {platform::gui::UpArrowFunctionKey, platform::gui::LeftArrowFunctionKey}) {
    keyDown(platform::utf16ToUtf8(std::u16string(1, static_cast<char16_t>(arrow))));
  }
  drag({160, 160});
  release({160, 160});
  expectCanvasMatchesRedraw();
  EXPECT_EQ(design.creationLayer()->graphics().size(), 1u) << "not deleted";
  EXPECT_EQ(triangle->bbox(), Rect(40, 40, 120, 120)) << "not nudged";
  // The name has to be read before undoSteps(), which undoes the step it belongs to.
  EXPECT_EQ(history().undoActionName(), "Scale Objects");
  EXPECT_EQ(undoSteps(), 1);
  EXPECT_EQ(pointsOf(*triangle), before);

  // Between gestures Delete reaches the selection as usual.
  keyDown("\x7f");
  EXPECT_TRUE(design.creationLayer()->graphics().empty());
}

// --- Rotating ------------------------------------------------------------------------------

TEST_F(TransformToolTest, AConstrainedRotationTurnsByTheNearestMultipleAndPostsAnAngleUpToPi)
{
  document.context->setConstrainAngle(true);
  document.context->setConstrainAngleIncrement(kPi / 2);
  std::vector<double> posted;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      PVMeasuredAngleeChanged, static_cast<const PVActiveCanvas*>(canvas), [&posted](const platform::Notification& n) {
        if (const double* angle = n.userInfoValue<double>(PVMeasuredAngleKey))
          posted.push_back(*angle);
      });
  const Point center{60, 60};
  ASSERT_EQ(transformTool().rotationCenter(), center);
  const std::vector<Point> before = pointsOf(*triangle);
  struct Case {
    double degrees;
    double expectedDegrees;
  };
  // In multiples of 90 degrees, 120 is 1.33 and goes to 1, 30 is 0.33 and goes to 0, and 135 is
  // 1.5, a tie that goes to the even 2, which is 180. A cosine and sine of 135 degrees could fall
  // just to either side of the tie, hence the exact diagonal point for that case.
  for (const Case c : {Case{120, 90}, Case{-120, -90}, Case{30, 0}, Case{135, 180}}) {
    SCOPED_TRACE(c.degrees);
    posted.clear();
    const double a = c.degrees * kPi / 180;
    // From straight right of the centre, outside the box, to the angle;
    // 135° is the exact diagonal (−30, 30).
    const Point to = c.degrees == 135 ? Point{30, 90} : Point{center.x + 30 * std::cos(a), center.y + 30 * std::sin(a)};
    // The step at half the angle leads the pointer round the side that the sign tells: -120 goes
    // by way of -60, below the centre.
    const double half = a / 2;
    gesture({90, 60}, {{center.x + 30 * std::cos(half), center.y + 30 * std::sin(half)}}, to);
    const double e = c.expectedDegrees * kPi / 180;
    std::vector<Point> expected;
    for (Point p : before)
      expected.push_back(rotatePointAbout(p, center, std::sin(e), std::cos(e)));
    expectNear(pointsOf(*triangle), expected, 1e-9);
    // This holds for the 30 degree case too: a turn rounded to zero still records a step, which
    // the undo below takes back.
    EXPECT_EQ(history().undoActionName(), "Rotate Objects");
    ASSERT_FALSE(posted.empty());
    for (double angle : posted)
      EXPECT_TRUE(angle >= 0 && angle <= kPi) << angle;
    // The posted angle has no sign: the turn by -90 degrees posts the same value as the one by 90,
    // and 180 posts pi, the top of the range.
    EXPECT_NEAR(posted.back(), std::fabs(e), 1e-9);
    ASSERT_TRUE(history().undo());
    expectNear(pointsOf(*triangle), before, 1e-9);
    expectCanvasMatchesRedraw();
  }
}

TEST(TransformToolAngle, RoundsToTheNearestMultipleWithTiesToTheEvenOne)
{
  const double q = kPi / 2;
  struct Case {
    double theta;
    double expected;
  };
  // Dividing by q gives, for instance, 1.5 for 3 pi / 4, which goes to 2, and 0.5 for pi / 4,
  // which goes to 0; the negative angles mirror this. The last case, 1, is run with an increment
  // of 0, which must return the angle unchanged.
  for (const Case c : {Case{2 * kPi / 3, q}, Case{-2 * kPi / 3, -q}, Case{kPi / 6, 0}, Case{3 * kPi / 4, 2 * q},
                       Case{-3 * kPi / 4, -2 * q}, Case{kPi / 4, 0}, Case{-kPi / 4, 0}, Case{1, 1}}) {
    SCOPED_TRACE(c.theta);
    const double increment = c.theta == 1 ? 0 : q;
    EXPECT_NEAR(PVCombinedTransformTool::constrainedAngle(c.theta, increment), c.expected, 1e-12);
  }
}

// --- The centre and moving -------------------------------------------------------------------

TEST_F(TransformToolTest, AClickOnTheCentreRecordsItAndADragLandsOnTheGridAtTheRelease)
{
  // The pointer does not leave the centre, yet a step is recorded, and undoing it empties the
  // history again.
  gesture({60, 60}, {}, {60, 60});
  EXPECT_EQ(history().undoActionName(), "Move Rotation Center");
  EXPECT_EQ(transformTool().rotationCenter(), Point(60, 60));
  ASSERT_TRUE(history().undo());
  EXPECT_EQ(transformTool().rotationCenter(), Point(60, 60));
  EXPECT_FALSE(history().canUndo());

  grid.setHorizontalSpacing(10);
  grid.setSnapSubdivisions(1);
  grid.setSnapToGrid(true);
  press({60, 60});
  // The grid is already on, but the centre takes the pointer's exact place until the release. Only
  // then does (73.25, 86.5) go to the nearest grid point, (70, 90).
  drag({73.25, 86.5});
  EXPECT_EQ(transformTool().rotationCenter(), Point(73.25, 86.5)) << "follows the pointer while dragged";
  release({73.25, 86.5});
  expectCanvasMatchesRedraw();
  EXPECT_EQ(transformTool().rotationCenter(), Point(70, 90));
  EXPECT_EQ(triangle->bbox(), Rect(40, 40, 40, 40));
  ASSERT_TRUE(history().undo());
  EXPECT_EQ(transformTool().rotationCenter(), Point(60, 60));
}

TEST_F(TransformToolTest, AMoveTakesTheCentreAlongByTheGridOrTheGuidesAndUndoesBoth)
{
  grid.setHorizontalSpacing(10);
  grid.setSnapSubdivisions(1);
  grid.setSnapToGrid(true);
  // The vector runs from the pointer's end back to its start, (50 - 73, 50 - 61), which is why the
  // checks below subtract it. The ASSERT after it makes sure that the grid changes this move at
  // all; otherwise a move that ignored the grid would pass too.
  const Point snapped = grid.snappedMoveVectorForRect(Rect(40, 40, 40, 40), Point(-23, -11));
  ASSERT_NE(snapped, Point(-23, -11));
  gesture({50, 50}, {{60, 55}}, {73, 61});
  EXPECT_EQ(triangle->bbox(), Rect(40 - snapped.x, 40 - snapped.y, 40, 40));
  EXPECT_EQ(transformTool().rotationCenter(), Point(60 - snapped.x, 60 - snapped.y));
  EXPECT_EQ(history().undoActionName(), "Move Objects");
  // One undo brings back both the box and the centre, so the two must be recorded as a single
  // step.
  EXPECT_EQ(undoSteps(), 1);
  EXPECT_EQ(triangle->bbox(), Rect(40, 40, 40, 40));
  EXPECT_EQ(transformTool().rotationCenter(), Point(60, 60));
  expectCanvasMatchesRedraw();

  // With the guides on, the grid is ignored: the bottom comes 1.5 above
  // that of a box on the right, within the guides' reach.
  auto other = PVPathGraphic::make(filledRect({160, 40, 40, 40}, platform::Color::deviceRGB(0, 1, 0)));
  design.creationLayer()->addGraphic(other);
  engine->setAlignmentGuides(true);
  canvas->display();
  // The pointer goes by (23, 1.5). The guides pull the bottom from 41.5 to the other box's 40,
  // while the left edge stays at 63, which is no multiple of 10 and so shows that the grid had no
  // part in it.
  gesture({50, 50}, {{60, 51}}, {73, 51.5});
  EXPECT_EQ(triangle->bbox(), Rect(63, 40, 40, 40));
  EXPECT_EQ(transformTool().rotationCenter(), Point(83, 60));
  EXPECT_EQ(undoSteps(), 1);
  EXPECT_EQ(triangle->bbox(), Rect(40, 40, 40, 40));
  EXPECT_EQ(transformTool().rotationCenter(), Point(60, 60));
}

TEST_F(TransformToolTest, WithNothingSelectedTheBoxIsTheZeroRectangle)
{
  selection->clearList();
  EXPECT_EQ(transformTool().dragBox(), Rect());
  // With the triangle selected this path would be a quarter turn, as it starts outside the old box
  // and ends above its centre. With nothing selected it must not leave a step either.
  gesture({90, 60}, {{90, 90}}, {60, 90});
  EXPECT_EQ(triangle->bbox(), Rect(40, 40, 40, 40));
  EXPECT_FALSE(history().canUndo());

  // The empty box's ratio is not a number: with the aspect kept, its
  // handles scale nothing.
  document.context->setConstrainAspect(true);
  // The zero rectangle lies at the origin, so this press is within reach of its handles, and the
  // tool must still stay idle.
  press({0.5, 0.5});
  EXPECT_EQ(transformTool().toolState(), PVCombinedTransformTool::kIdle);
  drag({30, 30});
  release({30, 30});
  EXPECT_EQ(transformTool().dragBox(), Rect());
  EXPECT_EQ(triangle->bbox(), Rect(40, 40, 40, 40));
}

}  // namespace
}  // namespace pellmark::testing
