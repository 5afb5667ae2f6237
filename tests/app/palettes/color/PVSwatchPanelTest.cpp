// The swatches palette over a shown document, driven by scripted drags:
// the grid's rows, drops from outside (appending, a fifth row, colours in
// the document space, refused data and the trash), moves and deletions
// inside the grid with their undo steps, and the special-fill strip.

#include "app/PaletteFakes.h"
#include "app/palettes/color/PVFillStripSwatchView.h"
#include "app/palettes/color/PVSwatchPanelController.h"
#include "app/palettes/color/PVSwatchView.h"
#include "canvas/interfaces/PVGradientPboardType.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/window/PVGraphicsDocumentController.h"
#include "graphics/paint/PVGradientFill.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "support/gui/ScriptedDrag.h"
#include "support/gui/WindowDriver.h"

#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QScrollBar>

namespace pellmark::testing {
namespace {

using platform::Color;
using platform::Point;
using Swatch = PVGraphicsDocument::Swatch;

std::shared_ptr<PVGradientFill> blackToWhite()
{
  return std::make_shared<PVGradientFill>(Color::calibratedRGB(0, 0, 0), Color::calibratedRGB(1, 1, 1), Point{0, 0},
                                          Point{0, 72}, PVGradientFill::kAxial, platform::ColorSpace::genericRGB(),
                                          true);
}

// A colour swatch's components, whatever space object holds them.
std::vector<double> componentsOf(const Swatch& swatch)
{
  const auto c = std::get<Color>(swatch).components();
  return {c.begin(), c.end()};
}

std::vector<double> componentsOf(const Color& color)
{
  return {color.components().begin(), color.components().end()};
}

// The data of a drag, as another program would hand it over.
std::unique_ptr<QMimeData> foreignCopy(const platform::gui::Pasteboard& pasteboard)
{
  auto data = std::make_unique<QMimeData>();
  for (const QString& format : pasteboard.mimeData()->formats())
    data->setData(format, pasteboard.mimeData()->data(format));
  return data;
}

class SwatchPanelTest : public DocumentPaletteTest {
protected:
  void SetUp() override
  {
    DocumentPaletteTest::SetUp();
    ASSERT_NO_FATAL_FAILURE(showDocumentWindow());
    palette = &PVSwatchPanelController::sharedPalette();
    ASSERT_NE(palette->palettePanel(), nullptr);
    ASSERT_NE(palette->swatchView(), nullptr);
    ASSERT_NE(palette->specialFillView(), nullptr);
    palette->orderFront();
    palette->newOwningView(canvas);
    WindowDriver::showAndWait(*palette->palettePanel());
    driver = std::make_unique<WindowDriver>(*palette->palettePanel());
  }
  void TearDown() override
  {
    driver.reset();
    palette->orderOut();
    closeDocumentWindow();
    palette->swatchView()->setOwningView(nullptr);
    for (int cell = 0; cell < PVSpecialFillSwatchView::kCells; ++cell)
      palette->specialFillView()->setFill(cell, nullptr);
    DocumentPaletteTest::TearDown();
  }

  PVGraphicsDocument::SwatchList& swatches() { return document->graphicsDocument().swatches(); }
  PVSwatchView& grid() { return *palette->swatchView(); }
  PVSpecialFillSwatchView& strip() { return *palette->specialFillView(); }
  platform::UndoManager& undo() { return *canvas->undoManager(); }
  void setSwatches(std::size_t count)
  {
    swatches().clear();
    for (std::size_t i = 0; i < count; ++i)
      swatches().emplace_back(Color::calibratedRGB(double(i) / 32, 0, 0));
    grid().setOwningView(canvas);
  }
  // The centre of a cell of the grid or strip, in the panel's window.
  Point inCell(const platform::gui::View& view, int cell, int columns) const
  {
    const Point p{PVSwatchView::kCellSpacing * (cell % columns) + 11, PVSwatchView::kCellSpacing * (cell / columns) + 11};
    return view.convertPointToView(p, nullptr);
  }
  Point inGrid(int cell) { return inCell(grid(), cell, PVSwatchView::kColumns); }
  Point inStrip(int cell) { return inCell(strip(), cell, PVSpecialFillSwatchView::kColumns); }
  // Where a dragged image lies over a place of the strip.
  Point overStrip(int cell)
  {
    return strip().convertPointToView(PVSpecialFillSwatchView::insetRectForCellIndex(cell).origin, nullptr);
  }
  // Presses in `from` and lets the drag this starts go at `to`.
  void dragWithin(Point from, Point to)
  {
    ScriptedDrag script(*palette->palettePanel(), {to});
    driver->press(from);
    driver->drag({from.x + 4, from.y + 4});
    driver->release(to);
  }
  Qt::DropAction dropColor(const Color& color, Point at)
  {
    auto written = platform::gui::Pasteboard::forDrag();
    written->declareTypes({platform::gui::kColorPboardType});
    written->setColor(color);
    return ScriptedDrag::deliver(*palette->palettePanel(), {at}, *foreignCopy(*written), Qt::CopyAction);
  }
  // A gradient dragged by this process from elsewhere (a colour well),
  // its image's corner at `at`.
  bool dropOwnGradient(const std::shared_ptr<PVGradientFill>& fill, Point at)
  {
    ScriptedDrag script(*palette->palettePanel(), {at});
    auto pasteboard = platform::gui::Pasteboard::forDrag();
    EXPECT_TRUE(PVGradientPboard::writeGradient(*pasteboard, fill));
    platform::gui::Event down;
    down.type = platform::gui::EventType::LeftMouseDown;
    down.location = at;
    platform::gui::View& source = *palette->palettePanel()->contentView();
    return platform::gui::DragSession::dragImage(source, QImage(4, 4, QImage::Format_ARGB32), at, down, pasteboard,
                                                 nullptr, true) != platform::gui::kDragOperationNone;
  }

