/*
 * Encodes a bitmap as a TIFF held in memory. The encoder turns away unsupported formats, opens
 * libtiff over callbacks that treat a growing vector as a seekable file, sets the tags, then
 * writes the strips in order and the directory after them. The callbacks and the error handler
 * share one TIFFOutput, which has to outlive the TIFF handle. Tags come before the first strip
 * because libtiff fixes the layout and the codec at that point.
 */
#include "platform/images/TIFFEncoder.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>

namespace platform {

namespace {

// Rows of about this many bytes go into one strip: readers hold a strip at
// a time.
constexpr std::size_t kStripBytes = 64 * 1024;

// The file as libtiff writes it: it seeks back to patch offsets and reads
// its own directory again.
struct TIFFOutput {
  std::vector<std::uint8_t> bytes;
  // May lie past the end after a seek; the next write then grows the vector and the gap is filled
  // with zeros.
  toff_t offset = 0;
  std::string error;
};

tmsize_t readOutput(thandle_t handle, void* buffer, tmsize_t size)
{
  auto* out = static_cast<TIFFOutput*>(handle);
  // Testing the offset first keeps the subtraction below from wrapping. With 10 bytes held and the
  // offset at 8, a request for 4 yields 2.
  if (size <= 0 || out->offset >= out->bytes.size())
    return 0;
  const auto n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), out->bytes.size() - out->offset);
  std::memcpy(buffer, out->bytes.data() + out->offset, n);
  out->offset += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t writeOutput(thandle_t handle, void* buffer, tmsize_t size)
{
  auto* out = static_cast<TIFFOutput*>(handle);
  if (size < 0)
    return -1;
  const auto n = static_cast<std::size_t>(size);
  // Grows only when the write passes the end, so patching an earlier offset leaves the later bytes
  // alone. With 100 bytes held, 8 bytes at 98 make it 106, while 4 bytes at 4 keep it at 100.
  if (out->offset + n > out->bytes.size())
    out->bytes.resize(out->offset + n);
  std::memcpy(out->bytes.data() + out->offset, buffer, n);
  out->offset += n;
  return size;
}

toff_t seekOutput(thandle_t handle, toff_t offset, int whence)
{
  auto* out = static_cast<TIFFOutput*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR)
    base = out->offset;
  else if (whence == SEEK_END)
    base = out->bytes.size();
  // toff_t is unsigned, so a sum past its maximum would wrap round to a small position. Such a
  // seek fails and leaves the offset where it was.
  if (offset > std::numeric_limits<toff_t>::max() - base)
    return static_cast<toff_t>(-1);
  out->offset = base + offset;
  return out->offset;
}

int closeOutput(thandle_t)
{
  return 0;
}
toff_t sizeOfOutput(thandle_t handle)
{
  return static_cast<TIFFOutput*>(handle)->bytes.size();
}
int mapOutput(thandle_t, void**, toff_t*)
{
  // Zero tells libtiff that the output cannot be mapped, so reads go through readOutput.
  return 0;
}
void unmapOutput(thandle_t, void*, toff_t) {}

// libtiff's default handlers print to standard error; the first error is kept.
int onError(TIFF*, void* userData, const char*, const char* format, va_list arguments)
{
  auto* out = static_cast<TIFFOutput*>(userData);
  if (out->error.empty()) {
    char text[300];
    std::vsnprintf(text, sizeof text, format, arguments);
    out->error = text;
  }
  // Nonzero marks the message as handled, which keeps libtiff from passing it on to the global
  // handler.
  return 1;
}

int onWarning(TIFF*, void*, const char*, const char*, va_list)
{
  return 1;
}

std::uint16_t photometricOf(ColorSpaceModel model)
{
  switch (model) {
  case ColorSpaceModel::Gray:
    return PHOTOMETRIC_MINISBLACK;
  case ColorSpaceModel::RGB:
    return PHOTOMETRIC_RGB;
  case ColorSpaceModel::CMYK:
    return PHOTOMETRIC_SEPARATED;
  default:
    // Zero is libtiff's min-is-white value, which no supported model maps to, so the caller can
    // take it as unsupported.
    return 0;
  }
}

