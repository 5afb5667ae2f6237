#include "platform/drawing/ShadowBlur.h"

#include "platform/drawing/WideVectors.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

namespace platform {

double gaussianSigmaForBlurRadius(double blurRadius)
{
  return blurRadius > 0 ? blurRadius / 2 : 0;
}

std::array<int, 3> boxBlurRadiiForGaussian(double sigma)
{
  std::array<int, 3> radii{0, 0, 0};
  if (!(sigma > 0))
    return radii;
  // No shadow image is wider than this; it also keeps the widths in range.
  constexpr double kLargestSigma = 10000;
  sigma = std::min(sigma, kLargestSigma);
  // Three boxes of odd widths wl or wl + 2, as many of each as brings their
  // summed variance ((w² - 1) / 12 per box) closest to sigma².
  constexpr int n = 3;
  const double ideal = std::sqrt(12 * sigma * sigma / n + 1);
  int wl = static_cast<int>(std::floor(ideal));
  if (wl % 2 == 0)
    --wl;
  const double mIdeal = (12 * sigma * sigma - n * wl * wl - 4.0 * n * wl - 3.0 * n) / (-4.0 * wl - 4);
  const int m = static_cast<int>(std::lround(mIdeal));
  for (int i = 0; i < n; ++i)
    radii[static_cast<std::size_t>(i)] = ((i < m ? wl : wl + 2) - 1) / 2;
  return radii;
}

int blurSpread(double sigma)
{
  const auto radii = boxBlurRadiiForGaussian(sigma);
  return radii[0] + radii[1] + radii[2];
}

namespace {

// Division by the window width as a multiplication: at most one step off
// the exact rounded mean, and cheap enough to vectorise. With sums of at
// most 255 × window the product stays below 2^32.
struct WindowMean {
  explicit WindowMean(int radius)
      : window(static_cast<std::uint32_t>(2 * radius + 1)), reciprocal(((1u << 24) + window / 2) / window)
  {
  }
  std::uint8_t operator()(std::uint32_t sum) const
  {
    return static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (sum * reciprocal + (1u << 23)) >> 24));
  }
  std::uint32_t window;
  std::uint32_t reciprocal;
};

bool rowsEqual(const std::uint8_t* a, const std::uint8_t* b, int width)
{
  return std::memcmp(a, b, static_cast<std::size_t>(width)) == 0;
}

// The rows of one step of a blur. Inside and outside a shape most rows are
// like the one above; such a row is not stored again but stands for the
// row above (its pointer is that row's), so a pass over it costs nothing.
// `startOfRun[y]` is the first row of the run of rows alike that row y
// belongs to. Rows of different runs may be alike too; they are then
// worked out as if unlike, which gives the same samples.
struct BlurRows {
  std::vector<const std::uint8_t*> row;
  std::vector<int> startOfRun;

  explicit BlurRows(int height) : row(static_cast<std::size_t>(height)), startOfRun(static_cast<std::size_t>(height))
  {
  }

  // Row y is row y - 1 again.
  void repeat(int y)
  {
    const auto i = static_cast<std::size_t>(y);
    row[i] = row[i - 1];
    startOfRun[i] = startOfRun[i - 1];
  }
  void set(int y, const std::uint8_t* samples)
  {
    const auto i = static_cast<std::size_t>(y);
    row[i] = samples;
    startOfRun[i] = y;
  }
  // For rows a < b.
  bool knownAlike(int a, int b) const { return startOfRun[static_cast<std::size_t>(b)] <= a; }
};

