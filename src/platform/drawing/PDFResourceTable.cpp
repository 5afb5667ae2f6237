/*
 * Turns colours, graphics states, bitmaps and stencils into PDF objects and remembers their
 * numbers, so an equal request is answered from a map instead of being written again. Profiles are
 * found by serial, dictionaries by their exact text, and pictures by a fingerprint of their bytes
 * with their layout. An object that refers to another is written after it, because the reference
 * needs the other's number. Stencils and bitmaps share one picture map, so their keys are built
 * never to coincide.
 */
#include "platform/drawing/PDFResourceTable.h"

#include "platform/drawing/GraphicsContext.h"

#include <zlib.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace platform {

namespace {

// Indexed by the value of blendModeFromInteger, so the order here must follow that numbering.
constexpr std::array<const char*, kBlendModeCount> kPDFBlendModeNames{
    "Normal",    "Multiply",  "Screen",     "Overlay",    "Darken",     "Lighten", "ColorDodge", "ColorBurn",
    "SoftLight", "HardLight", "Difference", "Exclusion",  "Hue",        "Saturation", "Color",   "Luminosity",
};

// Null for other models; colorSpace then leaves /Alternate out.
const char* alternateDeviceSpaceOf(ColorSpaceModel model)
{
  switch (model) {
  case ColorSpaceModel::Gray:
    return "/DeviceGray";
  case ColorSpaceModel::RGB:
    return "/DeviceRGB";
  case ColorSpaceModel::CMYK:
    return "/DeviceCMYK";
  default:
    return nullptr;
  }
}

std::string indirectReference(int object)
{
  return std::to_string(object) + " 0 R";
}

// Non-finite components become 0 and the rest are clamped before rounding, so the cast cannot
// wrap: 0.5 gives 127.5, which rounds to 128.
std::uint8_t oneByteSample(double component)
{
  return static_cast<std::uint8_t>(std::lround(std::clamp(std::isfinite(component) ? component : 0.0, 0.0, 1.0) * 255));
}

}  // namespace

ByteFingerprint fingerprintOf(std::span<const std::uint8_t> bytes)
{
  // FNV-1a beside zlib's CRC.
  std::uint64_t hash = 1469598103934665603ull;
  for (std::uint8_t b : bytes)
    hash = (hash ^ b) * 1099511628211ull;
  uLong crc = crc32(0L, Z_NULL, 0);
  std::size_t done = 0;
  // zlib takes the length as a uInt, which a large buffer could exceed, so the CRC is carried on
  // over pieces of at most 1 GiB.
  while (done < bytes.size()) {
    const std::size_t take = std::min<std::size_t>(bytes.size() - done, 1u << 30);
    crc = crc32(crc, bytes.data() + done, static_cast<uInt>(take));
    done += take;
  }
  return {hash, static_cast<std::uint32_t>(crc)};
}

// Two colour spaces with the same profile serial get the same object. The ICC stream goes out
// first because the array names it by number; the array's number is what is kept and answered.
int PDFResourceTable::colorSpace(const ColorSpace& space)
{
  const ColorProfile& profile = space.profile();
  auto found = spaces_.find(profile.serial());
  if (found != spaces_.end())
    return found->second.second;
  const int stream = writer_.newObject();
  std::string entries = "/N " + std::to_string(profile.numberOfComponents());
  if (const char* alternate = alternateDeviceSpaceOf(profile.model()))
    entries += std::string("/Alternate") + alternate;
  writer_.writeStream(stream, entries, profile.data());
  const int array = writer_.newObject();
  writer_.writeObject(array, "[/ICCBased " + indirectReference(stream) + "]");
  spaces_.emplace(profile.serial(), std::pair{space.profilePtr(), array});
  return array;
}

// The finished text is also the sharing key, so alphas that print alike after clamping share one
// object. A soft mask's text is appended straight after its name and must therefore open with a
// delimiter such as "<<".
int PDFResourceTable::graphicsState(double fillAlpha, double strokeAlpha, int blendMode, const std::string& softMask)
{
  std::string body = "<</Type/ExtGState/ca ";
  appendPDFNumber(body, std::clamp(fillAlpha, 0.0, 1.0), 5);
  body += "/CA ";
  appendPDFNumber(body, std::clamp(strokeAlpha, 0.0, 1.0), 5);
  body += "/BM/";
  body += kPDFBlendModeNames[static_cast<std::size_t>(blendModeFromInteger(blendMode))];
  if (!softMask.empty())
    body += "/SMask" + softMask;
  body += ">>";
  return sharedDictionary(body);
}

int PDFResourceTable::sharedDictionary(const std::string& body)
{
  // The comparison is of text, not meaning: the same entries in another order make a second
  // object.
  auto found = dictionaries_.find(body);
  if (found != dictionaries_.end())
    return found->second;
  const int object = writer_.newObject();
  writer_.writeObject(object, body);
  dictionaries_.emplace(body, object);
  return object;
}

