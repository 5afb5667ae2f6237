/*
 * Encodes small PNG, JPEG, TIFF, GIF and BMP pictures from descriptions and pixel bytes, and
 * searches or alters finished files. The PNG and GIF writers hand their output vector to the
 * library, whose callback appends to it; the JPEG writer copies a buffer that libjpeg allocates,
 * the TIFF writer reads back a temporary file, and the BMP writer lays down each byte itself. The
 * altering helpers overwrite in place, so a file keeps its length and offsets. The row loops index
 * by the described dimensions, so callers must supply that many pixel bytes.
 */
#include "support/ImageFixtures.h"

#include "platform/system/TemporaryFolder.h"

#include <cstdio>
#include <jpeglib.h>
#include <gif_lib.h>
#include <png.h>
#include <tiffio.h>
#include <zlib.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace imagefixtures {

namespace {

// libpng's write callback; the io pointer is the output vector given to png_set_write_fn.
void appendPNG(png_structp png, png_bytep data, png_size_t length)
{
  auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Overwrites four bytes, most significant first, in a vector that must already reach at + 4: 320
// becomes 00 00 01 40.
void put32(Bytes& b, std::size_t at, std::uint32_t v)
{
  for (int i = 0; i < 4; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(v >> (24 - 8 * i));
}

// Appends the low `bytes` bytes of v, least significant first: 54 in four bytes is 36 00 00 00.
void putLE(Bytes& b, std::uint32_t v, int bytes)
{
  for (int i = 0; i < bytes; ++i)
    b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

Bytes writePNG(const PNGDescription& description)
{
  Bytes out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  // With no error callback given, libpng reports a failure by jumping back here with a nonzero
  // result, which becomes an exception.
  if (setjmp(png_jmpbuf(png)))
    throw std::runtime_error("cannot write the PNG fixture");
  png_set_write_fn(png, &out, appendPNG, nullptr);
  png_set_IHDR(png, info, static_cast<png_uint_32>(description.width), static_cast<png_uint_32>(description.height), description.bitDepth,
               description.colorType, description.interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  if (!description.palette.empty())
    png_set_PLTE(png, info, reinterpret_cast<png_const_colorp>(description.palette.data()),
                 static_cast<int>(description.palette.size() / 3));
  if (!description.transparency.empty())
    png_set_tRNS(png, info, description.transparency.data(), static_cast<int>(description.transparency.size()), nullptr);
  if (!description.iccProfile.empty())
    png_set_iCCP(png, info, "profile", 0, description.iccProfile.data(), static_cast<png_uint_32>(description.iccProfile.size()));
  if (description.pixelsPerMetre)
    png_set_pHYs(png, info, description.pixelsPerMetre, description.pixelsPerMetre, PNG_RESOLUTION_METER);
  png_write_info(png, info);
  // The stride at which `rows` must be packed, known once the header is set: 10 pixels of 1 bit
  // take 2 bytes.
  const std::size_t rowBytes = png_get_rowbytes(png, info);
  // Seven for Adam7, otherwise one. Each pass is given all the full rows, and libpng picks out the
  // pixels that belong to it.
  const int passes = png_set_interlace_handling(png);
  for (int pass = 0; pass < passes; ++pass) {
    for (int y = 0; y < description.height; ++y)
      png_write_row(png, description.rows.data() + rowBytes * static_cast<std::size_t>(y));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

Bytes writeJPEG(const JPEGSpec& description)
{
  jpeg_compress_struct cinfo{};
  jpeg_error_mgr errors{};
  cinfo.err = jpeg_std_error(&errors);
  jpeg_create_compress(&cinfo);
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  // Starting from a null buffer, libjpeg allocates and grows one with malloc; it belongs to this
  // function, which frees it after copying.
  jpeg_mem_dest(&cinfo, &buffer, &size);
  cinfo.image_width = static_cast<JDIMENSION>(description.width);
  cinfo.image_height = static_cast<JDIMENSION>(description.height);
  cinfo.input_components = description.components;
  // Must be set before jpeg_set_defaults, which derives the stored colour space from it.
  cinfo.in_color_space = description.components == 1 ? JCS_GRAYSCALE : description.components == 4 ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&cinfo);
  jpeg_set_quality(&cinfo, 95, TRUE);
  // jpeg_set_colorspace turns the Adobe marker on for CMYK, so the description's choice has to be
  // assigned after it.
  if (description.components == 4) {
    jpeg_set_colorspace(&cinfo, JCS_CMYK);
    cinfo.write_Adobe_marker = description.adobeMarker;
  }
  // Unit 1 means dots per inch. jpeg_set_defaults resets the density fields, so they are filled in
  // afterwards.
  if (description.dotsPerInch) {
    cinfo.density_unit = 1;
    cinfo.X_density = cinfo.Y_density = static_cast<UINT16>(description.dotsPerInch);
  }
  // The scan script depends on the component count and colour space, so both must be settled by
  // now.
  if (description.progressive)
    jpeg_simple_progression(&cinfo);
  jpeg_start_compress(&cinfo, TRUE);
  // The profile goes into APP2 markers, which libjpeg accepts only between jpeg_start_compress and
  // the first scanline.
  if (!description.iccProfile.empty())
    jpeg_write_icc_profile(&cinfo, description.iccProfile.data(), static_cast<unsigned>(description.iccProfile.size()));
  Bytes row;
  const std::size_t rowBytes = static_cast<std::size_t>(description.width * description.components);
  // jpeg_write_scanlines advances next_scanline, which is what ends this loop. Each row is copied
  // first, so that it can be inverted without touching the caller's samples.
  while (cinfo.next_scanline < cinfo.image_height) {
    row.assign(description.samples.begin() + static_cast<std::ptrdiff_t>(rowBytes * cinfo.next_scanline),
               description.samples.begin() + static_cast<std::ptrdiff_t>(rowBytes * (cinfo.next_scanline + 1)));
    if (description.adobeMarker) {
      for (auto& s : row)
        s = static_cast<std::uint8_t>(255 - s);
    }
    JSAMPROW r = row.data();
    jpeg_write_scanlines(&cinfo, &r, 1);
  }
  // Finishing flushes the last data and sets the final buffer and size, so the copy can only be
  // made after it.
  jpeg_finish_compress(&cinfo);
  Bytes out(buffer, buffer + size);
  jpeg_destroy_compress(&cinfo);
  std::free(buffer);
  return out;
}

Bytes writeTIFF(const TIFFLayout& description)
{
  auto folder = platform::TemporaryFolder::create("image-fixture");
  const std::string path = folder->path() + "/fixture.tif";
  TIFF* tiff = TIFFOpen(path.c_str(), "w");
  if (!tiff)
    throw std::runtime_error("cannot write the TIFF fixture");
  const auto w = static_cast<std::uint32_t>(description.width);
  const auto h = static_cast<std::uint32_t>(description.height);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, w);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, h);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, static_cast<std::uint16_t>(description.samplesPerPixel));
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, static_cast<std::uint16_t>(description.bitsPerSample));
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, static_cast<std::uint16_t>(description.photometric));
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, description.separatePlanes ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_LZW);
  TIFFSetField(tiff, TIFFTAG_ORIENTATION, static_cast<std::uint16_t>(description.orientation));
  // The extra sample counts towards samplesPerPixel: RGB with alpha needs 4 there.
  if (description.extraSample >= 0) {
    const std::uint16_t kinds[] = {static_cast<std::uint16_t>(description.extraSample)};
    TIFFSetField(tiff, TIFFTAG_EXTRASAMPLES, 1, kinds);
  }
  if (!description.iccProfile.empty())
    TIFFSetField(tiff, TIFFTAG_ICCPROFILE, static_cast<std::uint32_t>(description.iccProfile.size()), description.iccProfile.data());
  if (description.dotsPerInch > 0) {
    TIFFSetField(tiff, TIFFTAG_XRESOLUTION, description.dotsPerInch);
    TIFFSetField(tiff, TIFFTAG_YRESOLUTION, description.dotsPerInch);
    TIFFSetField(tiff, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
  }
  if (!description.colourMap.empty()) {
    // The map is three whole tables, red, then green, then blue, not triples: 768 entries give n =
    // 256, with blue starting at 512.
    const std::size_t n = description.colourMap.size() / 3;
    TIFFSetField(tiff, TIFFTAG_COLORMAP, description.colourMap.data(), description.colourMap.data() + n, description.colourMap.data() + 2 * n);
  }

  const std::size_t sampleBytes = static_cast<std::size_t>(std::max(description.bitsPerSample / 8, 1));
  const std::size_t spp = static_cast<std::size_t>(description.samplesPerPixel);
  const int planes = description.separatePlanes ? description.samplesPerPixel : 1;
  // The samples of one plane (or all, interleaved) of the pixel block at (x0, y0).
  auto block = [&](std::uint32_t x0, std::uint32_t y0, std::uint32_t bw, std::uint32_t bh, int plane) {
    Bytes out;
    for (std::uint32_t y = y0; y < y0 + bh; ++y) {
      for (std::uint32_t x = x0; x < x0 + bw; ++x) {
        // Edge tiles are stored at full size, so positions outside the picture become zeros: a
        // 20-pixel-wide picture in 16-pixel tiles gets 12 padded columns. Strips are cut to the
        // picture and never come here.
        if (y >= h || x >= w) {
          out.insert(out.end(), description.separatePlanes ? sampleBytes : sampleBytes * spp, 0);
          continue;
        }
        // The first byte of the pixel in the interleaved input. With w = 4, three 8-bit samples
        // and (x, y) = (2, 1) it is (4 + 2) * 3 = 18; plane 1 alone would then take byte 19.
        const std::size_t at = (std::size_t{y} * w + x) * spp * sampleBytes;
        if (description.separatePlanes)
          out.insert(out.end(), description.samples.begin() + static_cast<std::ptrdiff_t>(at + plane * sampleBytes),
                     description.samples.begin() + static_cast<std::ptrdiff_t>(at + (plane + 1) * sampleBytes));
        else
          out.insert(out.end(), description.samples.begin() + static_cast<std::ptrdiff_t>(at),
                     description.samples.begin() + static_cast<std::ptrdiff_t>(at + spp * sampleBytes));
      }
    }
    return out;
  };
  // block() copies whole bytes and cannot split smaller samples, so these pictures go out as a
  // single strip, whatever tileSize and rowsPerStrip say.
  if (description.bitsPerSample < 8) {
    // Packed rows as given.
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, h);
    TIFFWriteEncodedStrip(tiff, 0, const_cast<std::uint8_t*>(description.samples.data()),
                          static_cast<tmsize_t>(description.samples.size()));
  } else if (description.tileSize > 0) {
    // TIFF requires tile sides that are multiples of 16.
    const auto t = static_cast<std::uint32_t>(description.tileSize);
    TIFFSetField(tiff, TIFFTAG_TILEWIDTH, t);
    TIFFSetField(tiff, TIFFTAG_TILELENGTH, t);
    for (int plane = 0; plane < planes; ++plane)
      for (std::uint32_t y = 0; y < h; y += t)
        for (std::uint32_t x = 0; x < w; x += t) {
          Bytes b = block(x, y, t, t, plane);
          TIFFWriteTile(tiff, b.data(), x, y, 0, static_cast<std::uint16_t>(plane));
        }
  } else {
    // Two rows a strip unless told, so that several strips are read.
    const auto rows = static_cast<std::uint32_t>(description.rowsPerStrip);
    TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, rows);
    for (int plane = 0; plane < planes; ++plane) {
      // Rounded up, so rowsPerStrip must be above zero: 5 rows at two a strip make 3 strips, the
      // last cut to one row by the min below.
      const std::uint32_t strips = (h + rows - 1) / rows;
      for (std::uint32_t s = 0; s < strips; ++s) {
        Bytes b = block(0, rows * s, w, std::min(rows, h - rows * s), plane);
        // Strips are numbered through one plane before the next begins: with 3 strips a plane,
        // plane 1 starts at strip 3.
        TIFFWriteEncodedStrip(tiff, static_cast<std::uint32_t>(plane) * strips + s, b.data(),
                              static_cast<tmsize_t>(b.size()));
      }
    }
  }
  // Closing writes out the directory, so the file is complete only from here on.
  TIFFClose(tiff);
  std::ifstream in(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(in), {});
}

