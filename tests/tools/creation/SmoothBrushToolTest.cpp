// The smooth brush (tool 9) and the stroke sampling all hair brushes share:
// which drag samples it keeps, the dot of a short stroke, the width the
// pressure gives, the spine and pressure curve, live and replayed strokes,
// tablet pressure, the feedback on the window and strokes cut short.

#include "tools/creation/BrushToolFixtures.h"

#include "geometry/VectorFunctions.h"

#include "platform/gui/windows/Application.h"

#include <limits>

namespace pellmark::testing {
namespace {

using platform::Point;

// Draws strokes with the smooth brush and checks both the geometry the tool gathers while it draws
// and the graphic it hands over at the release. Samples reach the tool by three roads: straight
// from the fixture, as mouse or tablet events through the driver, and as recorded events through a
// playback engine. Some tests leave out the release, because the hairs, spine and pressure curve
// are read from the tool during the stroke. The jitter generator and the application's mouse
// coalescing are shared by the whole program, so tests that depend on them set them first.
class SmoothBrushToolTest : public BrushToolTest {
protected:
  void SetUp() override
  {
    BrushToolTest::SetUp();
    useTool(9);
  }
};

// The list is held in a local because begin and end have to come from the same container; two
// calls could return two separate ones.
std::vector<Point> pathPoints(const platform::BezierPath& path)
{
  const auto points = path.elements().allPoints();
  return {points.begin(), points.end()};
}

// A failed size check returns from this helper only, which keeps the loop from reading past the
// shorter list. The calling test carries on.
void expectPointsNear(const std::vector<Point>& actual, const std::vector<Point>& expected)
{
  ASSERT_EQ(actual.size(), expected.size());
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-6) << "point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-6) << "point " << i;
  }
}

// Fewer than three accepted drags give a dot instead of an outline. Its place comes from the
// release, but its size comes from the largest pressure seen on the way, even in a sample that was
// not accepted.
TEST_F(SmoothBrushToolTest, AShortStrokeEndsAsOneDotAtTheReleaseWithTheLargestPressure)
{
  struct Case {
    const char* name;
    std::vector<BrushSample> samples;
    Point centre;
    double radius;  // hw(maxPressure) with W 20, m 0.5: 5 × s + 5
  };
  const Case cases[] = {
      {"a click", {{{100, 400}}, {{100, 400}}}, {100, 400}, 10},
      {"a light click", {{{100, 400}, 0}, {{100, 400}, 0}}, {100, 400}, 7.5},
      {"two accepted drags", {{{100, 400}}, {{130, 400}}, {{160, 400}}, {{175, 410}}}, {175, 410}, 10},
      // Too close to count (1 < 0.2 × 20 × 1), yet its pressure is the largest.
      {"a close sample raises the pressure", {{{100, 400}, 0}, {{101, 400}, 1}, {{101, 400}, 0}}, {101, 400}, 10},
  };
  // The release does not count as a drag: with drags at 130 and 160 it would otherwise be the
  // third and make an outline. The dot lies at the release's (175, 410), not at the last drag.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    stroke(c.samples);
    std::shared_ptr<PVMultiPathBrushGraphic> dot = lastStroke();
    ASSERT_TRUE(dot);
    ASSERT_EQ(dot->pathArray().size(), 1u);
    const platform::Rect box = dot->pathArray()[0].bounds();
    EXPECT_NEAR(box.midX(), c.centre.x, 1e-6);
    EXPECT_NEAR(box.midY(), c.centre.y, 1e-6);
    EXPECT_NEAR(box.width(), 2 * c.radius, 1e-6);
    ASSERT_TRUE(dot->getPath());
    // The tolerance is 0 because a short stroke has no centre line of its own, and the dot itself
    // serves as its spine.
    expectSamePath(*dot->getPath(), dot->pathArray()[0], 0);
    EXPECT_EQ(dot->pressureSpline(), nullptr);
  }
}

