// The brush tools' panel: its rows by brush type, the widths in the user's
// unit with their bounds, the type pop-up's pick item, the width example's
// edges, the one-value rows' notices, and the end of apply-brush-to-path
// mode when the user leaves the brush tools.

#include "options/OptionsFixture.h"

#include "canvas/interfaces/PVBrushPboardType.h"
#include "graphics/brushes/PVBrush.h"
#include "options/framework/PVHeaderLabelControlsView.h"
#include "options/sets/PVBrushToolControlSet.h"
#include "options/views/PVBrushColorControlsView.h"
#include "options/views/PVBrushExtrasControlsView.h"
#include "options/views/PVBrushShellServices.h"
#include "options/views/PVBrushParameterControlsViews.h"
#include "options/views/PVBrushTypeControlsView.h"
#include "options/views/PVBrushWidthControlsView.h"
#include "graphics/brushes/PVMultiPathBrushGraphic.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"
#include "platform/gui/controls/ControlAdapters.h"
#include "platform/gui/controls/SegmentedControl.h"
#include "platform/gui/panels/DialogAnswerer.h"
#include "platform/system/UserDefaults.h"

#include <QComboBox>
#include <QDialog>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSlider>
#include <QTest>

#include <algorithm>

namespace pellmark::testing {
namespace {

void typeIntoBrushField(QLineEdit* field, const QString& text)
{
  ASSERT_NE(field, nullptr);
  field->setFocus();
  field->selectAll();
  QTest::keyClicks(field, text);
  QTest::keyClick(field, Qt::Key_Return);
}

// The user's unit for one case; the one before comes back at its end.
class UnitsForCase {
public:
  explicit UnitsForCase(std::int64_t units) : saved_(defaults().integerForKey("Units")) { set(units); }
  ~UnitsForCase() { set(saved_); }

private:
  static platform::UserDefaults& defaults() { return platform::UserDefaults::standardUserDefaults(); }
  static void set(std::int64_t units)
  {
    defaults().setInteger("Units", units);
    platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr);
  }
  std::int64_t saved_;
};

class BrushToolControlSetTest : public OptionsTest {
protected:
  void SetUp() override
  {
    OptionsTest::SetUp();
    brush->setBrushType(PVBrush::kSmooth);
    brush->setMaxBrushWidth(25);
    brush->setMinBrushWidth(5);
    context().setCurrentBrush(brush);
  }
  void TearDown() override
  {
    set().detachFromSuperview();
    set().setToolContext(nullptr);
    context().setApplyBrushToPathMode(false);
    context().setBrushInspectorHasOnlyPaths(false);
    OptionsTest::TearDown();
  }

  static PVBrushToolControlSet& set() { return PVToolControlSet::sharedControlSet<PVBrushToolControlSet>(); }
  PVToolContext& context() { return *canvas.context; }
  void showPanel()
  {
    set().detachFromSuperview();
    attach(set(), &context());
    set().validate();
  }

