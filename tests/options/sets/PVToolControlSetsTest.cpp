/*
 * Drives the shared tool control sets against a test canvas and judges them by the example pixels
 * they paint, the dictionary they install in the canvas's context and the text of their readouts.
 * A test sets options on the context, calls show(), and then samples the example view or reads the
 * context's tool info. The sets, the rows in them and the example switch are shared objects that
 * outlive a test, so the fixture detaches the shown set and tests put back the shared values they
 * change. Context options have to be set before show(), which does the layout and validation.
 */
#include "options/OptionsFixture.h"

#include "canvas/tools/PVMeasureDistanceTool.h"
#include "canvas/tools/PVMeasuredAngle.h"
#include "options/framework/PVDisplayExampleControlsView.h"
#include "options/sets/PVMultiCopyToolControlSets.h"
#include "options/sets/PVPathToolControlSet.h"
#include "options/sets/PVShapeToolControlSets.h"
#include "options/sets/PVSimpleToolControlSets.h"
#include "options/views/readouts/PVAngleReadoutControlsView.h"
#include "options/views/readouts/PVDistanceReadoutControlsView.h"
#include "options/views/copies/PVNumCopiesControlsView.h"
#include "tools/copies/PVMultiCopyToolInfo.h"
#include "tools/paths/PVPathToolInfo.h"

#include <QLineEdit>
#include <QTest>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

using namespace pellmark::testing;

