// libjpeg reports errors by longjmp: the function that calls setjmp keeps
// every C++ object outside its own frame, so the jump skips no destructor.
#include "platform/images/JPEGEncoder.h"

#include <cstdio>  // jpeglib.h needs FILE
#include <jpeglib.h>

#include <algorithm>
#include <cmath>
#include <csetjmp>
#include <cstdlib>
#include <string>

namespace platform {

namespace {

struct EncoderErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

[[noreturn]] void onEncoderError(j_common_ptr cinfo)
{
  auto* errors = reinterpret_cast<EncoderErrors*>(cinfo->err);
  (*cinfo->err->format_message)(cinfo, errors->message);
  std::longjmp(errors->jump, 1);
}

void quietMessage(j_common_ptr, int) {}

struct Layout {
  int components;
  J_COLOR_SPACE space;
  UINT16 dotsPerInchX;
  UINT16 dotsPerInchY;
};

// The whole dots per inch one side records, within JFIF's 16 bits.
UINT16 jfifDensity(int pixels, double points)
{
  const double dpi = points > 0 ? std::round(pixels * 72 / points) : 72;
  return static_cast<UINT16>(std::clamp(dpi, 1.0, 65535.0));
}

// The compression itself: no C++ object lives in this frame. Answers false
// with `errors.message` set, or true with the data in `*out` (malloc'ed).
bool compress(const Bitmap& bitmap, const Layout& layout, int quality, std::span<const std::uint8_t> iccProfile,
              EncoderErrors& errors, unsigned char** out, unsigned long* size)
{
  jpeg_compress_struct cinfo{};
  cinfo.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = onEncoderError;
  errors.manager.emit_message = quietMessage;
  if (setjmp(errors.jump)) {
    jpeg_destroy_compress(&cinfo);
    return false;
  }
  jpeg_create_compress(&cinfo);
  jpeg_mem_dest(&cinfo, out, size);
  cinfo.image_width = static_cast<JDIMENSION>(bitmap.pixelsWide());
  cinfo.image_height = static_cast<JDIMENSION>(bitmap.pixelsHigh());
  cinfo.input_components = layout.components;
  cinfo.in_color_space = layout.space;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, quality, TRUE);
  // libjpeg writes the JFIF marker, the only place a JPEG's resolution is
  // read from, for grey and RGB only. A CMYK file without it is placed by
  // every reader at 72 dpi, so it gets one too (beside the Adobe marker
  // that says how its inks are stored), as other writers do.
  cinfo.write_JFIF_header = TRUE;
  cinfo.density_unit = 1;  // dots per inch
  cinfo.X_density = layout.dotsPerInchX;
  cinfo.Y_density = layout.dotsPerInchY;
  jpeg_start_compress(&cinfo, TRUE);
  if (!iccProfile.empty())
    jpeg_write_icc_profile(&cinfo, iccProfile.data(), static_cast<unsigned int>(iccProfile.size()));
  while (cinfo.next_scanline < cinfo.image_height) {
    JSAMPROW row = const_cast<JSAMPROW>(bitmap.row(static_cast<int>(cinfo.next_scanline)));
    jpeg_write_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_compress(&cinfo);
  jpeg_destroy_compress(&cinfo);
  return true;
}

}  // namespace

int jpegQualityOfFactor(double factor)
{
  if (std::isnan(factor))
    return 100;
  return static_cast<int>(std::clamp(std::round(100 * factor), 1.0, 100.0));
}

Result<std::vector<std::uint8_t>> encodeJPEG(const Bitmap& bitmap, int quality, std::span<const std::uint8_t> iccProfile)
{
  if (bitmap.bitsPerSample() != 8 || bitmap.hasAlpha())
    return Failure{"JPEG holds 8-bit samples without alpha"};
  Layout layout{};
  switch (bitmap.colorSpaceModel()) {
  case ColorSpaceModel::Gray:
    layout = {1, JCS_GRAYSCALE, 0, 0};
    break;
  case ColorSpaceModel::RGB:
    layout = {3, JCS_RGB, 0, 0};
    break;
  case ColorSpaceModel::CMYK:
    layout = {4, JCS_CMYK, 0, 0};
    break;
  default:
    return Failure{"JPEG holds grey, RGB or CMYK"};
  }
  if (bitmap.samplesPerPixel() != layout.components)
    return Failure{"the bitmap's samples do not match its colour space"};
  if (iccProfile.size() > 16'000'000)
    return Failure{"the ICC profile is too large for a JPEG"};
  layout.dotsPerInchX = jfifDensity(bitmap.pixelsWide(), bitmap.size().width);
  layout.dotsPerInchY = jfifDensity(bitmap.pixelsHigh(), bitmap.size().height);
  EncoderErrors errors{};
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool written = compress(bitmap, layout, std::clamp(quality, 1, 100), iccProfile, errors, &buffer, &size);
  std::vector<std::uint8_t> data;
  if (written && buffer)
    data.assign(buffer, buffer + size);
  std::free(buffer);
  if (!written)
    return Failure{std::string("the JPEG could not be written: ") + errors.message};
  return data;
}

}  // namespace platform
