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

namespace {

// The largest difference of one channel between two pixels.
int pixelDifference(const Pixels& a, std::size_t indexA, const Pixels& b, std::size_t indexB)
{
  int d = 0;
  for (std::size_t c = 0; c < 4; ++c)
    d = std::max(d, std::abs(int(a.rgba[indexA * 4 + c]) - int(b.rgba[indexB * 4 + c])));
  return d;
}

// The least and the greatest value of every sample among the pixels within
// `reach` columns and rows, found a row and then a column at a time.
struct SampleRanges {
  std::vector<std::uint8_t> low;
  std::vector<std::uint8_t> high;
};

SampleRanges sampleRanges(const Pixels& pixels, int reach)
{
  const std::size_t width = static_cast<std::size_t>(pixels.width);
  const std::size_t height = static_cast<std::size_t>(pixels.height);
  const auto r = static_cast<std::size_t>(reach);
  // One pass along rows (step 4) or columns (step 4 × width) for one extreme.
  const auto pass = [&](const std::vector<std::uint8_t>& in, std::size_t along, std::size_t lines,
                        std::size_t step, std::size_t lineStep, const auto& pick) {
    std::vector<std::uint8_t> out(in.size());
    for (std::size_t line = 0; line < lines; ++line) {
      for (std::size_t i = 0; i < along; ++i) {
        const std::size_t from = i > r ? i - r : 0;
        const std::size_t to = std::min(along - 1, i + r);
        for (std::size_t c = 0; c < 4; ++c) {
          std::uint8_t v = in[line * lineStep + from * step + c];
          for (std::size_t k = from + 1; k <= to; ++k)
            v = pick(v, in[line * lineStep + k * step + c]);
          out[line * lineStep + i * step + c] = v;
        }
      }
    }
    return out;
  };
  const auto lower = [](std::uint8_t x, std::uint8_t y) { return std::min(x, y); };
  const auto higher = [](std::uint8_t x, std::uint8_t y) { return std::max(x, y); };
  SampleRanges ranges;
  ranges.low = pass(pass(pixels.rgba, width, height, 4, 4 * width, lower), height, width, 4 * width, 4, lower);
  ranges.high = pass(pass(pixels.rgba, width, height, 4, 4 * width, higher), height, width, 4 * width, 4, higher);
  return ranges;
}

// How far each pixel of `a` lies outside the range, sample by sample, of the
// pixels of `b` near it: a smoothed edge mixes the colours on its two
// sides, so it lies inside.
std::vector<int> distancesFromNeighbourhood(const Pixels& a, const Pixels& b, int reach)
{
  const SampleRanges ranges = sampleRanges(b, reach);
  std::vector<int> distances(a.rgba.size() / 4);
  for (std::size_t i = 0; i < distances.size(); ++i) {
    int d = 0;
    for (std::size_t c = 0; c < 4; ++c) {
      const int v = a.rgba[i * 4 + c];
      d = std::max({d, ranges.low[i * 4 + c] - v, v - ranges.high[i * 4 + c]});
    }
    distances[i] = d;
  }
  return distances;
}

// The verdict on per-pixel differences; on failure the three pictures are
// written, the difference as grey levels eight times as strong.
::testing::AssertionResult judge(const std::string& name, const Pixels& actual, const Pixels& expected,
                                 const std::vector<int>& differences, int tolerance)
{
  Pixels diff{actual.width, actual.height, std::vector<std::uint8_t>(actual.rgba.size())};
  int worst = 0;
  std::size_t worstAt = 0;
  std::size_t bad = 0;
  for (std::size_t i = 0; i < differences.size(); ++i) {
    const int d = differences[i];
    if (d > worst) {
      worst = d;
      worstAt = i;
    }
    bad += d > tolerance;
    diff.rgba[i * 4] = static_cast<std::uint8_t>(std::min(255, d * 8));
    diff.rgba[i * 4 + 3] = d > 0 ? 255 : 0;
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

}  // namespace

::testing::AssertionResult pixelsMatch(const std::string& name, const Pixels& actual, const Pixels& expected,
                                       int tolerance)
{
  if (actual.width != expected.width || actual.height != expected.height)
    return ::testing::AssertionFailure() << name << ": sizes differ";
  std::vector<int> differences(actual.rgba.size() / 4);
  for (std::size_t i = 0; i < differences.size(); ++i)
    differences[i] = pixelDifference(actual, i, expected, i);
  return judge(name, actual, expected, differences, tolerance);
}

::testing::AssertionResult pixelsMatchNearby(const std::string& name, const Pixels& actual, const Pixels& expected,
                                             int tolerance, int reach)
{
  if (actual.width != expected.width || actual.height != expected.height)
    return ::testing::AssertionFailure() << name << ": sizes differ";
  std::vector<int> differences = distancesFromNeighbourhood(actual, expected, reach);
  const std::vector<int> back = distancesFromNeighbourhood(expected, actual, reach);
  for (std::size_t i = 0; i < differences.size(); ++i)
    differences[i] = std::max(differences[i], back[i]);
  return judge(name, actual, expected, differences, tolerance);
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
