// The design colours palette over a shown document: the grid's geometry for
// tables of several sizes, a colour-panel drag recorded as one step that
// undo reverts, a well set to its own colour recording nothing, the grid
// following the table (once per event, not while frozen) and the colorway,
// and hiding letting go of the colour panel; the wells showing the table
// in order through appends, removals and returns, and the panel showing
// what a fresh drawing of it shows; a burst of events followed once, by
// whatever reads or shows the grid first, and safely when the palette or
// its document goes first; the rows of a tall grid that a scroll reveals
// drawn in their colours and taking clicks; what Qt presents of the grid
// being the panel's image; and the tall scroll bar looking as Qt's own.

#include "app/PaletteFakes.h"
#include "app/palettes/color/PVColorChipsController.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "graphics/paint/PVColor.h"
#include "graphics/paint/PVColorwayManager.h"
#include "options/wells/PVColorWell.h"
#include "platform/gui/panels/ColorPanel.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "platform/runtime/RunLoop.h"
#include "platform/system/UserDefaults.h"
#include "support/gui/WindowDriver.h"

#include <QBackingStore>
#include <QElapsedTimer>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <functional>

namespace pellmark::testing {
namespace {

using platform::Color;
using platform::Rect;
using Palette = PVColorChipsController;

class ColorChipsPaletteTest : public DocumentPaletteTest {
protected:
  void SetUp() override
  {
    DocumentPaletteTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(showDocumentWindow());
    palette = &Palette::sharedPalette();
    ASSERT_NE(palette->palettePanel(), nullptr);
    palette->setIgnoresColorChangeNotifications(false);
    palette->orderFront();
    palette->newOwningView(canvas);
  }
  void TearDown() override
  {
    palette->orderOut();
    palette->setIgnoresColorChangeNotifications(false);
    closeDocumentWindow();
    palette->newOwningView(nullptr);
    // A case that activated a well opened the shared colour panel.
    platform::gui::ColorPanel::shared().orderOut();
    platform::RunLoop::main().setMouseButtonDown(false);
    platform::RunLoop::main().runUntilIdle();
    DocumentPaletteTest::TearDown();
  }

  PVColorwayManager& table() { return *canvas->colorwayManager(); }
  platform::UndoManager& undo() { return *canvas->undoManager(); }
  // Colours not in the table yet, added in one event.
  std::vector<std::shared_ptr<PVColor>> addColors(std::size_t count)
  {
    std::vector<std::shared_ptr<PVColor>> added;
    platform::RunLoop& loop = platform::RunLoop::main();
    loop.beginEvent();
    for (std::size_t i = 0; i < count; ++i)
      added.push_back(table().pvColorForNSColor(Color::calibratedRGB(double(colorsMade++) / 4096, 0.5, 0.25)));
    loop.endEvent();
    loop.runUntilIdle();
    return added;
  }
  // Colours added an event each, with no turn of the loop between or after.
  void addColorsAnEventEach(std::size_t count)
  {
    platform::RunLoop& loop = platform::RunLoop::main();
    for (std::size_t i = 0; i < count; ++i) {
      loop.beginEvent();
      table().pvColorForNSColor(Color::calibratedRGB(double(colorsMade++) / 4096, 0.5, 0.25));
      loop.endEvent();
    }
  }
  // Empties the table of the new document, as a paste-free start.
  void clearTable()
  {
    platform::RunLoop& loop = platform::RunLoop::main();
    loop.beginEvent();
    while (table().numColorsInColorway() > 0)
      table().removePVColor(*table().getPVColorEnumerator().back());
    loop.endEvent();
    loop.runUntilIdle();
  }
  PVColorWell* wellFor(const std::shared_ptr<PVColor>& color) const
  {
    for (PVColorWell* well : palette->colorWells())
      if (well->pvColor() == color)
        return well;
    ADD_FAILURE() << "no well shows the colour";
    return palette->colorWells().front();
  }
  platform::Size contentSize() const { return palette->palettePanel()->contentSize(); }
  void expectFrame(const PVColorWell* well, const Rect& expected) const
  {
    const Rect f = well->frame();
    EXPECT_EQ(f.origin.x, expected.origin.x);
    EXPECT_EQ(f.origin.y, expected.origin.y);
    EXPECT_EQ(f.size.width, expected.size.width);
  }

