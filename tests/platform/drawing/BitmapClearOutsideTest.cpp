// A bitmap drawn with its outside clear, on the raster backend: compared
// with cairo's own drawing of the same picture (no extension, no clip to
// its rectangle), over a background, through turns, flips, scales, clips
// and fractions of opacity.

#include "support/PixelTestSupport.h"

#include "platform/drawing/CairoGraphicsContext.h"
#include "platform/drawing/ImageContext.h"
#include "platform/images/Bitmap.h"

#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

using namespace platform;

namespace {

// Draws a picture once through the context under test and once through a reference path, then
// compares premultiplied pixels channel by channel. For the bare cairo reference, both sides start
// from the same background pixels and use the matrix that pixelTransform() reports just before the
// draw, so a difference can come only from how the picture is sampled, blended or clipped. One
// test takes drawBitmap as its reference instead, and one moves the surface's device space by an
// offset. The cairo comparisons also check that the drawing changed the background, since two
// empty drawings would agree.
constexpr int kPictureWide = 23;
constexpr int kPictureHigh = 17;
constexpr double kSide = 40;  // the target's side, in model units

// Texels of sharp contrast: neighbours differ in every channel, some are
// translucent, some clear, and the edges are not clear, so that the fade
// past them shows.
Bitmap contrastyPicture()
{
  auto bitmap = Bitmap::create(kPictureWide, kPictureHigh, ColorSpace::genericRGB(), true);
  EXPECT_TRUE(bitmap);
  const std::uint8_t alphas[] = {255, 255, 128, 0, 200, 255, 40};
  for (int y = 0; y < kPictureHigh; ++y) {
    std::uint8_t* p = bitmap->mutableRow(y);
    for (int x = 0; x < kPictureWide; ++x, p += 4) {
      // The parity of x + y swings two channels between extremes, and the hash varies the rest. At
      // (0, 0) the bytes are 0, 0, 250, 255; at (1, 0) the hash is 73, which gives 255, 141, 13
      // and alphas[3], a clear texel.
      const unsigned hash = static_cast<unsigned>(x * 73 + y * 151 + x * y * 7);
      p[0] = static_cast<std::uint8_t>((x + y) % 2 ? 255 : hash % 40);
      p[1] = static_cast<std::uint8_t>(hash * 37 % 256);
      p[2] = static_cast<std::uint8_t>((x + y) % 2 ? hash % 30 : 250);
      p[3] = alphas[hash % std::size(alphas)];
    }
  }
  return *bitmap;
}

// One way to place the picture. The defaults put it near the middle of the target but between
// pixels, so each case names only what it changes. The picture's size in model units follows from
// scale / backing.
struct Placement {
  const char* name;
  double degrees = 0;
  double scale = 1;    // device pixels per picture pixel
  double backing = 1;  // device pixels per model unit
  bool flipped = false;
  double centreX = 20.3, centreY = 19.6;  // model units
  double fraction = 0.6;
  double alpha = 1;
  // The end values are exclusive, and y counts down from the top row, as in the surface's memory.
  std::optional<std::array<int, 4>> deviceClip = std::nullopt;  // x0, y0, x1, y1
};

// Paints the picture into `surface` with cairo alone: no extension, no
// clip to its rectangle.
void paintWithCairo(cairo_surface_t* surface, const AffineTransform& userToDevice, const Bitmap& bitmap,
                    const Rect& into, double alpha, const std::optional<std::array<int, 4>>& deviceClip)
{
  cairo_t* cr = cairo_create(surface);
  // The clip is set while the matrix is still the identity, so its numbers are device pixels: {8,
  // 11, 29, 40} clips to 21 by 29 pixels. Set after the matrix, it would turn and scale with the
  // picture.
  if (deviceClip) {
    const auto [x0, y0, x1, y1] = *deviceClip;
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
  }
  const TransformStruct& m = userToDevice.transformStruct();
  cairo_matrix_t ctm;
  cairo_matrix_init(&ctm, m.m11, m.m12, m.m21, m.m22, m.tX, m.tY);
  cairo_set_matrix(cr, &ctm);
  // The cairo surface made below borrows this memory and does not copy it, so `pixels` has to live
  // until the painting is done. The const_cast is only for cairo's signature: the picture is a
  // source and is read, not written.
  const auto pixels = bitmap.drawingPixels(RenderingIntent::Default);
  const int w = bitmap.pixelsWide();
  const int h = bitmap.pixelsHigh();
  cairo_surface_t* picture = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(pixels->data()),
                                                                 CAIRO_FORMAT_ARGB32, w, h, w * 4);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(picture);
  cairo_matrix_t toPicture;
  const double sx = w / into.width();
  const double sy = h / into.height();
  // A pattern matrix maps user space to picture pixels, the reverse of a drawing matrix. The
  // negative y scale puts row 0 at the top of `into`, where y is largest. With `into` at (-11.5,
  // -8.5), 23 by 17, the corner (-11.5, 8.5) maps to (0, 0) and (11.5, -8.5) to (23, 17).
  cairo_matrix_init(&toPicture, sx, 0, 0, -sy, -into.minX() * sx, into.maxY() * sy);
  cairo_pattern_set_matrix(pattern, &toPicture);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_NONE);
  cairo_pattern_set_filter(pattern, CAIRO_FILTER_GOOD);
  cairo_set_source(cr, pattern);
  // Painting fills the whole clip instead of a path of the picture's size, so the soft edge that
  // interpolation leaves past the rectangle is kept.
  cairo_paint_with_alpha(cr, alpha);
  cairo_destroy(cr);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(picture);
  cairo_surface_flush(surface);
}

