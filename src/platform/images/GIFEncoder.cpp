/*
 * Turns an 8-bit RGB bitmap into GIF bytes in three stages. The pixels are first packed as RGBA
 * with each alpha forced to 0 or 255; libimagequant then picks a palette and an index for each
 * pixel; giflib last compresses the indexes, handing its output to a callback that appends to a
 * vector. The packed pixels outlive the first stage because their alpha decides, after quantizing,
 * which indexes become the transparent one. A failure in a stage ends the export with its reason.
 */
#include "platform/images/GIFEncoder.h"

#include <gif_lib.h>
#include <libimagequant.h>

#include <memory>
#include <string>

namespace platform {

namespace {

// With the transparent entry this makes 256, as many as a one-byte index can tell apart.
constexpr int kMostOpaqueColours = 255;

// Packed straight RGBA, each pixel's alpha made 0 or 255 (a transparent
// pixel all 0), and whether any pixel is transparent.
struct TwoLevelPixels {
  std::vector<std::uint8_t> rgba;
  bool anyTransparent = false;
};

// Floyd–Steinberg on the alpha alone: each pixel's rounding error goes to
// its right and lower neighbours, 7, 3, 5 and 1 sixteenths.
void ditherAlpha(std::vector<std::uint8_t>& rgba, int width, int height)
{
  // Pixel x has its error at x + 1, so the extra cell at either end takes what spills past the
  // first and last column without a bounds check.
  std::vector<int> errorsHere(static_cast<std::size_t>(width) + 2, 0);
  std::vector<int> errorsBelow(static_cast<std::size_t>(width) + 2, 0);
  for (int y = 0; y < height; ++y) {
    // After the swap this holds the finished row's errors, which must not be counted again.
    std::fill(errorsBelow.begin(), errorsBelow.end(), 0);
    for (int x = 0; x < width; ++x) {
      std::uint8_t& alpha = rgba[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 4 + 3];
      // Errors are kept in sixteenths of an alpha step. Two neighbours of alpha 100: the first
      // wants 1600, under 2048, so it becomes 0 and passes 700 to the right; the second wants 2300
      // and becomes 255, passing on a negative error.
      const int wanted = alpha * 16 + errorsHere[static_cast<std::size_t>(x) + 1];
      const int chosen = wanted >= 128 * 16 ? 255 : 0;
      const int error = wanted - chosen * 16;
      alpha = static_cast<std::uint8_t>(chosen);
      errorsHere[static_cast<std::size_t>(x) + 2] += error * 7 / 16;
      errorsBelow[static_cast<std::size_t>(x)] += error * 3 / 16;
      errorsBelow[static_cast<std::size_t>(x) + 1] += error * 5 / 16;
      errorsBelow[static_cast<std::size_t>(x) + 2] += error / 16;
    }
    std::swap(errorsHere, errorsBelow);
  }
}

TwoLevelPixels twoLevelPixels(const Bitmap& bitmap, bool ditherTransparency)
{
  const int width = bitmap.pixelsWide();
  const int height = bitmap.pixelsHigh();
  const int samples = bitmap.samplesPerPixel();
  TwoLevelPixels pixels;
  // Packed without row padding, as the quantizer and the index loops expect, whatever the bitmap's
  // own row length.
  pixels.rgba.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
  std::uint8_t* out = pixels.rgba.data();
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = bitmap.row(y);
    for (int x = 0; x < width; ++x, in += samples, out += 4) {
      out[0] = in[0];
      out[1] = in[1];
      out[2] = in[2];
      out[3] = bitmap.hasAlpha() ? in[3] : 255;
    }
  }
  if (!bitmap.hasAlpha())
    return pixels;
  if (ditherTransparency)
    ditherAlpha(pixels.rgba, width, height);
  for (std::size_t i = 0; i < pixels.rgba.size(); i += 4) {
    // After dithering the alpha is already 0 or 255 and this only sorts the pixels; without it 127
    // becomes transparent and 128 opaque. Clearing the colour as well makes all transparent pixels
    // one colour, so they need just one palette entry.
    if (pixels.rgba[i + 3] < 128) {
      pixels.rgba[i] = pixels.rgba[i + 1] = pixels.rgba[i + 2] = pixels.rgba[i + 3] = 0;
      pixels.anyTransparent = true;
    } else {
      pixels.rgba[i + 3] = 255;
    }
  }
  return pixels;
}

struct QuantizerDeleter {
  void operator()(liq_attr* attr) const { liq_attr_destroy(attr); }
  void operator()(liq_image* image) const { liq_image_destroy(image); }
  void operator()(liq_result* result) const { liq_result_destroy(result); }
};

// The palette and each pixel's index into it.
struct IndexedPixels {
  std::vector<GifColorType> palette;
  int transparentIndex = -1;
  std::vector<std::uint8_t> indexes;
};

Result<IndexedPixels> quantized(TwoLevelPixels& pixels, int width, int height)
{
  std::unique_ptr<liq_attr, QuantizerDeleter> attr(liq_attr_create());
  if (!attr)
    return Failure{"the colour quantizer could not start"};
  // The transparent pixels take one entry of their own, the last.
  liq_set_max_colors(attr.get(), kMostOpaqueColours + (pixels.anyTransparent ? 1 : 0));
  liq_set_last_index_transparent(attr.get(), 1);
  // The image refers to the RGBA buffer instead of copying it, so `pixels` must stay in place and
  // unchanged until the image is destroyed. The last 0 asks for the library's default gamma.
  std::unique_ptr<liq_image, QuantizerDeleter> image(
      liq_image_create_rgba(attr.get(), pixels.rgba.data(), width, height, 0));
  if (!image)
    return Failure{"the colour quantizer could not take the picture"};
  liq_result* rawResult = nullptr;
  if (liq_image_quantize(image.get(), attr.get(), &rawResult) != LIQ_OK || !rawResult)
    return Failure{"the picture's colours could not be reduced to a palette"};
  std::unique_ptr<liq_result, QuantizerDeleter> result(rawResult);
  // Takes effect in the remapping below, so it has to be set before it.
  liq_set_dithering_level(result.get(), 1.0f);

  IndexedPixels indexed;
  indexed.indexes.resize(pixels.rgba.size() / 4);
  if (liq_write_remapped_image(result.get(), image.get(), indexed.indexes.data(), indexed.indexes.size()) != LIQ_OK)
    return Failure{"the picture could not be mapped to its palette"};
  // Read after the remapping, because libimagequant settles the final palette during it.
  const liq_palette* palette = liq_get_palette(result.get());
  for (unsigned i = 0; i < palette->count; ++i) {
    const liq_color& colour = palette->entries[i];
    indexed.palette.push_back({colour.r, colour.g, colour.b});
    // GIF's table has no alpha, so the entry's place is noted here before that information is
    // lost.
    if (colour.a < 128 && indexed.transparentIndex < 0)
      indexed.transparentIndex = static_cast<int>(i);
  }
  if (pixels.anyTransparent) {
    if (indexed.transparentIndex < 0)
      return Failure{"the palette has no transparent entry"};
    // Transparent is exactly the pixels chosen so, whatever dithering did.
    for (std::size_t i = 0; i < indexed.indexes.size(); ++i)
      if (pixels.rgba[i * 4 + 3] == 0)
        indexed.indexes[i] = static_cast<std::uint8_t>(indexed.transparentIndex);
  } else {
    // Keeps writeIndexedGIF() from declaring a transparent colour for an opaque picture.
    indexed.transparentIndex = -1;
  }
  return indexed;
}

// giflib's write callback: returning `length` tells it that every byte was taken.
int appendGIFBytes(GifFileType* gif, const GifByteType* data, int length)
{
  auto* bytes = static_cast<std::vector<std::uint8_t>*>(gif->UserData);
  bytes->insert(bytes->end(), data, data + length);
  return length;
}

std::string gifErrorText(int error)
{
  const char* text = GifErrorString(error);
  return std::string("the GIF could not be written: ") + (text ? text : "error " + std::to_string(error));
}

Result<std::vector<std::uint8_t>> writeIndexedGIF(const IndexedPixels& indexed, int width, int height)
{
  std::vector<std::uint8_t> bytes;
  int error = 0;
  // giflib keeps the vector's address as UserData and writes to it until the file is closed.
  GifFileType* gif = EGifOpen(&bytes, appendGIFBytes, &error);
  if (!gif)
    return Failure{gifErrorText(error)};
  EGifSetGifVersion(gif, true);  // GIF89a, for the transparent index
  // A GIF colour table holds a power of two of entries: 5 colours give 3 bits and 8 entries, the
  // last three left black.
  const int bits = GifBitSize(static_cast<int>(indexed.palette.size()));
  ColorMapObject* map = GifMakeMapObject(1 << bits, nullptr);
  // Each later step runs only while this is true, so the first failure skips to the clean-up
  // below.
  bool written = map != nullptr;
  if (written) {
    std::fill(map->Colors, map->Colors + map->ColorCount, GifColorType{0, 0, 0});
    std::copy(indexed.palette.begin(), indexed.palette.end(), map->Colors);
    written = EGifPutScreenDesc(gif, width, height, bits, 0, map) == GIF_OK;
  }
  // The extension applies to the image that follows it, so it goes before the image descriptor.
  if (written && indexed.transparentIndex >= 0) {
    GraphicsControlBlock control{};
    control.TransparentColor = indexed.transparentIndex;
    GifByteType extension[4];
    const std::size_t length = EGifGCBToExtension(&control, extension);
    written = EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(length), extension) == GIF_OK;
  }
  written = written && EGifPutImageDesc(gif, 0, 0, width, height, false, nullptr) == GIF_OK;
  for (int y = 0; written && y < height; ++y) {
    // The cast is for EGifPutLine(), whose parameter is not const.
    auto* row = const_cast<GifPixelType*>(indexed.indexes.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(width));
    written = EGifPutLine(gif, row, width) == GIF_OK;
  }
  // Read before closing, which frees `gif` whether or not the writing succeeded.
  const int lastError = gif->Error;
  const bool closed = EGifCloseFile(gif, &error) == GIF_OK;
  // giflib made its own copy of the table for the screen, so this one is freed here on success and
  // failure alike.
  GifFreeMapObject(map);
  if (!written)
    return Failure{gifErrorText(lastError)};
  // Closing writes the end of the file, so a failure here leaves the bytes incomplete.
  if (!closed)
    return Failure{gifErrorText(error)};
  return bytes;
}

}  // namespace

Result<std::vector<std::uint8_t>> encodeGIF(const Bitmap& bitmap, bool ditherTransparency)
{
  // twoLevelPixels() reads one byte per sample and takes the first three as red, green and blue.
  if (bitmap.bitsPerSample() != 8 || bitmap.colorSpaceModel() != ColorSpaceModel::RGB)
    return Failure{"GIF export writes 8-bit RGB"};
  // GIF stores its widths and heights in 16 bits.
  if (bitmap.pixelsWide() > 65535 || bitmap.pixelsHigh() > 65535)
    return Failure{"a GIF is at most 65,535 pixels a side"};
  TwoLevelPixels pixels = twoLevelPixels(bitmap, ditherTransparency);
  Result<IndexedPixels> indexed = quantized(pixels, bitmap.pixelsWide(), bitmap.pixelsHigh());
  if (!indexed)
    return Failure{indexed.error()};
  return writeIndexedGIF(*indexed, bitmap.pixelsWide(), bitmap.pixelsHigh());
}

}  // namespace platform
