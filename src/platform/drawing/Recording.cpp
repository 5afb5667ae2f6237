/*
 * Replays a recorded list of calls into another context between one save and restore, and releases
 * the cairo surface kept with them. Each recording takes its serial from a shared atomic counter.
 */
#include "platform/drawing/Recording.h"

#include "platform/drawing/GraphicsContext.h"

#include <cairo.h>

#include <atomic>

namespace platform {

namespace {

std::uint64_t nextRecordingSerial()
{
  static std::atomic<std::uint64_t> serial{0};
  return ++serial;
}

}  // namespace

Recording::Recording(std::vector<Call> calls, const Rect& bounds, double scale)
    : calls_(std::move(calls)), bounds_(bounds), scale_(scale), serial_(nextRecordingSerial())
{
}

Recording::~Recording()
{
  if (surface_)
    cairo_surface_destroy(static_cast<cairo_surface_t*>(surface_));
}

void Recording::replay(GraphicsContext& context) const
{
  const int depth = context.transparencyLayerDepth();
  context.saveGraphicsState();
  // Read once before the loop, because the recorded calls set the context's transform themselves.
  const AffineTransform placement = context.transform();
  for (const Call& call : calls_)
    call(context, placement);
  while (context.transparencyLayerDepth() > depth)
    context.endTransparencyLayer();
  context.restoreGraphicsState();
}

}  // namespace platform
