// TIFF through libtiff, read from memory with error handlers of our own (the
// default ones print to standard error). Grey, RGB and CMYK pictures of 8 or
// 16 bits, with or without alpha, in strips or tiles, interleaved or in
// planes, are read sample for sample; every other kind (palette, bilevel,
// YCbCr, Lab...) goes through libtiff's RGBA reader and becomes 8-bit RGB.

#include "platform/images/ImageDecoding.h"

#include <tiffio.h>

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <vector>

namespace platform::imagedecoding {

namespace {

// Past this, one allocation libtiff makes for itself (a strip, a tag array)
// is refused; real files stay far below.
constexpr tmsize_t kMaxTIFFAllocation = tmsize_t{1} << 30;

// Files with more samples to a pixel (colour, alpha and other channels) are
// not read: nothing we make or place has more than a few.
constexpr std::uint16_t kMaxTIFFSamplesPerPixel = 16;
// The largest picture's samples as they are read: every sample of the
// largest number of pixels at 16 bits in RGBA.
constexpr std::uint64_t kMaxTIFFSampleBytes = kMaxDecodedImagePixels * 8;
// Tiles larger than the picture are allowed up to this many bytes.
constexpr std::uint64_t kMaxSpareTileBytes = std::uint64_t{1} << 24;

struct TIFFInput {
  std::span<const std::uint8_t> data;
  toff_t offset = 0;
  std::string error;
};

tmsize_t readTIFF(thandle_t handle, void* buffer, tmsize_t size)
{
  auto* input = static_cast<TIFFInput*>(handle);
  if (size < 0 || input->offset >= input->data.size())
    return 0;
  const auto n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), input->data.size() - input->offset);
  std::memcpy(buffer, input->data.data() + input->offset, n);
  input->offset += n;
  return static_cast<tmsize_t>(n);
}

tmsize_t writeTIFF(thandle_t, void*, tmsize_t) { return 0; }

toff_t seekTIFF(thandle_t handle, toff_t offset, int whence)
{
  auto* input = static_cast<TIFFInput*>(handle);
  toff_t base = 0;
  if (whence == SEEK_CUR)
    base = input->offset;
  else if (whence == SEEK_END)
    base = input->data.size();
  if (offset > std::numeric_limits<toff_t>::max() - base)
    return static_cast<toff_t>(-1);
  input->offset = base + offset;
  return input->offset;
}

int closeTIFF(thandle_t) { return 0; }
toff_t sizeOfTIFF(thandle_t handle) { return static_cast<TIFFInput*>(handle)->data.size(); }
int mapTIFF(thandle_t, void**, toff_t*) { return 0; }
void unmapTIFF(thandle_t, void*, toff_t) {}

int onTIFFError(TIFF*, void* userData, const char* module, const char* format, va_list arguments)
{
  auto* input = static_cast<TIFFInput*>(userData);
  if (input->error.empty()) {
    char text[300];
    std::vsnprintf(text, sizeof text, format, arguments);
    input->error = module ? std::string(module) + ": " + text : std::string(text);
  }
  return 1;  // handled: libtiff's global handler stays quiet
}

int onTIFFWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

struct TIFFCloser {
  void operator()(TIFF* tiff) const { TIFFClose(tiff); }
};
using TIFFHandle = std::unique_ptr<TIFF, TIFFCloser>;

TIFFHandle openTIFF(TIFFInput& input)
{
  TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
  if (!options)
    return nullptr;
  TIFFOpenOptionsSetMaxSingleMemAlloc(options, kMaxTIFFAllocation);
  TIFFOpenOptionsSetErrorHandlerExtR(options, onTIFFError, &input);
  TIFFOpenOptionsSetWarningHandlerExtR(options, onTIFFWarning, &input);
  TIFF* tiff = TIFFClientOpenExt("image", "rm", &input, readTIFF, writeTIFF, seekTIFF, closeTIFF, sizeOfTIFF,
                                 mapTIFF, unmapTIFF, options);
  TIFFOpenOptionsFree(options);
  return TIFFHandle(tiff);
}