namespace {

// These match the fill and stroke colours that SetUp gives the context, so a sampled pixel can be
// told apart as fill, stroke or neither.
const QColor kFill(255, 0, 0);
const QColor kStroke(0, 0, 255);

// Compares channel by channel with a tolerance: a difference of 23 still counts as the same
// colour, 24 does not. Alpha is ignored.
bool near(const QColor& a, const QColor& b)
{
  return std::abs(a.red() - b.red()) < 24 && std::abs(a.green() - b.green()) < 24 &&
         std::abs(a.blue() - b.blue()) < 24;
}

// Selecting everything first makes the typed text replace the old value, and Return commits it. A
// failed ASSERT in a void helper leaves the helper alone, so the calling test carries on after a
// null field.
void typeIntoField(QLineEdit* field, const QString& text)
{
  ASSERT_NE(field, nullptr);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// Fixture that shows one shared control set at a time on the test canvas, with known colours and
// the example view switched on.
class ToolControlSetsTest : public OptionsTest {
protected:
  void SetUp() override
  {
    // The base class goes first, since the lines below already use the canvas's context.
    OptionsTest::SetUp();
    installLineStyleManagers();
    PVToolContext& context = *canvas.context;
    context.setFillColor(platform::Color::deviceRGB(1, 0, 0));
    context.setStrokeColor(platform::Color::deviceRGB(0, 0, 1));
    context.setIsFilled(true);
    context.setFillType(1);
    context.setHasShadow(false);
    context.setAlpha(1);
    // The example's visibility is static state, so the old value is kept here for TearDown to
    // restore.
    exampleWasVisible = PVDisplayExampleControlsView::exampleVisible();
    PVDisplayExampleControlsView::setExampleVisible(true);
  }
  void TearDown() override
  {
    // The shared set must let go of the context before the base class tears down, because the set
    // lives on into later tests.
    hide();
    PVDisplayExampleControlsView::setExampleVisible(exampleWasVisible);
    OptionsTest::TearDown();
  }

  // Lays `set` out with the canvas's context and validates it, as the
  // palette does.
  void show(PVToolControlSet& set)
  {
    // Releases the set shown before, which may be this same one; the tests show a set repeatedly
    // to pick up changed context options.
    hide();
    shown = &set;
    attach(set, canvas.context.get());
    set.installToolInfo();
    set.validate();
  }
  void hide()
  {
    // With nothing shown this does nothing, so show() and TearDown can both call it freely.
    if (shown) {
      shown->setToolContext(nullptr);
      shown->detachFromSuperview();
      shown = nullptr;
    }
  }
  // Laid out again for a changed context.
  void relayout()
  {
    PVToolControlSet* set = shown;
    show(*set);
  }

  PVDisplayExampleView& exampleView() { return *PVDisplayExampleControlsView::sharedControlsView().displayExampleView(); }
  platform::Size exampleSize() { return exampleView().frame().size; }
  // Coordinates are points in the example view with y growing upwards, so a small y is near the
  // bottom edge.
  QColor examplePixel(double x, double y) { return pixelAt(exampleView(), {x, y}); }
  // How many pixels along a line through the example (from `from`, in
  // steps of one point in the direction `step`) differ from the canvas
  // background.
  int paintedAlong(platform::Point from, platform::Point step, int steps)
  {
    // The point near the corner serves as the background sample, which holds as long as the
    // example leaves that corner bare.
    const QColor background = pixelAt(exampleView(), {1, 1});
    int count = 0;
    for (int i = 0; i < steps; ++i)
      if (!near(examplePixel(from.x + i * step.x, from.y + i * step.y), background))
        ++count;
    return count;
  }

  // Not owned: it points at a shared control set and is null while none is laid out.
  PVToolControlSet* shown = nullptr;
  bool exampleWasVisible = true;
};

}  // namespace

// Two sample points are enough to tell the six shapes apart: one lies in the area a square gives
// up, the other on the outer stroke of a sharp corner.
TEST_F(ToolControlSetsTest, BoxAndOvalExamplesFollowTheProportionsAndTheCorners)
{
  const platform::Size size = PVDisplayExampleControlsView::sharedControlsView().exampleViewSize();
  ASSERT_GT(size.width, 0);
  const double w = size.width;
  const double h = size.height;
  // Inside the rectangle but left of the square; just off the rectangle's
  // lower-left corner, which a round corner leaves bare.
  const platform::Point besideSquare{w / 5, h / 2};
  // In an example of 160 by 60 points, besideSquare is (32, 30) and offCorner is (18, 18), just
  // outside a corner at (20, 20).
  const platform::Point offCorner{w / 8 - 2, h / 3 - 2};
  // The first flags are inputs for the context; the last two say whether fill and stroke are
  // expected at the two sample points.
  struct Case {
    const char* name;
    PVToolControlSet* set;
    bool constrain;
    bool round;
    bool fillBesideSquare;
    bool strokeOffCorner;
  };
  PVToolControlSet& box = PVToolControlSet::sharedControlSet<PVBoxToolControlSet>();
  PVToolControlSet& oval = PVToolControlSet::sharedControlSet<PVEllipseToolControlSet>();
  // A plain rectangle paints both points. Rounding bares the corner point but keeps the side,
  // while constraining to a square bares both, whatever the corners. The ellipse behaves like the
  // round rectangle and the circle like the square.
  for (const Case& c : {Case{"rectangle", &box, false, false, true, true}, Case{"square", &box, true, false, false, false},
                        Case{"round rectangle", &box, false, true, true, false},
                        Case{"round square", &box, true, true, false, false},
                        Case{"ellipse", &oval, false, false, true, false}, Case{"circle", &oval, true, false, false, false}}) {
    SCOPED_TRACE(c.name);
    canvas.context->setConstrainAspect(c.constrain);
    canvas.context->setRoundRect(c.round);
    show(*c.set);
    EXPECT_TRUE(near(examplePixel(w / 2, h / 2), kFill));
    EXPECT_EQ(near(examplePixel(besideSquare.x, besideSquare.y), kFill), c.fillBesideSquare);
    EXPECT_EQ(near(examplePixel(offCorner.x, offCorner.y), kStroke), c.strokeOffCorner);
  }
  // The corner row keeps the switch of the last context it showed.
  canvas.context->setRoundRect(false);
  show(box);
}

// Compares the polygon with itself, constrained and then free, so no absolute size is needed. The
// stroke is off so that its width does not add to the measured extents.
TEST_F(ToolControlSetsTest, UnconstrainedPolygonIsStretchedWideAndFlat)
{
  canvas.context->setIsStroked(false);
  PVToolControlSet& polygon = PVToolControlSet::sharedControlSet<PVPolygonStarToolControlSet>();
  // Counts painted points along the horizontal and vertical middle lines. Starting at 0.5 and
  // moving by 1 puts each sample in the middle of a point. The size is read on each call, after
  // the latest layout.
  const auto extents = [this] {
    const platform::Size size = exampleSize();
    return std::pair{paintedAlong({0.5, size.height / 2}, {1, 0}, static_cast<int>(size.width)),
                     paintedAlong({size.width / 2, 0.5}, {0, 1}, static_cast<int>(size.height))};
  };
  canvas.context->setConstrainAspect(true);
  show(polygon);
  const auto [constrainedWidth, constrainedHeight] = extents();
  // Without this check a blank example would pass, as 0 times 1.5 is still 0.
  ASSERT_GT(constrainedWidth, 10);
  canvas.context->setConstrainAspect(false);
  show(polygon);
  const auto [width, height] = extents();
  // A polygon measuring 40 by 40 when constrained should come out about 60 wide and 30 high; the
  // margin of 2 absorbs edge pixels.
  EXPECT_NEAR(width, constrainedWidth * 1.5, 2);
  EXPECT_NEAR(height, constrainedHeight * 0.75, 2);
  // The panel hands the tool the polygon row's template and radius.
  ASSERT_NE(canvas.context->toolInfo(), nullptr);
  // This checks that a radius of type double is present, not what it is.
  EXPECT_NE(toolInfoValue<double>(*canvas.context->toolInfo(), PVToolInfoRadius), nullptr);
}

// The context asks for a width of 20, far from the 6 expected, so an example that followed the
// context would fail. Fill is off so that the stroke alone counts as paint.
TEST_F(ToolControlSetsTest, EveryExampleLineIsSixPointsWideWhateverTheContextsWidth)
{
  canvas.context->setMaxLineWidth(20);
  canvas.context->setIsFilled(false);
  const platform::Size size = PVDisplayExampleControlsView::sharedControlsView().exampleViewSize();
  struct Case {
    const char* name;
    PVToolControlSet* set;
    platform::Point from;  // a vertical line across the example's stroke
  };
  for (const Case& c : {Case{"line", &PVToolControlSet::sharedControlSet<PVLineToolControlSet>(), {size.width / 2, 0.5}},
                        Case{"box", &PVToolControlSet::sharedControlSet<PVBoxToolControlSet>(), {size.width / 2, 0.5}},
                        Case{"arc", &PVToolControlSet::sharedControlSet<PVArcToolControlSet>(), {size.width / 2, 0.5}}}) {
    SCOPED_TRACE(c.name);
    show(*c.set);
    const int painted = paintedAlong(c.from, {0, 1}, static_cast<int>(size.height));
    // One line crossed (the box twice).
    const int lines = std::string(c.name) == "box" ? 2 : 1;
    // The line and the arc may measure 4 to 8 points, and the box, crossed at bottom and top, 8 to
    // 16. A stroke of 20 falls outside both ranges.
    EXPECT_NEAR(painted, 6 * lines, 2 * lines);
  }
}

// Checks the path example at computed points of the curve, first open and then closed, while the
// context has fill switched on throughout.
TEST_F(ToolControlSetsTest, PathExampleIsOneArchedCurveWithItsHandlesClosedAndFilledWhileClosed)
{
  const platform::Size size = PVDisplayExampleControlsView::sharedControlsView().exampleViewSize();
  const double w = size.width;
  const double h = size.height;
  canvas.context->setLastPathToolType(31);
  PVToolControlSet& path = PVToolControlSet::sharedControlSet<PVPathToolControlSet>();
  // The first handle lies two thirds up, a third along the curve, away
  // from the curve: its mark is the only paint there.
  const auto markNearFirstHandle = [&] {
    const QColor background = examplePixel(1, 1);
    // In an example of 120 by 60 points the handle is at (46.4, 49.6). The search covers four
    // points to each side, so the mark need not sit exactly on the computed spot.
    const platform::Point handle{w / 6 + 0.66 * w / 3, h / 6 + 0.66 * h};
    for (int dx = -4; dx <= 4; ++dx)
      for (int dy = -4; dy <= 4; ++dy)
        if (!near(examplePixel(handle.x + dx, handle.y + dy), background))
          return true;
    return false;
  };
  // Under the arch, above the chord.
  const platform::Point underArch{w / 2, h / 6 + 0.2 * h};
  canvas.context->setClosed(false);
  show(path);
  // Fill is on in the context, yet an open path must leave this point unfilled.
  EXPECT_FALSE(near(examplePixel(underArch.x, underArch.y), kFill));
  // With both handles 0.66 h above the chord, the middle of a cubic curve reaches three quarters
  // of that, 0.495 h. The chord itself lies at h / 6.
  EXPECT_TRUE(near(examplePixel(w / 2, h / 6 + 0.495 * h), kStroke));
  EXPECT_TRUE(markNearFirstHandle());
  canvas.context->setClosed(true);
  show(path);
  // The point is 0.2 h above the chord and the curve peaks at 0.495 h, so closing the path
  // encloses it.
  EXPECT_TRUE(near(examplePixel(underArch.x, underArch.y), kFill));
  EXPECT_TRUE(markNearFirstHandle());
}

// Compares each installed dictionary with the expected one in size, keys, value types and values.
TEST_F(ToolControlSetsTest, MultiCopyPanelsInstallTheirOwnStartingDictionaries)
{
  struct Case {
    const char* name;
    PVToolControlSet* set;
    // The values are held as std::any, which matches exact types, hence the explicit std::int64_t
    // for the counts.
    PVToolInfo expected;
  };
  for (const Case& c : {Case{"line", &PVToolControlSet::sharedControlSet<PVLineDistributeToolControlSet>(),
                             {{PVToolInfoNumCopies, std::int64_t{5}}}},
                        Case{"circle", &PVToolControlSet::sharedControlSet<PVCircleDistributeToolControlSet>(),
                             {{PVToolInfoNumCopies, std::int64_t{5}},
                              {PVToolInfoRotateObjects, true},
                              {PVToolInfoDrawClockwise, true}}},
                        Case{"fan", &PVToolControlSet::sharedControlSet<PVFanDistributeToolControlSet>(),
                             {{PVToolInfoNumCopies, std::int64_t{5}}, {PVToolInfoRotateObjects, true}}},
                        Case{"path", &PVToolControlSet::sharedControlSet<PVPathDistributeToolControlSet>(),
                             {{PVToolInfoAlignToPath, true}, {PVToolInfoMotifSpacing, 72.0}}},
                        Case{"path tools", &PVToolControlSet::sharedControlSet<PVPathToolControlSet>(),
                             PVPathToolInfo::startingValues()}}) {
    SCOPED_TRACE(c.name);
    show(*c.set);
    const PVToolInfo* installed = canvas.context->toolInfo();
    ASSERT_NE(installed, nullptr);
    // Equal sizes plus a lookup of each expected key also rule out additional entries.
    ASSERT_EQ(installed->size(), c.expected.size());
    for (const auto& [key, value] : c.expected) {
      SCOPED_TRACE(key);
      ASSERT_EQ(installed->count(key), 1u);
      EXPECT_EQ(installed->at(key).type(), value.type());
      // The pointer form of any_cast gives null for another type, which selects the branch. The
      // value form used on the installed entry throws on a mismatch.
      if (const auto* n = std::any_cast<std::int64_t>(&value)) {
        EXPECT_EQ(std::any_cast<std::int64_t>(installed->at(key)), *n);
      } else if (const auto* b = std::any_cast<bool>(&value)) {
        EXPECT_EQ(std::any_cast<bool>(installed->at(key)), *b);
      } else if (const auto* d = std::any_cast<double>(&value)) {
        EXPECT_EQ(std::any_cast<double>(installed->at(key)), *d);
      }
    }
  }
}

// Typing 1 must store the panel's own minimum: 3 for circle and fan, 2 for line.
TEST_F(ToolControlSetsTest, EachCopiesPanelRaisesTypedCopiesToItsOwnMinimumInItsOwnDictionary)
{
  PVNumCopiesControlsView& copies = PVNumCopiesControlsView::sharedControlsView();
  struct Case {
    const char* name;
    PVToolControlSet* set;
    std::int64_t stored;
  };
  // The copies row is shared by the three panels. Having the line panel in the middle makes the
  // minimum go from 3 to 2 and back, so one left over from the previous panel would show up.
  for (const Case& c : {Case{"circle", &PVToolControlSet::sharedControlSet<PVCircleDistributeToolControlSet>(), 3},
                        Case{"line", &PVToolControlSet::sharedControlSet<PVLineDistributeToolControlSet>(), 2},
                        Case{"fan", &PVToolControlSet::sharedControlSet<PVFanDistributeToolControlSet>(), 3}}) {
    SCOPED_TRACE(c.name);
    show(*c.set);
    PVToolInfo* info = canvas.context->toolInfo();
    ASSERT_NE(info, nullptr);
    // The edit changes the panel's own dictionary, which outlives this test. The copy is written
    // back so that tests expecting the starting values do not depend on run order.
    const PVToolInfo before = *info;
    typeIntoField(copies.numCopiesTextField(), "1");
    EXPECT_EQ(std::any_cast<std::int64_t>(info->at(PVToolInfoNumCopies)), c.stored);
    *info = before;
  }
}

// The readout rows are fed by notifications, not by the panel on show, so a value posted while
// another panel is up must still arrive.
TEST_F(ToolControlSetsTest, ReadoutsShowTheLastMeasurementWhicheverPanelIsUpAndIgnorePostsWithoutANumber)
{
  PVAngleReadoutControlsView& angle = PVAngleReadoutControlsView::sharedControlsView();
  PVDistanceReadoutControlsView& distance = PVDistanceReadoutControlsView::sharedControlsView();
  // Made, so that they listen; the shear panel is the one shown.
  PVToolControlSet::sharedControlSet<PVMeasureAngleToolControlSet>();
  PVToolControlSet::sharedControlSet<PVMeasureDistanceToolControlSet>();
  show(PVToolControlSet::sharedControlSet<PVShearToolControlSet>());
  auto& center = platform::NotificationCenter::defaultCenter();
  center.post(PVMeasuredAngleeChanged, nullptr, {{PVMeasuredAngleKey, -std::numbers::pi / 2}});
  center.post(PVMeasuredDistanceChanged, nullptr, {{PVMeasuredDistanceKey, 36.0}});
  // These texts, taken after the valid posts, are the reference for the posts that must be
  // ignored.
  const std::string angleShown = angle.angleReadoutTextField()->text().toStdString();
  const std::string distanceShown = distance.distanceReadoutTextField()->text().toStdString();
  // A quarter turn was posted as minus pi / 2 radians; the search for 90 checks the conversion to
  // degrees and accepts either sign.
  EXPECT_NE(angleShown.find("90"), std::string::npos) << angleShown;
  // Four ways to carry no usable number: no entry, a string in place of a double, NaN and
  // infinity. Each must leave the last good text standing.
  for (const platform::UserInfo& junk :
       {platform::UserInfo{}, platform::UserInfo{{PVMeasuredAngleKey, std::string("45")}},
        platform::UserInfo{{PVMeasuredAngleKey, std::numeric_limits<double>::quiet_NaN()}},
        platform::UserInfo{{PVMeasuredAngleKey, std::numeric_limits<double>::infinity()}}}) {
    center.post(PVMeasuredAngleeChanged, nullptr, junk);
    EXPECT_EQ(angle.angleReadoutTextField()->text().toStdString(), angleShown);
  }
  center.post(PVMeasuredDistanceChanged, nullptr,
              {{PVMeasuredDistanceKey, std::numeric_limits<double>::quiet_NaN()}});
  EXPECT_EQ(distance.distanceReadoutTextField()->text().toStdString(), distanceShown);
  // The measure-angle panel shows the same value.
  show(PVToolControlSet::sharedControlSet<PVMeasureAngleToolControlSet>());
  EXPECT_EQ(angle.angleReadoutTextField()->text().toStdString(), angleShown);
}
