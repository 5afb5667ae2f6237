// The cut path tool: closed paths opened (and stroked when only filled),
// open paths replaced by their two pieces, brush strokes re-brushed with
// their pressure split at the cut, cuts that change nothing; and a round
// trip through all five path tools and back by undo and redo.

#include "tools/paths/PathToolFixtures.h"

#include "model/PVDamageArea.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/fixtures/BrushStrokeFixtures.h"
#include "graphics/fixtures/GradientFixtures.h"
#include "graphics/paint/PVFillBase.h"

using platform::BezierPath;
using platform::Point;
using namespace pellmark::testing;

namespace {

// Remembers every pressure curve it is handed, in order.
class PressureRecordingApplicator : public FakeBrushApplicator {
public:
  std::vector<std::shared_ptr<PVGraphic>> brushObjectsForPath(const BezierPath& path,
                                                              const std::optional<BezierPath>& spline,
                                                              const std::shared_ptr<PVBrush>& brush,
                                                              PVBrushingContext& brushing) override
  {
    // The curve is copied out of the caller's reference before the call goes on, so the list also
    // covers calls for which the fake then returns nothing.
    splines.push_back(spline);
    return FakeBrushApplicator::brushObjectsForPath(path, spline, brush, brushing);
  }
  // An entry is empty where a call came without a pressure curve, so a test has to check it before
  // reading through it.
  std::vector<std::optional<BezierPath>> splines;
};

std::shared_ptr<PVBrush> smoothBrush()
{
  auto brush = std::make_shared<PVBrush>();
  brush->setBrushType(PVBrush::kSmooth);
  brush->setMaxBrushWidth(8);
  brush->setMinBrushWidth(2);
  return brush;
}

// Three sides are lines; the fourth, from (50, 150) back to (50, 50), is drawn by the closing
// element alone.
const BezierPath kSquare = pathOf({M(50, 50), L(150, 50), L(150, 150), L(50, 150), Z()});
// The same outline started at the cut: the top side is split at x = 100 into the first and the
// last line, the side that the closing element drew becomes a real line to (50, 50), and no
// closing element is left.
const BezierPath kSquareOpenedAtBottomMiddle =
    pathOf({M(100, 50), L(150, 50), L(150, 150), L(50, 150), L(50, 50), L(100, 50)});

}  // namespace

class CutPathToolTest : public PathToolTest {
protected:
  void SetUp() override
  {
    PathToolTest::SetUp();
    useTool(28);
  }
  // Hover and release with no press between them. The release does the cutting, but it needs the
  // hover before it: a further release without a new hover leaves everything as it is.
  void cutAt(Point at)
  {
    hover(at);
    release(at);
  }
  // A closed square filled by `fill` (a colour) or `gradient`, unstroked,
  // `width` wide, selected.
  std::shared_ptr<PVPathGraphic> filledSquare(std::optional<platform::Color> fill,
                                              std::shared_ptr<PVSpecialFill> gradient, double width)
  {
    // No stroke colour is set, so whatever stroke the square has after a cut must have come from
    // the tool. The width is stored all the same, and undo has to bring it back.
    PVPathGraphic::Attributes a;
    a.path = kSquare;
    a.fillColor = fill;
    a.specialFill = std::move(gradient);
    a.isClosed = true;
    a.lineWidth = width;
    auto graphic = PVPathGraphic::make(a);
    design.creationLayer()->addGraphic(graphic);
    selection->addGraphic(graphic);
    return graphic;
  }
};

TEST_F(CutPathToolTest, AClosedStrokedPathOpensAtTheCutWithNothingToRedrawAndUndoClosesIt)
{
  auto square = addPath(kSquare);
  // The pointer is 2 units above the top side, so the cut lands on the side itself, at (100, 50).
  cutAt({100, 48});
  EXPECT_TRUE(sameElements(pathOfGraphic(square), kSquareOpenedAtBottomMiddle));
  EXPECT_FALSE(square->isClosed());
  EXPECT_TRUE(square->strokeColor());
  EXPECT_EQ(lastStepName(), "Cut Path");
  ASSERT_EQ(heard.size(), 1u);
  ASSERT_TRUE(designChangeDamageArea(heard[0]));
  // The opened path runs over the same four sides with the same stroke, so the announced change
  // carries a damage area that holds no rectangles.
  EXPECT_EQ(designChangeDamageArea(heard[0])->numRects(), 0);
  EXPECT_EQ(pauses, (std::vector<double>{0.5}));
  EXPECT_GT(inkNear(overlay(), {150, 150}), 0);

  document.undo->undo();
  // Compared element by element without a tolerance: undo has to put back the stored path, not one
  // worked out again from the open one.
  EXPECT_EQ(pathOfGraphic(square).elements(), kSquare.elements());
  EXPECT_TRUE(square->isClosed());
}