namespace {

// giflib's write callback; UserData is the vector given to EGifOpen, and returning the full length
// reports success.
int appendGIF(GifFileType* gif, const GifByteType* data, int length)
{
  auto* out = static_cast<Bytes*>(gif->UserData);
  out->insert(out->end(), data, data + length);
  return length;
}

}  // namespace

Bytes writeGIF(const GIFSpec& description)
{
  Bytes out;
  int error = 0;
  GifFileType* gif = EGifOpen(&out, appendGIF, &error);
  // Graphics control extensions belong to GIF89a. The version is written with the screen
  // descriptor, so it is chosen before that.
  EGifSetGifVersion(gif, true);
  const int colours = static_cast<int>(description.palette.size() / 3);
  // giflib makes no map for a colour count that is not a power of two. The map is a copy of the
  // palette, freed at the end.
  ColorMapObject* map = GifMakeMapObject(colours, reinterpret_cast<const GifColorType*>(description.palette.data()));
  EGifPutScreenDesc(gif, description.screenWidth, description.screenHeight, 8, 0, map);
  for (int frame = 0; frame < description.frames; ++frame) {
    // A graphics control extension applies only to the image that follows it, so it is repeated
    // before each frame.
    if (description.transparentIndex >= 0) {
      GraphicsControlBlock gcb{};
      gcb.TransparentColor = description.transparentIndex;
      GifByteType ext[4];
      const size_t n = EGifGCBToExtension(&gcb, ext);
      EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext);
    }
    EGifPutImageDesc(gif, description.left, description.top, description.width, description.height, description.interlaced, nullptr);
    // giflib writes the rows in the order given; an interlaced frame wants
    // them in pass order.
    std::vector<int> order;
    if (description.interlaced) {
      // Every eighth row from 0, every eighth from 4, every fourth from 2, then the odd rows: a
      // height of 10 gives 0, 8, 4, 2, 6, 1, 3, 5, 7, 9.
      for (int pass : {0, 1, 2, 3}) {
        const int start[] = {0, 4, 2, 1}, step[] = {8, 8, 4, 2};
        for (int y = start[pass]; y < description.height; y += step[pass])
          order.push_back(y);
      }
    } else {
      for (int y = 0; y < description.height; ++y)
        order.push_back(y);
    }
    for (int y : order) {
      // EGifPutLine takes a writable row, so it gets a copy rather than the const description's
      // bytes.
      Bytes row(description.indexes.begin() + y * description.width, description.indexes.begin() + (y + 1) * description.width);
      EGifPutLine(gif, row.data(), description.width);
    }
  }
  EGifCloseFile(gif, &error);
  GifFreeMapObject(map);
  return out;
}

