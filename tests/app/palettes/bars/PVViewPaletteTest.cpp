// The view palette: magnification shown and typed, zoom, scroll, real size,
// fit to view, view undo, the two tool buttons and the progress wheel.
#include "app/palettes/bars/PVViewPalette.h"
#include "app/PaletteFakes.h"
#include "platform/gui/controls/widgets/Matrix.h"

#include <QAbstractButton>
#include <QComboBox>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;

// The palette is built while no canvas is active, so a test that needs working controls calls
// becomeActive first.
class ViewPaletteTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    palette = std::make_unique<PVViewPalette>();
    ASSERT_NE(palette->paletteBarPanel(), nullptr);
  }
  void TearDown() override
  {
    palette.reset();
    PaletteTest::TearDown();
  }
  const PVViewPalette::Controls& controls() const { return palette->controls(); }
  std::string shown() const { return controls().magificationComboBox->currentText().toStdString(); }
  // Calls the handler directly, because setting the edit text from code does not count as the user
  // committing an entry.
  void type(const std::string& text)
  {
    controls().magificationComboBox->setEditText(QString::fromStdString(text));
    palette->handleMagificationComboBox(platform::gui::Control::of(controls().magificationComboBox));
  }
  // The tag must belong to a cell, as the result is not checked. On a disabled button click() does
  // nothing, so a canvas has to be active.
  static void click(platform::gui::Matrix* matrix, int tag) { matrix->cellWithTag(tag)->click(); }

  FakeCanvas canvas;
  std::unique_ptr<PVViewPalette> palette;
};

TEST_F(ViewPaletteTest, MagnificationIsShownWithADecimalBelowRealSizeOnly)
{
  // 1 is the boundary case: it already drops the decimal, while 0.333 is rounded to 33.3%.
  const std::pair<double, const char*> cases[] = {{0.5, "50.0%"}, {0.333, "33.3%"}, {1, "100%"}, {2, "200%"}};
  canvas.becomeActive();
  for (const auto& [magnification, text] : cases) {
    canvas.magnificationOverride = magnification;
    // Changing the override tells the palette nothing; this notification is what makes it read the
    // magnification again.
    canvas.postBoundsChanged();
    EXPECT_EQ(shown(), text);
  }
}

TEST_F(ViewPaletteTest, ATypedPercentageZoomsToItAndAnythingButAPositiveNumberIsRefused)
{
  canvas.becomeActive();  // magnification 2
  type("150%");
  ASSERT_EQ(canvas.factors.size(), 1u);
  // The canvas is given a factor, not the target: from 2 to 1.5 is 1.5 / 2 = 0.75.
  EXPECT_DOUBLE_EQ(canvas.factors[0], 0.75);
  EXPECT_TRUE(canvas.zooms[0].undoable);
  EXPECT_DOUBLE_EQ(canvas.magnification(), 1.5);
  EXPECT_EQ(shown(), "150%");
  type("300");
  EXPECT_DOUBLE_EQ(canvas.magnification(), 3);

  // The less obvious entries are "nan" and "inf", which common number parsers accept, and "12abc",
  // which begins with a valid number. The count stays at the two zooms accepted above.
  for (const char* refused : {"0", "-5", "abc", "nan", "inf", "", "%", "12abc"}) {
    SCOPED_TRACE(refused);
    type(refused);
    EXPECT_EQ(canvas.factors.size(), 2u) << "no zoom";
    EXPECT_EQ(shown(), "300%") << "the actual magnification again";
  }
}

TEST_F(ViewPaletteTest, ScrollAndZoomButtonsMoveTheViewUndoably)
{
  canvas.becomeActive();
  struct Case {
    int tag;
    platform::Point offset;
  };
  // The visible bounds are 500 by 250 at magnification 2, and a click moves by a quarter of them:
  // 125 across or 62.5 up or down.
  for (const Case& c : {Case{0, {125, 0}}, Case{1, {-125, 0}}, Case{2, {0, -62.5}}, Case{3, {0, 62.5}}}) {
    SCOPED_TRACE(c.tag);
    // Taken anew in each round, since each scroll moves the bounds and its undo must lead back to
    // the origin just before it.
    const Rect before = canvas.boundsRect;
    click(controls().scrollButtonMatrix, c.tag);
    ASSERT_FALSE(canvas.scrolls.empty());
    EXPECT_EQ(canvas.scrolls.back().offset.x, c.offset.x);
    EXPECT_EQ(canvas.scrolls.back().offset.y, c.offset.y);
    EXPECT_EQ(canvas.scrolls.back().mode, 1u);
    EXPECT_EQ(canvas.scrolls.back().undoTo, before.origin);
  }
  click(controls().zoomButtonMatrix, 0);
  click(controls().zoomButtonMatrix, 1);
  // The two factors cancel out, 1.25 × 0.8 = 1, so zooming in and then out returns to the same
  // magnification.
  EXPECT_EQ(canvas.factors, (std::vector<double>{1.25, 0.8}));
}

TEST_F(ViewPaletteTest, ViewUndoButtonsFollowTheCanvasHistory)
{
  canvas.becomeActive();
  QAbstractButton* undo = controls().undoRedoButtonMatrix->cellWithTag(0);
  QAbstractButton* redo = controls().undoRedoButtonMatrix->cellWithTag(1);
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_FALSE(redo->isEnabled());
  click(controls().zoomButtonMatrix, 0);
  EXPECT_TRUE(undo->isEnabled());
  const Rect zoomed = canvas.boundsRect;
  click(controls().undoRedoButtonMatrix, 0);
  EXPECT_EQ(canvas.boundsRect, (Rect{0, 0, 500, 250}));
  EXPECT_FALSE(undo->isEnabled());
  EXPECT_TRUE(redo->isEnabled());
  // Shows that the zoom really changed the bounds; otherwise the undo check above would pass
  // without anything being undone.
  EXPECT_NE(canvas.boundsRect, zoomed);
}

