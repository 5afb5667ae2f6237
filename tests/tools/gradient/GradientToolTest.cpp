// The gradient tool through the tool engine on a shown canvas: what it
// edits when chosen, what presses and drags on its handles do, how its
// steps undo, what the option panel and colour drops change, and what the
// window shows after it.

#include "tools/gradient/GradientToolFixtures.h"

#include "support/ColorFixtures.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;

void expectNear(Point got, Point expected, double tolerance = 1e-9)
{
  EXPECT_NEAR(got.x, expected.x, tolerance);
  EXPECT_NEAR(got.y, expected.y, tolerance);
}

// The values stay in the order in which the gradient holds its stops, so comparing the whole
// vector also checks that order.
std::vector<double> tValues(const PVGradientFill& fill)
{
  std::vector<double> ts;
  for (const auto& stop : fill.gradientColors())
    ts.push_back(stop->tValue());
  return ts;
}

// --- Choosing the tool ---------------------------------------------------------------------------

TEST_F(GradientToolTest, ChoosingTheToolLoadsTheFirstSelectedGradientAndGivesItToTheOthersInOneStep)
{
  // Path a is selected first, so its gradient is the one loaded, with its end still at (100, 0)
  // and not refitted to the paths. Path b has a gradient of its own and c a flat colour; both are
  // replaced.
  const auto first = blackToWhite({0, 0}, {100, 0});
  const auto second = blackToWhite({0, 0}, {0, 100}, {{0.5, colour(1, 0, 0)}});
  auto a = addRect({20, 20, 100, 60}, first);
  auto b = addRect({140, 20, 100, 60}, second);
  auto c = addRect({260, 20, 100, 60}, nullptr, colour(0, 0, 1));
  // Counted after the paths are in place, so the difference below is what choosing the tool
  // records.
  const std::size_t steps = history().undoStepCount();

  chooseTool(34);
  ASSERT_NE(tool(), nullptr);
  EXPECT_EQ(tool()->workingList().size(), 3u);
  EXPECT_TRUE(gradient().hasSameValuesAs(*first));
  EXPECT_EQ(gradient().endPoint(), Point(100, 0));
  for (const auto& graphic : {b, c}) {
    ASSERT_NE(gradientOf(*graphic), nullptr);
    EXPECT_TRUE(gradientOf(*graphic)->hasSameValuesAs(*first));
  }
  EXPECT_EQ(history().undoStepCount(), steps + 1);
  EXPECT_EQ(history().undoActionName(), "Set Gradient Fill");
  EXPECT_EQ(changeCount(), 1);

  // One undo gives each path back its own kind of fill, a gradient for b and a flat colour for c,
  // and also takes back the choice of the tool: type 10 is current again.
  ASSERT_TRUE(undo());
  EXPECT_TRUE(gradientOf(*b)->hasSameValuesAs(*second));
  EXPECT_EQ(c->specialFill(), nullptr);
  EXPECT_EQ(c->fillColor(), colour(0, 0, 1));
  EXPECT_TRUE(gradientOf(*a)->hasSameValuesAs(*first)) << "the chosen path kept its own";
  EXPECT_EQ(engine->currentTool()->toolType(), 10u);
}

