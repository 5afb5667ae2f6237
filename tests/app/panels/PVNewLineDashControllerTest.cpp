// The new line dash panel: typed lengths give the count, the name and the
// active document's dash; names keep the lengths typed (one decimal as
// before, more where it takes more), whatever the desktop's decimal
// separator; the preview draws the dash the name gives back.

#include "app/PaletteFakes.h"
#include "app/panels/PVLineDashExampleView.h"
#include "app/panels/PVNewLineDashController.h"
#include "graphics/linestyle/PVLineDash.h"
#include "graphics/linestyle/PVLineDashManager.h"
#include "graphics/services/PVSettingsHub.h"
#include "options/views/stroke/PVLineStylePanels.h"
#include "support/gui/WindowDriver.h"

#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QTest>

#include <algorithm>

namespace pellmark::testing {
namespace {

using DashPanel = PVNewLineDashController;

// Works the shared dash panel with key and mouse events. Typed lengths pass from the cells to the
// panel's count and pattern; OK turns them into a name, which is read back from the fake canvas's
// context and from the hub's dash manager. The fixture removes no dash from the manager, so a case
// compares name counts taken within itself and not a fixed total.
class NewLineDashTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    manager = PVSettingsHub::shared().lineDashManager();
    ASSERT_NE(manager, nullptr);
    // Loaded only if a known system dash is missing, so a manager that already has them isn't
    // loaded again.
    if (!manager->lineDashNamed("2 12 12"))
      manager->loadSystemLineDashes();
    // The dash goes to the active document, so the canvas has to be active before the panel is
    // used.
    canvas.becomeActive();
    // Opened as the stroke row opens it.
    ASSERT_NE(PVLineStylePanels::installed(), nullptr);
    PVLineStylePanels::installed()->showNewLineDashPanel();
    ASSERT_TRUE(DashPanel::exists());
    ASSERT_NE(panel().panel(), nullptr);
    WindowDriver::showAndWait(*panel().panel());
  }
  void TearDown() override
  {
    // The panel is shared, so without this the next case would start with the lengths typed here.
    DashPanel::releaseShared();
    canvas.resignActive();
    PaletteTest::TearDown();
  }

  static DashPanel& panel() { return DashPanel::sharedPalette(); }
  // Types the lengths into the first cells (the others as they are) and
  // ends with Return in the last one typed.
  static void typeLengths(const std::vector<QString>& lengths)
  {
    for (std::size_t i = 0; i < lengths.size(); ++i) {
      QLineEdit* cell = panel().cell(i);
      ASSERT_NE(cell, nullptr);
      cell->setText(lengths[i]);
      // QLineEdit's setText clears the modified flag, which real typing sets, so it is set by hand
      // before Return.
      cell->setModified(true);
      QTest::keyClick(cell, Qt::Key_Return);
    }
  }
  static void clickOK() { QTest::mouseClick(panel().okButton(), Qt::LeftButton); }

  FakeCanvas canvas;
  PVLineDashManager* manager = nullptr;
};

