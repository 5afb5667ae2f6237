#include "platform/drawing/CairoGraphicsContext.h"

#include "platform/color/ColorProfile.h"
#include "platform/drawing/BilinearPicture.h"
#include "platform/drawing/ChannelPass.h"
#include "platform/drawing/GridStrokeRaster.h"
#include "platform/drawing/HairlineRaster.h"
#include "platform/drawing/KeptPDFPages.h"
#include "platform/drawing/PixelBufferContext.h"
#include "platform/drawing/TiledDrawing.h"

#include "platform/images/Bitmap.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/drawing/Recording.h"
#include "platform/drawing/ShadingSampler.h"
#include "platform/drawing/ShadowBlur.h"
#include "platform/drawing/SmoothStrokeRaster.h"
#include "platform/drawing/WideVectors.h"

#include <cairo.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <memory>
#include <new>
#include <optional>
#include <span>
#include <tuple>
#include <vector>

namespace platform {

namespace {

// A rectangle in device pixels (x to the right, y as the surface's rows).
struct DeviceBox {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;

  bool isEmpty() const { return !(x1 > x0 && y1 > y0); }
  DeviceBox expanded(double d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
  DeviceBox offset(double dx, double dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
  bool contains(const DeviceBox& o) const { return o.x0 >= x0 && o.y0 >= y0 && o.x1 <= x1 && o.y1 <= y1; }
  DeviceBox intersected(const DeviceBox& o) const
  {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  // The box around both; an empty box adds nothing.
  DeviceBox united(const DeviceBox& o) const
  {
    if (o.isEmpty())
      return *this;
    if (isEmpty())
      return o;
    return {std::min(x0, o.x0), std::min(y0, o.y0), std::max(x1, o.x1), std::max(y1, o.y1)};
  }
  // The smallest box of whole pixels containing this one.
  DeviceBox integral() const { return {std::floor(x0), std::floor(y0), std::ceil(x1), std::ceil(y1)}; }
};

// Past this many pixels a shadow image is not made (it could not be
// allocated anyway); the operation still draws.
constexpr double kMaxShadowPixels = 1 << 28;

// Operators for which a mask resampled by resampleAlphaForPlacement and
// placed on whole pixels gives the very pixels of the mask placed between
// them. The others either reach past the mask (cairo then treats a
// filtered mask's edges its own way) or are combined in floating point
// from the filtered samples, which rounds differently.
bool combinesResampledMasksAlike(cairo_operator_t op)
{
  switch (op) {
  case CAIRO_OPERATOR_OVER:
  case CAIRO_OPERATOR_ATOP:
  case CAIRO_OPERATOR_DEST:
  case CAIRO_OPERATOR_DEST_OVER:
  case CAIRO_OPERATOR_DEST_OUT:
  case CAIRO_OPERATOR_XOR:
  case CAIRO_OPERATOR_ADD:
  case CAIRO_OPERATOR_MULTIPLY:
  case CAIRO_OPERATOR_SCREEN:
  case CAIRO_OPERATOR_OVERLAY:
  case CAIRO_OPERATOR_DARKEN:
  case CAIRO_OPERATOR_LIGHTEN:
  case CAIRO_OPERATOR_HARD_LIGHT:
  case CAIRO_OPERATOR_DIFFERENCE:
  case CAIRO_OPERATOR_EXCLUSION:
    return true;
  default:
    return false;
  }
}

// Whether an image surface's pixels cover the device box `box`; other
// surfaces are taken to reach as far as drawing goes.
bool surfaceTakesIn(cairo_surface_t* surface, const DeviceBox& box)
{
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return true;
  double offsetX = 0, offsetY = 0;
  cairo_surface_get_device_offset(surface, &offsetX, &offsetY);
  return box.x0 >= -offsetX && box.y0 >= -offsetY &&
         box.x1 <= -offsetX + cairo_image_surface_get_width(surface) &&
         box.y1 <= -offsetY + cairo_image_surface_get_height(surface);
}

// The memory of shadowed layers' images, kept from one such layer to the
// next on the thread that drew it: a step of a slider draws an example
// again and again, and its layer no longer takes fresh memory, cleared
// byte by byte, each time.
class LayerSurfaceMemory {
public:
  // Past this many bytes a block is given back rather than kept: each
  // thread that draws (the tile workers too) keeps at most one.
  static constexpr std::size_t kLargestKept = 1u << 20;

  // A block of at least `bytes`; null without memory.
  static LayerSurfaceMemory* take(std::size_t bytes)
  {
    std::unique_ptr<LayerSurfaceMemory>& spare = spareOfThisThread();
    if (spare && spare->size_ >= bytes)
      return spare.release();
    spare.reset();
    auto block = std::unique_ptr<LayerSurfaceMemory>(new (std::nothrow) LayerSurfaceMemory);
    if (!block)
      return nullptr;
    block->data_.reset(new (std::nothrow) unsigned char[bytes]);
    if (!block->data_)
      return nullptr;
    block->size_ = bytes;
    return block.release();
  }

  unsigned char* data() const { return data_.get(); }

  // Called when the surface over the block goes.
  static void giveBack(void* memory)
  {
    std::unique_ptr<LayerSurfaceMemory> block(static_cast<LayerSurfaceMemory*>(memory));
    std::unique_ptr<LayerSurfaceMemory>& spare = spareOfThisThread();
    if (block->size_ <= kLargestKept && (!spare || spare->size_ < block->size_))
      spare = std::move(block);
  }

private:
  LayerSurfaceMemory() = default;

  static std::unique_ptr<LayerSurfaceMemory>& spareOfThisThread()
  {
    thread_local std::unique_ptr<LayerSurfaceMemory> spare;
    return spare;
  }

  std::unique_ptr<unsigned char[]> data_;
  std::size_t size_ = 0;
};

// Marks a layer's image, and the memory kept for it.
const cairo_user_data_key_t kLayerImageKey{};
const cairo_user_data_key_t kLayerSurfaceMemoryKey{};

bool isLayerImage(cairo_surface_t* surface)
{
  return cairo_surface_get_user_data(surface, &kLayerImageKey) != nullptr;
}

// An image of `width` × `height` pixels in memory kept for layers, or in
// memory of its own past what is kept (fresh memory is cleared lazily, a
// page at a time where drawn into).
cairo_surface_t* layerImage(int width, int height)
{
  const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_ARGB32, width);
  if (stride <= 0 || height <= 0)
    return nullptr;
  const std::size_t bytes = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
  cairo_surface_t* surface = nullptr;
  if (bytes > LayerSurfaceMemory::kLargestKept) {
    surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  } else if (LayerSurfaceMemory* memory = LayerSurfaceMemory::take(bytes)) {
    surface = cairo_image_surface_create_for_data(memory->data(), CAIRO_FORMAT_ARGB32, width, height, stride);
    if (cairo_surface_set_user_data(surface, &kLayerSurfaceMemoryKey, memory, &LayerSurfaceMemory::giveBack) !=
        CAIRO_STATUS_SUCCESS)
      LayerSurfaceMemory::giveBack(memory);  // an error surface keeps no user data
  }
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_set_user_data(surface, &kLayerImageKey, surface, nullptr) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return surface;
}

// A context drawing into a clear image of the device box `box` (whole
// pixels), placed in the same device space, for a layer to draw into; null
// when it cannot be made.
cairo_t* contextOnSurfaceOfBox(const DeviceBox& box)
{
  const double w = box.x1 - box.x0;
  const double h = box.y1 - box.y0;
  if (w * h > kMaxShadowPixels)
    return nullptr;
  cairo_surface_t* surface = layerImage(static_cast<int>(w), static_cast<int>(h));
  if (!surface)
    return nullptr;
  cairo_surface_set_device_offset(surface, -box.x0, -box.y0);
  cairo_t* cr = cairo_create(surface);
  cairo_surface_destroy(surface);
  if (cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
    cairo_destroy(cr);
    return nullptr;
  }
  // Cleared by cairo, which then knows it clear, as it knows a group it
  // has just made: the first drawing into it is composited alike. (Over
  // pixels it does not know clear, cairo rounds some edges otherwise.)
  // Fresh memory of cairo's own it knows clear already.
  cairo_set_operator(cr, CAIRO_OPERATOR_CLEAR);
  cairo_paint(cr);
  cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
  return cr;
}

// Whether a shadowed layer over `surface` draws into an image of its own
// rather than a group of it: over an image of 32-bit pixels at one pixel
// to the device unit, where both come out the same.
bool takesLayerImages(cairo_surface_t* surface)
{
  if (cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return false;
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  double scaleX = 1, scaleY = 1;
  cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
  return (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24) && scaleX == 1 && scaleY == 1;
}

bool wholeDeviceOffset(cairo_surface_t* surface)
{
  double x = 0, y = 0;
  cairo_surface_get_device_offset(surface, &x, &y);
  double sx = 1, sy = 1;
  cairo_surface_get_device_scale(surface, &sx, &sy);
  return x == std::round(x) && y == std::round(y) && std::abs(x) < 1e9 && std::abs(y) < 1e9 && sx == 1 && sy == 1;
}

// Whether cairo places an image at `position` without filtering: its
// fixed-point coordinates keep 1/256 pixel, and what rounds to a whole
// pixel there is placed on it.
bool liesOnWholePixels(double position)
{
  return std::fmod(std::round(position * 256), 256.0) == 0;
}

cairo_matrix_t toCairo(const AffineTransform& t)
{
  const TransformStruct& m = t.transformStruct();
  cairo_matrix_t c;
  cairo_matrix_init(&c, m.m11, m.m12, m.m21, m.m22, m.tX, m.tY);
  return c;
}

AffineTransform fromCairo(const cairo_matrix_t& c)
{
  return AffineTransform(TransformStruct{c.xx, c.yx, c.xy, c.yy, c.x0, c.y0});
}

bool isUsable(const cairo_matrix_t& m)
{
  const double det = m.xx * m.yy - m.xy * m.yx;
  return std::isfinite(det) && det != 0 && std::isfinite(m.x0) && std::isfinite(m.y0);
}

// The platform's blend-mode order; cairo lists hard light before soft light.
cairo_operator_t blendOperator(int mode)
{
  static constexpr std::array<cairo_operator_t, kBlendModeCount> table{
      CAIRO_OPERATOR_OVER,        CAIRO_OPERATOR_MULTIPLY,    CAIRO_OPERATOR_SCREEN,
      CAIRO_OPERATOR_OVERLAY,     CAIRO_OPERATOR_DARKEN,      CAIRO_OPERATOR_LIGHTEN,
      CAIRO_OPERATOR_COLOR_DODGE, CAIRO_OPERATOR_COLOR_BURN,  CAIRO_OPERATOR_SOFT_LIGHT,
      CAIRO_OPERATOR_HARD_LIGHT,  CAIRO_OPERATOR_DIFFERENCE,  CAIRO_OPERATOR_EXCLUSION,
      CAIRO_OPERATOR_HSL_HUE,     CAIRO_OPERATOR_HSL_SATURATION, CAIRO_OPERATOR_HSL_COLOR,
      CAIRO_OPERATOR_HSL_LUMINOSITY,
  };
  return table[static_cast<std::size_t>(blendModeFromInteger(mode))];
}

cairo_operator_t operatorFor(CompositeOperation op, int blendMode)
{
  switch (op) {
  case CompositeOperation::SourceIn:
    return CAIRO_OPERATOR_IN;
  case CompositeOperation::SourceAtop:
    return CAIRO_OPERATOR_ATOP;
  case CompositeOperation::SourceOver:
    break;
  }
  return blendOperator(blendMode);
}

cairo_filter_t filterFor(ImageInterpolation i)
{
  switch (i) {
  case ImageInterpolation::None:
    return CAIRO_FILTER_NEAREST;
  case ImageInterpolation::Low:
    return CAIRO_FILTER_BILINEAR;
  case ImageInterpolation::High:
    return CAIRO_FILTER_BEST;
  case ImageInterpolation::Default:
  case ImageInterpolation::Medium:
    break;
  }
  return CAIRO_FILTER_GOOD;
}

void appendPath(cairo_t* cr, const BezierPath& path)
{
  for (const BezierPath::Element& e : path.elements()) {
    switch (e.kind) {
    case PathElement::MoveTo:
      cairo_move_to(cr, e.points[0].x, e.points[0].y);
      break;
    case PathElement::LineTo:
      cairo_line_to(cr, e.points[0].x, e.points[0].y);
      break;
    case PathElement::CurveTo:
      cairo_curve_to(cr, e.points[0].x, e.points[0].y, e.points[1].x, e.points[1].y, e.points[2].x,
                     e.points[2].y);
      break;
    case PathElement::ClosePath:
      cairo_close_path(cr);
      break;
    }
  }
}

cairo_fill_rule_t fillRuleOf(const BezierPath& path)
{
  return path.windingRule() == WindingRule::EvenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

// The colour as drawn: its RGB, or its grey in a channel pass.
RGBA drawnRGBA(const ChannelPass* channel, const Color& c)
{
  return channel ? channel->drawnRGBA(c) : c.toRGBA();
}

void setSourceColor(cairo_t* cr, const ChannelPass* channel, const Color& c, double alpha)
{
  const RGBA rgba = drawnRGBA(channel, c);
  cairo_set_source_rgba(cr, rgba.red, rgba.green, rgba.blue, rgba.alpha * alpha);
}

// The non-separable blend modes combine red, green and blue.
bool mixesLanes(cairo_operator_t op)
{
  return op >= CAIRO_OPERATOR_HSL_HUE && op <= CAIRO_OPERATOR_HSL_LUMINOSITY;
}

class DeviceClipCache;

// Where an operation paints: the cairo context and where its device space
// lies in the main target's device space (a shadow image starts at its box).
struct Target {
  cairo_t* cr;
  double originX = 0;
  double originY = 0;
  cairo_operator_t op = CAIRO_OPERATOR_OVER;
  // Shapes the clip cuts must paint what they paint uncut.
  bool cutShapesMatchUncut = true;
  // The clip of `cr` as last found, while it stays; none to find it afresh.
  DeviceClipCache* clip = nullptr;

  // The matrix that makes user space the main target's device pixels.
  void setPixelMatrix() const
  {
    cairo_matrix_t m;
    cairo_matrix_init_translate(&m, -originX, -originY);
    cairo_set_matrix(cr, &m);
  }
};

// A shadow's blurred alpha, placed on whole device pixels.
struct PlacedShadowMask {
  const std::uint8_t* samples = nullptr;
  std::size_t stride = 0;
  int x = 0, y = 0, width = 0, height = 0;  // device pixels
};

// Composites a shadow's mask in its colour by itself, together with what is
// painted right after it, where it can give the very pixels cairo gives.
// Answers false to leave the shadow to cairo.
class ShadowCompositor {
public:
  virtual bool composite(const PlacedShadowMask& mask, cairo_operator_t op, const RGBA& colour) = 0;

protected:
  ~ShadowCompositor() = default;
};

// The alpha of `count` premultiplied ARGB pixels, each also ORed into its
// place in `columns`. Answers whether any is not 0: the copy finds where
// the pixels are clear on the way, rather than a second pass over it.
PELLMARK_WIDE_VECTORS bool copyAlphaOfPixels(const std::uint32_t* __restrict pixels, std::uint8_t* __restrict alpha,
                                             std::uint8_t* __restrict columns, int count)
{
  std::uint8_t any = 0;
  for (int i = 0; i < count; ++i) {
    const auto a = static_cast<std::uint8_t>(pixels[i] >> 24);
    alpha[i] = a;
    columns[i] |= a;
    any |= a;
  }
  return any != 0;
}

// Past this many pixels a shape is painted straight, whatever the clip.
constexpr double kMaxShapeMaskPixels = 16.0 * 1024 * 1024;

DeviceBox deviceBoxOfUserExtents(cairo_t* cr, double x0, double y0, double x1, double y1)
{
  DeviceBox box{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y1}}) {
    cairo_user_to_device(cr, &x, &y);
    box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
  }
  return box;
}

// The clip in device space: the box around it, and the boxes it is made of
// when it is a region of whole pixels (else the one box around it). Asked
// for in user space, cairo answers the box around the clip there, which
// under a turned transform, turned back, would reach well past the clip.
struct DeviceClip {
  DeviceBox extents;
  std::vector<DeviceBox> boxes;
  // The same boxes in whole pixels, when the clip is a region of them.
  std::optional<std::vector<HairlineRaster::Box>> pixelBoxes;

  bool contains(const DeviceBox& b) const
  {
    return std::any_of(boxes.begin(), boxes.end(), [&b](const DeviceBox& c) {
      return b.x0 >= c.x0 && b.y0 >= c.y0 && b.x1 <= c.x1 && b.y1 <= c.y1;
    });
  }
};

DeviceClip deviceClipOf(cairo_t* cr)
{
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_identity_matrix(cr);
  DeviceClip clip;
  double x0, y0, x1, y1;
  cairo_clip_extents(cr, &x0, &y0, &x1, &y1);
  clip.extents = deviceBoxOfUserExtents(cr, x0, y0, x1, y1);
  cairo_rectangle_list_t* rectangles = cairo_copy_clip_rectangle_list(cr);
  if (rectangles->status == CAIRO_STATUS_SUCCESS) {
    clip.pixelBoxes.emplace();
    for (int i = 0; i < rectangles->num_rectangles; ++i) {
      const cairo_rectangle_t& r = rectangles->rectangles[i];
      clip.boxes.push_back(deviceBoxOfUserExtents(cr, r.x, r.y, r.x + r.width, r.y + r.height));
      clip.pixelBoxes->push_back({static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.width),
                                  static_cast<int>(r.y + r.height)});
    }
  }
  cairo_rectangle_list_destroy(rectangles);
  if (clip.boxes.empty())
    clip.boxes.push_back(clip.extents);
  cairo_set_matrix(cr, &m);
  return clip;
}

// The device clip of a context, found when first asked for after the clip
// changed.
class DeviceClipCache {
public:
  const DeviceClip& of(cairo_t* cr)
  {
    if (!clip_)
      clip_ = deviceClipOf(cr);
    return *clip_;
  }
  void forget() { clip_.reset(); }

private:
  std::optional<DeviceClip> clip_;
};

// How far past its path a stroke can paint, in user space: the farthest a
// miter join or square cap can reach.
double reachOfStroke(cairo_t* cr)
{
  double factor = 1;
  if (cairo_get_line_join(cr) == CAIRO_LINE_JOIN_MITER)
    factor = std::max(factor, cairo_get_miter_limit(cr));
  if (cairo_get_line_cap(cr) == CAIRO_LINE_CAP_SQUARE)
    factor = std::max(factor, std::sqrt(2.0));
  return cairo_get_line_width(cr) / 2 * factor;
}

// Whether the clip is a region of whole pixels, which has no soft edges.
bool clipIsWholePixels(cairo_t* cr)
{
  // cairo lists a clip as rectangles only when it is a region of whole pixels.
  cairo_rectangle_list_t* rectangles = cairo_copy_clip_rectangle_list(cr);
  const bool whole = rectangles->status == CAIRO_STATUS_SUCCESS;
  cairo_rectangle_list_destroy(rectangles);
  return whole;
}

// With the default antialiasing or none (the two used here), cairo cuts a
// shape at the top and bottom of a surface exactly: each edge keeps its
// line and only starts or ends at another row. It does the same at the top
// and bottom of a clip that is one box of whole pixels, but not at the
// sides of either.
bool clipIsOneWholePixelBox(cairo_t* cr)
{
  // cairo lists a clip as rectangles only when it is a region of whole pixels.
  cairo_rectangle_list_t* rectangles = cairo_copy_clip_rectangle_list(cr);
  const bool oneBox = rectangles->status == CAIRO_STATUS_SUCCESS && rectangles->num_rectangles == 1;
  cairo_rectangle_list_destroy(rectangles);
  return oneBox;
}

// Whether cairo strokes the current path as boxes: straight edges along
// the device's axes only, under a transform that keeps them so, mitred
// corners that stay mitred at right angles, ends that are not round and no
// dashes. A clip of whole pixels cuts such boxes exactly.
bool strokesAsBoxes(cairo_t* cr)
{
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0)
    return false;
  if (cairo_get_line_join(cr) != CAIRO_LINE_JOIN_MITER || cairo_get_miter_limit(cr) < std::sqrt(2.0) ||
      cairo_get_line_cap(cr) == CAIRO_LINE_CAP_ROUND || cairo_get_dash_count(cr) > 0)
    return false;
  cairo_path_t* path = cairo_copy_path(cr);
  bool boxes = path->status == CAIRO_STATUS_SUCCESS;
  cairo_path_data_t start{}, last{};
  auto alongAnAxis = [](const cairo_path_data_t& a, const cairo_path_data_t& b) {
    return a.point.x == b.point.x || a.point.y == b.point.y;
  };
  for (int i = 0; boxes && i < path->num_data; i += path->data[i].header.length) {
    const cairo_path_data_t& element = path->data[i];
    switch (element.header.type) {
    case CAIRO_PATH_MOVE_TO:
      start = last = path->data[i + 1];
      break;
    case CAIRO_PATH_LINE_TO:
      boxes = alongAnAxis(last, path->data[i + 1]);
      last = path->data[i + 1];
      break;
    case CAIRO_PATH_CLOSE_PATH:
      boxes = alongAnAxis(last, start);
      last = start;
      break;
    default:
      boxes = false;
    }
  }
  cairo_path_destroy(path);
  return boxes;
}

// Where cairo paints a shape that the clip cuts through, it builds the
// shape's outline only as far as the clip reaches, and the edges it cuts
// come out a little differently: a shape repaired under a small clip would
// not match what a full redraw shows. On pixels, such a shape is therefore
// made into a coverage mask across its box's whole width, which no clip
// limits at the sides, and the mask is painted under the clip. Shapes
// inside the clip, or cut only where cairo cuts exactly, vector output,
// unbounded operators and huge shapes are painted directly.
// Answers false when the shape is left to the caller.
bool paintCutShapeThroughMask(const Target& t, bool stroke)
{
  if (!t.cutShapesMatchUncut)
    return false;
  cairo_t* cr = t.cr;
  const bool bounded = t.op == CAIRO_OPERATOR_OVER || t.op >= CAIRO_OPERATOR_MULTIPLY;
  if (!bounded || cairo_surface_get_type(cairo_get_group_target(cr)) != CAIRO_SURFACE_TYPE_IMAGE)
    return false;
  // A shape inside one box of a clip made of several is not cut.
  std::optional<DeviceClip> found;
  const DeviceClip& deviceClip = t.clip ? t.clip->of(cr) : found.emplace(deviceClipOf(cr));
  const DeviceBox& clip = deviceClip.extents;
  auto isInsideClip = [&deviceClip](const DeviceBox& b) { return deviceClip.contains(b); };
  // Most shapes lie well inside the clip, which a box around the path's
  // points, and for a stroke as far past them as it can reach, shows
  // without tessellating the shape. The shape lies inside that box; so the
  // mask of a cut shape takes it too.
  double x0, y0, x1, y1;
  cairo_path_extents(cr, &x0, &y0, &x1, &y1);
  const DeviceBox pathBox = deviceBoxOfUserExtents(cr, x0, y0, x1, y1).expanded(1).integral();
  const double reach = stroke ? reachOfStroke(cr) : 0;
  DeviceBox box = deviceBoxOfUserExtents(cr, x0 - reach, y0 - reach, x1 + reach, y1 + reach).expanded(1).integral();
  if (isInsideClip(box))
    return false;  // nothing is cut
  if (stroke && isInsideClip(pathBox)) {
    // The path lies inside and only its joins and caps could reach out,
    // which they rarely do as far as they could: the stroke's own extents
    // decide. Where the path itself reaches the clip's edge, the stroke is
    // all but certainly cut, and running the stroker once more to say so
    // would cost more than the mask it might save.
    cairo_stroke_extents(cr, &x0, &y0, &x1, &y1);
    box = deviceBoxOfUserExtents(cr, x0, y0, x1, y1).expanded(1).integral();
    if (isInsideClip(box))
      return false;
  }
  if (box.x0 >= clip.x0 && box.x1 <= clip.x1 && clipIsOneWholePixelBox(cr))
    return false;  // cut at its top or bottom only, which cairo does exactly
  // Boxes stroked are cut exactly on every side. (Fills are left to the
  // mask: in a text view's repair, a cut fill of such a path came out apart
  // from the same fill uncut, for a reason not yet found.)
  if (stroke && strokesAsBoxes(cr) && clipIsWholePixels(cr))
    return false;

  const double w = box.x1 - box.x0;
  const double h = box.y1 - box.y0;
  if (!std::isfinite(w) || !std::isfinite(h) || !(w > 0) || !(h > 0) || w * h > kMaxShapeMaskPixels ||
      std::abs(box.x0) > 1e9 || std::abs(box.y0) > 1e9)
    return false;
  // The mask keeps the box's whole width, and only the rows the clip lets
  // through: cut there, the mask's own edges cut the shape exactly.
  const DeviceBox masked{box.x0, std::max(box.y0, std::floor(clip.y0)), box.x1, std::min(box.y1, std::ceil(clip.y1))};
  if (masked.isEmpty()) {
    cairo_new_path(cr);
    return true;  // nothing of it shows
  }

  cairo_surface_t* mask = cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(w),
                                                     static_cast<int>(masked.y1 - masked.y0));
  cairo_surface_set_device_offset(mask, -masked.x0, -masked.y0);
  cairo_t* mcr = cairo_create(mask);
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_set_matrix(mcr, &m);
  cairo_path_t* path = cairo_copy_path(cr);
  cairo_append_path(mcr, path);
  cairo_path_destroy(path);
  cairo_set_antialias(mcr, cairo_get_antialias(cr));
  cairo_set_tolerance(mcr, cairo_get_tolerance(cr));
  if (stroke) {
    cairo_set_line_width(mcr, cairo_get_line_width(cr));
    cairo_set_line_cap(mcr, cairo_get_line_cap(cr));
    cairo_set_line_join(mcr, cairo_get_line_join(cr));
    cairo_set_miter_limit(mcr, cairo_get_miter_limit(cr));
    const int dashes = cairo_get_dash_count(cr);
    std::vector<double> dash(static_cast<std::size_t>(dashes));
    double phase = 0;
    if (dashes > 0)
      cairo_get_dash(cr, dash.data(), &phase);
    cairo_set_dash(mcr, dash.data(), dashes, phase);
    cairo_stroke(mcr);
  } else {
    cairo_set_fill_rule(mcr, cairo_get_fill_rule(cr));
    cairo_fill(mcr);
  }
  cairo_destroy(mcr);
  cairo_surface_flush(mask);

