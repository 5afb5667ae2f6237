#pragma once
// Reads image files into an image of one bitmap: PNG, JPEG (grey, RGB and
// CMYK), TIFF, GIF (the first frame) and, through Qt's image reader, BMP and
// the other formats Qt knows. One decoder serves import, drops and paste.
//
// The file's embedded ICC profile becomes the bitmap's colour space; without
// one the bitmap is in the device space of its model, so that colour
// matching sees it as untagged. The file's resolution sets the size in
// points (pixels × 72 / dpi; 72 dpi when it gives none or a senseless one).
//
// Files come from anywhere: every size is checked before memory is taken,
// and a broken, truncated or oversized file gives no image and a reason,
// never a crash. Nothing is written to standard error.

#include "platform/images/Image.h"
#include "platform/runtime/Result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The picture, or why there is none (English).
using ImageDecodeResult = Result<Image>;

// The largest picture decoded, in pixels (width × height).
inline constexpr std::uint64_t kMaxDecodedImagePixels = std::uint64_t{1} << 28;
// The largest file read.
inline constexpr std::uint64_t kMaxImageFileBytes = std::uint64_t{1} << 30;

ImageDecodeResult decodeImageData(std::span<const std::uint8_t> data);
ImageDecodeResult decodeImageFile(const std::string& path);

// The file name extensions (lower case, without the dot, no repeats) of the
// formats these decoders read: our own decoders' and Qt's image readers'.
std::vector<std::string> readableImageFileExtensions();

}  // namespace platform
