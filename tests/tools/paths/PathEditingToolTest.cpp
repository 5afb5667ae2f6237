// What the path tools share: their identity, the commit of an edited path
// (damage, brush strokes re-brushed in place, locked graphics, the watch
// cursor) and the control points on the overlay; and the add control point
// tool.

#include "tools/paths/PathToolFixtures.h"

#include "tools/paths/PVAddControlPointTool.h"
#include "tools/BrushTools.h"
#include "tools/PVPlaybackBrushApplicator.h"

#include "canvas/engine/PVCursors.h"

#include "model/PVDamageArea.h"


#include "graphics/brushes/PVBrush.h"
#include "graphics/fixtures/BrushStrokeFixtures.h"

using platform::BezierPath;
using platform::Point;
using platform::Rect;
using namespace pellmark::testing;

namespace {

// One single damage rectangle has to cover the whole box. A box covered just by several rectangles
// together counts as not contained.
bool someRectContains(const PVDamageArea& area, const Rect& box)
{
  for (const Rect& r : area.damageRects())
    if (platform::containsRect(r, box))
      return true;
  return false;
}

// The widest setting, 8, is read back from the re-brushed graphic later to show that the new
// stroke kept its brush.
std::shared_ptr<PVBrush> smoothBrush()
{
  auto brush = std::make_shared<PVBrush>();
  brush->setBrushType(PVBrush::kSmooth);
  brush->setMaxBrushWidth(8);
  brush->setMinBrushWidth(2);
  return brush;
}

// The brush tools in the engine's table and the applicator that replays
// strokes into them, for one test.
class InstalledBrushTools {
public:
  // Has to be constructed before a stroke is edited, since the re-brushing looks up both the brush
  // tools and the shared applicator while the edit is committed.
  InstalledBrushTools()
  {
    // Each factory is moved out of the table into its registration, so the registration owns it
    // from here on.
    for (auto& [type, factory] : brushToolFactories())
      registrations_.push_back(std::make_unique<PVScopedToolRegistration>(type, std::move(factory)));
    PVBrushApplicator::setSharedBrushApplicator(std::make_shared<PVPlaybackBrushApplicator>());
  }
  // The destructor body runs before the members are destroyed, so the shared applicator is cleared
  // first and the tool registrations go after it.
  ~InstalledBrushTools() { PVBrushApplicator::setSharedBrushApplicator(nullptr); }
  // A copy would clear the shared applicator at its own destruction while the first object still
  // counted on it.
  InstalledBrushTools(const InstalledBrushTools&) = delete;
  InstalledBrushTools& operator=(const InstalledBrushTools&) = delete;

private:
  std::vector<std::unique_ptr<PVScopedToolRegistration>> registrations_;
};

// A multi-path stroke along `spine`, its outline the spine's box.
std::shared_ptr<PVMultiPathBrushGraphic> brushStroke(const BezierPath& spine,
                                                     std::optional<BezierPath> pressure = std::nullopt)
{
  // For a level spine such as (100, 100) to (200, 100) the box is 100 wide and has no height, so
  // any thickness measured after an edit comes from the re-brushing and not from this outline.
  return PVMultiPathBrushGraphic::make({BezierPath::withRect(spine.bounds())}, spine, std::move(pressure),
                                       platform::Color::deviceRGB(0, 0.5, 0), 0, 1, PVShadingRule::kConstant,
                                       smoothBrush(), true);
}

// The point at t of the cubic p0..p3.
Point bezierAt(Point p0, Point p1, Point p2, Point p3, double t)
{
  // The four cubic Bernstein weights, which add up to 1. At t = 0.5 they are 1/8, 3/8, 3/8 and
  // 1/8; at t = 0 the result is p0, at t = 1 it is p3.
  const double s = 1 - t;
  const double a = s * s * s, b = 3 * s * s * t, c = 3 * s * t * t, d = t * t * t;
  return {a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y};
}

}  // namespace