  cairo_new_path(cr);
  cairo_save(cr);
  cairo_identity_matrix(cr);
  cairo_mask_surface(cr, mask, 0, 0);
  cairo_restore(cr);
  cairo_surface_destroy(mask);
  return true;
}

void strokeCurrentPath(const Target& t)
{
  if (!paintCutShapeThroughMask(t, true))
    cairo_stroke(t.cr);
}

// Whether filling `path` on `cr` covers every device pixel wholly or not
// at all: straight edges only, each along a row or column of the pixel
// grid (a box of whole pixels, such as a view's background). A clip then
// cuts the fill exactly where a full redraw would show its edge.
bool fillCoversWholePixels(cairo_t* cr, const BezierPath& path)
{
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  if (m.xy != 0 || m.yx != 0)
    return false;
  auto alongGrid = [](Point a, Point b) { return a.x == b.x || a.y == b.y; };
  Point start;
  Point last;
  bool hasPoint = false;
  bool inSubpath = false;
  bool exact = true;
  // A fill closes every subpath, whether the path says so or not.
  auto closeSubpath = [&] {
    if (inSubpath && !alongGrid(last, start))
      exact = false;
    last = start;
    inSubpath = false;
  };
  for (const BezierPath::Element& e : path.elements()) {
    if (e.kind == PathElement::CurveTo)
      return false;
    if (e.kind == PathElement::ClosePath) {
      closeSubpath();
      continue;
    }
    Point p = e.points[0];
    cairo_user_to_device(cr, &p.x, &p.y);
    const Point grid{std::round(p.x), std::round(p.y)};
    if (!(std::abs(p.x - grid.x) < 1e-7) || !(std::abs(p.y - grid.y) < 1e-7))
      return false;
    if (e.kind == PathElement::MoveTo || !hasPoint) {
      closeSubpath();
      start = grid;
    } else {
      if (!inSubpath)
        start = last;  // a line after a close starts where that subpath did
      if (!alongGrid(last, grid))
        return false;
    }
    last = grid;
    hasPoint = true;
    inSubpath = true;
  }
  closeSubpath();
  return exact;
}

// Fills `path` in `colour` straight into the target's own pixels where
// that gives cairo's pixels: see its definition. False, with nothing
// filled, elsewhere.
bool fillOpaqueBoxOfWholePixels(cairo_t* cr, const BezierPath& path, const RGBA& colour);

// Paints the current path of the target. Source-in would clear outside the
// shape in cairo; clipping first keeps it to the shape as the platform does.
// A fill of whole pixels is cut by a clip as it shows uncut, so it needs no
// mask of its own.
void fillCurrentPath(const Target& t, bool coversWholePixels)
{
  if (t.op == CAIRO_OPERATOR_IN) {
    cairo_save(t.cr);
    cairo_clip(t.cr);
    cairo_paint(t.cr);
    cairo_restore(t.cr);
  } else if (coversWholePixels || !paintCutShapeThroughMask(t, false)) {
    cairo_fill(t.cr);
  }
}

// The surface of an 8-bit or 1-bit mask as cairo alpha (the inverse of the
// mask's samples); 1-bit rows are read from the most significant bit.
cairo_surface_t* alphaSurfaceForMask(const ImageMask& mask)
{
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_A8, mask.width, mask.height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS)
    return surface;
  cairo_surface_flush(surface);
  unsigned char* data = cairo_image_surface_get_data(surface);
  const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(surface));
  for (int y = 0; y < mask.height; ++y) {
    const std::uint8_t* in = mask.samples.data() + mask.bytesPerRow * static_cast<std::size_t>(y);
    unsigned char* out = data + stride * static_cast<std::size_t>(y);
    if (mask.bitsPerSample == 8) {
      for (int x = 0; x < mask.width; ++x)
        out[x] = static_cast<unsigned char>(255 - in[x]);
    } else {
      for (int x = 0; x < mask.width; ++x) {
        const bool masked = (in[x >> 3] >> (7 - (x & 7))) & 1;
        out[x] = masked ? 0 : 255;
      }
    }
  }
  cairo_surface_mark_dirty(surface);
  return surface;
}

// Maps user space onto the pixels of a w × h raster drawn into `into`, row
// 0 at the top of the rectangle (user y grows upwards).
cairo_matrix_t rasterMatrix(const Rect& into, int w, int h)
{
  const double sx = w / into.width();
  const double sy = h / into.height();
  cairo_matrix_t m;
  cairo_matrix_init(&m, sx, 0, 0, -sy, -into.minX() * sx, into.maxY() * sy);
  return m;
}

bool isDrawableRect(const Rect& r)
{
  return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) &&
         std::isfinite(r.height()) && r.width() != 0 && r.height() != 0;
}

// Paints `pattern` (already placed) inside `into`, at `alpha`, through the
// target's operator.
void paintPatternInRect(const Target& t, cairo_pattern_t* pattern, const Rect& into, double alpha,
                        cairo_pattern_t* mask = nullptr)
{
  cairo_save(t.cr);
  cairo_new_path(t.cr);
  cairo_rectangle(t.cr, into.minX(), into.minY(), into.width(), into.height());
  cairo_clip(t.cr);
  cairo_set_source(t.cr, pattern);
  if (mask)
    cairo_mask(t.cr, mask);
  else
    cairo_paint_with_alpha(t.cr, alpha);
  cairo_restore(t.cr);
}

// --- Pictures kept resampled --------------------------------------------------
//
// A canvas draws the same pictures at the same scale again and again: each
// repair, each change nearby. Resampling a large picture through cairo's
// better filters costs tens of nanoseconds a device pixel, and converting it
// into the drawing space first costs as much again for every pixel of the
// picture, shown or not. So a context that keeps resampled pictures draws a
// picture from square tiles of device pixels, each resampled once through
// the very filter and placement the picture is drawn with, from only the
// part of the picture it shows, and kept with the picture's pixels. A later
// drawing at the same scale and the same fraction of a pixel (a scroll by
// whole pixels, another repair) copies the tiles it meets.

constexpr int kResampledTileSide = 128;

// Where an upright picture lands on the device, up to whole device
// pixels: the device-to-picture scale, the fraction of a pixel the picture's
// origin lies past a whole one, the filter and antialiasing.
struct PicturePlacement {
  cairo_matrix_t deviceToPicture;  // the whole of it, as drawn this time
  double originX = 0, originY = 0;  // the whole device pixel the picture's origin lies in
  double phaseX = 0, phaseY = 0;    // and how far past it
  cairo_filter_t filter = CAIRO_FILTER_GOOD;
  cairo_antialias_t antialias = CAIRO_ANTIALIAS_DEFAULT;

  // Picture pixels per device pixel along the device's axes, at most.
  double sourceStep() const
  {
    const double alongX = std::hypot(deviceToPicture.xx, deviceToPicture.yx);
    const double alongY = std::hypot(deviceToPicture.xy, deviceToPicture.yy);
    return std::max(alongX, alongY);
  }

  // The tile's device pixels to picture pixels, from the placement alone
  // (not from this drawing's whole-pixel offset), so that a tile's pixels
  // are the same whichever drawing makes them.
  cairo_matrix_t tileToPicture(int column, int row) const
  {
    cairo_matrix_t m = deviceToPicture;
    const double dx = column * kResampledTileSide - phaseX;
    const double dy = row * kResampledTileSide - phaseY;
    m.x0 = m.xx * dx + m.xy * dy;
    m.y0 = m.yx * dx + m.yy * dy;
    return m;
  }

  ConvertedPixelsCache::Conversion conversion(RenderingIntent intent, int column, int row) const
  {
    ConvertedPixelsCache::Conversion c{.targetProfile = ColorProfile::genericRGB()->serial(),
                                       .intent = static_cast<int>(intent),
                                       .variant = 0};
    const auto bits = [](double v) { return std::bit_cast<std::uint64_t>(v); };
    c.placement = {bits(deviceToPicture.xx),
                   bits(deviceToPicture.yx),
                   bits(deviceToPicture.xy),
                   bits(deviceToPicture.yy),
                   bits(phaseX),
                   bits(phaseY),
                   static_cast<std::uint64_t>(filter),
                   static_cast<std::uint64_t>(antialias),
                   static_cast<std::uint32_t>(column),
                   // The bit above the row keeps the key apart from the whole
                   // picture's, which is all zero.
                   (std::uint64_t{1} << 32) | static_cast<std::uint32_t>(row)};
    return c;
  }
};

std::optional<PicturePlacement> placementOf(cairo_t* cr, const cairo_matrix_t& userToPicture, cairo_filter_t filter)
{
  cairo_matrix_t deviceToUser;
  cairo_get_matrix(cr, &deviceToUser);
  if (cairo_matrix_invert(&deviceToUser) != CAIRO_STATUS_SUCCESS)
    return std::nullopt;
  PicturePlacement p;
  cairo_matrix_multiply(&p.deviceToPicture, &deviceToUser, &userToPicture);
  // A turned picture's edges and samples, resampled tile by tile, round a
  // few levels away from the whole picture's; an upright one's do not.
  if (p.deviceToPicture.xy != 0 || p.deviceToPicture.yx != 0)
    return std::nullopt;
  cairo_matrix_t pictureToDevice = p.deviceToPicture;
  if (!isUsable(pictureToDevice) || cairo_matrix_invert(&pictureToDevice) != CAIRO_STATUS_SUCCESS ||
      !std::isfinite(pictureToDevice.x0) || !std::isfinite(pictureToDevice.y0) ||
      std::abs(pictureToDevice.x0) > 1e9 || std::abs(pictureToDevice.y0) > 1e9)
    return std::nullopt;
  p.originX = std::floor(pictureToDevice.x0);
  p.originY = std::floor(pictureToDevice.y0);
  p.phaseX = pictureToDevice.x0 - p.originX;
  p.phaseY = pictureToDevice.y0 - p.originY;
  p.filter = filter;
  p.antialias = cairo_get_antialias(cr);
  return p;
}

// Whole picture pixels within `box` (picture space), widened by what the
// filter reaches around a sample and kept inside the picture.
struct PictureArea {
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  bool isEmpty() const { return x1 <= x0 || y1 <= y0; }
};

PictureArea pictureAreaFor(const cairo_matrix_t& toPicture, double width, double height, int reach, int pictureWide,
                           int pictureHigh)
{
  double x0 = std::numeric_limits<double>::infinity(), y0 = x0, x1 = -x0, y1 = -x0;
  for (const auto& [cx, cy] : {std::pair{0.0, 0.0}, {width, 0.0}, {0.0, height}, {width, height}}) {
    double x = cx, y = cy;
    cairo_matrix_transform_point(&toPicture, &x, &y);
    x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
  }
  const auto clampTo = [](double v, int limit) { return static_cast<int>(std::clamp(v, 0.0, double(limit))); };
  return {clampTo(std::floor(x0) - reach, pictureWide), clampTo(std::floor(y0) - reach, pictureHigh),
          clampTo(std::ceil(x1) + reach, pictureWide), clampTo(std::ceil(y1) + reach, pictureHigh)};
}

// A part of the picture converted for drawing: premultiplied words of
// the picture pixels in `area`.
struct ConvertedPart {
  PictureArea area;
  std::vector<std::uint8_t> pixels;
};

// How far cairo's filters reach around a sample, in picture pixels: at
// most four times their width, which is at most sixteen picture pixels. A
// sample that far from a part's edge never sees the edge repeated where
// the picture goes on.
int filterReach(const PicturePlacement& placement)
{
  return static_cast<int>(std::ceil(4 * std::clamp(placement.sourceStep(), 1.0, 16.0))) + 2;
}