void setFields(TIFF* tiff, const Bitmap& bitmap, std::uint16_t photometric, std::uint32_t rowsPerStrip)
{
  // TIFFSetField is variadic and converts nothing to the tag's type, so the casts here must match
  // what libtiff reads for each tag.
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(bitmap.pixelsWide()));
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(bitmap.pixelsHigh()));
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(bitmap.samplesPerPixel()));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, std::uint16_t{8});
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  // Must follow the compression tag: libtiff knows the predictor field only once the LZW codec is
  // chosen. It stores differences from the pixel to the left, so grey 100, 102, 103 becomes 100,
  // 2, 1.
  TIFFSetField(tiff, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rowsPerStrip);
  if (bitmap.hasAlpha()) {
    const std::uint16_t kinds[] = {EXTRASAMPLE_UNASSALPHA};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, kinds);
  }
  if (photometric == PHOTOMETRIC_SEPARATED)
    TIFFSetField(tiff, TIFFTAG_INKSET, INKSET_CMYK);
  const Size size = bitmap.size();
  // A point is 1/72 inch, so 300 pixels across 144 points give 150 per inch. An empty size would
  // divide by zero, and the resolution is left out instead.
  if (size.width > 0 && size.height > 0) {
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, static_cast<float>(bitmap.pixelsWide() * 72.0 / size.width));
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, static_cast<float>(bitmap.pixelsHigh() * 72.0 / size.height));
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  const std::span<const std::uint8_t> profile = bitmap.profileData();
  if (!profile.empty())
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(profile.size()), profile.data());
}

}  // namespace

Result<std::vector<std::uint8_t>> encodeTIFF(const Bitmap& bitmap)
{
  const std::uint16_t photometric = photometricOf(bitmap.colorSpaceModel());
  if (bitmap.bitsPerSample() != 8 || photometric == 0)
    return Failure{"only 8-bit grey, RGB and CMYK bitmaps are written as TIFF"};

  TIFFOutput out;
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  TIFFOpenOptionsSetErrorHandlerExtR(options, onError, &out);
  TIFFOpenOptionsSetWarningHandlerExtR(options, onWarning, &out);
  TIFF* tiff = TIFFClientOpenExt("clipboard", "w", &out, readOutput, writeOutput, seekOutput, closeOutput, sizeOfOutput,
                                 mapOutput, unmapOutput, options);
  // The open call has copied the handlers, so the options can go whether or not it succeeded.
  TIFFOpenOptionsFree(options);
  if (!tiff)
    return Failure{"cannot write a TIFF: " + out.error};

  const std::size_t rowBytes = static_cast<std::size_t>(bitmap.pixelsWide()) * bitmap.samplesPerPixel();
  // At 3000 bytes a row this gives 21 rows, or 63000 bytes. A row longer than kStripBytes still
  // gets a strip of its own.
  const auto rowsPerStrip = static_cast<std::uint32_t>(std::max<std::size_t>(1, kStripBytes / rowBytes));
  setFields(tiff, bitmap, photometric, rowsPerStrip);
  // Rows are copied out: libtiff's predictor and encoder work in place.
  std::vector<std::uint8_t> strip;
  bool written = true;
  const auto height = static_cast<std::uint32_t>(bitmap.pixelsHigh());
  // The last strip takes what remains: 50 rows at 21 a strip go out as 21, 21 and 8. A failed
  // strip ends the loop.
  for (std::uint32_t first = 0, index = 0; first < height && written; first += rowsPerStrip, ++index) {
    const std::uint32_t rows = std::min(rowsPerStrip, height - first);
    strip.resize(rowBytes * rows);
    for (std::uint32_t r = 0; r < rows; ++r)
      std::memcpy(strip.data() + rowBytes * r, bitmap.row(static_cast<int>(first + r)), rowBytes);
    written = TIFFWriteEncodedStrip(tiff, index, strip.data(), static_cast<tmsize_t>(strip.size())) >= 0;
  }
  // Written explicitly because TIFFClose returns no result; skipped when a strip has failed.
  written = written && TIFFWriteDirectory(tiff);
  // Closing can still write through the callbacks, so it comes before the bytes are moved out.
  TIFFClose(tiff);
  if (!written)
    return Failure{"cannot write a TIFF: " + out.error};
  return std::move(out.bytes);
}

}  // namespace platform
