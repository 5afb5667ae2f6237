// The brush applicator the tools install: how many events it replays along
// each subpath, which subpaths it skips, the pressures it reads, the spine
// and pressure curve the strokes keep, the brush made current for the call,
// and that it records, posts and adds nothing.

#include "tools/creation/BrushToolFixtures.h"

#include "tools/PVPlaybackBrushApplicator.h"

#include "geometry/PVBezierUtilities.h"

#include "graphics/display/PVDisplayList.h"

#include <algorithm>
#include <limits>

namespace pellmark::testing {
namespace {

using platform::BezierPath;
using platform::Point;

// An open subpath of two elements. It also serves as a pressure curve, with y as the pressure.
BezierPath line(Point from, Point to)
{
  BezierPath path;
  path.moveTo(from);
  path.lineTo(to);
  return path;
}

class BrushApplicatorTest : public BrushToolTest {
protected:
  void SetUp() override
  {
    BrushToolTest::SetUp();
    // Observed only after the base set-up, so that changes posted while the fixture is built are
    // not counted.
    designChanges = platform::NotificationCenter::defaultCenter().addObserver(
        PVDesignChanged, nullptr, [this](const platform::Notification&) { ++posted; });
  }

  std::vector<std::shared_ptr<PVGraphic>> brushAlong(const BezierPath& path,
                                                     const std::optional<BezierPath>& pressure = std::nullopt)
  {
    return applicator.brushObjectsForPath(path, pressure, brush, context());
  }
  // The engine's events from the latest brushAlong, by reference: read them again after each call.
  const std::vector<_playbackEvent>& replayed() const { return applicator.playbackToolEngine().playbackEvents(); }