PictureArea pictureAreaOfTile(const Bitmap& bitmap, const PicturePlacement& placement, int column, int row)
{
  return pictureAreaFor(placement.tileToPicture(column, row), kResampledTileSide, kResampledTileSide,
                        filterReach(placement), bitmap.pixelsWide(), bitmap.pixelsHigh());
}

// One tile: the picture resampled through the tile's placement from a
// converted part that holds all the tile needs, inside the picture's
// rectangle, whose edges give partly covered pixels their coverage as
// alpha.
std::vector<std::uint8_t> resampledTile(const Bitmap& bitmap, const ConvertedPart& part,
                                        const PicturePlacement& placement, int column, int row)
{
  constexpr int side = kResampledTileSide;
  std::vector<std::uint8_t> tile(static_cast<std::size_t>(side) * side * 4, 0);
  if (part.area.isEmpty())
    return tile;
  const int partWide = part.area.x1 - part.area.x0;
  const int partHigh = part.area.y1 - part.area.y0;
  const cairo_matrix_t tileToPicture = placement.tileToPicture(column, row);
  cairo_surface_t* target = cairo_image_surface_create_for_data(tile.data(), CAIRO_FORMAT_ARGB32, side, side, side * 4);
  cairo_surface_t* source = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(part.pixels.data()),
                                                                CAIRO_FORMAT_ARGB32, partWide, partHigh, partWide * 4);
  cairo_t* cr = cairo_create(target);
  cairo_matrix_t pictureToTile = tileToPicture;
  cairo_matrix_invert(&pictureToTile);
  cairo_set_matrix(cr, &pictureToTile);
  cairo_set_antialias(cr, placement.antialias);
  cairo_rectangle(cr, 0, 0, bitmap.pixelsWide(), bitmap.pixelsHigh());
  cairo_clip(cr);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(source);
  cairo_matrix_t pictureToPart;
  cairo_matrix_init_translate(&pictureToPart, -part.area.x0, -part.area.y0);
  cairo_pattern_set_matrix(pattern, &pictureToPart);
  // Repeated only at the picture's own edges: the part reaches past the
  // tile by more than the filter does.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, placement.filter);
  cairo_set_source(cr, pattern);
  cairo_paint(cr);
  cairo_pattern_destroy(pattern);
  cairo_destroy(cr);
  cairo_surface_destroy(source);
  cairo_surface_finish(target);
  cairo_surface_destroy(target);
  return tile;
}

// The tiles of one row of the grid, kept or made now. Those missing are
// made from one converted part under all of them, so that the picture
// pixels they share are converted once.
std::vector<ConvertedPixelsCache::Pixels> tilesOfRow(const Bitmap& bitmap, const PicturePlacement& placement,
                                                     RenderingIntent intent, int row, int firstColumn, int lastColumn)
{
  std::vector<ConvertedPixelsCache::Pixels> tiles;
  std::optional<int> firstMissing, lastMissing;
  for (int column = firstColumn; column <= lastColumn; ++column) {
    tiles.push_back(bitmap.keptConvertedPixels(placement.conversion(intent, column, row)));
    if (!tiles.back()) {
      firstMissing = firstMissing.value_or(column);
      lastMissing = column;
    }
  }
  if (!firstMissing)
    return tiles;
  const PictureArea first = pictureAreaOfTile(bitmap, placement, *firstMissing, row);
  const PictureArea last = pictureAreaOfTile(bitmap, placement, *lastMissing, row);
  ConvertedPart part;
  part.area = {std::min(first.x0, last.x0), std::min(first.y0, last.y0), std::max(first.x1, last.x1),
               std::max(first.y1, last.y1)};
  bool converted = false;
  for (int column = *firstMissing; column <= *lastMissing; ++column) {
    ConvertedPixelsCache::Pixels& tile = tiles[static_cast<std::size_t>(column - firstColumn)];
    if (tile)
      continue;
    tile = bitmap.convertedPixels(placement.conversion(intent, column, row), [&] {
      if (!converted && !part.area.isEmpty()) {
        part.pixels = bitmap.premultipliedARGB32(intent, part.area.x0, part.area.y0, part.area.x1 - part.area.x0,
                                                 part.area.y1 - part.area.y0);
      }
      converted = true;
      return resampledTile(bitmap, part, placement, column, row);
    });
  }
  return tiles;
}

// Paints the picture from its kept tiles, making those missing; false when
// the target combines pixels in a way coverage folded into alpha would
// change (only "over" composites alike).
bool paintFromResampledTiles(const Target& t, const Bitmap& bitmap, const cairo_matrix_t& userToPicture,
                             cairo_filter_t filter, RenderingIntent intent, double alpha)
{
  if (t.op != CAIRO_OPERATOR_OVER)
    return false;
  const std::optional<PicturePlacement> placement = placementOf(t.cr, userToPicture, filter);
  if (!placement)
    return false;
  cairo_save(t.cr);
  cairo_identity_matrix(t.cr);
  // The device pixels to paint: the picture's, inside the clip.
  double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  cairo_clip_extents(t.cr, &cx0, &cy0, &cx1, &cy1);
  cairo_matrix_t pictureToDevice = placement->deviceToPicture;
  cairo_matrix_invert(&pictureToDevice);
  DeviceBox picture{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const auto& [px, py] : {std::pair{0.0, 0.0}, {double(bitmap.pixelsWide()), 0.0},
                               {0.0, double(bitmap.pixelsHigh())},
                               {double(bitmap.pixelsWide()), double(bitmap.pixelsHigh())}}) {
    double x = px, y = py;
    cairo_matrix_transform_point(&pictureToDevice, &x, &y);
    picture = {std::min(picture.x0, x), std::min(picture.y0, y), std::max(picture.x1, x), std::max(picture.y1, y)};
  }
  const DeviceBox area = picture.expanded(1).intersected({cx0, cy0, cx1, cy1}).integral();
  if (!area.isEmpty()) {
    const auto tileOf = [](double device, double origin) {
      return static_cast<int>(std::floor((device - origin) / kResampledTileSide));
    };
    const int firstColumn = tileOf(area.x0, placement->originX), lastColumn = tileOf(area.x1 - 1, placement->originX);
    const int firstRow = tileOf(area.y0, placement->originY), lastRow = tileOf(area.y1 - 1, placement->originY);
    for (int row = firstRow; row <= lastRow; ++row) {
      const std::vector<ConvertedPixelsCache::Pixels> tiles =
          tilesOfRow(bitmap, *placement, intent, row, firstColumn, lastColumn);
      for (int column = firstColumn; column <= lastColumn; ++column) {
        const ConvertedPixelsCache::Pixels& tile = tiles[static_cast<std::size_t>(column - firstColumn)];
        cairo_surface_t* surface =
            cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(tile->data()), CAIRO_FORMAT_ARGB32,
                                                kResampledTileSide, kResampledTileSide, kResampledTileSide * 4);
        const double x = placement->originX + column * kResampledTileSide;
        const double y = placement->originY + row * kResampledTileSide;
        cairo_save(t.cr);
        cairo_rectangle(t.cr, std::max(x, area.x0), std::max(y, area.y0),
                        std::min(x + kResampledTileSide, area.x1) - std::max(x, area.x0),
                        std::min(y + kResampledTileSide, area.y1) - std::max(y, area.y0));
        cairo_clip(t.cr);
        cairo_set_source_surface(t.cr, surface, x, y);
        cairo_pattern_set_filter(cairo_get_source(t.cr), CAIRO_FILTER_NEAREST);
        cairo_paint_with_alpha(t.cr, alpha);
        cairo_restore(t.cr);
        cairo_surface_destroy(surface);
      }
    }
  }
  cairo_restore(t.cr);
  return true;
}

}  // namespace

// --- Impl ------------------------------------------------------------------

class CairoGraphicsContext::Impl {
public:
  Impl(cairo_surface_t* surface, const AffineTransform& baseToDevice) : cr(cairo_create(surface))
  {
    setBase(baseToDevice);
    cairo_set_matrix(cr, &base);
  }

  void setBase(const AffineTransform& baseToDevice)
  {
    base = toCairo(baseToDevice);
    baseInverse = base;
    if (cairo_matrix_invert(&baseInverse) != CAIRO_STATUS_SUCCESS) {
      cairo_matrix_init_identity(&base);
      cairo_matrix_init_identity(&baseInverse);
    }
    scale = std::sqrt(std::abs(base.xx * base.yy - base.xy * base.yx));
  }
  ~Impl()
  {
    // Layers left open may have moved drawing to contexts of their own.
    cairo_destroy(cr);
    for (cairo_t* outer : layerOuterContexts)
      if (outer)
        cairo_destroy(outer);
  }

  cairo_t* cr;
  cairo_matrix_t base;         // base space → device pixels
  cairo_matrix_t baseInverse;  // device pixels → base space
  double scale = 1;            // device pixels per base unit
  std::shared_ptr<const ChannelPass> channel;  // set while drawing one channel of a grey or CMYK image

  // While the user transform is singular nothing is drawn; cairo would
  // refuse such a matrix for good, so it is kept here instead.
  std::optional<AffineTransform> singular;
  std::vector<std::optional<AffineTransform>> singularStack;
  std::vector<DeviceBox> layerBoxes;
  // For each open layer, the context drawing went to before it when the
  // layer has a surface of its own (null when the layer is a group of the
  // same context).
  std::vector<cairo_t*> layerOuterContexts;
  // Forgotten wherever the clip of `cr` changes. For each save, what was
  // found of the clip saved, kept from the first change of the clip after
  // the save (none while the clip is still the saved one).
  DeviceClipCache clipCache;
  std::vector<std::optional<DeviceClipCache>> clipCacheStack;

  void clipWillChange()
  {
    if (!clipCacheStack.empty() && !clipCacheStack.back())
      clipCacheStack.back() = clipCache;
    clipCache.forget();
  }

  DeviceBox deviceClipExtents() const
  {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    DeviceBox box;
    cairo_clip_extents(cr, &box.x0, &box.y0, &box.x1, &box.y1);
    cairo_set_matrix(cr, &m);
    return box;
  }

  // The device box of a box in current user space.
  DeviceBox deviceBoxOfUserBox(double x0, double y0, double x1, double y1) const
  {
    DeviceBox box{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                  -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (auto [x, y] : {std::pair{x0, y0}, std::pair{x1, y0}, std::pair{x0, y1}, std::pair{x1, y1}}) {
      cairo_user_to_device(cr, &x, &y);
      box = {std::min(box.x0, x), std::min(box.y0, y), std::max(box.x1, x), std::max(box.y1, y)};
    }
    return box;
  }

  DeviceBox deviceBoxOfRect(const Rect& r) const
  {
    return deviceBoxOfUserBox(r.minX(), r.minY(), r.maxX(), r.maxY());
  }

  // The shadow's offset in device pixels (the base space's direction of y).
  std::pair<double, double> deviceShadowOffset(const Shadow& s) const
  {
    return {base.xx * s.offset.width + base.xy * s.offset.height,
            base.yx * s.offset.width + base.yy * s.offset.height};
  }

  double shadowSigma(const Shadow& s) const { return gaussianSigmaForBlurRadius(s.blurRadius * scale); }

  // The part of an object's device box that can cast a visible shadow: what
  // lands inside the clip after the offset, plus the blur's reach.
  DeviceBox shadowSourceBox(const Shadow& s, const DeviceBox& objectBox) const
  {
    const auto [dx, dy] = deviceShadowOffset(s);
    const int spread = blurSpread(shadowSigma(s)) + 1;
    return objectBox.intersected(deviceClipExtents().offset(-dx, -dy).expanded(spread));
  }

  // Draws `paint` into an alpha image of its box, blurs it and composites it
  // in the shadow colour, offset in device space. When the alpha image
  // takes in all of `paintedImage`, `paintedInk` is given the device box of
  // its pixels that are not clear (empty when all are).
  // A `compositor` is offered the blurred image once it lies on whole pixels.
  template <class Paint>
  void castShadow(const Shadow& s, cairo_operator_t op, bool antialias, const DeviceBox& objectBox, Paint&& paint,
                  cairo_surface_t* paintedImage, std::optional<DeviceBox>* paintedInk, ShadowCompositor* compositor)
  {
    paintedRowsLikeAbove.clear();
    const double sigma = shadowSigma(s);
    const int spread = blurSpread(sigma) + 1;
    const DeviceBox source = shadowSourceBox(s, objectBox.expanded(1));
    if (source.isEmpty())
      return;
    const DeviceBox box = source.expanded(spread).integral();
    const double w = box.x1 - box.x0;
    const double h = box.y1 - box.y0;
    if (w * h > kMaxShadowPixels)
      return;
    // A painted image's alpha is copied into every sample of the alpha
    // image, which then needs no clearing first.
    std::optional<std::array<int, 4>> copiedInk;
    cairo_surface_t* image = paintedImage ? uninitializedAlphaImage(static_cast<int>(w), static_cast<int>(h))
                                          : cairo_image_surface_create(CAIRO_FORMAT_A8, static_cast<int>(w),
                                                                       static_cast<int>(h));
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS && paintedImage) {
      copiedInk = copyAlphaOf(paintedImage, image, static_cast<int>(box.x0), static_cast<int>(box.y0),
                              paintedRowsLikeAbove);
    } else if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
      cairo_t* shadowCr = cairo_create(image);
      cairo_matrix_t m;
      cairo_get_matrix(cr, &m);
      m.x0 -= box.x0;
      m.y0 -= box.y0;
      cairo_set_matrix(shadowCr, &m);
      cairo_set_antialias(shadowCr, antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
      paint(Target{shadowCr, box.x0, box.y0, CAIRO_OPERATOR_OVER, cutShapesMatchUncut, nullptr});
      cairo_destroy(shadowCr);
    }
    if (cairo_surface_status(image) == CAIRO_STATUS_SUCCESS) {
      cairo_surface_flush(image);
      const int width = static_cast<int>(w);
      const int height = static_cast<int>(h);
      std::uint8_t* samples = cairo_image_surface_get_data(image);
      const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(image));
      const auto inked = paintedImage ? copiedInk : inkedAlphaBox(samples, width, height, stride);
      // Told only when the copy took in the whole painted image.
      if (!paintedImage || !paintedInk || !box.contains(deviceBoxOfImage(paintedImage)))
        paintedRowsLikeAbove.clear();
      if (paintedImage && paintedInk && box.contains(deviceBoxOfImage(paintedImage)))
        *paintedInk = inked ? DeviceBox{box.x0 + (*inked)[0], box.y0 + (*inked)[1], box.x0 + (*inked)[2],
                                        box.y0 + (*inked)[3]}
                            : DeviceBox{};
      // A shadow's alpha is often a box's (a rectangle filled or thickly
      // stroked), which is blurred as the product of its sides.
      if (inked)
        gaussianBlurAlpha(samples, width, height, stride, sigma, *inked, true);
      cairo_surface_mark_dirty(image);
      // The image spans what the clip could show of the shadow, where the
      // shape often covers little. Under an operator that leaves the
      // pixels a clear mask covers as they were, only the part the blur
      // spread the ink over is placed: the rest is clear. (Through a clip
      // with soft edges, cairo's result depends on the mask's size.)
      ImagePart part{0, 0, width, height};
      if (combinesResampledMasksAlike(op) && clipIsWholePixels(cr)) {
        if (!inked) {
          cairo_surface_destroy(image);
          return;
        }
        const int reach = blurSpread(sigma);
        part = {std::max(0, (*inked)[0] - reach), std::max(0, (*inked)[1] - reach),
                std::min(width, (*inked)[2] + reach), std::min(height, (*inked)[3] + reach)};
      }
      const auto [dx, dy] = deviceShadowOffset(s);
      maskWithShadowImage(s, op, image, part, box.x0 + dx, box.y0 + dy, compositor);
    }
    cairo_surface_destroy(image);
  }

  // The device pixels an image covers, placed by its device offset.
  static DeviceBox deviceBoxOfImage(cairo_surface_t* image)
  {
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(image, &offsetX, &offsetY);
    return {-offsetX, -offsetY, cairo_image_surface_get_width(image) - offsetX,
            cairo_image_surface_get_height(image) - offsetY};
  }

  // An alpha image of `width` × `height` samples whose memory is not
  // cleared first: for an image every sample of which is then written.
  static cairo_surface_t* uninitializedAlphaImage(int width, int height)
  {
    const int stride = cairo_format_stride_for_width(CAIRO_FORMAT_A8, width);
    void* memory = stride > 0 && height > 0
                       ? std::malloc(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height))
                       : nullptr;
    if (!memory)
      return cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    cairo_surface_t* image = cairo_image_surface_create_for_data(static_cast<unsigned char*>(memory),
                                                                 CAIRO_FORMAT_A8, width, height, stride);
    static const cairo_user_data_key_t memoryKey{};
    if (cairo_surface_set_user_data(image, &memoryKey, memory, &std::free) != CAIRO_STATUS_SUCCESS) {
      std::free(memory);
      cairo_surface_destroy(image);
      return cairo_image_surface_create(CAIRO_FORMAT_A8, width, height);
    }
    return image;
  }

  // Fills the alpha image `into`, whose first pixel is device pixel
  // (x0, y0), with the alpha of the ARGB image `from`, placed in device
  // space by its device offset and clear around it: what painting it onto
  // a clear alpha image gives, without cairo's general path. Every sample
  // is written. Answers the inked box of `into` (see inkedAlphaBox), which
  // lies where `from` was copied.
  // `likeAbove` is given a flag for each row of `from`: whether the copy
  // found its pixels those of the row above, all of them that it took in.
  static std::optional<std::array<int, 4>> copyAlphaOf(cairo_surface_t* from, cairo_surface_t* into, int x0,
                                                        int y0, std::vector<std::uint8_t>& likeAbove)
  {
    cairo_surface_flush(from);
    double offsetX = 0, offsetY = 0;
    cairo_surface_get_device_offset(from, &offsetX, &offsetY);
    const int fromWidth = cairo_image_surface_get_width(from);
    const int fromHeight = cairo_image_surface_get_height(from);
    const auto fromStride = static_cast<std::ptrdiff_t>(cairo_image_surface_get_stride(from));
    const std::uint8_t* fromData = cairo_image_surface_get_data(from);
    const int width = cairo_image_surface_get_width(into);
    const int height = cairo_image_surface_get_height(into);
    const auto stride = static_cast<std::ptrdiff_t>(cairo_image_surface_get_stride(into));
    std::uint8_t* data = cairo_image_surface_get_data(into);
    // The image's pixel (i, j) lies on device pixel (i - offsetX, j - offsetY).
    const int left = x0 + static_cast<int>(offsetX);
    const int top = y0 + static_cast<int>(offsetY);
    const int i0 = std::clamp(-left, 0, width);
    const int i1 = std::clamp(fromWidth - left, i0, width);
    // The rows of `into` that `from` reaches.
    const int firstRow = std::clamp(-top, 0, height);
    const int endRow = std::clamp(fromHeight - top, firstRow, height);
    // Each column's samples ORed together, and the first and last rows
    // with a sample that is not 0.
    std::vector<std::uint8_t> columns(static_cast<std::size_t>(i1 - i0), 0);
    likeAbove.assign(static_cast<std::size_t>(fromHeight), 0);
    int inkedTop = height, inkedBottom = 0;
    for (int y = 0; y < height; ++y) {
      std::uint8_t* row = data + y * stride;
      if (y < firstRow || y >= endRow || i0 == i1) {
        std::memset(row, 0, static_cast<std::size_t>(width));
        continue;
      }
      const auto* pixels = reinterpret_cast<const std::uint32_t*>(fromData + (y + top) * fromStride) + left;
      // Most rows of a shape's layer are like the row above: comparing
      // them costs a fraction of copying the alpha, which is then the
      // row above's, and inked where that row is.
      if (y > firstRow && std::memcmp(pixels + i0, reinterpret_cast<const std::uint8_t*>(pixels + i0) - fromStride,
                                      static_cast<std::size_t>(i1 - i0) * sizeof *pixels) == 0) {
        std::memcpy(row, row - stride, static_cast<std::size_t>(width));
        likeAbove[static_cast<std::size_t>(y + top)] = 1;
        if (inkedBottom == y)
          inkedBottom = y + 1;
        continue;
      }
      std::memset(row, 0, static_cast<std::size_t>(i0));
      if (copyAlphaOfPixels(pixels + i0, row + i0, columns.data(), i1 - i0)) {
        inkedTop = std::min(inkedTop, y);
        inkedBottom = y + 1;
      }
      std::memset(row + i1, 0, static_cast<std::size_t>(width - i1));
    }
    cairo_surface_mark_dirty(into);
    if (inkedBottom == 0)
      return std::nullopt;
    const auto inkedColumn = [](std::uint8_t c) { return c != 0; };
    const auto first = std::find_if(columns.begin(), columns.end(), inkedColumn);
    const auto last = std::find_if(columns.rbegin(), columns.rend(), inkedColumn);
    return std::array<int, 4>{i0 + static_cast<int>(first - columns.begin()), inkedTop,
                              i1 - static_cast<int>(last - columns.rbegin()), inkedBottom};
  }

  // A part of an image, in its pixels: columns x0 to x1 and rows y0 to y1
  // (ends excluded).
  struct ImagePart {
    int x0, y0, x1, y1;
  };

  // Paints the shadow colour through `part` of `image`, the image placed
  // at (x, y) in device pixels. Off whole pixels, the part is resampled
  // here as cairo's filter would and placed on whole pixels, which gives
  // the same pixels several times faster.
  void maskWithShadowImage(const Shadow& s, cairo_operator_t op, cairo_surface_t* image, ImagePart part, double x,
                           double y, ShadowCompositor* compositor = nullptr)
  {
    const double imageX = x;
    const double imageY = y;
    // Image rows start on four bytes, as the rasteriser wants them.
    part.x0 -= part.x0 % 4;
    const int w = part.x1 - part.x0;
    const int h = part.y1 - part.y0;
    if (w <= 0 || h <= 0)
      return;
    const auto stride = static_cast<std::size_t>(cairo_image_surface_get_stride(image));
    const std::uint8_t* samples =
        cairo_image_surface_get_data(image) + static_cast<std::size_t>(part.y0) * stride + part.x0;
    // The placement is found for the whole image, and the part moved by
    // whole pixels from there.
    cairo_surface_t* placed = nullptr;
    bool onWholePixels = true;
    if (liesOnWholePixels(x) && liesOnWholePixels(y)) {
      x = std::round(x) + part.x0;
      y = std::round(y) + part.y0;
      placed = cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(samples), CAIRO_FORMAT_A8, w, h,
                                                   static_cast<int>(stride));
    } else if (combinesResampledMasksAlike(op)) {
      const PixelPlacement px = pixelPlacementAt(x);
      const PixelPlacement py = pixelPlacementAt(y);
      // Every sample of it is worked out.
      placed = uninitializedAlphaImage(w + 1, h + 1);
      if (cairo_surface_status(placed) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(placed);
        resampleAlphaForPlacement(samples, w, h, stride, cairo_image_surface_get_data(placed),
                                  static_cast<std::size_t>(cairo_image_surface_get_stride(placed)), px.weight,
                                  py.weight);
        cairo_surface_mark_dirty(placed);
        x = px.origin + part.x0;
        y = py.origin + part.y0;
      }
    } else {
      placed = cairo_surface_reference(image);
      onWholePixels = false;
    }
    if (cairo_surface_status(placed) != CAIRO_STATUS_SUCCESS) {
      // Without memory for the resampled part, cairo places the image.
      cairo_surface_destroy(placed);
      placed = cairo_surface_reference(image);
      x = imageX;
      y = imageY;
    } else if (compositor && onWholePixels) {
      const PlacedShadowMask mask{cairo_image_surface_get_data(placed),
                                  static_cast<std::size_t>(cairo_image_surface_get_stride(placed)),
                                  static_cast<int>(x),
                                  static_cast<int>(y),
                                  cairo_image_surface_get_width(placed),
                                  cairo_image_surface_get_height(placed)};
      if (mask.samples && compositor->composite(mask, op, drawnRGBA(channel.get(), s.color))) {
        cairo_surface_destroy(placed);
        return;
      }
    }
    cairo_save(cr);
    cairo_identity_matrix(cr);
    setSourceColor(cr, channel.get(), s.color, 1);
    cairo_set_operator(cr, op);
    cairo_mask_surface(cr, placed, x, y);
    cairo_restore(cr);
    cairo_surface_destroy(placed);
  }

  // Runs one painting operation under the graphics state: its shadow first
  // (when one is set), then the operation with the alpha folded in and the
  // blend mode as the operator. `objectBox` (the device box the operation
  // covers) is asked for only with a shadow or an observer of drawn boxes.
  // `paintedImage`, when given, is an ARGB image in device space that
  // `paint` paints whole at alpha 1: a shadow then takes its alpha as it is,
  // and tells `paintedInk` where it is not clear (see castShadow).
  template <class State, class ObjectBox, class Paint>
  void perform(const State& state, ObjectBox&& objectBox, Paint&& paint, cairo_surface_t* paintedImage = nullptr,
               std::optional<DeviceBox>* paintedInk = nullptr, ShadowCompositor* shadowCompositor = nullptr)
  {
    if (singular)
      return;
    const cairo_operator_t op = operatorFor(state.compositeOperation, state.blendMode);
    if (state.alpha <= 0 && op != CAIRO_OPERATOR_IN)
      return;
    if (channel && mixesLanes(op))
      channel->noteLanesMixed();
    cairo_set_antialias(cr, state.antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
    const bool castsShadow = state.shadow && state.shadow->color.toRGBA().alpha > 0;
    // Inside a transparency layer an operation changes the layer's pixels
    // only, and the layer reports its whole box when it is composited: a
    // stroke's box costs about as much as the stroke.
    const bool reports = drawnBoxObserver && layerBoxes.empty();
    std::optional<DeviceBox> box;
    if (castsShadow || reports)
      box = objectBox();
    if (castsShadow && !box->isEmpty())
      castShadow(*state.shadow, op, state.antialias, box->expanded(1), paint, paintedImage, paintedInk,
                 shadowCompositor);
    cairo_set_operator(cr, op);
    paint(Target{cr, 0, 0, op, cutShapesMatchUncut, &clipCache});
    cairo_set_operator(cr, CAIRO_OPERATOR_OVER);
    if (reports && !box->isEmpty())
      reportDrawn(*box, castsShadow ? &*state.shadow : nullptr);
  }

  // Tells the observer which whole device pixels the operation may have
  // changed: its box and its shadow's, inside the clip.
  void reportDrawn(const DeviceBox& objectBox, const Shadow* shadow) const
  {
    DeviceBox box = objectBox;
    if (shadow) {
      const auto [dx, dy] = deviceShadowOffset(*shadow);
      const DeviceBox cast = objectBox.offset(dx, dy).expanded(blurSpread(shadowSigma(*shadow)) + 1);
      box = {std::min(box.x0, cast.x0), std::min(box.y0, cast.y0), std::max(box.x1, cast.x1),
             std::max(box.y1, cast.y1)};
    }
    box = box.intersected(deviceClipExtents()).integral();
    if (box.isEmpty())
      return;
    drawnBoxObserver(DeviceArea{static_cast<int>(box.x0), static_cast<int>(box.y0), static_cast<int>(box.x1),
                                static_cast<int>(box.y1)});
  }

  std::function<void(const DeviceArea&)> drawnBoxObserver;
  // For each row of the image a shadow last took its alpha from, whether
  // the row is like the one above; empty when unknown.
  std::vector<std::uint8_t> paintedRowsLikeAbove;
  bool cutShapesMatchUncut = true;
  bool keepsResampledBitmaps = false;
};