// One vertical box pass from `in` into `out`, row by row with a running sum
// per column so that memory is read in order. A radius of 0 copies. Where
// the row that enters the window is like the row that leaves it, the sums
// stay as they were and the output row repeats the one above. Rows worked
// out are written to `store`, rows `pitch` bytes apart; with `storeAll`,
// repeated rows are copied there too.
PELLMARK_WIDE_VECTORS void verticalPass(const BlurRows& in, BlurRows& out, std::uint8_t* store, std::ptrdiff_t pitch,
                                        bool storeAll, int width, int height, int radius,
                                        std::vector<std::uint32_t>& sums)
{
  const WindowMean mean(radius);
  std::fill_n(sums.begin(), width, 0u);
  std::uint32_t* s = sums.data();
  auto add = [&](const std::uint8_t* r) {
    for (int x = 0; x < width; ++x)
      s[x] += r[x];
  };
  for (int y = 0; y < std::min(radius, height); ++y)
    add(in.row[static_cast<std::size_t>(y)]);
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = store + y * pitch;
    const bool enters = y + radius < height;
    const bool leaves = y - radius - 1 >= 0;
    if (enters && leaves && in.knownAlike(y - radius - 1, y + radius)) {
      out.repeat(y);
      if (storeAll)
        std::memcpy(row, row - pitch, static_cast<std::size_t>(width));
      continue;
    }
    if (enters)
      add(in.row[static_cast<std::size_t>(y + radius)]);
    if (leaves) {
      const std::uint8_t* r = in.row[static_cast<std::size_t>(y - radius - 1)];
      for (int x = 0; x < width; ++x)
        s[x] -= r[x];
    }
    for (int x = 0; x < width; ++x)
      row[x] = mean(s[x]);
    out.set(y, row);
  }
}

// The means of `count` windows of `window` samples, the sum of each the
// difference of two running sums `window` apart.
PELLMARK_WIDE_VECTORS void windowMeans(const std::uint32_t* __restrict sums, std::size_t window, int count,
                                       std::uint8_t* __restrict out, WindowMean mean)
{
  for (int x = 0; x < count; ++x)
    out[x] = mean(sums[static_cast<std::size_t>(x) + window] - sums[x]);
}

// The means of the windows of 2 × radius + 1 samples around each of
// `count` samples from `padded` on, which has `radius` zeros before and
// after: a few shifted rows added up, many samples per instruction.
PELLMARK_WIDE_VECTORS void narrowWindowMeans(const std::uint8_t* __restrict padded, int count, int radius,
                                             std::uint32_t* __restrict sums, std::uint8_t* __restrict out,
                                             WindowMean mean)
{
  for (int x = 0; x < count; ++x)
    sums[x] = padded[x];
  for (int k = 1; k <= 2 * radius; ++k)
    for (int x = 0; x < count; ++x)
      sums[x] += padded[x + k];
  for (int x = 0; x < count; ++x)
    out[x] = mean(sums[x]);
}

// The horizontal box passes of one row, from `in` into `out`. A narrow
// window's sum adds its samples; a wide one's is the difference of two
// running sums of the row.
class RowBlur {
public:
  RowBlur(int width, const std::array<int, 3>& radii)
      : width_(width), radii_(radii), padding_(static_cast<std::size_t>(std::max({radii[0], radii[1], radii[2]}))),
        padded_(static_cast<std::size_t>(width) + 2 * padding_, 0),
        sums_(static_cast<std::size_t>(width) + 2 * padding_ + 1)
  {
  }

  void operator()(const std::uint8_t* in, std::uint8_t* out)
  {
    std::memcpy(row(), in, static_cast<std::size_t>(width_));
    for (std::size_t i = 0; i < radii_.size(); ++i)
      pass(radii_[i], i + 1 == radii_.size() ? out : row());
  }

private:
  // Past a few samples, adding up each window costs more than the running
  // sums.
  static constexpr int kLargestNarrowRadius = 4;

  // The row worked on, with zeros before and after it.
  std::uint8_t* row() { return padded_.data() + padding_; }

