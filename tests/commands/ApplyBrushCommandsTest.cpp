// Apply brush: the selected paths and brush strokes replaced by strokes of
// the current brush in their place, in groups too, with their clips and
// the context's shadow; a run of applications while brush settings change
// recorded as one step back to the graphics as they were; what keeps its
// form; and the run's cursor and colour-palette freeze.

#include "commands/AttributeCommandFixtures.h"

#include "commands/PVApplyBrushRuns.h"

#include "tools/BrushTools.h"
#include "tools/PVPlaybackBrushApplicator.h"

#include "canvas/engine/PVCursors.h"
#include "canvas/engine/PVToolRegistry.h"
#include "canvas/interfaces/PVActiveCanvas.h"
#include "canvas/interfaces/PVBrushPboardType.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVMultiPathBrushGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"

#include "platform/system/ResourceLocator.h"
#include "support/TestPaths.h"

#include <algorithm>

namespace pellmark::testing {
namespace {

using platform::BezierPath;
using platform::Point;

// Paints `strokesPerPath` plain strokes along any path, each with the path
// as its editable spine: a brush whose stroke count per path changes from
// one application to the next.
class CountingApplicator : public PVBrushApplicator {
public:
  // The count depends on strokesPerPath alone; the optional path and the context are ignored. A
  // count of zero gives an empty list, and any higher count needs a brush that is not null.
  std::vector<std::shared_ptr<PVGraphic>> brushObjectsForPath(const BezierPath& path,
                                                              const std::optional<BezierPath>&,
                                                              const std::shared_ptr<PVBrush>& brush,
                                                              PVBrushingContext&) override
  {
    std::vector<std::shared_ptr<PVGraphic>> strokes;
    for (int i = 0; i < strokesPerPath; ++i)
      strokes.push_back(PVMultiPathBrushGraphic::make({BezierPath::withRect(path.bounds())}, path, std::nullopt,
                                                      platform::Color::black(), 0, 1, PVShadingRule::kConstant,
                                                      brush->lightweightCopyMe(), true));
    return strokes;
  }
  // Read at each call, so a test that keeps its pointer to the applicator can change the count
  // between two applications.
  int strokesPerPath = 1;
};

// Gives each test registered brush tools, a shared applicator and a current brush of fixed width.
// Applying opens a run that shows the watch cursor and freezes the colour palette; an idle pass
// with no mouse button held closes it and records the undo step. Tests therefore check the state
// before and after idle().
class ApplyBrushCommandsTest : public AttributeCommandTest {
public:
  void SetUp() override
  {
    AttributeCommandTest::SetUp();
    // The watch cursor's image.
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    for (auto& [type, factory] : brushToolFactories())
      registrations.push_back(std::make_unique<PVScopedToolRegistration>(type, std::move(factory)));
    // The applicator is shared by the whole process, so TearDown has to clear it or it would reach
    // later tests.
    PVBrushApplicator::setSharedBrushApplicator(std::make_shared<PVPlaybackBrushApplicator>());
    brush->setBrushType(PVBrush::kSmooth);
    brush->setMaxBrushWidth(6);
    brush->setMinBrushWidth(6);
    context().setCurrentBrush(brush);
    context().setHasShadow(false);
  }
  void TearDown() override
  {
    // Undoes SetUp in reverse order: applicator, tool registrations, resource folder, and the base
    // fixture last.
    PVBrushApplicator::setSharedBrushApplicator(nullptr);
    registrations.clear();
    platform::setResourceFolderOverride({});
    AttributeCommandTest::TearDown();
  }

  // What the brush palette posts after each change of a setting.
  void brushSettingsChanged()
  {
    // The sender goes out as a PVActiveCanvas pointer. Converting to a base class can change the
    // address, so the cast matters wherever senders are compared by pointer.
    platform::NotificationCenter::defaultCenter().post(PVBrushUISettingsChanged,
                                                       static_cast<const PVActiveCanvas*>(canvas));
  }
  bool isStroke(const GraphicPtr& g) const { return g && g->isBrush(); }
  // Returns a copy of the list, so callers can delete graphics from the layer while they loop over
  // the result.
  std::vector<GraphicPtr> graphicsOf(int index) { return layer(index).getGraphics(); }
  bool showsWatch() const { return canvas->currentCursor().isSameAs(PVCursors::watchCursor()); }