// Makes a surface that starts with the given pixels; the caller must destroy it. `pixels` has to
// hold wide * high values in packed rows, which are copied one by one because cairo chooses the
// surface's stride.
cairo_surface_t* surfaceWith(const std::vector<std::uint32_t>& pixels, int wide, int high)
{
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, wide, high);
  const int stride = cairo_image_surface_get_stride(surface);
  cairo_surface_flush(surface);
  for (int y = 0; y < high; ++y)
    std::memcpy(cairo_image_surface_get_data(surface) + y * stride, pixels.data() + std::size_t(y) * wide,
                std::size_t(wide) * 4);
  // Cairo has to be told that its memory was written directly, or it may go on using what it knew
  // of the old contents.
  cairo_surface_mark_dirty(surface);
  return surface;
}

// The reverse of surfaceWith: packs the rows without stride padding, so that an index means the
// same pixel in both vectors compared. The surface stays the caller's.
std::vector<std::uint32_t> pixelsOf(cairo_surface_t* surface)
{
  const int wide = cairo_image_surface_get_width(surface);
  const int high = cairo_image_surface_get_height(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  cairo_surface_flush(surface);
  std::vector<std::uint32_t> result(std::size_t(wide) * high);
  for (int y = 0; y < high; ++y)
    std::memcpy(result.data() + std::size_t(y) * wide, cairo_image_surface_get_data(surface) + y * stride,
                std::size_t(wide) * 4);
  return result;
}

// The target's pixels as cairo's own drawing leaves them.
std::vector<std::uint32_t> drawnByCairo(const std::vector<std::uint32_t>& background, int wide, int high,
                                        const AffineTransform& userToDevice, const Bitmap& bitmap, const Rect& into,
                                        const Placement& c)
{
  cairo_surface_t* surface = surfaceWith(background, wide, high);
  // Cairo takes a single opacity, so the context's alpha and the fraction of the draw are
  // multiplied: 0.8 and 0.35 give 0.28.
  paintWithCairo(surface, userToDevice, bitmap, into, c.alpha * c.fraction, c.deviceClip);
  std::vector<std::uint32_t> result = pixelsOf(surface);
  cairo_surface_destroy(surface);
  return result;
}

// A context drawing straight onto a cairo surface of the test's making.
class SurfaceContext : public CairoGraphicsContext {
public:
  explicit SurfaceContext(cairo_surface_t* surface) : CairoGraphicsContext(surface, AffineTransform()) {}
  void finish() { flush(); }
};

// Compares the four bytes of each pixel separately, so that a carry between channels cannot hide
// or inflate a difference. It stops at the end of the shorter vector.
int largestChannelDifference(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b)
{
  int largest = 0;
  for (std::size_t i = 0; i < std::min(a.size(), b.size()); ++i)
    for (int shift = 0; shift < 32; shift += 8)
      largest = std::max(largest, std::abs(int((a[i] >> shift) & 0xff) - int((b[i] >> shift) & 0xff)));
  return largest;
}

}  // namespace

