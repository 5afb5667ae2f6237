// The rasterize selection sheet on a document window: the stencil well
// leaving and coming back, options written into the tool context at once
// and kept after Cancel, OK taking the well's colour, resolutions that are
// no resolution refused.

#include "app/PaletteFakes.h"
#include "app/panels/PVRasterizeSelectionController.h"
#include "commands/PVRasterizeOptionsSheet.h"
#include "platform/gui/controls/widgets/ColorWell.h"
#include "platform/gui/controls/widgets/Matrix.h"
#include "support/gui/WindowDriver.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace pellmark::testing {
namespace {

using RasterizeSheet = PVRasterizeSelectionController;

// Gives a case a shown document window and a new tool context. The sheet is either hung on the
// window by run(), with its controls found by object name, or made alone through make() and asked
// for its controls directly. Either way the options end up in `context`, where the cases read
// them, and sheets run one after the other share that context.
class RasterizeSheetTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    window = std::make_unique<platform::gui::Window>(platform::Rect(100, 100, 500, 400),
                                                     platform::gui::WindowKind::Document);
    WindowDriver::showAndWait(*window);
  }
  void TearDown() override
  {
    // The window is destroyed while what the base fixture set up is still there.
    window.reset();
    PaletteTest::TearDown();
  }

  // Runs the sheet as the rasterize command does; the codes it ended with
  // gather in `endings`.
  void run()
  {
    const PVRasterizeOptionsSheet::Runner& runner = PVRasterizeOptionsSheet::installed();
    ASSERT_TRUE(runner) << "the application installs the sheet";
    // The runner returns with the sheet still up; the code arrives later through the callback, 0
    // for Cancel and 1 for OK. The callback holds `this`, which is valid as long as the fixture
    // lives.
    ASSERT_TRUE(runner(context, *window, [this](int code) { endings.push_back(code); }));
    ASSERT_NE(window->attachedSheet(), nullptr);
  }
  template <class W>
  W* sheetControl(const char* name) const
  {
    platform::gui::Window* sheet = window->attachedSheet();
    // With no sheet attached the result is null and a failure is recorded, just as for a name that
    // isn't found.
    W* w = sheet ? sheet->surface()->findChild<W*>(name) : nullptr;
    EXPECT_NE(w, nullptr) << name;
    return w;
  }
  static void typeResolution(QComboBox* box, const QString& text)
  {
    box->setEditText(text);
    // As setEditText doesn't count as a user's edit, the line edit is marked modified before
    // Return.
    box->lineEdit()->setModified(true);
    QTest::keyClick(box->lineEdit(), Qt::Key_Return);
  }

  // Must stay declared before `context`, whose initializer uses it: members are initialized in the
  // order of their declaration.
  FakeColorInfo colorInfo;
  std::shared_ptr<PVToolContext> context = PVToolContext::create(colorInfo);
  std::unique_ptr<platform::gui::Window> window;
  std::vector<int> endings;
};

TEST_F(RasterizeSheetTest, FullColourSendsTheStencilWellAwayAndStencilBringsItBack)
{
  // Set before the sheet is made, so that the positions read below are the well's and label's own
  // places and not the ones they are sent away to.
  context->setRasterizeObjectsIsStencil(true);
  std::shared_ptr<RasterizeSheet> sheet = RasterizeSheet::make(context);
  ASSERT_NE(sheet, nullptr);
  const QPoint wellAt = sheet->stencilBitmapColorWell()->pos();
  const QPoint labelAt = sheet->colorWellLabelTextField()->pos();
  EXPECT_EQ(sheet->bitmapTypeMatrix()->selectedTag(), RasterizeSheet::kStencilTag);

  QTest::mouseClick(sheet->bitmapTypeMatrix()->cellWithTag(RasterizeSheet::kFullColorTag), Qt::LeftButton);
  EXPECT_FALSE(context->rasterizeObjectsIsStencil()) << "written at once";
  // Away means moved to (1000, 1000), not hidden; the well is disabled as well.
  EXPECT_EQ(sheet->stencilBitmapColorWell()->pos(), QPoint(1000, 1000));
  EXPECT_EQ(sheet->colorWellLabelTextField()->pos(), QPoint(1000, 1000));
  EXPECT_FALSE(sheet->stencilBitmapColorWell()->isEnabled());

  QTest::mouseClick(sheet->bitmapTypeMatrix()->cellWithTag(RasterizeSheet::kStencilTag), Qt::LeftButton);
  EXPECT_TRUE(context->rasterizeObjectsIsStencil());
  EXPECT_EQ(sheet->stencilBitmapColorWell()->pos(), wellAt);
  EXPECT_EQ(sheet->colorWellLabelTextField()->pos(), labelAt);

  context->setRasterizeObjectsIsStencil(false);
  // No button is clicked on this second sheet, so the well's place comes from the context alone.
  std::shared_ptr<RasterizeSheet> fullColour = RasterizeSheet::make(context);
  EXPECT_EQ(fullColour->stencilBitmapColorWell()->pos(), QPoint(1000, 1000)) << "away from the start";
}

