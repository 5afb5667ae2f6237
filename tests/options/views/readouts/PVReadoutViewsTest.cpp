/*
 * Checks the readout rows of the options palette: angle, distance, lower-left corner and zoom.
 * Values go in through a setter, the canvas or typing, and the text fields are read back, lengths
 * in the unit chosen by the Units default. Since that default and the row views outlast a test,
 * SetUp saves the unit, and TearDown detaches the row and puts the unit back.
 */
#include "graphics/services/PVSettingsHub.h"
#include "options/OptionsFixture.h"
#include "options/framework/PVHeaderLabelControlsView.h"
#include "options/views/readouts/PVAngleReadoutControlsView.h"
#include "options/views/readouts/PVDistanceReadoutControlsView.h"
#include "options/views/readouts/PVViewLowerLeftReadoutControlsView.h"
#include "options/views/readouts/PVZoomReadoutControlsView.h"
#include "platform/system/UserDefaults.h"

#include <QLineEdit>
#include <QTest>

#include <numbers>

using namespace pellmark::testing;

namespace {

class ReadoutViewsTest : public OptionsTest {
protected:
  void SetUp() override
  {
    OptionsTest::SetUp();
    savedUnits_ = platform::UserDefaults::standardUserDefaults().integerForKey("Units");
  }
  void TearDown() override
  {
    set.detachFromSuperview();
    setUnits(savedUnits_);
    OptionsTest::TearDown();
  }
  void show(PVToolControlsView& row, PVToolContext* context)
  {
    set.setToolControlsViews({&row, &PVHeaderLabelControlsView::sharedControlsView()});
    attach(set, context);
    set.validate();
  }
  static void setUnits(std::int64_t units)
  {
    // The default is stored before the post, so a row that rereads it on the notice finds the new
    // unit. Code 0 is inches, 1 centimetres and 2 points.
    platform::UserDefaults::standardUserDefaults().setInteger("Units", units);
    platform::NotificationCenter::defaultCenter().post(kPVUnitsChanged, nullptr);
  }
  static std::string text(const QLineEdit* field) { return field->text().toStdString(); }

  TestControlSet set;

private:
  std::int64_t savedUnits_ = 0;
};

}  // namespace

TEST_F(ReadoutViewsTest, AngleShowsTheSizeInDegrees)
{
  PVAngleReadoutControlsView& row = PVAngleReadoutControlsView::sharedControlsView();
  row.setAngleReadout(-std::numbers::pi / 2);
  // rfind from position 0 can match only at the start, so this tests the prefix 90 and leaves open
  // what follows it.
  EXPECT_EQ(text(row.angleReadoutTextField()).rfind("90", 0), 0u) << text(row.angleReadoutTextField());
}

TEST_F(ReadoutViewsTest, DistanceFollowsTheUnitWithoutWearingDown)
{
  PVDistanceReadoutControlsView& row = PVDistanceReadoutControlsView::sharedControlsView();
  setUnits(0);
  row.setDistanceReadout(72);
  EXPECT_EQ(text(row.distanceReadoutTextField()), "1.00 in");
  setUnits(1);
  EXPECT_EQ(text(row.distanceReadoutTextField()), "2.54 cm");

  row.setDistanceReadout(50);
  // 50 points read 0.69 in, which turned back would be 49.68; the value must come from the stored
  // distance, not from the rounded text.
  for (int i = 0; i < 10; ++i)
    setUnits(i % 2 == 0 ? 0 : 1);
  setUnits(2);
  EXPECT_EQ(text(row.distanceReadoutTextField()), "50 pt");
  EXPECT_EQ(row.distance(), 50);
}

TEST_F(ReadoutViewsTest, LowerLeftFollowsTheCanvasAsItScrolls)
{
  setUnits(2);
  PVViewLowerLeftReadoutControlsView& row = PVViewLowerLeftReadoutControlsView::sharedControlsView();
  show(row, canvas.context.get());
  EXPECT_TRUE(row.lowerLeftXReadoutTextField()->isEnabled());
  EXPECT_EQ(text(row.lowerLeftXReadoutTextField()), "0 pt");
  // No validate() follows the scroll or the change of unit, so the row has to update by itself.
  canvas.setBounds(platform::Rect(36, -72, 400, 300), false);
  EXPECT_EQ(text(row.lowerLeftXReadoutTextField()), "36 pt");
  EXPECT_EQ(text(row.lowerLeftYReadoutTextField()), "-72 pt");
  setUnits(0);
  EXPECT_EQ(text(row.lowerLeftXReadoutTextField()), "0.50 in");

  set.detachFromSuperview();
  show(row, nullptr);
  EXPECT_FALSE(row.lowerLeftXReadoutTextField()->isEnabled());
}

TEST_F(ReadoutViewsTest, TypedMagnificationZoomsAsOneViewUndoStepAndRefusesWhatIsNoZoom)
{
  PVZoomReadoutControlsView& row = PVZoomReadoutControlsView::sharedControlsView();
  show(row, canvas.context.get());
  QLineEdit* field = row.magnificationReadoutTextField();
  EXPECT_EQ(text(field), "100%");
  auto type = [&](const char* typed) {
    field->setFocus();
    field->selectAll();
    QTest::keyClicks(field, typed);
    QTest::keyClick(field, Qt::Key_Return);
  };
  type("200");
  // The field shows percent and the canvas holds a factor: 200 becomes 2.
  EXPECT_DOUBLE_EQ(canvas.magnification(), 2);
  EXPECT_EQ(text(field), "200%");
  canvas.viewUndo.undo();
  EXPECT_DOUBLE_EQ(canvas.magnification(), 1);
  EXPECT_EQ(text(field), "100%");

  for (const char* refused : {"0", "-5", "abc", "inf"}) {
    SCOPED_TRACE(refused);
    type(refused);
    EXPECT_DOUBLE_EQ(canvas.magnification(), 1);
    EXPECT_EQ(text(field), "100%");
  }
  // One undo has emptied the stack, so the typed zoom was a single step and the refused entries
  // added none.
  EXPECT_FALSE(canvas.viewUndo.canUndo());

  set.detachFromSuperview();
  show(row, nullptr);
  EXPECT_FALSE(field->isEnabled());
  EXPECT_EQ(text(field), "100%");
}
