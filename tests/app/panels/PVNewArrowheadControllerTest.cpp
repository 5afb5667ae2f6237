// The new arrowhead panel over a canvas whose tool engine records the pick
// tool pushed for it: the picked path sized across the line, resized,
// nudged and turned; stored mirrored for the start; names unique and in
// their fixed form; a pick of anything but a closed plain path refused;
// sizes that are no size refused; a pick that comes too late ignored.

#include "app/PaletteFakes.h"
#include "app/panels/PVArrowheadExampleView.h"
#include "app/panels/PVNewArrowheadController.h"
#include "canvas/engine/PVGraphicPickerPick.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/linestyle/PVArrowhead.h"
#include "graphics/linestyle/PVArrowheadManager.h"
#include "graphics/services/PVSettingsHub.h"
#include "options/views/stroke/PVLineStylePanels.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "platform/gui/panels/DialogAnswerer.h"
#include "support/gui/WindowDriver.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <cmath>
#include <set>

namespace pellmark::testing {
namespace {

using ArrowheadPanel = PVNewArrowheadController;
using platform::Point;
using platform::Rect;

// Records the pick tool pushed and answers it as the tool would.
class PickRecordingEngine : public FakeToolEngine {
public:
  // Nothing runs here: the selector is kept so that a test can call it later, which stands for the
  // user's click and lets a test delay that click.
  void pushTool(std::uint64_t toolType, PVToolDataPtr data, PVToolSelector selector) override
  {
    pushedType = toolType;
    pushedData = std::move(data);
    pick = std::move(selector);
  }
  std::uint64_t pushedType = 0;
  PVToolDataPtr pushedData;
  PVToolSelector pick;
};

// Hands the panel the recording engine in place of a real one, so that Get Path ends up in its
// fields.
class PickCanvas : public FakeCanvas {
public:
  PVActiveToolEngine* activeToolEngine() const override { return &recording; }
  // Mutable because the const getter above returns a pointer through which the engine is changed.
  mutable PickRecordingEngine recording;
};

// Whether the graphic counts as closed is set apart from the path's own elements, so callers must
// pass a flag that agrees with them.
std::shared_ptr<PVGraphic> arrowheadPathGraphic(const platform::BezierPath& path, bool closed)
{
  PVPathGraphic::Attributes a;
  a.path = path;
  a.isClosed = closed;
  a.fillColor = platform::Color::black();
  return PVPathGraphic::make(a);
}

platform::BezierPath arrowTriangle()
{
  platform::BezierPath p;
  p.moveTo({0, 0});
  p.lineTo({40, 10});
  p.lineTo({0, 20});
  p.closePath();
  return p;
}

// Compares with a small tolerance, since centring, scaling and turning leave rounding errors in
// the last digits.
void expectArrowheadRect(const Rect& actual, const Rect& expected)
{
  EXPECT_NEAR(actual.origin.x, expected.origin.x, 1e-9);
  EXPECT_NEAR(actual.origin.y, expected.origin.y, 1e-9);
  EXPECT_NEAR(actual.size.width, expected.size.width, 1e-9);
  EXPECT_NEAR(actual.size.height, expected.size.height, 1e-9);
}

// Opens the panel for the line's end before each test. The canvas is made active first, and the
// names of stored arrowheads are read back from its context.
class NewArrowheadTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    manager = PVSettingsHub::shared().arrowheadManager();
    ASSERT_NE(manager, nullptr);
    canvas.becomeActive();
    // Answers each alert at once, so no test waits on a dialog, and keeps its texts for the test
    // to compare.
    platform::gui::DialogAnswerer::setHandler([this](QDialog& dialog, const std::vector<std::string>& texts) {
      alerts.push_back(texts);
      dialog.accept();
    });
    open(1);
  }
  void TearDown() override
  {
    // The handler holds a pointer to this fixture and must be gone before the fixture is.
    platform::gui::DialogAnswerer::setHandler({});
    // Drops the shared panel so that the next test starts with a new one and not with this test's
    // path or width.
    ArrowheadPanel::releaseShared();
    canvas.resignActive();
    PaletteTest::TearDown();
  }