int PDFResourceTable::grayImage(std::span<const std::uint8_t> samples, int width, int height, int bits,
                                bool interpolate)
{
  const int object = writer_.newObject();
  std::string entries = "/Type/XObject/Subtype/Image/Width " + std::to_string(width) + "/Height " +
                        std::to_string(height) + "/ColorSpace/DeviceGray/BitsPerComponent " + std::to_string(bits);
  if (interpolate)
    entries += "/Interpolate true";
  writer_.writeStream(object, entries, samples);
  return object;
}

// The fingerprint is taken over the bitmap's data as it is stored, before any conversion, so a
// repeated picture costs one pass over its bytes and no copying. A miss splits the interleaved
// pixels into a colour plane and an alpha plane, since PDF keeps alpha in an image of its own.
int PDFResourceTable::image(const Bitmap& bitmap, bool interpolate)
{
  const ByteFingerprint print = fingerprintOf(bitmap.data());
  // The fifth field packs depth, samples per pixel and alpha into one positive number: 8-bit RGBA
  // gives 800 + 8 + 1 = 809. The profile's serial keeps equal bytes in different colour spaces
  // apart.
  const ImageKey key{print.hash,
                     print.crc,
                     bitmap.pixelsWide(),
                     bitmap.pixelsHigh(),
                     bitmap.bitsPerSample() * 100 + bitmap.samplesPerPixel() * 2 + (bitmap.hasAlpha() ? 1 : 0),
                     static_cast<int>(bitmap.bytesPerRow() % 1000003),
                     interpolate,
                     bitmap.colorSpace()->profile().serial()};
  if (auto found = images_.find(key); found != images_.end())
    return found->second;

  const int w = bitmap.pixelsWide();
  const int h = bitmap.pixelsHigh();
  const int bytes = bitmap.bitsPerSample() / 8;
  const int colors = bitmap.numberOfColorSamples();
  const int perPixel = bitmap.samplesPerPixel();
  std::vector<std::uint8_t> color;
  std::vector<std::uint8_t> alpha;
  color.reserve(static_cast<std::size_t>(w) * h * colors * bytes);
  if (bitmap.hasAlpha())
    alpha.reserve(static_cast<std::size_t>(w) * h * bytes);
  // PDF samples are big-endian; the bitmap's 16-bit ones are the machine's.
  const auto put = [&](std::vector<std::uint8_t>& out, const std::uint8_t* sample) {
    if (bytes == 2) {
      // Swaps the two bytes of a little-endian sample: 0x1234, stored as 34 12, goes out as 12 34.
      out.push_back(sample[1]);
      out.push_back(sample[0]);
    } else {
      out.push_back(sample[0]);
    }
  };
  for (int y = 0; y < h; ++y) {
    const std::uint8_t* row = bitmap.row(y);
    for (int x = 0; x < w; ++x) {
      // Alpha is read after the pixel's colours. In 16-bit RGBA, pixel 2 starts at byte 16 of the
      // row and its alpha at byte 22.
      const std::uint8_t* pixel = row + static_cast<std::size_t>(x) * perPixel * bytes;
      for (int c = 0; c < colors; ++c)
        put(color, pixel + c * bytes);
      if (bitmap.hasAlpha())
        put(alpha, pixel + colors * bytes);
    }
  }
  // Images with 16 bits per component came with PDF 1.5.
  if (bytes == 2)
    writer_.requireVersion(5);
  // The colour space and the alpha image are written in full before this image's own stream, which
  // refers to both.
  const int space = colorSpace(*bitmap.colorSpace());
  std::string entries = "/Type/XObject/Subtype/Image/Width " + std::to_string(w) + "/Height " + std::to_string(h) +
                        "/ColorSpace " + indirectReference(space) + "/BitsPerComponent " +
                        std::to_string(bitmap.bitsPerSample());
  if (interpolate)
    entries += "/Interpolate true";
  if (bitmap.hasAlpha())
    entries += "/SMask " + indirectReference(grayImage(alpha, w, h, bitmap.bitsPerSample(), interpolate));
  const int object = writer_.newObject();
  writer_.writeStream(object, entries, color);
  images_.emplace(key, object);
  return object;
}

