#pragma once
// A drawing recorded once by a RecordingContext, to be drawn ("stamped")
// into other contexts many times at any transform
// (GraphicsContext::drawRecording). Immutable once made; share it.
//
// The drawing is kept as the calls that made it, each with the state it was
// made in, so that a vector backend can write it once and place it per
// stamp; the raster backend replays it once into cairo's own recording and
// stamps that.

#include "platform/values/AffineTransform.h"
#include "platform/values/Geometry.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace platform {

class GraphicsContext;

class Recording : public std::enable_shared_from_this<Recording> {
public:
  // One recorded call, made in `context` with the recording's user space
  // placed by `placement`.
  using Call = std::function<void(GraphicsContext& context, const AffineTransform& placement)>;

  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  // The area that was recorded, in the recording context's user space.
  const Rect& bounds() const { return bounds_; }
  // Device units of the recording per user unit.
  double resolutionScale() const { return scale_; }

  // Draws the recorded calls into `context`, whose transform then maps the
  // recording's user space; layers left open inside are closed. The
  // caller clips to bounds() where it must.
  void replay(GraphicsContext& context) const;
  // Unique for the life of the process: keys what a backend made of it.
  std::uint64_t serial() const { return serial_; }

private:
  friend class RecordingContext;
  friend class CairoGraphicsContext;
  Recording(std::vector<Call> calls, const Rect& bounds, double scale);

  std::vector<Call> calls_;
  Rect bounds_;
  double scale_;
  std::uint64_t serial_;
  void* surface_ = nullptr;  // cairo's recording of the calls, one reference
};

}  // namespace platform