// --- Construction ------------------------------------------------------------

CairoGraphicsContext::CairoGraphicsContext(void* cairoSurface, const AffineTransform& baseToDevice)
    : impl_(std::make_unique<Impl>(static_cast<cairo_surface_t*>(cairoSurface), baseToDevice))
{
}

CairoGraphicsContext::~CairoGraphicsContext() = default;

double CairoGraphicsContext::deviceScale() const
{
  return impl_->scale;
}

bool CairoGraphicsContext::setBaseToDevice(const AffineTransform& baseToDevice)
{
  if (!impl_->clipCacheStack.empty() || !impl_->layerBoxes.empty())
    return false;
  const AffineTransform user = transform();
  impl_->setBase(baseToDevice);
  // What was found of the clip was found in the old device space.
  impl_->clipCache.forget();
  setTransform(user);
  return true;
}

void CairoGraphicsContext::setChannelPass(std::shared_ptr<const ChannelPass> channel)
{
  impl_->channel = std::move(channel);
}

void CairoGraphicsContext::flush()
{
  cairo_surface_flush(cairo_get_target(impl_->cr));
}

void CairoGraphicsContext::setCutShapesMatchUncut(bool on)
{
  impl_->cutShapesMatchUncut = on;
}

bool CairoGraphicsContext::cutShapesMatchUncut() const
{
  return impl_->cutShapesMatchUncut;
}

void CairoGraphicsContext::setKeepsResampledBitmaps(bool on)
{
  impl_->keepsResampledBitmaps = on;
}

bool CairoGraphicsContext::keepsResampledBitmaps() const
{
  return impl_->keepsResampledBitmaps;
}

void CairoGraphicsContext::observeDrawnBoxes(std::function<void(const DeviceArea&)> observer)
{
  impl_->drawnBoxObserver = std::move(observer);
}

// --- State -------------------------------------------------------------------

void CairoGraphicsContext::backendSave()
{
  cairo_save(impl_->cr);
  impl_->singularStack.push_back(impl_->singular);
  impl_->clipCacheStack.emplace_back();
}

void CairoGraphicsContext::backendRestore()
{
  cairo_restore(impl_->cr);
  // The clip is the one saved: what was found of it then holds again.
  if (impl_->clipCacheStack.empty()) {
    impl_->clipCache.forget();
  } else {
    if (impl_->clipCacheStack.back())
      impl_->clipCache = std::move(*impl_->clipCacheStack.back());
    impl_->clipCacheStack.pop_back();
  }
  if (!impl_->singularStack.empty()) {
    impl_->singular = impl_->singularStack.back();
    impl_->singularStack.pop_back();
  }
}

AffineTransform CairoGraphicsContext::transform() const
{
  if (impl_->singular)
    return *impl_->singular;
  cairo_matrix_t ctm;
  cairo_get_matrix(impl_->cr, &ctm);
  cairo_matrix_t user;
  cairo_matrix_multiply(&user, &ctm, &impl_->baseInverse);
  return fromCairo(user);
}

std::optional<AffineTransform> CairoGraphicsContext::pixelTransform() const
{
  if (impl_->singular || cairo_surface_get_type(cairo_get_target(impl_->cr)) != CAIRO_SURFACE_TYPE_IMAGE)
    return std::nullopt;
  cairo_matrix_t ctm;
  cairo_get_matrix(impl_->cr, &ctm);
  return fromCairo(ctm);
}

void CairoGraphicsContext::setTransform(const AffineTransform& t)
{
  cairo_matrix_t ctm;
  const cairo_matrix_t user = toCairo(t);
  cairo_matrix_multiply(&ctm, &user, &impl_->base);
  if (isUsable(ctm)) {
    impl_->singular.reset();
    cairo_set_matrix(impl_->cr, &ctm);
  } else {
    impl_->singular = t;
  }
}

void CairoGraphicsContext::concatTransform(const AffineTransform& t)
{
  AffineTransform combined = t;
  combined.appendTransform(transform());
  setTransform(combined);
}

// --- Operations --------------------------------------------------------------


void CairoGraphicsContext::fillPath(const BezierPath& path)
{
  if (path.isEmpty())
    return;
  Impl& impl = *impl_;
  const GraphicsState& st = state();
  const double alpha = st.alpha;
  auto box = [&] {
    cairo_new_path(impl.cr);
    appendPath(impl.cr, path);
    cairo_matrix_t m;
    cairo_get_matrix(impl.cr, &m);
    cairo_identity_matrix(impl.cr);
    DeviceBox b;
    cairo_path_extents(impl.cr, &b.x0, &b.y0, &b.x1, &b.y1);
    cairo_set_matrix(impl.cr, &m);
    cairo_new_path(impl.cr);
    return b;
  };
  impl.perform(st, box, [&](const Target& t) {
    cairo_new_path(t.cr);
    appendPath(t.cr, path);
    cairo_set_fill_rule(t.cr, fillRuleOf(path));
    // A view's background: one box of whole pixels in an opaque colour.
    if (t.op == CAIRO_OPERATOR_OVER && !impl.channel && alpha == 1 &&
        fillOpaqueBoxOfWholePixels(t.cr, path, st.fillColor.toRGBA())) {
      cairo_new_path(t.cr);
      return;
    }
    setSourceColor(t.cr, impl.channel.get(), st.fillColor, alpha);
    fillCurrentPath(t, fillCoversWholePixels(t.cr, path));
  });
}

void CairoGraphicsContext::strokePath(const BezierPath& path)
{
  if (path.isEmpty())
    return;
  Impl& impl = *impl_;
  const GraphicsState& st = state();
  const double width = path.lineWidth();
  const bool hairline = !(width > 0) || !std::isfinite(width);
  const bool dashed = isDrawableDash(path.dashPattern());

  // Line attributes on `cr`; for a hairline the dash lengths are turned
  // into device pixels, as the line is stroked in pixels.
  auto setLineAttributes = [&](cairo_t* cr) {
    cairo_set_line_cap(cr, static_cast<cairo_line_cap_t>(path.lineCapStyle()));
    cairo_set_line_join(cr, static_cast<cairo_line_join_t>(path.lineJoinStyle()));
    const double miter = path.miterLimit();
    cairo_set_miter_limit(cr, std::isfinite(miter) && miter >= 1 ? miter : 1);
    cairo_set_line_width(cr, hairline ? 1 : width);
    if (!dashed) {
      cairo_set_dash(cr, nullptr, 0, 0);
      return;
    }
    double factor = 1;
    if (hairline) {
      cairo_matrix_t m;
      cairo_get_matrix(impl.cr, &m);
      factor = std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
    }
    std::vector<double> lengths = path.dashPattern();
    for (double& d : lengths)
      d *= factor;
    const double phase = std::isfinite(path.dashPhase()) ? path.dashPhase() * factor : 0;
    cairo_set_dash(cr, lengths.data(), static_cast<int>(lengths.size()), phase);
  };

  auto box = [&] {
    cairo_save(impl.cr);
    cairo_new_path(impl.cr);
    appendPath(impl.cr, path);
    setLineAttributes(impl.cr);
    DeviceBox b;
    if (hairline) {
      cairo_identity_matrix(impl.cr);
      cairo_stroke_extents(impl.cr, &b.x0, &b.y0, &b.x1, &b.y1);
    } else {
      double x0, y0, x1, y1;
      cairo_stroke_extents(impl.cr, &x0, &y0, &x1, &y1);
      b = impl.deviceBoxOfUserBox(x0, y0, x1, y1);
    }
    cairo_new_path(impl.cr);
    cairo_restore(impl.cr);
    return b;
  };
  impl.perform(st, box, [&](const Target& t) {
    cairo_new_path(t.cr);
    appendPath(t.cr, path);
    setLineAttributes(t.cr);
    setSourceColor(t.cr, impl.channel.get(), st.strokeColor, st.alpha);
    if (hairline) {
      // The path stays where it was built; only the pen is in pixels.
      cairo_save(t.cr);
      t.setPixelMatrix();
      cairo_stroke(t.cr);
      cairo_restore(t.cr);
    } else {
      strokeCurrentPath(t);
    }
  });
}

void CairoGraphicsContext::strokeHairlines(std::span<const LineSegment> lines, std::span<const double> dash)
{
  Impl& impl = *impl_;
  if (impl.singular || lines.empty())
    return;
  const GraphicsState& st = state();
  cairo_matrix_t m;
  cairo_get_matrix(impl.cr, &m);
  // The pen is one device pixel, so the dash is measured in pixels too.
  const double factor = std::sqrt(std::abs(m.xx * m.yy - m.xy * m.yx));
  std::vector<double> deviceDash;
  if (isDrawableDash(dash))
    for (double d : dash)
      deviceDash.push_back(d * factor);
  const cairo_operator_t op = operatorFor(st.compositeOperation, st.blendMode);
  if (impl.channel && mixesLanes(op))
    impl.channel->noteLanesMixed();
  // Masks painted one after another suit only operators that leave what
  // lies outside each mask alone; vectors stay vectors.
  const bool rasterFits = st.antialias && ((m.xy == 0 && m.yx == 0) || (m.xx == 0 && m.yy == 0)) &&
                          (op == CAIRO_OPERATOR_OVER || op >= CAIRO_OPERATOR_MULTIPLY) &&
                          cairo_surface_get_type(cairo_get_group_target(impl.cr)) == CAIRO_SURFACE_TYPE_IMAGE &&
                          HairlineRaster::canDraw(deviceDash);
  std::vector<HairlineRaster::Line> deviceLines;
  deviceLines.reserve(lines.size());
  for (const LineSegment& line : lines) {
    if (!rasterFits)
      break;
    double x0 = line.from.x, y0 = line.from.y, x1 = line.to.x, y1 = line.to.y;
    cairo_user_to_device(impl.cr, &x0, &y0);
    cairo_user_to_device(impl.cr, &x1, &y1);
    if (y0 == y1)
      deviceLines.push_back({true, y0, x0, x1});
    else if (x0 == x1)
      deviceLines.push_back({false, x0, y0, y1});
    else
      break;  // a slanted line: the stroker draws them all
  }
  if (deviceLines.size() != lines.size()) {
    GraphicsContext::strokeHairlines(lines, dash);
    return;
  }

  const DeviceBox clip = impl.deviceClipExtents().integral();
  const HairlineRaster raster(deviceDash, {static_cast<int>(clip.x0), static_cast<int>(clip.y0),
                                           static_cast<int>(clip.x1), static_cast<int>(clip.y1)});
  const std::vector<HairlineRaster::Mask> masks = raster.masks(deviceLines);
  if (masks.empty())
    return;
  std::vector<cairo_surface_t*> surfaces;
  for (const HairlineRaster::Mask& mask : masks)
    surfaces.push_back(cairo_image_surface_create_for_data(
        const_cast<unsigned char*>(mask.alpha.data()), CAIRO_FORMAT_A8, mask.box.x1 - mask.box.x0,
        mask.box.y1 - mask.box.y0, static_cast<int>(mask.stride)));
  auto box = [&] {
    DeviceBox b{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const HairlineRaster::Mask& mask : masks)
      b = {std::min<double>(b.x0, mask.box.x0), std::min<double>(b.y0, mask.box.y0),
           std::max<double>(b.x1, mask.box.x1), std::max<double>(b.y1, mask.box.y1)};
    return b;
  };
  impl.perform(st, box, [&](const Target& t) {
    cairo_save(t.cr);
    t.setPixelMatrix();
    setSourceColor(t.cr, impl.channel.get(), st.strokeColor, st.alpha);
    for (std::size_t i = 0; i < masks.size(); ++i)
      cairo_mask_surface(t.cr, surfaces[i], masks[i].box.x0, masks[i].box.y0);
    cairo_restore(t.cr);
  });
  for (cairo_surface_t* surface : surfaces)
    cairo_surface_destroy(surface);
}