  void pass(int radius, std::uint8_t* out)
  {
    const WindowMean mean(radius);
    std::uint32_t* sums = sums_.data();
    const auto padding = static_cast<std::size_t>(radius);
    if (radius <= kLargestNarrowRadius) {
      narrowWindowMeans(row() - padding, width_, radius, sums, out, mean);
      return;
    }
    // sums[i] adds the first i samples of the padded row.
    std::fill_n(sums, padding + 1, 0u);
    std::uint32_t total = 0;
    const std::uint8_t* samples = row();
    for (int x = 0; x < width_; ++x)
      sums[padding + 1 + static_cast<std::size_t>(x)] = total += samples[x];
    std::fill_n(sums + padding + 1 + width_, padding, total);
    windowMeans(sums, 2 * padding + 1, width_, out, mean);
  }

  int width_;
  std::array<int, 3> radii_;
  std::size_t padding_;
  std::vector<std::uint8_t> padded_;
  std::vector<std::uint32_t> sums_;
};

// a × b / 255, rounded (exact for all products up to 255 × 255).
inline std::uint8_t scaled(std::uint32_t a, std::uint32_t b)
{
  const std::uint32_t v = a * b + 128;
  return static_cast<std::uint8_t>((v + (v >> 8)) >> 8);
}

// `row` is `outer` scaled by `outerFactor` less `inner` scaled by
// `innerFactor` (rounded once), or 0 where that would be less.
PELLMARK_WIDE_VECTORS void scaledProfiles(const std::uint8_t* __restrict outer, std::uint8_t outerFactor,
                                          const std::uint8_t* __restrict inner, std::uint8_t innerFactor, int width,
                                          std::uint8_t* __restrict row)
{
  for (int x = 0; x < width; ++x) {
    const int difference = outer[x] * outerFactor - inner[x] * innerFactor;
    row[x] = scaled(static_cast<std::uint32_t>(std::max(0, difference)), 1);
  }
}

// Whether each sample of `row` is that of `outer` scaled by `outerFactor`
// less that of `inner` scaled by `innerFactor`, to a step: where both
// sides of a box cross a pixel, the rasteriser's coverage of the corner is
// one step off the product of theirs.
PELLMARK_WIDE_VECTORS bool isScaledProfiles(const std::uint8_t* __restrict row, const std::uint8_t* __restrict outer,
                                            std::uint8_t outerFactor, const std::uint8_t* __restrict inner,
                                            std::uint8_t innerFactor, int width)
{
  std::uint8_t differs = 0;
  for (int x = 0; x < width; ++x) {
    const int difference = row[x] - (scaled(outer[x], outerFactor) - scaled(inner[x], innerFactor));
    differs |= static_cast<std::uint8_t>(difference < -1 || difference > 1);
  }
  return differs == 0;
}

// What `row` lacks of `outer` scaled by `factor`, each sample kept to 0 to
// 255.
PELLMARK_WIDE_VECTORS void lackOfScaledProfile(const std::uint8_t* __restrict row,
                                               const std::uint8_t* __restrict outer, std::uint8_t factor, int width,
                                               std::uint8_t* __restrict lack)
{
  for (int x = 0; x < width; ++x)
    lack[x] = static_cast<std::uint8_t>(std::max(0, scaled(outer[x], factor) - row[x]));
}

// The alpha of an opaque box that lies along the axes is a product: a
// profile across (the alpha of a row through the box, 255 inside and the
// covered part of the sides' pixels) times one down. A frame (a box's
// outline stroked) is such a box less a smaller one inside it. When every
// row is the outer profile across scaled by the row's sample of the outer
// profile down, less the inner profile across scaled by that of the inner
// profile down, the four profiles (the inner ones 0 for a box).
struct BoxProfiles {
  std::vector<std::uint8_t> outerAcross, outerDown, innerAcross, innerDown;
  bool hasInner = false;
};