TEST_F(PathToolTest, TheFivePathToolsHaveTheirTypesNamesAndCursorsAndArePathTools)
{
  struct Row {
    std::uint64_t type;
    const char* name;
    platform::gui::Cursor cursor;
  };
  // Types 28 and 32 are expected to share a name, so it is the type number and the cursor that
  // tell those two rows apart.
  for (const Row& row : {Row{28, "Cut Path Tool", PVCursors::scissorsCursor()},
                         Row{29, "Edit Control Points Tool", platform::gui::Cursor::arrowCursor()},
                         Row{30, "Add Control Point Tool", PVCursors::penAddPointCursor()},
                         Row{32, "Cut Path Tool", PVCursors::penDeletePointCursor()},
                         Row{33, "Corner Tool", PVCursors::cornerCursor()}}) {
    // The expectations below are shared by all rows, so a failure message needs the type to show
    // which tool it concerns.
    SCOPED_TRACE(row.type);
    useTool(row.type);
    ASSERT_TRUE(tool());
    EXPECT_EQ(tool()->toolType(), row.type);
    EXPECT_EQ(tool()->toolName(), row.name);
    EXPECT_TRUE(tool()->toolCursor().isSameAs(row.cursor));
    EXPECT_TRUE(tool()->isPathTool());
    EXPECT_FALSE(tool()->isCreationTool());
    EXPECT_TRUE(engine->activeToolEngine()->currentToolIsPathTool());
  }
}

TEST_F(PathToolTest, APathInASelectedGroupIsEditedAndTheGroupIsRedrawnAsItWasAndAsItBecomes)
{
  // Both lines go into one group and just the group is put into the selection, so the tool has to
  // reach the member's vertices through it.
  auto member = PVPathGraphic::make(strokedLine({{50, 50}, {150, 50}}, platform::Color::black(), 1));
  auto other = PVPathGraphic::make(strokedLine({{50, 80}, {100, 80}}, platform::Color::black(), 1));
  auto group = PVGroupGraphic::make();
  group->addGraphic(member);
  group->addGraphic(other);
  design.creationLayer()->addGraphic(group);
  selection->addGraphic(group);
  // Taken before the gesture, because the damage must cover the group's old box as well as its new
  // one. Otherwise the old drawing would be left on the canvas.
  const Rect before = group->totalBbox();

  useTool(29);
  dragGesture({150, 50}, {250, 150});

  EXPECT_TRUE(sameElements(pathOfGraphic(member), pathOf({M(50, 50), L(250, 150)})));
  // The test added the group to the selection, not this member.
  EXPECT_TRUE(member->isSelected());
  const Rect after = group->totalBbox();
  EXPECT_GT(after.maxX(), before.maxX());
  // The whole gesture, with its press, two drags and release, is announced once.
  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(designChangeType(heard[0]), PVDesignChangeGraphicsChanged);
  std::shared_ptr<PVDamageArea> area = designChangeDamageArea(heard[0]);
  ASSERT_TRUE(area);
  EXPECT_TRUE(someRectContains(*area, before));
  EXPECT_TRUE(someRectContains(*area, after));
  EXPECT_EQ(lastStepName(), "Edit Control Point");
  document.undo->undo();
  EXPECT_TRUE(sameElements(pathOfGraphic(member), pathOf({M(50, 50), L(150, 50)})));
  // The group's box must come back exactly, so it has to follow its member's restored path.
  EXPECT_EQ(group->totalBbox(), before);
}