  // End 1 stores its arrowhead as the line's end arrow and end 0 as its start arrow. Opening again
  // also clears the path picked before.
  void open(int whichEnd)
  {
    ASSERT_NE(PVLineStylePanels::installed(), nullptr);
    PVLineStylePanels::installed()->showNewArrowheadPanel(whichEnd);
    ASSERT_NE(panel().panel(), nullptr);
    EXPECT_EQ(panel().whichEnd(), whichEnd);
  }
  static ArrowheadPanel& panel() { return ArrowheadPanel::sharedPalette(); }
  // Get Path, then the user's click on `graphic`.
  void pick(const std::shared_ptr<PVGraphic>& graphic)
  {
    QTest::mouseClick(panel().getPathButton(), Qt::LeftButton);
    ASSERT_EQ(canvas.recording.pushedType, ArrowheadPanel::kPickToolType);
    ASSERT_TRUE(canvas.recording.pushedData && canvas.recording.pick);
    EXPECT_EQ(canvas.recording.pushedData->values.integer("PVSinglePointPickFilter"), std::optional<std::int64_t>(14));
    PVGraphicPickerPick result;
    result.graphic = graphic;
    // The same graphic fills both fields, as for a click on something that lies in no group.
    result.primitiveGraphic = graphic;
    canvas.recording.pick(*canvas.recording.pushedData, result);
  }
  static void typeMultiple(const QString& text)
  {
    QLineEdit* field = panel().arrowheadWidthMultipleTextField();
    field->setText(text);
    // In Qt, setText() clears the modified flag, so it is set again to make the text look typed
    // before Return is pressed.
    field->setModified(true);
    QTest::keyClick(field, Qt::Key_Return);
  }
  // Follows the path without a check, so a path must have been picked first.
  static Rect arrowheadBounds() { return panel().arrowheadPath()->bounds(); }

  PickCanvas canvas;
  PVArrowheadManager* manager = nullptr;
  std::vector<std::vector<std::string>> alerts;
};

TEST_F(NewArrowheadTest, APickedSquareIsCentredAndSizedAcrossTheLineThenResizedAboutTheOrigin)
{
  pick(arrowheadPathGraphic(platform::BezierPath::withRect({100, 100, 20, 20}), true));
  ASSERT_TRUE(panel().arrowheadPath());
  // The square's centre, (110, 110), moves to the origin, and its side of 20 shrinks to the
  // starting width of 3, a factor of 0.15. That leaves it between -1.5 and 1.5 both ways.
  expectArrowheadRect(arrowheadBounds(), {-1.5, -1.5, 3, 3});
  ASSERT_TRUE(panel().arrowheadExampleView()->arrowheadPath());
  const Rect preview = panel().arrowheadExampleView()->bounds();
  const Rect drawn = panel().arrowheadExampleView()->arrowheadPath()->bounds();
  EXPECT_NEAR(drawn.midX(), preview.midX(), 1e-9);
  // The path is 3 line widths high, and 3 × 10 points gives 30.
  EXPECT_NEAR(drawn.size.height, 30, 1e-9) << "ten points to the line width";

  typeMultiple("6");
  expectArrowheadRect(arrowheadBounds(), {-3, -3, 6, 6});
  // Zero, a negative number and text are each turned down: the width stays 6, the field shows 6
  // again and the path keeps its size.
  for (const char* refused : {"0", "-1", "abc"}) {
    SCOPED_TRACE(refused);
    typeMultiple(refused);
    EXPECT_DOUBLE_EQ(panel().arrowheadWidthMultiple(), 6);
    EXPECT_EQ(panel().arrowheadWidthMultipleTextField()->text().toStdString(), "6");
    expectArrowheadRect(arrowheadBounds(), {-3, -3, 6, 6});
  }
}

TEST_F(NewArrowheadTest, NudgesMoveByATenthOfALineWidthAndTurnByADegree)
{
  struct Case {
    int tag;
    Point firstPoint;
  };
  const double c = std::cos(M_PI / 180), s = std::sin(M_PI / 180);
  // Each case gives the place of the square's first corner after one click, starting from (-1.5,
  // -1.5). Tags 0 to 3 move it left, right, up and down by 0.1. Tags 4 and 5 turn it by one degree
  // about the origin: clockwise takes it to about (-1.526, -1.474), counter-clockwise to about
  // (-1.474, -1.526).
  const Case cases[] = {
      {0, {-1.6, -1.5}},
      {1, {-1.4, -1.5}},
      {2, {-1.5, -1.4}},
      {3, {-1.5, -1.6}},
      {4, {-1.5 * c - 1.5 * s, 1.5 * s - 1.5 * c}},   // clockwise
      {5, {-1.5 * c + 1.5 * s, -1.5 * s - 1.5 * c}},  // counter-clockwise
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.tag);
    // A new pick in each round puts the corner back at its start, so the nudges do not add up from
    // case to case.
    pick(arrowheadPathGraphic(platform::BezierPath::withRect({0, 0, 20, 20}), true));
    // Room for three points, as many as a cubic curve element has; only the first is read here.
    Point first[3];
    panel().arrowheadPath()->elementAtIndex(0, first);
    ASSERT_NEAR(first[0].x, -1.5, 1e-9);
    ASSERT_NEAR(first[0].y, -1.5, 1e-9);
    QTest::mouseClick(panel().transformArrowheadMatrix()->cellWithTag(k.tag), Qt::LeftButton);
    panel().arrowheadPath()->elementAtIndex(0, first);
    EXPECT_NEAR(first[0].x, k.firstPoint.x, 1e-9);
    EXPECT_NEAR(first[0].y, k.firstPoint.y, 1e-9);
  }
}

