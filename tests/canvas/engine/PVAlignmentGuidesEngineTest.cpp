// Alignment guides: which boxes the table collects, which lines a moving
// rectangle draws, and the correction it reports.

#include "canvas/CanvasModelFixtures.h"

#include "canvas/engine/PVAlignmentGuidesEngine.h"
#include "canvas/view/PVAlignmentGuidesView.h"

#include "graphics/fixtures/ListFixtures.h"

#include "platform/drawing/PixelBufferContext.h"

#include <algorithm>
#include <cstdint>
#include <functional>
#include <vector>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;
using Kind = PaintLog::Kind;

class GuidesCanvas : public CanvasModel, public PVAlignmentGuidesView {
public:
  PVDesign* currentDesign() const override { return CanvasModel::currentDesign(); }
  Rect bounds() const override { return shown; }
  Rect shownRect() const override { return onScreen; }
  double oneScreenPixel() const override { return pixel; }
  bool alignmentGuides() const override { return guidesOn; }
  void setAlignmentGuides(bool on) override { guidesOn = on; }

  Rect shown{0, 0, 500, 500};
  Rect onScreen{0, 0, 500, 500};
  double pixel = 0.5;
  bool guidesOn = true;
};

PVAlignmentGuideRect guideRectOf(const Rect& r)
{
  return {r.origin, {r.midX(), r.midY()}, {r.maxX(), r.maxY()}};
}

// The pixels of a 400-unit square of the canvas at 2 device pixels a unit
// (one screen pixel is half a unit).
class GuidePixels {
public:
  GuidePixels()
      : pixels_(static_cast<std::size_t>(kSide) * kSide, 0),
        context_(platform::PixelBufferContext::create(reinterpret_cast<std::uint8_t*>(pixels_.data()), kSide, kSide,
                                                      static_cast<std::size_t>(kSide) * 4, 2))
  {
  }
  platform::GraphicsContext& context() { return *context_; }
  const std::vector<std::uint32_t>& pixels()
  {
    context_->flushDrawing();
    return pixels_;
  }
  // Clears the pixels outside `r` (on whole pixels).
  void keepOnly(const Rect& r)
  {
    pixels();
    for (int y = 0; y < kSide; ++y)
      for (int x = 0; x < kSide; ++x) {
        const Point center{(x + 0.5) / 2, (kSide - y - 0.5) / 2};
        if (!(center.x > r.minX() && center.x < r.maxX() && center.y > r.minY() && center.y < r.maxY()))
          pixels_[static_cast<std::size_t>(y) * kSide + static_cast<std::size_t>(x)] = 0;
      }
  }

private:
  static constexpr int kSide = 800;
  std::vector<std::uint32_t> pixels_;
  std::unique_ptr<platform::PixelBufferContext> context_;
};

// Each line as a guide has always been drawn: its own dashed hairline,
// whole, in the order given.
void strokeGuideLines(GuidePixels& into, const std::vector<std::pair<Point, Point>>& lines)
{
  into.context().setStrokeColor(platform::Color::deviceRGB(1, 0, 0, 1));
  for (const auto& [from, to] : lines) {
    platform::BezierPath line;
    line.setLineWidth(0);
    line.setLineDash({3, 1.5}, 0);
    line.moveTo(from);
    line.lineTo(to);
    into.context().strokePath(line);
  }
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
    Point correction{99, 99};
    engine.drawAlignmentGuidesForAlignmentRect(guideRectOf(moving), correction, tolerance);
    return correction;
  }

  FakeListView listView;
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
  EXPECT_EQ(correction, (Point{0, 2}));
  const auto lines = log.of(Kind::Stroke);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0].pathBounds, Rect(125, 150, 195, 0));
  EXPECT_EQ(lines[0].color, platform::Color::deviceRGB(1, 0, 0, 1));
  EXPECT_EQ(lines[0].lineWidth, 0);
  EXPECT_EQ(lines[0].dash, (std::vector<double>{3, 1.5}));  // 6 and 3 screen pixels
}

