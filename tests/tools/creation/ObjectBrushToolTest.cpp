// The object brush (tool 24): stamps of the brush's motif along a drag,
// their centres, angles and scales, the click stamp, how many stamps one
// event may place, the stored motif centred on the origin, and the motif's
// own blend modes after a stroke, finished or not.

#include "tools/creation/BrushToolFixtures.h"

#include "tools/creation/PVObjectBrushTool.h"

#include "graphics/brushes/PVObjectBrushGraphic.h"
#include "graphics/display/PVDisplayList.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"

#include <cmath>
#include <numbers>

namespace pellmark::testing {
namespace {

using platform::BezierPath;
using platform::Point;
using platform::Rect;

// Feeds presses, drags and releases to the object brush tool and compares what it lays down with
// figures worked out from one small motif. The fixture puts that motif on a brush and selects the
// tool; each test then adjusts the brush before it draws. A stroke is looked at in two places: in
// the tool while the stroke is under way, and in the graphic the document receives at the release.
// The brush holds the motif graphic itself and not a copy, so a stroke can change it, and one test
// watches for that.
std::shared_ptr<PVPathGraphic> motifBox(const Rect& r)
{
  PVPathGraphic::Attributes a;
  a.path = BezierPath::withRect(r);
  a.isClosed = true;
  a.fillColor = platform::Color::deviceRGB(0, 0.6, 0);
  a.isNonColorway = true;
  return PVPathGraphic::make(a);
}

class ObjectBrushToolTest : public BrushToolTest {
protected:
  void SetUp() override
  {
    BrushToolTest::SetUp();
    brush->setBrushType(PVBrush::kObject);
    brush->setMaxBrushWidth(30);
    // Equal to the maximum, so the stamps scale by 30 / 20 = 1.5 whatever the pressure is.
    brush->setMinBrushWidth(30);
    brush->setMotifSpacing(1);
    brush->setAlignToPath(false);
    // 10 wide and 20 tall: W ÷ h = 1.5, diagonal √500.
    setMotif({motifBox({50, 60, 10, 20})});
    useTool(24);
  }

  // Builds a fresh list on each call, so the motif is replaced and never added to. With no
  // graphics the brush still gets a list, but an empty one. May be called after the tool is
  // selected, because the next stroke works with the new motif.
  void setMotif(const std::vector<std::shared_ptr<PVGraphic>>& graphics)
  {
    auto list = std::make_shared<PVDisplayList>();
    for (const auto& graphic : graphics)
      list->addGraphic(graphic);
    brush->setGraphicsList(list);
  }