TEST_F(PathToolTest, ABrushStrokeIsReplacedInPlaceAndInTheSelectionAndUndoPutsTheOldOneBack)
{
  InstalledBrushTools brushTools;
  // The three graphics are added in the order below, stroke, above, which puts the stroke at index
  // 1 with a neighbour on either side to reveal a change of stacking order.
  auto below = addPath(pathOf({M(20, 20), L(60, 20)}), false);
  auto stroke = brushStroke(pathOf({M(100, 100), L(200, 100)}));
  design.creationLayer()->addGraphic(stroke);
  selection->addGraphic(stroke);
  auto above = addPath(pathOf({M(20, 40), L(60, 40)}), false);

  useTool(29);
  dragGesture({200, 100}, {220, 150});

  // Held by reference and read again after undo and redo, so those checks see the layer's current
  // contents.
  const auto& layer = created();
  ASSERT_EQ(layer.size(), 3u);
  EXPECT_EQ(layer[0], below);
  EXPECT_EQ(layer[2], above);
  // A shared pointer of its own keeps the new graphic alive while undo has it off the layer, so
  // redo can be checked for bringing back this very object.
  const std::shared_ptr<PVGraphic> made = layer[1];
  ASSERT_NE(made, stroke);
  EXPECT_TRUE(sameElements(pathOfGraphic(made), pathOf({M(100, 100), L(220, 150)})));
  EXPECT_TRUE(selection->hasGraphic(*made));
  EXPECT_FALSE(selection->hasGraphic(*stroke));
  // Painted by the smooth brush tool along the new line, 8 wide.
  ASSERT_TRUE(made->selfBrush());
  EXPECT_EQ(made->selfBrush()->maxBrushWidth(), 8);
  // The new line runs from (100, 100) to (220, 150), so its middle is (160, 125). The brush may
  // shift the box by up to 2 units.
  EXPECT_NEAR(made->bbox().midX(), 160, 2);
  EXPECT_NEAR(made->bbox().midY(), 125, 2);
  // The line alone spans 50 units in height, so a taller box shows that the brush's width was
  // painted around it.
  EXPECT_GT(made->bbox().height(), 50);
  ASSERT_EQ(steps(), 1u);

  document.undo->undo();
  ASSERT_EQ(layer.size(), 3u);
  EXPECT_EQ(layer[1], stroke);
  EXPECT_TRUE(selection->hasGraphic(*stroke));
  EXPECT_FALSE(selection->hasGraphic(*made));
  // A count of 1 shows the old stroke took the new one's place in the selection instead of joining
  // it.
  EXPECT_EQ(selection->count(), 1);
  document.undo->redo();
  EXPECT_EQ(layer[1], made);
  EXPECT_TRUE(selection->hasGraphic(*made));
  EXPECT_EQ(selection->count(), 1);
}

TEST_F(PathToolTest, AStrokeItsBrushCannotPaintAgainStaysAsItWasWithNoStepAndNoChangeAnnounced)
{
  InstalledApplicator applicator;
  // Set before the gesture, so the commit gets no graphic back from the applicator to put in the
  // stroke's place.
  applicator.fake->paintsNothing = true;
  auto stroke = brushStroke(pathOf({M(100, 100), L(200, 100)}));
  design.creationLayer()->addGraphic(stroke);
  selection->addGraphic(stroke);

  useTool(29);
  dragGesture({200, 100}, {220, 150});

  // The applicator is asked once for the whole gesture, not again for each drag, and not a second
  // time after painting nothing.
  EXPECT_EQ(applicator.fake->calls, 1);
  ASSERT_EQ(created().size(), 1u);
  EXPECT_EQ(created()[0], stroke);
  EXPECT_TRUE(sameElements(pathOfGraphic(stroke), pathOf({M(100, 100), L(200, 100)})));
  EXPECT_TRUE(stroke->isSelected());
  EXPECT_EQ(steps(), 0u);
  // Adding the stroke to the layer and the selection announces nothing here either, so an empty
  // list covers the complete test.
  EXPECT_TRUE(heard.empty());
}

TEST_F(PathToolTest, ALockedSelectedPathShowsItsControlPointsButTakesNoEdit)
{
  // The corner at (200, 100) is a target for dragging, and (150, 100) lies halfway along the first
  // segment as a target for inserting or cutting. All five tools get both.
  auto path = addPath(pathOf({M(100, 100), L(200, 100), L(200, 200)}));
  path->setLocked(true);
  for (std::uint64_t type : {29, 30, 32, 33, 28}) {
    SCOPED_TRACE(type);
    useTool(type);
    EXPECT_GT(inkNear(overlay(), {200, 100}), 0);
    // The add tool acts on what a hover found, so without this move its click would do nothing
    // even on an unlocked path.
    hover({150, 100});
    dragGesture({200, 100}, {240, 60});
    click({150, 100});
    EXPECT_TRUE(sameElements(pathOfGraphic(path), pathOf({M(100, 100), L(200, 100), L(200, 200)})));
    // Cutting could leave the original path alone and add a second graphic, so the layer's count
    // is checked too.
    EXPECT_EQ(created().size(), 1u);
  }
  EXPECT_EQ(steps(), 0u);
  // The fixture records the cut tool's pauses here, so an empty list shows that no cut got as far
  // as its pause.
  EXPECT_TRUE(pauses.empty());
}

