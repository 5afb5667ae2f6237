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
#include <initializer_list>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <string>
#include <utility>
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
  std::uint16_t extraSamples = 0;  // as libtiff took them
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
  l.extraSamples = extraCount;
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

// The value count of each of `tags` as stored in the first directory, for
// those it holds; read from the bytes, since libtiff keeps no trace of a
// tag it ignored. A directory that lies outside the data gives nothing:
// libtiff could not have opened such a file.
std::vector<std::pair<std::uint16_t, std::uint64_t>> storedTagCounts(std::span<const std::uint8_t> data,
                                                                     std::initializer_list<std::uint16_t> tags)
{
  std::vector<std::pair<std::uint16_t, std::uint64_t>> found;
  if (data.size() < 8)
    return found;
  const bool bigEndian = data[0] == 'M';
  const auto number = [&](std::uint64_t at, unsigned bytes) -> std::optional<std::uint64_t> {
    if (at > data.size() || bytes > data.size() - at)
      return std::nullopt;
    std::uint64_t value = 0;
    for (unsigned i = 0; i < bytes; ++i) {
      const std::uint64_t byte = data[at + (bigEndian ? i : bytes - 1 - i)];
      value = value << 8 | byte;
    }
    return value;
  };
  // Classic TIFF: 2-byte entry count, 12-byte entries with a 4-byte count;
  // BigTIFF (43): 8-byte entry count, 20-byte entries with an 8-byte count.
  const bool big = number(2, 2) == 43u;
  const std::optional<std::uint64_t> directory = big ? number(8, 8) : number(4, 4);
  const unsigned countBytes = big ? 8 : 4;
  const unsigned entryBytes = big ? 20 : 12;
  const std::optional<std::uint64_t> entries = directory ? number(*directory, big ? 8 : 2) : std::nullopt;
  if (!entries)
    return found;
  const std::uint64_t first = *directory + (big ? 8 : 2);
  for (std::uint64_t i = 0; i < *entries; ++i) {
    const std::optional<std::uint64_t> tag = number(first + i * entryBytes, 2);
    const std::optional<std::uint64_t> count = number(first + i * entryBytes + 4, countBytes);
    if (!tag || !count)
      break;
    if (std::find(tags.begin(), tags.end(), *tag) != tags.end())
      found.emplace_back(static_cast<std::uint16_t>(*tag), *count);
  }
  return found;
}

