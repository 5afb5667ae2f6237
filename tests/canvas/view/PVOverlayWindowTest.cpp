// The overlay over the canvas: aligned with the canvas's model coordinates
// through zoom and scroll, cleared on demand, and never in the way of a
// click.

#include "canvas/CanvasWindowFixtures.h"

#include "canvas/view/PVOverlayWindow.h"
#include "platform/gui/transfer/DraggingDestination.h"
#include "platform/gui/transfer/Pasteboard.h"
#include "support/gui/ScriptedDrag.h"

#include <QMimeData>

namespace pellmark::testing {
namespace {

using platform::Point;
using platform::Rect;

using OverlayWindowTest = DocumentWindowTest;

// The overlay's device pixel that shows the canvas's model point `p`,
// found through the screen, as the eye finds it.
QPoint overlayPixelOver(const PVOverlayWindow& overlay, const platform::gui::View& canvas, Point p)
{
  const Point screen = canvas.window()->convertBaseToScreen(canvas.convertPointToView(p, nullptr));
  const Point inOverlay = overlay.convertScreenToBase(screen);
  const double s = overlay.backingScaleFactor();
  return QPoint(static_cast<int>(std::floor(inOverlay.x * s)),
                static_cast<int>(std::floor((overlay.contentHeight() - inOverlay.y) * s)));
}

TEST_F(OverlayWindowTest, DrawingAtAModelPointCoversTheCanvasThereAfterZoomAndScroll)
{
  PVOverlayWindow overlay(*canvas);
  EXPECT_EQ(overlay.contentView()->bounds(), canvas->bounds());

  // Zoom in by 4 and scroll so that the model origin lies inside.
  canvas->setBounds(Rect(-5, -8, 100, 70));
  overlay.setContentBounds(canvas->bounds());
  fill(*overlay.contentView(), Rect(10, 10, 1, 1), Qt::red);
  overlay.flushWindow();
  const QImage image = overlay.retainedImage();
  const QPoint covered = overlayPixelOver(overlay, *canvas, Point{10.5, 10.5});
  EXPECT_EQ(image.pixelColor(covered), QColor(Qt::red));
  EXPECT_EQ(image.pixelColor(overlayPixelOver(overlay, *canvas, Point{12.5, 10.5})).alpha(), 0);
  EXPECT_EQ(image.pixelColor(overlayPixelOver(overlay, *canvas, Point{10.5, 8.5})).alpha(), 0);

  // A click on the temporary graphic is the canvas's.
  driver->click(canvas->convertPointToView(Point{10.5, 10.5}, nullptr));
  EXPECT_EQ(canvas->types(),
            (std::vector{platform::gui::EventType::LeftMouseDown, platform::gui::EventType::LeftMouseUp}));
}

// The canvas's drop forwarding, as far as a colour drag is concerned.
class ColourDrops : public platform::gui::DraggingDestination {
public:
  platform::gui::DragOperation draggingEntered(platform::gui::DraggingInfo&) override
  {
    steps.push_back("entered");
    return platform::gui::kDragOperationCopy;
  }
  bool performDragOperation(platform::gui::DraggingInfo&) override
  {
    steps.push_back("perform");
    return true;
  }
  std::vector<std::string> steps;
};

TEST_F(OverlayWindowTest, AColourDraggedOverTheOverlayDropsOnTheCanvas)
{
  PVOverlayWindow overlay(*canvas);
  fill(*overlay.contentView(), Rect(90, 90, 40, 40), Qt::red);  // a temporary graphic under the drop
  ColourDrops drops;
  drops.registerForDraggedTypes(*canvas, {platform::gui::kColorPboardType});
  QMimeData colour;
  colour.setData(QString::fromStdString(platform::gui::Pasteboard::mimeTypeForType(platform::gui::kColorPboardType)),
                 QByteArray("colour"));
  const Point over = canvas->convertPointToView(Point{100, 100}, nullptr);
  EXPECT_EQ(ScriptedDrag::deliver(*window, {over}, colour, Qt::CopyAction), Qt::CopyAction);
  EXPECT_EQ(drops.steps, (std::vector<std::string>{"entered", "perform"}));
}

TEST_F(OverlayWindowTest, StartsClearAndClearingErasesEveryTemporaryGraphic)
{
  PVOverlayWindow overlay(*canvas);
  auto opaquePixels = [&] {
    const QImage image = overlay.retainedImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x)
        count += image.pixelColor(x, y).alpha() != 0;
    return count;
  };
  EXPECT_EQ(opaquePixels(), 0);
  fill(*overlay.contentView(), Rect(0, 0, 50, 40), Qt::blue);
  fill(*overlay.contentView(), Rect(300, 200, 100, 80), Qt::red);
  EXPECT_GT(opaquePixels(), 0);
  overlay.clearContent();
  EXPECT_EQ(opaquePixels(), 0);
  EXPECT_FALSE(overlay.contentView()->needsDisplay());
  EXPECT_EQ(overlay.areaDrawnSinceFlush(), QRect());
}

TEST_F(OverlayWindowTest, ClearingErasesAndShowsAgainOnlyWhatWasDrawnSinceTheLastClear)
{
  PVOverlayWindow overlay(*canvas);
  const auto drawnAt = [&](Point p) { return overlay.retainedImage().pixelColor(overlayPixelOver(overlay, *canvas, p)); };
  fill(*overlay.contentView(), Rect(300, 200, 100, 80), Qt::red);
  overlay.clearContent();
  fill(*overlay.contentView(), Rect(20, 30, 10, 10), Qt::blue);
  overlay.flushWindow();
  overlay.setRecordsPaintPasses(true);
  overlay.clearContent();
  EXPECT_EQ(drawnAt({25, 35}).alpha(), 0);
  EXPECT_EQ(drawnAt({350, 240}).alpha(), 0);
  // Only the blue square was drawn since the last clear: only it is shown
  // again.
  const QPoint low = overlayPixelOver(overlay, *canvas, {20, 30});
  const QPoint high = overlayPixelOver(overlay, *canvas, {30, 40});
  const QRect square = QRect(QPoint(low.x(), high.y()), QPoint(high.x(), low.y())).adjusted(-1, -1, 1, 1);
  const std::vector<QRect> passes = overlay.takePaintPasses();
  ASSERT_FALSE(passes.empty());
  for (const QRect& pass : passes)
    EXPECT_TRUE(square.contains(pass)) << pass.x() << ", " << pass.y() << " " << pass.width() << " × " << pass.height();
}

TEST_F(OverlayWindowTest, TheTextToolFlipsTheContentView)
{
  PVOverlayWindow overlay(*canvas);
  PVFlippableView* top = overlay.contentFlippableView();
  EXPECT_FALSE(top->isFlipped());
  top->setIsFlipped(true);
  EXPECT_TRUE(top->isFlipped());
  // y now runs down from the top of the canvas.
  EXPECT_EQ(top->convertPointToView(Point{10, 10}, nullptr).y, overlay.contentHeight() - 10);
  top->setIsFlipped(false);
  EXPECT_EQ(top->convertPointToView(Point{10, 10}, nullptr).y, 10);
}

}  // namespace
}  // namespace pellmark::testing