  // Gives the live stroke's centres, angles and scales. The cast is to a reference, so it throws
  // std::bad_cast when another tool is current, for example after useTool(9).
  PVObjectBrushTool& objectTool() const { return dynamic_cast<PVObjectBrushTool&>(*tool()); }
  // Null both when nothing was created and when the newest graphic is of another kind, so tests
  // assert on it before they use it.
  std::shared_ptr<PVObjectBrushGraphic> lastObjectStroke() const
  {
    return created().empty() ? nullptr : std::dynamic_pointer_cast<PVObjectBrushGraphic>(created().back());
  }
  // The expected distance between stamps, 0.75 × 22.36 × 1.5 ≈ 25.16 points. It holds just for the
  // motif and width from SetUp; a test that changes either cannot use it.
  static double spacing() { return 0.75 * std::sqrt(500.0) * 1.5; }
};

TEST_F(ObjectBrushToolTest, AnEmptyMotifPaintsAndCreatesNothing)
{
  setMotif({});
  // Long enough to lay several stamps with the usual motif, so an empty result comes from the
  // motif and not from a short drag.
  stroke({{{100, 400}}, {{150, 400}}, {{200, 400}}, {{260, 400}}});
  EXPECT_TRUE(created().empty());
  EXPECT_EQ(document.undo->undoStepCount(), 0u);
}

TEST_F(ObjectBrushToolTest, AClickGivesOneUnturnedStampAsTallAsTheBrushOnASquareSpine)
{
  stroke({{{200, 300}}, {{200, 300}}});
  const auto graphic = lastObjectStroke();
  ASSERT_TRUE(graphic);
  ASSERT_EQ(graphic->numPoints(), 1);
  const std::vector<double>& instances = graphic->instanceTable();
  // One stamp takes four numbers: centre x, centre y, angle and scale. The size therefore has to
  // be 4 × numPoints().
  ASSERT_EQ(instances.size(), 4u);
  EXPECT_NEAR(instances[0], 200, 1e-6);
  EXPECT_NEAR(instances[1], 300, 1e-6);
  EXPECT_EQ(instances[2], 0);
  EXPECT_DOUBLE_EQ(instances[3], 1.5);
  ASSERT_TRUE(graphic->getPath());
  const Rect spine = graphic->getPath()->bounds();
  EXPECT_NEAR(spine.minX(), 185, 1e-6);
  EXPECT_NEAR(spine.minY(), 285, 1e-6);
  // The spine is a square as wide as the brush, 200 ± 15 each way, although the scaled motif is
  // just 15 wide and 30 tall.
  EXPECT_NEAR(spine.width(), 30, 1e-6);
  EXPECT_NEAR(spine.height(), 30, 1e-6);
  EXPECT_EQ(graphic->pressureSpline(), nullptr);
  EXPECT_EQ(document.undo->undoActionName(), "Object Brush");
}

TEST_F(ObjectBrushToolTest, TheStoredMotifIsCentredOnTheOrigin)
{
  stroke({{{200, 300}}, {{200, 300}}});
  const auto graphic = lastObjectStroke();
  ASSERT_TRUE(graphic);
  ASSERT_EQ(graphic->objects().size(), 1u);
  // The brush's motif lies around (55, 70). The copy in the stroke is moved to the origin but
  // keeps its size of 10 by 20, because position and scale belong to the instance table; scaling
  // it here as well would apply the 1.5 twice.
  const Rect box = graphic->objects().front()->bbox();
  EXPECT_NEAR(box.midX(), 0, 1e-6);
  EXPECT_NEAR(box.midY(), 0, 1e-6);
  EXPECT_NEAR(box.width(), 10, 1e-6);
  EXPECT_NEAR(box.height(), 20, 1e-6);
  // The instance's box: the motif 1.5 times over, around the click.
  EXPECT_NEAR(graphic->bbox().midX(), 200, 1e-6);
  EXPECT_NEAR(graphic->bbox().height(), 30, 1e-6);
}

TEST_F(ObjectBrushToolTest, AlongA45DegreeDragEveryStampIsTurnedAlongThePath)
{
  brush->setAlignToPath(true);
  std::vector<BrushSample> samples;
  for (int i = 0; i <= 40; ++i)
    samples.push_back({{100.0 + 5 * i, 200.0 + 5 * i}});
  // The release is held back because the angles are read from the tool while the stroke is still
  // under way.
  stroke(samples, false);
  const std::vector<double>& angles = objectTool().stampAngles();
  // Guards the loop below, which would pass without checking anything if no stamp had been laid.
  ASSERT_GT(angles.size(), 3u);
  for (double angle : angles)
    EXPECT_NEAR(angle, std::numbers::pi / 4, 1e-9);
  release(samples.back());
}

TEST_F(ObjectBrushToolTest, OneEventPlacesAtMostTenStampsAndElevenOnTheFirstStep)
{
  press({{100, 400}});
  drag({{101, 400}});
  EXPECT_TRUE(objectTool().stampCentres().empty()) << "the first drag only sets the direction";
  // The 600 points from the start would take 23 stamps at about 25.16 apart, so the limit of ten
  // decides, plus the one at the start. The last lies on the sample at 700 and not at 100 + 10 ×
  // 25.16 ≈ 352.
  drag({{700, 400}});
  ASSERT_EQ(objectTool().stampCentres().size(), 11u);
  EXPECT_NEAR(objectTool().stampCentres().front().x, 100, 1e-6) << "the extra stamp where the stroke began";
  EXPECT_NEAR(objectTool().stampCentres().back().x, 700, 1e-6);
  // Another 500 points have room for 19 stamps, yet ten are added: 11 + 10 = 21. The release at
  // the same place adds none.
  drag({{1200, 400}});
  EXPECT_EQ(objectTool().stampCentres().size(), 21u) << "the distance beyond is dropped";
  release({{1200, 400}});
  ASSERT_TRUE(lastObjectStroke());
  EXPECT_EQ(lastObjectStroke()->numPoints(), 21);
}

TEST_F(ObjectBrushToolTest, AtFullPressureStampsFollowTheMotifSpacingScaledByTheBrushWidth)
{
  std::vector<BrushSample> samples;
  for (int i = 0; i <= 300; ++i)
    samples.push_back({{100.0 + i, 400}});
  stroke(samples, false);
  const std::vector<Point>& centres = objectTool().stampCentres();
  ASSERT_GT(centres.size(), 5u);
  for (std::size_t i = 1; i < centres.size(); ++i) {
    const double gap = centres[i].x - centres[i - 1].x;
    // Samples come one point apart, so a stamp may lie up to one point beyond the exact spacing,
    // but never short of it.
    EXPECT_GE(gap, spacing() - 1e-9) << "stamp " << i;
    EXPECT_LE(gap, spacing() + 1 + 1e-9) << "stamp " << i;
  }
  for (double scale : objectTool().stampScales())
    EXPECT_DOUBLE_EQ(scale, 1.5);
  release(samples.back());
}

TEST_F(ObjectBrushToolTest, StampsArePaintedAsTheyComeAndAStrokeCutShortLeavesTheWindowAsItWas)
{
  const QImage before = screen();
  press({{100, 400}});
  drag({{101, 400}});
  drag({{300, 400}});
  const QImage during = screen();
  ASSERT_FALSE(objectTool().stampCentres().empty());
  for (const Point& centre : objectTool().stampCentres())
    EXPECT_NE(pixelAt(during, centre), pixelAt(before, centre));
  // Changing the tool in mid-stroke ends it with no release. The stamps already painted must be
  // taken off the window, down to the last pixel.
  useTool(9);
  EXPECT_EQ(differingPixels(before, screen()), 0);
  EXPECT_TRUE(created().empty());

  useTool(24);
  stroke({{{100, 400}}, {{101, 400}}, {{300, 400}}, {{300, 400}}});
  const QImage afterRelease = screen();
  // The window is grabbed before this full redraw, so the comparison shows whether the release
  // alone left the right picture. The pixel check after it rules out that both pictures agree
  // because the stroke is missing.
  canvas->display();
  EXPECT_EQ(differingPixels(afterRelease, screen(), 2), 0) << "the new stroke drawn as the design draws it";
  EXPECT_NE(pixelAt(afterRelease, {300, 400}), pixelAt(before, {300, 400}));
}

TEST_F(ObjectBrushToolTest, TheMotifKeepsItsOwnBlendModesAfterAStrokeFinishedOrCutShort)
{
  const auto motif = motifBox({0, 0, 10, 20});
  motif->setBlendMode(2);
  setMotif({motif});
  context().setBlendMode(5);

  // The live stroke sets the blend mode on the brush's own motif graphic, so the old value of 2
  // has to be put back however the stroke ends. Three endings follow: a release, a second press
  // with no release between, and a change of tool.
  press({{100, 400}});
  drag({{150, 400}});
  EXPECT_EQ(motif->blendMode(), 5) << "the live stamps draw in the context's mode";
  release({{150, 400}});
  EXPECT_EQ(motif->blendMode(), 2);
  ASSERT_TRUE(lastObjectStroke());
  // The stroke stores its motif wrapped in a group, so the mode to check is that of the graphic
  // inside.
  const auto group = std::dynamic_pointer_cast<PVGroupGraphic>(lastObjectStroke()->objects().front());
  ASSERT_TRUE(group);
  EXPECT_EQ(group->graphics().front()->blendMode(), 2) << "and so does the stroke's copy";

  // A release that never came: the next press takes the motif's own
  // modes, not the context's, as the ones to give back.
  press({{100, 400}});
  drag({{150, 400}});
  press({{200, 400}});
  release({{200, 400}});
  EXPECT_EQ(motif->blendMode(), 2);

  press({{100, 400}});
  drag({{150, 400}});
  useTool(9);
  EXPECT_EQ(motif->blendMode(), 2) << "a stroke the tool's end cut short";
}

TEST_F(ObjectBrushToolTest, AMotifWithNoHeightGivesFiniteScalesAsLongAsTheBrushIsWideAlongItsDiagonal)
{
  PVPathGraphic::Attributes a;
  a.path.moveTo({0, 0});
  a.path.lineTo({40, 0});
  a.fillColor = platform::Color::black();
  a.isNonColorway = true;
  auto line = PVPathGraphic::make(a);
  setMotif({line});
  // A line that paints nothing has a box of the smallest extent.
  const Rect motif = brush->graphicsList()->bbox();
  // Confirms that the motif is as flat as the test needs. Brush width over height would give a
  // scale of at least 30 / 0.001 = 30000.
  ASSERT_LE(motif.height(), 0.001);

  std::vector<BrushSample> samples;
  for (int i = 0; i <= 100; ++i)
    samples.push_back({{100.0 + 2 * i, 400}});
  stroke(samples);
  const auto graphic = lastObjectStroke();
  ASSERT_TRUE(graphic);
  EXPECT_GT(graphic->numPoints(), 1);
  const std::vector<double>& instances = graphic->instanceTable();
  for (double value : instances)
    EXPECT_TRUE(std::isfinite(value));
  // The last number of the table is the last stamp's scale. With a motif about 40 long and almost
  // no height, the diagonal is about 40 and the scale about 0.75.
  EXPECT_NEAR(instances.back(), 30 / std::hypot(motif.width(), motif.height()), 1e-6);
  EXPECT_TRUE(std::isfinite(graphic->bbox().width()));
}

}  // namespace
}  // namespace pellmark::testing
