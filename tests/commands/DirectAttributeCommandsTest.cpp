// Join, cap, arrowheads, dash, soft edges and blend mode: one undo step per
// call; and the immediate forms of all twelve attribute changes inside a
// step of the caller's own, as the eyedropper records it.

#include "commands/AttributeCommandFixtures.h"

#include <functional>

namespace pellmark::testing {
namespace {

// The fixture adds a table of commands that the first three tests run through, so a command added
// there is checked for its step, for an empty selection and for a locked one.
class DirectAttributeCommandsTest : public AttributeCommandTest {
public:
  // `name` serves twice: it labels failures and is the undo action name the command must leave.
  // `changed` has to be false for a newly made line, because the locked test uses it to show that
  // nothing happened.
  struct Command {
    const char* name;
    std::function<void(DirectAttributeCommandsTest&)> call;
    std::function<bool(const PVGraphic&)> changed;
  };
  // Each command once, through the menus where a menu item sends it.
  static std::vector<Command> commands()
  {
    // An ASSERT inside one of these lambdas leaves the lambda and not the test, so after a failed
    // send the loop goes on to the checks that follow the call.
    return {
        {"Change Line Join", [](DirectAttributeCommandsTest& t) { ASSERT_TRUE(t.send("changeLineJoinStyle:", 2)); },
         [](const PVGraphic& g) { return g.lineJoinStyle() == 2; }},
        {"Change Line Cap", [](DirectAttributeCommandsTest& t) { ASSERT_TRUE(t.send("changeLineCapStyle:", 1)); },
         [](const PVGraphic& g) { return g.lineCapStyle() == 1; }},
        {"Change Start Arrow",
         [](DirectAttributeCommandsTest& t) {
           // The arrowhead and dash commands take no argument. They read the name from the tool
           // context, so it has to be set first.
           t.context().setStartArrowName("Triangle");
           t.actions->changeStartArrowNameSelectedObjects();
         },
         [](const PVGraphic& g) { return g.startArrowName() == "Triangle"; }},
        {"Change End Arrow",
         [](DirectAttributeCommandsTest& t) {
           t.context().setEndArrowName("Bar");
           t.actions->changeEndArrowNameSelectedObjects();
         },
         [](const PVGraphic& g) { return g.endArrowName() == "Bar"; }},
        {"Change Line Dash",
         [](DirectAttributeCommandsTest& t) {
           t.context().setLineDashName("Dash 1");
           t.actions->changeLineDashNameSelectedObjects();
         },
         [](const PVGraphic& g) { return g.lineDashName() == "Dash 1"; }},
        {"Set Soft Edges", [](DirectAttributeCommandsTest& t) { ASSERT_TRUE(t.send("addSoftEdges:")); },
         [](const PVGraphic& g) { return g.softEdges(); }},
        {"Set Blend Mode", [](DirectAttributeCommandsTest& t) { t.actions->setBlendModeSelectedObjects(3); },
         [](const PVGraphic& g) { return g.blendMode() == 3; }},
    };
  }
};

TEST_F(DirectAttributeCommandsTest, EachCallIsOneNamedStepThatUndoAndRedoReplay)
{
  const GraphicPtr a = line(0, {0, 0}, {50, 0});
  select({a});
  // Counts the steps expected on the stack. Each round undoes and redoes its command, which leaves
  // its step in place, so the count grows by one per command.
  std::size_t steps = 0;
  for (const Command& command : commands()) {
    SCOPED_TRACE(command.name);
    // Taken anew in each round, because the changes of the earlier commands stay on the line.
    const platform::PlistDictionary before = saved();
    command.call(*this);
    EXPECT_TRUE(command.changed(*a));
    EXPECT_EQ(undoManager().undoStepCount(), ++steps);
    EXPECT_EQ(undoManager().undoActionName(), command.name);
    const std::vector<DesignChange> posted = takeChanges();
    ASSERT_EQ(posted.size(), 1u);
    // The posted area must cover the line's total box as it is after the change, including
    // whatever an arrowhead added.
    EXPECT_TRUE(platform::containsRect(covered(posted[0]), a->totalBbox()));
    ASSERT_TRUE(undoManager().undo());
    EXPECT_EQ(saved(), before);
    ASSERT_TRUE(undoManager().redo());
    EXPECT_TRUE(command.changed(*a));
    // Discards what undo and redo posted, so that the next round counts the change of its own
    // command alone.
    takeChanges();
  }
  // The last redo of the soft edges command left them on, so the removal has something to take
  // away.
  ASSERT_TRUE(send("removeSoftEdges:"));
  EXPECT_FALSE(a->softEdges());
}

TEST_F(DirectAttributeCommandsTest, AnEmptySelectionRecordsAndPostsNothing)
{
  // The line is on the layer but not selected. A command that reached beyond the selection would
  // change it and leave a step.
  line(0, {0, 0}, {50, 0});
  for (const Command& command : commands()) {
    SCOPED_TRACE(command.name);
    command.call(*this);
    EXPECT_FALSE(undoManager().canUndo());
    EXPECT_TRUE(takeChanges().empty());
  }
}

TEST_F(DirectAttributeCommandsTest, ALockedOnlySelectionRecordsAnEmptyStepAndStillNotifies)
{
  // With this on, a locked graphic can be what the selection consists of; the commands then have a
  // selection but nothing they may change.
  context().setAllowPickingLockedObjects(true);
  const GraphicPtr locked = line(0, {0, 0}, {50, 0});
  locked->setLocked(true);
  select({locked});
  NotificationCounter boxes(PVSelectionListBboxChanged, selection.get());
  for (const Command& command : commands()) {
    SCOPED_TRACE(command.name);
    const std::size_t steps = undoManager().undoStepCount();
    command.call(*this);
    EXPECT_FALSE(command.changed(*locked));
    // A step is recorded although no graphic changed: the commands look at whether the selection
    // is empty, not at whether anything in it can be altered.
    EXPECT_EQ(undoManager().undoStepCount(), steps + 1);
    EXPECT_EQ(undoManager().undoActionName(), command.name);
    EXPECT_EQ(takeChanges().size(), 1u);
  }
  // Seven commands run; soft edges and blend mode send no such notification, which leaves five.
  EXPECT_EQ(boxes.count, 5) << "join, cap, both arrowheads and dash tell that the boxes may have changed";
}

TEST_F(DirectAttributeCommandsTest, MembersOfAGroupTakeTheStrokeStylesAndTheGroupTakesTheBlendMode)
{
  const auto group = PVGroupGraphic::make();
  // A stroked line of width 4, so that an arrowhead has a stroke to sit on and grow with.
  const GraphicPtr first = PVPathGraphic::make([] {
    PVPathGraphic::Attributes a;
    a.path.moveTo({0, 0});
    a.path.lineTo({40, 0});
    a.strokeColor = platform::Color::black();
    a.lineWidth = 4;
    return a;
  }());
  group->addGraphic(first);
  // This member has a fill and no line of its own, yet the join style below must reach it as well.
  group->addGraphic(PVPathGraphic::make(filledRect({0, 10, 10, 10}, platform::Color::black())));
  layer(0).addGraphic(group);
  select({group});

  const platform::Rect before = group->totalBbox();
  context().setStartArrowName("Square");
  actions->changeStartArrowNameSelectedObjects();
  EXPECT_EQ(first->startArrowName(), "Square");
  const platform::Rect after = group->totalBbox();
  // Without a difference between the boxes, covering their union would prove nothing about the old
  // and new box both being redrawn.
  ASSERT_NE(after, before) << "the arrowhead sticks out of the group's old box";
  std::vector<DesignChange> posted = takeChanges();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_TRUE(platform::containsRect(covered(posted[0]), platform::unionRect(before, after)))
      << "the group is redrawn before and after";
  EXPECT_EQ(selection->totalBbox(), after) << "the selection's boxes follow";

  ASSERT_TRUE(send("changeLineJoinStyle:", 1));
  // Reads the members and not the group: stroke styles are passed down to the leaves.
  for (const GraphicPtr& member : group->graphics())
    EXPECT_EQ(member->lineJoinStyle(), 1u);
  posted = takeChanges();
  ASSERT_EQ(posted.size(), 1u);
  EXPECT_TRUE(platform::containsRect(covered(posted[0]), group->totalBbox()));

  // The opposite of the stroke styles: the mode stays on the group, and its members keep mode 0.
  actions->setBlendModeSelectedObjects(5);
  EXPECT_EQ(group->blendMode(), 5);
  for (const GraphicPtr& member : group->graphics())
    EXPECT_EQ(member->blendMode(), 0);
}

TEST_F(DirectAttributeCommandsTest, TheSameArrowheadAgainStillRecordsAStep)
{
  const GraphicPtr a = line(0, {0, 0}, {50, 0});
  select({a});
  context().setEndArrowName("Bar");
  // The second call sets a value the line already has and is still a step. Undoing it goes back to
  // the state after the first call, so the arrowhead remains "Bar".
  actions->changeEndArrowNameSelectedObjects();
  actions->changeEndArrowNameSelectedObjects();
  EXPECT_EQ(undoManager().undoStepCount(), 2u);
  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(a->endArrowName(), "Bar");
}

// --- The immediate forms -----------------------------------------------------------------------------

TEST_F(DirectAttributeCommandsTest, InsideTheCallersStepFillStrokeAndCapKeepItsNameAndTheOthersRenameIt)
{
  const GraphicPtr a = line(0, {0, 0}, {50, 0});
  select({a});
  // Values for the forms that read the tool context. Stroke colour, join, cap, soft edges and
  // blend mode are passed as arguments instead.
  context().setHasShadow(true);
  context().setMaxLineWidth(3);
  context().setAlpha(0.5);
  context().setStartArrowName("Triangle");
  context().setEndArrowName("Square");
  context().setLineDashName("Dash 1");
  PVCanvasActions& seam = *canvas->actions();
  // `changed` is asked twice, after the call and after the undo, so it must be false for the
  // untouched line.
  struct Case {
    const char* renamedTo;  // none: the caller's name stays
    std::function<void(PVDamageArea&)> call;
    std::function<bool()> changed;
  };
  // Eleven of the twelve forms; the fill needs a box and has a test of its own below. The null
  // names belong to stroke colour and cap, which leave the step's name alone.
  const std::vector<Case> cases = {
      {"Change Shadow", [&](PVDamageArea& area) { seam._setShadowSelectedObjects(area); },
       [&] { return a->hasShadow(); }},
      {"Change Stroke Width", [&](PVDamageArea& area) { seam._changeLineWidthSelectedObjects(area); },
       [&] { return a->maxLineWidth() == 3; }},
      {"Change Alpha", [&](PVDamageArea& area) { seam._changeAlphaSelectedObjects(area); },
       [&] { return a->alpha() == 0.5; }},
      {nullptr, [&](PVDamageArea& area) { seam._changeStrokeSelectedObjects(platform::Color::white(), area); },
       [&] { return a->strokeColor() == platform::Color::white(); }},
      {"Change Line Join", [&](PVDamageArea& area) { seam._changeLineJoinStyleSelectedObjects(2, area); },
       [&] { return a->lineJoinStyle() == 2; }},
      {nullptr, [&](PVDamageArea& area) { seam._changeLineCapStyleSelectedObjects(2, area); },
       [&] { return a->lineCapStyle() == 2; }},
      {"Change Start Arrow", [&](PVDamageArea& area) { seam._changeStartArrowNameSelectedObjects(area); },
       [&] { return a->startArrowName() == "Triangle"; }},
      {"Change End Arrow", [&](PVDamageArea& area) { seam._changeEndArrowNameSelectedObjects(area); },
       [&] { return a->endArrowName() == "Square"; }},
      {"Change Line Dash", [&](PVDamageArea& area) { seam._changeLineDashNameSelectedObjects(area); },
       [&] { return a->lineDashName() == "Dash 1"; }},
      {"Set Soft Edges", [&](PVDamageArea& area) { seam._setSoftEdgesSelectedObjects(true, area); },
       [&] { return a->softEdges(); }},
      {"Set Blend Mode", [&](PVDamageArea& area) { seam._setBlendModeSelectedObjects(4, area); },
       [&] { return a->blendMode() == 4; }},
  };
  // Every case ends with an undo back to `before`, so the cases do not build on each other and
  // their order does not matter.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.renamedTo ? c.renamedTo : "keeps the name");
    const platform::PlistDictionary before = saved();
    auto area = PVDamageArea::damageArea();
    // The caller owns the step. It opens and closes the grouping with the same area, which the
    // call in between fills with what has to be redrawn.
    undoer->beginUndoGroupingWithUndoDamageArea(area);
    // Set before the call, since a form that renames the step does so by setting the name again,
    // and the later name wins.
    undoer->setActionName("Eyedropper");
    // Drops what the undo of the previous case posted; otherwise the check that the call posts
    // nothing would fail.
    takeChanges();
    c.call(*area);
    undoer->endUndoGroupingWithRedoDamageArea(area);
    EXPECT_TRUE(c.changed());
    EXPECT_EQ(undoManager().undoActionName(), c.renamedTo ? c.renamedTo : "Eyedropper");
    EXPECT_TRUE(takeChanges().empty()) << "the caller posts";
    ASSERT_TRUE(undoManager().undo());
    EXPECT_FALSE(c.changed());
    EXPECT_EQ(saved(), before);
  }
}

TEST_F(DirectAttributeCommandsTest, TheImmediateFillKeepsTheCallersNameAndChangesOnlyUnlockedLeaves)
{
  context().setAllowPickingLockedObjects(true);
  const GraphicPtr open = box(0, {0, 0, 10, 10});
  const GraphicPtr locked = box(0, {20, 0, 10, 10});
  locked->setLocked(true);
  // One graphic that may change and one that may not go through the same call, so the locked one
  // is passed over without stopping the other.
  select({open, locked});
  const platform::Color green = platform::Color::deviceRGB(0, 1, 0);
  auto area = PVDamageArea::damageArea();
  undoer->beginUndoGroupingWithUndoDamageArea(area);
  undoer->setActionName("Eyedropper");
  actions->_changeFillSelectedObjects(green, *area);
  undoer->endUndoGroupingWithRedoDamageArea(area);
  EXPECT_EQ(undoManager().undoActionName(), "Eyedropper");
  EXPECT_EQ(open->fillColor(), green);
  EXPECT_NE(locked->fillColor(), green);
  // The immediate form hands back its damage in the area alone, so it is wrapped in a change here
  // for covered() to read.
  EXPECT_TRUE(platform::containsRect(covered({2, area}), open->totalBbox()));
  // The live changes of the colour controls keep track of a gesture in progress per attribute. An
  // immediate fill must not open one, or a later live change could be taken for its continuation.
  EXPECT_FALSE(actions->coalescedAttributeChanges().gestureInProgress(PVCoalescedAttributeChanges::kFill))
      << "the live changes' state is left alone";
}

}  // namespace
}  // namespace pellmark::testing
