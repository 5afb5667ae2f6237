// The brush box over two documents, driven by scripted clicks, moves and
// drags: the twelve slots follow the active document, a click makes a copy
// of a slot's brush current, slots trade brushes by drag and drop (and
// lose one let go far away), the tooltip waits a second, and drops of
// foreign or stale brush data are refused. Then the brush sample palette
// over a canvas with the smooth brush tool: painted strokes are recorded,
// replayed with a changed brush, forgotten on clear, and closing the
// palette turns the brush extras row's sample switch off.

#include "app/PaletteFakes.h"
#include "app/palettes/brushes/PVBrushButton.h"
#include "app/palettes/brushes/PVBrushManager.h"
#include "app/palettes/brushes/PVBrushPaletteController.h"
#include "app/palettes/brushes/PVBrushSamplePalette.h"
#include "graphics/paint/PVColorwayManager.h"
#include "canvas/view/PVGraphicView.h"
#include "canvas/engine/PVCursors.h"
#include "canvas/engine/PVPlaybackToolEngine.h"
#include "canvas/engine/PVToolRegistry.h"
#include "canvas/interfaces/PVBrushPboardType.h"
#include "canvas/view/PVSimpleGraphicView.h"
#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVJitterGenerator.h"
#include "model/PVGraphicsDocument.h"
#include "options/views/brushes/PVBrushExtrasControlsView.h"
#include "options/views/brushes/PVObjectBrushObjectsControlsView.h"
#include "platform/color/ColorSpace.h"
#include "platform/gui/controls/widgets/ColorWell.h"
#include "platform/gui/controls/widgets/SegmentedControl.h"
#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/gui/windows/DisplayScreen.h"
#include "platform/runtime/RunLoop.h"
#include "support/gui/ScriptedDrag.h"
#include "support/gui/WindowDriver.h"
#include "tools/BrushTools.h"
#include "tools/ObjectBrushStandIn.h"
#include "tools/PVPlaybackStrokeImageGenerator.h"

#include <QCursor>
#include <QMimeData>

namespace pellmark::testing {
namespace {

using platform::Point;

// A canvas with a real document, so that it has twelve brush slots.
class BrushBoxCanvas : public FakeCanvas {
public:
  PVGraphicsDocument* document() const override { return &graphicsDocument; }
  std::shared_ptr<PVBrush>& slot(std::size_t i) { return graphicsDocument.documentBrushes()[i]; }
  mutable PVGraphicsDocument graphicsDocument;
};

std::shared_ptr<PVBrush> brushOfType(std::int64_t type, double width = 20)
{
  auto brush = type == PVBrush::kObject ? squareMotifBrush(platform::Color::calibratedRGB(1, 0, 0))
                                        : std::make_shared<PVBrush>();
  brush->setBrushType(type);
  brush->setMaxBrushWidth(width);
  brush->setMinBrushWidth(width / 2);
  return brush;
}

// The data of a drag, as another program would hand it over.
std::unique_ptr<QMimeData> foreignCopyOf(const platform::gui::Pasteboard& pasteboard)
{
  auto data = std::make_unique<QMimeData>();
  for (const QString& format : pasteboard.mimeData()->formats())
    data->setData(format, pasteboard.mimeData()->data(format));
  return data;
}

class BrushBoxTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    for (auto& [type, factory] : brushToolFactories())
      registrations.push_back(std::make_unique<PVScopedToolRegistration>(type, std::move(factory)));
    PVStrokeImageGenerator::install(&generator);
    manager = std::make_unique<PVBrushManager>();
    palette = &manager->brushPalette();
    ASSERT_NE(palette->palettePanel(), nullptr);
    for (PVBrushButton* b : palette->brushButtons())
      ASSERT_NE(b, nullptr);
    palette->orderFront();
    WindowDriver::showAndWait(*palette->palettePanel());
    driver = std::make_unique<WindowDriver>(*palette->palettePanel());
  }
  void TearDown() override
  {
    driver.reset();
    first.resignActive();
    second.resignActive();
    manager.reset();
    palette->orderOut();
    PVStrokeImageGenerator::install(nullptr);
    registrations.clear();
    PaletteTest::TearDown();
  }