  PVPlaybackBrushApplicator applicator;
  platform::ObserverToken designChanges;
  int posted = 0;
};

// The expected counts fit one and a half events for each step, plus one: 300 / 10 is 30 steps, so
// 45 + 1 = 46, and 10 / 1 gives 15 + 1 = 16. For the smooth and shaded brushes here the step is a
// third of the width. A zero width would divide by zero, so a step of 0.001 takes its place: 1000
// steps over a length of 1 give 1501.
TEST_F(BrushApplicatorTest, EventCountsFollowTheBrushStepWithAFloorOfFourAndACap)
{
  struct Case {
    const char* name;
    std::int64_t type;
    double width;
    double length;
    std::int64_t count;
  };
  const Case cases[] = {
      {"smooth, step 10", PVBrush::kSmooth, 30, 300, 46},
      {"multi-hair, step 10", PVBrush::kMultiHair, 30, 300, 46},
      {"shaded, step 1", PVBrush::kShaded, 3, 10, 16},
      {"object without motif: step L / 10", PVBrush::kObject, 30, 300, 16},
      {"a zero width steps by 0.001", PVBrush::kSmooth, 0, 1, 1501},
      {"a hair-thin brush on a long path is capped", PVBrush::kSmooth, 0.01, 10000,
       PVPlaybackBrushApplicator::kMaxEventsPerSubpath},
      {"so is a width that is no number", PVBrush::kSmooth, std::numeric_limits<double>::quiet_NaN(), 10000,
       PVPlaybackBrushApplicator::kMaxEventsPerSubpath},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PVBrush b;
    b.setBrushType(c.type);
    b.setMaxBrushWidth(c.width);
    EXPECT_EQ(PVPlaybackBrushApplicator::calculateNumberOfPoints(c.length, b), c.count);
  }
}

TEST_F(BrushApplicatorTest, ASmoothBrushAlongALineReplaysAStrokeFromEndToEndAndRecordsNothing)
{
  brush->setMaxBrushWidth(30);
  const BezierPath path = line({100, 400}, {400, 400});
  const auto strokes = brushAlong(path);

  // Stops the test here on a wrong count, because the checks below take the first, second and last
  // events for granted.
  ASSERT_EQ(replayed().size(), 46u);
  EXPECT_EQ(replayed().front().eventType, _playbackEvent::MouseDown);
  EXPECT_EQ(replayed().back().eventType, _playbackEvent::MouseUp);
  EXPECT_TRUE(std::all_of(replayed().begin() + 1, replayed().end() - 1,
                          [](const _playbackEvent& e) { return e.eventType == _playbackEvent::MouseDragged; }));
  EXPECT_NEAR(replayed().front().point.x, 100, 1e-9);
  EXPECT_NEAR(replayed().back().point.x, 400, 1e-6);
  // 46 events leave 45 gaps over a length of 300, so the second lies about 6.67 along, at x =
  // 106.67.
  EXPECT_NEAR(replayed()[1].point.x, 100 + 300.0 / 45, 1e-6);
  // Without a curve each event has full pressure, compared exactly because nothing is
  // interpolated.
  EXPECT_TRUE(std::all_of(replayed().begin(), replayed().end(), [](const _playbackEvent& e) { return e.pressure == 1; }));

  ASSERT_EQ(strokes.size(), 1u);
  ASSERT_TRUE(strokes[0]->getPath());
  // No tolerance: the stroke must keep the path it was given as its spine, not one fitted again
  // through the 46 replayed points.
  expectSamePath(*strokes[0]->getPath(), path, 0);
  EXPECT_EQ(strokes[0]->pressureSpline(), nullptr);
  EXPECT_NEAR(strokes[0]->bbox().height(), 30, 1.5) << "painted with the brush given";
  // The strokes come back only as the result: none is handed on as a created graphic, no undo step
  // is recorded, no change is posted and no override cursor stays behind.
  EXPECT_TRUE(created().empty());
  EXPECT_EQ(document.undo->undoStepCount(), 0u);
  EXPECT_EQ(posted, 0);
  EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST_F(BrushApplicatorTest, SubpathsTooShortAreSkippedAndAClosedOneBecomesAnOpenSpine)
{
  BezierPath closed = BezierPath::withRect({100, 100, 50, 50});
  BezierPath mixed = line({10, 10}, {10.0005, 10});
  mixed.appendPath(closed);
  mixed.appendPath(line({300, 300}, {300, 300.0002}));

  const auto strokes = brushAlong(mixed);
  ASSERT_EQ(strokes.size(), 1u);
  ASSERT_TRUE(strokes[0]->getPath());
  // The spine must match the opened square exactly, and the loop then checks that no closing
  // element is left in it.
  expectSamePath(*strokes[0]->getPath(), openPathFromClosedBezierPath(closed), 0);
  for (int i = 0; i < strokes[0]->getPath()->elementCount(); ++i)
    EXPECT_NE(strokes[0]->getPath()->element(i).kind, platform::PathElement::ClosePath);

  BezierPath onlyShort = line({10, 10}, {10.0005, 10});
  // A subpath of no length at all is skipped like the nearly empty one, and a path made only of
  // such subpaths gives an empty result.
  onlyShort.appendPath(line({20, 20}, {20, 20}));
  EXPECT_TRUE(brushAlong(onlyShort).empty());
}

// The curve's x runs from 0 to 100 while the path is 200 long, and the last event still reads the
// curve's end. Its x is therefore a share of the path's length, not a distance along it.
TEST_F(BrushApplicatorTest, PressuresComeFromTheCurveLimitedToOneAndStrokesKeepTheGivenCurve)
{
  struct Case {
    const char* name;
    BezierPath curve;
    double first, last;
  };
  const Case cases[] = {
      {"rising", line({0, 0}, {100, 0.5}), 0, 0.5},
      {"above 1 is limited", line({0, 2}, {100, 3}), 1, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto strokes = brushAlong(line({100, 400}, {300, 400}), c.curve);
    ASSERT_FALSE(replayed().empty());
    EXPECT_NEAR(replayed().front().pressure, c.first, 1e-6);
    EXPECT_NEAR(replayed().back().pressure, c.last, 1e-6);
    EXPECT_TRUE(std::all_of(replayed().begin(), replayed().end(), [](const _playbackEvent& e) { return e.pressure <= 1; }));
    ASSERT_EQ(strokes.size(), 1u);
    ASSERT_TRUE(strokes[0]->pressureSpline());
    // The limit applies to the replayed pressures only: the curve from 2 to 3 is replayed at 1,
    // yet the stroke keeps it with its own values.
    expectSamePath(*strokes[0]->pressureSpline(), c.curve, 0);
  }
}

// One bad point discards the whole curve, although its other point is finite: the replay falls
// back to full pressure and the stroke keeps no curve.
TEST_F(BrushApplicatorTest, ACurveWithPointsThatAreNoNumbersCountsAsNone)
{
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const auto strokes = brushAlong(line({100, 400}, {300, 400}), line({0, nan}, {100, 0.5}));
  EXPECT_TRUE(std::all_of(replayed().begin(), replayed().end(), [](const _playbackEvent& e) { return e.pressure == 1; }));
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_EQ(strokes[0]->pressureSpline(), nullptr);
  // Checks that the bad value has not reached the spine either, where it would spoil bounds and
  // drawing.
  for (const Point& p : strokes[0]->getPath()->elements().allPoints())
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(BrushApplicatorTest, TheGivenBrushIsCurrentOnlyForTheCall)
{
  // The same object must be current again afterwards, so the pointer is kept for the comparison at
  // the end.
  const std::shared_ptr<PVBrush> own = context().currentBrush();
  auto wide = std::make_shared<PVBrush>();
  wide->setBrushType(PVBrush::kSmooth);
  wide->setMaxBrushWidth(60);
  // With both widths at 60 there is one height to expect from the stroke.
  wide->setMinBrushWidth(60);

  const auto strokes = applicator.brushObjectsForPath(line({100, 400}, {300, 400}), std::nullopt, wide, context());
  ASSERT_EQ(strokes.size(), 1u);
  EXPECT_NEAR(strokes[0]->bbox().height(), 60, 3);
  ASSERT_TRUE(strokes[0]->selfBrush());
  // The stroke carries its own brush, so it keeps the width of 60 after the call has put the
  // earlier brush back.
  EXPECT_EQ(strokes[0]->selfBrush()->maxBrushWidth(), 60);
  EXPECT_EQ(context().currentBrush(), own);
}

// The result is empty, not an error. An object brush without motif still has an event count in the
// first test, so a count above zero does not promise a stroke.
TEST_F(BrushApplicatorTest, BrushesThatPaintNothingGiveNone)
{
  struct Case {
    const char* name;
    std::int64_t type;
  };
  const Case cases[] = {
      {"an object brush without motif", PVBrush::kObject},
      {"a type with no tool", 5},
      {"an unknown type", 99},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    brush->setBrushType(c.type);
    EXPECT_TRUE(brushAlong(line({100, 400}, {300, 400})).empty());
  }
  EXPECT_TRUE(created().empty());
  EXPECT_EQ(posted, 0);
}

// At a third of 0.01 for each step, a length of 10000 would ask for about 4.5 million events. The
// cap must hold in the replay itself, not just in the calculation, and the stroke must still come
// out.
TEST_F(BrushApplicatorTest, AHairThinBrushOnALongPathReplaysNoMoreThanTheCap)
{
  brush->setMaxBrushWidth(0.01);
  brush->setMinBrushWidth(0.01);
  const auto strokes = brushAlong(line({0, 400}, {10000, 400}));
  EXPECT_EQ(replayed().size(), static_cast<std::size_t>(PVPlaybackBrushApplicator::kMaxEventsPerSubpath));
  EXPECT_EQ(strokes.size(), 1u);
}

}  // namespace
}  // namespace pellmark::testing
