#include "geometry/PackedBoxTree.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

namespace {

float roundedDown(double v)
{
  const auto f = static_cast<float>(v);
  return static_cast<double>(f) > v ? std::nextafter(f, -std::numeric_limits<float>::infinity()) : f;
}

float roundedUp(double v)
{
  const auto f = static_cast<float>(v);
  return static_cast<double>(f) < v ? std::nextafter(f, std::numeric_limits<float>::infinity()) : f;
}

// The distance along a Hilbert curve of order 16 of the cell (x, y), both
// 0 to 65535: nearby cells get nearby distances, so boxes packed in this
// order make compact nodes.
std::uint32_t hilbertDistance(std::uint32_t x, std::uint32_t y)
{
  constexpr std::uint32_t kLast = 65535;
  std::uint32_t d = 0;
  for (std::uint32_t s = 1u << 15; s > 0; s >>= 1) {
    const std::uint32_t rx = (x & s) ? 1 : 0;
    const std::uint32_t ry = (y & s) ? 1 : 0;
    d += s * s * ((3 * rx) ^ ry);
    // Turn the quadrant so that the curve inside it runs the standard way.
    if (ry == 0) {
      if (rx == 1) {
        x = kLast - x;
        y = kLast - y;
      }
      std::swap(x, y);
    }
  }
  return d;
}

// Where `v` falls in [lo, lo + span] on a 16-bit scale; not-a-number and
// everything outside clamp to the ends.
std::uint32_t cellOf(double v, double lo, double span)
{
  if (!(span > 0))
    return 0;
  const double t = (v - lo) / span * 65535.0;
  if (!(t > 0))
    return 0;
  return t >= 65535.0 ? 65535u : static_cast<std::uint32_t>(t);
}

}  // namespace

PackedBoxTree::Box PackedBoxTree::outwardBox(const platform::Rect& rect)
{
  return Box{roundedDown(rect.minX()), roundedDown(rect.minY()), roundedUp(rect.maxX()), roundedUp(rect.maxY())};
}

std::size_t PackedBoxTree::levelEndOf(std::size_t position) const
{
  return *std::upper_bound(levelEnds_.begin(), levelEnds_.end(), position);
}

bool PackedBoxTree::isMostlyCoveredBy(const platform::Rect& rect) const
{
  if (itemCount_ == 0)
    return true;
  const Box& root = boxes_.back();
  const double width = double(root.maxX) - double(root.minX);
  const double height = double(root.maxY) - double(root.minY);
  const double coveredWidth = std::min<double>(rect.maxX(), root.maxX) - std::max<double>(rect.minX(), root.minX);
  const double coveredHeight = std::min<double>(rect.maxY(), root.maxY) - std::max<double>(rect.minY(), root.minY);
  if (!(coveredWidth >= 0) || !(coveredHeight >= 0))
    return false;
  // Multiplied out, so that a flat or infinite box compares sensibly.
  return coveredWidth * coveredHeight * 2 >= width * height || (coveredWidth >= width && coveredHeight >= height);
}

bool PackedBoxTree::holds(std::size_t item, const platform::Rect& rect) const
{
  if (item >= itemCount_)
    return false;
  const Box& box = boxes_[placeOfItem_[item]];
  return box.minX <= rect.minX() && box.minY <= rect.minY() && rect.maxX() <= box.maxX && rect.maxY() <= box.maxY;
}

void PackedBoxTree::clear()
{
  placeOfItem_.clear();
  boxes_.clear();
  indices_.clear();
  levelEnds_.clear();
  itemCount_ = 0;
}

void PackedBoxTree::build(std::span<const platform::Rect> boxes)
{
  clear();
  itemCount_ = boxes.size();
  if (itemCount_ == 0)
    return;

  // The curve spans the centres that are finite numbers.
  double minX = std::numeric_limits<double>::infinity();
  double minY = minX;
  double maxX = -minX;
  double maxY = -minX;
  std::vector<platform::Point> centres(itemCount_);
  for (std::size_t i = 0; i < itemCount_; ++i) {
    centres[i] = {boxes[i].midX(), boxes[i].midY()};
    if (std::isfinite(centres[i].x)) {
      minX = std::min(minX, centres[i].x);
      maxX = std::max(maxX, centres[i].x);
    }
    if (std::isfinite(centres[i].y)) {
      minY = std::min(minY, centres[i].y);
      maxY = std::max(maxY, centres[i].y);
    }
  }
  std::vector<std::uint32_t> distances(itemCount_);
  for (std::size_t i = 0; i < itemCount_; ++i)
    distances[i] = hilbertDistance(cellOf(centres[i].x, minX, maxX - minX), cellOf(centres[i].y, minY, maxY - minY));
  std::vector<std::uint32_t> order(itemCount_);
  std::iota(order.begin(), order.end(), 0u);
  std::sort(order.begin(), order.end(), [&](std::uint32_t a, std::uint32_t b) {
    return distances[a] != distances[b] ? distances[a] < distances[b] : a < b;
  });

  boxes_.reserve(itemCount_ + itemCount_ / (kNodeSize - 1) + 2);
  indices_.reserve(boxes_.capacity());
  placeOfItem_.resize(itemCount_);
  for (std::uint32_t item : order) {
    placeOfItem_[item] = static_cast<std::uint32_t>(boxes_.size());
    boxes_.push_back(outwardBox(boxes[item]));
    indices_.push_back(item);
  }
  levelEnds_.push_back(itemCount_);

  // Each level packs the one below sixteen at a time, up to a single root
  // (a tree of one item still gets a root above it).
  std::size_t levelStart = 0;
  std::size_t levelEnd = itemCount_;
  do {
    for (std::size_t first = levelStart; first < levelEnd; first += kNodeSize) {
      const std::size_t end = std::min(first + kNodeSize, levelEnd);
      // fmin and fmax pass over a NaN side, which meets nothing anyway.
      Box box = boxes_[first];
      for (std::size_t child = first + 1; child < end; ++child) {
        box.minX = std::fmin(box.minX, boxes_[child].minX);
        box.minY = std::fmin(box.minY, boxes_[child].minY);
        box.maxX = std::fmax(box.maxX, boxes_[child].maxX);
        box.maxY = std::fmax(box.maxY, boxes_[child].maxY);
      }
      boxes_.push_back(box);
      indices_.push_back(static_cast<std::uint32_t>(first));
    }
    levelStart = levelEnd;
    levelEnd = boxes_.size();
    levelEnds_.push_back(levelEnd);
  } while (levelEnd - levelStart > 1);
}
