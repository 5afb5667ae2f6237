// Borderless key windows, the click-dismiss window, the striped table, the
// vertically centring cell and the tool-tip string.
#include "platform/gui/windows/PVClickDismissBorderlessWindow.h"
#include "platform/gui/controls/widgets/PVStripedRowTableView.h"
#include "platform/gui/controls/common/PVToolTipString.h"
#include "platform/gui/controls/cells/PVVCenteredTextFieldCell.h"
#include "platform/gui/controls/cells/ScaledImageCell.h"
#include "support/gui/GuiTestApplication.h"
#include "support/gui/WindowDriver.h"

#include <QHeaderView>
#include <QImage>
#include <QPainter>
#include <QStandardItemModel>

#include <gtest/gtest.h>

using namespace platform::gui;

namespace {

class SmallViewsTest : public ::testing::Test {
protected:
  void SetUp() override { pellmark::testing::guiTestApplication(); }
};

TEST_F(SmallViewsTest, BorderlessKeyWindowTakesTheKeyboardAPlainBorderlessOneDoesNot)
{
  // Neither window is shown: both answers come from the kind of window, not from its state on the
  // screen.
  Window plain(platform::Rect(0, 0, 100, 100), WindowKind::Borderless);
  PVBorderlessKeyWindow keyWindow(platform::Rect(0, 0, 100, 100));
  EXPECT_FALSE(plain.canBecomeKeyWindow());
  EXPECT_TRUE(keyWindow.canBecomeKeyWindow());
  EXPECT_FALSE(keyWindow.canBecomeMainWindow());
}

TEST_F(SmallViewsTest, ClickDismissWindowGoesAwayOnAClickAndStaysAway)
{
  PVClickDismissBorderlessWindow window(platform::Rect(100, 100, 200, 120));
  window.orderFront();
  ASSERT_TRUE(window.isVisible());
  EXPECT_TRUE(window.acceptsFirstResponder());
  Event click;
  click.type = EventType::LeftMouseDown;
  click.location = {50, 50};
  // Handed straight to the window, so this checks its handler alone; the next case sends a click
  // through the driver.
  window.mouseDown(click);
  EXPECT_FALSE(window.isVisible());
  window.orderOut();  // the splash timer's later close does nothing more
  EXPECT_FALSE(window.isVisible());
}

// On a desktop the panel is seldom key when the user clicks it: the click
// that would only make it key dismisses it too.
TEST_F(SmallViewsTest, ClickDismissWindowGoesAwayOnAClickThatActivatesIt)
{
  PVClickDismissBorderlessWindow window(platform::Rect(100, 100, 200, 120));
  pellmark::testing::WindowDriver::showAndWait(window);
  // Shown second so that it takes the key state from the first window. The assertion below makes
  // sure it did, as the case would otherwise prove nothing.
  PVBorderlessKeyWindow other(platform::Rect(400, 100, 100, 100));
  pellmark::testing::WindowDriver::showAndWait(other);
  ASSERT_FALSE(window.isKeyWindow());
  pellmark::testing::WindowDriver driver(window);
  driver.click({50, 50});
  EXPECT_FALSE(window.isVisible());
}

bool isStripe(const QImage& image, int y)
{
  // pixel includes the alpha, and rgb() is always opaque, so the comparison works only on an
  // opaque image such as one filled with white first. Column 10 stands for the whole row.
  return image.pixel(10, y) == PVStripedRowTableView::stripeColor().rgb();
}

TEST_F(SmallViewsTest, StripesCoverTheOddRowsThatMeetTheClip)
{
  QImage image(100, 200, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    // The inner block ends the painter before the image is read.
    QPainter painter(&image);
    PVStripedRowTableView::drawStripesInRect(painter, QRectF(0, 45, 100, 85), 20);
  }
  // Row r spans 20r to 20r + 20; only rows 3 and 5 are odd and meet 45–130.
  for (int row = 0; row < 10; ++row) {
    SCOPED_TRACE(row);
    // Row 1 ends at 40, above the clip, and row 7 starts at 140, below it. Rows 2, 4 and 6 meet
    // the clip but are even.
    bool striped = row == 3 || row == 5;
    // One point near the top and one near the bottom of each row, 61 and 78 for row 3, so a stripe
    // that is shifted or too short is noticed.
    EXPECT_EQ(isStripe(image, row * 20 + 1), striped);
    EXPECT_EQ(isStripe(image, row * 20 + 18), striped);
  }
}

TEST_F(SmallViewsTest, TableStripesItsOddRowsBehindTheCells)
{
  QStandardItemModel model(4, 1);
  PVStripedRowTableView table;
  table.setModel(&model);
  table.horizontalHeader()->hide();
  table.verticalHeader()->hide();
  table.setShowGrid(false);
  // Lowered first, because a header does not take a default size below its minimum and a style's
  // minimum may exceed 20.
  table.verticalHeader()->setMinimumSectionSize(1);
  table.verticalHeader()->setDefaultSectionSize(20);
  table.resize(120, 140);
  table.show();
  EXPECT_DOUBLE_EQ(table.rowPitch(), 20);

  QImage image = table.viewport()->grab().toImage();
  // The grabbed image is in device pixels, so the points below are scaled before they are looked
  // up.
  double scale = image.devicePixelRatio();
  auto striped = [&](int y) {
    return image.pixel(static_cast<int>(10 * scale), static_cast<int>(y * scale)) ==
           PVStripedRowTableView::stripeColor().rgb();
  };
  EXPECT_FALSE(striped(10));
  EXPECT_TRUE(striped(30));
  EXPECT_FALSE(striped(50));
  EXPECT_TRUE(striped(70));
  // Four rows of 20 end at 80; 110 lies where row 5 would be, which is odd.
  EXPECT_TRUE(striped(110));  // below the last row the stripes go on
}

TEST_F(SmallViewsTest, CellTextIsCentredInATallerRow)
{
  // The spare height is 30 - 17 = 13, and half of it puts the top at 30 + 6.5 = 36.5; the half
  // point is kept, not rounded.
  QRectF frame = PVVCenteredTextFieldCell::centeredInteriorFrame(QRectF(0, 30, 200, 30), 17);
  EXPECT_DOUBLE_EQ(frame.x(), 0);
  EXPECT_DOUBLE_EQ(frame.y(), 36.5);
  EXPECT_DOUBLE_EQ(frame.width(), 200);
  EXPECT_DOUBLE_EQ(frame.height(), 17);
}

TEST_F(SmallViewsTest, ImageCellsShrinkLargeImagesWholeAndCentreThem)
{
  struct Case {
    QSizeF image;
    QRectF expected;
  };
  // The scale is the smaller of the two ratios and at most 1. For 256 × 64 it is 128 / 256 = 0.5,
  // giving 128 × 32 with (66 - 32) / 2 = 17 above; for 40 × 200 it is 66 / 200 = 0.33, giving 13.2
  // × 66 with (128 - 13.2) / 2 = 57.4 at the left.
  const QRectF cell(10, 20, 132, 70);  // 128 × 66 inside the inset
  for (const Case& c : {Case{{256, 64}, {10 + 2, 20 + 2 + 17, 128, 32}},  // wide: scaled to the width
                        Case{{64, 64}, {10 + 2 + 32, 20 + 2 + 1, 64, 64}},  // fits: kept at its size
                        Case{{40, 200}, {10 + 2 + 57.4, 20 + 2, 13.2, 66}}}) {
    const QRectF frame = ScaledImageCell::imageFrame(cell, c.image);
    EXPECT_NEAR(frame.x(), c.expected.x(), 1e-9) << c.image.width();
    EXPECT_NEAR(frame.y(), c.expected.y(), 1e-9) << c.image.width();
    EXPECT_NEAR(frame.width(), c.expected.width(), 1e-9) << c.image.width();
    EXPECT_NEAR(frame.height(), c.expected.height(), 1e-9) << c.image.width();
  }
}

TEST_F(SmallViewsTest, ToolTipStringKeepsItsCopyAndDrawsWhereItMeasures)
{
  QString source = QString::fromUtf8("Tip \xF0\x9F\x98\x80");  // the face is two UTF-16 units
  PVToolTipString tip(source);
  // Changes the caller's string only; the tip must go on showing the text it was made with.
  source[0] = 'X';
  EXPECT_EQ(tip.string(), QString::fromUtf8("Tip \xF0\x9F\x98\x80"));
  // Counted in UTF-16 units: four for "Tip " and two for the face, whose first half is at index 4.
  EXPECT_EQ(tip.length(), 6);
  EXPECT_EQ(tip.characterAtIndex(0), u'T');
  EXPECT_EQ(tip.characterAtIndex(4), 0xD83D);
  // The index just past the end and a negative one both give 0.
  EXPECT_EQ(tip.characterAtIndex(6), 0);
  EXPECT_EQ(tip.characterAtIndex(-1), 0);

  PVToolTipString word("Wide");
  PVToolTipString::Attributes attributes{QFont(), Qt::black};
  const QSizeF size = word.sizeWithAttributes(attributes);
  // Without a real size the box below would be empty and the comparison would mean little.
  ASSERT_GT(size.width(), 0);
  QImage image(200, 100, QImage::Format_ARGB32);
  image.fill(Qt::white);
  {
    QPainter painter(&image);
    word.drawAtPoint(painter, QPointF(40, 30), attributes);
  }
  const QRectF box(QPointF(40, 30), size);
  int inked = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x)
      if (qGray(image.pixel(x, y)) < 128) {
        ++inked;
        // Tests the pixel's centre and allows one point around the box, as smoothed glyph edges
        // may reach slightly past the measured size.
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(x + 0.5, y + 0.5)) << x << "," << y;
      }
  // A blank image would pass the loop above without a single check.
  EXPECT_GT(inked, 0);
}

}  // namespace