namespace {

// x × y / 255, rounded, for 8-bit values: what pixman composites with.
std::uint32_t mulUn8(std::uint32_t x, std::uint32_t y)
{
  const std::uint32_t t = x * y + 0x80;
  return ((t >> 8) + t) >> 8;
}

// An image target's pixels, to composite a mask into without cairo's
// per-operation setup: the target's own surface with no layer open, 32-bit
// premultiplied pixels, and a clip of whole pixels.
struct DirectPixels {
  cairo_surface_t* surface = nullptr;
  unsigned char* data = nullptr;
  int stride = 0;
  int width = 0;
  int height = 0;
  double offsetX = 0;  // the surface's pixels from device space
  double offsetY = 0;
  std::span<const HairlineRaster::Box> clip;  // device pixels
  std::vector<HairlineRaster::Box> ownClip;   // what `clip` views, unless a cache holds it

  DirectPixels() = default;
  DirectPixels(DirectPixels&&) = default;
  // A copy's `clip` would view the original's boxes.
  DirectPixels(const DirectPixels&) = delete;
  DirectPixels& operator=(const DirectPixels&) = delete;
};

// With `clipCache`, the clip of `cr` as last found, while it stays: an
// outline of a large selection is drawn a hundred thousand times under
// one clip, and cairo lists it afresh, in memory of its own, each time.
std::optional<DirectPixels> directPixels(cairo_t* cr, DeviceClipCache* clipCache = nullptr)
{
  cairo_surface_t* surface = cairo_get_target(cr);
  if (cairo_get_group_target(cr) != surface || cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE ||
      isLayerImage(surface))
    return std::nullopt;
  const cairo_format_t format = cairo_image_surface_get_format(surface);
  double scaleX = 1, scaleY = 1;
  cairo_surface_get_device_scale(surface, &scaleX, &scaleY);
  if ((format != CAIRO_FORMAT_ARGB32 && format != CAIRO_FORMAT_RGB24) || scaleX != 1 || scaleY != 1)
    return std::nullopt;
  DirectPixels pixels;
  pixels.surface = surface;
  pixels.width = cairo_image_surface_get_width(surface);
  pixels.height = cairo_image_surface_get_height(surface);
  pixels.stride = cairo_image_surface_get_stride(surface);
  cairo_surface_get_device_offset(surface, &pixels.offsetX, &pixels.offsetY);
  if (pixels.offsetX != std::floor(pixels.offsetX) || pixels.offsetY != std::floor(pixels.offsetY))
    return std::nullopt;
  if (clipCache) {
    const std::optional<std::vector<HairlineRaster::Box>>& boxes = clipCache->of(cr).pixelBoxes;
    if (!boxes)
      return std::nullopt;
    pixels.clip = *boxes;
  } else {
    cairo_matrix_t m;
    cairo_get_matrix(cr, &m);
    cairo_identity_matrix(cr);
    cairo_rectangle_list_t* list = cairo_copy_clip_rectangle_list(cr);
    cairo_set_matrix(cr, &m);
    const bool whole = list->status == CAIRO_STATUS_SUCCESS;
    for (int i = 0; whole && i < list->num_rectangles; ++i) {
      const cairo_rectangle_t& r = list->rectangles[i];
      pixels.ownClip.push_back({static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.x + r.width),
                                static_cast<int>(r.y + r.height)});
    }
    cairo_rectangle_list_destroy(list);
    if (!whole)
      return std::nullopt;
    pixels.clip = pixels.ownClip;
  }
  cairo_surface_flush(surface);
  pixels.data = cairo_image_surface_get_data(surface);
  if (!pixels.data)
    return std::nullopt;
  return pixels;
}

// Two premultiplied pixels at a time, a 16-bit lane for each of their
// eight bytes: the arithmetic is pixman's own (x × a / 255 rounded, sums
// saturated at 255), and the compiler runs it in vector registers.
using PixelBytes = std::uint8_t __attribute__((vector_size(8)));
using PixelLanes = std::uint16_t __attribute__((vector_size(16)));

inline PixelLanes lanesOf(const void* twoPixels)
{
  PixelBytes bytes;
  std::memcpy(&bytes, twoPixels, sizeof bytes);
  return __builtin_convertvector(bytes, PixelLanes);
}

inline void storeLanes(void* twoPixels, PixelLanes lanes)
{
  const PixelBytes bytes = __builtin_convertvector(lanes, PixelBytes);
  std::memcpy(twoPixels, &bytes, sizeof bytes);
}

inline PixelLanes timesOver255(PixelLanes x, PixelLanes a)
{
  const PixelLanes t = x * a + 0x80;
  return (t + (t >> 8)) >> 8;
}

// A colour as the 32-bit premultiplied pixel cairo composites it as.
struct SourcePixel {
  std::uint32_t pixel = 0;
  std::uint32_t alpha = 0;
  PixelLanes lanes{};      // the pixel in the first four
  PixelLanes pairLanes{};  // and in the last four too

  explicit SourcePixel(const RGBA& colour)
  {
    const auto unit = [](double v) { return std::clamp(v, 0.0, 1.0); };
    const auto channel = [&](double v) { return static_cast<std::uint32_t>(unit(v) * 255 + 0.5); };
    const double a = unit(colour.alpha);
    alpha = channel(a);
    // Premultiplied: no channel exceeds the alpha.
    pixel = channel(unit(colour.blue) * a) | channel(unit(colour.green) * a) << 8 | channel(unit(colour.red) * a) << 16 |
            alpha << 24;
    const std::uint32_t twoPixels[2] = {pixel, 0};
    lanes = lanesOf(twoPixels);
    const std::uint32_t both[2] = {pixel, pixel};
    pairLanes = lanesOf(both);
  }

  // This colour at coverage `m` (1 to 255) over `target` (a pixel in the
  // first four lanes), as cairo's OVER with a mask makes it.
  PixelLanes over(PixelLanes target, std::uint32_t m) const
  {
    // An opaque colour fully covering a pixel replaces it: OVER leaves
    // nothing of what lay there, and x × 255 / 255 rounds back to x.
    if (m == 255 && alpha == 255)
      return lanes;
    // Each channel of the colour's part is at most its alpha's part, and
    // what is kept of the pixel at most the rest: the sums stay within
    // their channels, as cairo's do.
    const PixelLanes cover = PixelLanes{} + static_cast<std::uint16_t>(m);
    // An opaque colour's alpha times m is m.
    const std::uint32_t covered = alpha == 255 ? m : mulUn8(alpha, m);
    const PixelLanes kept = PixelLanes{} + static_cast<std::uint16_t>(255 - covered);
    return timesOver255(lanes, cover) + timesOver255(target, kept);
  }

  // The same for two pixels side by side at coverages `m0` and `m1` (0 to
  // 255): one at nought comes out as it was, as x × 255 / 255 rounds back
  // to x, and one fully covered by an opaque colour is that colour.
  PixelLanes overTwo(PixelLanes targets, std::uint32_t m0, std::uint32_t m1) const
  {
    const auto kept = [&](std::uint32_t m) {
      return static_cast<std::uint16_t>(255 - (alpha == 255 ? m : mulUn8(alpha, m)));
    };
    const auto c0 = static_cast<std::uint16_t>(m0);
    const auto c1 = static_cast<std::uint16_t>(m1);
    const std::uint16_t k0 = kept(m0);
    const std::uint16_t k1 = kept(m1);
    return timesOver255(pairLanes, PixelLanes{c0, c0, c0, c0, c1, c1, c1, c1}) +
           timesOver255(targets, PixelLanes{k0, k0, k0, k0, k1, k1, k1, k1});
  }
};

// A pixel in the first four lanes, and back.
PixelLanes lanesOfPixel(std::uint32_t pixel)
{
  const std::uint32_t twoPixels[2] = {pixel, 0};
  return lanesOf(twoPixels);
}
std::uint32_t pixelOfLanes(PixelLanes lanes)
{
  std::uint32_t twoPixels[2];
  storeLanes(twoPixels, lanes);
  return twoPixels[0];
}

// The surface's row of device row `y`, at device column 0.
std::uint32_t* deviceRow(const DirectPixels& pixels, int y)
{
  return reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(
                                                            y + static_cast<int>(pixels.offsetY)) *
                                                            pixels.stride) +
         static_cast<int>(pixels.offsetX);
}

// The part of `clip` on the surface, in device pixels.
HairlineRaster::Box onSurface(const DirectPixels& pixels, const HairlineRaster::Box& clip)
{
  return {std::max(clip.x0, static_cast<int>(-pixels.offsetX)), std::max(clip.y0, static_cast<int>(-pixels.offsetY)),
          std::min(clip.x1, pixels.width - static_cast<int>(pixels.offsetX)),
          std::min(clip.y1, pixels.height - static_cast<int>(pixels.offsetY))};
}

// Four premultiplied pixels, a 16-bit lane for each of their bytes: the
// same arithmetic as PixelLanes, on twice the pixels per instruction where
// the processor has the room.
using FourPixelLanes = std::uint16_t __attribute__((vector_size(32)));
using FourPixelBytes = std::uint8_t __attribute__((vector_size(16)));

// The helpers on four pixels take and give their lanes by reference: a
// 32-byte vector passed by value would be passed differently by code built
// with and without AVX. Inlined, they cost nothing more.
[[gnu::always_inline]] inline void loadFour(const void* fourPixels, FourPixelLanes& lanes)
{
  FourPixelBytes bytes;
  std::memcpy(&bytes, fourPixels, sizeof bytes);
  lanes = __builtin_convertvector(bytes, FourPixelLanes);
}

[[gnu::always_inline]] inline void storeFour(void* fourPixels, const FourPixelLanes& lanes)
{
  const FourPixelBytes bytes = __builtin_convertvector(lanes, FourPixelBytes);
  std::memcpy(fourPixels, &bytes, sizeof bytes);
}

// x × a / 255 rounded, into x.
[[gnu::always_inline]] inline void multiplyOver255(FourPixelLanes& x, const FourPixelLanes& a)
{
  const FourPixelLanes t = x * a + 0x80;
  x = (t + (t >> 8)) >> 8;
}

// A colour at four pixels' coverages `m[0..3]` over those pixels, as
// SourcePixel::over() makes each: `colour` holds the colour's pixel four
// times over. Inlined, so that it is built with the instructions of each
// build of its caller.
[[gnu::always_inline]] inline void overFour(std::uint32_t* pixels, const std::uint8_t* m,
                                            const FourPixelLanes& colour, std::uint32_t alpha)
{
  // Each coverage in the four lanes of its pixel.
  FourPixelBytes bytes{};
  std::memcpy(&bytes, m, 4);
  bytes = __builtin_shufflevector(bytes, bytes, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
  const FourPixelLanes cover = __builtin_convertvector(bytes, FourPixelLanes);
  // What is kept of each pixel: 255 less the colour's alpha times the
  // coverage (the coverage itself for an opaque colour).
  FourPixelLanes covered = cover;
  if (alpha != 255)
    multiplyOver255(covered, FourPixelLanes{} + static_cast<std::uint16_t>(alpha));
  FourPixelLanes part = colour;
  multiplyOver255(part, cover);
  FourPixelLanes target;
  loadFour(pixels, target);
  multiplyOver255(target, 255 - covered);
  target += part;
  storeFour(pixels, target);
}

// The mask's runs in the source's colour over the pixels of `area` (in
// device pixels, within the mask's box and the surface), four pixels a
// step where the processor has the room: each pixel comes out as
// SourcePixel::over() makes it, however the run is cut up.
PELLMARK_WIDE_VECTORS void compositeRunsOver(const DirectPixels& pixels, const SmoothStrokeRaster::Mask& mask,
                                             const SourcePixel& source, const HairlineRaster::Box& area)
{
  const std::uint32_t fourPixels[4] = {source.pixel, source.pixel, source.pixel, source.pixel};
  FourPixelLanes colour;
  loadFour(fourPixels, colour);
  for (const SmoothStrokeRaster::Mask::Run& run : mask.runs) {
    const int y = mask.y0 + run.row;
    if (y < area.y0 || y >= area.y1)
      continue;
    const int from = std::max(area.x0, mask.x0 + run.x0);
    const int to = std::min(area.x1, mask.x0 + run.x1);
    if (from >= to)
      continue;
    const std::uint8_t* cover =
        mask.alpha.data() + static_cast<std::size_t>(run.row) * mask.stride + (from - mask.x0);
    std::uint32_t* row = deviceRow(pixels, y) + from;
    int x = from;
    for (; x + 3 < to; x += 4, cover += 4, row += 4) {
      std::uint32_t four;
      std::memcpy(&four, cover, sizeof four);
      if (four != 0)
        overFour(row, cover, colour, source.alpha);
    }
    // Two pixels a step, in one vector's lanes.
    for (; x + 1 < to; x += 2, cover += 2, row += 2)
      if ((cover[0] | cover[1]) != 0)
        storeLanes(row, source.overTwo(lanesOf(row), cover[0], cover[1]));
    if (x < to)
      if (const std::uint32_t m = *cover; m != 0)
        *row = pixelOfLanes(source.over(lanesOfPixel(*row), m));
  }
}

// The mask in `colour` over the pixels, as cairo's OVER with a mask makes
// it: the colour times the mask's alpha, over what lies there. The rows
// are asked for ahead unless `rowsAtHand` (another mask over the same rows
// has just been composited).
void compositeOver(DirectPixels& pixels, const SmoothStrokeRaster::Mask& mask, const RGBA& colour,
                   bool rowsAtHand = false)
{
  const SourcePixel source(colour);
  for (const HairlineRaster::Box& clip : pixels.clip) {
    const int x0 = std::max({clip.x0, mask.x0, static_cast<int>(-pixels.offsetX)});
    const int y0 = std::max({clip.y0, mask.y0, static_cast<int>(-pixels.offsetY)});
    const int x1 = std::min({clip.x1, mask.x0 + mask.width, pixels.width - static_cast<int>(pixels.offsetX)});
    const int y1 = std::min({clip.y1, mask.y0 + mask.height, pixels.height - static_cast<int>(pixels.offsetY)});
    if (x0 >= x1 || y0 >= y1)
      continue;
    const auto rowAt = [&](int y) { return deviceRow(pixels, y); };
    // Only the mask's runs hold alpha; the rest of its box is left alone.
    const auto clipped = [&](const SmoothStrokeRaster::Mask::Run& run) {
      const int y = mask.y0 + run.row;
      if (y < y0 || y >= y1)
        return std::tuple{y, 0, 0};
      return std::tuple{y, std::max(x0, mask.x0 + run.x0), std::min(x1, mask.x0 + run.x1)};
    };
    // The rows of a small mask lie far apart in a large image: asked for
    // all at once, they arrive together rather than one after another.
    if (!rowsAtHand)
      for (const SmoothStrokeRaster::Mask::Run& run : mask.runs) {
        const auto [y, from, to] = clipped(run);
        if (from < to)
          for (int x = from; x < to; x += 16)
            __builtin_prefetch(rowAt(y) + x, 1);
      }
    compositeRunsOver(pixels, mask, source, {x0, y0, x1, y1});
    cairo_surface_mark_dirty_rectangle(pixels.surface, x0 + static_cast<int>(pixels.offsetX),
                                       y0 + static_cast<int>(pixels.offsetY), x1 - x0, y1 - y0);
  }
}

// Two strokes made of boxes, `under` and then `over` it, in their colours
// over the pixels, each pixel at the area of it a stroke's boxes cover, as
// cairo composites a stroke it makes of boxes.
void compositeOver(DirectPixels& pixels, const std::array<std::span<const GridStrokeRaster::Box>, 2>& boxes,
                   const std::array<RGBA, 2>& colours)
{
  const SourcePixel under(colours[0]);
  const SourcePixel over(colours[1]);
  for (const HairlineRaster::Box& clip : pixels.clip) {
    const HairlineRaster::Box area = onSurface(pixels, clip);
    // An outline's rows lie far apart in a large image: asked for all at
    // once, they arrive together rather than one after another.
    for (const GridStrokeRaster::Box& b : boxes[0]) {
      const int x0 = std::max(area.x0, b.x0 >> 8);
      const int x1 = std::min(area.x1, ((b.x1 - 1) >> 8) + 1);
      const int y0 = std::max(area.y0, b.y0 >> 8);
      const int y1 = std::min(area.y1, ((b.y1 - 1) >> 8) + 1);
      for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; x += 16)
          __builtin_prefetch(deviceRow(pixels, y) + x, 1);
    }
    HairlineRaster::Box reach{area.x1, area.y1, area.x0, area.y0};
    struct Paint {
      SourcePixel under, over;
      void operator()(std::uint32_t& pixel, std::uint32_t underAlpha, std::uint32_t overAlpha) const
      {
        PixelLanes lanes = lanesOfPixel(pixel);
        if (underAlpha != 0)
          lanes = under.over(lanes, underAlpha);
        if (overAlpha != 0)
          lanes = over.over(lanes, overAlpha);
        pixel = pixelOfLanes(lanes);
      }
      // Two pixels side by side, in one vector's lanes.
      void operator()(std::uint32_t* two, std::uint32_t under0, std::uint32_t over0, std::uint32_t under1,
                      std::uint32_t over1) const
      {
        PixelLanes lanes = lanesOf(two);
        if ((under0 | under1) != 0)
          lanes = under.overTwo(lanes, under0, under1);
        if ((over0 | over1) != 0)
          lanes = over.overTwo(lanes, over0, over1);
        storeLanes(two, lanes);
      }
    };
    GridStrokeRaster::paintCoverage(
        boxes[0], boxes[1], {area.x0, area.y0, area.x1, area.y1}, [&](int y) { return deviceRow(pixels, y); },
        Paint{under, over});
    // What the strokes reach of the area, in whole pixels.
    for (const std::span<const GridStrokeRaster::Box>& stroke : boxes)
      for (const GridStrokeRaster::Box& b : stroke)
        reach = {std::min(reach.x0, b.x0 >> 8), std::min(reach.y0, b.y0 >> 8), std::max(reach.x1, ((b.x1 - 1) >> 8) + 1),
                 std::max(reach.y1, ((b.y1 - 1) >> 8) + 1)};
    reach = {std::max(reach.x0, area.x0), std::max(reach.y0, area.y0), std::min(reach.x1, area.x1),
             std::min(reach.y1, area.y1)};
    if (reach.x0 < reach.x1 && reach.y0 < reach.y1)
      cairo_surface_mark_dirty_rectangle(pixels.surface, reach.x0 + static_cast<int>(pixels.offsetX),
                                         reach.y0 + static_cast<int>(pixels.offsetY), reach.x1 - reach.x0,
                                         reach.y1 - reach.y0);
  }
}