  PVBrushButton& button(std::size_t i) const { return *palette->brushButtons()[i]; }
  // The middle of a slot, in the panel's window.
  Point inSlot(std::size_t i) const { return button(i).convertPointToView({20, 20}, nullptr); }
  Point onScreen(Point inWindow) const { return palette->palettePanel()->convertBaseToScreen(inWindow); }
  // Where the pointer is when a drag is let go.
  static void putPointerAt(Point screen) { QCursor::setPos(platform::gui::DisplayScreen::pointToQt(screen).toPoint()); }
  // Presses in slot `from` and lets the drag this starts go at `to` (over
  // the box, or over nothing with `drop` false); answers the drags run.
  int dragFromSlot(std::size_t from, Point to, bool drop = true)
  {
    ScriptedDrag script(*palette->palettePanel(), {to}, drop);
    driver->press(inSlot(from));
    driver->drag(to);
    driver->release(to);
    return script.dragsRun();
  }

  std::vector<std::unique_ptr<PVScopedToolRegistration>> registrations;
  PVPlaybackStrokeImageGenerator generator;
  std::unique_ptr<PVBrushManager> manager;
  PVBrushPaletteController* palette = nullptr;
  std::unique_ptr<WindowDriver> driver;
  BrushBoxCanvas first;
  BrushBoxCanvas second;
};

TEST_F(BrushBoxTest, TheSlotsFollowTheActiveDocumentAndEmptyWhenItResigns)
{
  first.slot(0) = brushOfType(PVBrush::kSmooth);
  first.slot(3) = brushOfType(PVBrush::kShaded);
  second.slot(3) = brushOfType(PVBrush::kMultiHair);
  second.slot(11) = brushOfType(PVBrush::kObject);
  const QImage emptyImage = button(5).cell().image();

  for (BrushBoxCanvas* canvas : {&first, &second}) {
    canvas->becomeActive();
    for (std::size_t i = 0; i < 12; ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(button(i).brush(), canvas->slot(i)) << "the button holds the document's own brush";
      EXPECT_EQ(manager->getBrushAtIndex(i), canvas->slot(i));
      EXPECT_TRUE(button(i).isEnabled());
      EXPECT_EQ(button(i).toolTipEnabled(), canvas->slot(i) != nullptr);
      if (!canvas->slot(i)) {
        EXPECT_EQ(button(i).cell().image(), emptyImage);
      }
    }
  }

  // The document already followed: nothing is loaded or redrawn again.
  QImage marked(8, 8, QImage::Format_ARGB32_Premultiplied);
  marked.fill(Qt::green);
  button(3).setImage(marked);
  second.becomeActive();
  EXPECT_EQ(button(3).cell().image(), marked);

  // Another canvas resigning changes nothing; the followed one empties the box.
  first.resignActive();
  EXPECT_EQ(button(11).brush(), second.slot(11));
  second.resignActive();
  for (std::size_t i = 0; i < 12; ++i) {
    EXPECT_EQ(button(i).brush(), nullptr) << i;
    EXPECT_EQ(manager->getBrushAtIndex(i), nullptr) << i;
    EXPECT_FALSE(button(i).isEnabled()) << i;
    EXPECT_FALSE(button(i).toolTipEnabled()) << i;
  }
  EXPECT_FALSE(palette->colorWell()->isEnabled());
  EXPECT_NE(second.slot(11), nullptr) << "the document keeps its brushes";
}

