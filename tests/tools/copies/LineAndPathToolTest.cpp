// The line and path multi-copy tools: the line's two gestures, its Shift
// constraint from the first copy and its preview's opacity; the path's
// stamping by travel and its turning along the stroke. Then what all four
// share: a tool dropped between gestures, the option values that would
// make copies without number or end, and the snapping cursor.

#include "tools/copies/MultiCopyToolFixtures.h"

#include "tools/copies/PVLineDistributeTool.h"
#include "tools/copies/PVPathDistributeTool.h"

#include "canvas/engine/PVCursors.h"

#include <any>
#include <functional>
#include <limits>
#include <string>

using platform::Point;
using namespace pellmark::testing;

namespace {

// Two copies are the fewest that span a line, one at each end, so each can be checked against the
// release that placed it.
class LineCopyToolTest : public MultiCopyToolTest {
protected:
  void SetUp() override
  {
    MultiCopyToolTest::SetUp();
    useOptions(PVMultiCopyToolInfo::lineStartingValues());
    options[PVToolInfoNumCopies] = std::int64_t{2};
    useTool(18);
    addRectangle(kRectangleCorner);
  }
};

}  // namespace

TEST_F(LineCopyToolTest, TwoCopiesGoToTheFirstPlaceAndTheSecondRelease)
{
  struct Case {
    Point secondRelease;
  };
  // The second case releases on the first copy itself. The line then has no length, and both
  // copies must lie on one point and still be committed.
  for (const Case& c : {Case{{250, 150}}, Case{{150, 100}}}) {
    press({100, 100});
    drag({150, 100});
    // The first gesture ends by placing the first copy at its release, not at its press; nothing
    // is committed until the second gesture ends.
    release({150, 100});
    press({150, 100});
    drag(c.secondRelease);
    EXPECT_TRUE(engine->readoutSpriteVisible());
    release(c.secondRelease);
    std::shared_ptr<PVGroupGraphic> group = lastGroup();
    ASSERT_TRUE(group);
    ASSERT_EQ(group->graphics().size(), 2u);
    expectNear(centerOf(group->graphics()[0]), {150, 100});
    expectNear(centerOf(group->graphics()[1]), c.secondRelease);
    // Moved only: the first point keeps its place towards the centre.
    expectNear(firstPointOf(group->graphics()[1]),
               {c.secondRelease.x + kRectangleFirstPointOffset.x, c.secondRelease.y + kRectangleFirstPointOffset.y});
    EXPECT_EQ(lastStepName(), "Multi-Copy Along Line");
    EXPECT_FALSE(engine->readoutSpriteVisible());
  }
  // Four gestures but two steps, because only the second release of each pair records one.
  EXPECT_EQ(steps(), 2u);
}

TEST_F(LineCopyToolTest, AConstrainedSecondDragRunsThroughTheFirstCopy)
{
  options[PVToolInfoNumCopies] = std::int64_t{3};
  down({144, 144});
  dragTo({144, 151.2});
  // Released back where it was pressed, so the first copy stays at (144, 144) whatever the drag
  // between did.
  up({144, 144});
  // Switched on only after the first gesture, so that the first copy's place is free of the
  // constraint.
  engine->setConstrainDrag(true);
  // Pressed away from the diagonal through the first copy on purpose. A constraint measured from
  // this press would put the last copy 36 off that diagonal, since x is 72 and y only 36 past the
  // first copy here.
  down({216, 180});
  dragTo({288, 244.8});
  up({288, 244.8});
  std::shared_ptr<PVGroupGraphic> group = lastGroup();
  ASSERT_TRUE(group);
  ASSERT_EQ(group->graphics().size(), 3u);
  expectNear(centerOf(group->graphics()[0]), {144, 144});
  for (const auto& copy : group->graphics()) {
    const Point c = centerOf(copy);
    EXPECT_NEAR(c.x - 144, c.y - 144, 1e-6);  // on the diagonal through the first copy
  }
  // Copies all stacked on (144, 144) would pass the diagonal check too, so the last one must also
  // have moved along it.
  EXPECT_GT(centerOf(group->graphics()[2]).x, 200);
}

