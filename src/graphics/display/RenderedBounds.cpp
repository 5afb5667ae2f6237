#include "graphics/display/RenderedBounds.h"

#include <cstddef>

namespace {

class AlphaImage {
public:
  AlphaImage(std::span<const std::uint8_t> alpha, int width, int height)
      : alpha_(alpha), width_(width), height_(height)
  {
  }

  int width() const { return width_; }
  int height() const { return height_; }
  bool contains(int row, int column) const { return row >= 0 && row < height_ && column >= 0 && column < width_; }
  double at(int row, int column) const
  {
    return alpha_[static_cast<std::size_t>(row) * static_cast<std::size_t>(width_) + static_cast<std::size_t>(column)];
  }

private:
  std::span<const std::uint8_t> alpha_;
  int width_;
  int height_;
};

// The first pixel with alpha met by a scan, with the edge value e (the
// larger of it and its next neighbour along the scan line) and the value i
// one step inwards from the pixel that gave e (e again outside the image).
struct EdgeHit {
  int line;  // the row or column where the scan stopped
  double e;
  double i;
};

// Rows scanned from `first` by `step` (towards the inside), each row left
// to right.
std::optional<EdgeHit> scanRows(const AlphaImage& image, int first, int step)
{
  for (int row = first; image.contains(row, 0); row += step) {
    for (int column = 0; column < image.width(); ++column) {
      if (image.at(row, column) == 0)
        continue;
      int eColumn = column;
      if (image.contains(row, column + 1) && image.at(row, column + 1) > image.at(row, column))
        eColumn = column + 1;
      const double e = image.at(row, eColumn);
      const double i = image.contains(row + step, eColumn) ? image.at(row + step, eColumn) : e;
      return EdgeHit{row, e, i};
    }
  }
  return std::nullopt;
}

// Columns scanned from `first` by `step`, each column top to bottom.
std::optional<EdgeHit> scanColumns(const AlphaImage& image, int first, int step)
{
  for (int column = first; image.contains(0, column); column += step) {
    for (int row = 0; row < image.height(); ++row) {
      if (image.at(row, column) == 0)
        continue;
      int eRow = row;
      if (image.contains(row + 1, column) && image.at(row + 1, column) > image.at(row, column))
        eRow = row + 1;
      const double e = image.at(eRow, column);
      const double i = image.contains(eRow, column + step) ? image.at(eRow, column + step) : e;
      return EdgeHit{column, e, i};
    }
  }
  return std::nullopt;
}

// A leading edge (top, left): a pixel fainter than its inner neighbour is
// covered only by e / i of its width, from its far side.
double leadingEdge(const EdgeHit& hit)
{
  return hit.e < hit.i ? hit.line + (1 - hit.e / hit.i) : hit.line;
}

// A trailing edge (bottom, right): the pixel is covered by e / i from its
// near side.
double trailingEdge(const EdgeHit& hit)
{
  return hit.i > hit.e ? hit.line + hit.e / hit.i : hit.line + 1;
}

}  // namespace

std::optional<PixelEdges> findDrawnEdges(std::span<const std::uint8_t> alpha, int width, int height)
{
  if (width <= 0 || height <= 0 || alpha.size() < static_cast<std::size_t>(width) * static_cast<std::size_t>(height))
    return std::nullopt;
  const AlphaImage image(alpha, width, height);
  const std::optional<EdgeHit> top = scanRows(image, 0, 1);
  if (!top)
    return std::nullopt;
  // Something was drawn, so every other scan finds it too.
  const EdgeHit bottom = *scanRows(image, height - 1, -1);
  const EdgeHit left = *scanColumns(image, 0, 1);
  const EdgeHit right = *scanColumns(image, width - 1, -1);
  return PixelEdges{leadingEdge(*top), trailingEdge(bottom), leadingEdge(left), trailingEdge(right)};
}