// An outline along the pixel grid stroked in `colours` (solid, then dashed
// by `dash`) straight into the target's pixels, as cairo's two strokes
// would draw it; the box drawn, or none, having drawn nothing, where the
// outline or the target does not allow it.
std::optional<DeviceBox> strokeAlongGrid(cairo_t* cr, DeviceClipCache& clipCache, const BezierPath& path,
                                         const std::array<RGBA, 2>& colours, std::span<const double> dash)
{
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  const std::optional<GridStrokeRaster> grid = GridStrokeRaster::of(path, fromCairo(m));
  if (!grid)
    return std::nullopt;
  // Kept per thread: a large selection draws a hundred thousand outlines.
  thread_local std::array<std::vector<GridStrokeRaster::Box>, 2> boxes;
  grid->solid(boxes[0]);
  if (!grid->dashed(dash, boxes[1]))
    return std::nullopt;
  std::optional<DirectPixels> pixels = directPixels(cr, &clipCache);
  if (!pixels)
    return std::nullopt;
  compositeOver(*pixels, {boxes[0], boxes[1]}, colours);
  // A dash's mitre where the outline turns back on itself reaches past
  // the solid stroke.
  DeviceBox drawn;
  for (const std::vector<GridStrokeRaster::Box>& stroke : boxes) {
    const auto [x0, y0, x1, y1] = GridStrokeRaster::extents(stroke);
    drawn = drawn.united(DeviceBox{x0, y0, x1, y1});
  }
  return drawn;
}

// A colour as cairo hands it to pixman: premultiplied in 16 bits, then the
// top 8 bits of each.
std::uint32_t solidPixel(const RGBA& c)
{
  const auto bits = [](double v) {
    return static_cast<std::uint32_t>(static_cast<std::uint16_t>(std::clamp(v, 0.0, 1.0) * 65535.0 + 0.5)) >> 8;
  };
  const double alpha = std::clamp(c.alpha, 0.0, 1.0);
  return bits(alpha) << 24 | bits(std::clamp(c.red, 0.0, 1.0) * alpha) << 16 |
         bits(std::clamp(c.green, 0.0, 1.0) * alpha) << 8 | bits(std::clamp(c.blue, 0.0, 1.0) * alpha);
}

// The device box of `path` on `cr` when the path is one rectangle with its
// corners on whole device pixels (as a view's bounds are at whole scales).
std::optional<HairlineRaster::Box> wholePixelBoxOf(cairo_t* cr, const BezierPath& path)
{
  std::array<Point, 5> corners;
  std::size_t count = 0;
  const int elements = path.elementCount();
  for (int i = 0; i < elements; ++i) {
    const BezierPath::Element& e = path.elements()[static_cast<std::size_t>(i)];
    if (e.kind == PathElement::ClosePath && i + 1 == elements)
      break;
    const bool expected = i == 0 ? e.kind == PathElement::MoveTo : e.kind == PathElement::LineTo;
    if (!expected || count == corners.size())
      return std::nullopt;
    Point p = e.points[0];
    cairo_user_to_device(cr, &p.x, &p.y);
    const Point grid{std::round(p.x), std::round(p.y)};
    if (!(std::abs(p.x - grid.x) < 1e-7) || !(std::abs(p.y - grid.y) < 1e-7))
      return std::nullopt;
    corners[count++] = grid;
  }
  // Four corners, or five with the first again; each side along a row or
  // a column, turning each time.
  if (count == 5 && corners[4] == corners[0])
    count = 4;
  if (count != 4)
    return std::nullopt;
  for (std::size_t i = 0; i < 4; ++i) {
    const Point& a = corners[i];
    const Point& b = corners[(i + 1) % 4];
    const Point& c = corners[(i + 2) % 4];
    const bool alongRow = a.y == b.y && a.x != b.x;
    const bool alongColumn = a.x == b.x && a.y != b.y;
    const bool turns = alongRow ? (b.x == c.x && b.y != c.y) : (b.y == c.y && b.x != c.x);
    if (!(alongRow || alongColumn) || !turns)
      return std::nullopt;
  }
  const auto [minX, maxX] = std::minmax({corners[0].x, corners[1].x, corners[2].x});
  const auto [minY, maxY] = std::minmax({corners[0].y, corners[1].y, corners[2].y});
  if (std::abs(minX) > 1e9 || std::abs(maxX) > 1e9 || std::abs(minY) > 1e9 || std::abs(maxY) > 1e9)
    return std::nullopt;
  return HairlineRaster::Box{static_cast<int>(minX), static_cast<int>(minY), static_cast<int>(maxX),
                             static_cast<int>(maxY)};
}

// `count` pixels from `pixels` on set to `pixel`, sixteen at a time.
PELLMARK_WIDE_VECTORS void fillWithPixel(std::uint32_t* pixels, int count, std::uint32_t pixel)
{
  using EightPixels = std::uint32_t __attribute__((vector_size(32)));
  const EightPixels eight = EightPixels{} + pixel;
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    std::memcpy(pixels + i, &eight, sizeof eight);
    std::memcpy(pixels + i + 8, &eight, sizeof eight);
  }
  for (; i < count; ++i)
    pixels[i] = pixel;
}

// An opaque colour covering a pixel wholly replaces it under OVER, and
// cairo fills such a box with the colour's pixel: so does this, into an
// image's own 32-bit pixels under a clip of whole pixels, without cairo's
// general filling.
bool fillOpaqueBoxOfWholePixels(cairo_t* cr, const BezierPath& path, const RGBA& colour)
{
  const std::uint32_t pixel = solidPixel(colour);
  if (pixel >> 24 != 0xff)
    return false;
  const std::optional<HairlineRaster::Box> box = wholePixelBoxOf(cr, path);
  if (!box)
    return false;
  std::optional<DirectPixels> pixels = directPixels(cr);
  if (!pixels || cairo_image_surface_get_format(pixels->surface) != CAIRO_FORMAT_ARGB32)
    return false;
  for (const HairlineRaster::Box& clip : pixels->clip) {
    const HairlineRaster::Box area = onSurface(
        *pixels, {std::max(clip.x0, box->x0), std::max(clip.y0, box->y0), std::min(clip.x1, box->x1),
                  std::min(clip.y1, box->y1)});
    if (area.x0 >= area.x1 || area.y0 >= area.y1)
      continue;
    for (int y = area.y0; y < area.y1; ++y)
      fillWithPixel(deviceRow(*pixels, y) + area.x0, area.x1 - area.x0, pixel);
    cairo_surface_mark_dirty_rectangle(pixels->surface, area.x0 + static_cast<int>(pixels->offsetX),
                                       area.y0 + static_cast<int>(pixels->offsetY), area.x1 - area.x0,
                                       area.y1 - area.y0);
  }
  return true;
}

// d = s OVER d, four pixels.
[[gnu::always_inline]] inline void fourOver(const FourPixelLanes& s, FourPixelLanes& d)
{
  const FourPixelLanes alpha = __builtin_shufflevector(s, s, 3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
  multiplyOver255(d, 255 - alpha);
  d += s;
  d = d > 255 ? FourPixelLanes{} + 255 : d;
}

// Whether `n` pixels (a multiple of 4) are all opaque: the AND of their
// words keeps an alpha of 255 only then.
template <int n>
inline bool allOpaque(const std::uint32_t* pixels)
{
  std::uint64_t all = ~std::uint64_t{0};
  for (int k = 0; k < n; k += 2) {
    std::uint64_t two;
    std::memcpy(&two, pixels + k, sizeof two);
    all &= two;
  }
  constexpr std::uint64_t alphas = 0xff000000ff000000u;
  return (all & alphas) == alphas;
}

// Whether the 8 pixels of the layer and 8 samples of the mask from `i` on
// are all clear (of those the row has).
template <bool WithShadow, bool WithLayer>
inline bool eightClear(const std::uint8_t* mask, const std::uint32_t* layer, int i)
{
  std::uint64_t any = 0;
  if constexpr (WithShadow)
    std::memcpy(&any, mask + i, sizeof any);
  if constexpr (WithLayer)
    for (int k = 0; k < 8; k += 2) {
      std::uint64_t two;
      std::memcpy(&two, layer + i + k, sizeof two);
      any |= two;
    }
  return any == 0;
}

// `count` pixels of a row with the shadow colour through `mask` and then
// `layer` composited OVER them (each from the row's first pixel on), or
// only one of the two. Inlined, so that it is built with the instructions
// of each build of compositeShadowAndLayer.
// Each pixel's result depends on it alone, and an opaque layer pixel or a
// clear one over a clear mask sample give through the arithmetic exactly
// what copying or passing over them gives; so how the row is cut into
// runs and groups of four changes no pixel.
template <bool WithShadow, bool WithLayer>
[[gnu::always_inline]] inline void compositeShadowAndLayerRow(std::uint32_t* row, const std::uint8_t* mask,
                                                              std::uint32_t colour, const std::uint32_t* layer,
                                                              int count)
{
  const std::uint32_t fourColours[4] = {colour, colour, colour, colour};
  FourPixelLanes source;
  loadFour(fourColours, source);
  // Where the layer is opaque it is all that shows, and where both are
  // clear the pixels stay: inside and around a shape most pixels are one
  // or the other, and such runs are copied or passed over whole.
  const auto opaqueLayer = [&](int j) { return layer[j] >= 0xff000000u; };
  const auto nothing = [&](int j) {
    if constexpr (WithLayer)
      if (layer[j] != 0)
        return false;
    if constexpr (WithShadow)
      if (mask[j] != 0)
        return false;
    return true;
  };
  // Four pixels through the arithmetic, from `target`, `m` and `l`.
  const auto mixFour = [&](std::uint32_t* target, const std::uint8_t* m, const std::uint32_t* l) {
    FourPixelLanes d;
    loadFour(target, d);
    if constexpr (WithShadow) {
      // Each pixel's mask sample in all four of its lanes.
      FourPixelBytes samples{};
      std::memcpy(&samples, m, 4);
      samples = __builtin_shufflevector(samples, samples, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 3, 3, 3, 3);
      FourPixelLanes shadow = source;
      multiplyOver255(shadow, __builtin_convertvector(samples, FourPixelLanes));
      fourOver(shadow, d);
    }
    if constexpr (WithLayer) {
      FourPixelLanes pixels;
      loadFour(l, pixels);
      fourOver(pixels, d);
    }
    storeFour(target, d);
  };
  // One pixel through the same arithmetic, in the first lanes: for the
  // last one to three of the row. (Built straight in registers: a
  // variable number of them copied through memory would cost a call and
  // a stall each.)
  const auto mixOne = [&](std::uint32_t& target, std::uint8_t m, std::uint32_t l) {
    FourPixelBytes bytes{};
    std::memcpy(&bytes, &target, 4);
    FourPixelLanes d = __builtin_convertvector(bytes, FourPixelLanes);
    if constexpr (WithShadow) {
      FourPixelLanes shadow = source;
      multiplyOver255(shadow, FourPixelLanes{m, m, m, m});
      fourOver(shadow, d);
    }
    if constexpr (WithLayer) {
      FourPixelBytes layerBytes{};
      std::memcpy(&layerBytes, &l, 4);
      fourOver(__builtin_convertvector(layerBytes, FourPixelLanes), d);
    }
    storeFour(&bytes, d);
    std::memcpy(&target, &bytes, 4);
  };
  int i = 0;
  while (i < count) {
    if constexpr (WithLayer) {
      if (opaqueLayer(i)) {
        int end = i + 1;
        while (end + 16 <= count && allOpaque<16>(layer + end))
          end += 16;
        while (end + 4 <= count && allOpaque<4>(layer + end))
          end += 4;
        while (end < count && opaqueLayer(end))
          ++end;
        std::memcpy(row + i, layer + i, static_cast<std::size_t>(end - i) * sizeof *row);
        i = end;
        continue;
      }
    }
    if (nothing(i)) {
      int end = i + 1;
      while (end + 8 <= count && eightClear<WithShadow, WithLayer>(mask, layer, end))
        end += 8;
      while (end < count && nothing(end))
        ++end;
      i = end;
      continue;
    }
    if (i + 4 <= count) {
      mixFour(row + i, WithShadow ? mask + i : nullptr, WithLayer ? layer + i : nullptr);
      i += 4;
    } else {
      for (; i < count; ++i)
        mixOne(row[i], WithShadow ? mask[i] : 0, WithLayer ? layer[i] : 0);
    }
  }
}

// A transparency layer's image and the box of it to composite, in device
// pixels.
struct LayerPixels {
  const unsigned char* data = nullptr;
  int stride = 0;
  int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // its first pixel lies on device pixel (x0, y0)
  DeviceArea part;                     // what is composited of it
  // Whether each row is like the row above, where known (else null).
  const std::uint8_t* rowsLikeAbove = nullptr;
};

// The shadow colour through `mask`, then the layer, both OVER the target's
// pixels inside its clip: in one pass over each pixel, the pixels cairo
// gives when it composites them one after the other.
PELLMARK_WIDE_VECTORS void compositeShadowAndLayer(DirectPixels& pixels, const PlacedShadowMask& mask,
                                                   std::uint32_t colour, const LayerPixels& layer)
{
  const DeviceArea shadowArea{mask.x, mask.y, mask.x + mask.width, mask.y + mask.height};
  const DeviceArea layerArea{std::max(layer.part.x0, layer.x0), std::max(layer.part.y0, layer.y0),
                             std::min(layer.part.x1, layer.x1), std::min(layer.part.y1, layer.y1)};
  DeviceArea reach = shadowArea;
  if (!layerArea.isEmpty())
    reach = {std::min(reach.x0, layerArea.x0), std::min(reach.y0, layerArea.y0), std::max(reach.x1, layerArea.x1),
             std::max(reach.y1, layerArea.y1)};
  const auto offsetX = static_cast<int>(pixels.offsetX);
  const auto offsetY = static_cast<int>(pixels.offsetY);
  for (const HairlineRaster::Box& clip : pixels.clip) {
    const int x0 = std::max({clip.x0, reach.x0, -offsetX});
    const int y0 = std::max({clip.y0, reach.y0, -offsetY});
    const int x1 = std::min({clip.x1, reach.x1, pixels.width - offsetX});
    const int y1 = std::min({clip.y1, reach.y1, pixels.height - offsetY});
    if (x0 >= x1 || y0 >= y1)
      continue;
    // Each pixel's result depends on its own target pixel, mask sample and
    // layer pixel alone. Inside and beside a shape most rows bring the same
    // of all three as the row above (a uniform background, the straight
    // sides of a shape and of its shadow): such a row comes out as the row
    // above did, and is copied from it. The target's row above is kept as
    // it was before compositing, to compare with.
    const auto rowBytes = static_cast<std::size_t>(x1 - x0) * sizeof(std::uint32_t);
    std::vector<std::uint32_t> targetAbove(static_cast<std::size_t>(x1 - x0));
    // Columns of the row where the shadow and the layer lie.
    const int shadowFrom = std::clamp(shadowArea.x0, x0, x1), shadowTo = std::clamp(shadowArea.x1, x0, x1);
    const int layerFrom = std::clamp(layerArea.x0, x0, x1), layerTo = std::clamp(layerArea.x1, x0, x1);
    bool shadowRowAbove = false, layerRowAbove = false;
    for (int y = y0; y < y1; ++y) {
      std::uint32_t* row =
          reinterpret_cast<std::uint32_t*>(pixels.data + static_cast<std::ptrdiff_t>(y + offsetY) * pixels.stride) +
          offsetX;
      const bool shadowRow = y >= shadowArea.y0 && y < shadowArea.y1;
      const bool layerRow = y >= layerArea.y0 && y < layerArea.y1;
      // Column x of the row of each.
      const auto maskAt = [&](int x) {
        return mask.samples + static_cast<std::size_t>(y - mask.y) * mask.stride + (x - mask.x);
      };
      const auto layerAt = [&](int x) {
        return reinterpret_cast<const std::uint32_t*>(layer.data +
                                                      static_cast<std::ptrdiff_t>(y - layer.y0) * layer.stride) +
               (x - layer.x0);
      };
      const bool likeTheRowAbove =
          y > y0 && shadowRow == shadowRowAbove && layerRow == layerRowAbove &&
          (!shadowRow || std::memcmp(maskAt(shadowFrom), maskAt(shadowFrom) - mask.stride,
                                     static_cast<std::size_t>(shadowTo - shadowFrom)) == 0) &&
          (!layerRow ||
           (layer.rowsLikeAbove
                ? layer.rowsLikeAbove[y - layer.y0] != 0
                : std::memcmp(layerAt(layerFrom), reinterpret_cast<const unsigned char*>(layerAt(layerFrom)) -
                                                      layer.stride,
                              static_cast<std::size_t>(layerTo - layerFrom) * sizeof(std::uint32_t)) == 0)) &&
          std::memcmp(row + x0, targetAbove.data(), rowBytes) == 0;
      shadowRowAbove = shadowRow;
      layerRowAbove = layerRow;
      if (likeTheRowAbove) {
        std::memcpy(row + x0, reinterpret_cast<const unsigned char*>(row + x0) - pixels.stride, rowBytes);
        continue;
      }
      std::memcpy(targetAbove.data(), row + x0, rowBytes);
      // The row in stretches where the same of the two lie.
      std::array<int, 6> cuts{x0, x1, x0, x0, x0, x0};
      if (shadowRow)
        cuts[2] = shadowArea.x0, cuts[3] = shadowArea.x1;
      if (layerRow)
        cuts[4] = layerArea.x0, cuts[5] = layerArea.x1;
      for (int& c : cuts)
        c = std::clamp(c, x0, x1);
      std::sort(cuts.begin(), cuts.end());
      for (std::size_t i = 0; i + 1 < cuts.size(); ++i) {
        const int from = cuts[i];
        const int to = cuts[i + 1];
        if (from >= to)
          continue;
        const bool withShadow = shadowRow && from >= shadowArea.x0 && from < shadowArea.x1;
        const bool withLayer = layerRow && from >= layerArea.x0 && from < layerArea.x1;
        if (withShadow && withLayer)
          compositeShadowAndLayerRow<true, true>(row + from, maskAt(from), colour, layerAt(from), to - from);
        else if (withShadow)
          compositeShadowAndLayerRow<true, false>(row + from, maskAt(from), colour, nullptr, to - from);
        else if (withLayer)
          compositeShadowAndLayerRow<false, true>(row + from, nullptr, colour, layerAt(from), to - from);
      }
    }
    cairo_surface_mark_dirty_rectangle(pixels.surface, x0 + offsetX, y0 + offsetY, x1 - x0, y1 - y0);
  }
}

}  // namespace