TEST_F(LineCopyToolTest, ThePressPreviewIsTranslucentAndTheDragPreviewsOpaque)
{
  // The press draws the copy over what the overlay shows; drags redraw it.
  press({100, 100});
  const int pressAlpha = overlay().pixelColor(overlayPixelOver({100, 100})).alpha();
  // 0.7 × 255 is 178.5; the tolerance leaves room for rounding in the blending.
  EXPECT_NEAR(pressAlpha, 0.7 * 255, 3);
  drag({150, 100});
  const QImage dragged = overlay();
  EXPECT_EQ(dragged.pixelColor(overlayPixelOver({150, 100})).alpha(), 255);
  // The rectangle is 20 wide, so the copies at x = 100 and x = 150 do not overlap: ink left here
  // would mean the press preview was not erased.
  EXPECT_EQ(inkNear(dragged, {100, 100}), 0);
  release({150, 100});
  // The first copy stays on the overlay, opaque, while the tool waits for its second gesture.
  EXPECT_EQ(overlay().pixelColor(overlayPixelOver({150, 100})).alpha(), 255);
}

namespace {

class PathCopyToolTest : public MultiCopyToolTest {
protected:
  void SetUp() override
  {
    MultiCopyToolTest::SetUp();
    useOptions(PVMultiCopyToolInfo::pathStartingValues());
    useTool(23);
    addRectangle(kRectangleCorner);
  }
  // A press at `from` and drag events every `step` along the straight way
  // to `to`.
  void strokeOf(Point from, Point to, double step)
  {
    press(from);
    const double length = distanceBetweenPoints(from, to);
    // The small allowance keeps the last event, at the far end, from being lost when the repeated
    // additions round slightly above the length. The stroke is left unreleased so that a case can
    // look at the stamps and the overlay first.
    for (double d = step; d <= length + 1e-9; d += step)
      drag({from.x + (to.x - from.x) * d / length, from.y + (to.y - from.y) * d / length});
  }
  // The cast holds only while the path tool is the current one, as SetUp leaves it.
  const std::vector<Point>& stamped() const { return static_cast<PVPathDistributeTool*>(tool())->stampedPoints(); }
};

}  // namespace

TEST_F(PathCopyToolTest, ACopyAtTheSecondEventThenOnePerSpacingOfTravel)
{
  strokeOf({50, 100}, {350, 100}, 1);
  // The drags fall at x = 51, 52, 53 and so on. The first copy comes with the second of them, at
  // 52, and the others 72 apart at 124, 196, 268 and 340; the next would be at 412, past the end.
  ASSERT_EQ(stamped().size(), 5u);
  for (std::size_t i = 0; i < 5; ++i)
    expectNear(stamped()[i], {52.0 + 72.0 * static_cast<double>(i), 100}, 1e-9);
  release({350, 100});
  std::shared_ptr<PVGroupGraphic> group = lastGroup();
  ASSERT_TRUE(group);
  ASSERT_EQ(group->graphics().size(), 5u);
  expectNear(centerOf(group->graphics()[4]), {340, 100});
  EXPECT_EQ(lastStepName(), "Multi-Copy Along Path");
  EXPECT_EQ(inkNear(overlay(), {340, 100}), 0);

  // The overshoot at each copy is dropped: long steps stamp fewer copies.
  strokeOf({50, 100}, {350, 100}, 50);
  // With drags at 100, 150 and on to 350, the first copy comes at 150. One more drag makes 50 of
  // travel, short of 72, and the second makes 100, so the others come at 250 and 350.
  EXPECT_EQ(stamped().size(), 3u);
  release({350, 100});
}

TEST_F(PathCopyToolTest, AlignedCopiesTurnWithTheStrokeAndTheTrailStays)
{
  strokeOf({100, 20}, {100, 320}, 1);
  // Drawn without erasing: the first copy is still there at the end.
  EXPECT_GT(inkNear(overlay(), stamped().front()), 0);
  release({100, 320});
  std::shared_ptr<PVGroupGraphic> group = lastGroup();
  ASSERT_TRUE(group);
  // The loop below would pass without checking anything if the group were empty.
  ASSERT_FALSE(group->graphics().empty());
  for (const auto& copy : group->graphics()) {
    const Point c = centerOf(copy);
    // A stroke to the right counts as 0°, so one straight up turns the copies by 90°, and the
    // offset (-10, -5) becomes (5, -10).
    const Point offset = turned(kRectangleFirstPointOffset, 90 * kDegree);
    expectNear(firstPointOf(copy), {c.x + offset.x, c.y + offset.y});
  }
}

