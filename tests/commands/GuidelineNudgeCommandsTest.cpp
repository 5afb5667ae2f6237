// Convert to guideline and the arrow keys.

#include "commands/CommandFixtures.h"

namespace pellmark::testing {
namespace {

// Sends the convert-to-guideline action and arrow key codes to the fixture's document, then reads
// the graphics, the undo manager and counted redraw notices to see what happened. Graphics are
// placed and selected first, since the commands act on the selection. The conversion and arrow
// tests then walk the undo stack back, and the guide test drives the loop's clock by hand instead
// of waiting.
class GuidelineNudgeCommandsTest : public CommandTest {};

TEST_F(GuidelineNudgeCommandsTest, ConvertingOnlyAGuidelineAndALockedGraphicStillShowsGuidelines)
{
  context().setAllowPickingLockedObjects(true);
  const GraphicPtr guideline = box(0, {0, 0, 10, 10});
  guideline->setIsGuideline(true);
  const GraphicPtr locked = box(0, {20, 0, 10, 10});
  locked->setLocked(true);
  select({guideline, locked});
  // Taken after the direct setter calls, so that the later comparison covers the command alone: it
  // has nothing to convert here, yet it records a step and turns the guidelines on.
  const platform::PlistDictionary before = saved();
  ASSERT_TRUE(send("convertToGuideline:", kPVConvertToGuidelineTag));
  EXPECT_EQ(saved(), before);
  EXPECT_EQ(undoManager().undoActionName(), "Convert to Guideline");
  EXPECT_TRUE(document.guidelinesShown);

  const GraphicPtr plain = box(0, {40, 0, 10, 10});
  select({plain});
  ASSERT_TRUE(send("convertToGuideline:", kPVConvertToGuidelineTag));
  EXPECT_TRUE(plain->isGuideline());
  ASSERT_TRUE(undoManager().undo());
  EXPECT_FALSE(plain->isGuideline());
  EXPECT_TRUE(document.guidelinesShown) << "undo leaves guidelines shown";
}

TEST_F(GuidelineNudgeCommandsTest, EachArrowMovesOneScreenPixelAsOneStep)
{
  const GraphicPtr g = box(0, {10, 10, 10, 10});
  select({g});
  NotificationCounter redraws(PVRedrawTmpGraphics, static_cast<const PVActiveCanvas*>(canvas));
  struct Case {
    std::uint16_t key;
    platform::Point movement;
  };
  const std::vector<Case> cases = {{0xF700, {0, 1}}, {0xF701, {0, -1}}, {0xF702, {-1, 0}}, {0xF703, {1, 0}}};
  for (double magnification : {1.0, 2.0}) {
    SCOPED_TRACE(magnification);
    if (magnification == 2)
      canvas->zoomViewByFactor(2, false);
    // One press is worth 0.72 points at magnification 1 and 0.36 at 2, so a zoomed-in press moves
    // the graphic half as far.
    const double pixel = 0.72 / magnification;  // 72 points per 100 screen pixels
    for (const Case& c : cases) {
      const platform::Rect before = g->pathBbox();
      actions->handleArrowKeys(c.key);
      EXPECT_NEAR(g->pathBbox().minX() - before.minX(), c.movement.x * pixel, 1e-9);
      EXPECT_NEAR(g->pathBbox().minY() - before.minY(), c.movement.y * pixel, 1e-9);
      EXPECT_EQ(undoManager().undoActionName(), "Move Objects");
    }
  }
  EXPECT_EQ(redraws.count, 8);
  for (int step = 0; step < 8; ++step)
    ASSERT_TRUE(undoManager().undo());
  EXPECT_FALSE(undoManager().canUndo()) << "one step per press";
  EXPECT_EQ(g->pathBbox(), platform::Rect(10, 10, 10, 10));
}

TEST_F(GuidelineNudgeCommandsTest, NudgeGuidesGoHalfASecondAfterTheLastPress)
{
  engine.showsGuides = true;
  loop.useManualClock();
  const GraphicPtr g = box(0, {10, 10, 10, 10});
  select({g});
  NotificationCounter redraws(PVRedrawTmpGraphics, static_cast<const PVActiveCanvas*>(canvas));
  actions->handleArrowKeys(0xF703);
  EXPECT_EQ(redraws.count, 1);
  loop.advanceBy(0.4);
  // The first wait would end at 0.5 seconds and this press, at 0.4, moves the end to 0.9: nothing
  // fires at 0.8, and the clearing has come by 1.0.
  actions->handleArrowKeys(0xF703);
  loop.advanceBy(0.4);
  EXPECT_EQ(redraws.count, 2) << "the second press started the wait again";
  loop.advanceBy(0.2);
  EXPECT_EQ(redraws.count, 3) << "the guides were cleared and the tool asked to draw again";
  loop.advanceBy(1);
  EXPECT_EQ(redraws.count, 3);
}

}  // namespace
}  // namespace pellmark::testing