TEST_F(BrushBoxTest, AClickMakesACopyOfTheSlotsBrushCurrentAndChoosesItsTool)
{
  struct Case {
    const char* name;
    std::int64_t type;
    std::int64_t tool;  // the tool chosen; 10 keeps the starting tool
  };
  const Case cases[] = {{"smooth", PVBrush::kSmooth, 9},
                        {"object", PVBrush::kObject, 24},
                        {"multi-hair", PVBrush::kMultiHair, 25},
                        {"a type no tool paints", 7, 10}};
  std::vector<std::string> posted;
  auto& center = platform::NotificationCenter::defaultCenter();
  auto changed = center.addObserver(PVCurrentBrushDidChange, nullptr, [&](const platform::Notification& n) {
    posted.push_back(n.object == static_cast<const PVActiveCanvas*>(&first) ? "brush" : "brush of another");
  });
  auto settings = center.addObserver(PVBrushUISettingsChanged, nullptr, [&](const platform::Notification& n) {
    posted.push_back(n.object == static_cast<const PVActiveCanvas*>(&first) ? "settings" : "settings of another");
  });
  first.context->setFillColor(platform::Color::calibratedRGB(0, 0, 1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    first.slot(0) = brushOfType(c.type, 30);
    first.resignActive();
    first.becomeActive();
    first.engine.type = 10;
    posted.clear();

    driver->click(inSlot(0));

    const std::shared_ptr<PVBrush> current = first.context->currentBrush();
    ASSERT_NE(current, nullptr);
    EXPECT_NE(current, first.slot(0)) << "a copy";
    EXPECT_EQ(current->brushType(), c.type);
    EXPECT_EQ(current->maxBrushWidth(), 30);
    EXPECT_EQ(first.engine.type, c.tool);
    EXPECT_EQ(posted, (std::vector<std::string>{"brush", "settings"}));
    current->setMaxBrushWidth(5);
    EXPECT_EQ(first.slot(0)->maxBrushWidth(), 30) << "editing the current brush leaves the slot";
  }

  // An empty slot ignores the click.
  posted.clear();
  driver->click(inSlot(6));
  EXPECT_TRUE(posted.empty());
}

TEST_F(BrushBoxTest, APressBecomesADragOnceItMovesFivePoints)
{
  struct Case {
    double dx, dy;
    int drags;
  };
  for (const Case c : {Case{4.9, 4.9, 0}, Case{5, 0, 1}, Case{0, 5, 1}}) {
    SCOPED_TRACE(::testing::Message() << c.dx << ", " << c.dy);
    first.slot(0) = brushOfType(PVBrush::kSmooth);
    first.resignActive();
    first.becomeActive();
    const Point start = inSlot(0);
    putPointerAt(onScreen(start));
    // Over the slot itself, which refuses its own brush.
    EXPECT_EQ(dragFromSlot(0, {start.x + c.dx, start.y + c.dy}), c.drags);
    EXPECT_EQ(first.slot(0), button(0).brush()) << "the brush stays";
  }
}

TEST_F(BrushBoxTest, ADragToAnEmptySlotMovesTheBrushAndAFilledSlotRefusesIt)
{
  first.slot(0) = brushOfType(PVBrush::kShaded);
  first.slot(1) = brushOfType(PVBrush::kSmooth);
  first.becomeActive();
  const std::shared_ptr<PVBrush> moved = first.slot(0);

  putPointerAt(onScreen(inSlot(1)));
  EXPECT_EQ(dragFromSlot(0, inSlot(1)), 1);
  EXPECT_EQ(button(0).brush(), moved) << "refused by a filled slot, let go near: kept";
  EXPECT_TRUE(button(0).toolTipEnabled());
  EXPECT_EQ(first.slot(1), button(1).brush());

  putPointerAt(onScreen(inSlot(7)));
  EXPECT_EQ(dragFromSlot(0, inSlot(7)), 1);
  EXPECT_EQ(button(0).brush(), nullptr);
  EXPECT_EQ(first.slot(0), nullptr);
  EXPECT_EQ(manager->getBrushAtIndex(0), nullptr);
  ASSERT_NE(button(7).brush(), nullptr);
  EXPECT_NE(button(7).brush(), moved) << "the slot holds its own copy";
  EXPECT_EQ(button(7).brush()->brushType(), PVBrush::kShaded);
  EXPECT_EQ(first.slot(7), button(7).brush());
  EXPECT_EQ(manager->getBrushAtIndex(7), button(7).brush());
  EXPECT_TRUE(button(7).toolTipEnabled());
}

TEST_F(BrushBoxTest, ABrushLetGoFarFromTheBoxIsRemovedAndNearItIsKept)
{
  struct Case {
    double distance;
    bool kept;
  };
  for (const Case c : {Case{79, true}, Case{81, false}}) {
    SCOPED_TRACE(c.distance);
    first.slot(2) = brushOfType(PVBrush::kMultiHair);
    first.resignActive();
    first.becomeActive();
    const Point start = onScreen(inSlot(2));
    putPointerAt({start.x, start.y - c.distance});
    EXPECT_EQ(dragFromSlot(2, {inSlot(2).x + 10, inSlot(2).y}, false), 1);
    EXPECT_EQ(button(2).brush() != nullptr, c.kept);
    EXPECT_EQ(first.slot(2) != nullptr, c.kept);
    EXPECT_EQ(button(2).toolTipEnabled(), c.kept) << "a kept brush shows its tooltip again";
    platform::RunLoop::main().advanceBy(0.5);  // the puff fades
  }
}

TEST_F(BrushBoxTest, TheTooltipShowsASecondAfterEnteringBelowTheSlot)
{
  first.slot(4) = brushOfType(PVBrush::kSmooth);
  first.becomeActive();
  platform::RunLoop& loop = platform::RunLoop::main();
  const Point outside{1, 1};
  platform::gui::Window& tip = PVBrushButton::sharedToolTipWindow();

  driver->move(outside);
  driver->move(inSlot(4));
  loop.advanceBy(0.9);
  driver->move(outside);
  loop.advanceBy(0.5);
  EXPECT_FALSE(button(4).isShowingToolTip()) << "left before the second was over";

  const platform::Rect before = tip.frame();
  driver->move(inSlot(4));
  loop.advanceBy(0.9);
  EXPECT_FALSE(button(4).isShowingToolTip());
  loop.advanceBy(0.11);
  ASSERT_TRUE(button(4).isShowingToolTip());
  EXPECT_TRUE(tip.isVisible());
  const Point corner = onScreen(button(4).convertPointToView({0, 0}, nullptr));
  EXPECT_NEAR(tip.frame().origin.x, corner.x - (before.size.width - 40) / 2, 1);
  EXPECT_NEAR(tip.frame().origin.y, corner.y - (2 * before.size.height + 3), 1);
  EXPECT_EQ(tip.frame().size.width, 256);

  driver->move(outside);
  EXPECT_FALSE(tip.isVisible());
}

TEST_F(BrushBoxTest, ADroppedBrushIsTakenOnlyFromALiveDragOfThisProcess)
{
  second.graphicsDocument.setDocumentColorSpace(platform::ColorSpace::genericCMYK());
  second.becomeActive();
  platform::gui::Window& panel = *palette->palettePanel();
  const Point target = inSlot(9);

  // Starts a drag of `brush` as the brush libraries would, let go over slot 9.
  auto dragIn = [&](std::shared_ptr<PVBrush> brush, bool isCopy, bool freeFirst) {
    auto pasteboard = platform::gui::Pasteboard::forDrag();
    EXPECT_TRUE(PVBrushPboard::write(*pasteboard, brush, "PVBrushLibrary", isCopy));
    if (freeFirst)
      brush.reset();
    ScriptedDrag script(panel, {target});
    platform::gui::Event e;
    e.location = target;
    e.window = &panel;
    return platform::gui::DragSession::dragImage(button(0), QImage(8, 8, QImage::Format_ARGB32_Premultiplied), target,
                                                 e, pasteboard, nullptr, false);
  };

  std::shared_ptr<PVBrush> gone = brushOfType(PVBrush::kObject);
  EXPECT_EQ(dragIn(std::move(gone), true, true), platform::gui::kDragOperationNone) << "a freed brush";
  EXPECT_EQ(button(9).brush(), nullptr);

  auto foreign = platform::gui::Pasteboard::forDrag();
  const std::shared_ptr<PVBrush> held = brushOfType(PVBrush::kSmooth);
  PVBrushPboard::write(*foreign, held, "PVBrushLibrary", true);
  EXPECT_EQ(ScriptedDrag::deliver(panel, {target}, *foreignCopyOf(*foreign), Qt::CopyAction), Qt::IgnoreAction)
      << "the same bytes from another program";
  EXPECT_EQ(button(9).brush(), nullptr);

  const std::shared_ptr<PVBrush> libraryCopy = brushOfType(PVBrush::kObject);
  EXPECT_EQ(dragIn(libraryCopy, true, false), platform::gui::kDragOperationCopy);
  EXPECT_EQ(button(9).brush(), libraryCopy) << "the drag's own copy is taken as it is";
  EXPECT_EQ(second.slot(9), libraryCopy);
  const auto motifFill = libraryCopy->graphicsList()->graphics().front()->fillColor();
  ASSERT_TRUE(motifFill);
  EXPECT_EQ(motifFill->colorSpaceModel(), platform::ColorSpaceModel::CMYK) << "matched to the document";

  const std::shared_ptr<PVBrush> owned = brushOfType(PVBrush::kSmooth);
  const Point other = inSlot(8);
  {
    auto pasteboard = platform::gui::Pasteboard::forDrag();
    PVBrushPboard::write(*pasteboard, owned, "PVToolControlPalette", false);
    ScriptedDrag script(panel, {other});
    platform::gui::Event e;
    e.location = other;
    e.window = &panel;
    platform::gui::DragSession::dragImage(button(0), QImage(8, 8, QImage::Format_ARGB32_Premultiplied), other, e,
                                          pasteboard, nullptr, false);
  }
  ASSERT_NE(button(8).brush(), nullptr);
  EXPECT_NE(button(8).brush(), owned) << "another's own brush is copied";
}

TEST_F(BrushBoxTest, TheObjectBrushPreviewDraggedOntoAnEmptySlotParksABlackCopy)
{
  first.becomeActive();
  const std::shared_ptr<PVBrush> current = brushOfType(PVBrush::kObject);
  current->setBrushColor(platform::Color::calibratedRGB(1, 0, 0));
  first.context->setCurrentBrush(current);

  platform::gui::Window panel(platform::Rect({600, 200}, {100, 100}), platform::gui::WindowKind::UtilityPanel);
  auto* content = new platform::gui::View(platform::Rect({0, 0}, {100, 100}));
  panel.setContentView(content);
  auto* preview = new PVObjectBrushObjectsView;
  preview->setFrame(platform::Rect({10, 10}, {72, 72}));
  content->addSubview(preview);
  preview->setToolContext(first.context.get());
  WindowDriver::showAndWait(panel);
  WindowDriver previewDriver(panel);

  {
    ScriptedDrag script(*palette->palettePanel(), {inSlot(5)});
    previewDriver.press({46, 46});
    EXPECT_EQ(script.dragsRun(), 1);
  }
  previewDriver.release({46, 46});
  const std::shared_ptr<PVBrush> parked = button(5).brush();
  ASSERT_NE(parked, nullptr);
  EXPECT_NE(parked, current) << "a copy";
  EXPECT_EQ(parked->brushType(), PVBrush::kObject);
  EXPECT_EQ(parked->brushColor().components()[0], 0) << "black";
  EXPECT_EQ(current->brushColor().components()[0], 1) << "the current brush keeps its colour";
  EXPECT_EQ(first.slot(5), parked);
}

class BrushSamplePaletteTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    for (auto& [type, factory] : brushToolFactories())
      registrations.push_back(std::make_unique<PVScopedToolRegistration>(type, std::move(factory)));
    brush->setBrushType(PVBrush::kSmooth);
    brush->setMaxBrushWidth(6);
    brush->setMinBrushWidth(3);
    brush->setBrushColor(platform::Color::calibratedRGB(0, 0, 0));
    canvas.context->setCurrentBrush(brush);
    canvas.engine.type = 9;
    palette = &PVBrushSamplePalette::sharedPalette();
    ASSERT_NE(palette->palettePanel(), nullptr);
    ASSERT_NE(palette->brushSampleView(), nullptr);
    // The panel may have reopened at a frame saved in the user's settings
    // (outside test mode, the real ones), smaller than its layout, which
    // then cuts off the top of the sample view: give it the layout's size.
    const platform::gui::View* layout = palette->brushSampleView()->superview();
    ASSERT_NE(layout, nullptr);
    palette->palettePanel()->setContentSize(layout->frame().size);
    canvas.becomeActive();
    palette->orderFront();
    WindowDriver::showAndWait(*palette->palettePanel());
    const platform::Rect whole = palette->brushSampleView()->bounds();
    const platform::Rect visible = palette->brushSampleView()->visibleRect();
    ASSERT_NEAR(visible.width(), whole.width(), 1e-6) << "the whole sample view can be painted in";
    ASSERT_NEAR(visible.height(), whole.height(), 1e-6) << "the whole sample view can be painted in";
    driver = std::make_unique<WindowDriver>(*palette->palettePanel());
    palette->setShouldValidate(true);
    palette->validate();
  }
  void TearDown() override
  {
    driver.reset();
    palette->handleClearButton(nullptr);
    palette->setShouldValidate(false);
    palette->orderOut();
    canvas.resignActive();
    registrations.clear();
    PaletteTest::TearDown();
  }

  // A stroke across the sample view at `height` (a fraction of it). The
  // view's bounds are in points, not in the pixels of its frame.
  void paintStroke(double height)
  {
    const PVSimpleGraphicView& view = *palette->brushSampleView();
    const platform::Rect b = view.bounds();
    auto at = [&](double x) {
      return view.convertPointToView({b.minX() + b.width() * x, b.minY() + b.height() * height}, nullptr);
    };
    PVJitterGenerator::shared().seed(5);
    driver->press(at(0.15));
    for (double x = 0.2; x < 0.85; x += 0.05)
      driver->drag(at(x));
    driver->release(at(0.85));
  }
  QImage sampleImage() { return palette->palettePanel()->retainedImage(); }

  std::vector<std::unique_ptr<PVScopedToolRegistration>> registrations;
  std::shared_ptr<PVBrush> brush = std::make_shared<PVBrush>();
  FakeCanvas canvas;
  PVBrushSamplePalette* palette = nullptr;
  std::unique_ptr<WindowDriver> driver;
};

