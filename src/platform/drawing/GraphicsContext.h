#pragma once
// The one drawing interface of the model and the views, in the manner of a
// PDF imaging model: a graphics-state stack, a transform, fill / stroke /
// clip of Bézier paths, colours with their colour space, shadings driven by
// a colour function, images and one-colour image masks, transparency
// layers, blend modes, a global alpha and shadows.
//
// This class keeps the graphics state and its stack, so every backend gets
// the same rules; a backend draws. The raster backend (image and recording
// contexts) is built on cairo; a PDF backend can keep CMYK and ICC colours
// because colours and images reach it with their colour spaces.
//
// Coordinates: user space maps through transform() to the context's base
// space, in points with y growing upwards. Shadow offsets and blur radii are
// in base units and ignore the transform, as the platform's shadows do.

#include "platform/values/AffineTransform.h"
#include "platform/values/BezierPath.h"
#include "platform/images/Bitmap.h"
#include "platform/color/Color.h"
#include "platform/values/Geometry.h"
#include "platform/color/RenderingIntent.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <vector>

namespace platform {

class PDFDocument;
class Recording;

// Numbered as graphics and layers store them. Values outside 0 to 15 draw
// as Normal.
enum class BlendMode : int {
  Normal = 0,
  Multiply = 1,
  Screen = 2,
  Overlay = 3,
  Darken = 4,
  Lighten = 5,
  ColorDodge = 6,
  ColorBurn = 7,
  SoftLight = 8,
  HardLight = 9,
  Difference = 10,
  Exclusion = 11,
  Hue = 12,
  Saturation = 13,
  Color = 14,
  Luminosity = 15,
};
inline constexpr int kBlendModeCount = 16;

// Porter–Duff operations besides the blend modes. Any but SourceOver takes
// precedence over the blend mode while it is set.
enum class CompositeOperation : int { SourceOver = 0, SourceIn = 1, SourceAtop = 2 };

// Numbered as the platform's interpolation settings.
enum class ImageInterpolation : int { Default = 0, None = 1, Low = 2, High = 3, Medium = 4 };

struct Shadow {
  Size offset;            // base units; a positive height moves the shadow up
  double blurRadius = 0;  // base units; a Gaussian of standard deviation blurRadius / 2
  Color color = Color::black().withAlphaComponent(1.0 / 3);
};

// t in 0 to 1 → the colour components of the shading's space followed by
// alpha (components.size() = colour components + 1).
using ShadingFunction = std::function<void(double t, std::span<double> components)>;

// One stop of a shading's exact description. The band from the stop
// before up to this one blends their colours with the mix bent so that the
// two mix equally at `equalMixFraction` of the band (0.5: straight).
struct ShadingColorStop {
  double t = 0;
  std::vector<double> components;  // the colour components of the shading's space
  double equalMixFraction = 0.5;
  double alpha = 1;
};

struct Shading {
  enum class Kind { Axial, Radial };
  Kind kind = Kind::Axial;
  // Axial: from `start` (t = 0) to `end` (t = 1). Radial: from the circle
  // about `start` of `startRadius` to the circle about `end` of `endRadius`.
  Point start;
  Point end;
  double startRadius = 0;
  double endRadius = 0;
  ColorSpacePtr colorSpace;
  ShadingFunction function;
  // Whether the end colours continue beyond t = 0 and t = 1.
  bool extendStart = false;
  bool extendEnd = false;
  // What `function` computes, stop by stop, when it is known: a vector
  // backend writes it exactly instead of sampling the function. Before the
  // first stop and after the last the end colours hold; a band of zero
  // width steps to its upper colour.
  std::shared_ptr<const std::vector<ShadingColorStop>> exactStops;

  static Shading axial(Point start, Point end, ColorSpacePtr space, ShadingFunction function, bool extendStart,
                       bool extendEnd);
  static Shading radial(Point startCenter, double startRadius, Point endCenter, double endRadius,
                        ColorSpacePtr space, ShadingFunction function, bool extendStart, bool extendEnd);
};

// A one-colour image mask: rows of samples from the top row down. As with
// the platform's masks a sample of 0 paints the fill colour fully and the
// maximum (255, or a 1 bit) paints nothing. 1-bit rows pack pixels from the
// most significant bit first in (width + 7) / 8 bytes or more.
struct ImageMask {
  int width = 0;
  int height = 0;
  int bitsPerSample = 8;  // 8 or 1
  std::size_t bytesPerRow = 0;
  std::span<const std::uint8_t> samples;