TEST(BitmapClearOutside, MatchesCairosDrawingOfThePictureUnclipped)
{
  const Bitmap picture = contrastyPicture();
  // The picture's sides are odd, so upright at one to one a centre on a half puts its edges on
  // whole pixels: 20.5 - 11.5 = 9 and 19.5 - 8.5 = 11. Centres such as 20.37 leave them between
  // pixels, which forces interpolation.
  const Placement placements[] = {
      {.name = "turned at one to one", .degrees = 30},
      {.name = "turned back, one and a half up", .degrees = -73, .scale = 1.5, .backing = 1.5, .fraction = 1},
      {.name = "turned past half round, flipped, twice up",
       .degrees = 200,
       .scale = 2,
       .backing = 2,
       .flipped = true,
       .fraction = 0.35,
       .alpha = 0.8},
      {.name = "upright between pixels", .centreX = 20.37, .centreY = 19.11},
      {.name = "upright on whole pixels: cairo copies it", .centreX = 20.5, .centreY = 19.5},
      {.name = "a quarter turn on whole pixels", .degrees = 90, .centreX = 20, .centreY = 20.5},
      {.name = "upright, scaled up between pixels", .scale = 1.7, .centreX = 20.37, .centreY = 19.11},
      {.name = "slightly shrunk, still bilinear", .degrees = 12, .scale = 0.8},
      {.name = "partly off the target", .degrees = 41, .scale = 1.5, .centreX = 3.2, .centreY = 37.9},
      {.name = "cut by a tile", .degrees = 17, .scale = 1.5, .deviceClip = std::array{8, 11, 29, 40}},
      {.name = "shrunk by half: cairo's wider filter", .degrees = 20, .scale = 0.5, .fraction = 0.9},
  };
  for (const Placement& c : placements) {
    SCOPED_TRACE(c.name);
    auto context = ImageContext::create({kSide, kSide}, c.backing);
    ASSERT_TRUE(context);
    // A translucent fill, then an opaque strip in one corner, so that the picture is blended over
    // both kinds of backdrop.
    context->setFillColor(Color::deviceRGB(0.2, 0.6, 0.9, 0.5));
    context->fillRect(Rect(0, 0, kSide, kSide));
    context->setFillColor(Color::deviceRGB(0.9, 0.1, 0.3, 1));
    context->fillRect(Rect(kSide / 2, 0, kSide / 2, kSide / 3));
    const std::vector<std::uint32_t> background = pixeltest::premultipliedPixels(*context);

    if (c.deviceClip) {
      // A clip of whole device pixels, as a tile's is.
      const auto [x0, y0, x1, y1] = *c.deviceClip;
      // Model y grows upwards while the clip's y counts down, so the rectangle starts at the
      // distance of y1 from the bottom. For {8, 11, 29, 40} on 40 rows this is 0, giving the
      // rectangle (8, 0, 21, 29). It must be clipped before the transforms below, or it would turn
      // with the picture.
      const double top = context->pixelsHigh() - y1;
      context->clipToRect(Rect(x0 / c.backing, top / c.backing, (x1 - x0) / c.backing, (y1 - y0) / c.backing));
    }
    const double unit = c.scale / c.backing;  // model units per picture pixel
    const Rect into(0, 0, kPictureWide * unit, kPictureHigh * unit);
    // The transform added last acts on the picture first: it is centred on the origin, flipped,
    // turned about its middle and then moved to its centre. In another order the turn would swing
    // it away from there.
    context->concatTransform(AffineTransform::translation(c.centreX, c.centreY));
    context->concatTransform(AffineTransform::rotationByDegrees(c.degrees));
    context->concatTransform(AffineTransform::scaling(c.flipped ? -1 : 1, 1));
    context->concatTransform(AffineTransform::translation(-into.width() / 2, -into.height() / 2));
    context->setAlpha(c.alpha);
    const std::optional<AffineTransform> userToDevice = context->pixelTransform();
    ASSERT_TRUE(userToDevice);
    context->drawBitmapClearOutside(picture, into, c.fraction);

    const std::vector<std::uint32_t> drawn = pixeltest::premultipliedPixels(*context);
    const std::vector<std::uint32_t> expected = drawnByCairo(background, context->pixelsWide(), context->pixelsHigh(),
                                                             *userToDevice, picture, into, c);
    EXPECT_GT(pixeltest::countDiffering(drawn, background), 100u);
    // Sampled and rounded as cairo does: nearly every pixel is the same.
    EXPECT_LE(largestChannelDifference(drawn, expected), 1);
    EXPECT_LE(pixeltest::countDiffering(drawn, expected), 4u);
  }
}

