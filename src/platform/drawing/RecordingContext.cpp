/*
 * Turns drawing into a list of closures and plays it once into a cairo recording surface for
 * raster stamps. The static record runs the caller's drawing on a fresh context, closes open
 * layers and moves the list into the Recording. The member record wraps a call so that replay
 * first sets the captured settings, with the placement applied after the captured transform. Saves
 * and layers share one transform stack, so they must be closed in reverse order.
 */
#include "platform/drawing/RecordingContext.h"

#include "platform/drawing/CairoGraphicsContext.h"
#include "platform/pdf/PDFDocument.h"

#include <cairo.h>

#include <cmath>

namespace platform {

namespace {

// cairo's recording of the calls, which raster stamps paint.
class CairoRecordingTarget : public CairoGraphicsContext {
public:
  CairoRecordingTarget(void* surface, double scale)
      : CairoGraphicsContext(surface, AffineTransform::scaling(scale, scale))
  {
  }
  using CairoGraphicsContext::flush;
};

}  // namespace

std::shared_ptr<const Recording> RecordingContext::record(const Rect& bounds, double resolutionScale,
                                                          const std::function<void(GraphicsContext&)>& draw)
{
  const double s = resolutionScale;
  // The negated comparisons turn away NaN as well as zero and negative values; the products are
  // checked because finite bounds can overflow once scaled.
  if (!(s > 0) || !std::isfinite(s) || !(bounds.width() > 0) || !(bounds.height() > 0) ||
      !std::isfinite(bounds.minX() * s) || !std::isfinite(bounds.minY() * s) ||
      !std::isfinite(bounds.maxX() * s) || !std::isfinite(bounds.maxY() * s))
    return nullptr;
  // In device units, to match the target's scaling: bounds 10 wide from x = 5 at scale 2 become 20
  // wide from 10.
  const cairo_rectangle_t extents{bounds.minX() * s, bounds.minY() * s, bounds.width() * s,
                                  bounds.height() * s};
  cairo_surface_t* surface = cairo_recording_surface_create(CAIRO_CONTENT_COLOR_ALPHA, &extents);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  RecordingContext context;
  if (draw)
    draw(context);
  while (context.transparencyLayerDepth() > 0)
    context.endTransparencyLayer();
  std::shared_ptr<Recording> recording(new Recording(std::move(context.calls_), bounds, s));
  {
    // Stamping the raster way paints cairo's recording, made once here.
    CairoRecordingTarget target(surface, s);
    recording->replay(target);
    target.flush();
  }
  // Hands over the reference from creation, which the recording's destructor gives up.
  recording->surface_ = surface;
  return recording;
}

void RecordingContext::record(std::function<void(GraphicsContext&)> call)
{
  // Copied now, so later changes to this context don't reach the call. The clip is not among these
  // settings, so replay depends on the recorded clips, saves and restores for it.
  calls_.push_back([state = state(), transform = transform_, call = std::move(call)](
                       GraphicsContext& g, const AffineTransform& placement) {
    AffineTransform t = transform;
    t.appendTransform(placement);
    g.setTransform(t);
    g.setFillColor(state.fillColor);
    g.setStrokeColor(state.strokeColor);
    g.setAlpha(state.alpha);
    g.setBlendMode(state.blendMode);
    g.setCompositeOperation(state.compositeOperation);
    g.setShadow(state.shadow);
    g.setShouldAntialias(state.antialias);
    g.setImageInterpolation(state.interpolation);
    g.setRenderingIntent(state.renderingIntent);
    call(g);
  });
}

void RecordingContext::concatTransform(const AffineTransform& t)
{
  // The new transform acts first, then the old one: under a scaling by 2, concatenating a move by
  // 5 takes x = 1 to (1 + 5) × 2 = 12.
  AffineTransform combined = t;
  combined.appendTransform(transform_);
  transform_ = combined;
}

void RecordingContext::fillPath(const BezierPath& path)
{
  record([path](GraphicsContext& g) { g.fillPath(path); });
}

void RecordingContext::strokePath(const BezierPath& path)
{
  record([path](GraphicsContext& g) { g.strokePath(path); });
}

void RecordingContext::clipToPath(const BezierPath& path)
{
  record([path](GraphicsContext& g) { g.clipToPath(path); });
}

void RecordingContext::drawShading(const Shading& shading)
{
  record([shading](GraphicsContext& g) { g.drawShading(shading); });
}

void RecordingContext::drawBitmap(const Bitmap& bitmap, const Rect& into, double fraction)
{
  record([bitmap, into, fraction](GraphicsContext& g) { g.drawBitmap(bitmap, into, fraction); });
}

void RecordingContext::fillImageMask(const ImageMask& mask, const Rect& into)
{
  if (!mask.isValid())
    return;
  // The mask's samples belong to the caller: the recording keeps a copy.
  auto samples = std::make_shared<std::vector<std::uint8_t>>(mask.samples.begin(), mask.samples.end());
  record([mask, samples, into](GraphicsContext& g) {
    // The captured mask still refers to the caller's samples, which may be gone by replay, so a
    // copy is pointed at the kept ones.
    ImageMask kept = mask;
    kept.samples = *samples;
    g.fillImageMask(kept, into);
  });
}

void RecordingContext::drawRecording(const Recording& recording, const AffineTransform& t)
{
  // Shares ownership, so the nested recording lives as long as the call that draws it.
  record([kept = recording.shared_from_this(), t](GraphicsContext& g) { g.drawRecording(*kept, t); });
}

void RecordingContext::drawPDFPage(const PDFDocument& document, int pageIndex, const Rect& into)
{
  record([kept = document.shared_from_this(), pageIndex, into](GraphicsContext& g) {
    g.drawPDFPage(*kept, pageIndex, into);
  });
}

void RecordingContext::backendSave()
{
  savedTransforms_.push_back(transform_);
  calls_.push_back([](GraphicsContext& g, const AffineTransform&) { g.saveGraphicsState(); });
}

void RecordingContext::backendRestore()
{
  if (!savedTransforms_.empty()) {
    transform_ = savedTransforms_.back();
    savedTransforms_.pop_back();
  }
  calls_.push_back([](GraphicsContext& g, const AffineTransform&) { g.restoreGraphicsState(); });
}

void RecordingContext::backendBeginLayer(const std::optional<Rect>& bounds)
{
  // Goes through record so that replay begins the layer, and reads its bounds, under the settings
  // and transform in force now.
  record([bounds](GraphicsContext& g) { g.beginTransparencyLayer(bounds); });
  savedTransforms_.push_back(transform_);
}

void RecordingContext::backendEndLayer()
{
  if (!savedTransforms_.empty()) {
    transform_ = savedTransforms_.back();
    savedTransforms_.pop_back();
  }
  calls_.push_back([](GraphicsContext& g, const AffineTransform&) { g.endTransparencyLayer(); });
}

}  // namespace platform
