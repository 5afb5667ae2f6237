// The tools the engine pushes for one click: the single-point pick tool
// with its filter bits, callback and flash, and the place-image tool.

#include "canvas/ToolEngineFixtures.h"

#include "canvas/view/PVOverlayWindow.h"
#include "canvas/tools/PVPlaceBitmapImageTool.h"
#include "canvas/tools/PVSinglePointPickTool.h"

#include "graphics/fixtures/BitmapGraphicFixtures.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGroupGraphic.h"

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;

class PickAndPlaceToolsTest : public ToolEngineTest {
protected:
  // A group holding a filled square at (40, 40, 40, 40) and another at
  // (200, 40, 40, 40).
  void addGroup()
  {
    // Kept as a member so that a test can compare the picked graphic with this very object.
    path = PVPathGraphic::make(filledRect({40, 40, 40, 40}, platform::Color::deviceRGB(1, 0, 0)));
    auto far = PVPathGraphic::make(filledRect({200, 40, 40, 40}, platform::Color::deviceRGB(0, 1, 0)));
    group = PVGroupGraphic::make();
    group->addGraphic(path);
    group->addGraphic(far);
    design.creationLayer()->addGraphic(group);
    canvas->display();
  }

  // Pushes the pick tool with `filter` and clicks at `at`; the callbacks
  // land in `picks`.
  void pickWithFilter(std::int64_t filter, Point at)
  {
    auto data = std::make_shared<PVToolData>();
    data->values[PVSinglePointPickFilter] = filter;
    // An extra value beside the filter. The callback checks it, which shows that the caller's data
    // comes back with the pick.
    data->values["PVPlaceWhere"] = "front";
    engine->pushTool(PVToolRegistry::kSinglePointPickTool, data,
                     [this](const PVToolData& back, const PVGraphicPickerPick& pick) {
                       EXPECT_EQ(*back.values.string("PVPlaceWhere"), "front");
                       picks.push_back(pick);
                     });
    // The push must have taken effect before the click, or the click would go to the tool
    // underneath.
    ASSERT_EQ(engine->currentToolType(), PVToolRegistry::kSinglePointPickTool);
    down(at);
    up(at);
  }

  PVOverlayWindow& overlay() { return *canvas->overlayWindow(); }

  std::shared_ptr<PVPathGraphic> path;
  std::shared_ptr<PVGroupGraphic> group;
  std::vector<PVGraphicPickerPick> picks;
};

TEST_F(PickAndPlaceToolsTest, TheFilterDecidesWhetherTheCallerHearsOfThePickAndTheToolPopsEitherWay)
{
  addGroup();
  struct Case {
    std::int64_t filter;
    Point at;
    bool calledBack;
  };
  // The filter is a set of bits. With 4 alone the hit is the group and is refused; 6 is 4 and 2
  // together, and with 2 added the path inside the group is judged and accepted. 14 adds 8 to
  // that, and the square still passes.
  const std::vector<Case> cases = {
      {4, {60, 60}, false},    // a group is no plain path
      {1, {150, 150}, true},   // nothing hit, but asked to hear of it
      {0, {150, 150}, false},  // nothing hit
      {0, {60, 60}, true},     // the group
      {6, {60, 60}, true},     // the path inside it
      {14, {60, 60}, true},    // closed
  };
  for (const Case& c : cases) {
    // The callbacks append to a list shared by the cases, so it is emptied before each one.
    picks.clear();
    pickWithFilter(c.filter, c.at);
    EXPECT_EQ(picks.size(), c.calledBack ? 1u : 0u) << c.filter;
    // The tool serves one click: it pops whether or not the caller was told of a pick.
    EXPECT_EQ(engine->currentToolType(), 10u) << c.filter;
    EXPECT_FALSE(engine->toolPushed());
  }
}

