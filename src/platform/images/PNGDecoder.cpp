// PNG through libpng. libpng reports errors by longjmp: the function that
// calls setjmp keeps every C++ object outside its own frame, so the jump
// skips no destructor.

#include "platform/images/ImageDecoding.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace platform::imagedecoding {

namespace {

struct PNGInput {
  std::span<const std::uint8_t> data;
  std::size_t offset = 0;
  char error[200] = "";
};

void readPNGData(png_structp png, png_bytep out, png_size_t length)
{
  auto* input = static_cast<PNGInput*>(png_get_io_ptr(png));
  if (length > input->data.size() - input->offset)
    png_error(png, "the file ends early");
  std::memcpy(out, input->data.data() + input->offset, length);
  input->offset += length;
}

void onPNGError(png_structp png, png_const_charp message)
{
  auto* input = static_cast<PNGInput*>(png_get_error_ptr(png));
  std::snprintf(input->error, sizeof input->error, "%s", message ? message : "unknown error");
  png_longjmp(png, 1);
}

void onPNGWarning(png_structp, png_const_charp) {}

constexpr png_uint_32 kMaxPNGSide = static_cast<png_uint_32>(kMaxDecodedImagePixels);
constexpr png_uint_32 kMaxPNGChunksKept = 1000;
constexpr png_alloc_size_t kMaxPNGChunkBytes = 8'000'000;

// What the header says, once libpng's transformations are set up.
struct PNGLayout {
  png_uint_32 width = 0;
  png_uint_32 height = 0;
  int channels = 0;
  int bitDepth = 0;
  int passes = 1;
  std::vector<std::uint8_t> iccProfile;
  double dpiX = 0;
  double dpiY = 0;
};

// Reads the chunks up to the pixel data, and the size from the header.
// libpng takes no memory for rows yet.
[[gnu::noinline]] void readPNGInfo(png_structp png, png_infop info, PNGLayout& layout)
{
  png_read_info(png, info);
  layout.width = png_get_image_width(png, info);
  layout.height = png_get_image_height(png, info);
}

// Sets the output to 8 or 16 bits of grey, grey and alpha, RGB or RGBA;
// libpng allocates its row buffers here, so the size is checked first.
[[gnu::noinline]] void preparePNGOutput(png_structp png, png_infop info, PNGLayout& layout)
{
  png_set_expand(png);  // palette to RGB, small greys to 8 bits, tRNS to alpha
  if (png_get_bit_depth(png, info) == 16 && std::endian::native == std::endian::little)
    png_set_swap(png);
  layout.passes = png_set_interlace_handling(png);
  png_read_update_info(png, info);

  layout.channels = png_get_channels(png, info);
  layout.bitDepth = png_get_bit_depth(png, info);

  png_charp name = nullptr;
  int compression = 0;
  png_bytep profile = nullptr;
  png_uint_32 profileLength = 0;
  if (png_get_iCCP(png, info, &name, &compression, &profile, &profileLength) && profile)
    layout.iccProfile.assign(profile, profile + profileLength);

  png_uint_32 resX = 0, resY = 0;
  int unit = 0;
  if (png_get_pHYs(png, info, &resX, &resY, &unit) && unit == PNG_RESOLUTION_METER) {
    layout.dpiX = dpiFromDotsPerMetre(resX);
    layout.dpiY = dpiFromDotsPerMetre(resY);
  }
}

// The two stages below each catch libpng's jumps; the work they guard is in
// functions of their own, so that no C++ object lives in a frame a jump
// unwinds.
bool readPNGInfoGuarded(png_structp png, png_infop info, PNGLayout& layout)
{
  if (setjmp(png_jmpbuf(png)))
    return false;
  readPNGInfo(png, info, layout);
  return true;
}

bool preparePNGOutputGuarded(png_structp png, png_infop info, PNGLayout& layout)
{
  if (setjmp(png_jmpbuf(png)))
    return false;
  preparePNGOutput(png, info, layout);
  return true;
}

bool readPNGRowsGuarded(png_structp png, int passes, Bitmap& bitmap)
{
  if (setjmp(png_jmpbuf(png)))
    return false;
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < bitmap.pixelsHigh(); ++y)
      png_read_row(png, bitmap.mutableRow(y), nullptr);
  }
  png_read_end(png, nullptr);
  return true;
}

// The size from the header, before any memory is taken for the pixels: the
// pixel count, and whether the file is long enough to hold them at all.
std::string checkPNGSize(png_structp png, png_infop info, const PNGLayout& layout, std::size_t fileBytes)
{
  if (std::string reason = checkPixelSize(layout.width, layout.height); !reason.empty())
    return reason;
  const std::uint64_t bitsPerPixel =
      std::uint64_t{png_get_channels(png, info)} * static_cast<std::uint64_t>(png_get_bit_depth(png, info));
  const std::uint64_t packedBytes = (std::uint64_t{layout.width} * bitsPerPixel + 7) / 8 * layout.height;
  return checkDataSuffices(packedBytes, fileBytes, kMaxDeflateExpansion);
}

std::string checkPNGLayout(const PNGLayout& layout)
{
  const int colours = layout.channels - (layout.channels == 2 || layout.channels == 4 ? 1 : 0);
  if ((colours != 1 && colours != 3) || (layout.bitDepth != 8 && layout.bitDepth != 16))
    return "unsupported PNG layout";
  const auto bytesPerPixel = static_cast<std::uint64_t>(layout.channels * layout.bitDepth / 8);
  return checkDecodedBytes(layout.width, layout.height, bytesPerPixel);
}

}  // namespace

ImageDecodeResult decodePNG(std::span<const std::uint8_t> data)
{
  PNGInput input{data};
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &input, onPNGError, onPNGWarning);
  if (!png)
    return failure("cannot read PNG");
  png_infop info = png_create_info_struct(png);
  if (!info) {
    png_destroy_read_struct(&png, nullptr, nullptr);
    return failure("cannot read PNG");
  }
  png_set_read_fn(png, &input, readPNGData);
  // libpng's own limits: no side longer than our whole pixel count, and a
  // bounded number and size of the chunks it keeps for us (text, profile).
  png_set_user_limits(png, kMaxPNGSide, kMaxPNGSide);
  png_set_chunk_cache_max(png, kMaxPNGChunksKept);
  png_set_chunk_malloc_max(png, kMaxPNGChunkBytes);

  PNGLayout layout;
  std::string reason;
  if (!readPNGInfoGuarded(png, info, layout))
    reason = "broken PNG: " + std::string(input.error);
  if (reason.empty())
    reason = checkPNGSize(png, info, layout, data.size());
  if (reason.empty() && !preparePNGOutputGuarded(png, info, layout))
    reason = "broken PNG: " + std::string(input.error);
  if (reason.empty())
    reason = checkPNGLayout(layout);
  std::optional<Bitmap> bitmap;
  if (reason.empty()) {
    const bool alpha = layout.channels == 2 || layout.channels == 4;
    bitmap = Bitmap::create(static_cast<int>(layout.width), static_cast<int>(layout.height),
                            colorSpaceFor(layout.channels - (alpha ? 1 : 0), layout.iccProfile), alpha,
                            layout.bitDepth);
    if (!bitmap)
      reason = "not enough memory for the picture";
  }
  if (reason.empty() && !readPNGRowsGuarded(png, layout.passes, *bitmap))
    reason = "broken PNG: " + std::string(input.error);
  png_destroy_read_struct(&png, &info, nullptr);
  if (!reason.empty())
    return failure(reason);
  return success(std::move(*bitmap), layout.dpiX, layout.dpiY);
}

}  // namespace platform::imagedecoding
