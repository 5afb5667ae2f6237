#pragma once
// Records drawing once so that it can be stamped many times: brush
// instances, repeated objects. The drawing is kept as commands, so stamps at
// any transform stay sharp; shadow blurs and hairlines inside are made for
// the recording's resolution scale.

#include "platform/drawing/CairoGraphicsContext.h"
#include "platform/drawing/Recording.h"

#include <functional>
#include <memory>

namespace platform {

class RecordingContext : public CairoGraphicsContext {
public:
  // Runs `draw` on a new recording context whose user space is base space
  // (points, y up) and answers what it drew inside `bounds`. Layers left
  // open are closed. `resolutionScale` is the device units per point that
  // shadows and hairlines are made for. Nothing for an empty or non-finite
  // area or scale.
  static std::shared_ptr<const Recording> record(const Rect& bounds, double resolutionScale,
                                                 const std::function<void(GraphicsContext&)>& draw);

private:
  RecordingContext(void* surface, double scale);
};

}  // namespace platform
