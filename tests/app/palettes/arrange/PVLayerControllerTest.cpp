/*
 * Drives the layers palette over a fake canvas and checks what reaches the design, the undo
 * manager and, coming back, the table. The fixture's canvas is made active before each test, so
 * that a palette constructed in the test body finds it; tests that need a fresh design per case
 * activate a second canvas inside the loop and resign it at the end. The design stores layers
 * bottom first while the table lists them top first, so with n layers row r stands for design
 * index n - 1 - r, and many expectations turn on that flip. The closing tests put the
 * move-to-layer menu over the same design and check the text transformer by itself.
 */
#include "app/launch/PVCreationLayerTextFieldTransformer.h"
#include "app/palettes/arrange/PVLayerController.h"
#include "app/menus/PVMoveToLayerMenuDelegate.h"
#include "app/PaletteFakes.h"
#include "graphics/fixtures/ListFixtures.h"
#include "platform/gui/menus/MenuItem.h"
#include "platform/runtime/RunLoop.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QMimeData>
#include <QMouseEvent>
#include <QSlider>

#include <memory>
#include <string>
#include <vector>

namespace pellmark::testing {
namespace {

// The design starts with one layer, "Layer 1", which is also the creation layer. Palettes are
// built by the tests and not here, so that a test can prepare the layers, or resign the canvas,
// before a palette reads them.
class LayerControllerTest : public PaletteTest {
protected:
  void SetUp() override
  {
    PaletteTest::SetUp();
    canvas.becomeActive();
  }
  void TearDown() override
  {
    // Some tests have resigned the canvas by themselves before this point, so here the call can be
    // the second in a row.
    canvas.resignActive();
    PaletteTest::TearDown();
  }

  // Layers "Layer 1" to "Layer <n>", bottom first; the bottom one receives.
  void makeLayers(int n)
  {
    // Counts from 1 because the first layer is there already: makeLayers(3) adds two, and
    // makeLayers(1) adds none.
    for (int i = 1; i < n; ++i)
      canvas.design.addLayer();
  }
  // Copies the names in the design's own order, bottom first, which is the reverse of what the
  // table's rows show.
  std::vector<std::string> layerNames() const
  {
    std::vector<std::string> names;
    for (const auto& layer : canvas.design.graphicsLayers())
      names.push_back(layer->layerName());
    return names;
  }
  std::string creationLayerName() const { return canvas.design.creationLayer()->layerName(); }
  platform::UndoManager& undo() { return canvas.documentUndo; }

  // A left click in a cell of the table, as the user makes it.
  static void clickCell(PVLayerTableView& table, int row, int column)
  {
    // visualRect answers in viewport coordinates, so the events below go to the viewport and not
    // to the table itself.
    const QPoint at = table.visualRect(table.model()->index(row, column)).center();
    // A release lists the buttons still held after it, hence no button in its state, while the
    // press counts its own. Both events are delivered synchronously, so the caller can check the
    // result at once.
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
      QMouseEvent event(type, at, table.viewport()->mapToGlobal(at), Qt::LeftButton,
                        type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
      QApplication::sendEvent(table.viewport(), &event);
    }
  }

  // Makes the payload of a row drag: the row as decimal text under the table's own type. The row
  // isn't checked here, which lets a test send 7 or -1.
  static std::unique_ptr<QMimeData> movedRow(int row)
  {
    auto data = std::make_unique<QMimeData>();
    data->setData(PVLayerTableView::kMovedRowType, QByteArray::number(row));
    return data;
  }