void CairoGraphicsContext::strokeDashedOverSolid(const BezierPath& path, const Color& under, const Color& over,
                                                 std::span<const double> dash)
{
  Impl& impl = *impl_;
  const GraphicsState& st = state();
  const cairo_operator_t op = operatorFor(st.compositeOperation, st.blendMode);
  // Masks suit operators that leave what lies outside them alone.
  const bool rasterFits = !impl.singular && st.antialias &&
                          (op == CAIRO_OPERATOR_OVER || op >= CAIRO_OPERATOR_MULTIPLY) && isDrawableDash(dash) &&
                          std::ranges::all_of(dash, [](double d) { return d > 0; }) &&
                          cairo_surface_get_type(cairo_get_group_target(impl.cr)) == CAIRO_SURFACE_TYPE_IMAGE;
  // A plain drawing onto the pixels, as a selection's outlines are drawn,
  // goes straight into them: cairo's setup of a stroke, or of a masked
  // paint, costs more than the stroke's coverage.
  const bool plain = op == CAIRO_OPERATOR_OVER && !impl.channel && !(st.shadow && st.shadow->color.toRGBA().alpha > 0);
  const auto colourAtAlpha = [&](const Color& c) {
    RGBA colour = c.toRGBA();
    colour.alpha *= st.alpha;
    return colour;
  };
  if (rasterFits && plain) {
    if (const std::optional<DeviceBox> drawn =
            strokeAlongGrid(impl.cr, impl.clipCache, path, {colourAtAlpha(under), colourAtAlpha(over)}, dash)) {
      setStrokeColor(over);
      if (impl.drawnBoxObserver && impl.layerBoxes.empty() && !drawn->isEmpty())
        impl.reportDrawn(*drawn, nullptr);
      return;
    }
  }
  std::optional<SmoothStrokeRaster> raster;
  if (rasterFits) {
    cairo_matrix_t m;
    cairo_get_matrix(impl.cr, &m);
    raster = SmoothStrokeRaster::of(path, fromCairo(m), cairo_get_tolerance(impl.cr));
  }
  if (!raster) {
    GraphicsContext::strokeDashedOverSolid(path, under, over, dash);
    return;
  }
  std::vector<double> deviceDash(dash.begin(), dash.end());
  for (double& d : deviceDash)
    d *= raster->deviceScale();
  const std::array<SmoothStrokeRaster::Mask, 2> masks{raster->solid(), raster->dashed(deviceDash)};
  const std::array<Color, 2> colours{under, over};
  setStrokeColor(over);

  auto box = [&] {
    DeviceBox b{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
    for (const SmoothStrokeRaster::Mask& mask : masks)
      if (mask.width > 0 && mask.height > 0)
        b = {std::min<double>(b.x0, mask.x0), std::min<double>(b.y0, mask.y0),
             std::max<double>(b.x1, mask.x0 + mask.width), std::max<double>(b.y1, mask.y0 + mask.height)};
    return b;
  };
  if (std::optional<DirectPixels> pixels = plain ? directPixels(impl.cr, &impl.clipCache) : std::nullopt) {
    // The dashes lie on the solid stroke, whose rows are then at hand.
    for (std::size_t i = 0; i < masks.size(); ++i)
      compositeOver(*pixels, masks[i], colourAtAlpha(colours[i]), i > 0);
    if (impl.drawnBoxObserver && impl.layerBoxes.empty())
      if (const DeviceBox drawn = box(); !drawn.isEmpty())
        impl.reportDrawn(drawn, nullptr);
    return;
  }
  for (std::size_t i = 0; i < masks.size(); ++i) {
    const SmoothStrokeRaster::Mask& mask = masks[i];
    if (mask.width <= 0 || mask.height <= 0)
      continue;
    cairo_surface_t* surface =
        cairo_image_surface_create_for_data(const_cast<unsigned char*>(mask.alpha.data()), CAIRO_FORMAT_A8, mask.width,
                                            mask.height, static_cast<int>(mask.stride));
    impl.perform(st, box, [&](const Target& t) {
      cairo_save(t.cr);
      t.setPixelMatrix();
      setSourceColor(t.cr, impl.channel.get(), colours[i], st.alpha);
      cairo_mask_surface(t.cr, surface, mask.x0, mask.y0);
      cairo_restore(t.cr);
    });
    cairo_surface_destroy(surface);
  }
}

void CairoGraphicsContext::clipToPath(const BezierPath& path)
{
  cairo_t* cr = impl_->cr;
  impl_->clipWillChange();
  cairo_new_path(cr);
  if (impl_->singular) {
    // Nothing of a collapsed space is inside.
    cairo_save(cr);
    cairo_identity_matrix(cr);
    cairo_rectangle(cr, 0, 0, 0, 0);
    cairo_restore(cr);
  } else {
    appendPath(cr, path);
    cairo_set_fill_rule(cr, fillRuleOf(path));
  }
  cairo_set_antialias(cr, state().antialias ? CAIRO_ANTIALIAS_DEFAULT : CAIRO_ANTIALIAS_NONE);
  cairo_clip(cr);
}

void CairoGraphicsContext::drawShading(const Shading& shading)
{
  if (!shading.function || !shading.colorSpace)
    return;
  const bool axial = shading.kind == Shading::Kind::Axial;
  if (axial && shading.start == shading.end)
    return;
  if (!axial && (!(shading.startRadius >= 0) || !(shading.endRadius >= 0) ||
                 (shading.startRadius == 0 && shading.endRadius == 0)))
    return;

  const ColorSpacePtr& space = shading.colorSpace;
  const std::size_t count = static_cast<std::size_t>(space->numberOfColorComponents()) + 1;
  std::vector<double> components(count);
  const std::vector<ShadingStop> stops = sampleShadingStops([&](double t) {
    std::fill(components.begin(), components.end(), 0.0);
    shading.function(t, components);
    const auto color = Color::fromComponents(space, components);
    return color ? drawnRGBA(impl_->channel.get(), *color) : RGBA{0, 0, 0, 0};
  });

  cairo_pattern_t* pattern =
      axial ? cairo_pattern_create_linear(shading.start.x, shading.start.y, shading.end.x, shading.end.y)
            : cairo_pattern_create_radial(shading.start.x, shading.start.y, shading.startRadius, shading.end.x,
                                          shading.end.y, shading.endRadius);
  // cairo extends both ends or neither; a transparent stop just beyond an
  // end that must not extend stops it there.
  const bool extendAny = shading.extendStart || shading.extendEnd;
  if (extendAny && !shading.extendStart)
    cairo_pattern_add_color_stop_rgba(pattern, 0, 0, 0, 0, 0);
  for (const ShadingStop& s : stops)
    cairo_pattern_add_color_stop_rgba(pattern, s.offset, s.color.red, s.color.green, s.color.blue, s.color.alpha);
  if (extendAny && !shading.extendEnd)
    cairo_pattern_add_color_stop_rgba(pattern, 1, 0, 0, 0, 0);
  cairo_pattern_set_extend(pattern, extendAny ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE);

  Impl& impl = *impl_;
  const GraphicsState& st = state();
  impl.perform(st, [&] { return impl.deviceClipExtents(); }, [&](const Target& t) {
    cairo_set_source(t.cr, pattern);
    cairo_paint_with_alpha(t.cr, st.alpha);
  });
  cairo_pattern_destroy(pattern);
}

// --- Pictures whose outside is clear ---------------------------------------
//
// Drawn with its edges to pixman's filter, such a picture needs no clip to
// its rectangle: each device pixel is the filtered sample alone. When cairo
// would sample it bilinearly, it is sampled here, on the very positions
// cairo hands pixman: the pattern's matrix is turned into pixman's fixed
// point as cairo turns it, rounding and all, so the weights agree.

namespace {

// A double as cairo rounds it to 16.16 fixed point: to the nearest
// 65536th, halves to even.
std::int32_t cairoFixed16(double d)
{
  const double magic = 103079215104.0;  // 1.5 × 2^36: its last place is 2^-16
  return static_cast<std::int32_t>(std::bit_cast<std::uint64_t>(d + magic) & 0xffffffffu);
}

// Scales by ±1 along the axes or swapped, which cairo leaves unadjusted.
bool hasUnityScale(const cairo_matrix_t& m)
{
  constexpr double epsilon = 1.0 / 256;
  const double det = m.xx * m.yy - m.yx * m.xy;
  if (std::abs(det * det - 1) < epsilon) {
    if (std::abs(m.xy) < epsilon && std::abs(m.yx) < epsilon)
      return true;
    if (std::abs(m.xx) < epsilon && std::abs(m.yy) < epsilon)
      return true;
  }
  return false;
}

// pixman's point transform in 31.16, for the point cairo fixes.
std::optional<std::pair<std::int64_t, std::int64_t>> pixmanPoint(const FixedPictureTransform& t, std::int32_t x,
                                                                 std::int32_t y)
{
  const auto [px, py] = pixmanTransformedPoint(t, x, y);
  constexpr std::int64_t low = std::numeric_limits<std::int32_t>::min();
  constexpr std::int64_t high = std::numeric_limits<std::int32_t>::max();
  if (px < low || px > high || py < low || py > high)
    return std::nullopt;
  return std::pair{px, py};
}

// The transform pixman is given for a pattern matrix (device to picture)
// composited over an area centred on (xc, yc): the matrix's translation
// split between whole pixels and the matrix so both stay small, its
// entries rounded, and its translation corrected until the area's centre
// lands where the exact matrix puts it. None where cairo would refuse it.
std::optional<FixedPictureTransform> pixmanTransformFor(const cairo_matrix_t& matrix, double xc, double yc)
{
  constexpr double maxInt = 32767;
  FixedPictureTransform t;
  const bool translation = matrix.xx == 1 && matrix.yx == 0 && matrix.xy == 0 && matrix.yy == 1;
  if (translation && matrix.x0 == std::floor(matrix.x0) && matrix.y0 == std::floor(matrix.y0) &&
      std::abs(matrix.x0) <= maxInt && std::abs(matrix.y0) <= maxInt) {
    t.offsetX = static_cast<int>(matrix.x0);
    t.offsetY = static_cast<int>(matrix.y0);
    return t;
  }
  cairo_matrix_t m = matrix;
  if (m.x0 != 0 || m.y0 != 0) {
    // The whole offset that leaves the matrix's own translation smallest.
    double tx = m.x0, ty = m.y0;
    double norm = std::max(std::abs(tx), std::abs(ty));
    for (int i = -1; i < 2; i += 2) {
      for (int j = -1; j < 2; j += 2) {
        double den = (m.xx + i) * (m.yy + j) - m.xy * m.yx;
        if (std::abs(den) < std::numeric_limits<double>::epsilon())
          continue;
        double x = m.y0 * m.xy - m.x0 * (m.yy + j);
        double y = m.x0 * m.yx - m.y0 * (m.xx + i);
        den = 1 / den;
        x *= den;
        y *= den;
        const double candidate = std::max(std::abs(x), std::abs(y));
        if (norm > candidate) {
          norm = candidate;
          tx = x;
          ty = y;
        }
      }
    }
    tx = std::floor(tx);
    ty = std::floor(ty);
    if (!(std::abs(tx) < 1e9 && std::abs(ty) < 1e9))
      return std::nullopt;
    t.offsetX = static_cast<int>(-tx);
    t.offsetY = static_cast<int>(-ty);
    cairo_matrix_translate(&m, tx, ty);
  }
  t.xx = cairoFixed16(m.xx);
  t.xy = cairoFixed16(m.xy);
  t.x0 = cairoFixed16(m.x0);
  t.yx = cairoFixed16(m.yx);
  t.yy = cairoFixed16(m.yy);
  t.y0 = cairoFixed16(m.y0);
  if (hasUnityScale(m))
    return t;
  for (double v : {m.xx, m.xy, m.x0, m.yx, m.yy, m.y0})
    if (!(std::abs(v) <= maxInt))
      return std::nullopt;
  cairo_matrix_t inverse = m;
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS)
    return t;
  for (int iteration = 0; iteration < 5; ++iteration) {
    const auto point = pixmanPoint(t, cairoFixed16(xc), cairoFixed16(yc));
    if (!point)
      return t;
    double x = static_cast<double>(point->first) / 65536;
    double y = static_cast<double>(point->second) / 65536;
    cairo_matrix_transform_point(&inverse, &x, &y);
    x -= xc;
    y -= yc;
    cairo_matrix_transform_distance(&m, &x, &y);
    const std::int32_t dx = cairoFixed16(x);
    const std::int32_t dy = cairoFixed16(y);
    t.x0 -= dx;
    t.y0 -= dy;
    if (dx == 0 && dy == 0)
      break;
  }
  return t;
}

// Whether cairo samples a picture through this device-to-picture matrix
// with pixman's bilinear filter: no row of the matrix shrinks by more than
// a quarter (past that, the good and best filters are wider ones). A move
// by whole pixels is left to cairo, which copies the pixels.
bool samplesBilinearly(const cairo_matrix_t& m, cairo_filter_t filter)
{
  if (filter != CAIRO_FILTER_GOOD && filter != CAIRO_FILTER_BILINEAR)
    return false;
  if (m.xx == 1 && m.yx == 0 && m.xy == 0 && m.yy == 1 && m.x0 == std::floor(m.x0) && m.y0 == std::floor(m.y0))
    return false;
  constexpr double limit = 1 / (0.75 * 0.75);
  return m.xx * m.xx + m.xy * m.xy < limit && m.yx * m.yx + m.yy * m.yy < limit;
}

// The 8-bit opacity pixman combines with for cairo's paint at `alpha`.
std::uint8_t maskAlphaFor(double alpha)
{
  if (alpha >= double(0xff00) / double(0xffff))
    return 255;
  const auto alphaShort = static_cast<std::uint16_t>(alpha * 65535 + 0.5);
  return static_cast<std::uint8_t>(alphaShort >> 8);
}

// Composites the picture (premultiplied, `wide` × `high`) into an image
// target by itself, as cairo's unclipped paint of it with no extension
// would; false to leave it to cairo (another operator or target, a clip of
// more than one box of whole pixels, a shrinking transform, another filter).
bool compositeClearOutsidePicture(const Target& t, const std::uint8_t* pixels, int wide, int high,
                                  const cairo_matrix_t& userToPicture, cairo_filter_t filter, double alpha)
{
  if (t.op != CAIRO_OPERATOR_OVER || t.originX != 0 || t.originY != 0)
    return false;
  std::optional<DirectPixels> target = directPixels(t.cr, t.clip);
  if (!target || cairo_image_surface_get_format(target->surface) != CAIRO_FORMAT_ARGB32 || target->clip.size() != 1)
    return false;
  // Device space is the surface's pixels moved by the surface's offset;
  // cairo folds both steps into the pattern's matrix, in this order.
  cairo_matrix_t deviceToUser;
  cairo_get_matrix(t.cr, &deviceToUser);
  if (cairo_matrix_invert(&deviceToUser) != CAIRO_STATUS_SUCCESS)
    return false;
  cairo_matrix_t deviceToPicture;
  cairo_matrix_multiply(&deviceToPicture, &deviceToUser, &userToPicture);
  if (target->offsetX != 0 || target->offsetY != 0) {
    cairo_matrix_t surfaceToDevice;
    cairo_matrix_init_translate(&surfaceToDevice, -target->offsetX, -target->offsetY);
    cairo_matrix_multiply(&deviceToPicture, &surfaceToDevice, &deviceToPicture);
  }
  if (!samplesBilinearly(deviceToPicture, filter))
    return false;
  // The composite's extents in the surface's pixels, as cairo finds them:
  // the target, the clip and the box of the picture grown by the filter's
  // half pixel.
  cairo_matrix_t pictureToDevice = deviceToPicture;
  if (cairo_matrix_invert(&pictureToDevice) != CAIRO_STATUS_SUCCESS)
    return false;
  DeviceBox source{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                   -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (auto [x, y] : {std::pair{-0.5, -0.5}, {wide + 0.5, -0.5}, {-0.5, high + 0.5}, {wide + 0.5, high + 0.5}}) {
    cairo_matrix_transform_point(&pictureToDevice, &x, &y);
    source = {std::min(source.x0, x), std::min(source.y0, y), std::max(source.x1, x), std::max(source.y1, y)};
  }
  const HairlineRaster::Box& clip = target->clip.front();
  const DeviceBox clipBox = DeviceBox{double(clip.x0), double(clip.y0), double(clip.x1), double(clip.y1)}.offset(
      target->offsetX, target->offsetY);
  const DeviceBox bounded =
      source.integral().intersected(clipBox).intersected({0, 0, double(target->width), double(target->height)});
  if (bounded.isEmpty())
    return true;
  const PixelSpan area{static_cast<int>(bounded.x0), static_cast<int>(bounded.y0), static_cast<int>(bounded.x1),
                       static_cast<int>(bounded.y1)};
  const std::optional<FixedPictureTransform> fixed =
      pixmanTransformFor(deviceToPicture, area.x0 + (area.x1 - area.x0) / 2.0, area.y0 + (area.y1 - area.y0) / 2.0);
  const PremultipliedPicture picture{reinterpret_cast<const std::uint32_t*>(pixels), wide, high};
  if (!fixed || !bilinearPictureFits(picture, *fixed, area))
    return false;
  compositeBilinearPicture(picture, *fixed, {target->data, static_cast<std::size_t>(target->stride)}, area,
                           maskAlphaFor(alpha));
  cairo_surface_mark_dirty_rectangle(target->surface, area.x0, area.y0, area.x1 - area.x0, area.y1 - area.y0);
  return true;
}

// How a bitmap is drawn into a rectangle: its size in pixels, the pattern
// matrix that places it, the filter and the opacity.
struct PlacedPicture {
  int wide;
  int high;
  cairo_matrix_t matrix;
  cairo_filter_t filter;
  double alpha;
};

PlacedPicture placedPicture(const Bitmap& bitmap, const Rect& into, ImageInterpolation interpolation, double alpha)
{
  const int w = bitmap.pixelsWide();
  const int h = bitmap.pixelsHigh();
  return {w, h, rasterMatrix(into, w, h), filterFor(interpolation), alpha};
}

// A picture's converted pixels as a cairo pattern placed by `matrix`, for
// as long as it lives. cairo only reads the pixels.
struct PicturePattern {
  PicturePattern(const std::uint8_t* pixels, int wide, int high, const cairo_matrix_t& matrix, cairo_extend_t extend,
                 cairo_filter_t filter)
      : surface(cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(pixels), CAIRO_FORMAT_ARGB32, wide, high,
                                                    wide * 4)),
        pattern(cairo_pattern_create_for_surface(surface))
  {
    cairo_pattern_set_matrix(pattern, &matrix);
    cairo_pattern_set_extend(pattern, extend);
    cairo_pattern_set_filter(pattern, filter);
  }
  ~PicturePattern()
  {
    cairo_pattern_destroy(pattern);
    cairo_surface_destroy(surface);
  }
  PicturePattern(const PicturePattern&) = delete;
  PicturePattern& operator=(const PicturePattern&) = delete;

  cairo_surface_t* surface;
  cairo_pattern_t* pattern;
};

}  // namespace