TEST_F(PathToolTest, TheWatchCursorShowsDuringACommitUnlessCursorChangesAreLockedOut)
{
  addPath(pathOf({M(100, 100), L(200, 100)}));
  std::vector<bool> watchAtPost;
  // The cursor is sampled inside the notification, while the commit is still running; after the
  // gesture it has already been put back. The token must stay in scope, as it keeps the observer
  // registered.
  auto probe = platform::NotificationCenter::defaultCenter().addObserver(
      PVDesignChanged, &design, [&](const platform::Notification&) {
        watchAtPost.push_back(canvas->currentCursor().isSameAs(PVCursors::watchCursor()));
      });
  useTool(29);
  dragGesture({200, 100}, {210, 120});
  installed.hub().setCursorChangesLockedOut(true);
  // Starts at (210, 120), where the first drag left the vertex. Any other start could miss it, and
  // then there would be no second commit to sample.
  dragGesture({210, 120}, {220, 140});
  installed.hub().setCursorChangesLockedOut(false);
  ASSERT_EQ(PVCursors::watchCursor().shape(), Qt::BitmapCursor);
  EXPECT_EQ(watchAtPost, (std::vector<bool>{true, false}));
  // Locking out cursor changes affects the cursor alone; the second edit is still committed.
  EXPECT_EQ(steps(), 2u);
  EXPECT_FALSE(canvas->currentCursor().isSameAs(PVCursors::watchCursor()));
}

TEST_F(PathToolTest, TheControlPointsFollowUndoRedoSelectionAndZoom)
{
  auto path = addPath(pathOf({M(100, 100), L(200, 100)}));
  useTool(29);
  EXPECT_GT(inkNear(overlay(), {200, 100}), 0);
  // The two positions are 60 units apart and each search square is 4 units wide, so ink at one
  // cannot be counted at the other.
  EXPECT_EQ(inkNear(overlay(), {200, 160}), 0);
  dragGesture({200, 100}, {200, 160});
  EXPECT_EQ(inkNear(overlay(), {200, 100}), 0);
  EXPECT_GT(inkNear(overlay(), {200, 160}), 0);

  document.undo->undo();
  EXPECT_GT(inkNear(overlay(), {200, 100}), 0);
  EXPECT_EQ(inkNear(overlay(), {200, 160}), 0);
  document.undo->redo();
  EXPECT_EQ(inkNear(overlay(), {200, 100}), 0);
  EXPECT_GT(inkNear(overlay(), {200, 160}), 0);

  selection->clearList();
  EXPECT_EQ(inkNear(overlay(), {200, 160}), 0);
  selection->addGraphic(path);
  EXPECT_GT(inkNear(overlay(), {200, 160}), 0);

  // Twice the magnification: the vertex at the same design point, drawn
  // the same number of screen pixels wide.
  const int atOne = inkNear(overlay(), {200, 160}, 4);
  canvas->zoomViewByFactor(2, false);
  const Rect shown = canvas->bounds();
  // A quarter of the way into the visible bounds, so that the vertex is on screen after the zoom.
  const Point inView{shown.minX() + shown.width() / 4, shown.minY() + shown.height() / 4};
  path->setPath(pathOf({M(100, 100), L(inView.x, inView.y)}));
  // The path was set on the graphic directly, without a tool's commit, so the test posts the box
  // change itself to have the overlay redrawn.
  platform::NotificationCenter::defaultCenter().post(PVSelectionListBboxChanged, selection.get());
  const int atTwo = inkNear(overlay(), inView, 2);
  EXPECT_GT(atTwo, 0);
  // The slack is half of the first count: with 40 inked pixels before, 20 to 60 would pass.
  EXPECT_NEAR(atTwo, atOne, atOne / 2.0);
}

TEST_F(PathToolTest, EndingAToolInTheMiddleOfAGestureClearsTheOverlayAndLeavesThePathAsItWas)
{
  const BezierPath shape = pathOf({M(100, 100), C({120, 160}, {180, 160}, {200, 100}), L(300, 100)});
  auto path = addPath(shape);
  for (std::uint64_t type : {28, 29, 30, 32, 33}) {
    SCOPED_TRACE(type);
    useTool(type);
    // One unit off the straight segment from (200, 100) to (300, 100), so tools that highlight
    // what is under the pointer have something to show.
    hover({250, 101});
    press({200, 100});
    drag({230, 60});
    // Ink must be present first, or the check for a cleared overlay would prove nothing.
    EXPECT_GT(inkNear(overlay(), {200, 100}, 40), 0);
    // Switching tools without a release is what ends the gesture here.
    useTool(2);
    // A radius of 150 covers x from 50 to 350 and y from -50 to 250, which takes in the whole path
    // and the drag point at (230, 60).
    EXPECT_EQ(inkNear(overlay(), {200, 100}, 150), 0);
    EXPECT_TRUE(path->isSelected());
    EXPECT_TRUE(sameElements(pathOfGraphic(path), shape));
  }
  EXPECT_EQ(steps(), 0u);
}