// The tags that say what the samples mean, as libtiff took them. A
// Photometric tag of another count than one is ignored and its default
// taken; ExtraSamples of no value leaves libtiff to call the extra samples
// unspecified. Either way the picture decodes, but not to the colours or
// the transparency it was made with: what was guessed, in words, or empty.
std::string colourTagsGuess(std::span<const std::uint8_t> data, std::uint16_t extraSamplesTaken)
{
  std::string guess;
  const auto add = [&guess](const std::string& what) { guess += (guess.empty() ? "" : "; ") + what; };
  for (const auto& [tag, count] : storedTagCounts(data, {TIFFTAG_PHOTOMETRIC, TIFFTAG_EXTRASAMPLES})) {
    if (tag == TIFFTAG_PHOTOMETRIC && count != 1)
      add("its Photometric tag holds " + std::to_string(count) + " values instead of one, so its colours may be "
          "wrong");
    else if (tag == TIFFTAG_EXTRASAMPLES && (count == 0 || count != extraSamplesTaken))
      add("its ExtraSamples tag holds " + std::to_string(count) + " values, so its transparency may be lost");
  }
  return guess;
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
// before it is used.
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

std::uint32_t rowsPerStrip(TIFF* tiff, const TIFFLayout& l)
{
  std::uint32_t rows = l.height;
  TIFFGetFieldDefaulted(tiff, TIFFTAG_ROWSPERSTRIP, &rows);
  return std::clamp<std::uint32_t>(rows, 1, l.height);
}

// Straight alpha from premultiplied samples.
template <class T>
T unpremultiply(T value, T alpha, unsigned maximum)
{
  if (alpha == 0)
    return 0;
  const unsigned v = (static_cast<unsigned>(value) * maximum + alpha / 2u) / alpha;
  return static_cast<T>(std::min(v, maximum));
}

std::string brokenTIFF(const std::string* error)
{
  return "broken TIFF: " + (error->empty() ? std::string("cannot read the image data") : *error);
}

// Reads the samples as stored straight into the bitmap, converting them on
// the way: strips a row at a time, tiles one at a time, interleaved or in
// planes. No second copy of the picture is made; the bitmap is made once
// the first block has been read, so a file that claims a large picture and
// holds no data takes no picture's memory.
class DirectReader {
public:
  DirectReader(TIFF* tiff, const TIFFLayout& l)
      : tiff_(tiff), l_(l), sampleBytes_(l.bitsPerSample / 8u), pixelBytes_(sampleBytes_ * l.samplesPerPixel),
        separate_(l.planar == PLANARCONFIG_SEPARATE && l.samplesPerPixel > 1),
        bitmapSamples_(l.colourSamples + (l.alphaSample >= 0 ? 1 : 0))
  {
  }

  std::uint64_t bitmapBytes() const { return std::uint64_t{l_.width} * l_.height * bitmapSamples_ * sampleBytes_; }
  // What one block of rows takes on its way into the bitmap.
  std::uint64_t blockBytes() const
  {
    return TIFFIsTiled(tiff_) ? static_cast<std::uint64_t>(TIFFTileSize64(tiff_))
                              : static_cast<std::uint64_t>(TIFFScanlineSize64(tiff_));
  }

  std::optional<Bitmap> read()
  {
    if (!(TIFFIsTiled(tiff_) ? readTiles() : readRows()) || !bitmap_)
      return std::nullopt;
    if (l_.alphaSample >= 0 && l_.associatedAlpha)
      finishPremultiplied();
    return std::move(bitmap_);
  }

private:
  bool makeBitmap()
  {
    if (!bitmap_)
      bitmap_ = Bitmap::create(static_cast<int>(l_.width), static_cast<int>(l_.height),
                               colorSpaceFor(l_.colourSamples, l_.iccProfile), l_.alphaSample >= 0, l_.bitsPerSample);
    return bitmap_.has_value();
  }

  // The bitmap sample a file sample goes to: colour samples keep their
  // place and the alpha follows them; other extra samples are dropped.
  int channelOf(int sample) const
  {
    if (sample < l_.colourSamples)
      return sample;
    return sample == l_.alphaSample ? l_.colourSamples : -1;
  }

  // Copies a block of `columns` × `rows` pixels at (x0, y0) whose rows lie
  // `rowBytes` apart in `block`: all samples, or those of one plane. White
  // is turned to zero here unless the colours are premultiplied, which
  // finishPremultiplied() does after the alpha is known.
  template <class T>
  void put(std::uint32_t x0, std::uint32_t y0, std::uint32_t columns, std::uint32_t rows, const std::uint8_t* block,
           std::size_t rowBytes, int plane)
  {
    const T maximum = std::numeric_limits<T>::max();
    const bool invert = l_.photometric == PHOTOMETRIC_MINISWHITE && !l_.associatedAlpha;
    const int first = separate_ ? plane : 0;
    const int last = separate_ ? plane + 1 : l_.samplesPerPixel;
    const int stride = last - first;
    for (std::uint32_t r = 0; r < rows; ++r) {
      const auto* in = reinterpret_cast<const T*>(block + r * rowBytes);
      auto* out = reinterpret_cast<T*>(bitmap_->mutableRow(static_cast<int>(y0 + r))) +
                  std::size_t{x0} * static_cast<std::size_t>(bitmapSamples_);
      for (std::uint32_t c = 0; c < columns; ++c, in += stride, out += bitmapSamples_) {
        for (int s = first; s < last; ++s) {
          const int channel = channelOf(s);
          if (channel < 0)
            continue;
          const T v = in[s - first];
          out[channel] = invert && s < l_.colourSamples ? static_cast<T>(maximum - v) : v;
        }
      }
    }
  }

  void put(std::uint32_t x0, std::uint32_t y0, std::uint32_t columns, std::uint32_t rows, const std::uint8_t* block,
           std::size_t rowBytes, int plane)
  {
    if (l_.bitsPerSample == 16)
      put<std::uint16_t>(x0, y0, columns, rows, block, rowBytes, plane);
    else
      put<std::uint8_t>(x0, y0, columns, rows, block, rowBytes, plane);
  }

  template <class T>
  void finishPremultiplied()
  {
    const T maximum = std::numeric_limits<T>::max();
    const bool invert = l_.photometric == PHOTOMETRIC_MINISWHITE;
    for (int y = 0; y < bitmap_->pixelsHigh(); ++y) {
      auto* p = reinterpret_cast<T*>(bitmap_->mutableRow(y));
      for (int x = 0; x < bitmap_->pixelsWide(); ++x, p += bitmapSamples_) {
        for (int c = 0; c < l_.colourSamples; ++c) {
          const T v = unpremultiply<T>(p[c], p[l_.colourSamples], maximum);
          p[c] = invert ? static_cast<T>(maximum - v) : v;
        }
      }
    }
  }

  void finishPremultiplied()
  {
    if (l_.bitsPerSample == 16)
      finishPremultiplied<std::uint16_t>();
    else
      finishPremultiplied<std::uint8_t>();
  }

  std::size_t blockPixelBytes() const { return separate_ ? sampleBytes_ : pixelBytes_; }
  int planes() const { return separate_ ? l_.samplesPerPixel : 1; }

  // Strips a row at a time: libtiff decodes each strip as its rows are
  // asked for, so a strip of the whole picture takes a row's memory here.
  bool readRows()
  {
    const std::size_t rowBytes = l_.width * blockPixelBytes();
    const auto scanline = static_cast<std::uint64_t>(TIFFScanlineSize64(tiff_));
    if (scanline < rowBytes)
      return false;
    const std::unique_ptr<std::uint8_t[]> row = unfilledBytes(scanline);
    if (!row)
      return false;
    for (int plane = 0; plane < planes(); ++plane) {
      for (std::uint32_t y = 0; y < l_.height; ++y) {
        if (TIFFReadScanline(tiff_, row.get(), y, static_cast<std::uint16_t>(plane)) < 0 || !makeBitmap())
          return false;
        put(0, y, l_.width, 1, row.get(), rowBytes, plane);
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
                                  tile.get(), wanted) < wanted ||
              !makeBitmap())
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
  int bitmapSamples_;
  std::optional<Bitmap> bitmap_;
};

// libtiff's reader of every other kind, which gives 8-bit RGBA, band by
// band: a band is the rows of a strip or a row of tiles, so that each is
// decoded once. Only the band's pixels are held beside the bitmap.
class RGBAReader {
public:
  RGBAReader(TIFF* tiff, const TIFFLayout& l)
      : tiff_(tiff), l_(l), alpha_(l.alphaSample >= 0),
        bandRows_(std::clamp<std::uint32_t>(TIFFIsTiled(tiff) ? tileHeight() : rowsPerStrip(tiff, l), 1, l.height))
  {
  }
  ~RGBAReader()
  {
    if (begun_)
      TIFFRGBAImageEnd(&image_);
  }
  RGBAReader(const RGBAReader&) = delete;
  RGBAReader& operator=(const RGBAReader&) = delete;

  std::uint64_t bitmapBytes() const { return std::uint64_t{l_.width} * l_.height * (alpha_ ? 4 : 3); }
  // The band's pixels and the blocks libtiff decodes them from (one for
  // each plane when the samples lie in planes).
  std::uint64_t bandBytes() const
  {
    const auto block = static_cast<std::uint64_t>(TIFFIsTiled(tiff_) ? TIFFTileSize64(tiff_) : TIFFStripSize64(tiff_));
    const std::uint64_t planes = l_.planar == PLANARCONFIG_SEPARATE ? l_.samplesPerPixel : 1;
    return std::uint64_t{l_.width} * bandRows_ * 4 + block * planes;
  }

  // Empty when the picture was read, else why not.
  std::string read(std::optional<Bitmap>& bitmap, const std::string* error)
  {
    char message[1024] = "";
    if (!TIFFRGBAImageOK(tiff_, message) || !(begun_ = TIFFRGBAImageBegin(&image_, tiff_, 0, message)))
      return std::string("unsupported TIFF: ") + message;
    image_.req_orientation = ORIENTATION_TOPLEFT;
    std::vector<std::uint32_t> band;
    if (!allocate(band, std::uint64_t{l_.width} * bandRows_))
      return "not enough memory for the picture";
    for (std::uint32_t y = 0; y < l_.height; y += bandRows_) {
      const std::uint32_t rows = std::min(bandRows_, l_.height - y);
      image_.row_offset = static_cast<int>(y);
      image_.col_offset = 0;
      if (!TIFFRGBAImageGet(&image_, band.data(), l_.width, rows))
        return brokenTIFF(error);
      if (!bitmap)
        bitmap = Bitmap::create(static_cast<int>(l_.width), static_cast<int>(l_.height),
                                colorSpaceFor(3, l_.iccProfile), alpha_);
      if (!bitmap)
        return "not enough memory for the picture";
      putBand(*bitmap, band.data(), y, rows);
    }
    return {};
  }

private:
  std::uint32_t tileHeight() const
  {
    std::uint32_t rows = 0;
    TIFFGetField(tiff_, TIFFTAG_TILELENGTH, &rows);
    return rows;
  }

  // A picture stored bottom up comes out of each band bottom up: the band's
  // first row is the last of its place in the picture.
  bool flipped() const
  {
    switch (image_.orientation) {
    case ORIENTATION_BOTLEFT:
    case ORIENTATION_BOTRIGHT:
    case ORIENTATION_LEFTBOT:
    case ORIENTATION_RIGHTBOT:
      return true;
    default:
      return false;
    }
  }

  // The reader's pixels are premultiplied, R in the low byte.
  void putBand(Bitmap& bitmap, const std::uint32_t* in, std::uint32_t y0, std::uint32_t rows) const
  {
    const std::uint32_t top = flipped() ? l_.height - y0 - rows : y0;
    for (std::uint32_t r = 0; r < rows; ++r) {
      std::uint8_t* out = bitmap.mutableRow(static_cast<int>(top + r));
      for (std::uint32_t x = 0; x < l_.width; ++x, ++in) {
        const auto a = static_cast<std::uint8_t>(TIFFGetA(*in));
        for (std::uint32_t v : {TIFFGetR(*in), TIFFGetG(*in), TIFFGetB(*in)})
          *out++ = alpha_ ? unpremultiply<std::uint8_t>(static_cast<std::uint8_t>(v), a, 255)
                          : static_cast<std::uint8_t>(v);
        if (alpha_)
          *out++ = a;
      }
    }
  }

  TIFF* tiff_;
  const TIFFLayout& l_;
  bool alpha_;
  std::uint32_t bandRows_;
  TIFFRGBAImage image_{};
  bool begun_ = false;
};

ImageDecodeResult readDirect(TIFF* tiff, const TIFFLayout& l, const std::string* error)
{
  DirectReader reader(tiff, l);
  if (std::string reason = checkDecodingMemory(l.width, l.height, reader.bitmapBytes(), reader.blockBytes());
      !reason.empty())
    return failure(reason);
  std::optional<Bitmap> bitmap = reader.read();
  if (!bitmap)
    return failure(brokenTIFF(error));
  return success(std::move(*bitmap), l.dpiX, l.dpiY);
}

ImageDecodeResult readThroughRGBA(TIFF* tiff, const TIFFLayout& l, const std::string* error)
{
  RGBAReader reader(tiff, l);
  if (std::string reason = checkDecodingMemory(l.width, l.height, reader.bitmapBytes(), reader.bandBytes());
      !reason.empty())
    return failure(reason);
  std::optional<Bitmap> bitmap;
  if (std::string reason = reader.read(bitmap, error); !reason.empty())
    return failure(reason);
  return success(std::move(*bitmap), l.dpiX, l.dpiY);
}

}  // namespace

ImageDecodeResult decodeTIFF(std::span<const std::uint8_t> data, ProblemReport* problems)
{
  TIFFInput input{data, 0, {}};
  TIFFHandle tiff = openTIFF(input);
  if (!tiff)
    return failure("broken TIFF: " + (input.error.empty() ? std::string("cannot open") : input.error));
  const TIFFLayout layout = readLayout(tiff.get());
  if (std::string reason = checkPixelSize(layout.width, layout.height); !reason.empty())
    return failure(reason);
  // Samples as stored, or 8-bit RGBA through the library's reader: every
  // one is decoded, whether or not the bitmap keeps it.
  const std::uint64_t bytesPerPixel =
      isDirectLayout(layout) ? std::uint64_t{layout.samplesPerPixel} * (layout.bitsPerSample == 16 ? 2 : 1) : 4;
  if (std::string reason = checkDecodedBytes(layout.width, layout.height, bytesPerPixel); !reason.empty())
    return failure(reason);
  // libtiff names a compression it has no decoder for only when a strip is
  // read, after the picture's memory would have been taken.
  if (!TIFFIsCODECConfigured(layout.compression))
    return failure("unsupported TIFF: compression " + std::to_string(layout.compression));
  if (std::string reason = checkTIFFSamples(layout, data.size()); !reason.empty())
    return failure(reason);
  ImageDecodeResult decoded = isDirectLayout(layout) ? readDirect(tiff.get(), layout, &input.error)
                                                     : readThroughRGBA(tiff.get(), layout, &input.error);
  if (problems && decoded)
    if (const std::string guess = colourTagsGuess(data, layout.extraSamples); !guess.empty())
      problems->report("A TIFF picture is damaged: " + guess + ".");
  return decoded;
}

}  // namespace platform::imagedecoding