TEST_F(ViewPaletteTest, HomeShowsRealSizeAtTheOriginForTheScreenResolution)
{
  platform::UserDefaults::standardUserDefaults().setDouble("Screen DPI", 100);
  // The old delegate goes before the new one is made; a plain assignment would have both alive for
  // a moment. The resolution is stored beforehand so that the new delegate starts with it.
  delegate.reset();
  delegate = std::make_unique<PVApplicationDelegate>(platform::UserDefaults::standardUserDefaults(), 1);
  canvas.becomeActive();
  const Rect before = canvas.boundsRect;
  palette->handleHomeButton(nullptr);
  ASSERT_EQ(canvas.zooms.size(), 1u);
  // At 100 dots per inch and 72 points per inch, the 1000 by 500 view covers 1000 × 72 / 100 = 720
  // by 360 points.
  EXPECT_EQ(canvas.zooms[0].bounds, (Rect{0, 0, 720, 360}));
  EXPECT_EQ(canvas.zooms[0].undoTo, before);
  platform::UserDefaults::standardUserDefaults().removeObjectForKey("Screen DPI");
}

TEST_F(ViewPaletteTest, FitToViewCentresThePageOrTheDesignWithATenthToSpare)
{
  canvas.becomeActive();
  canvas.pageBounds = true;  // paper 612 × 792, scaling 1, view 1000 × 500
  palette->handleFitToViewButton(nullptr);
  ASSERT_EQ(canvas.zooms.size(), 1u);
  // The height decides: 792 × 1.1 = 871.2, and the 2:1 view makes the width 1742.4. Centred on the
  // page's middle (306, 396), the origin is 306 - 871.2 = -565.2 and 396 - 435.6 = -39.6.
  const Rect fit = canvas.zooms[0].bounds;
  EXPECT_NEAR(fit.minX(), -565.2, 1e-9);
  EXPECT_NEAR(fit.minY(), -39.6, 1e-9);
  EXPECT_NEAR(fit.width(), 1742.4, 1e-9);
  EXPECT_NEAR(fit.height(), 871.2, 1e-9);

  canvas.pageBounds = false;
  canvas.designBox = Rect(100, 100, 400, 100);  // wider than the view
  palette->handleFitToViewButton(nullptr);
  ASSERT_EQ(canvas.zooms.size(), 2u);
  // Now the width decides: 400 × 1.1 = 440, and half of that is the height.
  EXPECT_NEAR(canvas.zooms[1].bounds.width(), 440, 1e-9);
  EXPECT_NEAR(canvas.zooms[1].bounds.height(), 220, 1e-9);

  for (std::optional<Rect> empty : {std::optional<Rect>(), std::optional<Rect>(Rect(5, 5, 0, 0))}) {
    canvas.designBox = empty;
    palette->handleFitToViewButton(nullptr);
    EXPECT_EQ(canvas.zooms.size(), 2u) << "an empty design or none: nothing";
  }
}

TEST_F(ViewPaletteTest, ToolButtonsShowAndSetTheToolOfTheNewlyActiveCanvas)
{
  FakeCanvas other;
  canvas.engine.type = PVActiveToolEngine::kZoomTool;
  other.engine.type = PVActiveToolEngine::kHandTool;
  platform::gui::Matrix* tools = controls().toolButtonMatrix;
  canvas.becomeActive();
  EXPECT_TRUE(tools->cellWithTag(0)->isChecked());
  EXPECT_FALSE(tools->cellWithTag(1)->isChecked());
  // The first canvas resigns before the other takes over, so the buttons must now follow the other
  // engine.
  canvas.resignActive();
  other.becomeActive();
  EXPECT_FALSE(tools->cellWithTag(0)->isChecked());
  EXPECT_TRUE(tools->cellWithTag(1)->isChecked());
  click(tools, 0);
  EXPECT_EQ(other.engine.toolsSet, std::vector<std::int64_t>{PVActiveToolEngine::kZoomTool});
  // The click must reach only the active canvas, though the palette has served both.
  EXPECT_TRUE(canvas.engine.toolsSet.empty());
  EXPECT_TRUE(tools->cellWithTag(0)->isChecked()) << "the switch revalidates";
}

TEST_F(ViewPaletteTest, WithoutACanvasEverythingIsDisabledAndTheWheelGoesToTheActiveContext)
{
  const PVViewPalette::Controls& c = controls();
  for (QWidget* w : std::initializer_list<QWidget*>{c.magificationComboBox, c.scrollButtonMatrix, c.zoomButtonMatrix,
                                                    c.homeButton, c.fitToViewButton, c.toolButtonMatrix})
    EXPECT_FALSE(w->isEnabled());
  EXPECT_EQ(shown(), "100%");
  canvas.becomeActive();
  EXPECT_TRUE(c.homeButton->isEnabled());
  // The active context is handed the palette's wheel, so starting it through the context must
  // animate the one in the palette.
  ASSERT_NE(canvas.context->progressWheel(), nullptr);
  canvas.context->progressWheel()->startAnimation();
  EXPECT_TRUE(c.progressWheel->isAnimating());
  canvas.context->progressWheel()->stopAnimation();
}

}  // namespace
}  // namespace pellmark::testing