TEST_F(CutPathToolTest, AFilledUnstrokedPathIsStrokedInItsFillAndUndoGivesBackFillClosingAndWidth)
{
  // Differs from the 2.5 the square is made with, so the width after the cut shows its source: 3
  // comes from the context, 2.5 from the graphic.
  context().setMaxLineWidth(3);
  const platform::Color orange = platform::Color::deviceRGB(1, 0.5, 0);
  struct Row {
    const char* fill;
    std::optional<platform::Color> colour;
    std::shared_ptr<PVSpecialFill> gradient;
    platform::Color stroke;
  };
  // A flat fill hands its own colour to the stroke. A gradient has no single colour to hand over,
  // so its row expects black.
  for (const Row& row : {Row{"flat", orange, nullptr, orange},
                         Row{"gradient", std::nullopt, gradientWithStops({{0, 0, rgb(1, 0, 0)}, {1, 1, rgb(0, 0, 1)}}),
                             platform::Color::black()}}) {
    SCOPED_TRACE(row.fill);
    // The square of the previous row lies in the same place; left selected, it would be under the
    // pointer for this row's cut as well.
    selection->clearList();
    auto square = filledSquare(row.colour, row.gradient, 2.5);
    const std::uint64_t fillType = square->fillType();
    // Were the type 0 already here, the check for 0 after the cut would prove nothing.
    ASSERT_NE(fillType, 0u);
    cutAt({100, 48});

    // Run after the cut and again after the redo. A failed ASSERT leaves only this lambda, before
    // the missing stroke colour is read, and the test itself goes on.
    auto expectCut = [&] {
      EXPECT_TRUE(sameElements(pathOfGraphic(square), kSquareOpenedAtBottomMiddle));
      EXPECT_FALSE(square->isClosed());
      EXPECT_EQ(square->fillType(), 0u);
      ASSERT_TRUE(square->strokeColor());
      const auto stroke = square->strokeColor()->toRGBA();
      const auto want = row.stroke.toRGBA();
      EXPECT_NEAR(stroke.red, want.red, 1e-3);
      EXPECT_NEAR(stroke.green, want.green, 1e-3);
      EXPECT_NEAR(stroke.blue, want.blue, 1e-3);
      EXPECT_NEAR(stroke.alpha, 1, 1e-3);
      EXPECT_EQ(square->maxLineWidth(), 3);
    };
    expectCut();
    // Kept so that the redo can be held to exactly these elements, while the checks above compare
    // with a tolerance.
    const BezierPath cut = pathOfGraphic(square);

    document.undo->undo();
    EXPECT_EQ(pathOfGraphic(square).elements(), kSquare.elements());
    EXPECT_TRUE(square->isClosed());
    EXPECT_EQ(square->fillType(), fillType);
    EXPECT_EQ(square->specialFill() != nullptr, row.gradient != nullptr);
    EXPECT_EQ(square->fillColor().has_value(), row.colour.has_value());
    EXPECT_FALSE(square->strokeColor());
    // The width it had, not none.
    EXPECT_EQ(square->maxLineWidth(), 2.5);

    document.undo->redo();
    expectCut();
    EXPECT_EQ(pathOfGraphic(square).elements(), cut.elements());
  }
}

