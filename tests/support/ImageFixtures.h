#pragma once
// Small image files made in memory with the same libraries the decoder reads
// them with, for the decoder tests.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace imagefixtures {

using Bytes = std::vector<std::uint8_t>;

struct PNGDescription {
  int width = 0;
  int height = 0;
  int colorType = 0;  // libpng's PNG_COLOR_TYPE_*
  int bitDepth = 8;
  Bytes rows = {};  // packed rows as libpng takes them (16-bit samples big-endian)
  Bytes palette = {};       // RGB triples for a palette picture
  Bytes transparency = {};  // tRNS alphas for a palette picture
  Bytes iccProfile = {};
  unsigned pixelsPerMetre = 0;  // 0 writes no pHYs chunk
  bool interlaced = false;
};
Bytes writePNG(const PNGDescription& description);

struct JPEGSpec {
  int width = 0;
  int height = 0;
  int components = 3;  // 1 grey, 3 RGB, 4 CMYK
  Bytes samples = {};       // interleaved, rows without padding
  bool adobeMarker = false;  // CMYK stored inverted under an Adobe marker
  int dotsPerInch = 0;       // 0 writes the JFIF default (aspect ratio only)
  Bytes iccProfile = {};
  bool progressive = false;
};
Bytes writeJPEG(const JPEGSpec& description);

struct TIFFLayout {
  int width = 0;
  int height = 0;
  int samplesPerPixel = 3;
  int bitsPerSample = 8;
  int photometric = 2;         // libtiff's PHOTOMETRIC_*
  int extraSample = -1;        // EXTRASAMPLE_* of one extra sample, -1 for none
  bool separatePlanes = false;
  int tileSize = 0;            // 0 writes strips
  Bytes samples = {};               // interleaved, machine byte order for 16 bits
  Bytes iccProfile = {};
  float dotsPerInch = 0;
  std::vector<std::uint16_t> colourMap = {};  // 3 × 2^bits entries for a palette picture
  int rowsPerStrip = 2;        // pictures of 8 bits a sample or more
  int orientation = 1;         // ORIENTATION_*: 1 stores the top row first
};
Bytes writeTIFF(const TIFFLayout& description);

struct GIFSpec {
  int screenWidth = 0;
  int screenHeight = 0;
  int left = 0, top = 0, width = 0, height = 0;
  Bytes palette = {};  // RGB triples, a power of two of them
  Bytes indexes = {};  // width × height
  int transparentIndex = -1;
  bool interlaced = false;
  int frames = 1;
};
Bytes writeGIF(const GIFSpec& description);

// A 24-bit bottom-up BMP of RGB triples, top row first in `rgb`.
Bytes writeBMP(int width, int height, const Bytes& rgb, int pixelsPerMetre);

// Where the Adobe APP14 marker (its 0xFF) of a JPEG starts; the file's size
// when it has none. From there: length at 2, "Adobe" at 4, transform at 15.
std::size_t adobeMarkerOffset(const Bytes& jpeg);

// Overwrites the value count of `tag` in the first directory of a TIFF
// libtiff wrote on this machine (classic, little-endian); false when the
// directory has no such tag.
bool setTIFFTagCount(Bytes& tiff, std::uint16_t tag, std::uint32_t count);

// Overwrites a 32-bit big-endian number and fixes the CRC of the PNG chunk
// that holds it.
void patchPNGHeaderSize(Bytes& png, std::uint32_t width, std::uint32_t height);

}  // namespace imagefixtures
