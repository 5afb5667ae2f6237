// Move, rotate, scale, reflect, offset and make same size.

#include "commands/CommandFixtures.h"

#include "support/PointExpectations.h"

#include "geometry/VectorFunctions.h"

namespace pellmark::testing {
namespace {

// A kind that keeps its own box and tells its owner nothing when it moves:
// the layers holding it learn of a move only from the command.
class QuietBox : public PVGraphic {
public:
  static std::shared_ptr<QuietBox> make(const platform::Rect& box)
  {
    auto graphic = create<QuietBox>();
    graphic->box_ = box;
    return graphic;
  }

  std::string_view className() const override { return "PVQuietBox"; }
  platform::Rect bbox() const override { return box_; }
  platform::Rect pathBbox() const override { return box_; }
  // For a move the bounds are the same box shifted, so an undo restores it exactly. Rotations
  // would not come back: a box of 10 by 10 turned by 45 degrees grows to about 14.1, and turning
  // it back gives 20. Use this kind for moves.
  void xformMe(const platform::AffineTransform& transform, int) override
  {
    box_ = boundsOfTransformedRect(transform, box_);
  }
  // Draws nothing, as the test that uses it reads boxes only.
  void drawMe(platform::GraphicsContext&, const PVDrawOptions&, const platform::Rect&) override {}

protected:
  // Lets the base class's create() reach the protected constructor, which keeps make() the way to
  // get one.
  friend class PVGraphic;
  QuietBox() = default;

private:
  platform::Rect box_;
};

class TransformCommandsTest : public CommandTest {
protected:
  // Compares position and size with a small tolerance, because rotations and scalings leave
  // rounding errors that an exact comparison would reject.
  static void expectBox(const GraphicPtr& graphic, const platform::Rect& expected)
  {
    const platform::Rect box = graphic->pathBbox();
    EXPECT_NEAR(box.minX(), expected.minX(), 1e-6);
    EXPECT_NEAR(box.minY(), expected.minY(), 1e-6);
    EXPECT_NEAR(box.width(), expected.width(), 1e-6);
    EXPECT_NEAR(box.height(), expected.height(), 1e-6);
  }
};

TEST_F(TransformCommandsTest, EachTransformDoesWhatItSaysAndUndoGivesTheDesignBack)
{
  struct Case {
    const char* name;
    std::function<void(PVGraphicViewActions&)> command;
    platform::Rect expected;  // of the box (0, 0, 10, 20)
    const char* actionName;
    // Scaling by 0.0001 and back by 10000 is not exact in binary.
    bool exactUndo = true;
  };
  // The scalings are about the box's centre (5, 10). Factors 2 and 0.5 give a width of 20 from -5
  // and a height of 10 from 5. A factor of 0 is expected to act as 0.0001: the width becomes
  // 0.001, centred on 5, so the transform still has an inverse for the undo. The upside-down
  // reflection maps the box onto itself.
  const std::vector<Case> cases = {
      {"move (10, 0) goes left",
       [](auto& a) {
         // The offset is subtracted: 0 - 10 puts the left edge at -10.
         a.moveSelectedObjects({10, 0});
       },
       {-10, 0, 10, 20},
       "Move Objects"},
      {"rotate 90 about the origin",
       [](auto& a) {
         // A quarter turn takes (x, y) to (-y, x), so y from 0 to 20 becomes x from -20 to 0, and
         // x from 0 to 10 becomes y from 0 to 10.
         a.rotateSelectedObjects({0, 0}, 90);
       },
       {-20, 0, 20, 10},
       "Rotate Objects"},
      {"scale about the centre",
       [](auto& a) { a.scaleSelectedObjectsByX(2, 0.5, false); },
       {-5, 5, 20, 10},
       "Scale Objects"},
      {"scale by zero stays invertible",
       [](auto& a) { a.scaleSelectedObjectsByX(0, 2, false); },
       {5 - 0.0005, -10, 0.001, 40},
       "Scale Objects",
       false},
      {"reflect upside down", [](auto& a) { a.reflectSelectedObjects(true); }, {0, 0, 10, 20}, "Reflect Objects"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GraphicPtr g = box(0, {0, 0, 10, 20});
    select({g});
    const platform::PlistDictionary before = saved();
    // Observers that look at the selection when told find it where it is then.
    platform::Rect seenByObserver;
    // Records the graphic's box at the moment of each notification. Had the undo notified before
    // moving the graphic back, the transformed box would be left here and the comparison below
    // would fail, except for the reflection, whose box does not change.
    NotificationCounter bboxChanges(PVSelectionListBboxChanged, selection.get(),
                                    [&] { seenByObserver = g->pathBbox(); });
    c.command(*actions);
    expectBox(g, c.expected);
    EXPECT_EQ(undoManager().undoActionName(), c.actionName);
    EXPECT_EQ(bboxChanges.count, 1);
    ASSERT_TRUE(undoManager().undo());
    expectBox(g, {0, 0, 10, 20});
    if (c.exactUndo) {
      EXPECT_EQ(saved(), before);
    }
    EXPECT_EQ(bboxChanges.count, 2) << "undo tells the selection's observers";
    EXPECT_EQ(seenByObserver, g->pathBbox()) << "once the graphic is back";
    ASSERT_TRUE(undoManager().redo());
    expectBox(g, c.expected);
    EXPECT_EQ(bboxChanges.count, 3);
    // Puts the graphic back once more before it is taken off the layer, so the next case starts
    // without it.
    ASSERT_TRUE(undoManager().undo());
    layer(0).removeGraphic(*g);
  }
}

TEST_F(TransformCommandsTest, EveryLayerOfTheMovedGraphicsDropsItsCachedBoxOnMoveUndoAndRedo)
{
  // Two graphics on the bottom layer, one on each of the others; the
  // layers' boxes are read first, so that each holds a cached one.
  const std::vector<std::pair<int, platform::Rect>> placed = {
      {0, {0, 0, 10, 10}}, {0, {20, 0, 10, 10}}, {1, {40, 5, 10, 10}}, {2, {60, 10, 10, 10}}};
  std::vector<GraphicPtr> graphics;
  for (const auto& [index, box] : placed) {
    // An ordinary graphic might tell its layer that it moved and hide a command that forgets to;
    // this kind leaves the job to the command.
    graphics.push_back(QuietBox::make(box));
    layer(index).addGraphic(graphics.back());
  }
  // Reading the boxes does two jobs: it gives the values to compare with and makes each layer hold
  // a cached box that could go stale.
  const std::vector<platform::Rect> before = {layer(0).bbox(), layer(1).bbox(), layer(2).bbox()};
  const auto expectLayersShiftedBy = [&](double dx) {
    for (int index = 0; index < 3; ++index) {
      SCOPED_TRACE(index);
      // On layer 0 the two boxes join to (0, 0, 30, 10), which after the move must be (-10, 0, 30,
      // 10). Whole numbers allow an exact comparison.
      EXPECT_EQ(layer(index).bbox(), platform::offsetRect(before[static_cast<std::size_t>(index)], dx, 0));
    }
  };
  select(graphics);

  actions->moveSelectedObjects({10, 0});
  expectLayersShiftedBy(-10);
  ASSERT_TRUE(undoManager().undo());
  expectLayersShiftedBy(0);
  ASSERT_TRUE(undoManager().redo());
  expectLayersShiftedBy(-10);
}

// The selection's three boxes are those of its graphics after a transform,
// its undo and its redo: when the selection is what moved, when a locked
// graphic in it stayed, and when it changed before the undo.
TEST_F(TransformCommandsTest, TheSelectionsBoxesFollowATransformItsUndoAndRedo)
{
  // Builds the three unions afresh from whatever is selected at the time of the call, so a stale
  // box held by the selection shows up as a difference, also after the selection has changed.
  const auto expectBoxesOfItsGraphics = [&](const char* when) {
    SCOPED_TRACE(when);
    platform::Rect bbox;
    platform::Rect total;
    platform::Rect path;
    for (const GraphicPtr& graphic : selection->graphics()) {
      bbox = platform::unionRect(bbox, graphic->bbox());
      total = platform::unionRect(total, graphic->totalBbox());
      path = platform::unionRect(path, graphic->pathBbox());
    }
    EXPECT_EQ(selection->bbox(), bbox);
    EXPECT_EQ(selection->totalBbox(), total);
    EXPECT_EQ(selection->pathBbox(), path);
  };
  struct Case {
    const char* name;
    bool lockedLayer;
    bool reselectBeforeUndo;
  };
  const Case cases[] = {
      {"the selection moved", false, false},
      {"a locked graphic stayed", true, false},
      {"the selection changed before the undo", false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PVPathGraphic::Attributes ring = strokedLine({{0, 0}, {1, 0}}, platform::Color::black(), 4);
    // Replaces the line's path but keeps its stroke of width 4. An oval matters here because its
    // bounds after a turn are tighter than those of its turned box: for 40 by 30 at 30 degrees
    // about 37.7 wide against 49.6. Rotating the selection's old boxes would therefore give wrong
    // ones.
    ring.path = platform::BezierPath::withOvalInRect({50, 10, 40, 30});
    ring.isClosed = true;
    const GraphicPtr oval = PVPathGraphic::make(ring);
    layer(0).addGraphic(oval);
    const GraphicPtr filled = box(0, {0, 0, 10, 20});
    const GraphicPtr onOther = box(1, {100, 0, 10, 10});
    select({oval, filled, onOther});
    // Locked after the selection is made, so onOther is still selected while the rotation must
    // leave it where it is.
    layer(1).setLocked(c.lockedLayer);
    // Read once, so that each box is held.
    expectBoxesOfItsGraphics("before");

    actions->rotateSelectedObjects({20, 20}, 30);
    expectBoxesOfItsGraphics("after the rotation");
    // The undo now moves graphics that are no longer selected, and the selection's boxes must
    // still match its own.
    if (c.reselectBeforeUndo)
      select({filled});
    ASSERT_TRUE(undoManager().undo());
    expectBoxesOfItsGraphics("after its undo");
    ASSERT_TRUE(undoManager().redo());
    expectBoxesOfItsGraphics("after its redo");

    // Unlocks the layer, then drops the history and the selection before removing the graphics, so
    // no step or selection of this case reaches into the next.
    layer(1).setLocked(false);
    undoManager().removeAllActions();
    selection->clearList();
    for (const GraphicPtr& graphic : {oval, filled})
      layer(0).removeGraphic(*graphic);
    layer(1).removeGraphic(*onOther);
  }
}

TEST_F(TransformCommandsTest, RotationTakesPointsCounterClockwise)
{
  const GraphicPtr line = PVPathGraphic::make(strokedLine({{0, 0}, {1, 0}}, platform::Color::black(), 1));
  layer(0).addGraphic(line);
  select({line});
  actions->rotateSelectedObjects({0, 0}, 90);
  const platform::BezierPath* path = line->getPath();
  ASSERT_NE(path, nullptr);
  // The line's end (1, 0) must land on (0, 1); a clockwise turn would give (0, -1). The tolerance
  // is for the cosine of 90 degrees, which does not come out as exactly zero.
  expectNear(path->currentPoint(), {0, 1}, 1e-12);
}

TEST_F(TransformCommandsTest, ScalingWithStrokesScalesTheLineWidthByTheRootOfTheAreaFactor)
{
  for (bool withStrokes : {true, false}) {
    const GraphicPtr line = PVPathGraphic::make(strokedLine({{0, 0}, {10, 10}}, platform::Color::black(), 2));
    layer(0).addGraphic(line);
    select({line});
    actions->scaleSelectedObjectsByX(4, 1, withStrokes);
    // Factors 4 and 1 multiply areas by 4, whose root is 2, so a width of 2 becomes 4. Without
    // strokes the width stays 2.
    EXPECT_DOUBLE_EQ(line->maxLineWidth(), withStrokes ? 4 : 2);
    ASSERT_TRUE(undoManager().undo());
    EXPECT_DOUBLE_EQ(line->maxLineWidth(), 2);
  }
}

TEST_F(TransformCommandsTest, ReflectTwiceRestoresAndLockedLayersStay)
{
  const GraphicPtr left = box(0, {0, 0, 10, 10});
  const GraphicPtr right = box(0, {30, 0, 10, 10});
  select({left, right});
  ASSERT_TRUE(send("reflectObjects:", kPVReflectVerticalAxisTag));
  // The two boxes span x from 0 to 40, so the axis is at 20 and the left box, 0 to 10, lands on 30
  // to 40.
  expectBox(left, {30, 0, 10, 10});
  ASSERT_TRUE(send("reflectObjects:", kPVReflectVerticalAxisTag));
  expectBox(left, {0, 0, 10, 10});
  // Two undos take back the two reflections and leave the left box where it started, which the
  // second half relies on.
  ASSERT_TRUE(undoManager().undo());
  ASSERT_TRUE(undoManager().undo());
  EXPECT_FALSE(undoManager().canUndo()) << "each reflection is its own step";

  // The locked graphic counts for the centre but does not move.
  const GraphicPtr onLocked = box(1, {100, 0, 10, 10});
  select({left, onLocked});
  layer(1).setLocked(true);
  ASSERT_TRUE(send("reflectObjects:", kPVReflectHorizontalAxisTag));
  // Both boxes span y from 0 to 10, so a reflection about the shared centre at 5 leaves this one
  // in place.
  expectBox(left, {0, 0, 10, 10});
  ASSERT_TRUE(send("reflectObjects:", kPVReflectVerticalAxisTag));
  // The joint box runs from 0 to 110 with its centre at 55, so 0 to 10 maps to 100 to 110. Were
  // the locked box left out of the centre, this one would mirror onto itself.
  expectBox(left, {100, 0, 10, 10});
  expectBox(onLocked, {100, 0, 10, 10});
}

TEST_F(TransformCommandsTest, OffsetChangesClosedPathsInGroupsAndLeavesOpenOnes)
{
  const GraphicPtr open = PVPathGraphic::make(strokedLine({{0, 0}, {10, 0}}, platform::Color::black(), 1));
  layer(0).addGraphic(open);
  select({open});
  const platform::PlistDictionary before = saved();
  actions->offsetSelectedObjects(2);
  // Nothing in the saved design changes, yet the command still records its step under its own
  // name.
  EXPECT_EQ(saved(), before);
  EXPECT_EQ(undoManager().undoActionName(), "Offset Objects");

  const GraphicPtr inside = PVPathGraphic::make(filledRect({0, 0, 10, 10}, platform::Color::black()));
  const auto group = PVGroupGraphic::make();
  group->addGraphic(inside);
  layer(0).addGraphic(group);
  // The group is selected and not its member, so the command has to go down into the group to find
  // the closed path.
  select({group});
  const platform::PlistDictionary grouped = saved();
  actions->offsetSelectedObjects(2);
  // Checks that the path changed, not by how much; the next line ties the group's box to the new
  // one.
  EXPECT_NE(inside->pathBbox(), platform::Rect(0, 0, 10, 10));
  EXPECT_EQ(group->pathBbox(), inside->pathBbox()) << "the group's box follows its member";
  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(saved(), grouped);
}

TEST_F(TransformCommandsTest, MakeSameSizeScalesToThePickedGraphicAboutTheSelectionsCentre)
{
  const GraphicPtr model = box(0, {100, 100, 10, 20});
  const GraphicPtr wide = box(0, {0, 0, 20, 10});
  select({wide});
  ASSERT_TRUE(send("makeSameSize:", kPVMakeSameSizeTag));
  // The command scales nothing yet: it pushes a pick tool, and the work is done when engine.pick()
  // hands over the model.
  ASSERT_EQ(engine.pushes.size(), 1u);
  EXPECT_EQ(engine.pushes[0].type, kPVSinglePointPickTool);
  engine.pick(model);
  // Factors are 10/20 = 0.5 across and 20/10 = 2 up, about the centre (10, 5): x runs from 5 to 15
  // and y from -5 to 15.
  expectBox(wide, {5, -5, 10, 20});

  // A vertical line has no width to divide by: it keeps it.
  const GraphicPtr line = PVPathGraphic::make(strokedLine({{50, 0}, {50, 10}}, platform::Color::black(), 1));
  layer(0).addGraphic(line);
  select({line});
  const platform::Rect thin = line->pathBbox();
  ASSERT_TRUE(send("makeSameSize:", kPVMakeSameSizeTag));
  engine.pick(model);
  const platform::Rect scaled = line->pathBbox();
  EXPECT_DOUBLE_EQ(scaled.minX(), thin.minX());
  EXPECT_DOUBLE_EQ(scaled.width(), thin.width());
  // The height still follows the model, 10 times 2, although the width could not.
  EXPECT_NEAR(scaled.height(), 20, 1e-9);

  // A pick of nothing changes nothing.
  const platform::PlistDictionary before = saved();
  ASSERT_TRUE(send("makeSameSize:", kPVMakeSameSizeScalingStrokeTag));
  // The choice to scale strokes travels with the pushed tool as a flag in its data, since the
  // scaling itself comes only with the pick.
  EXPECT_EQ(engine.pushes.back().data->values.boolean(PVScaleStroke), true);
  engine.pick(nullptr);
  EXPECT_EQ(saved(), before);
}

}  // namespace
}  // namespace pellmark::testing
