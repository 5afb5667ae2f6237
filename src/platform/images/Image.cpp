#include "platform/images/Image.h"

#include "platform/drawing/ChannelPass.h"
#include "platform/drawing/ImageContext.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include <utility>
#include <vector>

namespace platform {

namespace {

// cairo's limit for the side of an image surface.
constexpr double kMaxImageSide = 32767;

// Rows of drawn bitmaps start on 16-byte boundaries.
std::size_t paddedRowBytes(int pixelsWide, int samplesPerPixel)
{
  const std::size_t bytes = static_cast<std::size_t>(pixelsWide) * static_cast<std::size_t>(samplesPerPixel);
  return (bytes + 15) / 16 * 16;
}

// Runs the drawing with the context current, its state saved around it.
void drawWithContextCurrent(ImageContext& context, const std::function<void(GraphicsContext&)>& draw)
{
  if (!draw)
    return;
  GraphicsContext::CurrentScope current(context);
  context.saveGraphicsState();
  draw(context);
  context.restoreGraphicsState();
}

// Covers the context with the space's zero colour, opaque: black, or no ink.
void fillWithZeroColor(ImageContext& context, const ColorSpacePtr& space, Size pixels)
{
  std::vector<double> zeroSamples(static_cast<std::size_t>(space->numberOfColorComponents()) + 1, 0.0);
  zeroSamples.back() = 1;
  if (const std::optional<Color> ground = Color::fromComponents(space, zeroSamples)) {
    context.setFillColor(*ground);
    context.fillRect(Rect({0, 0}, pixels));
  }
}

std::optional<Bitmap> withPaddedRows(const Bitmap& packed)
{
  // Rows whose length is already a multiple of 16 bytes need no copy.
  if (packed.bytesPerRow() == paddedRowBytes(packed.pixelsWide(), packed.samplesPerPixel()))
    return packed;
  std::optional<Bitmap> padded =
      Bitmap::create(packed.pixelsWide(), packed.pixelsHigh(), packed.colorSpace(), packed.hasAlpha(), 8,
                     paddedRowBytes(packed.pixelsWide(), packed.samplesPerPixel()));
  if (!padded)
    return std::nullopt;
  const auto rowBytes = static_cast<std::size_t>(packed.pixelsWide()) * static_cast<std::size_t>(packed.samplesPerPixel());
  for (int y = 0; y < packed.pixelsHigh(); ++y)
    std::memcpy(padded->mutableRow(y), packed.row(y), rowBytes);
  return padded;
}

// An RGB target is drawn in RGB and converted into the space's profile.
std::optional<Bitmap> drawnInRGB(Size pixels, const ColorSpacePtr& space, RenderingIntent intent, bool needsAlpha,
                                 const std::function<void(GraphicsContext&)>& draw)
{
  std::unique_ptr<ImageContext> context = ImageContext::create(pixels);
  if (!context)
    return std::nullopt;
  context->setRenderingIntent(intent);
  if (!needsAlpha)
    fillWithZeroColor(*context, space, pixels);
  drawWithContextCurrent(*context, draw);
  std::optional<Bitmap> packed = context->bitmap(space, intent, needsAlpha);
  if (!packed)
    return std::nullopt;
  return withPaddedRows(*packed);
}

// Draws one pass over the opaque zero colour and keeps its lanes' bytes as
// the channels' samples. False when the pass drew something that mixes its
// lanes, and its samples are not to be kept.
bool drawChannelPass(ImageContext& context, const std::shared_ptr<const ChannelPass>& pass, const ColorSpacePtr& space,
                     Size pixels, const std::function<void(GraphicsContext&)>& draw, Bitmap& bitmap)
{
  context.setChannelPass(pass);
  fillWithZeroColor(context, space, pixels);
  drawWithContextCurrent(context, draw);
  context.setChannelPass(nullptr);
  if (pass->laneCount() > 1 && pass->lanesMixed())
    return false;
  const auto step = static_cast<std::size_t>(bitmap.samplesPerPixel());
  const int w = static_cast<int>(pixels.width);
  // Row by row, every lane at once: each drawn row is read once, while it
  // is in the cache.
  for (int y = 0; y < static_cast<int>(pixels.height); ++y)
    pass->writeSamplesOfRow(context.premultipliedRow(y), w, bitmap.mutableRow(y), step);
  return true;
}

// A grey or CMYK target is drawn in passes of up to three channels (see
// ChannelPass), each pass over the zero colour; with alpha, one more pass
// gives the alpha. The colour then is what was drawn over the zero colour,
// which is the associated (premultiplied) colour the alpha goes with.
std::optional<Bitmap> drawnByChannels(Size pixels, const ColorSpacePtr& space, RenderingIntent intent,
                                      bool needsAlpha, const std::function<void(GraphicsContext&)>& draw)
{
  const int w = static_cast<int>(pixels.width);
  const int h = static_cast<int>(pixels.height);
  const int colours = space->numberOfColorComponents();
  const int samples = colours + (needsAlpha ? 1 : 0);
  std::optional<Bitmap> bitmap = Bitmap::create(w, h, space, needsAlpha, 8, paddedRowBytes(w, samples));
  if (!bitmap)
    return std::nullopt;
  const auto step = static_cast<std::size_t>(samples);
  // One surface for every pass: each begins by covering all of it with the
  // opaque zero colour, and a fresh surface would cost a page fault a page.
  std::unique_ptr<ImageContext> context = ImageContext::create(pixels);
  if (!context)
    return std::nullopt;
  context->setRenderingIntent(intent);
  for (int first = 0; first < colours; first += ChannelPass::kMaxLanes) {
    std::vector<int> channels;
    for (int channel = first; channel < std::min(colours, first + ChannelPass::kMaxLanes); ++channel)
      channels.push_back(channel);
    if (drawChannelPass(*context, std::make_shared<const ChannelPass>(space, intent, channels), space, pixels, draw,
                        *bitmap))
      continue;
    for (int channel : channels)
      drawChannelPass(*context, std::make_shared<const ChannelPass>(space, intent, channel), space, pixels, draw,
                      *bitmap);
  }
  if (needsAlpha) {
    context = ImageContext::create(pixels);
    if (!context)
      return std::nullopt;
    context->setRenderingIntent(intent);
    drawWithContextCurrent(*context, draw);
    for (int y = 0; y < h; ++y)
      context->copyPixelBytes(y, 3, bitmap->mutableRow(y) + colours, step);
  }
  return bitmap;
}

}  // namespace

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
  if (!(pixels.width > 0) || !(pixels.height > 0) || !(pixels.width <= kMaxImageSide) ||
      !(pixels.height <= kMaxImageSide))
    return std::nullopt;
  std::optional<Bitmap> bitmap = space->model() == ColorSpaceModel::RGB
                                     ? drawnInRGB(pixels, space, intent, needsAlpha, draw)
                                     : drawnByChannels(pixels, space, intent, needsAlpha, draw);
  if (!bitmap)
    return std::nullopt;
  Image image(pixelSize);
  image.addRepresentation(std::move(*bitmap));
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
