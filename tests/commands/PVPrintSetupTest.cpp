// The print setup sheet (the io layer, which this program links) through its
// controls: the scale worked out for a drawing scaled to the page, the
// scale field's floor, the selection box, the unit of the lengths, and the
// OK button refusing an area that cannot be cut into pages; and the print
// action putting the scale back when the sheet is cancelled.
#include "io/PVDocumentIOActions.h"
#include "io/PVPrintSetupController.h"

#include "canvas/window/PVGraphicsDocumentController.h"

#include "model/PVGraphicsDocument.h"
#include "model/PVPrintArguments.h"
#include "model/PVSelectionList.h"

#include "graphics/fixtures/PathGraphicFixtures.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/services/PVSettingsHub.h"

#include "platform/gui/DialogScript.h"
#include "platform/gui/windows/Window.h"
#include "platform/system/ResourceLocator.h"
#include "platform/system/UserDefaults.h"

#include "support/TestPaths.h"
#include "support/gui/GuiTestApplication.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace pellmark::testing {
namespace {

using platform::Rect;

platform::UserDefaults& printSetupDefaults()
{
  return platform::UserDefaults::standardUserDefaults();
}

// Storing the unit is not enough for a sheet that is already open; the notification makes it show
// its lengths again.
void setPrintSetupUnits(std::int64_t units)
{
  printSetupDefaults().setInteger("Units", units);
  platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr);
}

// Drives the sheet's own widgets and reads the results from the document's print arguments. The
// unit is a stored user default, so it is saved before the tests change it and put back
// afterwards.
class PrintSetupTest : public ::testing::Test {
protected:
  void SetUp() override
  {
    guiTestApplication();
    platform::setResourceFolderOverride((sourceFolder() / "resources").string());
    units_ = printSetupDefaults().integerForKey("Units");
    // Unit 2 is points, so the lengths shown are the stored numbers unless a test picks another
    // unit.
    setPrintSetupUnits(2);
    selection.setOwningDesign(&document.design());
    controller = PVPrintSetupController::create(document, &selection);
    ASSERT_TRUE(controller);
  }
  void TearDown() override
  {
    // The controller works on the document and the selection and goes first, so the notification
    // posted next no longer reaches a sheet.
    controller.reset();
    setPrintSetupUnits(units_);
    platform::setResourceFolderOverride({});
  }

  template <class W>
  W* control(const char* name) const
  {
    W* widget = controller->panel()->findChild<W*>(name);
    // Not an assertion that returns, since those need a void function. A missing widget is
    // reported by name, and the caller still gets the null pointer.
    EXPECT_NE(widget, nullptr) << name;
    return widget;
  }
  QLineEdit* field(const char* name) const { return control<QLineEdit>(name); }
  std::string shown(const char* name) const { return field(name)->text().toStdString(); }
  // Item 0 is one page, 1 is scaled to the page and 2 is an area. Qt emits activated for a user's
  // choice and not for setCurrentIndex, so it is emitted by hand.
  void choosePrintType(int item)
  {
    auto* popUp = control<QComboBox>("printTypePopup");
    popUp->setCurrentIndex(item);
    Q_EMIT popUp->activated(item);
  }
  void type(const char* name, const QString& text)
  {
    QLineEdit* edited = field(name);
    // The old text is selected so that the keystrokes replace it and are not added to it. Return
    // then ends the editing, which is when the sheet takes the value.
    edited->selectAll();
    QTest::keyClicks(edited, text);
    QTest::keyClick(edited, Qt::Key_Return);
  }
  // A missing number reads as −1, so it fails the comparison with the expected value and does not
  // throw.
  double argument(const char* key) const { return document.printArguments().number(key).value_or(-1); }
  Rect area() const
  {
    return {argument(kPVAreaXKey), argument(kPVAreaYKey), argument(kPVAreaWidthKey), argument(kPVAreaHeightKey)};
  }
  std::shared_ptr<PVPathGraphic> addBox(const Rect& r)
  {
    auto graphic = PVPathGraphic::make(filledRect(r, platform::Color::deviceRGB(0.2, 0.4, 0.8)));
    document.design().graphicsLayer(0)->addGraphic(graphic);
    return graphic;
  }

  PVGraphicsDocument document;
  PVSelectionList selection;
  std::unique_ptr<PVPrintSetupController> controller;
  std::int64_t units_ = 0;
};