// A step is recorded only when some other path has to take the gradient. The change count is
// compared with 0 in each case, not with a baseline, so a change made by an earlier case would
// show up in a later one.
TEST_F(GradientToolTest, ChoosingTheToolWhenNothingTakesTheGradientRecordsNothing)
{
  struct Case {
    const char* name;
    std::function<void(GradientToolTest&)> select;
  };
  const Case cases[] = {
      {"nothing selected", [](GradientToolTest&) {}},
      {"only a locked path",
       [](GradientToolTest& t) { t.addRect({20, 20, 50, 50}, nullptr, t.colour(1, 0, 0))->setLocked(true); }},
      {"only the chosen gradient path",
       [](GradientToolTest& t) { t.addRect({20, 20, 50, 50}, t.blackToWhite({20, 20}, {70, 20})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.select(*this);
    const std::size_t steps = history().undoStepCount();
    chooseTool(34);
    EXPECT_EQ(history().undoStepCount(), steps);
    EXPECT_EQ(changeCount(), 0);
    // With no working graphics the tool still holds a gradient that the panel can edit, so the
    // type change must show in it while the history stays as it was.
    if (tool()->workingList().empty()) {
      // Edits of the invisible gradient are no change of the document.
      postFromPanel(PVGradientTypeChanged, {{PVGradientTypeNumberKey, std::int64_t{1}}});
      EXPECT_TRUE(gradient().isRadial());
      EXPECT_EQ(history().undoStepCount(), steps);
      EXPECT_EQ(changeCount(), 0);
    }
    // Leaving the tool and clearing the selection makes the next case start the tool afresh on its
    // own path alone; the paths themselves stay in the document.
    chooseTool(10);
    selection().clearList();
  }
}

// The context's gradient gives the colours, the requested angle the direction and the selection
// the extent. The two paths together cover x 100 to 300 and y 100 to 250, so at angle 0 the line
// runs from side to side at the middle height, (100 + 250) / 2 = 175.
TEST_F(GradientToolTest, WithoutAGradientPathTheContextsGradientIsFittedToTheSelection)
{
  context().setGradientFill(blackToWhite({0, 0}, {0, 72}, {{0.5, colour(0, 1, 0)}}));
  context().setRequestedGradientAngle(0);
  auto a = addRect({100, 100, 200, 50}, nullptr, colour(1, 0, 0));
  auto b = addRect({100, 200, 100, 50}, nullptr, colour(1, 0, 0));
  chooseTool(34);
  EXPECT_EQ(gradient().gradientColors().size(), 3u);
  expectNear(gradient().startPoint(), {100, 175});
  expectNear(gradient().endPoint(), {300, 175});
  EXPECT_EQ(context().gradientToolGradientFill(), tool()->gradientFill()) << "the panel reads it there";
  for (const auto& graphic : {a, b})
    ASSERT_NE(gradientOf(*graphic), nullptr);
}

// --- Presses on a 500-px line at 100 % -----------------------------------------------------------

class GradientLineTest : public GradientToolTest {
public:
  // The path has to be selected before the tool is chosen, because the tool takes its working list
  // and its gradient at that moment. The line runs from x 50 to 550 at y 200, so a point's t is (x
  // - 50) / 500 in the tests built on this class.
  void SetUp() override
  {
    GradientToolTest::SetUp();
    path = addRect({40, 150, 520, 100}, blackToWhite({50, 200}, {550, 200}, middleStops()));
    chooseTool(34);
    ASSERT_NE(tool(), nullptr);
  }
  // A hook for derived fixtures. It is called from SetUp, when the object is complete and the
  // document exists, so an override is reached and may make colours in the document's space.
  virtual std::vector<std::pair<double, platform::Color>> middleStops() const { return {}; }
  // The one working graphic. Its fill, read with gradientOf, and the tool's own gradient, read
  // with gradient(), are checked separately, as an edit has to reach both.
  std::shared_ptr<PVPathGraphic> path;
};

// x 65 projects to 0.03 and is raised to 0.05, x 570 to 1.04 and is lowered to 0.95, which keeps a
// new stop off the two end stops. Each added stop is undone, so each case begins with black and
// white alone.
TEST_F(GradientLineTest, AClickNearTheLineAddsAStopAtItsClampedTAndNearTheStartGrabsTheStart)
{
  struct Case {
    const char* name;
    Point at;
    std::optional<double> added;
  };
  const Case cases[] = {
      {"15 px from the start", {65, 200}, 0.05},
      {"20 px beside the line", {300, 220}, std::nullopt},
      {"20 px beyond the end", {570, 200}, 0.95},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::size_t before = gradient().gradientColors().size();
    click(c.at);
    ASSERT_EQ(gradient().gradientColors().size(), before + (c.added ? 1 : 0));
    if (c.added) {
      const std::vector<double> ts = tValues(gradient());
      EXPECT_NE(std::find_if(ts.begin(), ts.end(), [&](double t) { return std::abs(t - *c.added) < 1e-12; }),
                ts.end());
      EXPECT_EQ(history().undoActionName(), "New Gradient Fill Color");
      EXPECT_EQ(gradientOf(*path)->gradientColors().size(), before + 1) << "the graphic takes it";
      // The new stop's grey is interpolated between black and white.
      const auto& stop = *std::find_if(gradient().gradientColors().begin(), gradient().gradientColors().end(),
                                       [&](const auto& s) { return std::abs(s->tValue() - *c.added) < 1e-12; });
      // Black at 0 and white at 1 make each channel equal to t, so the red of a stop at 0.05 is
      // 0.05.
      EXPECT_NEAR(stop->nsColor().toRGBA().red, *c.added, 1e-6);
      ASSERT_TRUE(undo());
    }
  }
  // 5 px from the start the handle is tested before the line, so the press begins a drag and adds
  // no stop.
  down({55, 200});
  EXPECT_EQ(tool()->toolState(), PVGradientTool::DraggingStart);
  up({55, 200});
}

// Two stops at one t leave a band of no width, where a share worked out from t would divide by
// zero. The mean of the two colours stands in for it.
TEST_F(GradientLineTest, ANewStopBetweenTwoStopsAtOneTTakesTheirMean)
{
  gradient().addGradientColor(std::make_shared<PVGradientColor>(colour(1, 0, 0), 0.5, 0.5, true));
  gradient().addGradientColor(std::make_shared<PVGradientColor>(colour(0, 0, 1), 0.5, 0.5, true));
  gradient().setTValue(0.5, *gradient().gradientColors().front());
  // Stops: black, red and blue at 0.5, white at 1; a stop at 0.3 falls
  // between the first two, which both sit at 0.5.
  std::shared_ptr<PVGradientColor> added;
  {
    // The call goes to the tool directly and not through a mouse event, so the test opens the
    // event itself.
    platform::EventScope scope;
    added = tool()->addNewColorAtT(0.3);
  }
  ASSERT_NE(added, nullptr);
  const auto rgba = added->nsColor().toRGBA();
  // Read after the new stop is in: 0.3 sorts ahead of the stops at 0.5, so the two colours it was
  // mixed from are now at 1 and 2.
  const auto lower = gradient().gradientColors()[1]->nsColor().toRGBA();
  const auto upper = gradient().gradientColors()[2]->nsColor().toRGBA();
  EXPECT_NEAR(rgba.red, (lower.red + upper.red) / 2, 1e-6);
  EXPECT_NEAR(rgba.blue, (lower.blue + upper.blue) / 2, 1e-6);
}

class GradientMiddleStopTest : public GradientLineTest {
public:
  std::vector<std::pair<double, platform::Color>> middleStops() const override { return {{0.5, colour(1, 0, 0)}}; }
  // Looks the stop up anew on each call, so after an undo it gives what the gradient holds now. It
  // is the middle stop only while there are three.
  std::shared_ptr<PVGradientColor> middle() const { return gradient().gradientColors()[1]; }
};

// The distance from the line decides: 30 px away the stop is only marked with a warning, 60 px
// away it is removed. Sideways movement goes on setting t meanwhile, (350 - 50) / 500 = 0.6.
TEST_F(GradientMiddleStopTest, AStopDraggedOffTheLineWarnsThenGoesAndUndoBringsTheSameStopBack)
{
  // Holding the pointer allows the check at the end that undo puts back this object and not an
  // equal copy.
  const auto stop = middle();
  down({300, 200});
  dragTo({350, 230});
  EXPECT_TRUE(tool()->drawsWarningMarker());
  EXPECT_NEAR(stop->tValue(), 0.6, 1e-12);
  up({350, 230});
  EXPECT_FALSE(tool()->drawsWarningMarker());
  EXPECT_NEAR(stop->tValue(), 0.6, 1e-12) << "released, it keeps its projected t";
  EXPECT_EQ(history().undoActionName(), "Set Color Point");

  // The stop is pressed on the line at x 350, where its t of 0.6 puts it, although the pointer was
  // released 30 px below.
  down({350, 200});
  dragTo({350, 260});
  EXPECT_EQ(gradient().gradientColors().size(), 2u) << "removed during the drag";
  EXPECT_EQ(tool()->toolState(), PVGradientTool::Idle);
  EXPECT_EQ(history().undoActionName(), "Remove Gradient Fill Color");
  EXPECT_EQ(gradientOf(*path)->gradientColors().size(), 2u);
  // The removal has already ended the drag, so this release must add no step; otherwise the undo
  // below would not reach the removal.
  up({350, 260});

  ASSERT_TRUE(undo());
  ASSERT_EQ(gradient().gradientColors().size(), 3u);
  EXPECT_EQ(middle(), stop) << "the very same stop";
  EXPECT_NEAR(stop->tValue(), 0.6, 1e-12);
  EXPECT_EQ(gradientOf(*path)->gradientColors().size(), 3u);
}

TEST_F(GradientMiddleStopTest, AMixPointStopsAtItsBandsLimits)
{
  // The middle stop's mix point lies at t 0.25, (175, 200).
  down({175, 200});
  ASSERT_EQ(tool()->toolState(), PVGradientTool::DraggingMixPoint);
  dragTo({60, 200});
  // The band runs from x 50 to 300, so x 60 would be 10 / 250 = 0.04 and is held at 0.13; x 340
  // would be 290 / 250 = 1.16 and is held at 0.87.
  EXPECT_NEAR(middle()->equalMixFraction(), 0.13, 1e-12);
  dragTo({340, 200});
  EXPECT_NEAR(middle()->equalMixFraction(), 0.87, 1e-12);
  up({340, 200});
  EXPECT_EQ(history().undoActionName(), "Set Mix Point");
  // One undo passes over both limits back to 0.5, since press, drags and release form a single
  // step.
  ASSERT_TRUE(undo());
  EXPECT_NEAR(middle()->equalMixFraction(), 0.5, 1e-12);
  EXPECT_NEAR(gradientOf(*path)->gradientColors()[1]->equalMixFraction(), 0.5, 1e-12);
}

// During the drag the end is exactly where the pointer is; the grid is applied only on release.
// The step and the graphic's fill must both carry the snapped point.
TEST_F(GradientMiddleStopTest, TheEndHandleFollowsThePointerAndLandsOnTheGridOnRelease)
{
  PVGrid& grid = *document->grid();
  grid.setHorizontalSpacing(50);
  grid.setSnapSubdivisions(1);
  grid.setSnapToGrid(true);
  down({550, 200});
  ASSERT_EQ(tool()->toolState(), PVGradientTool::DraggingEnd);
  dragTo({531, 212});
  expectNear(gradient().endPoint(), {531, 212});
  up({531, 212});
  grid.setSnapToGrid(false);
  const Point end = gradient().endPoint();
  // remainder gives the signed distance to the nearest multiple of 50, so a value a hair below a
  // multiple also comes out near 0, where fmod would give almost 50.
  EXPECT_NEAR(std::remainder(end.x, 50), 0, 1e-9);
  EXPECT_NEAR(std::remainder(end.y, 50), 0, 1e-9);
  EXPECT_EQ(history().undoActionName(), "Set End Point");
  expectNear(gradientOf(*path)->endPoint(), end);
}

TEST_F(GradientMiddleStopTest, WithStartAndEndTogetherPressesAndDragsKeepFiniteValues)
{
  // Both ends now lie at (50, 200), and a line of zero length gives a projection nothing to divide
  // by. The presses go where the handles are now and where the stop and its mix point were before.
  gradient().setEndPoint({50, 200});
  for (const Point p : {Point(50, 200), Point(300, 200), Point(52, 203), Point(175, 200)}) {
    down(p);
    dragTo({p.x + 40, p.y + 30});
    up({p.x + 40, p.y + 30});
  }
  for (const auto& stop : gradient().gradientColors()) {
    // A single division by zero would leave a NaN or an infinity in a stop, and later arithmetic
    // would carry it on.
    EXPECT_TRUE(std::isfinite(stop->tValue()));
    EXPECT_TRUE(std::isfinite(stop->equalMixFraction()));
  }
  EXPECT_TRUE(std::isfinite(gradient().startPoint().x) && std::isfinite(gradient().endPoint().y));
}

// --- Undo ------------------------------------------------------------------------------------------

TEST_F(GradientMiddleStopTest, EachStepUndoesTheToolsGradientWithTheFillsAndOnlyTheFillsOnceTheToolEnded)
{
  const std::size_t steps = history().undoStepCount();
  // Moves the middle stop to (400 - 50) / 500 = 0.7; the next drag moves the start. The undos
  // below take them back in reverse order, each in the tool's gradient and in the fill together.
  drag({300, 200}, {400, 200});
  drag({50, 200}, {70, 220});
  ASSERT_EQ(history().undoStepCount(), steps + 2);
  expectNear(gradientOf(*path)->startPoint(), {70, 220});

  ASSERT_TRUE(undo());
  expectNear(gradient().startPoint(), {50, 200});
  expectNear(gradientOf(*path)->startPoint(), {50, 200});
  ASSERT_TRUE(undo());
  EXPECT_NEAR(middle()->tValue(), 0.5, 1e-12);
  EXPECT_NEAR(gradientOf(*path)->gradientColors()[1]->tValue(), 0.5, 1e-12);
  ASSERT_TRUE(redo());
  EXPECT_NEAR(middle()->tValue(), 0.7, 1e-12);
  EXPECT_NEAR(gradientOf(*path)->gradientColors()[1]->tValue(), 0.7, 1e-12);

  // The pointer keeps the gradient alive after its tool has ended, so it can still be compared.
  const std::shared_ptr<PVGradientFill> toolGradient = tool()->gradientFill();
  const std::vector<double> kept = tValues(*toolGradient);
  // Ending the tool adds no step of its own: the next undo takes back the stop's drag. It restores
  // the fill only and does not bring the gradient tool back.
  chooseTool(10);
  ASSERT_TRUE(undo());
  EXPECT_NEAR(gradientOf(*path)->gradientColors()[1]->tValue(), 0.5, 1e-12) << "the fill is restored";
  EXPECT_EQ(tValues(*toolGradient), kept) << "the ended tool's gradient is not touched";
  EXPECT_EQ(engine->currentTool()->toolType(), 10u);
}

// The command changes the graphic behind the tool's back. The tool has to reload its gradient from
// it without recording anything, both after the command and after its undo, or the step counts
// would not match.
TEST_F(GradientMiddleStopTest, AFillCommandOnAWorkingGraphicIsOneStepThatTheToolFollows)
{
  const std::size_t steps = history().undoStepCount();
  const auto other = blackToWhite({0, 0}, {10, 10}, {{0.25, colour(0, 1, 0)}});
  fillCommand(path, other);
  EXPECT_EQ(history().undoStepCount(), steps + 1);
  EXPECT_EQ(history().undoActionName(), "Fill");
  EXPECT_TRUE(gradient().hasSameValuesAs(*other)) << "the tool reloads from the graphic";

  ASSERT_TRUE(undo());
  EXPECT_EQ(gradient().gradientColors().size(), 3u);
  EXPECT_NEAR(middle()->tValue(), 0.5, 1e-12);
  EXPECT_EQ(history().undoStepCount(), steps);
}

TEST_F(GradientToolTest, AfterAFillCommandTheToolReloadsFromAGradientGraphicAndAFlatFillStays)
{
  const auto a = addRect({20, 20, 100, 60}, blackToWhite({20, 50}, {120, 50}));
  const auto b = addRect({140, 20, 100, 60}, blackToWhite({140, 50}, {240, 50}));
  chooseTool(34);
  const auto bGradient = blackToWhite({0, 0}, {0, 50}, {{0.75, colour(0, 0, 1)}});
  // From here on path a has no gradient to load, so the tool has to pass over it and take the one
  // on b. It must not push its own gradient onto a, which would undo the user's flat fill.
  fillCommand(a, nullptr, colour(1, 0, 0));
  fillCommand(b, bGradient);
  EXPECT_EQ(a->specialFill(), nullptr) << "the flat fill the command gave stays";
  EXPECT_EQ(a->fillColor(), colour(1, 0, 0));
  EXPECT_TRUE(gradient().hasSameValuesAs(*bGradient)) << "reloaded from the first graphic holding a gradient";
  ASSERT_TRUE(undo());
  ASSERT_TRUE(undo());
  EXPECT_NE(gradientOf(*a), nullptr);
}

// --- The option panel -----------------------------------------------------------------------------

TEST_F(GradientMiddleStopTest, AnAngleRunTurnsTheGradientAboutItsMiddleAsOneStepPerRun)
{
  // Seven angles come in separate events with no idle time between them and still make one step.
  // Each is absolute: added up they would turn the line by 315 degrees. About the middle (300,
  // 200) with a half length of 250, 90 degrees puts the ends at y -50 and 450.
  const std::size_t steps = history().undoStepCount();
  for (int degrees = 0; degrees <= 90; degrees += 15)
    postFromPanel(PVGradientAngleChanged, {{PVGradientAngleNumberKey, degrees * std::numbers::pi / 180}});
  expectNear(gradient().startPoint(), {300, -50});
  expectNear(gradient().endPoint(), {300, 450});
  // The graphics follow when the run ends.
  expectNear(gradientOf(*path)->endPoint(), {550, 200});
  // Letting the run loop go idle is what closes the run, records its step and hands the gradient
  // to the graphics.
  idle();
  EXPECT_EQ(history().undoStepCount(), steps + 1);
  EXPECT_EQ(history().undoActionName(), "Change Gradient Angle");
  expectNear(gradientOf(*path)->endPoint(), {300, 450});

  postFromPanel(PVGradientAngleChanged, {{PVGradientAngleNumberKey, std::numbers::pi}});
  idle();
  EXPECT_EQ(history().undoStepCount(), steps + 2) << "a second run is a second step";
  ASSERT_TRUE(undo());
  ASSERT_TRUE(undo());
  expectNear(gradient().startPoint(), {50, 200});
  expectNear(gradientOf(*path)->startPoint(), {50, 200});

  // A missing angle, one of the wrong type and one that is not a number are each ignored. The idle
  // afterwards would close a run if one had been opened, so the step count proves that none was.
  for (const platform::UserInfo& bad :
       {platform::UserInfo{}, platform::UserInfo{{PVGradientAngleNumberKey, std::string("90")}},
        platform::UserInfo{{PVGradientAngleNumberKey, std::numeric_limits<double>::quiet_NaN()}}})
    postFromPanel(PVGradientAngleChanged, bad);
  idle();
  expectNear(gradient().startPoint(), {50, 200});
  EXPECT_EQ(history().undoStepCount(), steps);
}

// Unlike angles, type changes do not gather into a run: two posts without idle time are two steps,
// and one undo leads back to the radial type, number 1.
TEST_F(GradientMiddleStopTest, EachTypeChangeIsOneStep)
{
  const std::size_t steps = history().undoStepCount();
  postFromPanel(PVGradientTypeChanged, {{PVGradientTypeNumberKey, std::int64_t{1}}});
  postFromPanel(PVGradientTypeChanged, {{PVGradientTypeNumberKey, std::int64_t{0}}});
  EXPECT_EQ(history().undoStepCount(), steps + 2);
  EXPECT_EQ(history().undoActionName(), "Change Gradient Type");
  ASSERT_TRUE(undo());
  EXPECT_TRUE(gradient().isRadial());
  EXPECT_TRUE(gradientOf(*path)->isRadial());
}

// A run of colour changes belongs to one stop. The two greens on stop 1 share a step, and the
// change on stop 2 closes it and opens another. Index 7 is past the three stops and the last post
// has no colour, so both are ignored.
TEST_F(GradientMiddleStopTest, ColourChangesOnTwoStopsBeforeIdleAreTwoStepsEachRestoringItsOwnStop)
{
  const std::size_t steps = history().undoStepCount();
  const auto colourOf = [](const PVGradientFill& fill, std::size_t i) {
    return fill.gradientColors()[i]->nsColor();
  };
  const platform::Color red = colourOf(gradient(), 1);
  const platform::Color white = colourOf(gradient(), 2);
  postFromPanel(PVGradientColorChanged,
                {{PVGradientColorNumberKey, std::int64_t{1}}, {PVGradientColorNewColorKey, colour(0, 1, 0)}});
  postFromPanel(PVGradientColorChanged,
                {{PVGradientColorNumberKey, std::int64_t{1}}, {PVGradientColorNewColorKey, colour(0, 0.5, 0)}});
  postFromPanel(PVGradientColorChanged,
                {{PVGradientColorNumberKey, std::int64_t{2}}, {PVGradientColorNewColorKey, colour(0, 0, 1)}});
  // A stale panel's stop, and values that are no colour change.
  postFromPanel(PVGradientColorChanged,
                {{PVGradientColorNumberKey, std::int64_t{7}}, {PVGradientColorNewColorKey, colour(1, 1, 0)}});
  postFromPanel(PVGradientColorChanged, {{PVGradientColorNumberKey, std::int64_t{1}}});
  idle();
  EXPECT_EQ(history().undoStepCount(), steps + 2);
  EXPECT_EQ(history().undoActionName(), "Change Gradient Color");
  EXPECT_EQ(colourOf(*gradientOf(*path), 1), colour(0, 0.5, 0));
  EXPECT_EQ(colourOf(*gradientOf(*path), 2), colour(0, 0, 1));

  ASSERT_TRUE(undo());
  EXPECT_EQ(colourOf(gradient(), 2), white);
  EXPECT_EQ(colourOf(gradient(), 1), colour(0, 0.5, 0));
  ASSERT_TRUE(undo());
  // The step kept the colour from before its run, so undo leads to red and not to the first green.
  EXPECT_EQ(colourOf(gradient(), 1), red);
  EXPECT_EQ(colourOf(*gradientOf(*path), 1), red);
}

// --- Colour drops ------------------------------------------------------------------------------------
// The canvas's drop handler (a later layer) hands colour drags to the
// tool; these cases make its calls.

TEST_F(GradientMiddleStopTest, AColourDraggedOverTheEndStopPreviewsAndMovingAwayRestores)
{
  // A point at t 0.98 and 30 px off the line: nearly the pure end colour, and away from the handle
  // drawn on the line.
  const Point nearEnd{540, 170};
  const QColor before = shownAt(nearEnd);
  auto info = colourDrag(colour(0, 0, 1));
  moveDrag(info, {550, 200});
  tool()->toolDraggingEntered(info);
  EXPECT_EQ(tool()->toolDraggingUpdated(info), platform::gui::kDragOperationCopy);
  EXPECT_EQ(tool()->expandIndex(), 2);
  const QColor previewed = shownAt(nearEnd);
  EXPECT_GT(previewed.blue() - previewed.red(), 100) << "the graphic shows the dragged blue";

  // 80 px from the line neither a stop nor the line is hit, so the preview has to be taken back at
  // once, before the drag leaves the canvas.
  moveDrag(info, {300, 120});
  EXPECT_EQ(tool()->toolDraggingUpdated(info), platform::gui::kDragOperationNone);
  EXPECT_EQ(tool()->expandIndex(), -1);
  EXPECT_EQ(shownAt(nearEnd), before);
  tool()->toolDraggingExited(info);
  EXPECT_EQ(gradient().gradientColors()[2]->nsColor(), colour(1, 1, 1));
}

TEST_F(GradientMiddleStopTest, ADropOnTheLineAddsAStopAndOnAStopChangesItsColour)
{
  const std::size_t steps = history().undoStepCount();
  auto info = colourDrag(colour(0, 1, 0));
  // 10 px from the start is outside its handle's box but still near the line. The t of 0.02 is
  // raised to 0.05, as for a click.
  moveDrag(info, {60, 205});
  tool()->toolDraggingEntered(info);
  EXPECT_EQ(tool()->toolDraggingUpdated(info), platform::gui::kDragOperationCopy);
  EXPECT_TRUE(tool()->drawsNewColorMarker());
  EXPECT_TRUE(tool()->toolPerformDragOperation(info));
  EXPECT_EQ(tValues(gradient()), (std::vector<double>{0, 0.05, 0.5, 1}));
  EXPECT_EQ(history().undoActionName(), "New Gradient Fill Color");

  auto onStop = colourDrag(colour(0, 0, 1));
  moveDrag(onStop, {300, 200});
  tool()->toolDraggingEntered(onStop);
  tool()->toolDraggingUpdated(onStop);
  EXPECT_TRUE(tool()->toolPerformDragOperation(onStop));
  // The stop added at 0.05 has moved the red one from index 1 to 2.
  EXPECT_EQ(gradient().gradientColors()[2]->nsColor(), colour(0, 0, 1));
  EXPECT_EQ(gradientOf(*path)->gradientColors()[2]->nsColor(), colour(0, 0, 1));
  EXPECT_EQ(history().undoActionName(), "Change Gradient Color");
  EXPECT_EQ(history().undoStepCount(), steps + 2);
  ASSERT_TRUE(undo());
  EXPECT_EQ(gradientOf(*path)->gradientColors()[2]->nsColor(), colour(1, 0, 0));
  EXPECT_EQ(gradient().gradientColors()[2]->nsColor(), colour(1, 0, 0));

  auto away = colourDrag(colour(0, 0, 1));
  moveDrag(away, {300, 120});
  tool()->toolDraggingEntered(away);
  EXPECT_FALSE(tool()->toolPerformDragOperation(away));
  // Of the two drops one has been undone, and the refused one adds nothing.
  EXPECT_EQ(history().undoStepCount(), steps + 1);
}

// Colours can be converted out of this space but not into it, so the dragged blue has no value
// that a stop could hold. The same drag over the end stop is accepted in an ordinary space; here
// it must leave no copy operation, no enlarged stop and no changed pixel.
TEST_F(GradientMiddleStopTest, AColourThatCannotReachTheDocumentsSpaceIsRefusedWithoutPreview)
{
  const platform::ColorSpacePtr scanner = inputOnlyRGBSpace();
  ASSERT_NE(scanner, nullptr);
  const platform::Color blue = colour(0, 0, 1);
  ASSERT_FALSE(blue.colorUsingColorSpace(scanner)) << "the fixture must be one-way";
  document->graphicsDocument().setDocumentColorSpace(scanner);
  // Leaving and choosing the tool again makes it start under the new colour space; the display
  // then gives a baseline pixel drawn in that space.
  chooseTool(10);
  chooseTool(34);
  ASSERT_NE(tool(), nullptr);
  canvas->display();
  const std::size_t steps = history().undoStepCount();
  const Point nearEnd{540, 170};
  const QColor before = shownAt(nearEnd);

  auto info = colourDrag(blue);
  moveDrag(info, {550, 200});
  tool()->toolDraggingEntered(info);
  EXPECT_EQ(tool()->toolDraggingUpdated(info), platform::gui::kDragOperationNone);
  EXPECT_EQ(tool()->expandIndex(), -1);
  EXPECT_EQ(shownAt(nearEnd), before);
  EXPECT_FALSE(tool()->toolPerformDragOperation(info));
  EXPECT_EQ(history().undoStepCount(), steps);
  EXPECT_EQ(gradient().gradientColors().size(), 3u);
}

// --- The window ----------------------------------------------------------------------------------------

TEST_F(GradientMiddleStopTest, AfterTheToolEndsTheCanvasShowsAFreshDrawingOfTheDesign)
{
  // Not selected, so it is outside the tool's working list, yet it has to be drawn correctly after
  // the tool ends.
  addRect({100, 300, 60, 40}, nullptr, colour(0, 0, 1), false);
  {
    platform::EventScope scope;
    postDesignChanged(&design(), PVDesignChangeGraphicsChanged);
  }
  // Copied, because later drawing goes into the window's retained image and would otherwise change
  // what is compared.
  const QImage before = window->retainedImage().copy();
  down({300, 200});
  dragTo({420, 230});
  const QImage dragging = window->retainedImage().copy();
  up({420, 230});
  chooseTool(10);
  // Taken before the forced display, so it holds what ending the tool left in the window; the full
  // redraw that follows is the reference.
  const QImage shownAfter = window->retainedImage().copy();
  canvas->display();
  const QImage fresh = window->retainedImage().copy();
  // Fatal on a mismatch, as the loop reads both images by the size of one.
  ASSERT_EQ(shownAfter.size(), fresh.size());
  int differing = 0;
  for (int y = 0; y < fresh.height(); ++y)
    for (int x = 0; x < fresh.width(); ++x) {
      const QColor p = shownAfter.pixelColor(x, y);
      const QColor q = fresh.pixelColor(x, y);
      // A difference of up to 2 levels in a channel is accepted as rounding; a leftover handle or
      // an old fill would exceed it.
      if (std::abs(p.red() - q.red()) > 2 || std::abs(p.green() - q.green()) > 2 || std::abs(p.blue() - q.blue()) > 2)
        ++differing;
    }
  EXPECT_EQ(differing, 0);
  EXPECT_NE(dragging, before) << "the drag showed the moved stop on the graphic";
}

}  // namespace
}  // namespace pellmark::testing
