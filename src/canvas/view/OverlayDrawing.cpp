#include "canvas/view/OverlayDrawing.h"

#include "canvas/view/PVFlippableView.h"
#include "canvas/view/PVOverlayWindow.h"

#include "graphics/display/PVDrawingContext.h"
#include "graphics/services/PVSettingsHub.h"
#include "model/PVSelectionList.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/Window.h"
#include "platform/images/Image.h"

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

void drawSelectionTranslucent(platform::GraphicsContext& context, PVSelectionList& selection,
                              const platform::Rect& shown)
{
  context.saveGraphicsState();
  context.setAlpha(PVSettingsHub::shared().draggedObjectsOpacity());
  context.beginTransparencyLayer(platform::intersectionRect(shown, selection.totalBbox()));
  selection.drawMe(context, PVDrawingContext::currentOptions(), shown);
  context.endTransparencyLayer();
  context.restoreGraphicsState();
}
