#pragma once
// The alpha of a drawing made in a child process under time and memory
// limits: for drawing that a library can be made to do for ever (a placed
// PDF page drawn by poppler, which has no way to be stopped part-way), so
// that the caller is back by the time limit whatever the drawing does.

#include "platform/drawing/ImageContext.h"
#include "platform/system/LimitedChildProcess.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace platform {

struct AlphaCapture {
  ChildOutcome outcome;
  // As ImageContext::alphaRows() of the drawing, when the child succeeded;
  // empty otherwise.
  std::vector<std::uint8_t> alphaRows;
  int pixelsWide = 0;
  int pixelsHigh = 0;
};

// Makes an image context of `size` at scale 1 in a child, lets `draw` draw
// into it there, and answers its alpha. A context that cannot be made
// fails the child. `whileWaiting` is called often while the child draws.
AlphaCapture captureAlphaInChild(Size size, const std::function<void(ImageContext&)>& draw, const ChildLimits& limits,
                                 const std::function<void()>& whileWaiting = {});

}  // namespace platform