TEST_F(CutPathToolTest, AnOpenPathGivesWayToItsTwoPiecesFirstAboveSecondBothSelected)
{
  // This path and the one added last are unselected and lie about 250 units from the cut. They fix
  // the stacking place: the pieces must take the line's position between them, not the top of the
  // layer.
  auto below = addPath(pathOf({M(20, 300), L(60, 300)}), false);
  auto line = addPath(pathOf({M(50, 50), L(150, 50), L(250, 50)}));
  auto above = addPath(pathOf({M(20, 320), L(60, 320)}), false);
  cutAt({100, 52});

  // A reference, so the sizes and entries read below follow the undo and the redo without being
  // fetched again.
  const auto& layer = created();
  ASSERT_EQ(layer.size(), 4u);
  EXPECT_EQ(layer[0], below);
  EXPECT_EQ(layer[3], above);
  // The layer is listed from the bottom up, so the second piece comes at index 1 and the first
  // piece above it at index 2. Both pointers are held to be compared after the redo.
  const auto second = layer[1];
  const auto first = layer[2];
  EXPECT_TRUE(sameElements(pathOfGraphic(first), pathOf({M(50, 50), L(100, 50)})));
  EXPECT_TRUE(sameElements(pathOfGraphic(second), pathOf({M(100, 50), L(150, 50), L(250, 50)})));
  EXPECT_TRUE(first->strokeColor());
  EXPECT_EQ(first->maxLineWidth(), line->maxLineWidth());
  EXPECT_TRUE(selection->hasGraphic(*first));
  EXPECT_TRUE(selection->hasGraphic(*second));
  EXPECT_FALSE(selection->hasGraphic(*line));
  // Taking out the line, adding two pieces and changing the selection make one step, so a single
  // undo reverses the whole cut.
  ASSERT_EQ(steps(), 1u);

  document.undo->undo();
  ASSERT_EQ(layer.size(), 3u);
  EXPECT_EQ(layer[1], line);
  EXPECT_TRUE(selection->hasGraphic(*line));
  EXPECT_EQ(selection->count(), 1);
  document.undo->redo();
  ASSERT_EQ(layer.size(), 4u);
  // Redo brings back the same two graphics instead of cutting the line again into new ones.
  EXPECT_EQ(layer[1], second);
  EXPECT_EQ(layer[2], first);
  EXPECT_EQ(selection->count(), 2);
}

TEST_F(CutPathToolTest, APointerNearAVertexCutsExactlyThere)
{
  addPath(pathOf({M(50, 50), L(150, 50), L(250, 50)}));
  // About 3.6 units from the vertex. The nearest point on the path would be (152, 50), which would
  // leave a stub 2 units long at the end of the first piece; cutting at (150, 50) leaves no stub,
  // so the comparison below needs no tolerance.
  cutAt({152, 53});
  const auto& layer = created();
  ASSERT_EQ(layer.size(), 2u);
  EXPECT_EQ(pathOfGraphic(layer[1]).elements(), pathOf({M(50, 50), L(150, 50)}).elements());
  EXPECT_EQ(pathOfGraphic(layer[0]).elements(), pathOf({M(150, 50), L(250, 50)}).elements());
}

TEST_F(CutPathToolTest, BrushStrokePiecesShareThePressureAtTheCut)
{
  auto applicator = std::make_shared<PressureRecordingApplicator>();
  // The applicator is shared by the whole program, so it has to be taken out again before the test
  // ends.
  PVBrushApplicator::setSharedBrushApplicator(applicator);
  // Pressure 0.2 at the start rising to 1 at the end, over the 200 units of
  // the stroke.
  const BezierPath pressure = pathOf({M(0, 0.2), L(200, 1)});
  const BezierPath spine = pathOf({M(100, 100), L(300, 100)});
  auto stroke = PVMultiPathBrushGraphic::make({BezierPath::withRect({100, 96, 200, 8})}, spine, pressure,
                                              platform::Color::deviceRGB(0, 0.5, 0), 0, 1, PVShadingRule::kConstant,
                                              smoothBrush(), true);
  design.creationLayer()->addGraphic(stroke);
  selection->addGraphic(stroke);
  cutAt({150, 102});
  // Reset ahead of the ASSERTs, since a failing one returns at once and would leave this
  // applicator installed for later tests.
  PVBrushApplicator::setSharedBrushApplicator(nullptr);

  ASSERT_EQ(applicator->splines.size(), 2u);
  ASSERT_TRUE(applicator->splines[0] && applicator->splines[1]);
  // A quarter of the way: pressure 0.4 at x = 50; the second piece starts
  // again at x = 0.
  EXPECT_TRUE(sameElements(*applicator->splines[0], pathOf({M(0, 0.2), L(50, 0.4)}), 1e-9));
  // The stretch from x = 50 to 200 is shifted back by 50 and so runs from 0 to 150. Its first
  // pressure, 0.2 + 0.25 * 0.8 = 0.4, repeats the last one of the first piece, so the two strokes
  // meet with equal pressure.
  EXPECT_TRUE(sameElements(*applicator->splines[1], pathOf({M(0, 0.4), L(150, 1)}), 1e-9));
  const auto& layer = created();
  ASSERT_EQ(layer.size(), 2u);
  EXPECT_TRUE(sameElements(pathOfGraphic(layer[1]), pathOf({M(100, 100), L(150, 100)})));
  EXPECT_TRUE(sameElements(pathOfGraphic(layer[0]), pathOf({M(150, 100), L(300, 100)})));
  ASSERT_EQ(heard.size(), 1u);
  // Unlike a closed path that is merely opened, the brushed pieces replace the old outline, so
  // here there is something to redraw.
  EXPECT_GT(designChangeDamageArea(heard[0])->numRects(), 0);
}