TEST_F(BrushSamplePaletteTest, RecordedStrokesAreReplayedWithTheNewSettingsAndClearedOnRequest)
{
  paintStroke(0.3);
  paintStroke(0.7);
  ASSERT_EQ(palette->brushSampleView()->displayList().count(), 2);
  EXPECT_FALSE(palette->playbackToolEngine()->playbackEvents().empty());
  const QImage painted = sampleImage();

  brush->setMaxBrushWidth(24);
  brush->setMinBrushWidth(12);
  palette->validate();
  EXPECT_EQ(palette->brushSampleView()->displayList().count(), 2) << "both strokes, replayed";
  EXPECT_NE(sampleImage(), painted) << "wider strokes";

  palette->setShouldValidate(false);
  brush->setMaxBrushWidth(6);
  palette->validate();
  EXPECT_EQ(palette->brushSampleView()->displayList().count(), 2) << "no replay with the switch off";

  const QImage beforeClear = sampleImage();
  palette->handleClearButton(nullptr);
  EXPECT_EQ(palette->brushSampleView()->displayList().count(), 0);
  EXPECT_TRUE(palette->playbackToolEngine()->playbackEvents().empty());
  EXPECT_NE(sampleImage(), beforeClear);
  palette->setShouldValidate(true);
  palette->validate();
  EXPECT_EQ(palette->brushSampleView()->displayList().count(), 0) << "nothing left to replay";
}

