// Feeds arbitrary bytes to the image decoders, whatever format they claim.
// No input may crash, hang, leak or take more memory than the limits allow;
// a refused one says why, and a decoded one is a picture within the limits.

#include "platform/images/ImageDecoder.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

[[noreturn]] void fail(const char* what)
{
  std::fprintf(stderr, "image decoder: %s\n", what);
  std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
  const platform::ImageDecodeResult result = platform::decodeImageData({data, size});
  if (!result) {
    if (result.error().empty())
      fail("a picture was refused without a reason");
    return 0;
  }
  const platform::Bitmap* bitmap = result->firstBitmap();
  if (!bitmap)
    fail("a decoded picture has no bitmap");
  const auto pixels = static_cast<std::uint64_t>(bitmap->pixelsWide()) * static_cast<std::uint64_t>(bitmap->pixelsHigh());
  if (pixels == 0 || pixels > platform::kMaxDecodedImagePixels)
    fail("a decoded picture is outside the pixel limit");
  return 0;
}