// The box grows by 2 % about its centre: 1020 × 510, starting at 100 − 10 = 90 and 200 − 5 = 195.
// Across, the scale could be 540 / 1020 = 0.53, and upwards 720 / 510 = 1.41; the smaller one is
// taken so that both sides fit.
TEST_F(PrintSetupTest, ScaledToPageFitsTheDrawingIntoThePrintableArea)
{
  // An empty drawing: nothing to fit, one page at full size.
  document.printInfo.scalingFactor = 0.7;
  choosePrintType(1);
  EXPECT_EQ(argument(kPVScaleKey), 1);
  EXPECT_EQ(document.printInfo.scalingFactor, 1);
  EXPECT_EQ(area(), Rect());
  EXPECT_FALSE(field("regularScaleTextField")->isEnabled());
  EXPECT_FALSE(field("widthTextField")->isEnabled());

  // 1000 × 500 grown by 2 % into 540 × 720 (the printable area less 18).
  addBox({100, 200, 1000, 500});
  // Adding a graphic does not by itself update the sheet; this call works the fit out again. The
  // scale must then be the same in the arguments and in the print info.
  controller->validate();
  EXPECT_NEAR(argument(kPVScaleKey), 540.0 / 1020, 1e-9);
  EXPECT_EQ(document.printInfo.scalingFactor, argument(kPVScaleKey));
  const Rect fitted = area();
  EXPECT_NEAR(fitted.minX(), 90, 1e-9);
  EXPECT_NEAR(fitted.minY(), 195, 1e-9);
  EXPECT_NEAR(fitted.width(), 1020, 1e-9);
  EXPECT_NEAR(fitted.height(), 510, 1e-9);

  // Leaving it for one page puts the scale back to 100 %.
  choosePrintType(0);
  EXPECT_EQ(argument(kPVScaleKey), 1);
  EXPECT_EQ(document.printInfo.scalingFactor, 1);
  EXPECT_EQ(shown("regularScaleTextField"), "100");
  EXPECT_TRUE(field("regularScaleTextField")->isEnabled());
}

// The field is in per cent and the stored scale is a factor: 37.5 becomes 0.375. An entry of 2 is
// raised to 5, in the field as well as in both stored scales, while 250 passes unchanged.
TEST_F(PrintSetupTest, TheScaleFieldTakesAtLeastFivePerCent)
{
  struct Case {
    const char* typed;
    const char* shown;
    double scale;
  };
  for (const Case& c : {Case{"2", "5", 0.05}, Case{"250", "250", 2.5}, Case{"37.5", "37.5", 0.375}}) {
    SCOPED_TRACE(c.typed);
    type("regularScaleTextField", c.typed);
    EXPECT_EQ(shown("regularScaleTextField"), c.shown);
    EXPECT_DOUBLE_EQ(argument(kPVScaleKey), c.scale);
    EXPECT_DOUBLE_EQ(document.printInfo.scalingFactor, c.scale);
  }
}

TEST_F(PrintSetupTest, TheSelectionBoxIsOffAndDisabledWithoutASelection)
{
  // A flag left over from an earlier print. With nothing selected, validate has to clear it in the
  // arguments too, not just in the box.
  document.printArguments()[kPVPrintSelectionOnlyKey] = true;
  controller->validate();
  auto* box = control<QCheckBox>("selectedOnlyCheckBox");
  EXPECT_FALSE(box->isChecked());
  EXPECT_FALSE(box->isEnabled());
  EXPECT_EQ(document.printArguments().boolean(kPVPrintSelectionOnlyKey), false);

  // With a selection, ticking it scales the selection alone to the page.
  addBox({0, 0, 100, 100});
  // The larger box stays unselected. Fitting the whole drawing would give a width of 100 × 1.02 =
  // 102, so 51 × 1.02 = 52.02 can come from the selection alone.
  selection.clearListAndAddAllGraphicsInArray({addBox({0, 0, 51, 51})});
  choosePrintType(1);
  ASSERT_TRUE(box->isEnabled());
  // Clicks near the left edge, where the box itself is drawn; the widget can be wider than the
  // part that answers a click.
  QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(4, box->height() / 2));
  EXPECT_EQ(document.printArguments().boolean(kPVPrintSelectionOnlyKey), true);
  EXPECT_NEAR(argument(kPVAreaWidthKey), 51 * 1.02, 1e-9);
}

