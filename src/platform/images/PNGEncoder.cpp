// libpng reports errors by longjmp: the function that calls setjmp keeps
// every C++ object outside its own frame, so the jump skips no destructor.
#include "platform/images/PNGEncoder.h"

#include <png.h>

#include <cmath>
#include <csetjmp>
#include <cstdio>
#include <string>

namespace platform {

namespace {

// One sink serves both libpng hooks, as the error pointer from creation and the write pointer from
// png_set_write_fn. It belongs to encodePNG's frame, so the message survives both the jump and the
// destruction of the png struct.
struct PNGSink {
  std::vector<std::uint8_t>* bytes;
  char message[256];
};

// libpng requires that its error handler not return. The text is copied first, cut to 255
// characters, because the jump lands in writePNG's setjmp branch, which destroys the png struct.
[[noreturn]] void onPNGError(png_structp png, png_const_charp message)
{
  auto* sink = static_cast<PNGSink*>(png_get_error_ptr(png));
  std::snprintf(sink->message, sizeof sink->message, "%s", message);
  png_longjmp(png, 1);
}

void quietPNGWarning(png_structp, png_const_charp) {}

// Growing the vector can only fail by running out of memory, which ends the
// process as anywhere else.
void appendPNGBytes(png_structp png, png_bytep data, png_size_t length)
{
  auto* sink = static_cast<PNGSink*>(png_get_io_ptr(png));
  sink->bytes->insert(sink->bytes->end(), data, data + length);
}

// The bytes are already in the vector. A null flush hook would make libpng fall back to its own,
// which takes the write pointer for a FILE.
void flushNothing(png_structp) {}

struct PNGLayout {
  int colorType;
  std::uint32_t pixelsPerMetreX;
  std::uint32_t pixelsPerMetreY;
};

// The compression itself: no C++ object lives in this frame. Answers false
// with `sink.message` set.
bool writePNG(const Bitmap& bitmap, const PNGLayout& layout, const PNGEncodeOptions& options, PNGSink& sink)
{
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, onPNGError, quietPNGWarning);
  if (!png) {
    std::snprintf(sink.message, sizeof sink.message, "libpng could not start");
    return false;
  }
  png_infop info = png_create_info_struct(png);
  // An error in a later libpng call comes back here with a nonzero setjmp. Both pointers are set
  // before setjmp and left alone while writing, so they are still valid for the cleanup.
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info ? &info : nullptr);
    // After a jump onPNGError has already filled the message, so it must not be overwritten.
    if (!info)
      std::snprintf(sink.message, sizeof sink.message, "libpng could not start");
    return false;
  }
  png_set_write_fn(png, &sink, appendPNGBytes, flushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(bitmap.pixelsWide()), static_cast<png_uint_32>(bitmap.pixelsHigh()),
               8, layout.colorType, options.interlace ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_pHYs(png, info, layout.pixelsPerMetreX, layout.pixelsPerMetreY, PNG_RESOLUTION_METER);
  // The profile has to be set before png_write_info, which writes the chunks that precede the
  // pixels.
  if (!options.iccProfile.empty())
    png_set_iCCP(png, info, "ICC Profile", PNG_COMPRESSION_TYPE_BASE, options.iccProfile.data(),
                 static_cast<png_uint_32>(options.iccProfile.size()));
  png_write_info(png, info);
  // Seven passes for Adam7, otherwise one. Each pass is given all full rows, and libpng picks out
  // the pixels that belong to it.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass)
    for (int y = 0; y < bitmap.pixelsHigh(); ++y)
      png_write_row(png, bitmap.row(y));
  png_write_end(png, info);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::uint32_t pixelsPerMetre(double dotsPerInch)
{
  // An inch is 0.0254 m: 72 dpi gives 2834.6, rounded to 2835, and 300 dpi gives 11811.
  const double perMetre = std::round(dotsPerInch / 0.0254);
  // Zero, negative, NaN and huge values give 0; the upper bound keeps the cast within 32 bits.
  return perMetre > 0 && perMetre < 4e9 ? static_cast<std::uint32_t>(perMetre) : 0;
}

Result<std::vector<std::uint8_t>> encodePNG(const Bitmap& bitmap, const PNGEncodeOptions& options)
{
  // writePNG declares depth 8 and passes the rows as stored, so wider samples would be misread.
  if (bitmap.bitsPerSample() != 8)
    return Failure{"PNG export writes 8-bit samples"};
  int colorType = 0;
  switch (bitmap.colorSpaceModel()) {
  case ColorSpaceModel::Gray:
    colorType = bitmap.hasAlpha() ? PNG_COLOR_TYPE_GRAY_ALPHA : PNG_COLOR_TYPE_GRAY;
    break;
  case ColorSpaceModel::RGB:
    colorType = bitmap.hasAlpha() ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
    break;
  default:
    return Failure{"PNG holds grey or RGB"};
  }
  const Size points = bitmap.size();
  // 1000 pixels across 240 points is 1000 × 72 / 240 = 300 dpi; a side without a size in points
  // counts as 72 dpi.
  const PNGLayout layout{colorType,
                         pixelsPerMetre(points.width > 0 ? bitmap.pixelsWide() * 72 / points.width : 72),
                         pixelsPerMetre(points.height > 0 ? bitmap.pixelsHigh() * 72 / points.height : 72)};
  std::vector<std::uint8_t> bytes;
  PNGSink sink{&bytes, {}};
  if (!writePNG(bitmap, layout, options, sink))
    return Failure{std::string("the PNG could not be written: ") + sink.message};
  return bytes;
}

}  // namespace platform