void CairoGraphicsContext::drawBitmap(const Bitmap& bitmap, const Rect& into, double fraction)
{
  if (!isDrawableRect(into) || !(fraction > 0))
    return;
  Impl& impl = *impl_;
  const GraphicsState& st = state();
  const PlacedPicture placed = placedPicture(bitmap, into, st.interpolation, st.alpha * std::min(fraction, 1.0));
  const bool fromTiles = impl.keepsResampledBitmaps && !impl.channel;

  // Kept with the bitmap: a picture met by many tiles, or drawn again on
  // every redraw, is converted once. cairo only reads the pixels. Made
  // only when a target cannot take the kept tiles.
  ConvertedPixelsCache::Pixels pixels;
  std::optional<PicturePattern> whole;
  const auto wholePicture = [&] {
    if (!whole) {
      pixels = impl.channel ? impl.channel->drawingPixels(bitmap) : bitmap.drawingPixels(st.renderingIntent);
      whole.emplace(pixels->data(), placed.wide, placed.high, placed.matrix, CAIRO_EXTEND_PAD, placed.filter);
    }
    return whole->pattern;
  };
  impl.perform(
      st, [&] { return impl.deviceBoxOfRect(into); },
      [&](const Target& t) {
        if (!fromTiles ||
            !paintFromResampledTiles(t, bitmap, placed.matrix, placed.filter, st.renderingIntent, placed.alpha))
          paintPatternInRect(t, wholePicture(), into, placed.alpha);
      });
}

void CairoGraphicsContext::drawBitmapClearOutside(const Bitmap& bitmap, const Rect& into, double fraction)
{
  if (!isDrawableRect(into) || !(fraction > 0))
    return;
  Impl& impl = *impl_;
  const GraphicsState& st = state();
  const PlacedPicture placed = placedPicture(bitmap, into, st.interpolation, st.alpha * std::min(fraction, 1.0));
  // Taken as drawBitmap takes them, so that colours match.
  const ConvertedPixelsCache::Pixels pixels =
      impl.channel ? impl.channel->drawingPixels(bitmap) : bitmap.drawingPixels(st.renderingIntent);
  // Made only for a target the picture is not composited into here.
  std::optional<PicturePattern> picture;
  impl.perform(
      st, [&] { return impl.deviceBoxOfRect(into).expanded(1); },
      [&](const Target& t) {
        if (compositeClearOutsidePicture(t, pixels->data(), placed.wide, placed.high, placed.matrix, placed.filter,
                                         placed.alpha))
          return;
        if (!picture)
          picture.emplace(pixels->data(), placed.wide, placed.high, placed.matrix, CAIRO_EXTEND_NONE, placed.filter);
        cairo_set_source(t.cr, picture->pattern);
        cairo_paint_with_alpha(t.cr, placed.alpha);
      });
}

void CairoGraphicsContext::fillImageMask(const ImageMask& mask, const Rect& into)
{
  if (!mask.isValid() || !isDrawableRect(into))
    return;
  cairo_surface_t* surface = alphaSurfaceForMask(mask);
  cairo_pattern_t* pattern = cairo_pattern_create_for_surface(surface);
  const cairo_matrix_t m = rasterMatrix(into, mask.width, mask.height);
  cairo_pattern_set_matrix(pattern, &m);
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  cairo_pattern_set_filter(pattern, filterFor(state().interpolation));

  Impl& impl = *impl_;
  const GraphicsState& st = state();
  const RGBA c = drawnRGBA(impl.channel.get(), st.fillColor);
  cairo_pattern_t* color = cairo_pattern_create_rgba(c.red, c.green, c.blue, c.alpha * st.alpha);
  impl.perform(st, [&] { return impl.deviceBoxOfRect(into); },
          [&](const Target& t) { paintPatternInRect(t, color, into, 1, pattern); });
  cairo_pattern_destroy(color);
  cairo_pattern_destroy(pattern);
  cairo_surface_destroy(surface);
}

void CairoGraphicsContext::drawRecording(const Recording& recording, const AffineTransform& t)
{
  Impl& impl = *impl_;
  const GraphicsState& st = state();
  auto* surface = static_cast<cairo_surface_t*>(recording.surface_);
  const double inverseScale = 1 / recording.resolutionScale();
  const Rect bounds = recording.bounds();
  auto place = [&](cairo_t* cr) {
    const cairo_matrix_t m = toCairo(t);
    cairo_transform(cr, &m);
  };
  auto box = [&] {
    cairo_save(impl.cr);
    place(impl.cr);
    const DeviceBox b = impl.deviceBoxOfRect(bounds);
    cairo_restore(impl.cr);
    return b;
  };
  cairo_matrix_t check = toCairo(t);
  if (!isUsable(check))
    return;
  if (impl.channel)
    impl.channel->noteLanesMixed();  // recorded in RGB
  impl.perform(st, box, [&](const Target& target) {
    cairo_save(target.cr);
    place(target.cr);
    cairo_scale(target.cr, inverseScale, inverseScale);
    cairo_set_source_surface(target.cr, surface, 0, 0);
    cairo_paint_with_alpha(target.cr, st.alpha);
    cairo_restore(target.cr);
  });
}

namespace {

// Paints the page from a drawing of it kept in device pixels (KeptPDFPages),
// made for all of `job` (device pixels) where given, so that every tile of
// a drawing takes its part of one drawing; false, for the page to be drawn
// as it is, where the device space is not whole pixels. The drawing is
// placed on whole pixels: it is copied, not resampled.
bool paintKeptPDFPage(const Target& t, const PDFDocument& document, int pageIndex, Size page,
                      const cairo_matrix_t& pageToUser, double alpha, const std::optional<DeviceBox>& job)
{
  double scaleX = 1, scaleY = 1;
  cairo_surface_get_device_scale(cairo_get_target(t.cr), &scaleX, &scaleY);
  if (scaleX != 1 || scaleY != 1)
    return false;
  cairo_matrix_t userToDevice;
  cairo_get_matrix(t.cr, &userToDevice);
  cairo_matrix_t pageToDevice;
  cairo_matrix_multiply(&pageToDevice, &pageToUser, &userToDevice);
  if (!isUsable(pageToDevice) || std::abs(pageToDevice.x0) > 1e9 || std::abs(pageToDevice.y0) > 1e9)
    return false;
  // The fraction of a pixel as cairo keeps it, 1/256: tiles whose device
  // spaces differ by whole pixels work out the same place for the page only
  // to the last bits of a double.
  pageToDevice.x0 = std::round(pageToDevice.x0 * 256) / 256;
  pageToDevice.y0 = std::round(pageToDevice.y0 * 256) / 256;
  const double originX = std::floor(pageToDevice.x0);
  const double originY = std::floor(pageToDevice.y0);
  DeviceBox picture{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity(),
                    -std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
  for (const auto& [px, py] : {std::pair{0.0, 0.0}, {page.width, 0.0}, {0.0, page.height}, {page.width, page.height}}) {
    double x = px, y = py;
    cairo_matrix_transform_point(&pageToDevice, &x, &y);
    picture = {std::min(picture.x0, x), std::min(picture.y0, y), std::max(picture.x1, x), std::max(picture.y1, y)};
  }
  picture = picture.expanded(1).integral();
  cairo_save(t.cr);
  cairo_identity_matrix(t.cr);
  double cx0 = 0, cy0 = 0, cx1 = 0, cy1 = 0;
  cairo_clip_extents(t.cr, &cx0, &cy0, &cx1, &cy1);
  // A tile's margin past the drawing's area is thrown away: nothing of
  // the page is painted there.
  DeviceBox painted = picture.intersected(DeviceBox{cx0, cy0, cx1, cy1}.integral());
  if (job)
    painted = painted.intersected(*job);
  if (painted.isEmpty()) {
    cairo_restore(t.cr);
    return true;
  }
  const DeviceBox wanted = job ? picture.intersected(*job) : painted;
  const auto fromOrigin = [&](const DeviceBox& b) {
    return KeptPDFPages::Area{static_cast<int>(b.x0 - originX), static_cast<int>(b.y0 - originY),
                              static_cast<int>(b.x1 - originX), static_cast<int>(b.y1 - originY)};
  };
  const KeptPDFPages::Placement placement{pageIndex,
                                          pageToDevice.xx,
                                          pageToDevice.yx,
                                          pageToDevice.xy,
                                          pageToDevice.yy,
                                          pageToDevice.x0 - originX,
                                          pageToDevice.y0 - originY,
                                          cairo_get_antialias(t.cr) != CAIRO_ANTIALIAS_NONE};
  const std::shared_ptr<const KeptPDFPages::Drawing> drawing =
      KeptPDFPages::drawing(document, placement, fromOrigin(wanted));
  if (!drawing) {
    cairo_restore(t.cr);
    return false;
  }
  // A surface of its own over the shared pixels for each use: cairo keeps
  // state in a surface it paints from, which threads must not share.
  const KeptPDFPages::Area& area = drawing->area;
  cairo_surface_t* surface =
      cairo_image_surface_create_for_data(const_cast<std::uint8_t*>(drawing->pixels.data()), CAIRO_FORMAT_ARGB32,
                                          area.width(), area.height(), area.width() * 4);
  cairo_rectangle(t.cr, painted.x0, painted.y0, painted.x1 - painted.x0, painted.y1 - painted.y0);
  cairo_clip(t.cr);
  cairo_set_source_surface(t.cr, surface, originX + area.x0, originY + area.y0);
  cairo_pattern_set_filter(cairo_get_source(t.cr), CAIRO_FILTER_NEAREST);
  cairo_paint_with_alpha(t.cr, alpha);
  cairo_restore(t.cr);
  cairo_surface_destroy(surface);
  return true;
}

}  // namespace

void CairoGraphicsContext::drawPDFPage(const PDFDocument& document, int pageIndex, const Rect& into)
{
  const std::optional<Size> page = document.pageSize(pageIndex);
  if (!page || !isDrawableRect(into))
    return;
  Impl& impl = *impl_;
  if (impl.channel)
    impl.channel->noteLanesMixed();  // the page draws in RGB
  const GraphicsState& st = state();
  // The page's top-left corner at the origin, y down, in points.
  cairo_matrix_t pageToUser;
  cairo_matrix_init(&pageToUser, into.width() / page->width, 0, 0, -into.height() / page->height, into.minX(),
                    into.maxY());
  // The canvas's tiles share one drawing of the page, kept for its redraws.
  const bool fromKept = impl.keepsResampledBitmaps && !impl.channel;
  std::optional<DeviceBox> job;
  if (const TileUnderWay* tile = tileUnderWay(); tile && static_cast<GraphicsContext*>(tile->context) == this) {
    job = DeviceBox{double(tile->job.x0 - tile->image.x0), double(tile->job.y0 - tile->image.y0),
                    double(tile->job.x1 - tile->image.x0), double(tile->job.y1 - tile->image.y0)};
  }
  impl.perform(st, [&] { return impl.deviceBoxOfRect(into); }, [&](const Target& t) {
    // The tiles' job is in the tile's own device space, which a shadow's
    // image does not share.
    const bool mainSpace = t.originX == 0 && t.originY == 0;
    if (fromKept && paintKeptPDFPage(t, document, pageIndex, *page, pageToUser, st.alpha,
                                     mainSpace ? job : std::nullopt))
      return;
    cairo_save(t.cr);
    cairo_new_path(t.cr);
    cairo_rectangle(t.cr, into.minX(), into.minY(), into.width(), into.height());
    cairo_clip(t.cr);
    // The page is drawn from its top-left corner with y down.
    cairo_translate(t.cr, into.minX(), into.maxY());
    cairo_scale(t.cr, into.width() / page->width, -into.height() / page->height);
    // The page's own drawing uses its own operators; the alpha and the
    // operator in force apply to the page as a whole.
    const bool asGroup = st.alpha < 1 || t.op != CAIRO_OPERATOR_OVER;
    if (asGroup)
      cairo_push_group(t.cr);
    cairo_set_operator(t.cr, CAIRO_OPERATOR_OVER);
    document.renderPage(t.cr, pageIndex);
    if (asGroup) {
      cairo_pop_group_to_source(t.cr);
      cairo_set_operator(t.cr, t.op);
      cairo_paint_with_alpha(t.cr, st.alpha);
    }
    cairo_restore(t.cr);
  });
}

// --- Transparency layers -------------------------------------------------------

void CairoGraphicsContext::backendBeginLayer(const std::optional<Rect>& bounds)
{
  Impl& impl = *impl_;
  cairo_t* cr = impl.cr;
  cairo_save(cr);
  impl.singularStack.push_back(impl.singular);

  const GraphicsState& st = state();
  const DeviceBox clip = impl.deviceClipExtents();
  DeviceBox box = bounds && !impl.singular ? impl.deviceBoxOfRect(*bounds).expanded(1) : clip;
  const bool castsShadow = st.shadow && st.shadow->color.toRGBA().alpha > 0;
  if (castsShadow) {
    // The shadow may fall into the clip from drawing outside it, so the
    // layer keeps what the shadow needs as well as what shows inside the
    // clip, and the clip applies when the layer is composited.
    box = box.intersected(clip).united(impl.shadowSourceBox(*st.shadow, box));
    cairo_reset_clip(cr);
  } else {
    box = box.intersected(clip);
  }
  if (box.isEmpty())
    box = {};
  box = box.integral();
  impl.layerBoxes.push_back(box);

  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // A group never reaches past the surface drawn into, yet a shadow may
  // fall into it from drawing beyond its edge (a graphic just out of the
  // window, or across a tile's edge): such a layer draws into a surface
  // of its own that takes in all the shadow needs. So does any shadowed
  // layer over an image's pixels, whose memory is then kept for the next.
  cairo_t* outer = nullptr;
  if (castsShadow && !box.isEmpty() &&
      (!surfaceTakesIn(cairo_get_group_target(cr), box) || takesLayerImages(cairo_get_group_target(cr)))) {
    if (cairo_t* own = contextOnSurfaceOfBox(box)) {
      outer = cr;
      cr = impl.cr = own;
    }
  }
  impl.layerOuterContexts.push_back(outer);
  cairo_identity_matrix(cr);
  cairo_new_path(cr);
  cairo_rectangle(cr, box.x0, box.y0, box.x1 - box.x0, box.y1 - box.y0);
  cairo_clip(cr);
  cairo_set_matrix(cr, &m);
  // A layer's own image is what it draws into.
  if (!outer)
    cairo_push_group(cr);
  impl.clipCache.forget();
}

void CairoGraphicsContext::backendEndLayer()
{
  Impl& impl = *impl_;
  cairo_t* cr = impl.cr;
  cairo_t* outer = impl.layerOuterContexts.empty() ? nullptr : impl.layerOuterContexts.back();
  if (!impl.layerOuterContexts.empty())
    impl.layerOuterContexts.pop_back();
  cairo_pattern_t* group = outer ? cairo_pattern_create_for_surface(cairo_get_target(cr)) : cairo_pop_group(cr);
  if (outer) {
    cairo_destroy(cr);
    cr = impl.cr = outer;
  }
  cairo_restore(cr);
  impl.clipCache.forget();
  if (!impl.singularStack.empty()) {
    impl.singular = impl.singularStack.back();
    impl.singularStack.pop_back();
  }
  const DeviceBox box = impl.layerBoxes.back();
  impl.layerBoxes.pop_back();

  // The group is placed in device space whatever the transform is now.
  cairo_matrix_t identity;
  cairo_matrix_init_identity(&identity);
  cairo_pattern_set_matrix(group, &identity);
  const GraphicsState& st = state();
  // A layer begun under a collapsed transform still composites what was
  // drawn into it after a usable transform was set.
  const auto keptSingular = impl.singular;
  impl.singular.reset();
  // A group of an image target is an image whose device offset places it.
  cairo_surface_t* groupImage = nullptr;
  if (cairo_pattern_get_surface(group, &groupImage) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(groupImage) != CAIRO_SURFACE_TYPE_IMAGE ||
      cairo_image_surface_get_format(groupImage) != CAIRO_FORMAT_ARGB32 || st.alpha != 1 ||
      !wholeDeviceOffset(groupImage))
    groupImage = nullptr;
  // Where the shadow found the group clear, an operator that leaves what a
  // clear source covers as it was changes nothing: under a clip of whole
  // pixels, only the part of the group that is not clear is composited.
  std::optional<DeviceBox> groupInk;
  // Under OVER onto the target's own pixels, the shadow and the layer go
  // on in one pass.
  struct OnePass final : ShadowCompositor {
    bool composite(const PlacedShadowMask& mask, cairo_operator_t op, const RGBA& colour) override
    {
      if (op != CAIRO_OPERATOR_OVER || !image)
        return false;
      std::optional<DirectPixels> pixels = directPixels(cr);
      if (!pixels || cairo_image_surface_get_format(pixels->surface) != CAIRO_FORMAT_ARGB32)
        return false;
      cairo_surface_flush(image);
      double offsetX = 0, offsetY = 0;
      cairo_surface_get_device_offset(image, &offsetX, &offsetY);
      LayerPixels layer;
      layer.data = cairo_image_surface_get_data(image);
      layer.stride = cairo_image_surface_get_stride(image);
      layer.x0 = static_cast<int>(-offsetX);
      layer.y0 = static_cast<int>(-offsetY);
      layer.x1 = layer.x0 + cairo_image_surface_get_width(image);
      layer.y1 = layer.y0 + cairo_image_surface_get_height(image);
      layer.part = {layer.x0, layer.y0, layer.x1, layer.y1};
      // Past the box where the layer is not clear, it would change nothing.
      if (const DeviceBox* box = *ink ? &**ink : nullptr)
        layer.part = {static_cast<int>(box->x0), static_cast<int>(box->y0), static_cast<int>(box->x1),
                      static_cast<int>(box->y1)};
      if (!layer.data)
        return false;
      if (rowsLikeAbove->size() == static_cast<std::size_t>(layer.y1 - layer.y0))
        layer.rowsLikeAbove = rowsLikeAbove->data();
      compositeShadowAndLayer(*pixels, mask, solidPixel(colour), layer);
      done = true;
      return true;
    }
    cairo_t* cr = nullptr;
    cairo_surface_t* image = nullptr;
    const std::optional<DeviceBox>* ink = nullptr;
    const std::vector<std::uint8_t>* rowsLikeAbove = nullptr;
    bool done = false;
  } onePass;
  onePass.cr = cr;
  onePass.image = groupImage;
  onePass.ink = &groupInk;
  onePass.rowsLikeAbove = &impl.paintedRowsLikeAbove;
  impl.perform(
      st, [&] { return box; },
      [&](const Target& t) {
        if (onePass.done)
          return;
        const bool inkOnly = groupInk && combinesResampledMasksAlike(t.op) && clipIsWholePixels(t.cr);
        if (inkOnly && groupInk->isEmpty())
          return;
        cairo_save(t.cr);
        t.setPixelMatrix();
        if (inkOnly) {
          cairo_new_path(t.cr);
          cairo_rectangle(t.cr, groupInk->x0, groupInk->y0, groupInk->x1 - groupInk->x0, groupInk->y1 - groupInk->y0);
          cairo_clip(t.cr);
        }
        cairo_set_source(t.cr, group);
        cairo_paint_with_alpha(t.cr, st.alpha);
        cairo_restore(t.cr);
      },
      groupImage, &groupInk, &onePass);
  impl.singular = keptSingular;
  cairo_pattern_destroy(group);
}

}  // namespace platform
