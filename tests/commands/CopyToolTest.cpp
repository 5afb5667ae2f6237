// The copy tool's drags and their drops on the canvas, run through the
// tool engine and a scripted drag loop: what the drag carries, the copies
// a drop makes as one step, and the drops that must change nothing. After
// every drag the engine takes tool changes again.

#include "ToolCommandFixtures.h"

#include "canvas/tools/PVCopyTool.h"
#include "canvas/interfaces/PVGraphicObjectsPboardType.h"

#include "platform/gui/transfer/DragSession.h"
#include "platform/gui/transfer/InProcessObjects.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "platform/images/ImageDecoder.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/plist/PlistSerialization.h"
#include "support/PDFFixtures.h"
#include "support/gui/ScriptedDrag.h"

#include <QMimeData>

namespace pellmark::testing {
namespace {

using platform::Color;
using platform::PlistArray;
using platform::PlistDictionary;
using platform::PlistValue;
using platform::Point;
using platform::Rect;
using platform::gui::DragSession;
using platform::gui::InProcessObjects;
using platform::gui::Pasteboard;

// Two selected squares, `a` at (40, 40) and `b` at (100, 60), 40 and 20
// units wide, on the creation layer; the copy tool is current.
class CopyToolTest : public ToolCommandTest {
protected:
  // `a` is added before `b` and the selection lists them in that order, which the tests rely on:
  // tokens come back as a, b, and the copies sit at index 2 and 3 of the layer. The selection is
  // made before the copy tool becomes current.
  void SetUp() override
  {
    ToolCommandTest::SetUp();
    a = add(filledRect({40, 40, 40, 40}, Color::deviceRGB(1, 0, 0)));
    b = add(filledRect({100, 60, 20, 20}, Color::deviceRGB(0, 0, 1)));
    selection->clearListAndAddAllGraphicsInArray({a, b});
    canvas->display();
    engine->setTool(PVToolRegistry::kCopyTool);
    ASSERT_EQ(engine->currentToolType(), PVToolRegistry::kCopyTool);
  }

  void TearDown() override
  {
    // The drag loop is static state of DragSession and the lambdas the tests install capture their
    // locals by reference. Left in place, one would be called by a later test after those locals
    // are gone.
    DragSession::setDragLoop({});
    ToolCommandTest::TearDown();
  }

  // Window points along which a drag goes to `to` (canvas coordinates).
  std::vector<Point> pathTo(Point to) const
  {
    // The start is the point dragFromA() presses, (60, 60), the middle of `a`. Keep the two in
    // step, or the scripted path no longer begins where the drag does.
    const Point from = canvas->convertPointToView({60, 60}, nullptr);
    const Point end = canvas->convertPointToView(to, nullptr);
    return {from, {(from.x + end.x) / 2, (from.y + end.y) / 2}, end};
  }

  // Starts a drag on `a` that the installed drag loop runs to its end.
  void dragFromA() { down({60, 60}); }

  // After the drag the engine switches tools again, and back.
  void expectEngineUnlocked()
  {
    // The tool asked for must differ from the current one. Setting the copy tool again would pass
    // the check even if the engine ignored the change.
    engine->setTool(PVToolRegistry::kBoxZoomTool);
    EXPECT_EQ(engine->currentToolType(), PVToolRegistry::kBoxZoomTool);
    engine->setTool(PVToolRegistry::kCopyTool);
  }

  std::vector<std::shared_ptr<PVGraphic>> onCreationLayer() const { return design.creationLayer()->getGraphics(); }

  // Needs at least one graphic, since it starts from the first one's box. Starting from an empty
  // rectangle instead could pull the origin into the union.
  static Rect unionOf(const std::vector<std::shared_ptr<PVGraphic>>& graphics)
  {
    Rect r = graphics.front()->bbox();
    for (const auto& g : graphics)
      r = platform::unionRect(r, g->bbox());
    return r;
  }

  // A dictionary of the program's type naming `tokens`, otherwise as the
  // tool writes it for the selection.
  PlistDictionary dictionaryWithTokens(const PlistArray& tokens) const
  {
    // Position and size entries stay as the tool writes them and just the token array is replaced,
    // so a drop that changes nothing was refused for its tokens or its source and not for a
    // malformed dictionary.
    PlistDictionary dict = PVCopyTool::dragDictionary(*selection);
    dict[PVPboardGraphicObjectsArrayKey] = PlistValue(tokens);
    return dict;
  }