struct TIFFLayout {
  std::uint32_t width = 0;
  std::uint32_t height = 0;
  std::uint16_t samplesPerPixel = 1;
  std::uint16_t bitsPerSample = 1;
  std::uint16_t compression = COMPRESSION_NONE;
  std::uint16_t photometric = PHOTOMETRIC_MINISBLACK;
  std::uint16_t planar = PLANARCONFIG_CONTIG;
  std::uint16_t sampleFormat = SAMPLEFORMAT_UINT;
  std::uint16_t inkSet = INKSET_CMYK;
  int colourSamples = 0;
  int alphaSample = -1;  // index of the alpha sample, -1 for none
  bool associatedAlpha = false;
  std::vector<std::uint8_t> iccProfile;
  double dpiX = 0;
  double dpiY = 0;
};

TIFFLayout readLayout(TIFF* tiff)
{
  TIFFLayout l;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &l.width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &l.height);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLESPERPIXEL, &l.samplesPerPixel);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_BITSPERSAMPLE, &l.bitsPerSample);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_PLANARCONFIG, &l.planar);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_INKSET, &l.inkSet);
  TIFFGetFieldDefaulted(tiff, TIFFTAG_COMPRESSION, &l.compression);
  if (!TIFFGetField(tiff, TIFFTAG_PHOTOMETRIC, &l.photometric))
    l.photometric = l.samplesPerPixel >= 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK;

  std::uint16_t extraCount = 0;
  std::uint16_t* extraKinds = nullptr;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_EXTRASAMPLES, &extraCount, &extraKinds);
  l.colourSamples = l.samplesPerPixel - std::min<int>(extraCount, l.samplesPerPixel);
  if (extraCount > 0 && extraKinds &&
      (extraKinds[0] == EXTRASAMPLE_ASSOCALPHA || extraKinds[0] == EXTRASAMPLE_UNASSALPHA)) {
    l.alphaSample = l.colourSamples;
    l.associatedAlpha = extraKinds[0] == EXTRASAMPLE_ASSOCALPHA;
  }

  std::uint32_t profileLength = 0;
  void* profile = nullptr;
  if (TIFFGetField(tiff, TIFFTAG_ICCPROFILE, &profileLength, &profile) && profile)
    l.iccProfile.assign(static_cast<const std::uint8_t*>(profile),
                        static_cast<const std::uint8_t*>(profile) + profileLength);

  float resX = 0, resY = 0;
  std::uint16_t unit = RESUNIT_INCH;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_RESOLUTIONUNIT, &unit);
  if (TIFFGetField(tiff, TIFFTAG_XRESOLUTION, &resX) && TIFFGetField(tiff, TIFFTAG_YRESOLUTION, &resY)) {
    if (unit == RESUNIT_INCH) {
      l.dpiX = resX;
      l.dpiY = resY;
    } else if (unit == RESUNIT_CENTIMETER) {
      l.dpiX = dpiFromDotsPerMetre(resX * 100.0);
      l.dpiY = dpiFromDotsPerMetre(resY * 100.0);
    }
  }
  return l;
}

// Whether the samples can be taken as they are.
bool isDirectLayout(const TIFFLayout& l)
{
  if ((l.bitsPerSample != 8 && l.bitsPerSample != 16) || l.sampleFormat != SAMPLEFORMAT_UINT)
    return false;
  switch (l.photometric) {
  case PHOTOMETRIC_MINISBLACK:
  case PHOTOMETRIC_MINISWHITE:
    return l.colourSamples == 1;
  case PHOTOMETRIC_RGB:
    return l.colourSamples == 3;
  case PHOTOMETRIC_SEPARATED:
    return l.colourSamples == 4 && l.inkSet == INKSET_CMYK;
  default:
    return false;
  }
}

// The bytes every sample of the picture takes as stored, unpacked.
std::uint64_t storedSampleBytes(const TIFFLayout& l)
{
  const std::uint64_t rowBits = std::uint64_t{l.width} * l.samplesPerPixel * l.bitsPerSample;
  return (rowBits + 7) / 8 * l.height;
}

