// The box and oval tools: the drag rectangle, the rubber band over the
// cached window image, the attribute set and the creation commit.

#include "tools/creation/CreationToolFixtures.h"

#include "tools/creation/PVBoxTool.h"

#include "model/PVDamageArea.h"


#include "graphics/paint/PVGradientFill.h"

using platform::Point;
using platform::Rect;
using namespace pellmark::testing;

namespace {

// Drives the box and oval tools from press to release and checks what reaches the design, the undo
// history and the screen. One test calls a bare box tool without an engine to read its rectangle,
// another passes records straight to the current tool, and the rest send events through the engine
// to a shown canvas. A press fixes the first corner, drags draw a temporary band over the window
// image, and the release builds the graphic and registers its undo step. Screens are captured
// between those steps, so the order of calls within a test matters.
void expectRect(const Rect& actual, const Rect& expected, double tolerance = 1e-9)
{
  EXPECT_NEAR(actual.minX(), expected.minX(), tolerance);
  EXPECT_NEAR(actual.minY(), expected.minY(), tolerance);
  EXPECT_NEAR(actual.width(), expected.width(), tolerance);
  EXPECT_NEAR(actual.height(), expected.height(), tolerance);
}

}  // namespace

TEST(PVBoxToolDragRectangle, AspectAndFromCenterShapeTheRectangle)
{
  guiTestApplication();
  struct Case {
    Point initial;
    Point p;
    bool aspect;
    bool centred;
    Rect expected;
  };
  for (const Case& c : {
           // With aspect on, the longer side sets both and each axis keeps its own direction: (10,
           // -4) becomes a side of 10 going down, hence y = -10. Centring doubles the drag about
           // the press, so (10, 4) gives 20 × 8. With both on, the square comes first and is then
           // doubled to 20 × 20. The last case drags backwards and must still give a positive
           // width and height.
           Case{{0, 0}, {10, -4}, true, false, {0, -10, 10, 10}},
           Case{{0, 0}, {4, 10}, true, false, {0, 0, 10, 10}},
           Case{{0, 0}, {-5, 5}, true, false, {-5, 0, 5, 5}},
           Case{{0, 0}, {10, 4}, false, true, {-10, -4, 20, 8}},
           Case{{0, 0}, {10, 4}, true, true, {-10, -10, 20, 20}},
           Case{{110, 60}, {10, 10}, false, false, {10, 10, 100, 50}},
       }) {
    SCOPED_TRACE(testing::Message() << "P (" << c.p.x << ", " << c.p.y << ")");
    auto context = PVToolContext::create(*std::make_shared<FakeDesignDocument>());
    context->setConstrainAspect(c.aspect);
    context->setFromCenter(c.centred);
    PVBoxTool tool;
    tool.beginToolWithToolContext(context.get(), {}, nullptr, {});
    _ToolEngineEvent press;
    press.snappedPoint = c.initial;
    tool.mouseDown(press);
    std::optional<platform::BezierPath> path = tool.setPathForCurrentPoint(c.p);
    ASSERT_TRUE(path);
    expectRect(path->bounds(), c.expected);
    // The tool keeps the same rectangle that it built the path from, so the two must agree after
    // the call.
    expectRect(tool.dragBox(), c.expected);
  }
}

class BoxAndOvalToolTest : public CreationToolTest {};

