#include "platform/drawing/BilinearPicture.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace platform {

// Apart from the names of the files built with this one.
namespace bilinear_picture {
namespace {

constexpr std::int64_t kFixedOne = 1 << 16;
constexpr std::int64_t kFixedHalf = 1 << 15;

// Where the sample of a row's first pixel lies, and its step a pixel.
struct RowWalk {
  std::int64_t x = 0, y = 0;
};

RowWalk rowStart(const FixedPictureTransform& t, int column, int row)
{
  const std::int64_t vx = (std::int64_t{column} + t.offsetX) * kFixedOne + kFixedHalf;
  const std::int64_t vy = (std::int64_t{row} + t.offsetY) * kFixedOne + kFixedHalf;
  const auto [x, y] = pixmanTransformedPoint(t, vx, vy);
  return {x, y};
}

std::int64_t floorDiv(std::int64_t n, std::int64_t d)  // d > 0
{
  return n >= 0 ? n / d : -((-n + d - 1) / d);
}

std::int64_t ceilDiv(std::int64_t n, std::int64_t d)  // d > 0
{
  return -floorDiv(-n, d);
}

// Narrows [first, last] to the steps i at which start + i × step lies
// within [low, high].
void keepStepsWithin(std::int64_t start, std::int64_t step, std::int64_t low, std::int64_t high, std::int64_t& first,
                     std::int64_t& last)
{
  if (step == 0) {
    if (start < low || start > high)
      last = first - 1;
  } else if (step > 0) {
    first = std::max(first, ceilDiv(low - start, step));
    last = std::min(last, floorDiv(high - start, step));
  } else {
    first = std::max(first, ceilDiv(start - high, -step));
    last = std::min(last, floorDiv(start - low, -step));
  }
}

// The steps of a row whose sample positions' upper-left texel lies within
// columns [left, right] and rows [top, bottom] (inclusive).
void keepStepsOverTexels(const RowWalk& start, const FixedPictureTransform& t, std::int64_t left, std::int64_t right,
                         std::int64_t top, std::int64_t bottom, std::int64_t& first, std::int64_t& last)
{
  // The upper-left texel of a sample at p is floor((p - ½) / 1).
  keepStepsWithin(start.x, t.xx, left * kFixedOne + kFixedHalf, right * kFixedOne + kFixedHalf + kFixedOne - 1, first,
                  last);
  keepStepsWithin(start.y, t.yx, top * kFixedOne + kFixedHalf, bottom * kFixedOne + kFixedHalf + kFixedOne - 1, first,
                  last);
}

// The filter's weight of the right (lower) texel, in 128ths.
inline int weightOf(std::int32_t samplePosition)
{
  return ((samplePosition - static_cast<std::int32_t>(kFixedHalf)) >> 9) & 0x7f;
}

inline int texelOf(std::int32_t samplePosition)
{
  return (samplePosition - static_cast<std::int32_t>(kFixedHalf)) >> 16;
}

// The four texels weighed, each channel apart, rounded down.
std::uint32_t interpolated(std::uint32_t tl, std::uint32_t tr, std::uint32_t bl, std::uint32_t br, int wx, int wy)
{
  std::uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const auto channel = [shift](std::uint32_t p) { return static_cast<int>((p >> shift) & 0xff); };
    const int left = channel(tl) * (128 - wy) + channel(bl) * wy;
    const int right = channel(tr) * (128 - wy) + channel(br) * wy;
    result |= static_cast<std::uint32_t>((left * (128 - wx) + right * wx) >> 14) << shift;
  }
  return result;
}

// A sample near or past the picture's edge: the texels outside are clear.
std::uint32_t sampleAtEdge(const PremultipliedPicture& p, std::int32_t x, std::int32_t y)
{
  const int column = texelOf(x);
  const int row = texelOf(y);
  if (column >= p.wide || column < -1 || row >= p.high || row < -1)
    return 0;
  const auto texel = [&p](int c, int r) -> std::uint32_t {
    return c >= 0 && c < p.wide && r >= 0 && r < p.high ? p.pixels[std::size_t(r) * std::size_t(p.wide) + c] : 0;
  };
  return interpolated(texel(column, row), texel(column + 1, row), texel(column, row + 1),
                      texel(column + 1, row + 1), weightOf(x), weightOf(y));
}

// x × y / 255, rounded, for 8-bit values.
inline std::uint32_t mulUn8(std::uint32_t x, std::uint32_t y)
{
  const std::uint32_t t = x * y + 0x80;
  return ((t >> 8) + t) >> 8;
}

// The sample at `alpha`, over the target pixel, each channel rounded as
// pixman rounds it and the sum saturated.
std::uint32_t over(std::uint32_t sample, std::uint32_t under, std::uint32_t alpha)
{
  std::uint32_t faded = 0;
  for (int shift = 0; shift < 32; shift += 8)
    faded |= mulUn8((sample >> shift) & 0xff, alpha) << shift;
  const std::uint32_t keep = 255 - (faded >> 24);
  std::uint32_t result = 0;
  for (int shift = 0; shift < 32; shift += 8) {
    const std::uint32_t sum = ((faded >> shift) & 0xff) + mulUn8((under >> shift) & 0xff, keep);
    result |= std::min<std::uint32_t>(sum, 255) << shift;
  }
  return result;
}

void compositeEdgeSteps(const PremultipliedPicture& p, const RowWalk& start, const FixedPictureTransform& t,
                        std::uint32_t* row, std::int64_t first, std::int64_t last, std::uint32_t alpha)
{
  for (std::int64_t i = first; i <= last; ++i) {
    const auto x = static_cast<std::int32_t>(start.x + i * t.xx);
    const auto y = static_cast<std::int32_t>(start.y + i * t.yx);
    const std::uint32_t sample = sampleAtEdge(p, x, y);
    if (sample != 0)
      row[i] = over(sample, row[i], alpha);
  }
}

#if defined(__SSE2__)

// The texel quad of a sample whose four texels lie inside the picture.
struct TexelQuad {
  __m128i upper, lower;  // the two texels of each row, 8 bits a channel
  int wx, wy;
};

inline TexelQuad quadAt(const PremultipliedPicture& p, std::int32_t x, std::int32_t y)
{
  const std::uint32_t* top = p.pixels + std::size_t(texelOf(y)) * std::size_t(p.wide) + texelOf(x);
  return {_mm_loadl_epi64(reinterpret_cast<const __m128i*>(top)),
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(top + p.wide)), weightOf(x), weightOf(y)};
}