  Palette* palette = nullptr;
  int colorsMade = 0;
};

TEST_F(ColorChipsPaletteTest, TheGridGrowsARowAtTheTwelfthColourAndParksSpareWells)
{
  clearTable();
  // None: the label's four cells, widened to show the panel's whole title.
  EXPECT_EQ(contentSize().width, std::max(136.0, std::ceil(palette->palettePanel()->contentWidthShowingTitle())));
  EXPECT_EQ(contentSize().height, 34);
  for (const PVColorWell* well : palette->colorWells())
    expectFrame(well, Rect(1000, 1000, 34, 34));

  addColors(11);
  EXPECT_EQ(contentSize().width, 510);
  EXPECT_EQ(contentSize().height, 34);
  expectFrame(palette->colorWells()[0], Rect(136, 0, 34, 34));
  expectFrame(palette->colorWells()[10], Rect(476, 0, 34, 34));

  addColors(1);
  EXPECT_EQ(contentSize().height, 68);
  // The grid counts rows down from the label's: the wells in place stay
  // where they were, and the twelfth colour starts the row below.
  expectFrame(palette->colorWells()[0], Rect(136, 0, 34, 34));
  expectFrame(palette->colorWells()[11], Rect(0, 34, 34, 34));
  EXPECT_LT(palette->colorWells()[0]->y(), palette->colorWells()[11]->y()) << "on screen too";
  const QLabel* label = palette->colorwayNameTextField();
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->text(), "Design Colors");
  EXPECT_LT(label->y() + label->height(), 34) << "the label lies in the top row";
  EXPECT_GE(palette->colorWells().size(), 12u);
  for (std::size_t i = 12; i < palette->colorWells().size(); ++i)
    expectFrame(palette->colorWells()[i], Rect(1000, 1000, 34, 34));
}

TEST_F(ColorChipsPaletteTest, AGridTallerThanTheScreenScrollsSoEveryColourCanBeReached)
{
  clearTable();
  addColors(11);
  ASSERT_NE(palette->gridScroller(), nullptr);
  EXPECT_TRUE(palette->gridScroller()->isHidden());

  const auto screen = platform::gui::DisplayScreen::mainScreen();
  ASSERT_TRUE(screen);
  const double screenHeight = screen->visibleFrame().height();
  const auto colours = static_cast<std::size_t>(std::ceil(screenHeight / 34) * 15 * 2);
  addColors(colours - 11);
  platform::gui::Window& panel = *palette->palettePanel();
  EXPECT_LE(panel.frame().height(), screenHeight);
  QScrollBar& bar = *palette->gridScroller();
  ASSERT_FALSE(bar.isHidden());
  EXPECT_GT(contentSize().width, 510) << "the bar lies beside the grid";

  // At the top the label's row shows; at the bottom the last colour does.
  const auto inContent = [&](const QWidget& widget) {
    const QPoint corner = widget.mapTo(panel.contentView(), QPoint(0, 0));
    return QRect(corner, widget.size());
  };
  const QRect shown(QPoint(0, 0), QSize(510, static_cast<int>(contentSize().height)));
  EXPECT_EQ(bar.value(), 0);
  EXPECT_TRUE(shown.contains(inContent(*palette->colorwayNameTextField())));
  PVColorWell& last = *palette->colorWells()[colours - 1];
  EXPECT_FALSE(shown.intersects(inContent(last)));
  bar.setValue(bar.maximum());
  EXPECT_TRUE(shown.contains(inContent(last)));
  // And it is drawn there: the middle of its well shows its colour.
  panel.displayIfNeeded();
  const platform::Rect well = last.convertRectToView(last.bounds(), nullptr);
  const QImage middle = panel.imageFromRect(platform::Rect(well.midX() - 0.5, well.midY() - 0.5, 1, 1));
  ASSERT_FALSE(middle.isNull());
  EXPECT_NEAR(middle.pixelColor(0, 0).greenF(), 0.5, 0.1);
  EXPECT_NEAR(middle.pixelColor(0, 0).blueF(), 0.25, 0.1);

  // Scrolled to the end, a colour added in the last row is drawn at once
  // (wells outside the rows shown wait for the scroll that reveals them).
  platform::RunLoop& loop = platform::RunLoop::main();
  loop.beginEvent();
  table().pvColorForNSColor(Color::calibratedRGB(0.1, 0.9, 0.6));
  loop.endEvent();
  ASSERT_EQ(bar.value(), bar.maximum());
  PVColorWell& newest = *wellFor(table().getPVColorEnumerator().back());
  EXPECT_TRUE(shown.contains(inContent(newest)));
  panel.displayIfNeeded();
  const platform::Rect newestWell = newest.convertRectToView(newest.bounds(), nullptr);
  const QImage newestMiddle =
      panel.imageFromRect(platform::Rect(newestWell.midX() - 0.5, newestWell.midY() - 0.5, 1, 1));
  ASSERT_FALSE(newestMiddle.isNull());
  EXPECT_NEAR(newestMiddle.pixelColor(0, 0).redF(), 0.1, 0.1);
  EXPECT_NEAR(newestMiddle.pixelColor(0, 0).greenF(), 0.9, 0.1);
  bar.setValue(0);
}

TEST_F(ColorChipsPaletteTest, RowsAScrollRevealsAreDrawnInTheirColoursAndTakeClicksThoughTheBurstLeftThemUnplaced)
{
  // A grid three screens tall, its wells made once; then emptied and
  // filled again by a burst, the wells not read, so nothing but the panel
  // and its scroll bar places them.
  platform::RunLoop& loop = platform::RunLoop::main();
  platform::gui::Window& panel = *palette->palettePanel();
  const auto screen = platform::gui::DisplayScreen::mainScreen();
  ASSERT_TRUE(screen);
  const auto colours = static_cast<std::size_t>(std::ceil(screen->visibleFrame().height() / 34) * 15 * 3);
  clearTable();
  addColors(colours);
  const std::vector<PVColorWell*> wells = palette->colorWells();
  clearTable();
  addColorsAnEventEach(colours);
  loop.runUntilIdle();
  QScrollBar& bar = *palette->gridScroller();
  ASSERT_FALSE(bar.isHidden());
  const auto& colors = table().getPVColorEnumerator();
  ASSERT_EQ(colors.size(), colours);
  // The last colour edited while its well waits, and the palette validated.
  const Color edited = Color::calibratedRGB(0.9, 0.1, 0.8);
  colors.back()->changeNSColor(edited, colors.back()->activeColorway());
  palette->validate();
  EXPECT_EQ(wells[colours - 1]->frame().origin, Palette::kParkedOrigin) << "a row not shown waits";

  const struct {
    const char* name;
    int value;
  } cases[] = {
      {"part way, between cells", bar.maximum() / 2 + 7},
      {"to the end", bar.maximum()},
      {"back to the top", 0},
      {"a cell further", static_cast<int>(Palette::kCellSize)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bar.setValue(c.value);
    panel.displayIfNeeded();
    const QImage shown = panel.retainedImage();
    panel.contentView()->display();
    EXPECT_TRUE(shown == panel.retainedImage()) << "as a fresh drawing shows";

    // A click on the middle of the shown part reaches the well there. Qt's
    // y runs down from the panel's top, the grid's from its label's row.
    const double height = contentSize().height;
    const auto row = static_cast<std::size_t>((c.value + height / 2) / Palette::kCellSize);
    const std::size_t index = row * Palette::kColumns + 7 - Palette::kLabelCells;
    ASSERT_LT(index, colours);
    const Rect cell = Palette::wellFrame(index);
    const double qtY = cell.midY() - c.value;
    WindowDriver driver(panel);
    driver.pressAtQt({cell.midX(), qtY});
    driver.release({cell.midX(), height - qtY});
    PVColorWell& well = *wells[index];
    EXPECT_TRUE(well.isActive());
    EXPECT_EQ(well.pvColor(), colors[index]);
    EXPECT_EQ(well.color(), colors[index]->nsColor());
    expectFrame(&well, cell);
    well.deactivate();
  }
  EXPECT_EQ(wells[colours - 1]->frame().origin, Palette::wellFrame(colours - 1).origin) << "shown at the end";
  EXPECT_EQ(wells[colours - 1]->color(), edited);

  // Scrolled to the end, a grid two rows shorter clamps the scroll value.
  bar.setValue(bar.maximum());
  panel.displayIfNeeded();
  loop.beginEvent();
  for (int i = 0; i < 2 * Palette::kColumns; ++i)
    table().removePVColor(*colors.back());
  loop.endEvent();
  loop.runUntilIdle();
  EXPECT_EQ(bar.value(), bar.maximum());
  const QImage shown = panel.retainedImage();
  panel.contentView()->display();
  EXPECT_TRUE(shown == panel.retainedImage()) << "clamped, as a fresh drawing shows";
  bar.setValue(0);
}

TEST_F(ColorChipsPaletteTest, ARowsWellsAreMadeWhenItIsFirstShownOrTheWellsAreRead)
{
  // A table longer than any before in this process, added as a burst with
  // the wells never read: only the rows shown have wells made. A scroll to
  // the end makes the rest up to there, drawn in their colours and taking
  // clicks; reading the wells makes every one, in table order.
  platform::RunLoop& loop = platform::RunLoop::main();
  platform::gui::Window& panel = *palette->palettePanel();
  const auto screen = platform::gui::DisplayScreen::mainScreen();
  ASSERT_TRUE(screen);
  const auto colours = static_cast<std::size_t>(std::ceil(screen->visibleFrame().height() / 34) * 15 * 5);
  const std::function<std::size_t(const platform::gui::View&)> wellsUnder = [&](const platform::gui::View& view) {
    std::size_t made = 0;
    for (const platform::gui::View* sub : view.subviews())
      made += (dynamic_cast<const PVColorWell*>(sub) ? 1 : 0) + wellsUnder(*sub);
    return made;
  };
  clearTable();
  addColorsAnEventEach(colours);
  loop.runUntilIdle();
  QScrollBar& bar = *palette->gridScroller();
  ASSERT_FALSE(bar.isHidden());
  const std::size_t shownRows = static_cast<std::size_t>(std::ceil(contentSize().height / Palette::kCellSize));
  EXPECT_GE(wellsUnder(*panel.contentView()), shownRows * Palette::kColumns - Palette::kLabelCells);
  EXPECT_LT(wellsUnder(*panel.contentView()), colours) << "rows not shown have no wells yet";

  bar.setValue(bar.maximum());
  panel.displayIfNeeded();
  const QImage shown = panel.retainedImage();
  panel.contentView()->display();
  EXPECT_TRUE(shown == panel.retainedImage()) << "as a fresh drawing shows";
  const auto& colors = table().getPVColorEnumerator();
  const std::size_t last = colours - 1;
  const Rect cell = Palette::wellFrame(last);
  const double height = contentSize().height;
  const double qtY = cell.midY() - bar.value();
  WindowDriver driver(panel);
  driver.pressAtQt({cell.midX(), qtY});
  driver.release({cell.midX(), height - qtY});

  const std::vector<PVColorWell*>& wells = palette->colorWells();
  ASSERT_GE(wells.size(), colours);
  EXPECT_TRUE(wells[last]->isActive()) << "the click reached the last well";
  wells[last]->deactivate();
  for (std::size_t i = 0; i < colours; ++i) {
    EXPECT_EQ(wells[i]->pvColor(), colors[i]) << i;
    EXPECT_EQ(wells[i]->color(), colors[i]->nsColor()) << i;
    expectFrame(wells[i], Palette::wellFrame(i));
  }
  bar.setValue(0);
}

TEST_F(ColorChipsPaletteTest, AGridGrowingRowByRowWritesThePanelsFrameOnceItHoldsStill)
{
  // Each write of the frame rewrites the defaults file: a table growing a
  // row at a time would write it at every row.
  auto& defaults = platform::UserDefaults::standardUserDefaults();
  platform::RunLoop& loop = platform::RunLoop::main();
  struct RealClockAgain {
    ~RealClockAgain() { platform::RunLoop::main().useMonotonicClock(); }
  } realClockAgain;
  const std::string key = "NSWindow Frame PVColorChipsController";
  platform::gui::Window& panel = *palette->palettePanel();
  clearTable();
  loop.advanceBy(platform::gui::Window::kFrameSettleSeconds);
  const auto before = defaults.stringForKey(key);
  ASSERT_TRUE(before.has_value());
  for (int row = 0; row < 3; ++row) {
    addColors(static_cast<std::size_t>(Palette::kColumns));
    loop.advanceBy(platform::gui::Window::kFrameSettleSeconds / 2);
  }
  ASSERT_NE(panel.stringWithSavedFrame(), *before) << "the panel grew";
  EXPECT_EQ(defaults.stringForKey(key), before) << "not written while it still grows";
  loop.advanceBy(platform::gui::Window::kFrameSettleSeconds);
  EXPECT_EQ(defaults.stringForKey(key), panel.stringWithSavedFrame());
}

TEST_F(ColorChipsPaletteTest, AColourPanelDragIsOneStepThatUndoReverts)
{
  const std::shared_ptr<PVColor> color = addColors(1).front();
  const Color before = color->nsColor();
  PVColorWell* well = wellFor(color);
  std::vector<const void*> changed;
  platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
      PVColorwayColorChanged, nullptr, [&](const auto& n) { changed.push_back(n.object); });

  platform::gui::ColorPanel& panel = platform::gui::ColorPanel::shared();
  well->activate(true);
  platform::RunLoop& loop = platform::RunLoop::main();
  const std::size_t steps = undo().undoStepCount();
  loop.setMouseButtonDown(true);
  for (int i = 1; i <= 30; ++i) {
    panel.setColor(Color::calibratedRGB(double(i) / 30, 0.2, 0.2));
    loop.runUntilIdle();
  }
  EXPECT_EQ(undo().undoStepCount(), steps) << "nothing is recorded while the button is held";
  loop.setMouseButtonDown(false);
  loop.runUntilIdle();
  well->deactivate();

  ASSERT_EQ(undo().undoStepCount(), steps + 1);
  EXPECT_EQ(undo().undoActionName(), "Change Colorway Color");
  EXPECT_EQ(color->nsColor(), Color::calibratedRGB(1, 0.2, 0.2));

  changed.clear();
  const std::size_t rebuilds = palette->rebuildCount();
  undo().undo();
  EXPECT_EQ(color->nsColor(), before);
  EXPECT_EQ(well->color(), before);
  EXPECT_GT(palette->rebuildCount(), rebuilds);
  EXPECT_EQ(changed, std::vector<const void*>{color.get()});
  undo().redo();
  EXPECT_EQ(color->nsColor(), Color::calibratedRGB(1, 0.2, 0.2));
}

TEST_F(ColorChipsPaletteTest, AWellSetToItsOwnColourRecordsNothing)
{
  const std::shared_ptr<PVColor> color = addColors(1).front();
  PVColorWell* well = wellFor(color);
  const std::size_t steps = undo().undoStepCount();
  well->activate(true);
  platform::gui::ColorPanel::shared().setColor(color->nsColor());
  palette->setNewColor(well);
  platform::RunLoop::main().runUntilIdle();
  well->deactivate();
  EXPECT_EQ(undo().undoStepCount(), steps);
}

TEST_F(ColorChipsPaletteTest, TableChangesRebuildOncePerEventAndNotWhileFrozen)
{
  clearTable();
  std::size_t rebuilds = palette->rebuildCount();
  const auto added = addColors(200);
  EXPECT_EQ(palette->rebuildCount(), rebuilds + 1) << "two hundred colours added in one event";
  EXPECT_GE(palette->colorWells().size(), 200u);

  // A colour leaving the table while frozen leaves the grid; thawing
  // rebuilds it once.
  delegate->freezeColorUIUpdates();
  rebuilds = palette->rebuildCount();
  platform::RunLoop::main().beginEvent();
  table().removePVColor(*added.back());
  platform::RunLoop::main().endEvent();
  platform::RunLoop::main().runUntilIdle();
  EXPECT_EQ(palette->rebuildCount(), rebuilds);
  delegate->thawColorUIUpdates();
  EXPECT_EQ(palette->rebuildCount(), rebuilds + 1);
  EXPECT_EQ(palette->colorWells()[199]->frame().origin.x, 1000);

  // Not frozen: the next one leaving rebuilds at once.
  platform::RunLoop::main().beginEvent();
  table().removePVColor(*added[198]);
  platform::RunLoop::main().endEvent();
  EXPECT_EQ(palette->rebuildCount(), rebuilds + 2);
  EXPECT_EQ(palette->colorWells()[198]->frame().origin.x, 1000);
}

TEST_F(ColorChipsPaletteTest, WellsShowTheTableInOrderThroughAppendsRemovalsAndReturns)
{
  platform::RunLoop& loop = platform::RunLoop::main();
  const auto expectWellsShowTheTable = [&](const char* after) {
    SCOPED_TRACE(after);
    const auto& colors = table().getPVColorEnumerator();
    ASSERT_GE(palette->colorWells().size(), colors.size());
    for (std::size_t i = 0; i < palette->colorWells().size(); ++i) {
      const PVColorWell* well = palette->colorWells()[i];
      if (i < colors.size()) {
        EXPECT_EQ(well->pvColor(), colors[i]) << i;
        expectFrame(well, Palette::wellFrame(i));
      } else {
        expectFrame(well, Rect(1000, 1000, 34, 34));
      }
    }
  };
  clearTable();
  const auto first = addColors(20);
  for (int i = 0; i < 4; ++i)
    addColors(1);
  expectWellsShowTheTable("appends");

  loop.beginEvent();
  table().removePVColor(*first[5]);
  loop.endEvent();
  expectWellsShowTheTable("a removal from the middle");
  // The cell the last colour left is drawn empty again, as the cell after it.
  platform::gui::Window& panel = *palette->palettePanel();
  panel.displayIfNeeded();
  const auto middleOfCell = [&](std::size_t i) {
    const platform::gui::View* grid = palette->colorWells().front()->superview();
    const Rect cell = grid->convertRectToView(Palette::wellFrame(i), nullptr);
    return panel.imageFromRect(Rect(cell.midX() - 0.5, cell.midY() - 0.5, 1, 1)).pixelColor(0, 0);
  };
  const std::size_t left = table().numColorsInColorway();
  EXPECT_EQ(middleOfCell(left), middleOfCell(left + 1));
  EXPECT_NE(middleOfCell(left - 1), middleOfCell(left + 1));
  addColors(2);
  expectWellsShowTheTable("appends after it");
  loop.beginEvent();
  table().insertPVColor(first[5], 5);
  loop.endEvent();
  expectWellsShowTheTable("its return to the middle");

  // One event taking the first colour out and adding one: the table grew
  // by none, and every well moved up.
  loop.beginEvent();
  table().removePVColor(*first[0]);
  table().pvColorForNSColor(Color::calibratedRGB(0.9, 0.1, 0.8));
  loop.endEvent();
  expectWellsShowTheTable("a removal and an append in one event");
  loop.beginEvent();
  table().removePVColor(*first[1]);
  table().pvColorForNSColor(Color::calibratedRGB(0.8, 0.1, 0.9));
  table().pvColorForNSColor(Color::calibratedRGB(0.7, 0.1, 0.9));
  loop.endEvent();
  expectWellsShowTheTable("a removal and two appends in one event");
}

TEST_F(ColorChipsPaletteTest, ThroughAdditionsAndRemovalsThePanelShowsWhatAFreshDrawingShows)
{
  platform::RunLoop& loop = platform::RunLoop::main();
  platform::gui::Window& panel = *palette->palettePanel();
  const auto expectAsDrawnAfresh = [&](const char* after) {
    SCOPED_TRACE(after);
    panel.displayIfNeeded();
    const QImage shown = panel.retainedImage();
    panel.contentView()->display();
    EXPECT_TRUE(shown == panel.retainedImage());
  };
  clearTable();
  const auto first = addColors(20);
  expectAsDrawnAfresh("twenty colours");
  for (int i = 0; i < 12; ++i)
    addColors(1);
  expectAsDrawnAfresh("a colour an event, past the end of a row");
  loop.beginEvent();
  table().removePVColor(*first[3]);
  table().removePVColor(*first[17]);
  loop.endEvent();
  expectAsDrawnAfresh("two removals from the middle: every later well recoloured");
  loop.beginEvent();
  table().removePVColor(*table().getPVColorEnumerator().back());
  loop.endEvent();
  expectAsDrawnAfresh("the last one removed");
  // The same colours again, each back in a cell it showed before.
  clearTable();
  expectAsDrawnAfresh("emptied");
  for (int i = 0; i < 18; ++i) {
    loop.beginEvent();
    table().pvColorForNSColor(first[static_cast<std::size_t>(i)]->nsColor());
    loop.endEvent();
  }
  expectAsDrawnAfresh("refilled a colour an event");
  loop.beginEvent();
  table().insertPVColor(first[19], 0);
  loop.endEvent();
  expectAsDrawnAfresh("one put first");
}

TEST_F(ColorChipsPaletteTest, TheLabelsTextIsPresentedAndNothingLiesOverTheLabelsHolder)
{
  platform::gui::Window& panel = *palette->palettePanel();
  QWidget& surface = *panel.surface();
  QElapsedTimer waited;
  waited.start();
  while (!surface.windowHandle()->isExposed() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(surface.windowHandle()->isExposed());
  clearTable();
  addColors(3);
  platform::RunLoop::main().runUntilIdle();
  surface.repaint();
  QCoreApplication::processEvents();
  const QLabel& label = *palette->colorwayNameTextField();
  ASSERT_TRUE(label.isVisible());
  // Qt's backing store is what it presents: the label's text is dark on
  // the panel's grey.
  QPaintDevice* store = surface.backingStore() ? surface.backingStore()->paintDevice() : nullptr;
  ASSERT_TRUE(store && store->devType() == QInternal::Image);
  const QImage presented = static_cast<QImage*>(store)->convertToFormat(QImage::Format_RGB32);
  const double scale = surface.devicePixelRatioF();
  const QRect r(label.mapTo(&surface, QPoint(0, 0)), label.size());
  int dark = 0;
  for (int y = static_cast<int>(r.top() * scale); y < static_cast<int>((r.bottom() + 1) * scale); ++y)
    for (int x = static_cast<int>(r.left() * scale); x < static_cast<int>((r.right() + 1) * scale); ++x)
      dark += presented.valid(x, y) && qGray(presented.pixel(x, y)) < 100;
  EXPECT_GT(dark, 20) << "no text where the label lies";
  // The interface file's holder is where the grid lives: no view of the
  // palette's is laid over it.
  const QWidget* holder = label.parentWidget();
  ASSERT_NE(holder, nullptr);
  EXPECT_EQ(holder->objectName(), "palettePanel");
  bool above = false;
  for (const QObject* sibling : holder->parentWidget()->children()) {
    const auto* widget = qobject_cast<const QWidget*>(sibling);
    if (above && widget && widget->isVisible()) {
      EXPECT_FALSE(widget->geometry().intersects(holder->geometry())) << widget->metaObject()->className();
    }
    above = above || sibling == holder;
  }
}

TEST_F(ColorChipsPaletteTest, WhatQtPresentsOfTheGridIsThePanelsImage)
{
  // The wells leave their pixels to the panel's image, which the panel
  // hands to Qt: wherever Qt paints nothing of its own (the label and the
  // scroll bar), what it presents must be that image, through wells made,
  // parked, placed again and recoloured.
  platform::RunLoop& loop = platform::RunLoop::main();
  platform::gui::Window& panel = *palette->palettePanel();
  QWidget& surface = *panel.surface();
  QElapsedTimer waited;
  waited.start();
  while (!surface.windowHandle()->isExposed() && waited.elapsed() < 5000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
  ASSERT_TRUE(surface.windowHandle()->isExposed());
  const auto expectPresented = [&](const char* after) {
    SCOPED_TRACE(after);
    loop.runUntilIdle();
    QCoreApplication::processEvents();
    // Qt's backing store is what it presents, in device pixels.
    QPaintDevice* store = surface.backingStore() ? surface.backingStore()->paintDevice() : nullptr;
    ASSERT_TRUE(store && store->devType() == QInternal::Image);
    QImage presented = *static_cast<QImage*>(store);
    QImage retained = panel.retainedImage();
    ASSERT_EQ(presented.size(), retained.size());
    // Compared and masked in device pixels.
    presented = presented.convertToFormat(QImage::Format_RGB32);
    retained = retained.convertToFormat(QImage::Format_RGB32);
    presented.setDevicePixelRatio(1);
    retained.setDevicePixelRatio(1);
    const double scale = surface.devicePixelRatioF();
    QPainter maskPresented(&presented);
    QPainter maskRetained(&retained);
    for (const QWidget* own : {static_cast<const QWidget*>(palette->colorwayNameTextField()),
                               static_cast<const QWidget*>(palette->gridScroller())}) {
      if (!own->isVisible())
        continue;
      const QRectF r(own->mapTo(&surface, QPoint(0, 0)), own->size());
      const QRectF device(r.x() * scale - 2, r.y() * scale - 2, r.width() * scale + 4, r.height() * scale + 4);
      maskPresented.fillRect(device, Qt::black);
      maskRetained.fillRect(device, Qt::black);
    }
    maskPresented.end();
    maskRetained.end();
    EXPECT_TRUE(presented == retained);
  };
  clearTable();
  const auto screen = platform::gui::DisplayScreen::mainScreen();
  ASSERT_TRUE(screen);
  // More rows than the screen lets the panel show.
  const auto colours = static_cast<std::size_t>(std::ceil(screen->visibleFrame().height() / 34) * 15 * 2);
  addColorsAnEventEach(colours);
  expectPresented("a burst growing the grid past the screen");
  QScrollBar& bar = *palette->gridScroller();
  bar.setValue(bar.maximum() / 2);
  expectPresented("scrolled half way down");
  bar.setValue(bar.minimum());
  expectPresented("scrolled back to the top");
  clearTable();
  expectPresented("emptied: every well parked");
  addColorsAnEventEach(40);
  expectPresented("refilled: wells back in their cells");
  const auto& colors = table().getPVColorEnumerator();
  loop.beginEvent();
  colors[20]->changeNSColor(Color::calibratedRGB(0.9, 0.1, 0.8), colors[20]->activeColorway());
  loop.endEvent();
  palette->validate();
  expectPresented("a colour edited");
}

TEST_F(ColorChipsPaletteTest, TheTallScrollBarPaintsWhatQtsOwnBarPaintsInEveryState)
{
  // The grid's bar paints itself in bands; a bar of Qt's own, of the same
  // size, range and style, taking the same presses, is what it must look
  // like, at rest, held and let go.
  const auto screen = platform::gui::DisplayScreen::mainScreen();
  ASSERT_TRUE(screen);
  clearTable();
  addColors(static_cast<std::size_t>(std::ceil(screen->visibleFrame().height() / 34) * 15 * 2));
  QScrollBar& bar = *palette->gridScroller();
  ASSERT_FALSE(bar.isHidden());
  ASSERT_GT(bar.height() * bar.devicePixelRatioF(), 200) << "tall enough to be painted in several bands";
  struct QtBar : QScrollBar {
    using QScrollBar::initStyleOption;
    using QScrollBar::QScrollBar;
  };
  // Beside the grid's bar, in the same window, hidden.
  QtBar qtBar(Qt::Vertical, bar.parentWidget());
  qtBar.setGeometry(bar.geometry());
  qtBar.setRange(bar.minimum(), bar.maximum());
  qtBar.setPageStep(bar.pageStep());
  qtBar.setSingleStep(bar.singleStep());
  const auto centreOf = [&](QStyle::SubControl part) {
    QStyleOptionSlider option;
    qtBar.initStyleOption(&option);
    return qtBar.style()->subControlRect(QStyle::CC_ScrollBar, &option, part, &qtBar).center();
  };
  // Both grabbed over the window's background, which the grid's bar, inside
  // the panel, is grabbed with alpha.
  const auto looksAlike = [&] {
    return bar.grab().toImage().convertToFormat(QImage::Format_RGB32) ==
           qtBar.grab().toImage().convertToFormat(QImage::Format_RGB32);
  };
  const auto send = [&](QEvent::Type type, QPoint at, Qt::MouseButtons held) {
    for (QScrollBar* each : {static_cast<QScrollBar*>(&qtBar), &bar}) {
      QMouseEvent event(type, at, each->mapToGlobal(at), Qt::LeftButton, held, Qt::NoModifier);
      QCoreApplication::sendEvent(each, &event);
    }
  };
  const struct {
    const char* name;
    int value;
    QStyle::SubControl pressed;
    bool movedOff;
  } cases[] = {
      {"at rest at the top", 0, QStyle::SC_None, false},
      {"at rest half way", bar.maximum() / 2, QStyle::SC_None, false},
      {"at rest at the bottom", bar.maximum(), QStyle::SC_None, false},
      {"slider held", bar.maximum() / 2, QStyle::SC_ScrollBarSlider, false},
      {"arrow held", bar.maximum() / 2, QStyle::SC_ScrollBarAddLine, false},
      {"arrow held, pointer moved off it", bar.maximum() / 2, QStyle::SC_ScrollBarAddLine, true},
      {"page area held", 0, QStyle::SC_ScrollBarAddPage, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bar.setValue(c.value);
    qtBar.setValue(c.value);
    const QPoint at = centreOf(c.pressed);
    if (c.pressed != QStyle::SC_None) {
      send(QEvent::MouseButtonPress, at, Qt::LeftButton);
      if (c.movedOff)
        send(QEvent::MouseMove, centreOf(QStyle::SC_ScrollBarSubPage), Qt::LeftButton);
    }
    EXPECT_EQ(bar.value(), qtBar.value());
    EXPECT_EQ(bar.isSliderDown(), c.pressed == QStyle::SC_ScrollBarSlider);
    EXPECT_TRUE(looksAlike());
    if (c.pressed != QStyle::SC_None) {
      send(QEvent::MouseButtonRelease, at, Qt::NoButton);
      EXPECT_TRUE(looksAlike()) << "let go";
    }
  }
  bar.setValue(0);
}

TEST_F(ColorChipsPaletteTest, ABurstOfEventsIsFollowedOnceByWhateverReadsOrShowsTheGridFirst)
{
  platform::RunLoop& loop = platform::RunLoop::main();
  platform::gui::Window& panel = *palette->palettePanel();
  std::size_t resizes = 0;
  platform::ObserverToken token = platform::NotificationCenter::defaultCenter().addObserver(
      platform::gui::kWindowDidResizeNotification, &panel, [&](const auto&) { ++resizes; });
  // Thirty colours take three rows; from none, the grid grows by two.
  constexpr std::size_t kAdded = 30;
  const auto expectWellsShowTheTable = [&] {
    const auto& colors = table().getPVColorEnumerator();
    const auto& wells = palette->colorWells();
    ASSERT_EQ(colors.size(), kAdded);
    ASSERT_GE(wells.size(), kAdded);
    for (std::size_t i = 0; i < kAdded; ++i) {
      EXPECT_EQ(wells[i]->pvColor(), colors[i]) << i;
      expectFrame(wells[i], Palette::wellFrame(i));
    }
  };
  const auto expectPixelsAsDrawnAfresh = [&] {
    const QImage read = panel.retainedImage();
    // The wells, read, are caught up in any case.
    palette->colorWells();
    panel.contentView()->display();
    EXPECT_TRUE(read == panel.retainedImage());
  };
  const struct {
    const char* first;
    // Colours in the table before the burst.
    std::size_t before;
    std::function<void()> read;
  } cases[] = {
      {"the wells", 0, expectWellsShowTheTable},
      {"the panel's size", 0,
       [&] { EXPECT_EQ(panel.contentSize().height, Palette::contentSizeFor(kAdded).height); }},
      {"the panel's pixels", 0, expectPixelsAsDrawnAfresh},
      {"the panel's pixels, the burst filling its last row", 27, expectPixelsAsDrawnAfresh},
      {"a click where the last colour's well will lie", 0,
       [&] {
         // Qt's y runs down from the top of the panel, as the grid's does
         // from its label's row. Caught up, the panel's bottom row is the
         // last colour's: the release lies half a cell above the bottom.
         const Rect cell = Palette::wellFrame(kAdded - 1);
         WindowDriver driver(panel);
         driver.pressAtQt({cell.midX(), cell.midY()});
         driver.release({cell.midX(), Palette::kCellSize / 2});
         PVColorWell* last = wellFor(table().getPVColorEnumerator().back());
         EXPECT_TRUE(last->isActive());
         last->deactivate();
       }},
      {"the loop's turn", 0,
       [&] {
         loop.runUntilIdle();
         EXPECT_EQ(resizes, 1u);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.first);
    clearTable();
    if (c.before > 0)
      addColors(c.before);
    const std::size_t rebuilds = palette->rebuildCount();
    resizes = 0;
    // Nothing waits for the turn: what the turn does is the palette's own.
    loop.runUntilIdle();
    addColorsAnEventEach(kAdded - c.before);
    c.read();
    EXPECT_EQ(palette->rebuildCount(), rebuilds + 1);
    EXPECT_EQ(resizes, c.before == 0 ? 1u : 0u) << "the panel grew by two rows at once";
    EXPECT_EQ(contentSize().height, Palette::contentSizeFor(kAdded).height);
    expectWellsShowTheTable();
    loop.runUntilIdle();
    EXPECT_FALSE(panel.viewsNeedDisplay()) << "the turn drew what the grid marked";
    const QImage shown = panel.retainedImage();
    panel.contentView()->display();
    EXPECT_TRUE(shown == panel.retainedImage()) << "as a fresh drawing shows";
  }
}

TEST_F(ColorChipsPaletteTest, AGridLeftBehindIsHarmlessWhenThePaletteOrTheDocumentGoesFirst)
{
  platform::RunLoop& loop = platform::RunLoop::main();
  {
    Palette another;
    another.orderFront();
    another.newOwningView(canvas);
    addColorsAnEventEach(3);
  }
  loop.runUntilIdle();

  addColorsAnEventEach(3);
  canvas->setIsMaster(false);
  document.reset();
  loop.runUntilIdle();
  for (const PVColorWell* well : palette->colorWells())
    EXPECT_FALSE(well->isEnabled());
}

TEST_F(ColorChipsPaletteTest, SwitchingColorwayRebuildsWithThatColorwaysColours)
{
  const std::shared_ptr<PVColor> color = addColors(1).front();
  color->changeNSColor(Color::calibratedRGB(0, 0, 1), 1);
  canvas->setColorway(1);
  EXPECT_EQ(wellFor(color)->color(), Color::calibratedRGB(0, 0, 1));
  canvas->setColorway(0);
  EXPECT_EQ(wellFor(color)->color(), color->nsColorForColorway(0));
}

TEST_F(ColorChipsPaletteTest, HidingLetsGoOfTheColourPanelAndNoCanvasDisablesTheWells)
{
  addColors(2);
  PVColorWell* well = palette->colorWells().front();
  well->activate(true);
  palette->orderOut();
  EXPECT_FALSE(well->isActive());

  palette->newOwningView(nullptr);
  for (const PVColorWell* each : palette->colorWells())
    EXPECT_FALSE(each->isEnabled());
}

}  // namespace
}  // namespace pellmark::testing