TEST_F(AlignmentGuidesTest, GuidesDrawTheSamePixelsAsEachLineStrokedWholeInsideTheShownArea)
{
  box(Rect(100, 100, 50, 50));     // top 150 meets the moving bottom 152
  box(Rect(238.3, 300, 10, 10));   // left 238.3 meets the moving right 240
  engine.resetGuideRects();
  const Rect moving(200, 152, 40, 30);  // centre (220, 167)
  const std::vector<std::pair<Point, Point>> lines{{{220, 150}, {125, 150}}, {{238.3, 167}, {238.3, 305}}};
  struct Case {
    const char* name;
    Rect shown;
  };
  // Whole canvas shown; then an area (on whole device pixels) that leaves
  // out the moving centre (the horizontal line enters it part way through
  // a dash period) and the vertical line altogether.
  for (const Case& c : {Case{"all shown", Rect(0, 0, 500, 500)}, Case{"part shown", Rect(100, 100, 105.5, 120)}}) {
    SCOPED_TRACE(c.name);
    canvas.onScreen = c.shown;
    GuidePixels expected;
    strokeGuideLines(expected, lines);
    expected.keepOnly(c.shown);
    GuidePixels drawn;
    drawn.context().clipToRect(c.shown);
    Point correction;
    {
      platform::GraphicsContext::CurrentScope current(drawn.context());
      engine.drawAlignmentGuidesForAlignmentRect(guideRectOf(moving), correction, 2.5);
    }
    EXPECT_EQ(correction, (Point{240 - 238.3, 2}));
    EXPECT_TRUE(drawn.pixels() == expected.pixels());
    EXPECT_TRUE(std::any_of(drawn.pixels().begin(), drawn.pixels().end(), [](std::uint32_t p) { return p != 0; }));
  }
}

TEST_F(AlignmentGuidesTest, GuidesOnTheSameLineRunningTheSameWayArePaintedOnceAsTheLongest)
{
  box(Rect(300, 100, 50, 50));  // tops at 150, right of the moving centre
  box(Rect(400, 100, 30, 50));
  box(Rect(50, 100, 40, 50));   // top at 150, left of it
  engine.resetGuideRects();
  GuidePixels expected;
  strokeGuideLines(expected, {{{220, 150}, {415, 150}}, {{220, 150}, {70, 150}}});
  GuidePixels drawn;
  Point correction;
  {
    platform::GraphicsContext::CurrentScope current(drawn.context());
    engine.drawAlignmentGuidesForAlignmentRect(guideRectOf(Rect(200, 152, 40, 30)), correction, 2.5);
  }
  EXPECT_EQ(correction, (Point{0, 2}));
  // Not darker where the shorter guide lies over the longer.
  EXPECT_TRUE(drawn.pixels() == expected.pixels());
}

TEST_F(AlignmentGuidesTest, GuidesOutsideTheShownAreaAreNotStrokedButStillCorrect)
{
  box(Rect(100, 100, 50, 50));
  engine.resetGuideRects();
  canvas.onScreen = Rect(0, 300, 500, 200);  // above the line at y 150
  PaintLog log;
  EXPECT_EQ(guidesFor(Rect(300, 152, 40, 30), 2.5, log), (Point{0, 2}));
  EXPECT_TRUE(log.of(Kind::Stroke).empty());
}