TEST_F(BoxAndOvalToolTest, ADragCreatesOneClosedPathOnTopThatUndoAndRedoRemoveAndRestoreInPlace)
{
  // A graphic already in the layer makes the stacking order visible: the new box must land at
  // index 1, above it.
  design.creationLayer()->addGraphic(PVPathGraphic::make(filledRect({200, 200, 20, 20}, platform::Color::black())));
  context().setHasShadow(true);
  context().setShadowOffset({6, -6});
  std::vector<platform::Notification> heard;
  auto observer = platform::NotificationCenter::defaultCenter().addObserver(
      PVDesignChanged, &design, [&](const platform::Notification& n) { heard.push_back(n); });

  useTool(2);
  EXPECT_EQ(tool()->toolName(), "Box Tool");
  gesture({10, 10}, {110, 60});

  ASSERT_EQ(created().size(), 2u);
  std::shared_ptr<PVPathGraphic> box = lastPath();
  ASSERT_TRUE(box);
  EXPECT_TRUE(box->isClosed());
  // The points have passed through window coordinates, so the tolerance is looser than the default
  // 1e-9.
  expectRect(box->getPath()->bounds(), {10, 10, 100, 50}, 1e-6);
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(designChangeType(heard[0]), PVDesignChangeNewGraphic);
  EXPECT_EQ(designChangeNewGraphic(heard[0]), box);
  std::shared_ptr<PVDamageArea> area = designChangeDamageArea(heard[0]);
  ASSERT_TRUE(area);
  ASSERT_EQ(area->numRects(), 1);
  const Rect total = box->totalBbox();
  EXPECT_GT(total.maxX(), box->bbox().maxX());  // the shadow is part of it
  expectRect(area->damageRects()[0], total);
  EXPECT_EQ(document.undo->undoActionName(), "Create Box");

  // Creation was already heard once; clearing here makes the later count of two mean one
  // notification for undo and one for redo.
  heard.clear();
  document.undo->undo();
  EXPECT_EQ(created().size(), 1u);
  document.undo->redo();
  ASSERT_EQ(created().size(), 2u);
  // Redo must bring back the very same object, not an equal copy, and at its old index.
  EXPECT_EQ(created()[1], box);
  ASSERT_EQ(heard.size(), 2u);
  for (const auto& n : heard) {
    EXPECT_EQ(designChangeType(n), PVDesignChangeGraphicsChanged);
    ASSERT_TRUE(designChangeDamageArea(n));
    // Undo and redo must damage the full area including the shadow, or part of it would stay on
    // screen.
    expectRect(designChangeDamageArea(n)->damageRects()[0], total);
  }
}

// The width limit is exclusive, so 0.001 makes nothing and 0.0011 makes a box. The height is 40 in
// each case, which shows that one thin side is enough to reject the shape.
TEST_F(BoxAndOvalToolTest, ShapesNoWiderThanAThousandthArePassedOverAndLeaveNoStep)
{
  struct Case {
    double width;
    bool made;
  };
  for (const Case& c : {Case{0.001, false}, Case{0.0011, true}, Case{0, false}}) {
    SCOPED_TRACE(c.width);
    useTool(2);
    const std::size_t before = created().size();
    // Called directly because the conversion to window coordinates and back could disturb a
    // difference as small as 0.0001.
    direct(&PVTool::mouseDown, {50, 50});
    direct(&PVTool::mouseUp, {50 + c.width, 90});
    EXPECT_EQ(created().size(), before + (c.made ? 1 : 0));
    // The history is shared by the three cases: the last makes nothing, yet undo stays possible
    // because of the box from the second.
    EXPECT_EQ(document.undo->canUndo(), c.made || before > 0);
  }
}

