#pragma once
// The image decoder for readers that keep a problem report: it decodes as
// decodeImageData does, and notes a picture the decoder had to guess at (a
// damaged JPEG marker or TIFF tag that decides its colours or its
// transparency) as damaged. Such a picture is still decoded and shown.

#include "platform/images/ImageDecoder.h"
#include "platform/runtime/ProblemReport.h"

#include <cstdint>
#include <span>

namespace platform {

ImageDecodeResult decodeImageDataNotingDamage(std::span<const std::uint8_t> data, ProblemReport& problems);

}  // namespace platform