// --- What the four tools share -------------------------------------------------------------

namespace {

using MultiCopyToolsTest = MultiCopyToolTest;

}  // namespace

TEST_F(MultiCopyToolsTest, ATwoGestureToolSwitchedBetweenItsGesturesLeavesNothing)
{
  addRectangle(kRectangleCorner);
  for (std::uint64_t type : {std::uint64_t{18}, std::uint64_t{20}}) {
    SCOPED_TRACE(type);
    useOptions(type == 18 ? PVMultiCopyToolInfo::lineStartingValues() : PVMultiCopyToolInfo::fanStartingValues());
    useTool(type);
    down({200, 200});
    dragTo({200, 250});
    up({200, 250});
    // Shows that the first copy really was on the overlay, without which the empty overlay after
    // the switch would prove nothing.
    EXPECT_GT(inkNear(overlay(), {200, 250}), 0);
    // Choosing another tool is what ends the waiting one; it must clear its preview and commit no
    // half-finished group.
    useTool(19);
    EXPECT_EQ(inkNear(overlay(), {200, 250}, 15), 0);
    EXPECT_EQ(inkNear(overlay(), {200, 200}, 15), 0);
    EXPECT_FALSE(engine->readoutSpriteVisible());
    EXPECT_EQ(steps(), 0u);
    // Only the rectangle added at the start.
    EXPECT_EQ(created().size(), 1u);
  }
}

TEST_F(MultiCopyToolsTest, AGestureCutShortByTheToolsEndLeavesNothing)
{
  // The window closing mid-drag ends the tool with the mouse still down.
  addRectangle(kRectangleCorner);
  for (std::uint64_t type : {std::uint64_t{19}, std::uint64_t{23}}) {
    SCOPED_TRACE(type);
    useOptions(type == 19 ? PVMultiCopyToolInfo::circleStartingValues() : PVMultiCopyToolInfo::pathStartingValues());
    useTool(type);
    press({200, 200});
    for (double x = 201; x <= 300; ++x)
      drag({x, 200});
    // The circle's first copy straight above, the path's first stamp.
    const Point copy = type == 19 ? Point{200, 300} : Point{202, 200};
    EXPECT_GT(inkNear(overlay(), copy), 0);
    tool()->endTool();
    EXPECT_EQ(inkNear(overlay(), copy, 15), 0);
    EXPECT_FALSE(engine->readoutSpriteVisible());
    // The button comes up after the tool has ended, and that late release must not commit the
    // gesture it was cut off from.
    release({300, 200});
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(created().size(), 1u);
  }
}

