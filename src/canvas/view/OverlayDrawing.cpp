#include "canvas/view/OverlayDrawing.h"

#include "canvas/view/PVFlippableView.h"
#include "canvas/view/PVOverlayWindow.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVSelectionList.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/Window.h"
#include "platform/images/Image.h"
#include "platform/runtime/WorkerPool.h"

#include <cmath>

void clearOverlayView(PVFlippableView* view)
{
  if (auto* overlay = dynamic_cast<PVOverlayWindow*>(view ? view->window() : nullptr))
    overlay->clearContent();
}

OverlayFocus::OverlayFocus(PVFlippableView* view) : view_(view), focused_(view && view->lockFocus()) {}

OverlayFocus::~OverlayFocus()
{
  if (!focused_)
    return;
  view_->unlockFocus();
  if (platform::gui::Window* window = view_->window()) {
    window->flushWindow();
    window->setViewsNeedDisplay(false);
  }
}

void drawSelectionImageAtOrigin(const platform::Image& image, double imageScale, platform::Point offset,
                                double fraction)
{
  const platform::Bitmap* bitmap = image.firstBitmap();
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  if (!bitmap || !context || !(imageScale > 0))
    return;
  context->saveGraphicsState();
  context->concatTransform(platform::AffineTransform::scaling(1 / imageScale, 1 / imageScale));
  const platform::Size size = image.size();
  context->drawBitmap(*bitmap, platform::Rect(-offset.x * imageScale, -offset.y * imageScale, size.width, size.height),
                      fraction);
  context->restoreGraphicsState();
}

namespace {

// As the canvas cuts a display: tiles of about this many device pixels
// square, each drawn this many window points past its edge so that the
// graphics crossing it come out as one drawing of the whole area gives them.
constexpr int kTranslucentTilePixels = 256;
constexpr double kTranslucentMarginPoints = 64;

void drawTranslucentLayer(platform::GraphicsContext& context, PVSelectionList& selection,
                          const PVDrawOptions& options, const platform::Rect& layer, const platform::Rect& drawn)
{
  context.saveGraphicsState();
  context.setAlpha(PVSettingsHub::shared().draggedObjectsOpacity());
  context.beginTransparencyLayer(layer);
  selection.drawMe(context, options, drawn);
  context.endTransparencyLayer();
  context.restoreGraphicsState();
}

// Draws `area` of the overlay in tiles on the worker pool, each tile its own
// translucent layer; the overlay there must hold nothing yet, as the tiles'
// pixels take its place. False when there is one worker thread, too little
// to share out, or the window cannot draw aside; then nothing is drawn.
bool drawTranslucentInTiles(PVFlippableView& view, PVSelectionList& selection, const PVDrawOptions& options,
                            const platform::Rect& area)
{
  platform::gui::Window* w = view.window();
  if (!w || platform::WorkerPool::threadCount() < 2 || platform::isEmptyRect(area))
    return false;
  const double scale = w->backingScaleFactor() > 0 ? w->backingScaleFactor() : 1;
  const platform::Size pixels = view.convertSizeToView(area.size, nullptr);
  if ((pixels.width * scale / kTranslucentTilePixels) * (pixels.height * scale / kTranslucentTilePixels) < 2)
    return false;
  const PVSettingsHub::DrawingValuesScope settingsForTiles(PVSettingsHub::shared());
  const int margin = static_cast<int>(std::ceil(kTranslucentMarginPoints * scale));
  return w->drawTilesAside(view, area, kTranslucentTilePixels, margin,
                           [&](platform::GraphicsContext& tileContext, const platform::Rect& tile,
                               const platform::Rect& scratch) {
                             // The graphics meeting the tile, drawn whole into
                             // the scratch: those that only reach its margin
                             // change none of the tile's pixels.
                             drawTranslucentLayer(tileContext, selection, options,
                                                  platform::intersectionRect(scratch, area),
                                                  platform::intersectionRect(tile, area));
                           },
                           false);
}

}  // namespace

void drawSelectionTranslucent(platform::GraphicsContext& context, PVSelectionList& selection,
                              const platform::Rect& shown, PVFlippableView* tiledOn)
{
  const PVDrawOptions options = PVDrawingContext::currentOptions();
  // The boxes are read by every tile: worked out here, once.
  const platform::Rect area = platform::intersectionRect(shown, selection.totalBbox());
  if (tiledOn && drawTranslucentInTiles(*tiledOn, selection, options, area))
    return;
  drawTranslucentLayer(context, selection, options, area, shown);
}
