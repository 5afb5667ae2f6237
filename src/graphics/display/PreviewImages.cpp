/*
 * Runs a drawing callback on a new off-screen context and wraps the resulting bitmap in an image,
 * giving nothing if either the context or the bitmap cannot be made.
 */
#include "graphics/display/PreviewImages.h"

#include "platform/drawing/ImageContext.h"

std::optional<platform::Image> drawPreviewImage(platform::Size size, double backingScale,
                                                const std::function<void(platform::GraphicsContext&)>& draw)
{
  std::unique_ptr<platform::ImageContext> context = platform::ImageContext::create(size, backingScale);
  if (!context)
    return std::nullopt;
  draw(*context);
  std::optional<platform::Bitmap> bitmap =
      context->bitmap(platform::ColorSpace::genericRGB(), platform::RenderingIntent::Default, true);
  if (!bitmap)
    return std::nullopt;
  // Sized in points, not pixels: 16 points at scale 2 hold 32 pixels.
  platform::Image image(size);
  image.addRepresentation(std::move(*bitmap));
  return image;
}
