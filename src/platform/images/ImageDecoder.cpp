/*
 * Turns the bytes of a picture file into an image by comparing their opening bytes with known
 * signatures and handing them to the decoder of that format, or to Qt when none matches. The three
 * entry points differ in where the bytes come from and whether guessed-around damage is reported.
 * The helpers in `imagedecoding` serve the format decoders: the checks answer with an empty string
 * for acceptable and otherwise with the reason, to be called before the picture's memory is taken.
 */
#include "platform/images/ImageDecoder.h"
#include "platform/images/DamageNotingDecoder.h"

#include "platform/system/FileBytes.h"
#include "platform/images/ImageDecoding.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

namespace platform {

namespace imagedecoding {

ImageDecodeResult failure(std::string reason)
{
  return Failure{std::move(reason)};
}

namespace {

// A resolution outside this range is taken for a missing one: it would make
// a picture of a few pixels miles wide, or a large one vanish.
constexpr double kMinDpi = 1;
constexpr double kMaxDpi = 100000;

// The finite test also turns away NaN and infinity, so the divisions in success() get a divisor of
// at least 1.
double usableDpi(double dpi)
{
  return std::isfinite(dpi) && dpi >= kMinDpi && dpi <= kMaxDpi ? dpi : 72;
}

}  // namespace

ImageDecodeResult success(Bitmap bitmap, double dpiX, double dpiY)
{
  // The size is set before the move because the image takes its own size from the bitmap: 600
  // pixels at 144 dpi become 300 points. Each axis falls back to 72 dpi by itself.
  bitmap.setSize({bitmap.pixelsWide() * 72 / usableDpi(dpiX), bitmap.pixelsHigh() * 72 / usableDpi(dpiY)});
  return Image::withBitmap(std::move(bitmap));
}

std::string checkPixelSize(std::uint64_t width, std::uint64_t height)
{
  if (width == 0 || height == 0)
    return "the picture has no pixels";
  // Dividing the limit keeps the product from overflowing, and needs the zero test above. 16384 ×
  // 16384 is exactly the limit and passes; 16385 × 16384 does not.
  if (width > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
      height > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
      width > kMaxDecodedImagePixels / height)
    return "the picture is too large (" + std::to_string(width) + " × " + std::to_string(height) + " pixels)";
  return {};
}

std::string checkDecodedBytes(std::uint64_t width, std::uint64_t height, std::uint64_t bytesPerPixel)
{
  // Called after checkPixelSize: the pixel count cannot overflow here.
  const std::uint64_t pixels = width * height;
  // At 4 bytes a pixel the full 2^28 pixels just fit; at 8 bytes only half as many do.
  if (bytesPerPixel == 0 || pixels <= kMaxDecodedImageBytes / bytesPerPixel)
    return {};
  return "the picture is too large (" + std::to_string(width) + " × " + std::to_string(height) + " pixels of " +
         std::to_string(bytesPerPixel) + " bytes, more than " + std::to_string(kMaxDecodedImageBytes >> 20) +
         " MB decoded)";
}

std::string checkDecodingMemory(std::uint64_t width, std::uint64_t height, std::uint64_t bitmapBytes,
                                std::uint64_t bufferBytes)
{
  // The first comparison must come first: it keeps the unsigned subtraction from wrapping round to
  // a huge allowance.
  if (bitmapBytes <= kMaxDecodedImageBytes && bufferBytes <= kMaxDecodedImageBytes - bitmapBytes)
    return {};
  return "the picture is too large (" + std::to_string(width) + " × " + std::to_string(height) + " pixels take " +
         std::to_string((bitmapBytes + bufferBytes) >> 20) + " MB to decode, more than " +
         std::to_string(kMaxDecodedImageBytes >> 20) + " MB)";
}

std::string checkDataSuffices(std::uint64_t decodedBytes, std::uint64_t fileBytes, std::uint64_t maxExpansion)
{
  // The division drops the remainder, hence the added byte: 1,000,000 decoded bytes at 1032 to one
  // need 969. `maxExpansion` must not be 0.
  if (fileBytes >= decodedBytes / maxExpansion + 1)
    return {};
  return "the file is too short for the size of its picture (" + std::to_string(fileBytes) + " bytes for " +
         std::to_string(decodedBytes) + ")";
}

ColorSpacePtr colorSpaceFor(int components, std::span<const std::uint8_t> iccProfile)
{
  if (!iccProfile.empty()) {
    ColorSpacePtr embedded = ColorSpace::fromICCProfileData(iccProfile);
    // A profile for another number of components, such as an RGB one in a grey file, cannot
    // describe these samples and is passed over.
    if (embedded && embedded->numberOfColorComponents() == components)
      return embedded;
  }
  switch (components) {
  case 1:
    return ColorSpace::deviceGray();
  case 4:
    return ColorSpace::deviceCMYK();
  default:
    return ColorSpace::deviceRGB();
  }
}

double dpiFromDotsPerMetre(double dotsPerMetre)
{
  const double dpi = dotsPerMetre * 0.0254;
  const double whole = std::round(dpi);
  // 11811 dots per metre give 299.9994 and become 300, while 2800 give 71.12 and stay so.
  return std::abs(dpi - whole) < 0.02 ? whole : dpi;
}

}  // namespace imagedecoding

namespace {

bool startsWith(std::span<const std::uint8_t> data, std::string_view magic)
{
  // The length is compared first so that memcmp never reads past the end of short data.
  return data.size() >= magic.size() && std::memcmp(data.data(), magic.data(), magic.size()) == 0;
}

// Damage the JPEG and TIFF decoders had to guess around goes to `problems`
// when given.
ImageDecodeResult decodeNotingDamageIn(std::span<const std::uint8_t> data, ProblemReport* problems)
{
  using namespace imagedecoding;
  if (data.empty())
    return failure("the file is empty");
  if (startsWith(data, "\x89PNG\r\n\x1a\n"))
    return decodePNG(data);
  if (startsWith(data, "\xff\xd8\xff"))
    return decodeJPEG(data, problems);
  // The explicit lengths keep the zero bytes in the signatures; as plain literals, "MM\0*" would
  // shrink to "MM" and match far more than TIFF.
  if (startsWith(data, {"II*\0", 4}) || startsWith(data, {"MM\0*", 4}) || startsWith(data, {"II+\0", 4}) ||
      startsWith(data, {"MM\0+", 4}))
    return decodeTIFF(data, problems);
  if (startsWith(data, "GIF87a") || startsWith(data, "GIF89a"))
    return decodeGIF(data);
  return decodeWithQt(data);
}

}  // namespace

ImageDecodeResult decodeImageData(std::span<const std::uint8_t> data)
{
  return decodeNotingDamageIn(data, nullptr);
}

ImageDecodeResult decodeImageDataNotingDamage(std::span<const std::uint8_t> data, ProblemReport& problems)
{
  return decodeNotingDamageIn(data, &problems);
}

ImageDecodeResult decodeImageFile(const std::string& path)
{
  Result<std::vector<std::uint8_t>> bytes = readFileBytes(path, kMaxImageFileBytes);
  if (!bytes)
    return imagedecoding::failure(bytes.error());
  // Damage is not reported on this path; a caller who wants it passes the bytes to
  // decodeImageDataNotingDamage().
  return decodeImageData(*bytes);
}

}  // namespace platform
