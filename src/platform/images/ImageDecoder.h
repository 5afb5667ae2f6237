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
#include "platform/runtime/ProblemReport.h"
#include "platform/runtime/Result.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace platform {

// The picture, or why there is none (English).
using ImageDecodeResult = Result<Image>;

// The largest picture decoded, in pixels (width × height), and in bytes of
// decoded samples: 16 bits a sample take twice the memory of 8 and far
// longer to decode and match, so a picture at the pixel limit is refused
// when its samples are wider than 8-bit RGBA.
inline constexpr std::uint64_t kMaxDecodedImagePixels = std::uint64_t{1} << 28;
inline constexpr std::uint64_t kMaxDecodedImageBytes = std::uint64_t{1} << 30;
// The largest file read.
inline constexpr std::uint64_t kMaxImageFileBytes = std::uint64_t{1} << 30;

// A picture the decoder had to guess at (a damaged marker that decides its
// colours) is still decoded; with `problems` given, the damage is reported
// there.
ImageDecodeResult decodeImageData(std::span<const std::uint8_t> data, ProblemReport* problems = nullptr);
ImageDecodeResult decodeImageFile(const std::string& path, ProblemReport* problems = nullptr);

// The file name extensions (lower case, without the dot, no repeats) of the
// formats these decoders read: our own decoders' and Qt's image readers'.
std::vector<std::string> readableImageFileExtensions();

}  // namespace platform