TEST_F(CutPathToolTest, CutsThatFindNothingOrWouldLeaveAPieceWithoutASegmentRecordNothing)
{
  auto line = addPath(pathOf({M(50, 50), L(150, 50)}));
  // Nothing under the pointer: no step and no pause.
  cutAt({100, 120});
  EXPECT_TRUE(pauses.empty());
  // At an end of the open path: marked and paused, but nothing recorded
  // and no change announced.
  cutAt({151, 51});
  // The pause tells this case from the miss above: the pointer did find the path, but a cut at
  // (150, 50) would leave the second piece with a move and no segment.
  EXPECT_EQ(pauses.size(), 1u);
  EXPECT_EQ(created().size(), 1u);
  EXPECT_EQ(steps(), 0u);
  EXPECT_TRUE(heard.empty());

  // A brush stroke that cannot be brushed again: the same.
  InstalledApplicator applicator;
  // Both pieces come back from the applicator empty, so there is nothing to put in the stroke's
  // place and the stroke has to stay.
  applicator.fake->paintsNothing = true;
  selection->clearList();
  auto stroke = PVMultiPathBrushGraphic::make(
      {BezierPath::withRect({100, 196, 200, 8})}, pathOf({M(100, 200), L(300, 200)}), std::nullopt,
      platform::Color::deviceRGB(0, 0.5, 0), 0, 1, PVShadingRule::kConstant, smoothBrush(), true);
  design.creationLayer()->addGraphic(stroke);
  selection->addGraphic(stroke);
  cutAt({200, 201});
  // One call for each piece; both are tried before the cut is given up.
  EXPECT_EQ(applicator.fake->calls, 2);
  EXPECT_EQ(pauses.size(), 2u);
  EXPECT_EQ(steps(), 0u);
  EXPECT_TRUE(heard.empty());
  // The line and the uncut stroke, with no pieces added.
  EXPECT_EQ(created().size(), 2u);
}

TEST_F(CutPathToolTest, ASecondReleaseRightAfterACutDoesNothing)
{
  addPath(pathOf({M(50, 50), L(150, 50), L(250, 50)}));
  cutAt({100, 52});
  // No hover comes between the cut and this release, so the pieces now lying under the same point
  // must not be cut in their turn.
  release({100, 52});
  EXPECT_EQ(steps(), 1u);
  EXPECT_EQ(created().size(), 2u);
  EXPECT_EQ(pauses.size(), 1u);
}

TEST_F(CutPathToolTest, AHoveredPathLockedOrDeselectedBeforeTheReleaseIsNotCut)
{
  auto line = addPath(pathOf({M(50, 50), L(150, 50), L(250, 50)}));
  hover({100, 52});
  // The hover has already found the line, so the lock can be noticed only at the release.
  line->setLocked(true);
  release({100, 52});
  // Unlocked again so that the second half tests the lost selection by itself.
  line->setLocked(false);
  hover({100, 52});
  selection->clearList();
  release({100, 52});
  EXPECT_EQ(created().size(), 1u);
  EXPECT_EQ(steps(), 0u);
  EXPECT_TRUE(pauses.empty());
}

TEST_F(CutPathToolTest, ADragMovesTheMarkAndTheReleaseCutsWhereItEnds)
{
  auto line = addPath(pathOf({M(50, 50), L(250, 50)}));
  press({60, 52});
  drag({100, 53});
  drag({200, 51});
  // Both points lie on the path, so the overlay may have ink at either one. Comparing the two
  // amounts picks out the mark, which must have left (100, 50) for (200, 50).
  EXPECT_GT(inkNear(overlay(), {200, 50}, 3), inkNear(overlay(), {100, 50}, 3));
  release({200, 51});
  ASSERT_EQ(created().size(), 2u);
  EXPECT_TRUE(sameElements(pathOfGraphic(created()[1]), pathOf({M(50, 50), L(200, 50)})));
}