  // Outlasts the palettes, which are locals of the test bodies and are gone before TearDown runs.
  FakeCanvas canvas;
};

TEST_F(LayerControllerTest, WithoutACanvasNothingIsShownOrOffered)
{
  // Undoes what SetUp did, and has to come before the palette is constructed, since the checks
  // below look at its first state.
  canvas.resignActive();
  PVLayerController palette;
  ASSERT_NE(palette.layersTableView(), nullptr) << "the interface file loads";
  EXPECT_EQ(palette.layersTableView()->model()->rowCount({}), 0);
  EXPECT_FALSE(palette.addLayerButton()->isEnabled());
  EXPECT_FALSE(palette.deleteLayerButton()->isEnabled());
  EXPECT_FALSE(palette.opacitySlider()->isEnabled());
  // The handlers are called directly, past the disabled buttons, so the refusal has to come from
  // the handlers themselves.
  palette.handleAddLayerButton(nullptr);
  palette.reorderLayer(0, 1);
  EXPECT_EQ(canvas.design.numGraphicsLayers(), 1);
  EXPECT_FALSE(undo().canUndo());
}

TEST_F(LayerControllerTest, TheTableShowsTheLayersTopFirstWithTheCreationLayerSelected)
{
  makeLayers(3);
  // Index 1 of three is row 1 from either end, so the selection alone would not reveal a missing
  // flip; the names, the hidden top layer and the locked bottom layer do.
  canvas.design.setCreationLayer(canvas.design.graphicsLayer(1));
  canvas.design.graphicsLayer(2)->setVisible(false);
  canvas.design.graphicsLayer(0)->setLocked(true);
  canvas.design.graphicsLayer(1)->setLayerAlpha(0.25);
  canvas.design.graphicsLayer(1)->setLayerBlendMode(3);
  PVLayerController palette;
  PVLayerTableView& table = *palette.layersTableView();

  ASSERT_EQ(table.model()->rowCount({}), 3);
  EXPECT_EQ(table.selectedRow(), 1);
  const std::vector<std::string> names{"Layer 3", "Layer 2", "Layer 1"};
  for (int row = 0; row < 3; ++row) {
    EXPECT_EQ(table.model()->index(row, 3).data().toString().toStdString(), names[row]);
    // The loop variable serves as a column here: header sections 0 to 2 are titled with their own
    // numbers.
    EXPECT_EQ(table.model()->headerData(row, Qt::Horizontal).toString(), QString::number(row));
  }
  EXPECT_FALSE(table.model()->index(0, 0).data().toBool()) << "hidden top layer";
  EXPECT_TRUE(table.model()->index(2, 1).data().toBool()) << "locked bottom layer";
  // The marker column gives no text even in the creation layer's row. The marker is painted, so
  // the next test looks for it in pixels.
  EXPECT_EQ(table.model()->index(1, 2).data().toString(), QString());
  EXPECT_DOUBLE_EQ(palette.sliderOpacity(), 0.25);
  // Mode 3, stored in the layer before the palette existed, must come out as the entry with this
  // title.
  EXPECT_EQ(palette.blendModePopUp()->currentText(), "Overlay");
  EXPECT_TRUE(palette.addLayerButton()->isEnabled());
  EXPECT_TRUE(palette.deleteLayerButton()->isEnabled());
}

TEST_F(LayerControllerTest, TheSelectedRowShowsOnlyTheActiveMarker)
{
  makeLayers(2);
  PVLayerController palette;
  PVLayerTableView& table = *palette.layersTableView();
  // Gives the table a known area to paint into, with room for both rows, before the picture is
  // taken.
  table.resize(200, 60);
  ASSERT_EQ(table.selectedRow(), 1);
  const QImage shot = table.viewport()->grab().toImage();
  // Counts the pixels of a cell whose grey value is under 128. Cell rectangles and the grabbed
  // picture share the viewport's coordinates, which match pixel for pixel at a device pixel ratio
  // of 1.
  const auto darkPixels = [&](int row, int column) {
    const QRect cell = table.visualRect(table.model()->index(row, column));
    int dark = 0;
    // QRect's bottom and right are the last coordinates inside the rectangle, so both loops
    // include them.
    for (int y = cell.top(); y <= cell.bottom(); ++y)
      for (int x = cell.left(); x <= cell.right(); ++x)
        dark += qGray(shot.pixel(x, y)) < 128;
    return dark;
  };
  EXPECT_GT(darkPixels(1, 2), 0) << "the marker in the selected row";
  EXPECT_EQ(darkPixels(0, 2), 0) << "no marker elsewhere";
  EXPECT_GT(darkPixels(0, 0), 0) << "the eye of a shown layer";
  // No highlight: the selected row's name cell is white beside its text.
  const QRect name = table.visualRect(table.model()->index(1, 3));
  // Two pixels in from the right edge, at half height, is beyond the end of the short name, so
  // this reads the cell's background.
  EXPECT_EQ(shot.pixel(name.right() - 2, name.center().y()), qRgb(255, 255, 255));
}

// The slider counts in thousandths: 200 stands for an alpha of 0.2. The alpha follows each value
// at once, while the undo step waits until the run loop goes idle with the mouse button up.
TEST_F(LayerControllerTest, ASliderDragIsOneUndoStepOnceTheButtonIsReleased)
{
  canvas.design.creationLayer()->setLayerAlpha(0.8);
  PVLayerController palette;
  QSlider& slider = *palette.opacitySlider();
  // Tells the run loop that a drag is going on. Without it the idle run below could close the step
  // early.
  platform::RunLoop::main().setMouseButtonDown(true);
  for (int value : {700, 500, 300, 200})
    slider.setValue(value);  // as the knob is dragged: each step sends
  platform::RunLoop::main().runUntilIdle();
  EXPECT_FALSE(undo().canUndo()) << "no step while the button is held";
  EXPECT_FLOAT_EQ(static_cast<float>(canvas.design.creationLayer()->layerAlpha()), 0.2f);
  platform::RunLoop::main().setMouseButtonDown(false);
  platform::RunLoop::main().runUntilIdle();

  // Four values make one step, so undo goes back to 0.8, the alpha before the drag, and not to
  // 0.3, the value before the last.
  ASSERT_EQ(undo().undoStepCount(), 1u);
  EXPECT_EQ(undo().undoActionName(), "Set Layer Alpha");
  ASSERT_TRUE(undo().undo());
  EXPECT_DOUBLE_EQ(canvas.design.creationLayer()->layerAlpha(), 0.8);
  EXPECT_DOUBLE_EQ(palette.sliderOpacity(), 0.8);
  ASSERT_TRUE(undo().redo());
  EXPECT_FLOAT_EQ(static_cast<float>(canvas.design.creationLayer()->layerAlpha()), 0.2f);
}

TEST_F(LayerControllerTest, BlendModeIsOneUndoStep)
{
  PVLayerController palette;
  // Setting the index from code emits no activated signal, as a user's choice would, so the
  // handler is called by hand on the next line.
  palette.blendModePopUp()->setCurrentIndex(1);
  palette.handleBlendModePopUp(nullptr);
  EXPECT_EQ(canvas.design.creationLayer()->layerBlendMode(), 1);
  EXPECT_EQ(undo().undoActionName(), "Set Layer Blend Mode");
  ASSERT_TRUE(undo().undo());
  EXPECT_EQ(canvas.design.creationLayer()->layerBlendMode(), 0);
  EXPECT_EQ(palette.blendModePopUp()->currentIndex(), 0);
}

TEST_F(LayerControllerTest, AddingMakesTheNewLayerTheCreationLayerAndUndoTakesItsNameBack)
{
  PVLayerController palette;
  palette.handleAddLayerButton(nullptr);
  EXPECT_EQ(creationLayerName(), "Layer 2");
  // A new layer goes on top of the stack, which is row 0.
  EXPECT_EQ(palette.layersTableView()->selectedRow(), 0);
  EXPECT_EQ(undo().undoActionName(), "Add New Layer");
  EXPECT_TRUE(palette.deleteLayerButton()->isEnabled());

  ASSERT_TRUE(undo().undo());
  EXPECT_EQ(layerNames(), std::vector<std::string>{"Layer 1"});
  EXPECT_EQ(creationLayerName(), "Layer 1");
  EXPECT_FALSE(palette.deleteLayerButton()->isEnabled()) << "the last layer stays";
  // The undone layer has given its number back, so the second add makes "Layer 2" again and not
  // "Layer 3".
  palette.handleAddLayerButton(nullptr);
  EXPECT_EQ(creationLayerName(), "Layer 2");
}

// Row r is index 2 - r of three layers. Deleting row 1 takes "Layer 2", and row 1 then shows
// "Layer 1". Deleting row 2 takes "Layer 1", and since only rows 0 and 1 are left the selection
// moves up to 1. The row afterwards is the smaller of the old row and the last one left.
TEST_F(LayerControllerTest, DeletingKeepsTheRowUnlessTheBottomLayerGoes)
{
  struct Case {
    int row;
    int rowAfter;
    std::vector<std::string> left;
  };
  for (const Case& c :
       {Case{2, 1, {"Layer 2", "Layer 3"}}, Case{1, 1, {"Layer 1", "Layer 3"}}, Case{0, 0, {"Layer 1", "Layer 2"}}}) {
    SCOPED_TRACE(c.row);
    // Each case needs three untouched layers and an empty undo history, so it gets its own canvas.
    // The palette is declared after it and is therefore destroyed first.
    FakeCanvas other;
    other.design.addLayer();
    other.design.addLayer();
    other.becomeActive();
    PVLayerController palette;
    // Selecting a row also makes its layer the creation layer, which is the one the remove handler
    // then deletes.
    palette.layersTableView()->setSelectedRow(c.row);
    palette.handleRemoveLayerButton(nullptr);
    std::vector<std::string> names;
    for (const auto& layer : other.design.graphicsLayers())
      names.push_back(layer->layerName());
    EXPECT_EQ(names, c.left);
    EXPECT_EQ(palette.layersTableView()->selectedRow(), c.rowAfter);
    // Two layers are left, so the flip is now 1 - row: row 1 is index 0. After the undo below
    // there are three again and it is 2 - row.
    EXPECT_EQ(other.design.creationLayer(), other.design.graphicsLayer(1 - c.rowAfter));
    EXPECT_EQ(other.documentUndo.undoActionName(), "Delete Layer");

    ASSERT_TRUE(other.documentUndo.undo());
    EXPECT_EQ(other.design.numGraphicsLayers(), 3);
    EXPECT_EQ(palette.layersTableView()->selectedRow(), c.row);
    EXPECT_EQ(other.design.creationLayer(), other.design.graphicsLayer(2 - c.row));
    other.resignActive();
  }
}

TEST_F(LayerControllerTest, DeletingTheCreationLayerWarnsWhileItsGraphicsAreStillThere)
{
  makeLayers(2);
  auto graphic = CountingGraphic::make(platform::Rect(0, 0, 10, 10));
  canvas.design.graphicsLayer(1)->addGraphic(graphic);
  PVLayerController palette;
  palette.layersTableView()->setSelectedRow(0);
  ASSERT_EQ(creationLayerName(), "Layer 2");
  // Stays -1 if the notification isn't posted at all. The observer stores 0 if the layer is
  // already gone by then, so the expected 1 proves both the post and its timing.
  std::int64_t seen = -1;
  auto token = platform::NotificationCenter::defaultCenter().addObserver(
      PVCreationLayerWillBecomeUnwriteable, &canvas.design, [&](const auto&) {
        seen = canvas.design.numGraphicsLayers() == 2 ? canvas.design.graphicsLayer(1)->count() : 0;
      });
  palette.handleRemoveLayerButton(nullptr);
  EXPECT_EQ(seen, 1);
}

TEST_F(LayerControllerTest, TheLastLayerCannotBeDeleted)
{
  PVLayerController palette;
  EXPECT_FALSE(palette.deleteLayerButton()->isEnabled());
  // Called past the disabled button: the handler has to refuse the last layer too, and without
  // leaving an undo step.
  palette.handleRemoveLayerButton(nullptr);
  EXPECT_EQ(canvas.design.numGraphicsLayers(), 1);
  EXPECT_FALSE(undo().canUndo());
}

TEST_F(LayerControllerTest, HidingALayerDropsItsGraphicsFromTheSelectionAndUndoReselectsThem)
{
  auto graphic = CountingGraphic::make(platform::Rect(0, 0, 10, 10));
  canvas.select(graphic);
  PVLayerController palette;
  // Column 0 is the visibility switch, and false hides the layer.
  palette.setObjectValue(false, 0, 0);
  EXPECT_FALSE(canvas.design.graphicsLayer(0)->visible());
  EXPECT_EQ(canvas.selection.count(), 0);
  EXPECT_EQ(undo().undoActionName(), "Hide Layer");
  ASSERT_TRUE(undo().undo());
  EXPECT_TRUE(canvas.design.graphicsLayer(0)->visible());
  // Undo brings back the selection together with the visibility, as both belong to the one "Hide
  // Layer" step.
  EXPECT_EQ(canvas.selection.count(), 1);
  EXPECT_TRUE(palette.layersTableView()->model()->index(0, 0).data().toBool()) << "the table shows it again";
}

TEST_F(LayerControllerTest, ASwitchChangeIsAStepOfItsOwnOutsideTheEventsGroup)
{
  PVLayerController palette;
  undo().beginUndoGrouping();
  // The open group stands for the one around a user event. An action that does nothing still fills
  // it, so it counts as one step, and the switch change has to make the second.
  undo().registerUndo(this, [] {});
  palette.setAttributeForLayerAtIndex(0, 1, true);
  undo().endUndoGrouping();
  ASSERT_EQ(undo().undoStepCount(), 2u);
  EXPECT_EQ(undo().undoActionName(), "Lock Layer");
  // One undo takes back the lock alone, because the latest step holds nothing else.
  ASSERT_TRUE(undo().undo());
  EXPECT_FALSE(canvas.design.graphicsLayer(0)->locked());
}

// Row 0 is "Layer 2" at index 1, and the selected row 1 is "Layer 1". Clicks in the switch columns
// act on the row under the mouse and leave the creation layer as it was; a click on the name
// changes it.
TEST_F(LayerControllerTest, ClickingASwitchOfAnotherRowTogglesItWithoutSelectingIt)
{
  makeLayers(2);
  PVLayerController palette;
  PVLayerTableView& table = *palette.layersTableView();
  table.resize(200, 60);
  ASSERT_EQ(table.selectedRow(), 1);
  // The pointer to a member function lets one loop read either flag of the clicked layer.
  struct Case {
    int column;
    bool (PVDesignLayer::*flag)() const;
    bool after;
  };
  for (const Case& c : {Case{0, &PVDesignLayer::visible, false}, Case{1, &PVDesignLayer::locked, true}}) {
    clickCell(table, 0, c.column);
    EXPECT_EQ(((*canvas.design.graphicsLayer(1)).*c.flag)(), c.after);
    EXPECT_EQ(table.selectedRow(), 1);
    EXPECT_EQ(creationLayerName(), "Layer 1");
  }
  // Builds on the loop above, which left the layer hidden and locked. The name click that follows
  // selects it although it is still locked.
  clickCell(table, 0, 0);
  EXPECT_TRUE(canvas.design.graphicsLayer(1)->visible()) << "a second click shows it again";
  clickCell(table, 0, 3);
  EXPECT_EQ(creationLayerName(), "Layer 2") << "a click on the name selects";
}

TEST_F(LayerControllerTest, RenamingIsOneStep)
{
  PVLayerController palette;
  // Goes through the model's setData, the route by which a cell editor commits its text. Column 3
  // holds the name.
  palette.layersTableView()->model()->setData(palette.layersTableView()->model()->index(0, 3), "Sky");
  EXPECT_EQ(creationLayerName(), "Sky");
  EXPECT_EQ(undo().undoActionName(), "Change Layer Name");
  ASSERT_TRUE(undo().undo());
  EXPECT_EQ(creationLayerName(), "Layer 1");
}

// The drop row names a gap: the dragged row lands above it, and row 3 of three means below the
// last. From top to bottom the rows start as 3, 2, 1. Dragging row 2 above row 0 gives 1, 3, 2,
// which is "Layer 2", "Layer 3", "Layer 1" counted from the bottom. Dragging row 0 to row 3 gives
// 2, 1, 3.
TEST_F(LayerControllerTest, ADroppedRowGoesAboveTheRowDroppedOn)
{
  struct Case {
    int dragged;
    int row;
    std::vector<std::string> order;  // bottom first
  };
  for (const Case& c : {Case{2, 0, {"Layer 2", "Layer 3", "Layer 1"}}, Case{0, 2, {"Layer 1", "Layer 3", "Layer 2"}},
                        Case{1, 1, {"Layer 1", "Layer 2", "Layer 3"}}, Case{0, 3, {"Layer 3", "Layer 1", "Layer 2"}}}) {
    SCOPED_TRACE(::testing::Message() << c.dragged << " above " << c.row);
    FakeCanvas other;
    other.design.addLayer();
    other.design.addLayer();
    other.becomeActive();
    PVLayerController palette;
    PVLayerTableView& table = *palette.layersTableView();
    // The last argument is the source of the drag. The table takes rows only from itself, as the
    // next test shows.
    ASSERT_TRUE(table.acceptRowDrop(*movedRow(c.dragged), c.row, &table));
    std::vector<std::string> names;
    for (const auto& layer : other.design.graphicsLayers())
      names.push_back(layer->layerName());
    EXPECT_EQ(names, c.order);
    // The creation layer is kept as a layer and not as a position. In the first case "Layer 1"
    // moves to index 2, so the selection follows it to row 0.
    EXPECT_EQ(other.design.creationLayer()->layerName(), "Layer 1");
    EXPECT_EQ(table.selectedRow(), 2 - other.design.indexOfLayer(*other.design.creationLayer()));
    EXPECT_EQ(other.documentUndo.undoActionName(), "Reorder Layers");
    // The case that drops row 1 on itself comes through here too, so a drop that changes no order
    // still registers its step.
    ASSERT_TRUE(other.documentUndo.undo());
    names.clear();
    for (const auto& layer : other.design.graphicsLayers())
      names.push_back(layer->layerName());
    EXPECT_EQ(names, (std::vector<std::string>{"Layer 1", "Layer 2", "Layer 3"}));
    EXPECT_EQ(table.selectedRow(), 2);
    other.resignActive();
  }
}

TEST_F(LayerControllerTest, ARowDropFromElsewhereOrOfNoRowChangesNothing)
{
  makeLayers(3);
  PVLayerController palette;
  PVLayerTableView& table = *palette.layersTableView();
  QObject stranger;
  // With three layers the rows that can be dragged are 0 to 2. Qt reports a null source for a drag
  // from another application, so null is refused like a foreign object.
  EXPECT_FALSE(table.acceptRowDrop(*movedRow(0), 2, &stranger));
  EXPECT_FALSE(table.acceptRowDrop(*movedRow(0), 2, nullptr));
  EXPECT_FALSE(table.acceptRowDrop(*movedRow(7), 0, &table));
  EXPECT_FALSE(table.acceptRowDrop(*movedRow(-1), 0, &table));
  EXPECT_FALSE(table.acceptRowDrop(*movedRow(0), 9, &table));
  EXPECT_EQ(layerNames(), (std::vector<std::string>{"Layer 1", "Layer 2", "Layer 3"}));
  EXPECT_FALSE(undo().canUndo());
}

TEST_F(LayerControllerTest, TheMoveToLayerMenuListsTheLayersTopFirst)
{
  makeLayers(3);
  canvas.design.graphicsLayer(1)->setVisible(false);
  canvas.design.graphicsLayer(2)->setLocked(true);
  PVMoveToLayerMenuDelegate menuDelegate;
  platform::gui::Menu menu("Move to Layer");
  // An item left from before must not survive: the update rebuilds the menu and doesn't append to
  // it.
  menu.addItem("stale", "stale:");
  // Updates the menu and writes each item as title, tag and a plus or minus for enabled. The tag
  // is the design index and not the menu position, so the first item reads "Layer 3:2".
  const auto states = [&] {
    menuDelegate.menuNeedsUpdate(menu);
    std::vector<std::string> shown;
    for (std::size_t i = 0; i < menu.numberOfItems(); ++i) {
      const platform::gui::MenuItem& item = *menu.itemAt(i);
      shown.push_back(item.title() + ":" + std::to_string(item.tag()) + (item.isEnabled() ? "+" : "-"));
      EXPECT_EQ(item.action(), "moveObjectsToLayer:");
      EXPECT_EQ(item.target(), nullptr);
    }
    return shown;
  };
  EXPECT_EQ(states(), (std::vector<std::string>{"Layer 3:2-", "Layer 2:1-", "Layer 1:0-"})) << "nothing selected";
  auto locked = CountingGraphic::make(platform::Rect(0, 0, 5, 5));
  locked->setLocked(true);
  canvas.select(locked);
  EXPECT_EQ(states(), (std::vector<std::string>{"Layer 3:2-", "Layer 2:1-", "Layer 1:0-"})) << "only a locked one";
  // With an unlocked graphic selected only "Layer 1" is offered, since "Layer 2" is hidden and
  // "Layer 3" is locked.
  canvas.select(CountingGraphic::make(platform::Rect(0, 0, 5, 5)));
  EXPECT_EQ(states(), (std::vector<std::string>{"Layer 3:2-", "Layer 2:1-", "Layer 1:0+"}));
  canvas.resignActive();
  EXPECT_EQ(states(), std::vector<std::string>{}) << "no canvas";
}

TEST(CreationLayerTextFieldTransformerTest, PrefixesANameAndLeavesNothingAlone)
{
  const PVCreationLayerTextFieldTransformer transformer;
  EXPECT_FALSE(transformer.allowsReverseTransformation());
  EXPECT_EQ(transformer.transformedValue(std::string("Sky")),
            platform::TransformableValue(std::string("Active Layer: Sky")));
  // No value stays no value. The prefix is put only before an actual name, so the field doesn't
  // show a bare "Active Layer: ".
  EXPECT_TRUE(std::holds_alternative<std::monostate>(transformer.transformedValue(std::monostate{})));
}

}  // namespace
}  // namespace pellmark::testing
