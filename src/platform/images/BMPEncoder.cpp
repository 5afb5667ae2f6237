/*
 * Builds a complete BMP file in one byte vector: 54 bytes of headers, then the pixel rows. The
 * sizes are worked out and checked first, because the headers state them before any pixel is
 * written.
 */
#include "platform/images/BMPEncoder.h"

#include "platform/images/PNGEncoder.h"

#include <limits>

namespace platform {

namespace {

constexpr std::size_t kFileHeaderBytes = 14;
constexpr std::size_t kInfoHeaderBytes = 40;

void putLittleEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes)
{
  // Lowest byte first: 54 in four bytes becomes 54, 0, 0, 0.
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

}  // namespace

Result<std::vector<std::uint8_t>> encodeBMP(const Bitmap& bitmap)
{
  if (bitmap.bitsPerSample() != 8 || bitmap.colorSpaceModel() != ColorSpaceModel::RGB || bitmap.hasAlpha())
    return Failure{"BMP export writes 8-bit RGB without alpha"};
  const auto width = static_cast<std::size_t>(bitmap.pixelsWide());
  const auto height = static_cast<std::size_t>(bitmap.pixelsHigh());
  // Rounds up to a multiple of 4: 5 pixels take 15 bytes, and (15 + 3) / 4 * 4 gives 16.
  const std::size_t rowBytes = (width * 3 + 3) / 4 * 4;
  const std::size_t headerBytes = kFileHeaderBytes + kInfoHeaderBytes;
  // Dividing instead of multiplying keeps the test itself from overflowing, and the height test
  // avoids a division by zero.
  if (height != 0 && rowBytes > (std::numeric_limits<std::uint32_t>::max() - headerBytes) / height)
    return Failure{"the picture is too large for a BMP file"};
  const std::size_t pixelBytes = rowBytes * height;

  std::vector<std::uint8_t> out;
  out.reserve(headerBytes + pixelBytes);
  // BITMAPFILEHEADER
  out.push_back('B');
  out.push_back('M');
  putLittleEndian(out, static_cast<std::uint32_t>(headerBytes + pixelBytes), 4);
  putLittleEndian(out, 0, 4);  // reserved
  putLittleEndian(out, static_cast<std::uint32_t>(headerBytes), 4);
  // BITMAPINFOHEADER: a positive height means the rows run bottom-up.
  const Size points = bitmap.size();
  putLittleEndian(out, kInfoHeaderBytes, 4);
  putLittleEndian(out, static_cast<std::uint32_t>(width), 4);
  putLittleEndian(out, static_cast<std::uint32_t>(height), 4);
  putLittleEndian(out, 1, 2);   // planes
  putLittleEndian(out, 24, 2);  // bits a pixel
  putLittleEndian(out, 0, 4);   // BI_RGB
  putLittleEndian(out, static_cast<std::uint32_t>(pixelBytes), 4);
  // Pixels per inch from the size in points: 600 pixels over 144 points give 300. Without a usable
  // width it falls back to 72.
  putLittleEndian(out, pixelsPerMetre(points.width > 0 ? static_cast<double>(width) * 72 / points.width : 72), 4);
  putLittleEndian(out, pixelsPerMetre(points.height > 0 ? static_cast<double>(height) * 72 / points.height : 72), 4);
  putLittleEndian(out, 0, 4);  // colours used
  putLittleEndian(out, 0, 4);  // colours important

  // The index is unsigned, so it is tested before it is lowered; the last pass has y = 0.
  for (std::size_t y = height; y-- > 0;) {
    const std::uint8_t* rgb = bitmap.row(static_cast<int>(y));
    for (std::size_t x = 0; x < width; ++x, rgb += 3) {
      // BMP stores blue, green, red.
      out.push_back(rgb[2]);
      out.push_back(rgb[1]);
      out.push_back(rgb[0]);
    }
    out.insert(out.end(), rowBytes - width * 3, 0);
  }
  return out;
}

}  // namespace platform