TEST_F(NewLineDashTest, TypedLengthsGiveTheCountTheNameAndTheDocumentsDash)
{
  struct Case {
    std::vector<QString> typed;
    std::int64_t count;
    const char* name;
  };
  // The count runs to the last length above zero: 5 3 0 0 0 0 gives 2, while 5 0 3 gives 3 because
  // its zero lies before a positive length. The name is the count followed by that many lengths.
  const Case cases[] = {
      {{"5", "3", "0", "0", "0", "0"}, 2, "2 5.0 3.0"},
      {{"5", "0", "3"}, 3, "3 5.0 0.0 3.0"},
      {{"12", "12"}, 2, "2 12.0 12.0"},
      {{"0.25", "1"}, 2, "2 0.25 1.0"},
      {{"1.5", "0.04"}, 2, "2 1.5 0.04"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A reopened panel must not keep the row before: after 5 0 3, typing only 12 12 gives 2 only
    // if the third cell has lost its 3.
    panel().displayPanel();
    typeLengths(c.typed);
    EXPECT_EQ(panel().count(), c.count);
    clickOK();
    EXPECT_FALSE(panel().panel()->isVisible());
    EXPECT_EQ(canvas.context->lineDashName(), std::optional<std::string>(c.name));
    ASSERT_NE(manager->lineDashNamed(c.name), nullptr);
  }
  EXPECT_NE(manager->lineDashNamed("2 12 12"), nullptr) << "the system dash stays beside the new one";
  // A name cut to one decimal could not give 0.25 back.
  const std::optional<PVLineDash> quarter = PVLineDash::withName("2 0.25 1.0");
  ASSERT_TRUE(quarter);
  EXPECT_FLOAT_EQ(static_cast<float>(quarter->segmentArray()[0]), 0.25f);
}

TEST_F(NewLineDashTest, TheSamePatternTwiceAddsNothingAndNoPositiveLengthOnlyCloses)
{
  typeLengths({"7", "2"});
  clickOK();
  const std::size_t names = manager->lineDashNames().size();
  panel().displayPanel();
  typeLengths({"7", "2"});
  clickOK();
  EXPECT_EQ(manager->lineDashNames().size(), names);
  EXPECT_EQ(canvas.context->lineDashName(), std::optional<std::string>("2 7.0 2.0"));

  panel().displayPanel();
  typeLengths({"4", "4"});
  // The zeros follow a real pattern, so the count has to fall from 2 to 0 and not merely stay
  // there.
  typeLengths({"0", "0"});
  EXPECT_EQ(panel().count(), 0);
  EXPECT_TRUE(panel().lineDashExampleView()->exampleLineDash().empty()) << "solid";
  clickOK();
  EXPECT_EQ(manager->lineDashNames().size(), names);
  EXPECT_FALSE(panel().panel()->isVisible());
}

TEST_F(NewLineDashTest, ANegativeLengthOrNoNumberCountsAndShowsAsZero)
{
  // A refused length keeps its place as 0: the 1 in the fourth cell makes the count 4, so both
  // zeros stay in the name.
  typeLengths({"4", "-2", "abc", "1"});
  EXPECT_EQ(panel().cell(1)->text(), "0");
  EXPECT_EQ(panel().cell(2)->text(), "0");
  EXPECT_EQ(panel().count(), 4);
  EXPECT_EQ(DashPanel::nameForPattern(panel().pattern(), panel().count()), "4 4.0 0.0 0.0 1.0");
}

TEST_F(NewLineDashTest, NamesAreTheSameUnderACommaDecimalLocale)
{
  // The default locale holds for the whole process, so it is put back before the check that could
  // fail.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
  typeLengths({"0,25", "1,5"});
  clickOK();
  QLocale::setDefault(saved);
  EXPECT_EQ(canvas.context->lineDashName(), std::optional<std::string>("2 0.25 1.5"));
}

TEST_F(NewLineDashTest, ThePreviewDrawsFiveOnAndThreeOffAlongTheLine)
{
  typeLengths({"5", "3"});
  PVLineDashExampleView* view = panel().lineDashExampleView();
  view->display();
  const QImage image = panel().panel()->retainedImage();
  const double s = panel().panel()->backingScaleFactor();
  const QPoint origin = view->mapTo(view->QWidget::window(), QPoint(0, 0));
  const int x = static_cast<int>((origin.x() + view->width() / 2.0) * s);
  // Heights count up from the view's bottom while image rows count down from the top, hence the
  // subtraction; the scale turns points into device pixels.
  const auto inkAt = [&](double upFromBottom) {
    const int y = static_cast<int>((origin.y() + view->height() - upFromBottom) * s);
    return QColor(image.pixel(x, y)).lightness() < 128;
  };
  // Five on and three off repeat every 8 points: ink at 0 to 5, gap to 8, ink to 13, gap to 16.
  // The probes are the middles of these four runs.
  EXPECT_TRUE(inkAt(2.5)) << "first dash";
  EXPECT_FALSE(inkAt(6.5)) << "gap";
  EXPECT_TRUE(inkAt(10.5)) << "second dash";
  EXPECT_FALSE(inkAt(14.5)) << "second gap";
  EXPECT_FALSE(QColor(image.pixel(x + static_cast<int>(7 * s), static_cast<int>((origin.y() + view->height() - 2.5) * s)))
                   .lightness() < 128)
      << "the line is 10 points wide";
}

}  // namespace
}  // namespace pellmark::testing