  std::shared_ptr<PVBrush> brush = std::make_shared<PVBrush>();
  // Held as a member so that the registrations last until TearDown clears them, not just to the
  // end of SetUp.
  std::vector<std::unique_ptr<PVScopedToolRegistration>> registrations;
};

TEST_F(ApplyBrushCommandsTest, TwoSelectedPathsBecomeStrokesInTheirPlaceAsOneStepAndUndoGivesThemBack)
{
  // The unselected boxes below and above bracket the two paths. If the strokes were added on top
  // instead of in place, indexes 0 and 3 would no longer hold these boxes.
  const GraphicPtr below = box(0, {0, 0, 10, 10});
  const GraphicPtr a = line(0, {20, 20}, {120, 20});
  const GraphicPtr b = line(0, {20, 60}, {120, 90});
  const GraphicPtr above = box(0, {0, 100, 10, 10});
  select({a, b});
  // Checks that the cursor image was really loaded, since the showsWatch() checks below compare
  // against this cursor.
  ASSERT_EQ(PVCursors::watchCursor().shape(), Qt::BitmapCursor);
  ASSERT_FALSE(showsWatch());

  ASSERT_TRUE(send("applyCurrentBrush:"));
  const std::vector<GraphicPtr> after = graphicsOf(0);
  ASSERT_EQ(after.size(), 4u);
  EXPECT_EQ(after[0], below);
  EXPECT_EQ(after[3], above);
  ASSERT_TRUE(isStroke(after[1]) && isStroke(after[2]));
  ASSERT_TRUE(after[1]->getPath() && after[2]->getPath());
  EXPECT_EQ(after[1]->getPath()->bounds(), a->getPath()->bounds());
  EXPECT_EQ(after[2]->getPath()->bounds(), b->getPath()->bounds());
  EXPECT_EQ(selected().size(), 2u);
  EXPECT_TRUE(selection->hasGraphic(*after[1]) && selection->hasGraphic(*after[2]));
  // Two paths were replaced, yet a single change is posted for both.
  EXPECT_EQ(takeChanges().size(), 1u);
  EXPECT_TRUE(showsWatch()) << "while the run is open";
  EXPECT_TRUE(colorUIFrozen());
  // The strokes are already in the layer, but nothing can be undone until the run closes.
  EXPECT_FALSE(undoManager().canUndo());

  idle();
  ASSERT_EQ(undoManager().undoStepCount(), 1u);
  EXPECT_EQ(undoManager().undoActionName(), "Apply Brush");
  EXPECT_FALSE(showsWatch());
  EXPECT_FALSE(colorUIFrozen());

  ASSERT_TRUE(undoManager().undo());
  // Pointers are compared, so undo has to bring back the same path objects and not equal copies;
  // redo is held to the same for the strokes.
  EXPECT_EQ(graphicsOf(0), (std::vector<GraphicPtr>{below, a, b, above}));
  EXPECT_EQ(selected().size(), 2u);
  EXPECT_TRUE(selection->hasGraphic(*a) && selection->hasGraphic(*b));
  ASSERT_TRUE(undoManager().redo());
  EXPECT_EQ(graphicsOf(0), after);
  EXPECT_TRUE(selection->hasGraphic(*after[1]) && selection->hasGraphic(*after[2]));
  EXPECT_EQ(selected().size(), 2u);
}

TEST_F(ApplyBrushCommandsTest, APathInASelectedGroupIsReplacedInsideTheGroupAndStaysOutOfTheSelection)
{
  const auto group = groupOfTwo({0, 0, 10, 10}, {20, 0, 10, 10});
  PVPathGraphic::Attributes attributes;
  attributes.path.moveTo({0, 40});
  attributes.path.lineTo({100, 40});
  attributes.strokeColor = platform::Color::black();
  const GraphicPtr path = PVPathGraphic::make(attributes);
  // Index 1 puts the path between the two boxes, so the stroke must turn up there and not at
  // either end of the group.
  group->insertGraphic(path, 1);
  select({group});

  actions->applyCurrentBrushSelectedObjects();
  ASSERT_EQ(group->graphics().size(), 3u);
  EXPECT_TRUE(isStroke(group->graphics()[1]));
  // The stroke is a member of the group, so the group itself stays the only selected object.
  EXPECT_EQ(selected(), (std::vector<GraphicPtr>{group}));
  idle();
  ASSERT_TRUE(undoManager().undo());
  EXPECT_EQ(group->graphics()[1], path);
  EXPECT_EQ(selected(), (std::vector<GraphicPtr>{group}));
}

TEST_F(ApplyBrushCommandsTest, StrokesTakeTheReplacedPathsClipsAndTheContextsShadow)
{
  const GraphicPtr a = line(0, {20, 20}, {120, 20});
  const BezierPath clip = BezierPath::withRect({0, 0, 60, 60});
  a->addClip(clip);
  const GraphicPtr b = line(0, {20, 60}, {120, 60});
  // Switched on after both lines were made, so the shadows on the strokes come from the context at
  // the time of applying. Only the first line has a clip, which shows that clips stay with their
  // own path.
  context().setHasShadow(true);
  select({a, b});

  actions->applyCurrentBrushSelectedObjects();
  const std::vector<GraphicPtr> strokes = graphicsOf(0);
  ASSERT_EQ(strokes.size(), 2u);
  ASSERT_TRUE(strokes[0]->clips());
  ASSERT_EQ(strokes[0]->clips()->size(), 1u);
  EXPECT_EQ(strokes[0]->clips()->front().bounds(), clip.bounds());
  EXPECT_FALSE(strokes[1]->hasClips());
  for (const GraphicPtr& stroke : strokes)
    EXPECT_TRUE(stroke->hasShadow());
  // Closes the run before the fixture is torn down.
  idle();
}

TEST_F(ApplyBrushCommandsTest, BrushSettingsChangedWithAButtonHeldReBrushAndLeaveOneStepBackToThePaths)
{
  struct Case {
    const char* name;
    // Strokes per path at each of the three applications; 0 for the real
    // applicator.
    std::vector<int> counts;
  };
  const Case cases[] = {
      {"the brush tools", {0, 0, 0}},
      {"a stroke count that changes", {1, 3, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const GraphicPtr a = line(1, {20, 20}, {120, 20});
    const GraphicPtr b = line(1, {20, 60}, {120, 60});
    select({a, b});
    auto counting = std::make_shared<CountingApplicator>();
    // In this mode a posted settings change brushes the selection again. The held button keeps the
    // run open through the idle() calls in the loop.
    context().setApplyBrushToPathMode(true);
    loop.setMouseButtonDown(true);
    for (int count : c.counts) {
      // A zero leaves the applicator from SetUp or from the end of the last round in place.
      if (count > 0) {
        counting->strokesPerPath = count;
        PVBrushApplicator::setSharedBrushApplicator(counting);
      }
      brush->setMaxBrushWidth(brush->maxBrushWidth() + 2);
      brushSettingsChanged();
      idle();
    }
    // Every stroke is brushed again, so counts multiply.
    std::size_t expected = 2;
    // With counts 1, 3 and 2 the two paths become 2, then 6, then 12 strokes. The zeros count as
    // one, so the real tools leave 2.
    for (int count : c.counts)
      expected *= static_cast<std::size_t>(std::max(count, 1));
    EXPECT_EQ(graphicsOf(1).size(), expected);
    EXPECT_EQ(selected().size(), expected);
    EXPECT_FALSE(undoManager().canUndo());

    loop.setMouseButtonDown(false);
    idle();
    ASSERT_EQ(undoManager().undoStepCount(), 1u);
    ASSERT_TRUE(undoManager().undo());
    // The single step skips the strokes made in between and leads straight back to the two paths,
    // although three applications took place.
    EXPECT_EQ(graphicsOf(1), (std::vector<GraphicPtr>{a, b}));
    EXPECT_EQ(selected().size(), 2u);
    ASSERT_TRUE(undoManager().redo());
    EXPECT_EQ(graphicsOf(1).size(), expected);
    EXPECT_EQ(selected().size(), expected);

    context().setApplyBrushToPathMode(false);
    PVBrushApplicator::setSharedBrushApplicator(std::make_shared<PVPlaybackBrushApplicator>());
    // The undo history is dropped before the graphics are deleted, so the next case starts with an
    // empty layer and a step count of zero.
    undoManager().removeAllActions();
    for (const GraphicPtr& g : graphicsOf(1))
      g->deleteMe();
  }
}

TEST_F(ApplyBrushCommandsTest, OutsideApplyBrushToPathModeASettingsChangeLeavesTheSelectionAlone)
{
  const GraphicPtr a = line(0, {20, 20}, {120, 20});
  select({a});
  // The mode was not switched on here, so the same notification as in the test above must neither
  // replace the path nor open a run.
  brushSettingsChanged();
  EXPECT_EQ(graphicsOf(0), (std::vector<GraphicPtr>{a}));
  idle();
  EXPECT_FALSE(undoManager().canUndo());
}

TEST_F(ApplyBrushCommandsTest, ARunWhoseLaterApplicationReplacesNothingStillUndoesToTheOriginals)
{
  const GraphicPtr a = line(0, {20, 20}, {120, 20});
  select({a});
  // Keeps the run open, so both applications belong to one step.
  loop.setMouseButtonDown(true);
  actions->applyCurrentBrushSelectedObjects();
  const GraphicPtr stroke = graphicsOf(0).front();
  ASSERT_TRUE(isStroke(stroke));

  // No tool is registered for this type, so the second application has nothing to put in place of
  // the stroke and must leave it there.
  auto toolless = std::make_shared<PVBrush>();
  toolless->setBrushType(5);
  context().setCurrentBrush(toolless);
  actions->applyCurrentBrushSelectedObjects();
  EXPECT_EQ(graphicsOf(0), (std::vector<GraphicPtr>{stroke})) << "kept as it was, not deleted";
  EXPECT_TRUE(actions->applyBrushRunOpen());

  loop.setMouseButtonDown(false);
  idle();
  ASSERT_EQ(undoManager().undoStepCount(), 1u);
  ASSERT_TRUE(undoManager().undo());
  // The recorded step still leads back to the path, past the stroke that the second application
  // left alone.
  EXPECT_EQ(graphicsOf(0), (std::vector<GraphicPtr>{a}));
  EXPECT_TRUE(selection->hasGraphic(*a));
}

TEST_F(ApplyBrushCommandsTest, WhatCannotBeBrushedKeepsItsFormAndAloneRecordsNothing)
{
  struct Case {
    const char* name;
    // Builds the graphics to select and may also lock things or alter the brush. The fixture comes
    // in as an argument because the lambdas capture nothing.
    std::function<std::vector<GraphicPtr>(ApplyBrushCommandsTest&)> arrange;
  };
  const Case cases[] = {
      {"a text object's glyphs",
       [](ApplyBrushCommandsTest& t) {
         platform::TextAttributes attributes;
         attributes.font = platform::Font::systemFont(24);
         const auto text =
             PVTextGroupGraphic::make(platform::AttributedString("I", attributes), {}, {0, 50}, {0, 50}, 0, {});
         text->addGraphic(PVPathGraphic::make(filledRect({0, 50, 4, 18}, platform::Color::black())));
         t.layer(0).addGraphic(text);
         return std::vector<GraphicPtr>{text};
       }},
      {"a locked path",
       [](ApplyBrushCommandsTest& t) {
         const GraphicPtr a = t.line(0, {20, 20}, {120, 20});
         a->setLocked(true);
         return std::vector<GraphicPtr>{a};
       }},
      {"a path on a locked layer",
       [](ApplyBrushCommandsTest& t) {
         const GraphicPtr a = t.line(2, {20, 20}, {120, 20});
         t.layer(2).setLocked(true);
         return std::vector<GraphicPtr>{a};
       }},
      {"a brush type without a tool",
       [](ApplyBrushCommandsTest& t) {
         t.brush->setBrushType(5);
         return std::vector<GraphicPtr>{t.line(0, {20, 20}, {120, 20})};
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::vector<GraphicPtr> graphics = c.arrange(*this);
    select(graphics);
    // Taken after arranging and selecting, so any difference later comes from the command alone.
    const platform::PlistDictionary before = saved();
    actions->applyCurrentBrushSelectedObjects();
    EXPECT_EQ(saved(), before);
    // Checked before idle(), so a run that opened and then closed without a step would still be
    // caught.
    EXPECT_FALSE(actions->applyBrushRunOpen());
    EXPECT_FALSE(showsWatch());
    EXPECT_FALSE(colorUIFrozen());
    idle();
    EXPECT_FALSE(undoManager().canUndo());
    selection->clearList();
    // Undoes whatever the case changed: layers are unlocked and emptied, and the brush gets back a
    // type that has a tool.
    for (int i = 0; i < 3; ++i) {
      layer(i).setLocked(false);
      for (const GraphicPtr& g : graphicsOf(i))
        g->deleteMe();
    }
    brush->setBrushType(PVBrush::kSmooth);
  }
}

TEST_F(ApplyBrushCommandsTest, WithCoalescedUndosOffStrokesAreMadeAndNothingIsRecorded)
{
  const GraphicPtr a = line(0, {20, 20}, {120, 20});
  select({a});
  // Off only for this one call. The strokes are still made, but no run opens, so the cursor and
  // the palette stay normal even before idle().
  actions->setPostsCoalescedUndos(false);
  actions->applyCurrentBrushSelectedObjects();
  actions->setPostsCoalescedUndos(true);
  ASSERT_EQ(graphicsOf(0).size(), 1u);
  EXPECT_TRUE(isStroke(graphicsOf(0).front()));
  EXPECT_FALSE(showsWatch());
  EXPECT_FALSE(colorUIFrozen());
  idle();
  EXPECT_FALSE(undoManager().canUndo());
}

}  // namespace
}  // namespace pellmark::testing
