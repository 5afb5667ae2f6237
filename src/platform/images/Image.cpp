#include "platform/images/Image.h"

#include "platform/drawing/ImageContext.h"

#include <cmath>

#include <utility>

namespace platform {

ImageRepKind imageRepKind(const ImageRep& rep)
{
  if (const auto* data = std::get_if<DataImageRep>(&rep))
    return static_cast<ImageRepKind>(data->kind);
  return ImageRepKind::Bitmap;
}

Image Image::withBitmap(Bitmap bitmap)
{
  Image image(bitmap.size());
  image.addRepresentation(std::move(bitmap));
  return image;
}

std::optional<Image> Image::withPixelSize(Size pixelSize, const ColorSpacePtr& space, RenderingIntent intent,
                                          bool needsAlpha, const std::function<void(GraphicsContext&)>& draw)
{
  if (!space || (space->model() != ColorSpaceModel::Gray && space->model() != ColorSpaceModel::RGB &&
                 space->model() != ColorSpaceModel::CMYK))
    return std::nullopt;
  const Size pixels{std::ceil(pixelSize.width), std::ceil(pixelSize.height)};
  std::unique_ptr<ImageContext> context = ImageContext::create(pixels);
  if (!context)
    return std::nullopt;
  context->setRenderingIntent(intent);
  if (!needsAlpha) {
    std::vector<double> zeroSamples(static_cast<std::size_t>(space->numberOfColorComponents()) + 1, 0.0);
    zeroSamples.back() = 1;  // opaque
    if (const std::optional<Color> ground = Color::fromComponents(space, zeroSamples)) {
      context->setFillColor(*ground);
      context->fillRect(Rect({0, 0}, pixels));
    }
  }
  if (draw) {
    GraphicsContext::CurrentScope current(*context);
    context->saveGraphicsState();
    draw(*context);
    context->restoreGraphicsState();
  }
  std::optional<Bitmap> bitmap = context->bitmap(space, intent, needsAlpha);
  if (!bitmap)
    return std::nullopt;
  return withBitmap(std::move(*bitmap));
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
  Image image(size_);
  image.addRepresentation(std::move(*matched));
  return image;
}

}  // namespace platform