  std::shared_ptr<PVBrush> brush = std::make_shared<PVBrush>();
};

TEST_F(BrushToolControlSetTest, ThePanelShowsTheRowsOfTheCurrentBrushsType)
{
  PVToolControlsView* width = &PVBrushWidthControlsView::sharedControlsView();
  PVToolControlsView* color = &PVBrushColorControlsView::sharedControlsView();
  PVToolControlsView* hairs = &PVNumHairsControlsView::sharedControlsView();
  PVToolControlsView* shades = &PVNumShadesControlsView::sharedControlsView();
  PVToolControlsView* type = &PVBrushTypeControlsView::sharedControlsView();
  struct Case {
    std::int64_t brushType;
    std::vector<PVToolControlsView*> shown;
    std::vector<PVToolControlsView*> hidden;
  };
  const Case cases[] = {
      {PVBrush::kSmooth, {width, color, type}, {hairs, shades}},
      {PVBrush::kObject, {width, type}, {color, hairs, shades}},
      {PVBrush::kMultiHair, {width, color, hairs, type}, {shades}},
      {PVBrush::kShaded, {width, color, shades, type}, {hairs}},
      {7, {}, {width, color, hairs, shades, type}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.brushType);
    brush->setBrushType(c.brushType);
    showPanel();
    const auto& list = set().toolControlsViews();
    for (PVToolControlsView* row : c.shown)
      EXPECT_NE(std::find(list.begin(), list.end(), row), list.end()) << row->interfaceName();
    for (PVToolControlsView* row : c.hidden)
      EXPECT_EQ(std::find(list.begin(), list.end(), row), list.end()) << row->interfaceName();
    EXPECT_EQ(list.empty(), c.brushType == 7) << "a type outside 1 to 4 shows an empty panel";
  }
  brush->setBrushType(PVBrush::kSmooth);
  showPanel();
  EXPECT_EQ(set().titleText(), "Brush");
}

TEST_F(BrushToolControlSetTest, WidthsAreShownInTheUsersUnitAndKeptInBounds)
{
  PVBrushWidthControlsView& row = PVBrushWidthControlsView::sharedControlsView();
  {
    UnitsForCase centimetres(1);
    showPanel();
    EXPECT_EQ(row.brushMaxWidthTextField()->text().toStdString(), "0.88 cm");
    EXPECT_NEAR(row.brushMaxWidthSlider()->maximum() / PVBrushWidthControlsView::kSliderSteps, 3.81, 1e-9);
    EXPECT_DOUBLE_EQ(row.brushMaxWidthStepper()->singleStep(), 0.1);
  }
  UnitsForCase points(2);
  showPanel();
  struct Case {
    const char* name;
    double minimum, maximum;  // before, in points
    bool typedMinimum;
    QString typed;
    double storedMinimum, storedMaximum;
    bool posts;
  };
  const Case cases[] = {
      {"a maximum below half a point", 0, 10, false, "0.2", 0, 0.5, true},
      {"a minimum above the maximum", 5, 25, true, "30", 25, 25, true},
      {"a maximum below the minimum", 12, 25, false, "4", 12, 12, true},
      {"a minimum below nothing", 5, 25, true, "-3", 0, 25, true},
      {"a minimum that is no number", 5, 25, true, "abc", 5, 25, false},
      {"a maximum that is no number", 5, 25, false, "nan", 5, 25, false},
  };
  NotificationCount changes(PVBrushUISettingsChanged);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    context().setMaxBrushWidth(c.maximum);
    context().setMinBrushWidth(c.minimum);
    set().validate();
    const int before = changes.count;
    typeIntoBrushField(c.typedMinimum ? row.brushMinWidthTextField() : row.brushMaxWidthTextField(), c.typed);
    EXPECT_DOUBLE_EQ(context().minBrushWidth(), c.storedMinimum);
    EXPECT_DOUBLE_EQ(context().maxBrushWidth(), c.storedMaximum);
    const QLineEdit* shown = c.typedMinimum ? row.brushMinWidthTextField() : row.brushMaxWidthTextField();
    const double stored = c.typedMinimum ? c.storedMinimum : c.storedMaximum;
    EXPECT_EQ(shown->text(), QString::number(stored) + " pt") << "the row shows what is stored";
    EXPECT_EQ(changes.count - before, c.posts ? 1 : 0);
  }

  UnitsForCase unknown(7);
  context().setMaxBrushWidth(25);
  showPanel();
  EXPECT_EQ(row.brushMaxWidthTextField()->text().toStdString(), "25 pt") << "points, as the factor is 1";
}

TEST_F(BrushToolControlSetTest, TheExamplesEdgesAreTheWidthsInScreenPixels)
{
  UnitsForCase points(2);
  brush->setBrushColor(platform::Color::calibratedRGB(1, 0, 0));
  context().setMaxBrushWidth(36);   // 50 pixels at 100 dots an inch
  context().setMinBrushWidth(7.2);  // 10 pixels
  showPanel();
  PVBrushWidthExampleView* example = PVBrushWidthControlsView::sharedControlsView().brushWidthExampleView();
  ASSERT_NE(example, nullptr);
  ASSERT_DOUBLE_EQ(PVSettingsHub::shared().screenDPI(), 100);
  const platform::Rect r = example->bounds();
  auto redAcross = [&](double y) {
    int count = 0;
    for (double x = r.minX() + 0.5; x < r.maxX(); x += 1)
      count += pixelAt(*example, {x, y}).red() > 200 && pixelAt(*example, {x, y}).blue() < 100;
    return count;
  };
  EXPECT_NEAR(redAcross(r.minY() + 0.5), 10, 1) << "the bottom edge is the minimum";
  EXPECT_NEAR(redAcross(r.maxY() - 0.5), 50, 1) << "the top edge is the maximum";
}