  PVSwatchPanelController* palette = nullptr;
  std::unique_ptr<WindowDriver> driver;
};

TEST_F(SwatchPanelTest, ANewDocumentShowsFourRowsAndDropsGrowTheGridByARow)
{
  EXPECT_EQ(grid().numRows(), 4);
  EXPECT_EQ(grid().frame().height(), 91);
  EXPECT_EQ(grid().frame().width(), 135);

  setSwatches(17);
  EXPECT_EQ(grid().numRows(), 4);
  // Dropped on an empty cell past the last swatch: appended, with a fifth row.
  EXPECT_NE(dropColor(Color::calibratedRGB(0, 1, 0), inGrid(21)), Qt::IgnoreAction);
  ASSERT_EQ(swatches().size(), 18u);
  EXPECT_EQ(componentsOf(swatches().back()), componentsOf(Color::calibratedRGB(0, 1, 0)));
  EXPECT_EQ(grid().numRows(), 5);
  EXPECT_EQ(grid().frame().height(), 113);
  EXPECT_EQ(undo().undoActionName(), "Edit Swatches");

  undo().undo();
  EXPECT_EQ(swatches().size(), 17u);

  // Past the clip's six rows the grid scrolls, the trash can's row first.
  EXPECT_FALSE(palette->swatchScroller()->isEnabled());
  setSwatches(40);
  EXPECT_EQ(grid().numRows(), 8);
  EXPECT_TRUE(palette->swatchScroller()->isEnabled());
  EXPECT_EQ(grid().frame().origin.y, 0);
}

TEST_F(SwatchPanelTest, APartOfAScrolledGridRedrawsAsTheWholeGridDraws)
{
  setSwatches(40);
  palette->swatchScroller()->setValue(palette->swatchScroller()->maximum() / 2);
  platform::gui::Window& panel = *palette->palettePanel();
  const platform::Rect shown = grid().visibleRect();
  const platform::Rect inWindow = grid().convertRectToView(shown, nullptr);
  grid().displayRect(shown);
  const QImage whole = panel.imageFromRect(inWindow);
  // Paint the shown part over, then redraw it in bands that cut the
  // frame, the column lines and a row line.
  ASSERT_TRUE(grid().lockFocus());
  platform::GraphicsContext::current()->setFillColor(Color::calibratedRGB(1, 0, 0));
  platform::GraphicsContext::current()->fillRect(shown);
  grid().unlockFocus();
  ASSERT_NE(panel.imageFromRect(inWindow), whole);
  for (double y = shown.minY(); y < shown.maxY(); y += 17)
    grid().displayRect(platform::Rect(shown.minX(), y, shown.width(), std::min(17.0, shown.maxY() - y)));
  EXPECT_EQ(panel.imageFromRect(inWindow), whole);
}

TEST_F(SwatchPanelTest, WhatOthersDrewOverTheGridIsDrawnOverAgainWhicheverPartRedrawsFirst)
{
  setSwatches(40);
  platform::gui::Window& panel = *palette->palettePanel();
  const platform::Rect shown = grid().visibleRect();
  const platform::Rect inWindow = grid().convertRectToView(shown, nullptr);
  const platform::Rect lower(shown.minX(), shown.minY(), shown.width(), 44);
  const platform::Rect upper(shown.minX(), shown.maxY() - 44, shown.width(), 44);
  struct Case {
    const char* name;
    platform::Rect paintedOver;
    std::vector<platform::Rect> redrawn;
  };
  const Case cases[] = {
      {"all of it, redrawn whole", shown, {shown}},
      {"a band, redrawn whole", lower, {shown}},
      {"a band, another redrawn before it", lower, {upper, lower}},
      {"a band, redrawn whole twice", upper, {shown, shown}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Twice: the second redisplay is the one that finds nothing drawn over.
    grid().displayRect(shown);
    grid().displayRect(shown);
    const QImage whole = panel.imageFromRect(inWindow);
    ASSERT_TRUE(grid().lockFocus());
    platform::GraphicsContext::current()->setFillColor(Color::calibratedRGB(1, 0, 0));
    platform::GraphicsContext::current()->fillRect(c.paintedOver);
    grid().unlockFocus();
    ASSERT_NE(panel.imageFromRect(inWindow), whole);
    for (const platform::Rect& r : c.redrawn)
      grid().displayRect(r);
    EXPECT_EQ(panel.imageFromRect(inWindow), whole);
  }
}

TEST_F(SwatchPanelTest, ARedisplayAfterTheListChangedShowsWhatAFreshGridDraws)
{
  // Plain colours, a translucent one and a gradient, drawn once; then
  // changed behind the grid's back the ways undo and drops change them.
  swatches() = {Color::calibratedRGB(1, 0, 0), Color::calibratedRGB(0, 1, 0), Color::calibratedRGB(0, 0, 1, 0.5),
                blackToWhite(), Color::calibratedRGB(1, 1, 0), Color::calibratedRGB(0, 1, 1)};
  grid().setOwningView(canvas);
  grid().display();
  std::swap(swatches()[0], swatches()[4]);
  swatches().erase(swatches().begin() + 1);
  swatches().insert(swatches().begin() + 3, Color::calibratedRGB(0, 0, 1, 0.5));
  swatches()[5] = Color::calibratedRGB(0.25, 0.5, 0.75);
  swatches().emplace_back(Color::calibratedRGB(1, 0, 0));
  grid().display();

  // The same list in a grid of its own, drawn for the first time.
  platform::gui::Window fresh(platform::Rect({600, 200}, grid().frame().size), platform::gui::WindowKind::Borderless);
  auto* freshGrid = new PVSwatchView(platform::Rect(platform::Point{}, grid().frame().size));
  freshGrid->awakeFromNib();
  fresh.contentView()->addSubview(freshGrid);
  freshGrid->setOwningView(canvas);
  freshGrid->display();

  const QImage shown = palette->palettePanel()->imageFromRect(grid().convertRectToView(grid().bounds(), nullptr));
  EXPECT_EQ(shown, fresh.imageFromRect(freshGrid->convertRectToView(freshGrid->bounds(), nullptr)));
  const platform::Rect changed = grid().convertRectToView(PVSwatchView::insetRectForCellIndex(6), nullptr);
  const QImage middle = palette->palettePanel()->imageFromRect(
      platform::Rect(changed.midX() - 0.5, changed.midY() - 0.5, 1, 1));
  EXPECT_NEAR(middle.pixelColor(0, 0).blueF(), 0.75, 0.05) << "a swatch whose colour changed shows the new one";
}

TEST_F(SwatchPanelTest, ADraggedSwatchMovesAndUndoPutsItBack)
{
  setSwatches(5);
  const Swatch third = swatches()[2];
  dragWithin(inGrid(3), inGrid(1));
  ASSERT_EQ(swatches().size(), 5u);
  EXPECT_EQ(componentsOf(swatches()[0]), componentsOf(third));
  EXPECT_EQ(undo().undoActionName(), "Edit Swatches");
  const std::size_t steps = undo().undoStepCount();
  undo().undo();
  EXPECT_EQ(undo().undoStepCount(), steps - 1);
  EXPECT_EQ(componentsOf(swatches()[2]), componentsOf(third));
  undo().redo();
  EXPECT_EQ(componentsOf(swatches()[0]), componentsOf(third));
}

TEST_F(SwatchPanelTest, OverTheTrashTheCellIsFramedRedAndTheDropDeletes)
{
  setSwatches(3);
  grid().display();
  const Swatch first = swatches()[0];
  bool warnedOverTrash = false;
  QColor frameColour;
  // The drag's own loop: over the trash can, look, then let go there.
  platform::gui::DragSession::setDragLoop([&](QDrag& drag, Qt::DropActions actions) {
    platform::gui::Window& panel = *palette->palettePanel();
    ScriptedDrag::deliver(panel, {inGrid(2), inGrid(0)}, *drag.mimeData(), actions, false);
    // Delivered again without letting go: the warning shows while over it.
    QWidget& target = grid();
    const QPointF local = target.mapFrom(panel.surface(), WindowDriver(panel).toQt(inGrid(0)));
    QDragEnterEvent enter(local.toPoint(), actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    QDragMoveEvent move(local.toPoint(), actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &move);
    warnedOverTrash = grid().drawsTrashWarning();
    grid().displayIfNeeded();
    const Point frameEdge = grid().convertPointToView({3.5, 11}, nullptr);
    frameColour = driver->pixel(int(frameEdge.x * panel.backingScaleFactor()),
                                int((panel.contentHeight() - frameEdge.y) * panel.backingScaleFactor()));
    QDropEvent dropEvent(local, actions, drag.mimeData(), Qt::LeftButton, Qt::NoModifier);
    dropEvent.setDropAction(move.dropAction());
    QCoreApplication::sendEvent(&target, &dropEvent);
    return dropEvent.isAccepted() ? dropEvent.dropAction() : Qt::IgnoreAction;
  });
  driver->press(inGrid(1));
  driver->drag({inGrid(1).x + 4, inGrid(1).y});
  driver->release(inGrid(0));
  platform::gui::DragSession::setDragLoop({});

  EXPECT_TRUE(warnedOverTrash);
  EXPECT_GT(frameColour.red(), 200);
  EXPECT_LT(frameColour.green(), 80);
  EXPECT_FALSE(grid().drawsTrashWarning());
  ASSERT_EQ(swatches().size(), 2u);
  EXPECT_EQ(undo().undoActionName(), "Edit Swatches");
  undo().undo();
  ASSERT_EQ(swatches().size(), 3u);
  EXPECT_EQ(std::get<Color>(swatches()[0]), std::get<Color>(first)) << "the swatch itself is back";
}

TEST_F(SwatchPanelTest, DropsFromOutsideAreCopiesOrConvertedOrRefused)
{
  setSwatches(2);
  // A gradient dragged from a well arrives as a copy of its own.
  const auto fill = blackToWhite();
  EXPECT_TRUE(dropOwnGradient(fill, inGrid(5)));
  ASSERT_EQ(swatches().size(), 3u);
  const auto* added = std::get_if<std::shared_ptr<PVGradientFill>>(&swatches()[2]);
  ASSERT_TRUE(added && *added);
  EXPECT_NE(added->get(), fill.get());
  fill->setStartColor(Color::calibratedRGB(1, 0, 0));
  EXPECT_EQ(componentsOf((*added)->startColor()), componentsOf(Color::calibratedRGB(0, 0, 0)));

  // A colour of another space is added in the document's.
  dropColor(Color::deviceCMYK(0, 1, 1, 0), inGrid(1));
  ASSERT_EQ(swatches().size(), 4u);
  EXPECT_EQ(std::get<Color>(swatches()[0]).colorSpace(), document->graphicsDocument().documentColorSpace());

  // Gradient data from another program, and anything from outside dropped
  // on the trash can: refused, with no step.
  const std::size_t steps = undo().undoStepCount();
  auto written = platform::gui::Pasteboard::forDrag();
  ASSERT_TRUE(PVGradientPboard::writeGradient(*written, fill));
  EXPECT_EQ(ScriptedDrag::deliver(*palette->palettePanel(), {inGrid(6)}, *foreignCopy(*written), Qt::CopyAction),
            Qt::IgnoreAction);
  EXPECT_EQ(dropColor(Color::calibratedRGB(0, 0, 1), inGrid(0)), Qt::IgnoreAction);
  EXPECT_EQ(swatches().size(), 4u);
  EXPECT_EQ(undo().undoStepCount(), steps);
}

TEST_F(SwatchPanelTest, TheStripMovesItsFillsAndCopiesOthers)
{
  const auto outside = blackToWhite();
  EXPECT_TRUE(dropOwnGradient(outside, overStrip(5)));
  const std::shared_ptr<PVGradientFill> placed = strip().fillAt(5);
  ASSERT_TRUE(placed);
  EXPECT_NE(placed.get(), outside.get());

  // Back onto its own place: nothing changes.
  dragWithin(inStrip(5), inStrip(5));
  EXPECT_EQ(strip().fillAt(5), placed);

  // Onto another: it moves there and its old place empties.
  dragWithin(inStrip(5), inStrip(10));
  EXPECT_FALSE(strip().fillAt(5));
  ASSERT_TRUE(strip().fillAt(10));
  EXPECT_TRUE(strip().fillAt(10)->hasSameValuesAs(*placed));

  // From outside onto a full place: replaced by a copy.
  const auto other = blackToWhite();
  other->setEndColor(Color::calibratedRGB(0, 0, 1));
  EXPECT_TRUE(dropOwnGradient(other, overStrip(10)));
  EXPECT_TRUE(strip().fillAt(10)->hasSameValuesAs(*other));

  // An empty place starts no drag.
  ScriptedDrag script(*palette->palettePanel(), {inStrip(3)});
  driver->press(inStrip(0));
  driver->drag({inStrip(0).x + 4, inStrip(0).y + 4});
  driver->release(inStrip(3));
  EXPECT_EQ(script.dragsRun(), 0);
}

}  // namespace
}  // namespace pellmark::testing
