/*
 * Builds images around one representation and finds representations by type. Lookups return the
 * first match in list order as a pointer into reps_, so a later change to the list can leave that
 * pointer dangling.
 */
#include "platform/Image.h"

#include <utility>

namespace platform {

ImageRepKind imageRepKind(const ImageRep& rep)
{
  // The cast keeps the number, so both enums must give a shared kind the same value.
  if (const auto* data = std::get_if<DataImageRep>(&rep))
    return static_cast<ImageRepKind>(data->kind);
  return ImageRepKind::Bitmap;
}

Image Image::withBitmap(Bitmap bitmap)
{
  // The size is read before the bitmap is moved from.
  Image image(bitmap.size());
  image.addRepresentation(std::move(bitmap));
  return image;
}

Image Image::withDataRep(DataImageRep rep)
{
  Image image(rep.size);
  image.reps_.emplace_back(std::in_place_type<DataImageRep>, std::move(rep));
  return image;
}

void Image::removeRepresentation(std::size_t index)
{
  if (index < reps_.size())
    reps_.erase(reps_.begin() + static_cast<std::ptrdiff_t>(index));
}

const Bitmap* Image::firstBitmap() const
{
  for (const ImageRep& rep : reps_) {
    if (const auto* b = std::get_if<Bitmap>(&rep))
      return b;
  }
  return nullptr;
}

// Without as_const this would call itself without end.
Bitmap* Image::firstBitmap() { return const_cast<Bitmap*>(std::as_const(*this).firstBitmap()); }

const DataImageRep* Image::firstDataRep(DataImageRep::Kind kind) const
{
  for (const ImageRep& rep : reps_) {
    if (const auto* d = std::get_if<DataImageRep>(&rep); d && d->kind == kind)
      return d;
  }
  return nullptr;
}

std::optional<Image> Image::matchToColorSpace(const ColorSpacePtr& space, RenderingIntent intent) const
{
  const Bitmap* source = firstBitmap();
  if (!source)
    return std::nullopt;
  std::optional<Bitmap> matched = source->matchToColorSpace(space, intent);
  if (!matched)
    return std::nullopt;
  // The result keeps this image's size_ but holds only the converted bitmap; other representations
  // are not carried over.
  Image image(size_);
  image.addRepresentation(std::move(*matched));
  return image;
}

}  // namespace platform