// --- Five tools, one path ----------------------------------------------------------------------

TEST_F(PathToolTest, EditsByAllFivePathToolsUndoToTheOriginalElementsAndRedoToTheFinalOnes)
{
  // Four curves around (200, 100) with a radius of about 100. The last one ends on the start, so
  // the closing element adds no visible side.
  const BezierPath original =
      pathOf({M(100, 100), C({100, 155}, {145, 200}, {200, 200}), C({255, 200}, {300, 155}, {300, 100}),
              C({300, 45}, {255, 0}, {200, 0}), C({145, 0}, {100, 45}, {100, 100}), Z()});
  auto path = addPath(original);
  // Reads the top graphic of the layer afresh on every call, so each stage works on the result of
  // the edits before it.
  const auto current = [&] { return pathOfGraphic(created().back()); };

  // Add a point by a drag at the middle of the first curve.
  useTool(30);
  const auto first = original.element(1);
  // The point of the curve at t = 0.5, where the weights are 1, 3, 3 and 1 eighths: here (1035 /
  // 8, 1365 / 8) = (129.375, 170.625). The 100s are the start point of the path.
  const Point mid{(100 + 3 * first.points[0].x + 3 * first.points[1].x + first.points[2].x) / 8,
                  (100 + 3 * first.points[0].y + 3 * first.points[1].y + first.points[2].y) / 8};
  hover(mid);
  press(mid);
  drag({mid.x - 10, mid.y + 5});
  drag({mid.x - 20, mid.y + 10});
  release({mid.x - 20, mid.y + 10});
  ASSERT_EQ(steps(), 1u);

  // Bend the curve between (300, 100) and (200, 0) at its middle.
  useTool(29);
  const BezierPath afterAdd = current();
  int third = -1;
  // Found by its end point (200, 0) and not by index, since the added point has shifted the
  // elements that follow it.
  for (int i = 1; i < afterAdd.elementCount(); ++i)
    if (afterAdd.element(i).kind == platform::PathElement::CurveTo && afterAdd.element(i).points[2] == Point{200, 0})
      third = i;
  ASSERT_GT(third, 0);
  const auto bent = afterAdd.element(third);
  const Point start = afterAdd.element(third - 1).points[2];
  const Point middle{(start.x + 3 * bent.points[0].x + 3 * bent.points[1].x + bent.points[2].x) / 8,
                     (start.y + 3 * bent.points[0].y + 3 * bent.points[1].y + bent.points[2].y) / 8};
  dragGesture(middle, {middle.x + 15, middle.y - 10});
  ASSERT_EQ(steps(), 2u);

  // Delete the vertex at (200, 200).
  useTool(32);
  click({200, 200});
  ASSERT_EQ(steps(), 3u);

  // Make a corner at (300, 100).
  useTool(33);
  click({300, 100});
  ASSERT_EQ(steps(), 4u);

  // Cut it open on the last curve, near (100, 100) but on no vertex.
  useTool(28);
  const BezierPath beforeCut = current();
  // The closing element is last, so the curve before it is at count - 2, and the end point of the
  // element at count - 3 is where that curve starts.
  const auto last = beforeCut.element(beforeCut.elementCount() - 2);
  const Point lastStart = beforeCut.element(beforeCut.elementCount() - 3).points[2];
  const Point onLast{(lastStart.x + 3 * last.points[0].x + 3 * last.points[1].x + last.points[2].x) / 8,
                     (lastStart.y + 3 * last.points[0].y + 3 * last.points[1].y + last.points[2].y) / 8};
  hover(onLast);
  release(onLast);
  ASSERT_EQ(steps(), 5u);
  const BezierPath final = current();
  // The path was closed, so the cut changed this same graphic in place, and the pointer from the
  // start of the test still serves.
  EXPECT_FALSE(path->isClosed());
  EXPECT_NE(final.elements(), original.elements());

  // Each call must report success, which shows that the five edits left five separate steps.
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(document.undo->undo());
  EXPECT_EQ(current().elements(), original.elements());
  EXPECT_TRUE(path->isClosed());
  for (int i = 0; i < 5; ++i)
    ASSERT_TRUE(document.undo->redo());
  EXPECT_EQ(current().elements(), final.elements());
  EXPECT_FALSE(path->isClosed());
}