TEST_F(BrushToolControlSetTest, ThePickItemShowsWhileOnlyPathsAreSelectedAndGoesWithARealChoice)
{
  PVBrushTypeControlsView& row = PVBrushTypeControlsView::sharedControlsView();
  context().setApplyBrushToPathMode(true);
  context().setBrushInspectorHasOnlyPaths(true);
  canvas.engine.type = 9;
  showPanel();
  QComboBox* popUp = row.brushTypePopUp();
  ASSERT_NE(popUp, nullptr);
  ASSERT_EQ(popUp->count(), 5);
  EXPECT_EQ(popUp->currentText().toStdString(), "Pick a brush to apply to the paths.");
  auto* menu = dynamic_cast<platform::gui::ComboBoxControl*>(platform::gui::Control::attach(popUp));
  EXPECT_EQ(menu->selectedTag(), PVBrushTypeControlsView::kPickABrushTag);

  NotificationCount changes(PVBrushUISettingsChanged);
  row.handleBrushTypePopUp(menu);
  EXPECT_EQ(canvas.engine.type, 9) << "choosing the pick item does nothing";
  EXPECT_TRUE(context().brushInspectorHasOnlyPaths());

  auto multiHair = std::make_shared<PVBrush>();
  multiHair->setBrushType(PVBrush::kMultiHair);
  context().setCurrentBrush(multiHair);
  context().setCurrentBrush(brush);
  popUp->setCurrentIndex(2);
  row.handleBrushTypePopUp(menu);
  EXPECT_EQ(canvas.engine.type, 25);
  EXPECT_EQ(context().currentBrush(), multiHair);
  EXPECT_FALSE(context().brushInspectorHasOnlyPaths());
  EXPECT_EQ(popUp->count(), 4) << "the pick item is gone";
  EXPECT_GE(changes.count, 1);
}

TEST_F(BrushToolControlSetTest, AOneValueEditAsksForValidationThenTellsTheCanvas)
{
  brush->setBrushType(PVBrush::kMultiHair);
  showPanel();
  std::vector<std::string> posted;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto validation =
      center.addObserver(kPVToolUINeedsValidation, nullptr, [&](const auto&) { posted.push_back("validate"); });
  auto settings = center.addObserver(PVBrushUISettingsChanged, nullptr, [&](const platform::Notification& n) {
    posted.push_back(n.object == static_cast<const PVActiveCanvas*>(&canvas) ? "settings" : "settings of another");
  });
  typeIntoBrushField(PVNumHairsControlsView::sharedControlsView().countTextField(), "12");
  EXPECT_EQ(brush->numHairs(), 12);
  EXPECT_EQ(posted, (std::vector<std::string>{"validate", "settings"}));
}

TEST_F(BrushToolControlSetTest, LeavingTheBrushToolsEndsApplyBrushToPathMode)
{
  showPanel();
  struct Case {
    std::int64_t next;
    bool modeStays;
  };
  for (const Case c :
       {Case{24, true}, Case{25, true}, Case{26, true}, Case{9, true}, Case{10, false}, Case{31, false}}) {
    SCOPED_TRACE(c.next);
    context().setApplyBrushToPathMode(true);
    set().endToolSetWithNextToolType(c.next);
    EXPECT_EQ(context().applyBrushToPathMode(), c.modeStays);
  }
}

// The brush box as the panel sees it: one slot, or none when full.
class FakeBrushBox : public PVBrushBox, public PVBrushBoxSlot {
public:
  PVBrushBoxSlot* firstEmptyBrushSlot() const override { return full ? nullptr : const_cast<FakeBrushBox*>(this); }
  bool setNewBrush(std::shared_ptr<PVBrush> brush) override
  {
    parked = std::move(brush);
    return parked != nullptr;
  }
  bool full = false;
  std::shared_ptr<PVBrush> parked;
};

std::shared_ptr<PVGraphic> smoothStroke(const platform::Color& fill)
{
  auto brush = std::make_shared<PVBrush>();
  brush->setBrushType(PVBrush::kSmooth);
  brush->setMaxBrushWidth(14);
  platform::BezierPath spine;
  spine.moveTo({0, 2});
  spine.lineTo({40, 2});
  return PVMultiPathBrushGraphic::make({platform::BezierPath::withRect({{0, 0}, {40, 5}})}, spine, std::nullopt, fill,
                                       0, 1, PVShadingRule::kConstant, brush, true);
}

std::shared_ptr<PVGraphic> plainPath()
{
  PVPathGraphic::Attributes attributes;
  attributes.path = platform::BezierPath::withRect({{0, 0}, {30, 30}});
  attributes.strokeColor = platform::Color::black();
  attributes.isClosed = true;
  return PVPathGraphic::make(attributes);
}