// The most bytes of samples one byte of stored data can give with the
// compression; no bound is known for the others (JPEG, fax).
std::uint64_t maxExpansion(const TIFFLayout& l)
{
  std::uint64_t ratio = 0;
  switch (l.compression) {
  case COMPRESSION_NONE:
    ratio = 1;
    break;
  case COMPRESSION_PACKBITS:
    ratio = 64;
    break;
  case COMPRESSION_LZW:
    ratio = maxLZWExpansion(9);
    break;
  case COMPRESSION_ADOBE_DEFLATE:
  case COMPRESSION_DEFLATE:
    ratio = kMaxDeflateExpansion;
    break;
  default:
    return std::numeric_limits<std::uint64_t>::max();
  }
  // YCbCr may store its two colour samples once for up to 16 pixels: a
  // third of the samples at the least.
  return l.photometric == PHOTOMETRIC_YCBCR ? ratio * 3 : ratio;
}

// Every sample, bit and plane counts: the memory the samples take is
// checked before any is taken, and layouts we cannot read are refused.
std::string checkTIFFSamples(const TIFFLayout& l, std::size_t fileBytes)
{
  if (l.samplesPerPixel == 0)
    return "broken TIFF: no samples";
  if (l.samplesPerPixel > kMaxTIFFSamplesPerPixel)
    return "unsupported TIFF: " + std::to_string(l.samplesPerPixel) + " samples per pixel";
  if (l.bitsPerSample == 0 || l.bitsPerSample > 64)
    return "unsupported TIFF: " + std::to_string(l.bitsPerSample) + " bits per sample";
  if (storedSampleBytes(l) > kMaxTIFFSampleBytes)
    return "the picture is too large (" + std::to_string(l.width) + " × " + std::to_string(l.height) + " pixels of " +
           std::to_string(l.samplesPerPixel) + " samples)";
  return checkDataSuffices(storedSampleBytes(l), fileBytes, maxExpansion(l));
}

// A buffer of `count` bytes left unfilled, for data that is read into it
// before it is used: memory is touched only as the data gives samples.
std::unique_ptr<std::uint8_t[]> unfilledBytes(std::uint64_t count)
{
  return std::unique_ptr<std::uint8_t[]>(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(count)]);
}

template <class T>
bool allocate(std::vector<T>& buffer, std::uint64_t count)
{
  try {
    buffer.assign(static_cast<std::size_t>(count), T{});
  } catch (const std::bad_alloc&) {
    return false;
  }
  return true;
}

// All samples of the picture, interleaved: rows of width × samplesPerPixel
// samples, the top row first. Strips and tiles, interleaved or in planes.
class SampleReader {
public:
  SampleReader(TIFF* tiff, const TIFFLayout& l)
      : tiff_(tiff), l_(l), sampleBytes_(l.bitsPerSample / 8u), pixelBytes_(sampleBytes_ * l.samplesPerPixel),
        separate_(l.planar == PLANARCONFIG_SEPARATE && l.samplesPerPixel > 1)
  {
  }

  // Every byte of `out` is written before true is answered, so it is taken
  // unfilled: memory is touched only as the data gives samples.
  bool read(std::unique_ptr<std::uint8_t[]>& out)
  {
    out = unfilledBytes(std::uint64_t{l_.width} * l_.height * pixelBytes_);
    if (!out)
      return false;
    out_ = out.get();
    return TIFFIsTiled(tiff_) ? readTiles() : readStrips();
  }

private:
  // Copies a block of `columns` × `rows` pixels at (x0, y0) whose rows lie
  // `rowBytes` apart in `block`: all samples, or those of one plane.
  void put(std::uint32_t x0, std::uint32_t y0, std::uint32_t columns, std::uint32_t rows, const std::uint8_t* block,
           std::size_t rowBytes, int plane)
  {
    for (std::uint32_t r = 0; r < rows; ++r) {
      const std::uint8_t* in = block + r * rowBytes;
      std::uint8_t* out = out_ + ((std::size_t{y0} + r) * l_.width + x0) * pixelBytes_;
      if (!separate_) {
        std::memcpy(out, in, columns * pixelBytes_);
        continue;
      }
      out += static_cast<std::size_t>(plane) * sampleBytes_;
      for (std::uint32_t c = 0; c < columns; ++c, in += sampleBytes_, out += pixelBytes_)
        std::memcpy(out, in, sampleBytes_);
    }
  }

  std::size_t blockPixelBytes() const { return separate_ ? sampleBytes_ : pixelBytes_; }
  int planes() const { return separate_ ? l_.samplesPerPixel : 1; }