TEST_F(NewArrowheadTest, OKStoresTheArrowheadUnderANewNameMirroredForTheStart)
{
  pick(arrowheadPathGraphic(arrowTriangle(), true));
  // Copied, because opening the panel again below discards its path.
  const platform::BezierPath end = *panel().arrowheadPath();
  QTest::mouseClick(panel().okButton(), Qt::LeftButton);
  EXPECT_FALSE(panel().panel()->isVisible());
  const std::optional<std::string> endName = canvas.context->endArrowName();
  ASSERT_TRUE(endName);
  ASSERT_NE(manager->arrowheadNamed(*endName), nullptr);
  expectArrowheadRect(manager->arrowheadNamed(*endName)->rawPath().bounds(), end.bounds());

  open(0);
  EXPECT_FALSE(panel().arrowheadPath()) << "a fresh definition";
  EXPECT_FALSE(panel().arrowheadExampleView()->arrowheadPath()) << "an empty preview";
  pick(arrowheadPathGraphic(arrowTriangle(), true));
  QTest::mouseClick(panel().okButton(), Qt::LeftButton);
  const std::optional<std::string> startName = canvas.context->startArrowName();
  ASSERT_TRUE(startName);
  const Rect mirrored = manager->arrowheadNamed(*startName)->rawPath().bounds();
  // Mirroring changes the sign of x, so the old right edge becomes the new left one: a box from -2
  // to 5 would come to lie from -5 to 2. Width, height and y stay as they were.
  expectArrowheadRect(mirrored, {-end.bounds().maxX(), end.bounds().minY(), end.bounds().width(), end.bounds().height()});

  EXPECT_NE(*startName, *endName);
  for (const std::string& name : {*startName, *endName}) {
    // The form is that of a UUID in upper case: 36 characters, hexadecimal digits and hyphens,
    // with the first hyphen after eight digits.
    EXPECT_EQ(name.size(), 36u);
    EXPECT_EQ(name.find_first_not_of("0123456789ABCDEF-"), std::string::npos) << name;
    EXPECT_EQ(name[8], '-');
  }
}

TEST_F(NewArrowheadTest, AnythingButAClosedPlainPathIsRefusedAndTheEarlierPathStays)
{
  pick(arrowheadPathGraphic(platform::BezierPath::withRect({0, 0, 20, 20}), true));
  const Rect before = arrowheadBounds();
  platform::BezierPath open;
  open.moveTo({0, 0});
  open.lineTo({10, 30});
  auto group = PVGroupGraphic::make();
  // One graphic is a path but not closed, the other is no path at all; both must bring up the same
  // alert.
  for (const std::shared_ptr<PVGraphic>& refused : {arrowheadPathGraphic(open, false), std::shared_ptr<PVGraphic>(group)}) {
    // Emptied each time, so the count below is of this pick's alerts alone.
    alerts.clear();
    pick(refused);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0][0], "Not Closed Path");
    EXPECT_EQ(alerts[0][1], "You must select a single closed path to define the arrowhead");
    expectArrowheadRect(arrowheadBounds(), before);
  }
}

TEST_F(NewArrowheadTest, OKWithoutAPathOnlyClosesAndALatePickChangesNothing)
{
  // With no path picked, OK must add no name to the manager, so the count is taken beforehand.
  const std::size_t known = manager->arrowheadNames().size();
  QTest::mouseClick(panel().okButton(), Qt::LeftButton);
  EXPECT_EQ(manager->arrowheadNames().size(), known);
  EXPECT_FALSE(panel().panel()->isVisible());

  open(1);
  typeMultiple("4");
  QTest::mouseClick(panel().getPathButton(), Qt::LeftButton);
  // The selector and its data are kept from the first opening, to be called once the panel has
  // been opened anew.
  const PVToolSelector late = canvas.recording.pick;
  const PVToolDataPtr data = canvas.recording.pushedData;
  open(1);  // reopened before the click came
  EXPECT_EQ(panel().arrowheadWidthMultipleTextField()->text().toStdString(), "4") << "the last width stays";
  PVGraphicPickerPick result;
  // A closed square would be accepted in time, so it can only be turned away here for coming late.
  result.primitiveGraphic = arrowheadPathGraphic(platform::BezierPath::withRect({0, 0, 20, 20}), true);
  late(*data, result);
  EXPECT_FALSE(panel().arrowheadPath());
}

}  // namespace
}  // namespace pellmark::testing