TEST(BitmapClearOutside, DrawsAsDrawBitmapWhereThePictureHasAClearMargin)
{
  // A drag image: graphics inside a clear margin. Cut at its rectangle or
  // faded past it, its edge is clear either way.
  auto bitmap = Bitmap::create(20, 14, ColorSpace::genericRGB(), true);
  ASSERT_TRUE(bitmap);
  for (int y = 0; y < 14; ++y) {
    std::uint8_t* p = bitmap->mutableRow(y);
    for (int x = 0; x < 20; ++x, p += 4) {
      // The margin is two pixels wide on each side, leaving columns 2 to 17 and rows 2 to 11
      // visible. Interpolation between neighbouring pixels at the rectangle's edge then meets only
      // clear ones.
      const bool inside = x >= 2 && x < 18 && y >= 2 && y < 12;
      p[0] = static_cast<std::uint8_t>(x * 12);
      p[1] = static_cast<std::uint8_t>(y * 18);
      p[2] = 200;
      // Alpha cycles through 255, 195 and 135 along the diagonals; at (2, 2) the remainder is 1,
      // which gives 195.
      p[3] = inside ? static_cast<std::uint8_t>(255 - (x + y) % 3 * 60) : 0;
    }
  }
  const auto draw = [&](bool clearOutside) {
    auto context = ImageContext::create({32, 32});
    context->setFillColor(Color::deviceRGB(1, 1, 0.5, 1));
    context->fillRect(Rect(0, 0, 32, 32));
    context->concatTransform(AffineTransform::translation(16.2, 15.7));
    context->concatTransform(AffineTransform::rotationByDegrees(-35));
    const Rect into(-10, -7, 20, 14);
    if (clearOutside)
      context->drawBitmapClearOutside(*bitmap, into, 0.5);
    else
      context->drawBitmap(*bitmap, into, 0.5);
    return pixeltest::premultipliedPixels(*context);
  };
  EXPECT_LE(largestChannelDifference(draw(true), draw(false)), 1);
}

TEST(BitmapClearOutside, DrawsIntoASurfaceWhoseDeviceSpaceIsMoved)
{
  // A tile of a larger view: the surface's pixels lie at an offset from
  // device space.
  const Bitmap picture = contrastyPicture();
  std::vector<std::uint32_t> background(36 * 30);
  for (std::size_t i = 0; i < background.size(); ++i)
    background[i] = i % 7 < 3 ? 0x80402010u : 0xff10a0f0u;
  const Rect into(-11.5, -8.5, 23, 17);
  AffineTransform place = AffineTransform::rotationByDegrees(-28);
  // The picture's centre lands at (-12.3, 75.8) in device space. The surface's offset of (31, -60)
  // brings it to pixel (18.7, 15.8), near the middle of the 36 by 30 surface; if the offset were
  // ignored, it would miss the surface.
  place.appendTransform(AffineTransform::translation(-12.3, 75.8));

  cairo_surface_t* drawnSurface = surfaceWith(background, 36, 30);
  cairo_surface_set_device_offset(drawnSurface, 31, -60);
  std::optional<AffineTransform> userToDevice;
  {
    // The block ends the context's life before the surface is read and destroyed.
    SurfaceContext context(drawnSurface);
    context.concatTransform(place);
    userToDevice = context.pixelTransform();
    context.drawBitmapClearOutside(picture, into, 0.7);
    context.finish();
  }
  ASSERT_TRUE(userToDevice);
  cairo_surface_t* expectedSurface = surfaceWith(background, 36, 30);
  cairo_surface_set_device_offset(expectedSurface, 31, -60);
  // The matrix excludes the surface's offset, which cairo adds itself, so the expected surface
  // needs the same offset as the drawn one.
  paintWithCairo(expectedSurface, *userToDevice, picture, into, 0.7, std::nullopt);

  const std::vector<std::uint32_t> drawn = pixelsOf(drawnSurface);
  const std::vector<std::uint32_t> expected = pixelsOf(expectedSurface);
  EXPECT_GT(pixeltest::countDiffering(drawn, background), 100u);
  EXPECT_LE(largestChannelDifference(drawn, expected), 1);
  EXPECT_LE(pixeltest::countDiffering(drawn, expected), 4u);
  cairo_surface_destroy(drawnSurface);
  cairo_surface_destroy(expectedSurface);
}