std::optional<BoxProfiles> boxProfilesOf(const BlurRows& rows, int width, int height)
{
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  auto isRowWorkedOut = [&](int y) { return rows.startOfRun[static_cast<std::size_t>(y)] == y; };
  // The outer profile across is the first row that reaches 255, and the
  // outer box's full column is where it first does (a side of a frame,
  // which every row of the box crosses).
  BoxProfiles box;
  int outerFull = -1;
  for (int y = 0; y < height && outerFull < 0; ++y) {
    const std::uint8_t* row = rows.row[static_cast<std::size_t>(y)];
    if (!isRowWorkedOut(y))
      continue;
    if (const std::uint8_t* opaque = std::find(row, row + width, std::uint8_t{255}); opaque != row + width) {
      outerFull = static_cast<int>(opaque - row);
      box.outerAcross.assign(row, row + width);
    }
  }
  if (outerFull < 0)
    return std::nullopt;
  // The inner profile across is what the first row that lacks 255 somewhere
  // lacks of the outer profile, and the inner box's full column is where.
  std::vector<std::uint8_t> lack(w);
  int innerFull = -1;
  box.innerAcross.assign(w, 0);
  for (int y = 0; y < height && innerFull < 0; ++y) {
    const std::uint8_t* row = rows.row[static_cast<std::size_t>(y)];
    if (!isRowWorkedOut(y))
      continue;
    lackOfScaledProfile(row, box.outerAcross.data(), row[outerFull], width, lack.data());
    if (const auto hole = std::find(lack.begin(), lack.end(), std::uint8_t{255}); hole != lack.end()) {
      innerFull = static_cast<int>(hole - lack.begin());
      box.innerAcross = lack;
      box.hasInner = true;
    }
  }
  box.outerDown.resize(h);
  box.innerDown.assign(h, 0);
  for (int y = 0; y < height; ++y) {
    const auto i = static_cast<std::size_t>(y);
    const std::uint8_t* row = rows.row[i];
    box.outerDown[i] = row[outerFull];
    if (innerFull >= 0)
      box.innerDown[i] = static_cast<std::uint8_t>(
          std::max(0, scaled(box.outerAcross[static_cast<std::size_t>(innerFull)], box.outerDown[i]) - row[innerFull]));
    if (isRowWorkedOut(y) && !isScaledProfiles(row, box.outerAcross.data(), box.outerDown[i], box.innerAcross.data(),
                                               box.innerDown[i], width))
      return std::nullopt;
  }
  return box;
}

// The blur of a box's alpha is the product of its profiles blurred: each
// pass acts on rows or on columns alone (and a frame's is the difference
// of its two boxes'). Worked out so, the samples are within a step or two
// of the passes over the whole image, which round every sample after each
// pass.
void blurBoxProfiles(const BoxProfiles& box, int width, int height, const std::array<int, 3>& radii,
                     std::uint8_t* samples, std::ptrdiff_t pitch)
{
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  RowBlur blurAcross(width, radii);
  RowBlur blurDown(height, radii);
  std::vector<std::uint8_t> outerAcross(w), outerDown(h), innerAcross(w, 0), innerDown(h, 0);
  blurAcross(box.outerAcross.data(), outerAcross.data());
  blurDown(box.outerDown.data(), outerDown.data());
  if (box.hasInner) {
    blurAcross(box.innerAcross.data(), innerAcross.data());
    blurDown(box.innerDown.data(), innerDown.data());
  }
  for (int y = 0; y < height; ++y) {
    std::uint8_t* row = samples + y * pitch;
    const auto i = static_cast<std::size_t>(y);
    if (y > 0 && outerDown[i] == outerDown[i - 1] && innerDown[i] == innerDown[i - 1])
      std::memcpy(row, row - pitch, w);
    else
      scaledProfiles(outerAcross.data(), outerDown[i], innerAcross.data(), innerDown[i], width, row);
  }
}

// Whether the 32 samples from `p` are all 0.
bool thirtyTwoClear(const std::uint8_t* p)
{
  std::uint64_t eight[4];
  std::memcpy(eight, p, sizeof eight);
  return (eight[0] | eight[1] | eight[2] | eight[3]) == 0;
}