Bytes writeBMP(int width, int height, const Bytes& rgb, int pixelsPerMetre)
{
  // Rows are padded to a multiple of four bytes: a width of 5 needs 15, and (15 + 3) & ~3 is 16.
  const int rowBytes = (width * 3 + 3) & ~3;
  const int imageBytes = rowBytes * height;
  Bytes b{'B', 'M'};
  // The pixels start at 54, after a 14-byte file header and a 40-byte information header. A 5 × 2
  // picture has 32 image bytes and a file size of 86.
  putLE(b, static_cast<std::uint32_t>(54 + imageBytes), 4);
  putLE(b, 0, 4);
  putLE(b, 54, 4);
  putLE(b, 40, 4);
  putLE(b, static_cast<std::uint32_t>(width), 4);
  // A positive height declares the rows bottom-up, which the loop below must match.
  putLE(b, static_cast<std::uint32_t>(height), 4);
  putLE(b, 1, 2);
  putLE(b, 24, 2);
  putLE(b, 0, 4);
  putLE(b, static_cast<std::uint32_t>(imageBytes), 4);
  putLE(b, static_cast<std::uint32_t>(pixelsPerMetre), 4);
  putLE(b, static_cast<std::uint32_t>(pixelsPerMetre), 4);
  putLE(b, 0, 4);
  putLE(b, 0, 4);
  for (int y = height - 1; y >= 0; --y) {
    for (int x = 0; x < width; ++x) {
      const std::size_t at = static_cast<std::size_t>((y * width + x) * 3);
      // BMP stores blue, green, red.
      b.push_back(rgb[at + 2]);
      b.push_back(rgb[at + 1]);
      b.push_back(rgb[at]);
    }
    b.insert(b.end(), static_cast<std::size_t>(rowBytes - width * 3), 0);
  }
  return b;
}