TEST_F(PrintSetupTest, TheLengthsFollowTheUnit)
{
  choosePrintType(2);
  // Written straight into the arguments, so the field shows it after the unit notification sent in
  // the loop. The stored 36 points read as 36 / 72 = 0.5 inch, or 1.27 cm.
  document.printArguments()[kPVAreaXKey] = 36.0;
  struct Case {
    std::int64_t unit;
    std::vector<std::string> fields;  // width, height, x, y, overlap
  };
  const Case cases[] = {
      {0, {"10.50 in", "8.00 in", "0.50 in", "0.00 in", "0.25 in"}},
      {1, {"26.67 cm", "20.32 cm", "1.27 cm", "0.0 cm", "0.64 cm"}},
      {2, {"756 pt", "576 pt", "36 pt", "0 pt", "18 pt"}},
      {3, {"266.7 mm", "203.2 mm", "12.7 mm", "0.0 mm", "6.35 mm"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.unit);
    setPrintSetupUnits(c.unit);
    EXPECT_EQ((std::vector<std::string>{shown("widthTextField"), shown("heightTextField"), shown("originXTextField"),
                                        shown("originYTextField"), shown("overlapTextField")}),
              c.fields);
  }
  // A typed length is read in the unit shown.
  type("widthTextField", "100");
  EXPECT_NEAR(argument(kPVAreaWidthKey), 100 * 72 / 25.4, 1e-9);
}

// The checks on the area depend on the print type. A width of 0 is refused for an area but
// accepted for an empty drawing scaled to the page, and one page accepts even an overlap of 1000.
TEST_F(PrintSetupTest, OKRefusesAnAreaThatCannotBeCutIntoPages)
{
  EXPECT_EQ(control<QComboBox>("printTypePopup")->count(), 3);  // no colorway print to offer
  platform::gui::Window window(Rect({100, 100}, {400, 300}), platform::gui::WindowKind::Document);
  struct Case {
    const char* what;
    const char* printType;
    double width, height, overlap;
    bool accepted;
  };
  const Case cases[] = {
      {"no width", kPVPrintArea, 0, 100, 18, false},
      {"negative height", kPVPrintArea, 100, -5, 18, false},
      {"negative overlap", kPVPrintArea, 100, 100, -1, false},
      {"overlap as wide as the printable area", kPVPrintArea, 1000, 100, 576, false},
      {"a good area", kPVPrintArea, 1000, 700, 18, true},
      {"an empty drawing scaled to the page", kPVPrintScaledToPage, 0, 0, 18, true},
      {"one page ignores the area", kPVPrintPage, 0, 0, 1000, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    platform::PlistDictionary& args = document.printArguments();
    args[kPVPrintTypeKey] = c.printType;
    args[kPVAreaWidthKey] = c.width;
    args[kPVAreaHeightKey] = c.height;
    args[kPVAreaOverlapKey] = c.overlap;
    controller->validate();
    std::vector<int> ended;
    // The callback writes into a vector that lasts for one pass of the loop, so both branches
    // below must see the sheet end before the next case starts.
    controller->beginSheet(window, [&](int code) { ended.push_back(code); });
    DialogScript script;
    if (!c.accepted)
      script.click("OK");
    control<QPushButton>("okButton")->click();
    if (c.accepted) {
      EXPECT_EQ(ended, std::vector<int>{1});
      EXPECT_TRUE(script.shown.empty());
    } else {
      // After a refusal the sheet stays open and its callback has not run. Cancel then ends it
      // with code 0, where an accepted OK gives 1.
      EXPECT_TRUE(ended.empty());
      ASSERT_EQ(script.shown.size(), 1u);
      EXPECT_EQ(script.shown[0][0], "Invalid Print Area");
      EXPECT_TRUE(controller->panel()->isVisible());
      control<QPushButton>("cancelButton")->click();
      EXPECT_EQ(ended, std::vector<int>{0});
    }
  }
}

// Calls the end handler directly with the cancel code 0, without showing a sheet. The scale saved
// under kPVSavedScaleKey must replace the 0.3 in both the arguments and the print info, which have
// to agree.
TEST(PrintActionsTest, CancellingTheSetupSheetPutsTheScaleBack)
{
  PVGraphicsDocumentController document;
  PVDocumentIOActions actions(document);
  PVGraphicsDocument& model = document.graphicsDocument();
  model.printArguments()[kPVSavedScaleKey] = 0.8;
  model.printArguments()[kPVScaleKey] = 0.3;
  model.printInfo.scalingFactor = 0.3;
  actions.printSetupPanelDidEnd(0);
  EXPECT_EQ(model.printArguments().number(kPVScaleKey), 0.8);
  EXPECT_EQ(model.printInfo.scalingFactor, 0.8);
}

}  // namespace
}  // namespace pellmark::testing