  bool readStrips()
  {
    std::uint32_t rowsPerStrip = l_.height;
    TIFFGetFieldDefaulted(tiff_, TIFFTAG_ROWSPERSTRIP, &rowsPerStrip);
    rowsPerStrip = std::clamp<std::uint32_t>(rowsPerStrip, 1, l_.height);
    const std::uint32_t stripsPerPlane = (l_.height + rowsPerStrip - 1) / rowsPerStrip;
    if (TIFFNumberOfStrips(tiff_) < std::uint64_t{stripsPerPlane} * planes())
      return false;
    const std::size_t rowBytes = l_.width * blockPixelBytes();
    const std::unique_ptr<std::uint8_t[]> strip = unfilledBytes(std::uint64_t{rowsPerStrip} * rowBytes);
    if (!strip)
      return false;
    for (int plane = 0; plane < planes(); ++plane) {
      for (std::uint32_t s = 0; s < stripsPerPlane; ++s) {
        const std::uint32_t y0 = s * rowsPerStrip;
        const std::uint32_t rows = std::min(rowsPerStrip, l_.height - y0);
        const auto wanted = static_cast<tmsize_t>(rows * rowBytes);
        const uint32_t index = static_cast<std::uint32_t>(plane) * stripsPerPlane + s;
        if (TIFFReadEncodedStrip(tiff_, index, strip.get(), wanted) < wanted)
          return false;
        put(0, y0, l_.width, rows, strip.get(), rowBytes, plane);
      }
    }
    return true;
  }

  bool readTiles()
  {
    std::uint32_t tileWidth = 0, tileHeight = 0;
    if (!TIFFGetField(tiff_, TIFFTAG_TILEWIDTH, &tileWidth) || !TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &tileHeight) ||
        !checkPixelSize(tileWidth, tileHeight).empty())
      return false;
    const std::uint64_t tileBytes = std::uint64_t{tileWidth} * tileHeight * blockPixelBytes();
    if (tileBytes > std::max<std::uint64_t>(std::uint64_t{l_.width} * l_.height * pixelBytes_, kMaxSpareTileBytes))
      return false;
    const std::size_t rowBytes = tileWidth * blockPixelBytes();
    const std::unique_ptr<std::uint8_t[]> tile = unfilledBytes(tileBytes);
    if (!tile)
      return false;
    for (int plane = 0; plane < planes(); ++plane) {
      for (std::uint32_t y = 0; y < l_.height; y += tileHeight) {
        for (std::uint32_t x = 0; x < l_.width; x += tileWidth) {
          const auto wanted = static_cast<tmsize_t>(tileBytes);
          if (TIFFReadEncodedTile(tiff_, TIFFComputeTile(tiff_, x, y, 0, static_cast<std::uint16_t>(plane)),
                                  tile.get(), wanted) < wanted)
            return false;
          put(x, y, std::min(tileWidth, l_.width - x), std::min(tileHeight, l_.height - y), tile.get(), rowBytes,
              plane);
        }
      }
    }
    return true;
  }

  TIFF* tiff_;
  const TIFFLayout& l_;
  std::size_t sampleBytes_;
  std::size_t pixelBytes_;
  bool separate_;
  std::uint8_t* out_ = nullptr;
};

// Straight alpha from premultiplied samples.
template <class T>
T unpremultiply(T value, T alpha, unsigned maximum)
{
  if (alpha == 0)
    return 0;
  const unsigned v = (static_cast<unsigned>(value) * maximum + alpha / 2u) / alpha;
  return static_cast<T>(std::min(v, maximum));
}

// The bitmap's samples from the file's: the colour samples, inverted for
// white-is-zero grey, then the alpha (made straight) when there is one;
// other extra samples are dropped.
template <class T>
void copySamples(const std::uint8_t* samples, const TIFFLayout& l, Bitmap& bitmap)
{
  const unsigned maximum = (1u << (8 * sizeof(T))) - 1;
  const bool invert = l.photometric == PHOTOMETRIC_MINISWHITE;
  const bool alpha = l.alphaSample >= 0;
  const auto* in = reinterpret_cast<const T*>(samples);
  for (std::uint32_t y = 0; y < l.height; ++y) {
    auto* out = reinterpret_cast<T*>(bitmap.mutableRow(static_cast<int>(y)));
    for (std::uint32_t x = 0; x < l.width; ++x, in += l.samplesPerPixel) {
      const T a = alpha ? in[l.alphaSample] : T(maximum);
      for (int c = 0; c < l.colourSamples; ++c) {
        T v = in[c];
        if (alpha && l.associatedAlpha)
          v = unpremultiply<T>(v, a, maximum);
        *out++ = invert ? static_cast<T>(maximum - v) : v;
      }
      if (alpha)
        *out++ = a;
    }
  }
}

