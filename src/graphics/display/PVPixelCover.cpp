/*
 * Keeps one bit per device pixel of an area, row after row in 64-bit words, and tells whether a
 * box lies wholly under set bits. A cover comes from the factory, which turns away transforms that
 * rotate or skew. Adding a rectangle rounds it inwards, while asking about a box rounds it
 * outwards and adds a margin, so inexact edges lead to drawing too much rather than too little.
 * Both ways share the pixel conversion, the clipping to the area and the walk over masked words.
 */
#include "graphics/display/PVPixelCover.h"

#include <algorithm>
#include <cmath>

namespace {

// How far past its box a graphic may colour pixels: antialiasing and soft
// edges reach up to two screen pixels, which at twice the pixels is four.
constexpr int kEdgeReachPixels = 4;
// A pixel box larger than this is not worth covering bit by bit.
constexpr double kMaxCoord = 1 << 24;

}  // namespace

PVPixelCover::PVPixelCover(const platform::AffineTransform& userToPixels, Pixels area)
    : toPixels_(userToPixels), area_(area), wordsPerRow_((area.x1 - area.x0 + 63) / 64),
      bits_(static_cast<std::size_t>(wordsPerRow_) * static_cast<std::size_t>(area.y1 - area.y0), 0)
{
}

std::optional<PVPixelCover> PVPixelCover::over(const platform::AffineTransform& userToPixels,
                                               const platform::Rect& area)
{
  const platform::TransformStruct& m = userToPixels.transformStruct();
  // Under rotation or skew, two transformed corners no longer describe the rectangle; a zero scale
  // would flatten it to nothing.
  if (m.m12 != 0 || m.m21 != 0 || m.m11 == 0 || m.m22 == 0)
    return std::nullopt;
  const std::optional<Pixels> pixels = pixelsOf(userToPixels, area, true);
  if (!pixels || pixels->isEmpty())
    return std::nullopt;
  return PVPixelCover(userToPixels, *pixels);
}

std::optional<PVPixelCover::Pixels> PVPixelCover::pixelsOf(const platform::AffineTransform& toPixels,
                                                           const platform::Rect& rect, bool widen)
{
  // Two opposite corners are enough for an upright transform. A negative scale swaps them, hence
  // the min and max below.
  const platform::Point a = toPixels.transformPoint({rect.minX(), rect.minY()});
  const platform::Point b = toPixels.transformPoint({rect.maxX(), rect.maxY()});
  const double x0 = std::min(a.x, b.x), x1 = std::max(a.x, b.x);
  const double y0 = std::min(a.y, b.y), y1 = std::max(a.y, b.y);
  // Written as "not all below", because a comparison with NaN is false. The limit also keeps the
  // casts to int in range.
  if (!(std::abs(x0) < kMaxCoord && std::abs(x1) < kMaxCoord && std::abs(y0) < kMaxCoord && std::abs(y1) < kMaxCoord))
    return std::nullopt;  // NaN, infinite or far off: say nothing
  if (widen)
    return Pixels{static_cast<int>(std::floor(x0)), static_cast<int>(std::floor(y0)), static_cast<int>(std::ceil(x1)),
                  static_cast<int>(std::ceil(y1))};
  // A span of 1.2 to 3.7 narrows to [2, 3) but widens to [1, 4). One within a single pixel, 1.2 to
  // 1.8, narrows to [2, 1), which counts as empty.
  return Pixels{static_cast<int>(std::ceil(x0)), static_cast<int>(std::ceil(y0)), static_cast<int>(std::floor(x1)),
                static_cast<int>(std::floor(y1))};
}

PVPixelCover::Pixels PVPixelCover::inArea(Pixels p) const
{
  return Pixels{std::max(p.x0, area_.x0), std::max(p.y0, area_.y0), std::min(p.x1, area_.x1), std::min(p.y1, area_.y1)};
}

template <class Visit>
void PVPixelCover::forEachWord(int row, int x0, int x1, Visit&& visit) const
{
  const std::size_t rowStart = static_cast<std::size_t>(row - area_.y0) * static_cast<std::size_t>(wordsPerRow_);
  const int from = x0 - area_.x0;
  const int to = x1 - area_.x0;  // exclusive
  // Needs x0 < x1, both inside the area. Columns 60 to 70 give word 0 with bits 60 to 63, then
  // word 1 with bits 0 to 5.
  for (int word = from / 64; word <= (to - 1) / 64; ++word) {
    const int lo = std::max(from, word * 64) - word * 64;
    const int hi = std::min(to, word * 64 + 64) - word * 64;  // exclusive
    const std::uint64_t mask =
        (hi - lo == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (hi - lo)) - 1) << lo);
    if (!visit(rowStart + static_cast<std::size_t>(word), mask))
      return;
  }
}

bool PVPixelCover::hides(const platform::Rect& box) const
{
  const std::optional<Pixels> touched = pixelsOf(toPixels_, box, true);
  if (!touched)
    return false;
  const Pixels p = inArea(Pixels{touched->x0 - kEdgeReachPixels, touched->y0 - kEdgeReachPixels,
                                 touched->x1 + kEdgeReachPixels, touched->y1 + kEdgeReachPixels});
  if (p.isEmpty())
    return false;  // picked, yet outside: let it draw and cull itself
  for (int row = p.y0; row < p.y1; ++row) {
    bool covered = true;
    forEachWord(row, p.x0, p.x1, [&](std::size_t word, std::uint64_t mask) {
      covered = (bits_[word] & mask) == mask;
      return covered;
    });
    if (!covered)
      return false;
  }
  return true;
}

void PVPixelCover::cover(const platform::Rect& rect)
{
  const std::optional<Pixels> inside = pixelsOf(toPixels_, rect, false);
  if (!inside)
    return;
  const Pixels p = inArea(*inside);
  if (p.isEmpty())
    return;
  for (int row = p.y0; row < p.y1; ++row)
    forEachWord(row, p.x0, p.x1, [&](std::size_t word, std::uint64_t mask) {
      bits_[word] |= mask;
      return true;
    });
}

void PVPixelCover::clear()
{
  std::fill(bits_.begin(), bits_.end(), 0);
}