void patchPNGHeaderSize(Bytes& png, std::uint32_t width, std::uint32_t height)
{
  // Signature (8), length (4), "IHDR" (4), then width and height; the CRC
  // covers the type and the 13 data bytes.
  put32(png, 16, width);
  put32(png, 20, height);
  // Computed after both numbers are in place, because it covers them; it sits at 29, right behind
  // the 13 data bytes that start at 16. The image data stays as it was, so the header can claim a
  // size the rows do not have.
  put32(png, 29, static_cast<std::uint32_t>(crc32(0, png.data() + 12, 17)));
}

std::size_t adobeMarkerOffset(const Bytes& jpeg)
{
  // The bound keeps 17 bytes from a match onwards, enough for callers to reach the transform at
  // 15. Adding to `at` instead of subtracting from the size keeps short input from wrapping
  // around.
  for (std::size_t at = 0; at + 16 < jpeg.size(); ++at)
    if (jpeg[at] == 0xff && jpeg[at + 1] == 0xee)
      return at;
  return jpeg.size();
}

bool setTIFFTagCount(Bytes& tiff, std::uint16_t tag, std::uint32_t count)
{
  // Reads a little-endian number from its highest byte down: 2A 00 gives 42. at() throws when a
  // directory points outside the file.
  const auto number = [&tiff](std::size_t at, int bytes) {
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
      value = value << 8 | tiff.at(at + static_cast<std::size_t>(i));
    return value;
  };
  if (tiff.size() < 8 || tiff[0] != 'I' || number(2, 2) != 42)
    return false;
  const std::size_t directory = number(4, 4);
  const std::uint32_t entries = number(directory, 2);
  for (std::uint32_t i = 0; i < entries; ++i) {
    // Entries of 12 bytes follow a 2-byte entry count. In a directory at 8, the second entry
    // starts at 22 and its value count, behind tag and type, at 26.
    const std::size_t entry = directory + 2 + 12 * std::size_t{i};
    if (number(entry, 2) != tag)
      continue;
    // Only the count changes; the type and the value or offset stay, so an entry can claim more
    // values than the file holds.
    for (int b = 0; b < 4; ++b)
      tiff.at(entry + 4 + static_cast<std::size_t>(b)) = static_cast<std::uint8_t>(count >> (8 * b));
    return true;
  }
  return false;
}

}  // namespace imagefixtures