// The quad weighed: the two rows' texel pairs down the columns (16 bits a
// channel suffice at 7-bit weights), then across as pairs of products
// summed; four 32-bit channels.
inline __m128i weighed(const TexelQuad& q)
{
  const __m128i zero = _mm_setzero_si128();
  const __m128i upper = _mm_unpacklo_epi8(q.upper, zero);
  const __m128i lower = _mm_unpacklo_epi8(q.lower, zero);
  const __m128i down = _mm_add_epi16(_mm_mullo_epi16(upper, _mm_set1_epi16(static_cast<short>(128 - q.wy))),
                                     _mm_mullo_epi16(lower, _mm_set1_epi16(static_cast<short>(q.wy))));
  // Left and right channel by channel, side by side.
  const __m128i pairs = _mm_unpacklo_epi16(down, _mm_srli_si128(down, 8));
  return _mm_srli_epi32(_mm_madd_epi16(pairs, _mm_set1_epi32((q.wx << 16) | (128 - q.wx))), 14);
}

inline bool allZero(__m128i v)
{
  return _mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())) == 0xffff;
}

// x × y / 255 rounded, in 16-bit lanes of 8-bit values.
inline __m128i multiplied(__m128i x, __m128i y)
{
  return _mm_mulhi_epu16(_mm_adds_epu16(_mm_mullo_epi16(x, y), _mm_set1_epi16(0x80)), _mm_set1_epi16(0x101));
}

// Two samples (16 bits a channel) at `fade` over two target pixels.
inline __m128i overTwo(__m128i samples, __m128i underBytes, __m128i fade, bool fades)
{
  const __m128i zero = _mm_setzero_si128();
  if (fades)
    samples = multiplied(samples, fade);
  const __m128i keep =
      _mm_xor_si128(_mm_shufflehi_epi16(_mm_shufflelo_epi16(samples, 0xff), 0xff), _mm_set1_epi16(0xff));
  const __m128i kept = multiplied(_mm_unpacklo_epi8(underBytes, zero), keep);
  const __m128i both = _mm_packus_epi16(samples, kept);
  return _mm_adds_epu8(both, _mm_srli_si128(both, 8));
}

