// Alignment guides: which boxes the table collects, which lines a moving
// rectangle draws, and the correction it reports.

#include "CanvasModelFixtures.h"

#include "canvas/PVAlignmentGuidesEngine.h"
#include "canvas/PVAlignmentGuidesView.h"

#include "graphics/fixtures/ListFixtures.h"

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;
using Kind = PaintLog::Kind;

// The canvas the engine asks for its design, its visible area and the size of a screen pixel.
// currentDesign forwards to CanvasModel by name, so hasDesign still decides the answer here.
class GuidesCanvas : public CanvasModel, public PVAlignmentGuidesView {
public:
  PVDesign* currentDesign() const override { return CanvasModel::currentDesign(); }
  Rect bounds() const override { return shown; }
  double oneScreenPixel() const override { return pixel; }
  bool alignmentGuides() const override { return guidesOn; }
  void setAlignmentGuides(bool on) override { guidesOn = on; }

  Rect shown{0, 0, 500, 500};
  double pixel = 0.5;
  bool guidesOn = true;
};

PVAlignmentGuideRect guideRectOf(const Rect& r)
{
  // The low corner, the centre and the high corner: Rect(100, 100, 50, 50) gives (100, 100), (125,
  // 125) and (150, 150).
  return {r.origin, {r.midX(), r.midY()}, {r.maxX(), r.maxY()}};
}

class AlignmentGuidesTest : public ::testing::Test {
protected:
  AlignmentGuidesTest() { engine.setOwningView(&canvas); }

  std::shared_ptr<PVPathGraphic> box(const Rect& r, std::int64_t layer = 0)
  {
    return canvas.add(PVPathGraphic::make(filledRect(r, platform::Color::black())), layer);
  }

  // Draws the guides of `moving` into a log; answers the correction.
  Point guidesFor(const Rect& moving, double tolerance, PaintLog& log)
  {
    platform::GraphicsContext::CurrentScope current(log);
    // Starts at a value no test expects, so a result of (0, 0) shows that the engine wrote it.
    Point correction{99, 99};
    engine.drawAlignmentGuidesForAlignmentRect(guideRectOf(moving), correction, tolerance);
    return correction;
  }

  FakeListView listView;
  // Takes the list view above it, so it must be declared after it.
  ActiveViewScope active{listView};
  GuidesCanvas canvas;
  PVAlignmentGuidesEngine engine;
};

TEST_F(AlignmentGuidesTest, ABottomJustAboveAnotherTopDrawsOneDashedLineAtThatTopBetweenTheCentres)
{
  box(Rect(100, 100, 50, 50));  // top at 150, centre x 125
  engine.resetGuideRects();
  PaintLog log;
  // Bottom 2 above the top; no other edge or centre within 2.5.
  const Point correction = guidesFor(Rect(300, 152, 40, 30), 2.5, log);
  // The moving bottom less the box's top, 152 - 150 = 2; the x axis has no match and stays 0.
  EXPECT_EQ(correction, (Point{0, 2}));
  const auto lines = log.of(Kind::Stroke);
  ASSERT_EQ(lines.size(), 1u);
  // Runs from the box's centre x, 125, to the moving rectangle's centre x, 300 + 20 = 320, hence
  // 195 wide and flat.
  EXPECT_EQ(lines[0].pathBounds, Rect(125, 150, 195, 0));
  EXPECT_EQ(lines[0].color, platform::Color::deviceRGB(1, 0, 0, 1));
  EXPECT_EQ(lines[0].lineWidth, 0);
  EXPECT_EQ(lines[0].dash, (std::vector<double>{3, 1.5}));  // 6 and 3 screen pixels
}

TEST_F(AlignmentGuidesTest, TheLastMatchPerAxisGivesTheCorrection)
{
  box(Rect(100, 100, 40, 300));  // left 100, centre x 120
  engine.resetGuideRects();
  // The box's right edge is at 140. The first case has left 101 and centre 122, so 1 and then 2
  // are found, while its right edge at 143 is 3 away and out of reach. The second has left 98.5,
  // which gives -1.5, and centre 128.5, too far from 120.
  struct Case {
    Rect moving;
    double expectedX;
  };
  // Left edges 1 apart and centres 2 apart: the centre test comes later.
  // Left edges only: the left edge's correction.
  for (const Case& c : {Case{Rect(101, 500, 42, 20), 2}, Case{Rect(98.5, 500, 60, 20), -1.5}}) {
    PaintLog log;
    EXPECT_EQ(guidesFor(c.moving, 2.5, log).x, c.expectedX);
  }
}

TEST_F(AlignmentGuidesTest, HiddenLayersInvisibleGraphicsAndGraphicsOffTheCanvasGiveNoGuides)
{
  canvas.design.addLayer();
  box(Rect(100, 100, 50, 50), 1);
  canvas.design.setLayerAtIndexVisible(1, false);
  box(Rect(100, 100, 50, 50))->setVisible(false);
  box(Rect(900, 100, 50, 50));  // right of the 500-wide canvas
  auto guideline = box(Rect(100, 100, 50, 50));
  guideline->setIsGuideline(true);

  engine.resetGuideRects();
  EXPECT_EQ(engine.numAlignmentGuideRects(), 0);
  PaintLog log;
  // One unit off the boxes at (100, 100), so any of them that had been collected would give a
  // correction and a line.
  EXPECT_EQ(guidesFor(Rect(101, 101, 50, 50), 2.5, log), (Point{0, 0}));
  EXPECT_TRUE(log.paints.empty());

  // The guideline was left out only by this setting of the active view; the table has to be
  // rebuilt before the change counts.
  listView.showGuidelines = true;
  engine.resetGuideRects();
  EXPECT_EQ(engine.numAlignmentGuideRects(), 1);
}

TEST_F(AlignmentGuidesTest, NothingIsCollectedWhileTheSwitchIsOffAndFreeingEmptiesTheTable)
{
  box(Rect(100, 100, 50, 50));
  canvas.guidesOn = false;
  engine.resetGuideRects();
  EXPECT_EQ(engine.numAlignmentGuideRects(), 0);
  canvas.guidesOn = true;
  // Collecting happens in this call, so it is repeated after the switch goes on.
  engine.resetGuideRects();
  EXPECT_EQ(engine.numAlignmentGuideRects(), 1);
  engine.freeGuideRects();
  EXPECT_EQ(engine.numAlignmentGuideRects(), 0);
}

TEST_F(AlignmentGuidesTest, AToleranceOfZeroDrawsNothingEvenForAnExactMatch)
{
  box(Rect(100, 100, 50, 50));
  engine.resetGuideRects();
  PaintLog log;
  // The edges and centres coincide, so the distances are 0, and at a tolerance of 0 even that does
  // not count as a match.
  EXPECT_EQ(guidesFor(Rect(100, 100, 50, 50), 0, log), (Point{0, 0}));
  EXPECT_TRUE(log.paints.empty());
}

}  // namespace
}  // namespace pellmark::testing