TEST_F(BrushSamplePaletteTest, TheScratchPadFollowsTheCanvasColorwayAndShowsTheBrushCursor)
{
  paintStroke(0.5);
  const QImage before = sampleImage();
  canvas.background = platform::Color::calibratedRGB(0.2, 0.6, 0.3);
  canvas.colorway = 2;
  platform::NotificationCenter::defaultCenter().post(PVColorwayNumberChanged, static_cast<const PVActiveCanvas*>(&canvas));
  EXPECT_EQ(palette->brushSampleView()->currentColorway(), 2);
  EXPECT_NE(sampleImage(), before) << "redrawn at once on the new background";

  canvas.colorway = 1;
  platform::NotificationCenter::defaultCenter().post(PVColorwayColorChanged, nullptr);
  EXPECT_EQ(palette->brushSampleView()->currentColorway(), 1);

  // The pointer entering the pad from outside it.
  const PVSimpleGraphicView& view = *palette->brushSampleView();
  const platform::Rect pad = view.convertRectToView(view.bounds(), nullptr);
  const double top = palette->palettePanel()->contentHeight();
  ASSERT_TRUE(pad.minY() > 2 || pad.maxY() < top - 2) << "room beside the pad";
  const platform::Point outside{pad.midX(), pad.minY() > 2 ? 1 : top - 1};
  driver->move(outside);
  platform::gui::Cursor::arrowCursor().set();
  driver->move({pad.midX(), pad.midY()});
  EXPECT_TRUE(platform::gui::Cursor::current().isSameAs(PVCursors::brushCursor()));
}

TEST_F(BrushSamplePaletteTest, ClosingThePaletteTurnsTheSampleSwitchOff)
{
  PVBrushExtrasControlsView& row = PVBrushExtrasControlsView::sharedControlsView();
  platform::gui::SegmentedControl* sampleSwitch = row.brushSampleSegmentedControl();
  ASSERT_NE(sampleSwitch, nullptr);
  sampleSwitch->setSelected(true, 0);
  row.handleBrushSampleSegmentedControl(sampleSwitch);
  ASSERT_TRUE(row.brushSampleVisible());
  EXPECT_TRUE(palette->shouldValidate());

  palette->palettePanel()->performClose();
  EXPECT_FALSE(palette->isVisible());
  EXPECT_FALSE(row.brushSampleVisible());
  EXPECT_FALSE(sampleSwitch->isSelected(0));
  EXPECT_FALSE(palette->shouldValidate());
}

}  // namespace
}  // namespace pellmark::testing
