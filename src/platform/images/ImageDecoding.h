#pragma once
// Shared parts of the image decoders (ImageDecoder.h): one function per file
// format and the checks every one of them makes. Private to the platform
// layer.

#include "platform/images/ImageDecoder.h"
#include "platform/runtime/ProblemReport.h"

#include <cstdint>
#include <span>
#include <string>

namespace platform::imagedecoding {

ImageDecodeResult decodePNG(std::span<const std::uint8_t> data);
// Damage they had to guess around (what the samples mean) goes to
// `problems` when given.
ImageDecodeResult decodeJPEG(std::span<const std::uint8_t> data, ProblemReport* problems);
ImageDecodeResult decodeTIFF(std::span<const std::uint8_t> data, ProblemReport* problems);
ImageDecodeResult decodeGIF(std::span<const std::uint8_t> data);
// Any format Qt's image reader recognises from the content (BMP and others).
ImageDecodeResult decodeWithQt(std::span<const std::uint8_t> data);

ImageDecodeResult failure(std::string reason);
// The image of the bitmap, sized by the resolution in dots per inch (0 or a
// senseless value means 72).
ImageDecodeResult success(Bitmap bitmap, double dpiX, double dpiY);

// The largest picture decoded in bytes of decoded samples, beside the
// pixel limit: 16 bits a sample take twice the memory of 8 and far longer
// to decode and match, so a picture at the pixel limit is refused when its
// samples are wider than 8-bit RGBA.
inline constexpr std::uint64_t kMaxDecodedImageBytes = std::uint64_t{1} << 30;

// Empty when a picture of that many pixels may be decoded, else the reason.
std::string checkPixelSize(std::uint64_t width, std::uint64_t height);

// Empty when a decoded picture of that many pixels of `bytesPerPixel` each
// stays within kMaxDecodedImageBytes, else the reason.
std::string checkDecodedBytes(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel);

// As above for a decoder that passes the picture through buffers of its
// own (rows, strips, tiles) on the way into the bitmap: the bitmap and
// those buffers together stay within kMaxDecodedImageBytes.
std::string checkDecodingMemory(std::uint64_t width, std::uint64_t height, std::uint64_t bitmapBytes,
                                std::uint64_t bufferBytes);

// Every compression has a largest ratio, so a file can only hold so much
// picture: empty when `fileBytes` of data can decode to `decodedBytes` at
// no more than `maxExpansion` bytes out per byte in, else the reason. A
// file of a few bytes that claims a huge picture is refused before the
// picture's memory is taken.
std::string checkDataSuffices(std::uint64_t decodedBytes, std::uint64_t fileBytes, std::uint64_t maxExpansion);

// Largest expansions: deflate gives at most 1032 bytes per byte; an LZW
// code of at least `codeBits` bits gives at most 4096 bytes.
inline constexpr std::uint64_t kMaxDeflateExpansion = 1032;
constexpr std::uint64_t maxLZWExpansion(unsigned codeBits) { return 8 * 4096 / codeBits + 1; }

// The space of the embedded profile when it is usable and has `components`
// colour components, otherwise the device space of that many components.
ColorSpacePtr colorSpaceFor(int components, std::span<const std::uint8_t> iccProfile);

// Dots per inch from dots per metre or centimetre, rounded to a whole number
// when it is within rounding of one (72 dpi stored per metre is 2835, which
// reads back as 72.009).
double dpiFromDotsPerMetre(double dotsPerMetre);

}  // namespace platform::imagedecoding