  std::shared_ptr<PVPathGraphic> a, b;
};

// Runs one drag whose loop reads everything off the pasteboard and drops nowhere. The checks come
// afterwards, on copies of the data.
TEST_F(CopyToolTest, ADragCarriesTokensThePDFOfTheSelectionAloneAndItsTIFF)
{
  // Not selected, over the selection's box: it stays out of the PDF.
  add(filledRect({70, 50, 20, 20}, Color::deviceRGB(0, 1, 0)));
  // These receive what the loop reads. The loop runs inside dragFromA(), so they are filled when
  // it returns, and the optionals stay empty if a format is absent.
  std::vector<std::string> formats;
  std::vector<std::shared_ptr<PVGraphic>> resolved;
  std::optional<PlistDictionary> dict;
  std::optional<platform::PlistData> pdf, tiff;
  // The pasteboard wraps the drag's own mime data, so it is read here, while the drag is alive.
  // Returning IgnoreAction ends the drag as one that nobody accepted.
  DragSession::setDragLoop([&](QDrag& drag, Qt::DropActions) {
    const auto pasteboard = Pasteboard::forDropData(drag.mimeData());
    formats = pasteboard->types();
    if (auto value = pasteboard->propertyListForType(PVGraphicObjectsPboardType))
      if (const PlistDictionary* d = value->asDictionary())
        dict = *d;
    if (dict)
      if (const PlistArray* tokens = dict->array(PVPboardGraphicObjectsArrayKey))
        for (const PlistValue& token : *tokens)
          resolved.push_back(InProcessObjects::shared().resolve<PVGraphic>(*pasteboard, token.asInteger().value_or(0)));
    pdf = pasteboard->dataForType(platform::gui::kPDFPboardType);
    tiff = pasteboard->dataForType(platform::gui::kTIFFPboardType);
    return Qt::IgnoreAction;
  });
  dragFromA();
  // The comparison includes the order: the program's own type comes first, then PDF, then TIFF.
  EXPECT_EQ(formats, (std::vector<std::string>{PVGraphicObjectsPboardType, platform::gui::kPDFPboardType,
                                               platform::gui::kTIFFPboardType}));
  // Tokens resolve to the very same objects, compared by pointer, and in selection order. The
  // green square must not be among them.
  EXPECT_EQ(resolved, (std::vector<std::shared_ptr<PVGraphic>>{a, b}));
  ASSERT_TRUE(dict);
  const Rect total = selection->totalBbox();
  // The position is the middle of the total box, while width and height come from the path box.
  // The two boxes are separate values of the selection, and the grid test below uses both in the
  // same roles.
  EXPECT_EQ(dict->real(PVPboardXPositionKey), total.midX());
  EXPECT_EQ(dict->real(PVPboardYPositionKey), total.midY());
  EXPECT_EQ(dict->real(PVPboardBboxWidthKey), selection->pathBbox().width());
  EXPECT_EQ(dict->real(PVPboardBboxHeightKey), selection->pathBbox().height());

  ASSERT_TRUE(tiff);
  EXPECT_TRUE(platform::decodeImageData(*tiff));
  ASSERT_TRUE(pdf);
  const platform::PDFDocumentRef opened = platform::PDFDocument::fromData(*pdf).valueOr(nullptr);
  ASSERT_TRUE(opened);
  EXPECT_EQ(opened->pageCount(), 1);
  const platform::Size page = opened->pageSize(0).value_or(platform::Size{});
  // The page is 5 % larger than the selection. The squares span 40 to 120 across and 40 to 80 up;
  // a box of just that, 80 × 40, gives a page of 84 × 42, with a margin of 2 at the sides and 1
  // above and below.
  EXPECT_NEAR(page.width, total.width() * 1.05, 0.01);
  EXPECT_NEAR(page.height, total.height() * 1.05, 0.01);
  // No background: the page's corners are bare; the unselected square over
  // the gap between the two is missing too.
  const pixeltest::Pixels pixels =
      pdffixtures::popplerRendering(*pdf, static_cast<int>(page.width), static_cast<int>(page.height));
  // Channel 3 is the alpha. Zero in a corner means nothing was painted there, not even white.
  EXPECT_EQ(pixels.at(0, 0)[3], 0);
  EXPECT_EQ(pixels.at(pixels.width - 1, 0)[3], 0);
  // Maps the canvas point (85, 55) to a pixel; it lies between the two squares but inside the
  // green one. The page is centred on the selection and pixel rows run from the top, hence the
  // flip in y. With a page of 84 × 42 around (80, 60), x is 85 - 38 = 47 and y is 42 - (55 - 39) =
  // 26.
  const Point gap{85 - (total.midX() - page.width / 2), page.height - (55 - (total.midY() - page.height / 2))};
  EXPECT_EQ(pixels.at(static_cast<int>(gap.x), static_cast<int>(gap.y))[3], 0);

  // The drag was let go over nothing.
  expectEngineUnlocked();
  // The three are `a`, `b` and the green square, so no copy was made.
  EXPECT_EQ(onCreationLayer().size(), 3u);
  EXPECT_FALSE(document.undo->canUndo());
}

TEST_F(CopyToolTest, ADropMakesCopiesCentredAtTheDropPointInOneStep)
{
  // The selection's middle is (80, 60), so a drop here moves the copies by (120, 70): the copy of
  // `a` lands at (160, 110) and that of `b` at (220, 130). Together they span 160 to 240 and 110
  // to 150, whose middle is the drop point again.
  const Point dropAt{200, 130};
  ScriptedDrag script(*window, pathTo(dropAt));
  dragFromA();
  ASSERT_EQ(script.dragsRun(), 1);
  const auto graphics = onCreationLayer();
  ASSERT_EQ(graphics.size(), 4u);
  // New graphics are appended behind the originals, so the first two entries are `a` and `b` and
  // the rest are the copies. The size check above keeps the iterator range valid.
  const std::vector<std::shared_ptr<PVGraphic>> copies(graphics.begin() + 2, graphics.end());
  const Rect placed = unionOf(copies);
  EXPECT_NEAR(placed.midX(), dropAt.x, 1e-9);
  EXPECT_NEAR(placed.midY(), dropAt.y, 1e-9);
  EXPECT_EQ(copies[0]->bbox().size, a->bbox().size);
  EXPECT_EQ(copies[1]->bbox().size, b->bbox().size);
  EXPECT_EQ(a->bbox(), Rect(40, 40, 40, 40));
  EXPECT_EQ(document.undo->undoActionName(), "Copy Objects");
  expectCleanAfterGesture();
  expectEngineUnlocked();

  // One undo must remove both copies and leave nothing further to undo; that is what makes the
  // drop a single step.
  ASSERT_TRUE(document.undo->undo());
  EXPECT_EQ(onCreationLayer().size(), 2u);
  EXPECT_FALSE(document.undo->canUndo());
  expectCanvasMatchesRedraw();
}

TEST_F(CopyToolTest, WithGridSnappingTheDropMovesByTheGridCorrectedVector)
{
  grid.setHorizontalSpacing(10);
  grid.setSnapToGrid(true);
  const Point dropAt{203, 127};
  const Rect dragged = selection->pathBbox();
  const Rect total = selection->totalBbox();
  // The vector points from the drop to the old middle, so it is subtracted from an origin to get
  // the new place. Here it is (80 - 203, 60 - 127) = (-123, -67), and without the grid the copy of
  // `a` would start at (163, 107).
  const Point proposed{total.midX() - dropAt.x, total.midY() - dropAt.y};
  const Point snapped = grid.snappedMoveVectorForRect(dragged, proposed);
  // Guards the test itself: if the grid left the vector alone, the checks below would pass without
  // any snapping.
  ASSERT_NE(snapped, proposed);
  ScriptedDrag script(*window, pathTo(dropAt));
  dragFromA();
  const auto graphics = onCreationLayer();
  ASSERT_EQ(graphics.size(), 4u);
  // Both copies move by the same corrected vector, so their distance from each other is kept. The
  // grid corrects the move of the whole selection, not of single graphics.
  EXPECT_EQ(graphics[2]->bbox().origin, Point(40 - snapped.x, 40 - snapped.y));
  EXPECT_EQ(graphics[3]->bbox().origin, Point(100 - snapped.x, 60 - snapped.y));
}

TEST_F(CopyToolTest, ALockedGraphicIsCopiedUnlocked)
{
  // `a` is already selected when it is locked, so it is still part of what the drag carries.
  a->setLocked(true);
  ScriptedDrag script(*window, pathTo({200, 130}));
  dragFromA();
  const auto graphics = onCreationLayer();
  ASSERT_EQ(graphics.size(), 4u);
  EXPECT_FALSE(graphics[2]->isLocked());
  EXPECT_TRUE(a->isLocked());
}

TEST_F(CopyToolTest, OverALockedCreationLayerTheDropIsRefused)
{
  // The dragged graphics lie on this layer too, yet the drag itself still starts, as dragsRun()
  // shows. It is the drop that finds no layer to put copies on.
  design.creationLayer()->setLocked(true);
  ScriptedDrag script(*window, pathTo({200, 130}));
  dragFromA();
  EXPECT_EQ(script.dragsRun(), 1);
  EXPECT_EQ(onCreationLayer().size(), 2u);
  EXPECT_FALSE(document.undo->canUndo());
  expectEngineUnlocked();
}

TEST_F(CopyToolTest, ACancelledDragUnlocksTheEngine)
{
  // The last argument, false, makes the script end the drag without a drop.
  ScriptedDrag script(*window, pathTo({200, 130}), false);
  dragFromA();
  EXPECT_EQ(onCreationLayer().size(), 2u);
  EXPECT_FALSE(document.undo->canUndo());
  expectEngineUnlocked();
}

TEST_F(CopyToolTest, AGraphicDeletedDuringTheDragIsNotCopiedTheOthersAre)
{
  const std::vector<Point> path = pathTo({200, 130});
  // A loop of its own replaces the plain script because the deletion must fall between the start
  // of the drag, when the tokens are written, and the drop, when they are read.
  DragSession::setDragLoop([&](QDrag& drag, Qt::DropActions actions) {
    selection->removeGraphic(*b);
    // The fixture's `b` still owns the object, so it outlives its deletion. The drop must leave it
    // out all the same.
    b->deleteMe();
    return ScriptedDrag::deliver(*window, path, *drag.mimeData(), actions);
  });
  dragFromA();
  const auto graphics = onCreationLayer();
  // Two originals less `b`, plus one copy, make two. The copy is recognised by the size of `a`, 40
  // against 20 for `b`.
  ASSERT_EQ(graphics.size(), 2u);
  EXPECT_EQ(graphics[0], a);
  EXPECT_EQ(graphics[1]->bbox().size, a->bbox().size);
  EXPECT_EQ(document.undo->undoActionName(), "Copy Objects");
}

TEST_F(CopyToolTest, DropsFromElsewhereOrWithUnknownTokensChangeNothing)
{
  const std::vector<Point> path = pathTo({200, 130});
  // The token is made for the base type PVGraphic, the type the first test resolves with, hence
  // the explicit conversion from the path graphic.
  const PlistArray liveTokens{PlistValue(InProcessObjects::shared().tokenFor(std::shared_ptr<PVGraphic>(a)))};
  const std::string mimeType = Pasteboard::mimeTypeForType(PVGraphicObjectsPboardType);
  const auto bytesOf = [](const PlistDictionary& dict) {
    const platform::PlistWriteResult written = platform::toBinary(PlistValue(dict));
    const std::vector<std::uint8_t> bytes = written ? *written : std::vector<std::uint8_t>{};
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  };

  // Another program's drag naming a live graphic by its very token.
  QMimeData foreign;
  // The token is live and the dictionary complete. What sets this drop apart is that the mime data
  // was built here and belongs to no drag of the copy tool.
  foreign.setData(QString::fromStdString(mimeType), bytesOf(dictionaryWithTokens(liveTokens)));
  ScriptedDrag::deliver(*window, path, foreign, Qt::CopyAction);

  // Our own drag whose tokens name nothing: unknown, zero, forged addresses.
  const PlistArray unknown{PlistValue(std::int64_t{987654321}), PlistValue(std::int64_t{0}),
                           PlistValue(static_cast<std::int64_t>(reinterpret_cast<std::intptr_t>(a.get())))};
  DragSession::setDragLoop([&](QDrag& drag, Qt::DropActions actions) {
    // Overwrites the data the tool has just put into its own drag, so the source is genuine and
    // the tokens are not. The third one is the address of `a` as a number: a token has to be
    // looked up, not cast to a pointer.
    drag.mimeData()->setData(QString::fromStdString(mimeType), bytesOf(dictionaryWithTokens(unknown)));
    return ScriptedDrag::deliver(*window, path, *drag.mimeData(), actions);
  });
  dragFromA();

  // One check covers both drops, since either of them would have added graphics or an undo step.
  EXPECT_EQ(onCreationLayer().size(), 2u);
  EXPECT_FALSE(document.undo->canUndo());
  expectEngineUnlocked();
}

}  // namespace
}  // namespace pellmark::testing
