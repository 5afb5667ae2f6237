#pragma once
// An image: a size in points and an ordered list of representations, the
// first of a kind being the one used. A representation is a bitmap or the
// encoded data of a PDF, EPS or PICT picture, kept as opaque bytes for the
// code that draws or converts those formats.

#include "platform/images/Bitmap.h"
#include "platform/values/Geometry.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <variant>
#include <vector>

namespace platform {

class GraphicsContext;

// Numbered as the placed-image kinds stored in documents.
enum class ImageRepKind : int { Bitmap = 0, PDF = 1, PICT = 2, EPS = 3 };

// The encoded bytes of a PDF, EPS or PICT picture and its size in points.
struct DataImageRep {
  enum class Kind { PDF = 1, PICT = 2, EPS = 3 };
  Kind kind = Kind::PDF;
  std::vector<std::uint8_t> data;
  Size size;
};

using ImageRep = std::variant<Bitmap, DataImageRep>;

ImageRepKind imageRepKind(const ImageRep& rep);

class Image {
public:
  Image() = default;
  explicit Image(Size size) : size_(size) {}
  // An image of one bitmap, sized as the bitmap.
  static Image withBitmap(Bitmap bitmap);
  // An image of one bitmap of the pixel size (each side rounded up to a
  // whole pixel) in `space` (grey, RGB or CMYK; 8 bits a sample, with alpha
  // when asked; the space's profile attached), sized in points as in
  // pixels, drawn by `draw` with the bitmap's context current: y up, the
  // origin at the bottom-left corner, one unit a pixel, the rendering intent
  // set. Without alpha the drawing lands on samples of 0, as in a cleared
  // bitmap (black, or no ink). Nothing for another model, an empty or
  // oversized size, or when memory runs out.
  static std::optional<Image> withPixelSize(Size pixelSize, const ColorSpacePtr& space, RenderingIntent intent,
                                            bool needsAlpha, const std::function<void(GraphicsContext&)>& draw);
  // An image of one PDF, EPS or PICT representation, sized as it.
  static Image withDataRep(DataImageRep rep);

  Size size() const { return size_; }
  void setSize(Size size) { size_ = size; }

  const std::vector<ImageRep>& representations() const { return reps_; }
  void addRepresentation(ImageRep rep) { reps_.push_back(std::move(rep)); }
  // Out-of-range indexes are ignored.
  void removeRepresentation(std::size_t index);

  const Bitmap* firstBitmap() const;
  Bitmap* firstBitmap();
  const DataImageRep* firstDataRep(DataImageRep::Kind kind) const;

  // A new image of one bitmap: the first bitmap converted into `space` at the
  // intent, keeping pixel size, alpha and resolution, with the image's size.
  // Nothing when the image has no bitmap or the space is not grey, RGB or CMYK.
  std::optional<Image> matchToColorSpace(const ColorSpacePtr& space, RenderingIntent intent) const;

private:
  Size size_;
  std::vector<ImageRep> reps_;
};

}  // namespace platform
