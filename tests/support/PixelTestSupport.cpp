#include "support/PixelTestSupport.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace pixeltest {

Pixels Pixels::of(platform::ImageContext& context)
{
  return {context.pixelsWide(), context.pixelsHigh(), context.rgbaRows()};
}

std::array<int, 4> Pixels::at(int column, int row) const
{
  if (column < 0 || row < 0 || column >= width || row >= height)
    return {-1, -1, -1, -1};
  const std::uint8_t* p = rgba.data() + (static_cast<std::size_t>(row) * width + column) * 4;
  return {p[0], p[1], p[2], p[3]};
}

std::array<int, 4> Pixels::atModel(double x, double y) const
{
  return at(static_cast<int>(std::floor(x)), height - 1 - static_cast<int>(std::floor(y)));
}

namespace {

std::uint32_t crc32(const std::uint8_t* data, std::size_t n, std::uint32_t crc = 0)
{
  crc = ~crc;
  for (std::size_t i = 0; i < n; ++i) {
    crc ^= data[i];
    for (int k = 0; k < 8; ++k)
      crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void putBig32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
  for (int shift = 24; shift >= 0; shift -= 8)
    out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void writeChunk(std::ofstream& file, const char* type, const std::vector<std::uint8_t>& body)
{
  std::vector<std::uint8_t> chunk;
  putBig32(chunk, static_cast<std::uint32_t>(body.size()));
  chunk.insert(chunk.end(), type, type + 4);
  chunk.insert(chunk.end(), body.begin(), body.end());
  putBig32(chunk, crc32(chunk.data() + 4, chunk.size() - 4));
  file.write(reinterpret_cast<const char*>(chunk.data()), static_cast<std::streamsize>(chunk.size()));
}

}  // namespace

bool writePNG(const std::string& path, const Pixels& pixels)
{
  std::ofstream file(path, std::ios::binary);
  if (!file)
    return false;
  static const std::uint8_t signature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
  file.write(reinterpret_cast<const char*>(signature), 8);

  std::vector<std::uint8_t> header;
  putBig32(header, static_cast<std::uint32_t>(pixels.width));
  putBig32(header, static_cast<std::uint32_t>(pixels.height));
  header.insert(header.end(), {8, 6, 0, 0, 0});  // 8-bit RGBA
  writeChunk(file, "IHDR", header);

  // Scanlines with filter 0, in stored (uncompressed) deflate blocks.
  std::vector<std::uint8_t> raw;
  const std::size_t rowBytes = static_cast<std::size_t>(pixels.width) * 4;
  for (int y = 0; y < pixels.height; ++y) {
    raw.push_back(0);
    const auto* row = pixels.rgba.data() + rowBytes * static_cast<std::size_t>(y);
    raw.insert(raw.end(), row, row + rowBytes);
  }
  std::vector<std::uint8_t> z{0x78, 0x01};
  std::size_t pos = 0;
  do {
    const std::size_t n = std::min<std::size_t>(65535, raw.size() - pos);
    z.push_back(pos + n == raw.size() ? 1 : 0);
    z.insert(z.end(), {static_cast<std::uint8_t>(n), static_cast<std::uint8_t>(n >> 8),
                       static_cast<std::uint8_t>(~n), static_cast<std::uint8_t>(~n >> 8)});
    z.insert(z.end(), raw.begin() + static_cast<std::ptrdiff_t>(pos),
             raw.begin() + static_cast<std::ptrdiff_t>(pos + n));
    pos += n;
  } while (pos < raw.size());
  std::uint32_t a = 1, b = 0;
  for (std::uint8_t v : raw) {
    a = (a + v) % 65521;
    b = (b + a) % 65521;
  }
  putBig32(z, (b << 16) | a);
  writeChunk(file, "IDAT", z);
  writeChunk(file, "IEND", {});
  return static_cast<bool>(file);
}

::testing::AssertionResult pixelsMatch(const std::string& name, const Pixels& actual, const Pixels& expected,
                                       int tolerance)
{
  if (actual.width != expected.width || actual.height != expected.height)
    return ::testing::AssertionFailure() << name << ": sizes differ";
  Pixels diff{actual.width, actual.height, std::vector<std::uint8_t>(actual.rgba.size())};
  int worst = 0;
  std::size_t worstAt = 0;
  std::size_t bad = 0;
  for (std::size_t i = 0; i < actual.rgba.size(); i += 4) {
    int d = 0;
    for (std::size_t c = 0; c < 4; ++c)
      d = std::max(d, std::abs(int(actual.rgba[i + c]) - int(expected.rgba[i + c])));
    if (d > worst) {
      worst = d;
      worstAt = i / 4;
    }
    bad += d > tolerance;
    const auto shade = static_cast<std::uint8_t>(std::min(255, d * 8));
    diff.rgba[i] = shade;
    diff.rgba[i + 3] = d > 0 ? 255 : 0;
  }
  if (worst <= tolerance)
    return ::testing::AssertionSuccess();
  std::filesystem::create_directories("pixel-failures");
  const std::string stem = "pixel-failures/" + name;
  writePNG(stem + "-actual.png", actual);
  writePNG(stem + "-expected.png", expected);
  writePNG(stem + "-diff.png", diff);
  return ::testing::AssertionFailure() << name << ": " << bad << " pixels differ by more than " << tolerance
                                       << ", worst " << worst << " at column " << worstAt % actual.width
                                       << " row " << worstAt / actual.width << "; pictures in "
                                       << std::filesystem::absolute(stem).string() << "-*.png";
}

::testing::AssertionResult near(const std::array<int, 4>& actual, const std::array<int, 4>& expected,
                                int tolerance)
{
  for (std::size_t c = 0; c < 4; ++c) {
    if (std::abs(actual[c] - expected[c]) > tolerance) {
      return ::testing::AssertionFailure()
             << "(" << actual[0] << ", " << actual[1] << ", " << actual[2] << ", " << actual[3] << ") vs ("
             << expected[0] << ", " << expected[1] << ", " << expected[2] << ", " << expected[3] << ")";
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace pixeltest