// --- The add control point tool ------------------------------------------------------------

class AddControlPointToolTest : public PathToolTest {
protected:
  void SetUp() override
  {
    // The base set-up registers the path tools, so it has to run before tool 30 can be chosen.
    PathToolTest::SetUp();
    useTool(30);
  }
  // The cast is unchecked and holds just while tool 30 is the active one; a test that switches
  // tools must not call this afterwards.
  const PVAddControlPointTool& addTool() const { return static_cast<const PVAddControlPointTool&>(*tool()); }
  // Hovering first: a press acts on what the hover found.
  void clickAfterHover(Point at)
  {
    hover(at);
    click(at);
  }
};

TEST_F(AddControlPointToolTest, AClickInsertsOneVertexThatLeavesTheOutlineAsItWas)
{
  auto line = addPath(pathOf({M(50, 50), L(150, 50), L(150, 150)}));
  // Two units off the line and so within reach. The vertex is expected at (100, 50), on the line
  // itself and not at the pointer.
  clickAfterHover({100, 52});
  EXPECT_TRUE(sameElements(pathOfGraphic(line), pathOf({M(50, 50), L(100, 50), L(150, 50), L(150, 150)}), 1e-6));
  EXPECT_EQ(lastStepName(), "Add Control Point");
  EXPECT_TRUE(line->isSelected());

  // On the closing segment: a line before the close; the path stays closed.
  auto square = addPath(pathOf({M(250, 50), L(350, 50), L(350, 150), L(250, 150), Z()}));
  // Two units left of the closing segment, which has no element of its own with end points; it
  // runs from the last vertex (250, 150) back to the start (250, 50).
  clickAfterHover({248, 100});
  EXPECT_TRUE(sameElements(pathOfGraphic(square),
                           pathOf({M(250, 50), L(350, 50), L(350, 150), L(250, 150), L(250, 100), Z()}), 1e-6));
  EXPECT_TRUE(square->isClosed());
  EXPECT_EQ(steps(), 2u);
}

TEST_F(AddControlPointToolTest, AClickOnACurveSplitsItIntoTwoCurvesThatTraceIt)
{
  const Point p0{50, 50}, p1{80, 200}, p2{220, 200}, p3{250, 50};
  auto curve = addPath(pathOf({M(p0.x, p0.y), C(p1, p2, p3)}));
  // At t = 0.3 the weights are 0.343, 0.441, 0.189 and 0.027, which puts the point at about
  // (100.76, 144.5).
  const Point onCurve = bezierAt(p0, p1, p2, p3, 0.3);
  hover(onCurve);
  ASSERT_TRUE(addTool().hover());
  // Read before the click, since the commit uses the hover up. The comparison below uses this
  // measured value, so a tiny error in finding t does not count against the split.
  const double t0 = addTool().hover()->tValue;
  EXPECT_NEAR(t0, 0.3, 1e-6);
  click(onCurve);

  const BezierPath& split = pathOfGraphic(curve);
  ASSERT_EQ(split.elementCount(), 3);
  const auto first = split.element(1);
  const auto second = split.element(2);
  ASSERT_EQ(first.kind, platform::PathElement::CurveTo);
  ASSERT_EQ(second.kind, platform::PathElement::CurveTo);
  // Steps of 0.125 are exact in binary, so s reaches 1 exactly and both ends of each half are
  // compared, nine samples in all.
  for (double s = 0; s <= 1.0001; s += 0.125) {
    const Point a = bezierAt(p0, first.points[0], first.points[1], first.points[2], s);
    const Point b = bezierAt(first.points[2], second.points[0], second.points[1], second.points[2], s);
    // With t0 = 0.3, s = 0.5 compares the first half with the old curve at 0.15 and the second
    // half with it at 0.65.
    const Point wantA = bezierAt(p0, p1, p2, p3, t0 * s);
    const Point wantB = bezierAt(p0, p1, p2, p3, t0 + (1 - t0) * s);
    EXPECT_NEAR(a.x, wantA.x, 1e-6);
    EXPECT_NEAR(a.y, wantA.y, 1e-6);
    EXPECT_NEAR(b.x, wantB.x, 1e-6);
    EXPECT_NEAR(b.y, wantB.y, 1e-6);
  }
}