TEST_F(SmoothBrushToolTest, SamplingKeepsSpacedSamplesAndDropsATurnBack)
{
  struct Case {
    const char* name;
    std::vector<BrushSample> drags;
    std::int64_t hairPoints;
    std::vector<Point> spine;
  };
  // 175° back from (160, 400): its direction's dot product with the last is
  // below −0.99.
  const Point back{160 + 29 * std::cos(175 * std::numbers::pi / 180), 400 + 29 * std::sin(175 * std::numbers::pi / 180)};
  // With a spacing of 0.2 × 20 = 4 points, the sample at 132 is dropped for lying 2 from the one
  // at 130. The sample called back is 29 away, so distance would let it pass; its direction drops
  // it, as cos 175° ≈ −0.996. The sample at 190 is then judged from (160, 400), as if the turn had
  // not happened.
  const Case cases[] = {
      {"three spaced samples", {{{130, 400}}, {{160, 400}}, {{190, 400}}}, 3, {{100, 400}, {160, 400}, {190, 400}}},
      {"a sample within the spacing", {{{130, 400}}, {{132, 400}}, {{160, 400}}}, 2, {{100, 400}, {160, 400}}},
      {"a turn back", {{{130, 400}}, {{160, 400}}, {back}, {{190, 400}}}, 3, {{100, 400}, {160, 400}, {190, 400}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    press({{100, 400}});
    for (const BrushSample& s : c.drags)
      drag(s);
    // The first accepted sample gets no segment and is never on the spine.
    EXPECT_EQ(hairTool().hairs().front().numPoints(), c.hairPoints);
    expectPointsNear(pathPoints(hairTool().spine()), c.spine);
    // Ends the stroke without a release, so that no graphic is made and the next case starts with
    // a clean press.
    tool()->endTool();
  }
}

TEST_F(SmoothBrushToolTest, ThePressureCurveStartsAtTheFirstAcceptedSampleWithRawPressuresWithinZeroToOne)
{
  // Narrower than usual, so that pressures already mapped to a width would differ clearly from the
  // raw ones expected below.
  brush->setMinBrushWidth(5);
  stroke({{{100, 400}, 1}, {{130, 400}, 0.3}, {{160, 400}, 0.6}, {{200, 400}, 0.9}, {{240, 400}, 1.7}}, false);
  // Each x is the distance run since the first accepted sample: 130 gives 0, 160 gives 30, 200
  // gives 70 and 240 gives 110. The press and its pressure of 1 are not on the curve, and the 1.7
  // is cut to 1.
  expectPointsNear(pathPoints(hairTool().pressureCurve()), {{0, 0.3}, {30, 0.6}, {70, 0.9}, {110, 1}});
  EXPECT_DOUBLE_EQ(hairTool().maxPressure(), 1);
  EXPECT_EQ(hairTool().pressureCurve().elements()[0].kind, platform::PathElement::MoveTo);
}

TEST_F(SmoothBrushToolTest, TheHalfWidthMapsThePressureTwice)
{
  // s = m + (1 − m) × p, and the hair maps s once more: 0.5 × W × m × (2 − m)
  // at p = 0 and 0.5 × W at p = 1.
  const struct {
    double pressure, halfWidth;
  } cases[] = {{0, 0.5 * 20 * 0.5 * 1.5}, {1, 10}};
  // For p = 0 the first mapping gives s = 0.5 and the second 0.5 + 0.5 × 0.5 = 0.75, so the half
  // width is 0.75 × 10 = 7.5. Mapping just once would give 5. At p = 1 both steps give 1, so that
  // case alone could not tell them apart.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.pressure);
    stroke(straight(3, 30, c.pressure), false);
    const PVBrushHair& hair = hairTool().hairs().front();
    ASSERT_EQ(hair.numPoints(), 3);
    // The sides are measured across the middle one of the three points, so their distance is the
    // full width, twice the half width.
    EXPECT_NEAR(distanceBetweenPoints(hair.leftPoints()[1], hair.rightPoints()[1]), 2 * c.halfWidth, 1e-9);
    tool()->endTool();
  }
}

TEST_F(SmoothBrushToolTest, TheThirdAcceptedSampleMakesAnOutlineWithSpineAndPressureCurve)
{
  stroke(straight(3, 30));
  std::shared_ptr<PVMultiPathBrushGraphic> brushStroke = lastStroke();
  ASSERT_TRUE(brushStroke);
  ASSERT_EQ(brushStroke->pathArray().size(), 1u);
  const platform::BezierPath& outline = brushStroke->pathArray()[0];
  // A closed outline is what tells this stroke from the two-drag one, which ends as a dot.
  EXPECT_EQ(outline.elements().back().kind, platform::PathElement::ClosePath);
  // From the press along the right side to the tip at the release, width W.
  EXPECT_NEAR(outline.bounds().minX(), 100, 1e-6);
  EXPECT_NEAR(outline.bounds().maxX(), 190, 1e-6);
  // The fitted curves may swing a little wider than the sides' points.
  EXPECT_NEAR(outline.bounds().height(), 20, 1);
  ASSERT_TRUE(brushStroke->getPath());
  EXPECT_NEAR(brushStroke->getPath()->elements()[0].points[0].x, 100, 1e-6);
  ASSERT_TRUE(brushStroke->pressureSpline());
  // The graphic carries a brush of its own that keeps the settings but not a name.
  EXPECT_EQ(brushStroke->selfBrush()->brushName(), std::nullopt);
  EXPECT_EQ(brushStroke->selfBrush()->maxBrushWidth(), 20);
  EXPECT_EQ(document.undo->undoActionName(), "Smooth Brush");
  EXPECT_EQ(tool()->toolName(), "Smooth Brush Tool");
  EXPECT_TRUE(tool()->isBrushTool());
  EXPECT_TRUE(tool()->isCreationTool());
  EXPECT_FALSE(tool()->allowsConstrainDragChangeMidDrag());
}

TEST_F(SmoothBrushToolTest, ABrushChangedMidStrokeLeavesTheStrokeUnderWayAsItBegan)
{
  stroke(straight(3, 30), false);
  // The brush is changed in two ways: its width is altered in place, then the context gets another
  // brush. The first would show if the stroke kept a pointer to the shared brush, the second if it
  // asked the context again at each drag. The settings therefore have to be taken at the press.
  brush->setMaxBrushWidth(50);
  context().setCurrentBrush(std::make_shared<PVBrush>());
  drag({{250, 400}});
  const PVBrushHair& hair = hairTool().hairs().front();
  EXPECT_NEAR(distanceBetweenPoints(hair.leftPoints().back(), hair.rightPoints().back()), 20, 1e-9);
  release({{250, 400}});
  std::shared_ptr<PVMultiPathBrushGraphic> made = lastStroke();
  ASSERT_TRUE(made);
  EXPECT_EQ(made->selfBrush()->maxBrushWidth(), 20);
}

TEST_F(SmoothBrushToolTest, AStrokeReplaysToTheSameGraphicWithoutPaintingCursorOrStep)
{
  brush->setPositionJitter(0.6);
  brush->setWidthJitter(0.8);
  const std::vector<BrushSample> samples{{{100, 400}, 0.2}, {{140, 420}, 0.5}, {{180, 430}, 0.9},
                                         {{230, 425}, 0.7}, {{280, 400}, 0.4}, {{290, 398}, 0.4}};
  // Both jitters draw from the shared generator, so it gets the same seed before the live stroke
  // and before each replay. The replays match only as long as the tool draws its random numbers in
  // the same order in both modes.
  PVJitterGenerator::shared().seed(21);
  stroke(samples);
  std::shared_ptr<PVMultiPathBrushGraphic> live = lastStroke();
  ASSERT_TRUE(live);
  ASSERT_EQ(live->pathArray().size(), 1u);
  EXPECT_EQ(document.undo->undoActionName(), "Smooth Brush");
  document.undo->undo();
  EXPECT_TRUE(created().empty());
  document.undo->redo();
  ASSERT_EQ(created().size(), 1u);
  // Redo brings back the very same graphic object, not a new one built from the samples.
  EXPECT_EQ(created()[0], live);

  // Owner and engine point to each other, so the second link is set once both exist. The owner is
  // declared first and therefore outlives the engine.
  BrushPlaybackOwner owner;
  PVPlaybackToolEngine playback(&owner, true, false);
  owner.engine = &playback;
  playback.setToolContext(&context());
  playback.setTool(9);
  playback.setPlaybackEvents(playbackEventsFor(samples));
  auto replay = [&] {
    PVJitterGenerator::shared().seed(21);
    playback.playback();
    return std::dynamic_pointer_cast<PVMultiPathBrushGraphic>(owner.accepted.back());
  };
  const QImage before = screen();
  std::shared_ptr<PVMultiPathBrushGraphic> first = replay();
  ASSERT_TRUE(first);
  EXPECT_EQ(differingPixels(before, screen()), 0);
  EXPECT_FALSE(owner.cursorPushedAtCommit);
  // The replayed stroke goes to the owner's accepted list, so the document still holds just the
  // live one and its undo history gains no step.
  EXPECT_EQ(created().size(), 1u);
  EXPECT_EQ(document.undo->undoActionName(), "Smooth Brush");
  EXPECT_TRUE(document.undo->canRedo() == false);
  expectSamePath(first->pathArray()[0], live->pathArray()[0]);
  expectSamePath(*first->getPath(), *live->getPath());
  ASSERT_TRUE(first->pressureSpline());
  expectSamePath(*first->pressureSpline(), *live->pressureSpline());

  // The events are not set again, which shows that a playback leaves them usable. Two replays are
  // compared by their whole property lists, a wider check than the three paths compared with the
  // live stroke.
  std::shared_ptr<PVMultiPathBrushGraphic> second = replay();
  PVContextInfo info;
  EXPECT_EQ(first->propertyListRepresentation(info), second->propertyListRepresentation(info));
}

TEST_F(SmoothBrushToolTest, ATabletStrokeKeepsThePensPressuresAndLeavesCoalescingOn)
{
  auto* app = platform::gui::Application::shared();
  ASSERT_TRUE(app);
  // Kept for the end of the test, because the setting belongs to the application and would
  // otherwise carry over into other tests.
  const bool coalescingBefore = app->isMouseCoalescingEnabled();
  // Switched off in both places first, so that finding it on after the press proves the press did
  // it. The same is done again before the release.
  app->setMouseCoalescingEnabled(false);
  engine->setCoalescingMouseEvents(false);
  const std::vector<double> pressures{0.5, 0.3, 0.6, 0.9, 0.8};
  auto at = [&](int i) { return canvas->convertPointToView({100.0 + 40 * i, 400}, nullptr); };
  driver->tabletPress(at(0), pressures[0]);
  EXPECT_TRUE(app->isMouseCoalescingEnabled());
  EXPECT_TRUE(engine->coalescingMouseEvents());
  for (int i = 1; i < 5; ++i)
    driver->tabletMove(at(i), pressures[i]);
  ASSERT_TRUE(tool() && hairTool().strokeUnderway());
  const std::vector<Point> curve = pathPoints(hairTool().pressureCurve());
  // Five events give four points, since the press is not on the curve. That is also why each point
  // is compared with the pressure one place further on.
  ASSERT_EQ(curve.size(), 4u);
  for (std::size_t i = 0; i < curve.size(); ++i)
    EXPECT_NEAR(curve[i].y, pressures[i + 1], 1e-6) << i;
  app->setMouseCoalescingEnabled(false);
  engine->setCoalescingMouseEvents(false);
  driver->tabletRelease(at(4));
  EXPECT_TRUE(app->isMouseCoalescingEnabled());
  EXPECT_TRUE(engine->coalescingMouseEvents());
  ASSERT_TRUE(lastStroke());

  // The same path with the mouse carries pressure 1 throughout.
  driver->press(at(0));
  for (int i = 1; i < 5; ++i)
    driver->drag(at(i));
  for (const Point& p : pathPoints(hairTool().pressureCurve()))
    EXPECT_EQ(p.y, 1);
  driver->release(at(4));
  EXPECT_EQ(created().size(), 2u);
  app->setMouseCoalescingEnabled(coalescingBefore);
}

TEST_F(SmoothBrushToolTest, TheFeedbackPaintsNearTheStrokeAndTheReleaseLeavesTheDesignDrawnAfresh)
{
  const QImage before = screen();
  stroke(straight(6, 30), false);
  const QImage during = screen();
  // Painted about the centre line, and nowhere outside the band the brush
  // covers (its half width is 10) but for a pixel of antialiasing.
  EXPECT_NE(pixelAt(during, {160, 400}), pixelAt(before, {160, 400}));
  // The band is worked out in view points and compared in image pixels, so it is multiplied by the
  // backing scale.
  const double s = window->backingScaleFactor();
  const Point low = canvas->convertPointToView({90, 389}, nullptr);
  const Point high = canvas->convertPointToView({270, 411}, nullptr);
  // View y runs upwards and image rows run downwards, so y is taken from the content height and
  // the higher view point gives the top row. Floor, ceil and the extra pixel widen the band to
  // leave room for antialiasing.
  const QRect band(QPoint(int(std::floor(low.x * s)) - 1, int(std::floor((window->contentHeight() - high.y) * s)) - 1),
                   QPoint(int(std::ceil(high.x * s)) + 1, int(std::ceil((window->contentHeight() - low.y) * s)) + 1));
  // Both images are brought to 32 bits a pixel, because the loop reads their rows as QRgb values.
  const QImage a = before.convertToFormat(QImage::Format_ARGB32);
  const QImage b = during.convertToFormat(QImage::Format_ARGB32);
  int outside = 0;
  for (int y = 0; y < a.height(); ++y) {
    const auto* rowA = reinterpret_cast<const QRgb*>(a.constScanLine(y));
    const auto* rowB = reinterpret_cast<const QRgb*>(b.constScanLine(y));
    for (int x = 0; x < a.width(); ++x)
      if (rowA[x] != rowB[x] && !band.contains(x, y))
        ++outside;
  }
  EXPECT_EQ(outside, 0);
  release({{280, 400}});
  const QImage afterRelease = screen();
  // Grabbing the window before and after a full redraw shows whether the release had already
  // replaced the feedback with the finished stroke.
  canvas->display();
  EXPECT_EQ(differingPixels(afterRelease, screen(), 2), 0);
  EXPECT_NE(pixelAt(afterRelease, {160, 400}), pixelAt(before, {160, 400}));
}

TEST_F(SmoothBrushToolTest, AStrokeCutShortLeavesTheWindowAndTheHistoryAsTheyWere)
{
  const QImage before = screen();
  stroke(straight(5, 30), false);
  // Makes sure there was feedback on the window to remove; otherwise the comparison after the
  // change of tool would prove nothing.
  ASSERT_GT(differingPixels(before, screen()), 0);
  engine->setTool(2);
  EXPECT_EQ(differingPixels(before, screen()), 0);
  EXPECT_TRUE(created().empty());
  EXPECT_FALSE(document.undo->canUndo());
  // A release with no stroke under way does nothing.
  useTool(9);
  // The tool has been selected afresh and has seen no press, so the release has no stroke to
  // finish.
  release({{200, 400}});
  EXPECT_TRUE(created().empty());
}

TEST_F(SmoothBrushToolTest, ABrushOfNoUsableWidthStillGivesFiniteGeometry)
{
  // Zero would be a divisor in a ratio of minimum to maximum width, and NaN or infinity would
  // spread through each point computed from them. The minimum of 10 set below also exceeds the
  // first two values.
  const double widths[] = {0, -4, std::numeric_limits<double>::quiet_NaN(),
                           std::numeric_limits<double>::infinity()};
  for (double width : widths) {
    SCOPED_TRACE(width);
    brush->setMaxBrushWidth(width);
    brush->setMinBrushWidth(10);
    const std::size_t before = created().size();
    // Four drags are enough for an outline, so the bad width goes through the sides and curves and
    // not just through a dot.
    stroke(straight(4, 30));
    ASSERT_EQ(created().size(), before + 1);
    const platform::Rect box = lastStroke()->pathArray()[0].bounds();
    EXPECT_TRUE(std::isfinite(box.width()) && std::isfinite(box.height()));
  }
}

TEST_F(SmoothBrushToolTest, AReplayedSampleThatIsNotFiniteIsSkipped)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  BrushPlaybackOwner owner;
  PVPlaybackToolEngine playback(&owner, true, false);
  owner.engine = &playback;
  playback.setToolContext(&context());
  playback.setTool(9);
  // One bad event has NaN as its position, the other has a good position but NaN as its pressure.
  // What remains is the press, the drags to 130 and 190, and the release at 220.
  std::vector<_playbackEvent> events =
      playbackEventsFor({{{100, 400}}, {{130, 400}}, {{nan, 400}}, {{160, 400}, nan}, {{190, 400}}, {{220, 400}}});
  playback.setPlaybackEvents(events);
  playback.playback();
  ASSERT_EQ(owner.accepted.size(), 1u);
  auto replayed = std::dynamic_pointer_cast<PVMultiPathBrushGraphic>(owner.accepted[0]);
  ASSERT_TRUE(replayed);
  // Two accepted drags: still a dot, at the release.
  EXPECT_NEAR(replayed->pathArray()[0].bounds().midX(), 220, 1e-9);
}

}  // namespace
}  // namespace pellmark::testing