// The first sample in [begin, end) that is not 0, or end; 32 and then
// eight at a time through the long runs of 0 around a shape.
const std::uint8_t* firstInked(const std::uint8_t* begin, const std::uint8_t* end)
{
  while (end - begin >= 32 && thirtyTwoClear(begin))
    begin += 32;
  for (; end - begin >= 8; begin += 8) {
    std::uint64_t eight;
    std::memcpy(&eight, begin, sizeof eight);
    if (eight != 0)
      break;
  }
  return std::find_if(begin, end, [](std::uint8_t v) { return v != 0; });
}

// One past the last sample in [begin, end) that is not 0, or begin.
const std::uint8_t* lastInkedEnd(const std::uint8_t* begin, const std::uint8_t* end)
{
  while (end - begin >= 32 && thirtyTwoClear(end - 32))
    end -= 32;
  for (; end - begin >= 8; end -= 8) {
    std::uint64_t eight;
    std::memcpy(&eight, end - 8, sizeof eight);
    if (eight != 0)
      break;
  }
  while (end > begin && end[-1] == 0)
    --end;
  return end;
}

}  // namespace

// Past the first inked row, only the samples beyond the box so far are
// looked at for its sides.
std::optional<std::array<int, 4>> inkedAlphaBox(const std::uint8_t* samples, int width, int height,
                                                std::size_t stride)
{
  const auto pitch = static_cast<std::ptrdiff_t>(stride);
  int x0 = width, y0 = height, x1 = 0, y1 = 0;
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* row = samples + y * pitch;
    const std::uint8_t* first = firstInked(row, row + width);
    if (first == row + width)
      continue;
    x0 = std::min(x0, static_cast<int>(first - row));
    x1 = std::max(x1, static_cast<int>(lastInkedEnd(row + std::max(x1, x0), row + width) - row));
    x1 = std::max(x1, static_cast<int>(first - row) + 1);
    y0 = std::min(y0, y);
    y1 = y + 1;
  }
  if (y1 == 0)
    return std::nullopt;
  return std::array<int, 4>{x0, y0, x1, y1};
}

void gaussianBlurAlpha(std::uint8_t* samples, int width, int height, std::size_t stride, double sigma)
{
  if (!samples || width <= 0 || height <= 0 || boxBlurRadiiForGaussian(sigma)[2] == 0)
    return;
  if (const auto inked = inkedAlphaBox(samples, width, height, stride))
    gaussianBlurAlpha(samples, width, height, stride, sigma, *inked);
}

void gaussianBlurAlpha(std::uint8_t* samples, int width, int height, std::size_t stride, double sigma,
                       const std::array<int, 4>& inked, bool boxesAsProducts)
{
  const auto radii = boxBlurRadiiForGaussian(sigma);
  if (!samples || width <= 0 || height <= 0 || radii[2] == 0)
    return;
  // A shadow's image spans the whole clip, where its shape often covers
  // little of it. Nothing reaches further than the spread from a sample
  // that is not 0, and what lies outside the buffer counts as 0 either
  // way: blurring only the inked box and the spread around it gives the
  // same samples.
  const int spread = radii[0] + radii[1] + radii[2];
  const int x0 = std::max(0, inked[0] - spread);
  const int y0 = std::max(0, inked[1] - spread);
  samples += static_cast<std::ptrdiff_t>(y0) * static_cast<std::ptrdiff_t>(stride) + x0;
  width = std::min(width, inked[2] + spread) - x0;
  height = std::min(height, inked[3] + spread) - y0;
  // Which rows are like the one above is found once: the passes keep such
  // rows alike, and repeat them rather than work them out. The horizontal
  // passes row by row, then the vertical passes over the whole box.
  const auto pitch = static_cast<std::ptrdiff_t>(stride);
  BlurRows image(height);
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* in = samples + y * pitch;
    if (y > 0 && rowsEqual(in, in - pitch, width))
      image.repeat(y);
    else
      image.set(y, in);
  }
  if (boxesAsProducts) {
    if (const auto box = boxProfilesOf(image, width, height))
      return blurBoxProfiles(*box, width, height, radii, samples, pitch);
  }
  const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
  const auto a = std::make_unique_for_overwrite<std::uint8_t[]>(count);
  const auto b = std::make_unique_for_overwrite<std::uint8_t[]>(count);
  BlurRows across(height);
  RowBlur blurRow(width, radii);
  for (int y = 0; y < height; ++y) {
    if (y > 0 && image.knownAlike(y - 1, y)) {
      across.repeat(y);
      continue;
    }
    std::uint8_t* out = a.get() + static_cast<std::ptrdiff_t>(y) * width;
    blurRow(image.row[static_cast<std::size_t>(y)], out);
    across.set(y, out);
  }
  std::vector<std::uint32_t> sums(static_cast<std::size_t>(width));
  BlurRows down(height);
  verticalPass(across, down, b.get(), width, false, width, height, radii[0], sums);
  verticalPass(down, across, a.get(), width, false, width, height, radii[1], sums);
  // The last pass writes every row into the image, whose rows the passes
  // no longer read.
  verticalPass(across, image, samples, pitch, true, width, height, radii[2], sums);
}