  // Sizes positive, depth 1 or 8, rows long enough and all rows present.
  bool isValid() const;
};

struct LineSegment {
  Point from;
  Point to;
};

class GraphicsContext {
public:
  virtual ~GraphicsContext();
  GraphicsContext(const GraphicsContext&) = delete;
  GraphicsContext& operator=(const GraphicsContext&) = delete;

  // --- Graphics state ------------------------------------------------------
  // Saves everything below, the transform and the clip.
  void saveGraphicsState();
  // Ignored without a matching save (inside a transparency layer: without a
  // save made inside the layer).
  void restoreGraphicsState();

  // --- Transform -------------------------------------------------------------
  virtual AffineTransform transform() const = 0;
  virtual void setTransform(const AffineTransform& t) = 0;
  // `t` applies to points first, then the current transform.
  virtual void concatTransform(const AffineTransform& t) = 0;
  // From user space to the pixels of a target made of pixels, for drawing
  // code that reasons about whole pixels; none for vector output.
  virtual std::optional<AffineTransform> pixelTransform() const { return std::nullopt; }

  // --- Colours -----------------------------------------------------------------
  void setFillColor(const Color& c) { state_.fillColor = c; }
  void setStrokeColor(const Color& c) { state_.strokeColor = c; }
  // Both.
  void setColor(const Color& c);
  const Color& fillColor() const { return state_.fillColor; }
  const Color& strokeColor() const { return state_.strokeColor; }
  // How images in other colour spaces are converted for this output.
  void setRenderingIntent(RenderingIntent intent) { state_.renderingIntent = intent; }
  RenderingIntent renderingIntent() const { return state_.renderingIntent; }

  // --- Switches ----------------------------------------------------------------
  // Opacity of every later operation, clamped to 0 to 1.
  void setAlpha(double alpha);
  double alpha() const { return state_.alpha; }
  void setBlendMode(int mode) { state_.blendMode = mode; }
  int blendMode() const { return state_.blendMode; }
  void setCompositeOperation(CompositeOperation op) { state_.compositeOperation = op; }
  CompositeOperation compositeOperation() const { return state_.compositeOperation; }
  // Every later operation casts this shadow while it is set.
  void setShadow(const std::optional<Shadow>& shadow) { state_.shadow = shadow; }
  const std::optional<Shadow>& shadow() const { return state_.shadow; }
  void setShouldAntialias(bool on) { state_.antialias = on; }
  bool shouldAntialias() const { return state_.antialias; }
  void setImageInterpolation(ImageInterpolation i) { state_.interpolation = i; }
  ImageInterpolation imageInterpolation() const { return state_.interpolation; }

  // --- Painting ------------------------------------------------------------------
  // Paths are painted with their own winding rule and line attributes. A
  // line width of 0 strokes one device pixel wide; a dash with a negative
  // length or no positive length strokes solid.
  virtual void fillPath(const BezierPath& path) = 0;
  virtual void strokePath(const BezierPath& path) = 0;
  // Intersects the clip with the path's inside.
  virtual void clipToPath(const BezierPath& path) = 0;
  void fillRect(const Rect& r);
  // Lines one device pixel wide in the stroke colour, with butt ends, each
  // dashed by `dash` (user units, on and off by turns from the line's
  // start; empty, or a dash that cannot be drawn: solid), as one stroke:
  // where lines overlap, the overlap is painted once. A raster backend
  // draws the lines that run along its pixel rows or columns without a
  // general stroker, for when there are thousands of them.
  virtual void strokeHairlines(std::span<const LineSegment> lines, std::span<const double> dash);
  // The path stroked solid in `under`, then dashed by `dash` (user units,
  // on and off by turns from its start) in `over` on top: a line that shows
  // on any background. The path's own width, ends and joins; its dash is
  // not used. Leaves the stroke colour at `over`. A raster backend draws a
  // gently turning closed outline or a straight line without a general
  // stroker, for when there are a hundred thousand of them.
  virtual void strokeDashedOverSolid(const BezierPath& path, const Color& under, const Color& over,
                                     std::span<const double> dash);
  // A frame of `width` inside the rectangle, in the fill colour.
  void frameRect(const Rect& r, double width = 1);
  void clipToRect(const Rect& r);