TEST_F(MultiCopyToolsTest, OptionsThatWouldMakeCopiesWithoutNumberOrEndLeaveTheToolIdle)
{
  addRectangle(kRectangleCorner);
  struct Case {
    std::string name;
    std::uint64_t type;
    std::function<PVToolInfo()> options;
  };
  // A std::any gives its value back only as the exact type stored, so the counts are written as
  // std::int64_t and not as plain integers. That is also why the count stored as text cannot be
  // read as a number.
  const auto with = [](PVToolInfo info, const char* key, std::any value) {
    info[key] = std::move(value);
    return info;
  };
  const auto without = [](PVToolInfo info, const char* key) {
    info.erase(key);
    return info;
  };
  // Each value breaks the spreading in its own way: a full circle cannot be divided by 0 copies,
  // one copy on a line or fan leaves 0 gaps between the ends, any travel reaches a spacing of 0,
  // and no travel reaches an infinite one.
  const Case cases[] = {
      {"circle, no count", 19,
       [&] { return without(PVMultiCopyToolInfo::circleStartingValues(), PVToolInfoNumCopies); }},
      {"circle, 0 copies", 19,
       [&] { return with(PVMultiCopyToolInfo::circleStartingValues(), PVToolInfoNumCopies, std::int64_t{0}); }},
      {"circle, count as text", 19,
       [&] { return with(PVMultiCopyToolInfo::circleStartingValues(), PVToolInfoNumCopies, std::string("5")); }},
      {"line, no count", 18, [&] { return without(PVMultiCopyToolInfo::lineStartingValues(), PVToolInfoNumCopies); }},
      {"line, 1 copy", 18,
       [&] { return with(PVMultiCopyToolInfo::lineStartingValues(), PVToolInfoNumCopies, std::int64_t{1}); }},
      {"fan, 1 copy", 20,
       [&] { return with(PVMultiCopyToolInfo::fanStartingValues(), PVToolInfoNumCopies, std::int64_t{1}); }},
      {"path, spacing 0", 23,
       [&] { return with(PVMultiCopyToolInfo::pathStartingValues(), PVToolInfoMotifSpacing, 0.0); }},
      {"path, no spacing", 23,
       [&] { return without(PVMultiCopyToolInfo::pathStartingValues(), PVToolInfoMotifSpacing); }},
      {"path, infinite spacing", 23,
       [&] {
         return with(PVMultiCopyToolInfo::pathStartingValues(), PVToolInfoMotifSpacing,
                     std::numeric_limits<double>::infinity());
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    useOptions(c.options());
    useTool(c.type);
    // Both gestures of the two-gesture tools, and a long stroke.
    for (int gesture = 0; gesture < 2; ++gesture) {
      press({200, 200});
      for (double y = 201; y <= 300; ++y)
        drag({200, y});
      release({200, 300});
    }
    EXPECT_EQ(steps(), 0u);
    EXPECT_EQ(created().size(), 1u);
    EXPECT_TRUE(everyGraphicFinite());
    EXPECT_EQ(inkNear(overlay(), {200, 300}, 15), 0);
  }
}

TEST_F(MultiCopyToolsTest, AClickOfThePathToolRecordsNothing)
{
  addRectangle(kRectangleCorner);
  useOptions(PVMultiCopyToolInfo::pathStartingValues());
  useTool(23);
  heard.clear();
  // The first copy is stamped at the second drag, so a single drag leaves nothing to commit,
  // whether the pointer stayed put or moved 30 away.
  for (Point end : {Point{200, 200}, Point{230, 200}}) {
    press({200, 200});
    drag(end);
    release(end);
  }
  EXPECT_EQ(steps(), 0u);
  EXPECT_EQ(created().size(), 1u);
  // Nothing may be announced either, which rules out an empty group being added.
  EXPECT_TRUE(heard.empty());
}

TEST_F(MultiCopyToolsTest, TheSnappingCursorFollowsPointAndPathSnapping)
{
  addRectangle(kRectangleCorner);
  struct Row {
    bool pointSnapped;
    bool pathSnapped;
    const platform::gui::Cursor& cursor;
  };
  // The first row has both flags set: point snapping must win over path snapping.
  const Row rows[] = {{true, true, PVCursors::snapToPointCursor()},
                      {false, true, PVCursors::magnetCursor()},
                      {false, false, platform::gui::Cursor::arrowCursor()}};
  for (std::uint64_t type : {std::uint64_t{18}, std::uint64_t{19}, std::uint64_t{20}}) {
    SCOPED_TRACE(type);
    useOptions(type == 18   ? PVMultiCopyToolInfo::lineStartingValues()
               : type == 19 ? PVMultiCopyToolInfo::circleStartingValues()
                            : PVMultiCopyToolInfo::fanStartingValues());
    useTool(type);
    press({200, 200});
    for (const Row& row : rows) {
      // The record is filled in by hand and given straight to the tool, so the flags are set
      // exactly as the row says and do not depend on anything to snap to.
      _ToolEngineEvent record;
      record.point = record.dragConstrainedPoint = record.snappedPoint = {210, 230};
      record.isPointSnapped = row.pointSnapped;
      record.isPathSnapped = row.pathSnapped;
      tool()->mouseDragged(record);
      EXPECT_TRUE(canvas->currentCursor().isSameAs(row.cursor)) << row.pointSnapped << row.pathSnapped;
    }
    // The drags above were never released, so changing tools ends the open gesture before the next
    // pass replaces the options.
    useTool(23);
  }
}
