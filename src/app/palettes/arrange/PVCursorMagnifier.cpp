/*
 * Draws the image it is handed into the palette's view and keeps the served canvas pointing at
 * this magnifier. The canvas changes through setView(), newOwningView() and attachToView(), which
 * let the base class act first and then register with whatever owningView() returns. Leaving a
 * canvas runs the other way round: the registration is cleared first, while owningView() still
 * gives that canvas. setImage() does the drawing and depends on the canvas only for its line
 * width.
 */
#include "app/palettes/arrange/PVCursorMagnifier.h"

#include "platform/color/ColorSpace.h"
#include "platform/drawing/GraphicsContext.h"
#include "platform/gui/windows/View.h"
#include "platform/images/Bitmap.h"
#include "platform/values/BezierPath.h"

namespace {

PVCursorMagnifier* sharedMagnifier = nullptr;

}  // namespace

PVCursorMagnifier& PVCursorMagnifier::sharedPalette()
{
  if (!sharedMagnifier)
    sharedMagnifier = new PVCursorMagnifier;  // lives as long as the process
  return *sharedMagnifier;
}

bool PVCursorMagnifier::exists()
{
  return sharedMagnifier != nullptr;
}

PVCursorMagnifier::PVCursorMagnifier()
{
  loadPalette("PVCursorMagnifier");
}

PVCursorMagnifier::~PVCursorMagnifier()
{
  // The canvas was given a plain pointer to this object, so it must be cleared before the object
  // goes away.
  if (PVActiveCanvas* canvas = owningView())
    canvas->setCursorMagnifier(nullptr);
}

const platform::gui::InterfaceOwner::OutletTable& PVCursorMagnifier::outletTable() const
{
  static const OutletTable table(&PVPaletteController::outletTable(),
                                 {{"magnifiedImage", OutletTable::member(&PVCursorMagnifier::magnifiedImage_)}});
  return table;
}

void PVCursorMagnifier::awakeFromPalette()
{
  palettePanel()->setFrameAutosaveName("PVCursorMagnifier");
}

void PVCursorMagnifier::setView(const PVActiveCanvas* canvas)
{
  PVPaletteController::setView(canvas);
  if (PVActiveCanvas* owning = owningView())
    owning->setCursorMagnifier(this);
}

void PVCursorMagnifier::newOwningView(const PVActiveCanvas* canvas)
{
  // Being told of the canvas already served, or of null while serving none, changes nothing.
  if (owningView() == canvas)
    return;
  PVPaletteController::newOwningView(canvas);
  if (PVActiveCanvas* owning = owningView())
    owning->setCursorMagnifier(this);
}

void PVCursorMagnifier::owningViewResigned(const PVActiveCanvas* canvas)
{
  PVActiveCanvas* owning = owningView();
  // A canvas other than the one served may resign without disturbing the current registration.
  if (!owning || owning != canvas)
    return;
  owning->setCursorMagnifier(nullptr);
  PVPaletteController::owningViewResigned(canvas);
}

void PVCursorMagnifier::attachToView(const PVActiveCanvas* canvas)
{
  // The qualified call runs the base version directly, not an override.
  PVPaletteController::setView(canvas);
  if (PVActiveCanvas* owning = owningView())
    owning->setCursorMagnifier(this);
}

void PVCursorMagnifier::detachFromView()
{
  // Clearing has to precede setView(nullptr), after which this canvas can no longer be counted on
  // from owningView().
  if (PVActiveCanvas* owning = owningView())
    owning->setCursorMagnifier(nullptr);
  PVPaletteController::setView(nullptr);
}

void PVCursorMagnifier::setImage(const QImage& image)
{
  // lockFocus() is tested last, so an early return never leaves the focus locked; past this point
  // it must be matched by unlockFocus().
  if (image.isNull() || !magnifiedImage_ || !magnifiedImage_->lockFocus())
    return;
  platform::GraphicsContext* context = platform::GraphicsContext::current();
  context->saveGraphicsState();
  // Without interpolation each source pixel stays a hard-edged square instead of blending into its
  // neighbours.
  context->setImageInterpolation(platform::ImageInterpolation::None);
  // Converting fixes the byte order to R, G, B, A whatever format the caller used, which is what
  // fromRGBARows() is given to read.
  const QImage rgba = image.convertToFormat(QImage::Format_RGBA8888);
  const auto bitmap = platform::Bitmap::fromRGBARows(
      rgba.constBits(), rgba.width(), rgba.height(), static_cast<std::size_t>(rgba.bytesPerLine()),
      platform::ColorSpace::genericRGB(), platform::RenderingIntent::Default, true);
  // If no bitmap could be made, the frames below are still drawn.
  if (bitmap)
    context->drawBitmap(*bitmap, magnifiedImage_->bounds());
  context->restoreGraphicsState();

  PVActiveCanvas* canvas = owningView();
  const double width = canvas ? canvas->oneScreenPixel() : 1;
  context->saveGraphicsState();
  context->setStrokeColor(platform::Color::black());
  // The second rectangle frames the centre pixel: two 15-point squares come before it, so it
  // starts at 2 × 15 = 30 in both directions.
  for (const platform::Rect& r : {platform::Rect(0.5, 0.5, 74.5, 74.5), platform::Rect(30, 30, 15, 15)}) {
    platform::BezierPath frame = platform::BezierPath::withRect(r);
    frame.setLineWidth(width);
    context->strokePath(frame);
  }
  context->restoreGraphicsState();
  magnifiedImage_->unlockFocus();
  if (platform::gui::Window* window = magnifiedImage_->window())
    window->flushWindow();
}