TEST_F(RasterizeSheetTest, OptionsStayAfterCancelAndOKTakesTheWellsColour)
{
  run();
  QTest::mouseClick(sheetControl<QCheckBox>("includeShadowsCheckbox"), Qt::LeftButton);
  typeResolution(sheetControl<QComboBox>("resolutionComboBox"), "300");
  // Read while the sheet is still up, before either button could have passed the options on.
  EXPECT_TRUE(context->rasterizeObjectsIncludeShadows());
  EXPECT_DOUBLE_EQ(context->rasterizeObjectsDPI(), 300);
  QTest::mouseClick(sheetControl<QPushButton>("cancelButton"), Qt::LeftButton);
  EXPECT_EQ(endings, std::vector<int>{0});
  EXPECT_EQ(window->attachedSheet(), nullptr);
  EXPECT_TRUE(context->rasterizeObjectsIncludeShadows()) << "kept after Cancel";

  run();
  // This is a new sheet, so its tick and its 300 can come only from the context the cancelled one
  // wrote into.
  EXPECT_TRUE(sheetControl<QCheckBox>("includeShadowsCheckbox")->isChecked());
  EXPECT_EQ(sheetControl<QComboBox>("resolutionComboBox")->currentText(), "300");
  const platform::Color blue = platform::Color::deviceRGB(0, 0, 1);
  sheetControl<platform::gui::ColorWell>("stencilBitmapColorWell")->setColor(blue);
  QTest::mouseClick(sheetControl<QPushButton>("okButton"), Qt::LeftButton);
  // `endings` gathers over both runs: the 0 of the Cancel, then the 1 of this OK.
  EXPECT_EQ(endings, (std::vector<int>{0, 1}));
  EXPECT_EQ(context->stencilColor(), blue);
}

// Whether a control can be seen: shown, and lying on its panel.
bool seen(const QWidget* w)
{
  // isVisible stays true for a widget moved off its parent, so the place is tested too. The
  // geometry is in the parent's coordinates, hence a panel rectangle starting at (0, 0); a well at
  // (1000, 1000) lies outside it. A widget passed here has to have a parent.
  return w && w->isVisible() && QRect(QPoint(), w->parentWidget()->size()).intersects(w->geometry());
}

TEST_F(RasterizeSheetTest, TheSheetHangsTitledFromItsWindowsTopAndFullColourShowsNoWell)
{
  context->setRasterizeObjectsIsStencil(false);
  run();
  platform::gui::Window* sheet = window->attachedSheet();
  ASSERT_NE(sheet, nullptr);
  // Lets pending show and layout events run, so that the frames and positions below are the final
  // ones.
  QCoreApplication::processEvents();
  EXPECT_EQ(sheet->title(), "Rasterize Selection");
  // Centred under the title bar, its top at the top of the window's content.
  const platform::Rect parent = window->frame();
  // Here y grows upwards and maxY is the top edge. The frame's height less the content's is the
  // title bar: a frame of 420 over a content of 400 puts the sheet's top 20 below the window's.
  const double contentTop = parent.maxY() - (parent.height() - window->contentHeight());
  EXPECT_NEAR(sheet->frame().midX(), parent.midX(), 1);
  EXPECT_NEAR(sheet->frame().maxY(), contentTop, 1);

  // Shown and laid out, the well stays out of sight in full colour.
  EXPECT_FALSE(seen(sheetControl<platform::gui::ColorWell>("stencilBitmapColorWell")));
  EXPECT_FALSE(seen(sheetControl<QLabel>("colorWellLabelTextField")));
  QTest::mouseClick(sheetControl<platform::gui::Matrix>("bitmapTypeMatrix")->cellWithTag(RasterizeSheet::kStencilTag),
                    Qt::LeftButton);
  EXPECT_TRUE(seen(sheetControl<platform::gui::ColorWell>("stencilBitmapColorWell")));
  EXPECT_TRUE(seen(sheetControl<QLabel>("colorWellLabelTextField")));
  QTest::mouseClick(sheetControl<QPushButton>("cancelButton"), Qt::LeftButton);
  EXPECT_EQ(endings, std::vector<int>{0});
}

TEST_F(RasterizeSheetTest, AResolutionOfNoSizeOrNoNumberIsRefused)
{
  std::shared_ptr<RasterizeSheet> sheet = RasterizeSheet::make(context);
  ASSERT_NE(sheet, nullptr);
  EXPECT_DOUBLE_EQ(context->rasterizeObjectsDPI(), 100) << "a new tool context's";
  // 0 and -1 are numbers but no resolution, and "abc" is no number. Each pass starts from 100
  // again only because the one before was refused, in the context and in the box alike.
  for (const char* typed : {"0", "-1", "abc"}) {
    SCOPED_TRACE(typed);
    typeResolution(sheet->resolutionComboBox(), typed);
    EXPECT_DOUBLE_EQ(context->rasterizeObjectsDPI(), 100);
    EXPECT_EQ(sheet->resolutionComboBox()->currentText(), "100");
  }
}

}  // namespace
}  // namespace pellmark::testing