TEST_F(BoxAndOvalToolTest, EachToolTakesItsJoinCornersAndGradientFromTheContext)
{
  context().setLineJoinStyle(2);
  context().setRoundRect(true);
  // The box is 40 high, so a radius of 500 has to be cut to 20.
  context().setRoundRectCornerRadius(500);
  useTool(2);
  gesture({10, 10}, {110, 50});
  std::shared_ptr<PVPathGraphic> box = lastPath();
  ASSERT_TRUE(box);
  EXPECT_EQ(box->lineJoinStyle(), 2u);
  // Far over half the short side: fully rounded ends.
  const platform::BezierPath* outline = box->getPath();
  expectRect(outline->bounds(), {10, 10, 100, 40}, 1e-6);
  // These points lie in the square corners but outside the arcs: (12, 14) is about 24 from the
  // corner centre (30, 30), beyond the radius of 20.
  for (Point outside : {Point{12, 14}, Point{13, 46}, Point{107, 14}, Point{108, 46}})
    EXPECT_FALSE(outline->containsPoint(outside)) << outside.x << ", " << outside.y;
  for (Point inside : {Point{10.5, 30}, Point{109.5, 30}, Point{30, 10.5}, Point{90, 49.5}})
    EXPECT_TRUE(outline->containsPoint(inside)) << inside.x << ", " << inside.y;

  context().setFillType(2);
  ASSERT_TRUE(context().gradientFill());
  useTool(4);
  EXPECT_EQ(tool()->toolName(), "Ellipse Tool");
  gesture({200, 100}, {300, 160});
  std::shared_ptr<PVPathGraphic> oval = lastPath();
  // If no oval had been made, lastPath() would still return the box, so the two are compared as
  // well.
  ASSERT_TRUE(oval && oval != box);
  // The context still holds join style 2 from above; the oval uses 1 regardless.
  EXPECT_EQ(oval->lineJoinStyle(), 1u);
  EXPECT_TRUE(oval->isSmoothed());
  EXPECT_TRUE(oval->isClosed());
  EXPECT_EQ(document.undo->undoActionName(), "Create Oval");
  auto gradient = std::dynamic_pointer_cast<PVGradientFill>(oval->specialFill());
  ASSERT_TRUE(gradient);
  // The context's own gradient refitted to the oval gives the same ends.
  const auto& expected = context().gradientFill();
  // This changes the context's gradient in place, so it has to come after the gesture that made
  // the oval.
  expected->setStartAndEndPointsFromRect(platform::Rect(0, 0, 1, 1));
  expected->setStartAndEndPointsFromRect(oval->getPath()->bounds());
  EXPECT_NEAR(gradient->startPoint().x, expected->startPoint().x, 1e-6);
  EXPECT_NEAR(gradient->endPoint().x, expected->endPoint().x, 1e-6);
  EXPECT_NEAR(gradient->startPoint().y, expected->startPoint().y, 1e-6);
  EXPECT_NEAR(gradient->endPoint().y, expected->endPoint().y, 1e-6);
}

TEST_F(BoxAndOvalToolTest, WithGridSnappingTheBandFollowsThePointerAndTheShapeEndsOnTheGrid)
{
  useGrid(10);
  useTool(2);
  down({20, 20});
  dragTo({40, 30});
  // Snapping would take (57, 33) to (60, 30). The band must stop at 57, so x = 55 is red and x =
  // 59 is still white.
  dragTo({57, 33});
  const QImage band = screen();
  // The band's right edge at the raw pointer, short of the grid line.
  EXPECT_EQ(pixelAt(band, {55, 25}), QColor(Qt::red));
  EXPECT_EQ(pixelAt(band, {59, 25}), QColor(Qt::white));
  up({57, 33});
  std::shared_ptr<PVPathGraphic> box = lastPath();
  ASSERT_TRUE(box);
  expectRect(box->getPath()->bounds(), {20, 20, 40, 10}, 1e-6);

  // What the canvas shows is the design drawn afresh: no band left over.
  const QImage afterRelease = screen();
  canvas->display();
  // The tolerance of 2 per channel allows for slight rounding between the two ways of drawing.
  EXPECT_EQ(differingPixels(afterRelease, screen(), 2), 0);
}

TEST_F(BoxAndOvalToolTest, AClickOrAToolSwitchMidDragLeavesTheScreenAndHistoryAsTheyWere)
{
  for (std::uint64_t type : {2u, 4u}) {
    SCOPED_TRACE(type);
    useTool(type);
    const QImage before = screen();
    down({30, 30});
    up({30, 30});
    EXPECT_EQ(differingPixels(before, screen()), 0);

    down({30, 30});
    dragTo({90, 80});
    // Proves that a band was really drawn; without it, the comparison after the switch could pass
    // with nothing to erase.
    EXPECT_GT(differingPixels(before, screen()), 0);
    // The mouse-up never came; another tool is chosen.
    engine->unlockTool();
    // Choosing another tool has to end the unfinished drag and put the covered pixels back.
    useTool(5);
    EXPECT_EQ(differingPixels(before, screen()), 0);

    // Lost again; this time the next press comes to the same tool.
    useTool(type);
    down({30, 30});
    dragTo({90, 80});
    engine->unlockTool();
    // The new press has to clear the band left by the lost drag before starting its own; the click
    // itself has no size and adds nothing.
    down({200, 200});
    up({200, 200});
    EXPECT_EQ(differingPixels(before, screen()), 0);
    EXPECT_TRUE(created().empty());
    EXPECT_FALSE(document.undo->canUndo());
  }
}