TEST_F(PickAndPlaceToolsTest, OnEmptyCanvasTheCallbackGetsSerialNumberZero)
{
  pickWithFilter(1, {150, 150});
  ASSERT_EQ(picks.size(), 1u);
  // With bit 1 set the caller hears even of a miss, and recognises it by the serial number 0 and
  // the null graphic.
  EXPECT_EQ(picks[0].serialNum, 0u);
  EXPECT_EQ(picks[0].graphic, nullptr);
}

TEST_F(PickAndPlaceToolsTest, TheInnermostPathIsHandedBackAndFlashedAloneAndTheOverlayIsRestored)
{
  addGroup();
  // Pending drawing is flushed before the picture is taken and before recording starts, so the
  // passes recorded below come from the pick alone.
  overlay().flushWindow();
  const QImage before = overlay().retainedImage();
  overlay().setRecordsPaintPasses(true);

  pickWithFilter(2, {60, 60});

  ASSERT_EQ(picks.size(), 1u);
  // The pick names the path itself, although the path was added to the canvas only as part of the
  // group.
  EXPECT_EQ(picks[0].primitiveGraphic, path);
  const std::vector<QRect> passes = overlay().takePaintPasses();
  // Without a single pass the loop below would succeed while checking nothing.
  ASSERT_FALSE(passes.empty());
  // What was drawn and flushed lies around the path, not around the group.
  const Rect far = canvas->convertRectToView({190, 30, 60, 60}, nullptr);
  const double scale = overlay().backingScaleFactor();
  // The second square with a margin of 10 gives the rectangle (190, 30, 60, 60). Its left edge is
  // in window coordinates, so the canvas's own left edge is subtracted and the result multiplied
  // by the backing scale, to match the device pixels of the passes.
  const double farLeftDevice = (far.minX() - canvas->frame().minX()) * scale;
  for (const QRect& pass : passes)
    EXPECT_LT(pass.right(), farLeftDevice);
  // Equal pixels show that the flash has been removed completely by the time the click has been
  // handled.
  EXPECT_EQ(overlay().retainedImage(), before);
}

TEST_F(PickAndPlaceToolsTest, ThreeImagesLandCascadedInOneUndoableStep)
{
  std::vector<std::shared_ptr<PVGraphic>> images;
  // Twelve bytes are 2 x 2 pixels of three samples each.
  for (int i = 0; i < 3; ++i)
    images.push_back(PVFullColorBitmapGraphic::withImage(
        imageOfSamples(2, 2, platform::ColorSpace::deviceRGB(), false, Bytes(12, 128))));
  engine->pushTool(PVToolRegistry::kPlaceBitmapImageTool);
  // The push creates the tool, so the images can be handed over only afterwards and have to be
  // there before the click.
  auto* place = dynamic_cast<PVPlaceBitmapImageTool*>(engine->currentTool());
  ASSERT_NE(place, nullptr);
  place->setNewImageGraphics(images);

  // Moves the pointer to a place other than the click. The images must land where the button went
  // down, at (100, 100).
  auto move = event(platform::gui::EventType::MouseMoved, {90, 90});
  engine->mouseMoved(move);
  down({100, 100});
  up({100, 100});

  EXPECT_EQ(engine->currentToolType(), 10u);
  ASSERT_EQ(design.creationLayer()->graphics().size(), 3u);
  // Each image lies 18 further right and down than the one before: 100, 118, 136.
  const std::vector<Point> expected = {{100, 100}, {118, 118}, {136, 136}};
  for (std::size_t i = 0; i < 3; ++i)
    EXPECT_EQ(images[i]->bbox().origin, expected[i]) << i;
  EXPECT_EQ(document.undo->undoActionName(), "Import Bitmap");
  // One undo takes away all three images, and with nothing left to undo the import cannot have
  // been split into several steps.
  ASSERT_TRUE(document.undo->undo());
  EXPECT_TRUE(design.creationLayer()->graphics().empty());
  EXPECT_FALSE(document.undo->canUndo());
}

}  // namespace
}  // namespace pellmark::testing