  // Paints the shading over the clip (callers clip first when the shading
  // extends).
  virtual void drawShading(const Shading& shading) = 0;
  // The whole bitmap into `into`, its first row at the top, at `fraction`
  // opacity (times the alpha).
  virtual void drawBitmap(const Bitmap& bitmap, const Rect& into, double fraction = 1) = 0;
  // Like drawBitmap, for a bitmap whose outside counts as clear: its edge
  // is not cut at `into` but fades over the half pixel beyond, as the
  // filter meets clear texels there. For a bitmap with a clear margin the
  // two draw alike; a raster backend draws this one without a clip to
  // cover, for a large picture drawn on every step of a drag. By default,
  // drawBitmap.
  virtual void drawBitmapClearOutside(const Bitmap& bitmap, const Rect& into, double fraction = 1);
  // The fill colour through the mask, its first row at the top of `into`.
  // An invalid mask draws nothing.
  virtual void fillImageMask(const ImageMask& mask, const Rect& into) = 0;
  // A recording drawn with `t` applied before the current transform. It is
  // composited as one image, like a transparency layer: blend modes inside
  // it mix with the recorded drawing only.
  virtual void drawRecording(const Recording& recording, const AffineTransform& t) = 0;
  // A page of a PDF document (0 the first), its shown area (the crop box,
  // turned as the page asks) scaled into `into` and clipped to it. Composited
  // as one image, like a recording. A vector backend keeps its vectors. An
  // index out of range draws nothing.
  virtual void drawPDFPage(const PDFDocument& document, int pageIndex, const Rect& into) = 0;

  // --- Transparency layers -----------------------------------------------------
  // Everything up to the matching end is composited as one image, with the
  // alpha, blend mode and shadow in force here; inside, drawing starts with
  // alpha 1, normal blending and no shadow. `bounds` (user space) is where
  // the layer's drawing lies; the layer is limited to it, so pass it
  // whenever it is known.
  void beginTransparencyLayer(const std::optional<Rect>& bounds = std::nullopt);
  // Ignored when no layer is open. Unbalanced saves inside are undone.
  void endTransparencyLayer();
  int transparencyLayerDepth() const { return static_cast<int>(layers_.size()); }

  // --- The current context -----------------------------------------------------
  // For the few callers that draw into whatever context is current (nothing
  // when the stack is empty); model drawing is handed its context instead.
  // Each thread has a stack of its own.
  static GraphicsContext* current();
  static void pushCurrent(GraphicsContext& context);
  static void popCurrent();

  // Makes a context current for the life of the scope.
  class CurrentScope {
  public:
    explicit CurrentScope(GraphicsContext& context) { pushCurrent(context); }
    ~CurrentScope() { popCurrent(); }
    CurrentScope(const CurrentScope&) = delete;
    CurrentScope& operator=(const CurrentScope&) = delete;
  };

protected:
  struct GraphicsState {
    Color fillColor = Color::black();
    Color strokeColor = Color::black();
    double alpha = 1;
    int blendMode = 0;
    CompositeOperation compositeOperation = CompositeOperation::SourceOver;
    std::optional<Shadow> shadow;
    bool antialias = true;
    ImageInterpolation interpolation = ImageInterpolation::Default;
    RenderingIntent renderingIntent = RenderingIntent::Default;
  };

  GraphicsContext() = default;
  const GraphicsState& state() const { return state_; }

  // The backend's own part of the state (transform, clip).
  virtual void backendSave() = 0;
  virtual void backendRestore() = 0;
  // Called with the state in force when the layer begins (its alpha, blend
  // mode and shadow are the layer's) before the inside state is reset.
  virtual void backendBeginLayer(const std::optional<Rect>& bounds) = 0;
  // Called with the state as it was at the layer's beginning, to composite.
  virtual void backendEndLayer() = 0;

private:
  struct Layer {
    std::size_t stackDepth;  // the state stack's size inside the layer
  };

  GraphicsState state_;
  std::vector<GraphicsState> stack_;
  std::vector<Layer> layers_;
};

// Drawing uses `mode` only when it is 0 to 15; anything else is Normal.
BlendMode blendModeFromInteger(int mode);

// A dash pattern every backend can draw: no negative or non-finite length
// and at least one positive one. Anything else strokes solid (cairo would
// otherwise fall into a permanent error state).
bool isDrawableDash(std::span<const double> pattern);

}  // namespace platform