namespace {

// The mask's rows without the padding past each row's samples.
std::vector<std::uint8_t> packedRows(const ImageMask& mask)
{
  // One-bit rows are rounded up to whole bytes: a width of 10 takes 2 bytes, where an 8-bit row of
  // that width takes 10.
  const std::size_t rowBytes = mask.bitsPerSample == 8 ? static_cast<std::size_t>(mask.width)
                                                       : (static_cast<std::size_t>(mask.width) + 7) / 8;
  std::vector<std::uint8_t> samples;
  samples.reserve(rowBytes * static_cast<std::size_t>(mask.height));
  for (int y = 0; y < mask.height; ++y) {
    const std::uint8_t* row = mask.samples.data() + static_cast<std::size_t>(y) * mask.bytesPerRow;
    samples.insert(samples.end(), row, row + rowBytes);
  }
  return samples;
}

}  // namespace

// Fingerprinting the packed rows lets stencils that differ only in row padding share an object.
// The negated depth in the key, -1 or -8, keeps them apart from bitmaps, whose field there is
// positive.
int PDFResourceTable::imageMask(const ImageMask& mask, bool interpolate)
{
  std::vector<std::uint8_t> samples = packedRows(mask);
  const ByteFingerprint print = fingerprintOf(samples);
  const ImageKey key{print.hash, print.crc, mask.width, mask.height, -mask.bitsPerSample, 0, interpolate, 0};
  if (auto found = images_.find(key); found != images_.end())
    return found->second;
  int object = 0;
  if (mask.bitsPerSample == 1) {
    // An image mask paints where a sample is 0, as the mask promises.
    object = writer_.newObject();
    std::string entries = "/Type/XObject/Subtype/Image/Width " + std::to_string(mask.width) + "/Height " +
                          std::to_string(mask.height) + "/ImageMask true/BitsPerComponent 1";
    if (interpolate)
      entries += "/Interpolate true";
    writer_.writeStream(object, entries, samples);
  } else {
    // The soft mask's coverage is the inverse of the stencil's samples; the
    // fill colour is set by the content, so the mask alone is shared.
    for (std::uint8_t& s : samples)
      s = static_cast<std::uint8_t>(255 - s);
    // This answers a bare grey image, which carries no colour and paints a stencil only as the
    // soft mask of another image.
    object = grayImage(samples, mask.width, mask.height, 8, interpolate);
  }
  images_.emplace(key, object);
  return object;
}

// Answers 0, which is no usable PDF object number, when `draw` returns other than width × height
// bytes. Nothing is remembered then, so the next call runs `draw` again.
int PDFResourceTable::smoothedMaskCoverage(const ImageMask& mask, int width, int height, int filter,
                                           const std::function<std::vector<std::uint8_t>()>& draw)
{
  const ByteFingerprint print = fingerprintOf(packedRows(mask));
  // The stencil's own size is kept apart from the unsmoothed masks' keys,
  // which hold 0 there.
  const ImageKey key{print.hash,  print.crc, width, height, -mask.bitsPerSample - 100 * (filter + 1), mask.width,
                     true,        static_cast<std::uint64_t>(mask.height)};
  if (auto found = images_.find(key); found != images_.end())
    return found->second;
  const std::vector<std::uint8_t> coverage = draw();
  if (coverage.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return 0;
  const int object = grayImage(coverage, width, height, 8, true);
  images_.emplace(key, object);
  return object;
}

// The alpha is written anew at each call, so equal shadows are not shared here; a caller with a
// mask object to reuse goes to colorUnderMask.
int PDFResourceTable::colorUnderAlpha(const Color& color, std::span<const std::uint8_t> alpha, int width, int height,
                                      bool interpolate)
{
  return colorUnderMask(color, grayImage(alpha, width, height, 8, interpolate));
}

// An image and its soft mask both cover the same unit square whatever their sample counts, so one
// pixel of colour spreads under the whole mask.
int PDFResourceTable::colorUnderMask(const Color& color, int softMask)
{
  // The last component is left out, so a four-component RGB colour gives three samples and its
  // alpha has no effect here.
  const std::size_t count = color.numberOfComponents() - 1;
  std::string samples;
  for (std::size_t i = 0; i < count; ++i)
    samples += static_cast<char>(oneByteSample(color.component(i)));
  const std::string entries = "/Type/XObject/Subtype/Image/Width 1/Height 1/ColorSpace " +
                              indirectReference(colorSpace(*color.colorSpace())) + "/BitsPerComponent 8/SMask " +
                              indirectReference(softMask);
  // The raw samples join the key because the entries name only the colour space and mask; without
  // them two colours under one mask would meet. Starting with "/Type" keeps it apart from
  // graphicsState's texts, which start with "<<".
  const std::string key = entries + samples;
  if (auto found = dictionaries_.find(key); found != dictionaries_.end())
    return found->second;
  const int object = writer_.newObject();
  writer_.writeStream(object, entries,
                      {reinterpret_cast<const std::uint8_t*>(samples.data()), samples.size()},
                      PDFObjectWriter::StreamData::Raw);
  dictionaries_.emplace(key, object);
  return object;
}

}  // namespace platform