class BrushExtrasTest : public BrushToolControlSetTest {
protected:
  void SetUp() override
  {
    BrushToolControlSetTest::SetUp();
    PVBrushBox::install(&box);
    platform::gui::DialogAnswerer::setHandler([this](QDialog& dialog, const std::vector<std::string>& texts) {
      alerts.push_back(texts);
      dialog.accept();
    });
  }
  void TearDown() override
  {
    platform::gui::DialogAnswerer::setHandler({});
    PVBrushBox::install(nullptr);
    BrushToolControlSetTest::TearDown();
  }
  void turnApplyModeOn()
  {
    PVBrushExtrasControlsView& row = PVBrushExtrasControlsView::sharedControlsView();
    platform::gui::SegmentedControl* apply = row.applyBrushToPathModeSegmentedControl();
    ASSERT_NE(apply, nullptr);
    apply->setSelected(true, 0);
    row.handleApplyBrushToPathModeSegmentedControl(apply);
  }

  FakeBrushBox box;
  std::vector<std::vector<std::string>> alerts;
};

TEST_F(BrushExtrasTest, TurningApplyModeOnTakesTheBrushOfTheFirstStrokeSelected)
{
  const platform::Color green = platform::Color::calibratedRGB(0, 0.5, 0);
  struct Case {
    const char* name;
    std::function<std::vector<std::shared_ptr<PVGraphic>>()> selection;
    bool brushTaken;
    bool onlyPaths;
    bool alert;
  };
  const Case cases[] = {
      {"a grouped smooth stroke and a path",
       [&] {
         auto group = PVGroupGraphic::make();
         group->addGraphic(smoothStroke(green));
         return std::vector<std::shared_ptr<PVGraphic>>{group, plainPath()};
       },
       true, false, false},
      {"paths only",
       [] {
         return std::vector<std::shared_ptr<PVGraphic>>{plainPath(), plainPath()};
       },
       false, true, false},
      {"text only",
       [] {
         platform::TextAttributes attributes;
         attributes.font = platform::Font::systemFont(24);
         return std::vector<std::shared_ptr<PVGraphic>>{
             PVTextGroupGraphic::make(platform::AttributedString("I", attributes), {}, {0, 50}, {0, 50}, 0, {})};
       },
       false, false, true},
      {"nothing", [] { return std::vector<std::shared_ptr<PVGraphic>>{}; }, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    canvas.selection.clearList();
    for (const auto& graphic : c.selection())
      canvas.select(graphic);
    context().setApplyBrushToPathMode(false);
    context().setCurrentBrush(brush);
    canvas.engine.type = 26;
    alerts.clear();
    showPanel();

    turnApplyModeOn();

    EXPECT_TRUE(context().applyBrushToPathMode());
    EXPECT_EQ(context().currentBrush() != brush, c.brushTaken);
    if (c.brushTaken) {
      EXPECT_EQ(context().currentBrush()->brushType(), PVBrush::kSmooth);
      EXPECT_EQ(context().currentBrush()->brushColor().components()[1], green.components()[1]) << "the stroke's fill";
      EXPECT_EQ(canvas.engine.type, 9);
    }
    EXPECT_EQ(context().brushInspectorHasOnlyPaths(), c.onlyPaths);
    ASSERT_EQ(alerts.size(), c.alert ? 1u : 0u);
    if (c.alert) {
      EXPECT_EQ(alerts[0][0], "Cannot apply brush.");
      EXPECT_EQ(alerts[0][1], "Brushes can be applied only to paths and existing brush strokes.");
    }
  }

  // While the mode is on the panel follows the selection.
  canvas.selection.clearList();
  canvas.select(smoothStroke(platform::Color::calibratedRGB(0, 0, 1)));
  EXPECT_EQ(context().currentBrush()->brushColor().components()[2], 1.0);
}

TEST_F(BrushExtrasTest, SendingToTheBrushBoxParksABlackCopyOrSaysTheBoxIsFull)
{
  PVBrushExtrasControlsView& row = PVBrushExtrasControlsView::sharedControlsView();
  brush->setBrushColor(platform::Color::calibratedRGB(1, 0, 0));
  showPanel();
  row.handleSendBrushToBrushBoxSegmentedControl(nullptr);
  ASSERT_NE(box.parked, nullptr);
  EXPECT_NE(box.parked, brush) << "a copy";
  EXPECT_EQ(box.parked->brushColor().components()[0], 0);
  EXPECT_EQ(brush->brushColor().components()[0], 1) << "the current brush stays as it was";
  EXPECT_TRUE(alerts.empty());

  box.full = true;
  box.parked.reset();
  row.handleSendBrushToBrushBoxSegmentedControl(nullptr);
  EXPECT_EQ(box.parked, nullptr);
  ASSERT_EQ(alerts.size(), 1u);
  EXPECT_EQ(alerts[0][0], "Brush Box");
  EXPECT_EQ(alerts[0][1], "The Brush Box is currently full.\n You must remove a brush to make room for another.");
}

}  // namespace
}  // namespace pellmark::testing