ImageDecodeResult readDirect(TIFF* tiff, const TIFFLayout& l, const std::string* error)
{
  std::unique_ptr<std::uint8_t[]> samples;
  if (!SampleReader(tiff, l).read(samples))
    return failure("broken TIFF: " + (error->empty() ? std::string("cannot read the image data") : *error));
  const bool alpha = l.alphaSample >= 0;
  auto bitmap = Bitmap::create(static_cast<int>(l.width), static_cast<int>(l.height),
                               colorSpaceFor(l.colourSamples, l.iccProfile), alpha, l.bitsPerSample);
  if (!bitmap)
    return failure("not enough memory for the picture");
  if (l.bitsPerSample == 16)
    copySamples<std::uint16_t>(samples.get(), l, *bitmap);
  else
    copySamples<std::uint8_t>(samples.get(), l, *bitmap);
  return success(std::move(*bitmap), l.dpiX, l.dpiY);
}

ImageDecodeResult readThroughRGBA(TIFF* tiff, const TIFFLayout& l, const std::string* error)
{
  char message[1024] = "";
  if (!TIFFRGBAImageOK(tiff, message))
    return failure(std::string("unsupported TIFF: ") + message);
  std::vector<std::uint32_t> raster;
  if (!allocate(raster, std::uint64_t{l.width} * l.height))
    return failure("not enough memory for the picture");
  if (!TIFFReadRGBAImageOriented(tiff, l.width, l.height, raster.data(), ORIENTATION_TOPLEFT, 0))
    return failure("broken TIFF: " + (error->empty() ? std::string("cannot read the image data") : *error));

  // The reader's pixels are premultiplied, R in the low byte.
  const bool alpha = l.alphaSample >= 0;
  auto bitmap =
      Bitmap::create(static_cast<int>(l.width), static_cast<int>(l.height), colorSpaceFor(3, l.iccProfile), alpha);
  if (!bitmap)
    return failure("not enough memory for the picture");
  const std::uint32_t* in = raster.data();
  for (std::uint32_t y = 0; y < l.height; ++y) {
    std::uint8_t* out = bitmap->mutableRow(static_cast<int>(y));
    for (std::uint32_t x = 0; x < l.width; ++x, ++in) {
      const auto a = static_cast<std::uint8_t>(TIFFGetA(*in));
      for (std::uint32_t v : {TIFFGetR(*in), TIFFGetG(*in), TIFFGetB(*in)})
        *out++ = alpha ? unpremultiply<std::uint8_t>(static_cast<std::uint8_t>(v), a, 255)
                       : static_cast<std::uint8_t>(v);
      if (alpha)
        *out++ = a;
    }
  }
  return success(std::move(*bitmap), l.dpiX, l.dpiY);
}

}  // namespace

ImageDecodeResult decodeTIFF(std::span<const std::uint8_t> data)
{
  TIFFInput input{data, 0, {}};
  TIFFHandle tiff = openTIFF(input);
  if (!tiff)
    return failure("broken TIFF: " + (input.error.empty() ? std::string("cannot open") : input.error));
  const TIFFLayout layout = readLayout(tiff.get());
  if (std::string reason = checkPixelSize(layout.width, layout.height); !reason.empty())
    return failure(reason);
  // Samples as stored, or 8-bit RGBA through the library's reader.
  const std::uint64_t bytesPerPixel =
      isDirectLayout(layout) ? std::uint64_t{layout.samplesPerPixel} * (layout.bitsPerSample == 16 ? 2 : 1) : 4;
  if (std::string reason = checkDecodedBytes(layout.width, layout.height, bytesPerPixel); !reason.empty())
    return failure(reason);
  if (std::string reason = checkTIFFSamples(layout, data.size()); !reason.empty())
    return failure(reason);
  if (isDirectLayout(layout))
    return readDirect(tiff.get(), layout, &input.error);
  return readThroughRGBA(tiff.get(), layout, &input.error);
}

}  // namespace platform::imagedecoding