PixelPlacement pixelPlacementAt(double position)
{
  // The filter finds where a device pixel's centre falls in the image in
  // 16.16 fixed point and weighs the pixels around it by the fraction's top
  // seven bits. Output column k holds image pixels k - 1 and k.
  const auto fixed = static_cast<std::int64_t>(std::llround(-position * 65536));
  const std::int64_t whole = fixed >> 16;
  return {static_cast<int>(-1 - whole), static_cast<int>(((fixed & 0xffff) >> 9) << 1)};
}

PELLMARK_WIDE_VECTORS void resampleAlphaForPlacement(const std::uint8_t* samples, int width, int height,
                                                     std::size_t stride, std::uint8_t* out, std::size_t outStride,
                                                     int weightX, int weightY)
{
  if (width <= 0 || height <= 0)
    return;
  const auto w = static_cast<std::size_t>(width);
  // Each row of the image weighed across, into the two output rows it
  // reaches; a zero row stands in above the first and below the last.
  const std::uint32_t after = static_cast<std::uint32_t>(weightX);
  const std::uint32_t before = 256 - after;
  std::vector<std::uint32_t> above(w + 1, 0);
  std::vector<std::uint32_t> below(w + 1);
  auto weighAcross = [&](int row, std::vector<std::uint32_t>& sums) {
    if (row >= height) {
      std::fill(sums.begin(), sums.end(), 0u);
      return;
    }
    const std::uint8_t* r = samples + static_cast<std::size_t>(row) * stride;
    sums[0] = r[0] * after;
    for (std::size_t k = 1; k < w; ++k)
      sums[k] = r[k - 1] * before + r[k] * after;
    sums[w] = r[w - 1] * before;
  };
  const std::uint32_t down = static_cast<std::uint32_t>(weightY);
  const std::uint32_t up = 256 - down;
  auto rowAt = [&](int row) { return samples + static_cast<std::size_t>(row) * stride; };
  // Output row j mixes image rows j - 1 and j: after three equal image
  // rows it repeats the row above, and the weighed row above stands for
  // the next one too.
  bool aboveRepeats = false;
  for (int j = 0; j <= height; ++j) {
    const bool repeats = j >= 1 && j < height && rowsEqual(rowAt(j), rowAt(j - 1), width);
    if (repeats && aboveRepeats) {
      std::memcpy(out + static_cast<std::size_t>(j) * outStride, out + static_cast<std::size_t>(j - 1) * outStride,
                  w + 1);
      continue;
    }
    aboveRepeats = repeats;
    weighAcross(j, below);
    std::uint8_t* o = out + static_cast<std::size_t>(j) * outStride;
    for (std::size_t k = 0; k <= w; ++k)
      o[k] = static_cast<std::uint8_t>((above[k] * up + below[k] * down) >> 16);
    above.swap(below);
  }
}

}  // namespace platform
