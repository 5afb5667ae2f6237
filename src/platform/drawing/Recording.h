#pragma once
// A drawing recorded once by a RecordingContext, to be drawn ("stamped")
// into other contexts many times at any transform
// (GraphicsContext::drawRecording). Immutable once made; share it.

#include "platform/values/Geometry.h"

namespace platform {

class Recording {
public:
  ~Recording();
  Recording(const Recording&) = delete;
  Recording& operator=(const Recording&) = delete;

  // The area that was recorded, in the recording context's user space.
  const Rect& bounds() const { return bounds_; }
  // Device units of the recording per user unit.
  double resolutionScale() const { return scale_; }

private:
  friend class RecordingContext;
  friend class CairoGraphicsContext;
  // Takes over one reference to `cairoSurface` (a cairo recording surface).
  Recording(void* cairoSurface, const Rect& bounds, double scale);

  void* surface_;
  Rect bounds_;
  double scale_;
};

}  // namespace platform