TEST_F(AlignmentGuidesTest, TheLastMatchPerAxisGivesTheCorrection)
{
  box(Rect(100, 100, 40, 300));  // left 100, centre x 120
  engine.resetGuideRects();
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

TEST_F(AlignmentGuidesTest, OnlyValuesStrictlyWithinTheToleranceMatchAndTheLastRecordInTableOrderCorrects)
{
  // The moving rectangle: bottom 152, top 182, centre (220, 167), left 200,
  // right 240. A hair inside 2.5 matches, 2.5 exactly does not.
  const double hair = 1e-9;
  struct Case {
    const char* name;
    std::vector<Rect> boxes;  // in table order
    Point correction;
    std::size_t guides;
  };
  const std::vector<Case> cases{
      {"a top a hair inside", {Rect(20, 100, 10, 49.5 + hair)}, {0, 152 - (149.5 + hair)}, 1},
      {"a top on the tolerance", {Rect(20, 100, 10, 49.5)}, {0, 0}, 0},
      {"a bottom a hair inside", {Rect(20, 184.5 - hair, 10, 40)}, {0, 182 - (184.5 - hair)}, 1},
      {"a centre on the tolerance", {Rect(20, 159.5, 10, 10)}, {0, 0}, 0},
      {"a right a hair inside", {Rect(100, 20, 97.5 + hair, 10)}, {200 - (197.5 + hair), 0}, 1},
      {"a left on the tolerance", {Rect(242.5, 20, 10, 10)}, {0, 0}, 0},
      // Found in another order than the table's: the table decides.
      {"top match then bottom match", {Rect(20, 100, 10, 50), Rect(20, 183, 10, 40)}, {0, -1}, 2},
      {"bottom match then top match", {Rect(20, 183, 10, 40), Rect(20, 100, 10, 50)}, {0, 2}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::shared_ptr<PVPathGraphic>> added;
    for (const Rect& r : c.boxes)
      added.push_back(box(r));
    engine.resetGuideRects();
    PaintLog log;
    EXPECT_EQ(guidesFor(Rect(200, 152, 40, 30), 2.5, log), c.correction);
    const auto strokes = log.of(Kind::Stroke);
    EXPECT_EQ(strokes.empty() ? 0 : strokes[0].subpathBounds.size(), c.guides);
    for (const auto& graphic : added)
      canvas.design.graphicsLayer(0)->removeGraphic(*graphic);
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
  EXPECT_EQ(guidesFor(Rect(101, 101, 50, 50), 2.5, log), (Point{0, 0}));
  EXPECT_TRUE(log.paints.empty());

  listView.showGuidelines = true;
  engine.resetGuideRects();
  EXPECT_EQ(engine.numAlignmentGuideRects(), 1);
}

TEST_F(AlignmentGuidesTest, AfterEachDesignChangeTheTableHoldsTheBoxesAsTheyAreThen)
{
  auto moved = box(Rect(100, 100, 50, 50));
  box(Rect(300, 300, 20, 20));
  engine.resetGuideRects();
  struct Edit {
    const char* what;
    std::function<void()> change;
    std::vector<Rect> boxes;
  };
  const Edit edits[] = {
      {"moved", [&] { moved->xformMe(platform::AffineTransform::translation(10, 0), kXformMove); },
       {Rect(110, 100, 50, 50), Rect(300, 300, 20, 20)}},
      {"removed", [&] { canvas.design.graphicsLayer(0)->removeGraphic(*moved); }, {Rect(300, 300, 20, 20)}},
      {"put back on top", [&] { canvas.design.graphicsLayer(0)->addGraphic(moved); },
       {Rect(300, 300, 20, 20), Rect(110, 100, 50, 50)}},
  };
  for (const Edit& edit : edits) {
    edit.change();
    canvas.design.graphicsLayer(0)->setBboxDirty();
    engine.resetGuideRects();
    std::vector<Rect> table;
    for (const PVAlignmentGuideRect& r : engine.alignmentGuideRects())
      table.push_back(Rect(r.lowerLeft.x, r.lowerLeft.y, r.upperRight.x - r.lowerLeft.x, r.upperRight.y - r.lowerLeft.y));
    EXPECT_EQ(table, edit.boxes) << edit.what;
    // A guide is drawn against the box where it is now.
    PaintLog log;
    EXPECT_EQ(guidesFor(Rect(edit.boxes.back().minX() + 1, 500, 50, 50), 2.5, log), (Point{1, 0})) << edit.what;
  }
}

TEST_F(AlignmentGuidesTest, NothingIsCollectedWhileTheSwitchIsOffAndFreeingEmptiesTheTable)
{
  box(Rect(100, 100, 50, 50));
  canvas.guidesOn = false;
  engine.resetGuideRects();
  EXPECT_EQ(engine.numAlignmentGuideRects(), 0);
  canvas.guidesOn = true;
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
  EXPECT_EQ(guidesFor(Rect(100, 100, 50, 50), 0, log), (Point{0, 0}));
  EXPECT_TRUE(log.paints.empty());
}

}  // namespace
}  // namespace pellmark::testing