// The steps whose four texels all lie inside the picture, two pixels at a
// time.
void compositeInsideSteps(const PremultipliedPicture& p, const RowWalk& start, const FixedPictureTransform& t,
                          std::uint32_t* row, std::int64_t first, std::int64_t last, std::uint32_t alpha)
{
  const __m128i fade = _mm_set1_epi16(static_cast<short>(alpha));
  const bool fades = alpha != 255;
  auto x = static_cast<std::int32_t>(start.x + first * t.xx);
  auto y = static_cast<std::int32_t>(start.y + first * t.yx);
  std::int64_t i = first;
  for (; i + 1 <= last; i += 2, x += 2 * t.xx, y += 2 * t.yx) {
    const TexelQuad a = quadAt(p, x, y);
    const TexelQuad b = quadAt(p, x + t.xx, y + t.yx);
    // A drag image is mostly clear between its graphics.
    if (allZero(_mm_or_si128(_mm_or_si128(a.upper, a.lower), _mm_or_si128(b.upper, b.lower))))
      continue;
    const __m128i samples = _mm_packs_epi32(weighed(a), weighed(b));
    if (allZero(samples))
      continue;
    const __m128i under = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + i));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(row + i), overTwo(samples, under, fade, fades));
  }
  if (i == last) {
    const TexelQuad a = quadAt(p, x, y);
    const __m128i samples = _mm_packs_epi32(weighed(a), _mm_setzero_si128());
    if (!allZero(samples)) {
      const __m128i under = _mm_cvtsi32_si128(static_cast<int>(row[i]));
      row[i] = static_cast<std::uint32_t>(_mm_cvtsi128_si32(overTwo(samples, under, fade, fades)));
    }
  }
}

#else

void compositeInsideSteps(const PremultipliedPicture& p, const RowWalk& start, const FixedPictureTransform& t,
                          std::uint32_t* row, std::int64_t first, std::int64_t last, std::uint32_t alpha)
{
  compositeEdgeSteps(p, start, t, row, first, last, alpha);
}

#endif

}  // namespace
}  // namespace bilinear_picture

std::pair<std::int64_t, std::int64_t> pixmanTransformedPoint(const FixedPictureTransform& t, std::int64_t vx,
                                                             std::int64_t vy)
{
  const auto coordinate = [vx, vy](std::int32_t a, std::int32_t b, std::int32_t c) {
    const std::int64_t whole = std::int64_t{a} * (vx >> 16) + std::int64_t{b} * (vy >> 16) + std::int64_t{c};
    const std::int64_t fraction = std::int64_t{a} * (vx & 0xffff) + std::int64_t{b} * (vy & 0xffff);
    return whole + ((fraction + 0x8000) >> 16);
  };
  return {coordinate(t.xx, t.xy, t.x0), coordinate(t.yx, t.yy, t.y0)};
}


bool bilinearPictureFits(const PremultipliedPicture& picture, const FixedPictureTransform& t, const PixelSpan& area)
{
  if (!picture.pixels || picture.wide <= 0 || picture.high <= 0 || picture.wide > 32767 || picture.high > 32767)
    return false;
  if (area.x1 <= area.x0 || area.y1 <= area.y0)
    return true;
  // pixman keeps sample positions in 32 bits; so do the steps here, with
  // room for a step past the last.
  constexpr std::int64_t limit = std::int64_t{1} << 30;
  for (const int column : {area.x0, area.x1})
    for (const int row : {area.y0, area.y1}) {
      const bilinear_picture::RowWalk p = bilinear_picture::rowStart(t, column, row);
      if (p.x <= -limit || p.x >= limit || p.y <= -limit || p.y >= limit)
        return false;
    }
  return true;
}

void compositeBilinearPicture(const PremultipliedPicture& picture, const FixedPictureTransform& t,
                              const PremultipliedTarget& target, const PixelSpan& area, std::uint8_t alpha)
{
  if (alpha == 0)
    return;
  const std::int64_t wide = picture.wide;
  const std::int64_t high = picture.high;
  for (int y = area.y0; y < area.y1; ++y) {
    const bilinear_picture::RowWalk start = bilinear_picture::rowStart(t, area.x0, y);
    // Where any texel of the sample is inside the picture...
    std::int64_t first = 0, last = area.x1 - area.x0 - 1;
    bilinear_picture::keepStepsOverTexels(start, t, -1, wide - 1, -1, high - 1, first, last);
    if (first > last)
      continue;
    // ...and where all four are.
    std::int64_t insideFirst = first, insideLast = last;
    bilinear_picture::keepStepsOverTexels(start, t, 0, wide - 2, 0, high - 2, insideFirst, insideLast);
    auto* row = reinterpret_cast<std::uint32_t*>(target.data + std::size_t(y) * target.stride) + area.x0;
    if (insideFirst > insideLast) {
      bilinear_picture::compositeEdgeSteps(picture, start, t, row, first, last, alpha);
      continue;
    }
    bilinear_picture::compositeEdgeSteps(picture, start, t, row, first, insideFirst - 1, alpha);
    bilinear_picture::compositeInsideSteps(picture, start, t, row, insideFirst, insideLast, alpha);
    bilinear_picture::compositeEdgeSteps(picture, start, t, row, insideLast + 1, last, alpha);
  }
}

}  // namespace platform