TEST_F(AddControlPointToolTest, ADragFromALineAddsThreeVerticesAndPullsTheNewOneWithItsHandles)
{
  // With A at x = 50, B at 100 and E at 150, the first half gets handles at x = 50 and 83.33.
  // Halving it puts a vertex at 68.75 with handles at 58.33 and 79.17, and leaves 91.67 as B's
  // handle. The second half mirrors this, with its vertex at 131.25.
  auto line = addPath(pathOf({M(50, 50), L(150, 50)}));
  hover({100, 50});
  press({100, 50});
  drag({100, 70});
  drag({100, 80});
  release({100, 80});
  // The halves became curves with handles at A + 2/3 (B - A) and
  // B + 1/3 (E - B), were halved, and B moved by (0, 30) with its handles.
  EXPECT_TRUE(sameElements(
      pathOfGraphic(line),
      pathOf({M(50, 50), C({50, 50}, {175.0 / 3, 50}, {68.75, 50}), C({475.0 / 6, 50}, {275.0 / 6 * 2, 80}, {100, 80}),
              C({325.0 / 3, 80}, {725.0 / 6, 50}, {131.25, 50}), C({425.0 / 3, 50}, {150, 50}, {150, 50})}),
      1e-9));
  // Inserting the vertices and pulling the new one are undone together, however many drags came
  // between.
  EXPECT_EQ(steps(), 1u);
}

TEST_F(AddControlPointToolTest, AnUnselectedPathIsNeverHighlightedAndAStaleHoverTakesNoPress)
{
  auto unselected = addPath(pathOf({M(50, 50), L(150, 50)}), false);
  hover({100, 51});
  EXPECT_FALSE(addTool().hover());
  EXPECT_EQ(inkNear(overlay(), {100, 50}, 4), 0);
  click({100, 51});
  EXPECT_TRUE(sameElements(pathOfGraphic(unselected), pathOf({M(50, 50), L(150, 50)})));

  // Found by hovering, then deselected before the press: nothing happens.
  selection->addGraphic(unselected);
  // The second hover is needed, as the path was not selected during the first and nothing was
  // found then.
  hover({100, 51});
  ASSERT_TRUE(addTool().hover());
  EXPECT_GT(inkNear(overlay(), {100, 50}, 4), 0);
  selection->clearList();
  click({100, 51});
  // A second press right after a commit, with no hover between, does
  // nothing either.
  selection->addGraphic(unselected);
  clickAfterHover({100, 51});
  click({100, 51});
  EXPECT_TRUE(sameElements(pathOfGraphic(unselected), pathOf({M(50, 50), L(100, 50), L(150, 50)}), 1e-6));
  // Of the four clicks in this test, just the one that followed a fresh hover over the selected
  // path made a step.
  EXPECT_EQ(steps(), 1u);
}

TEST_F(AddControlPointToolTest, AConstrainedDragIsMeasuredFromTheNewVertex)
{
  auto line = addPath(pathOf({M(50, 50), L(250, 50)}));
  engine->setConstrainDrag(true);
  // These events go through the engine, which applies the constraint; the direct press and drag
  // helpers would bypass it.
  moveTo({100, 52});
  down({100, 52});
  // From the new vertex (100, 50) this is nearly horizontal; from the
  // press point it would keep the press's height.
  dragTo({200, 54});
  up({200, 54});
  const BezierPath& path = pathOfGraphic(line);
  // One move and four curves, as for any drag from a line. Element 2 is the curve that ends at the
  // dragged vertex, and its third point is that end.
  ASSERT_EQ(path.elementCount(), 5);
  EXPECT_NEAR(path.element(2).points[2].x, 200, 1e-6);
  EXPECT_NEAR(path.element(2).points[2].y, 50, 1e-6);
}
