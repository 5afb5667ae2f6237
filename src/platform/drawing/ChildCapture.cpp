/*
 * Runs a drawing in a limited child process and brings back only its alpha, through a block of
 * anonymous memory that parent and child both map. The size is first turned into whole pixels,
 * then the block is mapped, the child draws and copies its alpha in, and the parent copies the
 * rows out once the child has succeeded. On any failure the rows stay empty and the pixel counts
 * 0.
 */
#include "platform/drawing/ChildCapture.h"

#include <sys/mman.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace platform {

AlphaCapture captureAlphaInChild(Size size, const std::function<void(ImageContext&)>& draw, const ChildLimits& limits,
                                 const std::function<void()>& whileWaiting)
{
  AlphaCapture capture;
  if (!std::isfinite(size.width) || !std::isfinite(size.height) || size.width <= 0 || size.height <= 0)
    return capture;
  // The pixel counts ImageContext::create makes of the size.
  const auto wide = static_cast<std::size_t>(std::ceil(size.width));
  const auto high = static_cast<std::size_t>(std::ceil(size.height));
  // At most 1048576 pixels a side, which keeps wide * high within 2^40 and each count within an
  // int.
  if (wide > std::size_t{1} << 20 || high > std::size_t{1} << 20)
    return capture;
  // The child writes the alpha into memory both processes share, mapped
  // before the child is made: what the child takes beyond that is its own.
  const std::size_t bytes = std::max<std::size_t>(1, wide * high);
  void* shared = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
  if (shared == MAP_FAILED)
    return capture;
  capture.outcome = runInLimitedChild(
      [&](int) {
        std::unique_ptr<ImageContext> context = ImageContext::create(size, 1);
        if (!context || static_cast<std::size_t>(context->pixelsWide()) != wide ||
            static_cast<std::size_t>(context->pixelsHigh()) != high)
          return 3;
        draw(*context);
        const std::vector<std::uint8_t> alpha = context->alphaRows();
        // The mapping was sized from wide * high, so a longer copy would run past its end.
        if (alpha.size() != wide * high)
          return 3;
        std::memcpy(shared, alpha.data(), alpha.size());
        return 0;
      },
      limits, whileWaiting);
  // A child stopped part-way may have left the block unwritten or half written, so it is read only
  // after success.
  if (capture.outcome.succeeded()) {
    const auto* alpha = static_cast<const std::uint8_t*>(shared);
    capture.alphaRows.assign(alpha, alpha + wide * high);
    capture.pixelsWide = static_cast<int>(wide);
    capture.pixelsHigh = static_cast<int>(high);
  }
  ::munmap(shared, bytes);
  return capture;
}

}  // namespace platform
