#include "platform/drawing/PDFContext.h"

#include "platform/drawing/ImageContext.h"
#include "platform/drawing/PDFResourceTable.h"
#include "platform/drawing/Recording.h"
#include "platform/drawing/ShadingSampler.h"
#include "platform/drawing/ShadowBlur.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/pdf/QpdfPageForm.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <tuple>

namespace platform {

namespace {

// Pixels a point of rasterized shadow masks, and the most pixels one may
// have before its resolution is lowered.
constexpr double kShadowMaskScale = 2;
constexpr double kMaxShadowMaskPixels = 4e6;
// 8-bit stencils shown enlarged are smoothed to as many pixels a point as
// shadow masks, within as many pixels.
constexpr double kSmoothedStencilScale = kShadowMaskScale;
constexpr double kMaxSmoothedStencilPixels = kMaxShadowMaskPixels;
// Placed PDF pages too large to copy, drawn as pictures.
constexpr double kPictureScale = 4;
constexpr double kMaxPicturePixels = 16e6;
// Operator text is deflated once this much has gathered.
constexpr std::size_t kTextFlushSize = 1 << 16;

using Replay = std::function<void(GraphicsContext&)>;

struct BaseBox {
  double x0 = std::numeric_limits<double>::infinity();
  double y0 = std::numeric_limits<double>::infinity();
  double x1 = -std::numeric_limits<double>::infinity();
  double y1 = -std::numeric_limits<double>::infinity();

  static BaseBox of(const Rect& r) { return {r.minX(), r.minY(), r.maxX(), r.maxY()}; }
  bool isEmpty() const { return !(x1 > x0 && y1 > y0); }
  void add(double x, double y)
  {
    x0 = std::min(x0, x);
    y0 = std::min(y0, y);
    x1 = std::max(x1, x);
    y1 = std::max(y1, y);
  }
  BaseBox expanded(double d) const { return {x0 - d, y0 - d, x1 + d, y1 + d}; }
  BaseBox offset(double dx, double dy) const { return {x0 + dx, y0 + dy, x1 + dx, y1 + dy}; }
  BaseBox intersected(const BaseBox& o) const
  {
    return {std::max(x0, o.x0), std::max(y0, o.y0), std::min(x1, o.x1), std::min(y1, o.y1)};
  }
  Rect rect() const { return isEmpty() ? Rect{} : Rect{x0, y0, x1 - x0, y1 - y0}; }
};

bool isInvertible(const AffineTransform& t)
{
  const TransformStruct& m = t.transformStruct();
  const double det = m.m11 * m.m22 - m.m12 * m.m21;
  return std::isfinite(det) && det != 0 && std::isfinite(m.tX) && std::isfinite(m.tY);
}

BaseBox baseBoxOfRect(const AffineTransform& t, const Rect& r)
{
  BaseBox box;
  for (const Point p : {Point{r.minX(), r.minY()}, Point{r.maxX(), r.minY()}, Point{r.minX(), r.maxY()},
                        Point{r.maxX(), r.maxY()}}) {
    const Point q = t.transformPoint(p);
    box.add(q.x, q.y);
  }
  return box;
}

bool isPaintableRect(const Rect& r)
{
  return std::isfinite(r.minX()) && std::isfinite(r.minY()) && std::isfinite(r.width()) &&
         std::isfinite(r.height()) && r.width() != 0 && r.height() != 0;
}

void appendCoordinate(std::string& out, double v)
{
  appendPDFNumber(out, v, 4);
  out += ' ';
}

// "a b c d e f cm", the scale and rotation kept finer than coordinates.
void appendMatrix(std::string& out, const AffineTransform& t)
{
  const TransformStruct& m = t.transformStruct();
  for (double v : {m.m11, m.m12, m.m21, m.m22}) {
    appendPDFNumber(out, v, 6);
    out += ' ';
  }
  appendCoordinate(out, m.tX);
  appendCoordinate(out, m.tY);
  out += "cm\n";
}

// The path's operators with every point mapped by `t` (none: as it is).
// False, with nothing appended, when a point is not a finite number.
bool appendPathOperators(std::string& out, const BezierPath& path, const AffineTransform* t)
{
  const std::size_t start = out.size();
  const auto point = [&](Point p) {
    if (t)
      p = t->transformPoint(p);
    if (!std::isfinite(p.x) || !std::isfinite(p.y))
      return false;
    appendCoordinate(out, p.x);
    appendCoordinate(out, p.y);
    return true;
  };
  for (const BezierPath::Element& e : path.elements()) {
    bool ok = true;
    switch (e.kind) {
    case PathElement::MoveTo:
      ok = point(e.points[0]);
      out += "m\n";
      break;
    case PathElement::LineTo:
      ok = point(e.points[0]);
      out += "l\n";
      break;
    case PathElement::CurveTo:
      ok = point(e.points[0]) && point(e.points[1]) && point(e.points[2]);
      out += "c\n";
      break;
    case PathElement::ClosePath:
      out += "h\n";
      break;
    }
    if (!ok) {
      out.resize(start);
      return false;
    }
  }
  return true;
}

// Readers that give a shape every pixel, or every subsample of a pixel, it
// touches take an edge lying exactly on a boundary as touching what lies
// past it, and paint one column or row too many along the right and bottom
// edges. Such edges are written this much short (in page units; 0.002 of a
// pixel at 144 dpi, far too little to show in any reader).
constexpr double kFarEdgeHair = 1e-3;
// The same for pictures, on every side (see paintImage).
constexpr double kPictureEdgeHair = 1e-4;

// The corners of `path` mapped by `t` when it is one rectangle with its
// sides along the axes: a move, three lines, perhaps a fourth back to the
// start, and perhaps a close.
std::optional<std::array<Point, 4>> axisAlignedCorners(const BezierPath& path, const AffineTransform& t)
{
  std::array<Point, 4> corners;
  std::size_t count = 0;
  bool closed = false;
  for (const BezierPath::Element& e : path.elements()) {
    const bool expected = count == 0 ? e.kind == PathElement::MoveTo : e.kind == PathElement::LineTo;
    if (closed || e.kind == PathElement::CurveTo || (e.kind != PathElement::ClosePath && !expected))
      return std::nullopt;
    if (e.kind == PathElement::ClosePath) {
      closed = true;
      continue;
    }
    const Point p = t.transformPoint(e.points[0]);
    if (count == 4 && p == corners[0]) {
      closed = true;
      continue;
    }
    if (count == 4)
      return std::nullopt;
    corners[count++] = p;
  }
  if (count != 4)
    return std::nullopt;
  // Each side runs along one axis, and the next along the other.
  const auto alongX = [&](std::size_t side) {
    const Point a = corners[side % 4];
    const Point b = corners[(side + 1) % 4];
    return a.y == b.y && a.x != b.x;
  };
  const auto alongY = [&](std::size_t side) {
    const Point a = corners[side % 4];
    const Point b = corners[(side + 1) % 4];
    return a.x == b.x && a.y != b.y;
  };
  for (std::size_t side = 0; side < 4; ++side) {
    if (!(alongX(side) ? alongY(side + 1) : alongY(side) && alongX(side + 1)))
      return std::nullopt;
  }
  return corners;
}

// The operators of a filled or clipping path mapped by `t`. A rectangle
// along the axes has its far edges (right, and bottom as the page is seen)
// written a hair short: a reader then paints the pixels it covers and none
// past them, as the raster backend does. False, with nothing appended, when
// a point is not a finite number.
bool appendAreaOperators(std::string& out, const BezierPath& path, const AffineTransform& t)
{
  std::optional<std::array<Point, 4>> corners = axisAlignedCorners(path, t);
  if (!corners)
    return appendPathOperators(out, path, &t);
  BaseBox box;
  for (const Point p : *corners)
    box.add(p.x, p.y);
  if (!std::isfinite(box.x0) || !std::isfinite(box.y0) || !std::isfinite(box.x1) || !std::isfinite(box.y1))
    return false;
  const bool roomy = box.x1 - box.x0 > 10 * kFarEdgeHair && box.y1 - box.y0 > 10 * kFarEdgeHair;
  for (std::size_t i = 0; i < 4; ++i) {
    Point p = (*corners)[i];
    if (roomy) {
      p.x = p.x == box.x1 ? box.x1 - kFarEdgeHair : p.x;
      p.y = p.y == box.y0 ? box.y0 + kFarEdgeHair : p.y;
    }
    appendCoordinate(out, p.x);
    appendCoordinate(out, p.y);
    out += i == 0 ? "m\n" : "l\n";
  }
  out += "h\n";
  return true;
}

BaseBox baseBoxOfPath(const BezierPath& path, const AffineTransform& t)
{
  BaseBox box;
  for (const BezierPath::Element& e : path.elements()) {
    const int count = e.kind == PathElement::CurveTo ? 3 : e.kind == PathElement::ClosePath ? 0 : 1;
    for (int i = 0; i < count; ++i) {
      const Point p = t.transformPoint(e.points[static_cast<std::size_t>(i)]);
      box.add(p.x, p.y);
    }
  }
  return box;
}

double largestScaleOf(const AffineTransform& t)
{
  const TransformStruct& m = t.transformStruct();
  return std::max(std::hypot(m.m11, m.m12), std::hypot(m.m21, m.m22));
}

std::string resourceName(char kind, int object)
{
  return std::string("/") + kind + std::to_string(object);
}

std::string objectReference(int object)
{
  return std::to_string(object) + " 0 R";
}

std::string boxArray(const BaseBox& b)
{
  std::string out = "[";
  appendCoordinate(out, b.x0);
  appendCoordinate(out, b.y0);
  appendCoordinate(out, b.x1);
  appendPDFNumber(out, b.y1, 4);
  return out + "]";
}

// What the content stream has set so far, so that unchanged colours and
// line attributes are not written again; one for each q.
struct WrittenState {
  int fillSpace = -1;
  std::string fillComponents;
  int strokeSpace = -1;
  std::string strokeComponents;
  int graphicsState = -1;
  std::string lineWidth, cap, join, miter, dash;
  std::string intent = "/RelativeColorimetric";
};

// The content of a page or a form: its operators, deflated as they come,
// and the resources they name.
struct Content {
  PDFStreamDeflater deflater;
  std::string text;
  std::set<int> spaces, states, shadings, objects;
  std::vector<WrittenState> written{1};

  void flushIfLarge()
  {
    if (text.size() >= kTextFlushSize) {
      deflater.append(text);
      text.clear();
    }
  }
  // Everything drawn, ready for writeDeflatedStream.
  PDFStreamDeflater& allDeflated()
  {
    deflater.append(text);
    text.clear();
    return deflater;
  }
  std::string resources() const
  {
    std::string out = "<<";
    const auto group = [&](const char* key, char kind, const std::set<int>& named) {
      if (named.empty())
        return;
      out += key;
      out += "<<";
      for (int o : named)
        out += resourceName(kind, o) + ' ' + objectReference(o);
      out += ">>";
    };
    group("/ColorSpace", 'C', spaces);
    group("/ExtGState", 'G', states);
    group("/Shading", 'S', shadings);
    group("/XObject", 'X', objects);
    return out + ">>";
  }
};

std::string shadingGeometry(const Shading& shading)
{
  std::string out;
  if (shading.kind == Shading::Kind::Axial) {
    out = "/ShadingType 2/Coords[";
    for (double v : {shading.start.x, shading.start.y, shading.end.x})
      appendCoordinate(out, v);
    appendPDFNumber(out, shading.end.y, 4);
  } else {
    out = "/ShadingType 3/Coords[";
    for (double v : {shading.start.x, shading.start.y, shading.startRadius, shading.end.x, shading.end.y})
      appendCoordinate(out, v);
    appendPDFNumber(out, shading.endRadius, 4);
  }
  out += "]/Extend[";
  out += shading.extendStart ? "true " : "false ";
  out += shading.extendEnd ? "true]" : "false]";
  return out;
}

bool isFiniteShading(const Shading& s)
{
  for (double v : {s.start.x, s.start.y, s.end.x, s.end.y, s.startRadius, s.endRadius}) {
    if (!std::isfinite(v))
      return false;
  }
  return true;
}

// The functions of a shading as written: the colour function in its space
// and the alpha, constant or as a function of its own.
struct ShadingFunctions {
  int space = 0;
  int color = 0;
  double alpha = 1;
  std::optional<int> alphaFunction;
};

std::string componentText(const Color& c)
{
  std::string out;
  const std::size_t count = c.numberOfComponents() - 1;
  for (std::size_t i = 0; i < count; ++i) {
    appendPDFNumber(out, c.component(i), 5);
    out += ' ';
  }
  return out;
}

}  // namespace

// --- The document --------------------------------------------------------------

// What all pages and forms of one file share: the file and its resources.
struct PDFFileState {
  PDFFileState(ByteSink sink, ColorSpacePtr documentSpace)
      : writer(sink ? std::move(sink) : ByteSink([this](std::span<const std::uint8_t> bytes) {
          memory.insert(memory.end(), bytes.begin(), bytes.end());
          return true;
        })),
        resources(writer), space(documentSpace ? std::move(documentSpace) : ColorSpace::genericRGB())
  {
    pagesObject = writer.newObject();
  }

  std::vector<std::uint8_t> memory;  // the file, when it goes to memory
  PDFObjectWriter writer;
  PDFResourceTable resources;
  ColorSpacePtr space;
  int pagesObject = 0;
  std::vector<int> pages;
  bool finished = false;
  // The form written for each recording, by its serial.
  std::map<std::uint64_t, int> recordingForms;
  // The form of each placed page, by the document's bytes and the page;
  // nothing for a page qpdf could not copy.
  std::map<std::tuple<std::uint64_t, std::uint32_t, std::size_t, int>, std::optional<QpdfPageForm>> pageForms;
};

// The file's writer as qpdf's copy of a placed page sees it.
class PDFWriterSink : public QpdfObjectSink {
public:
  explicit PDFWriterSink(PDFObjectWriter& writer) : writer_(writer) {}
  int newObject() override { return writer_.newObject(); }
  void writeObject(int number, const std::string& body) override { writer_.writeObject(number, body); }
  void writeStream(int number, const std::string& entries, const std::string& data) override
  {
    writer_.writeStream(number, entries, {reinterpret_cast<const std::uint8_t*>(data.data()), data.size()},
                        PDFObjectWriter::StreamData::Raw);
  }

private:
  PDFObjectWriter& writer_;
};

class PDFContext::Impl {
public:
  explicit Impl(std::shared_ptr<PDFFileState> shared)
      : file(std::move(shared)), writer(file->writer), resources(file->resources), space(file->space),
        pages(file->pages), finished(file->finished)
  {
  }

  std::shared_ptr<PDFFileState> file;
  PDFObjectWriter& writer;
  PDFResourceTable& resources;
  const ColorSpacePtr& space;
  std::vector<int>& pages;
  bool& finished;

  // The page being drawn.
  std::unique_ptr<Content> page;
  BaseBox pageBox;
  Size lastPageSize;

  AffineTransform ctm;
  BaseBox clip;
  std::vector<std::pair<AffineTransform, BaseBox>> saved;

  struct Layer {
    std::unique_ptr<Content> content;
    BaseBox box;
    AffineTransform ctm;
    BaseBox clip;
    // With a shadow: the layer's drawing in pixels too, for its coverage.
    std::unique_ptr<ImageContext> mirror;
    BaseBox mirrorBox;
    double mirrorScale = 0;
    std::optional<Rect> bounds;
  };
  std::vector<Layer> layers;

  Content& content() { return layers.empty() ? *page : *layers.back().content; }
  WrittenState& written() { return content().written.back(); }
  bool canDraw() const { return page && !finished && isInvertible(ctm); }

  // --- Resources and state --------------------------------------------------

  void useSpace(int object) { content().spaces.insert(object); }

  void setGraphicsState(double fillAlpha, double strokeAlpha, int blendMode)
  {
    const int gs = resources.graphicsState(fillAlpha, strokeAlpha, blendMode);
    if (written().graphicsState == gs)
      return;
    content().states.insert(gs);
    written().graphicsState = gs;
    content().text += resourceName('G', gs) + " gs\n";
  }

  void setFillColor(const Color& c)
  {
    const int cs = resources.colorSpace(*c.colorSpace());
    std::string components = componentText(c);
    WrittenState& w = written();
    std::string& text = content().text;
    if (w.fillSpace != cs) {
      useSpace(cs);
      text += resourceName('C', cs) + " cs\n";
      w.fillSpace = cs;
      w.fillComponents.clear();
    }
    if (w.fillComponents != components) {
      text += components + "sc\n";
      w.fillComponents = std::move(components);
    }
  }

  void setStrokeColor(const Color& c)
  {
    const int cs = resources.colorSpace(*c.colorSpace());
    std::string components = componentText(c);
    WrittenState& w = written();
    std::string& text = content().text;
    if (w.strokeSpace != cs) {
      useSpace(cs);
      text += resourceName('C', cs) + " CS\n";
      w.strokeSpace = cs;
      w.strokeComponents.clear();
    }
    if (w.strokeComponents != components) {
      text += components + "SC\n";
      w.strokeComponents = std::move(components);
    }
  }

  void setLineAttributes(const BezierPath& path)
  {
    WrittenState& w = written();
    std::string& text = content().text;
    const auto set = [&](std::string& current, std::string value, const char* op) {
      if (current == value)
        return;
      text += value + op;
      current = std::move(value);
    };
    std::string width;
    appendPDFNumber(width, std::max(0.0, path.lineWidth()), 4);
    set(w.lineWidth, width, " w\n");
    set(w.cap, std::to_string(static_cast<int>(path.lineCapStyle())), " J\n");
    set(w.join, std::to_string(static_cast<int>(path.lineJoinStyle())), " j\n");
    std::string miter;
    appendPDFNumber(miter, std::max(1.0, path.miterLimit()), 4);
    set(w.miter, miter, " M\n");
    std::string dash = "[";
    if (isDrawableDash(path.dashPattern())) {
      for (double d : path.dashPattern())
        appendCoordinate(dash, d);
      dash += "] ";
      appendPDFNumber(dash, std::isfinite(path.dashPhase()) ? path.dashPhase() : 0, 4);
    } else {
      // A dash the raster backend would refuse strokes solid here too.
      dash += "] 0";
    }
    set(w.dash, dash, " d\n");
  }

  // How colours of other spaces are matched to the output's, as the raster
  // backend matches them.
  void setRenderingIntent(RenderingIntent intent)
  {
    const char* name = "/RelativeColorimetric";
    switch (intent) {
    case RenderingIntent::AbsoluteColorimetric:
      name = "/AbsoluteColorimetric";
      break;
    case RenderingIntent::Perceptual:
      name = "/Perceptual";
      break;
    case RenderingIntent::Saturation:
      name = "/Saturation";
      break;
    case RenderingIntent::Default:
    case RenderingIntent::RelativeColorimetric:
      break;
    }
    if (written().intent == name)
      return;
    written().intent = name;
    content().text += std::string(name) + " ri\n";
  }

  void save()
  {
    content().text += "q\n";
    content().written.push_back(written());
  }

  void restore()
  {
    content().text += "Q\n";
    if (content().written.size() > 1)
      content().written.pop_back();
  }

  // --- Shadows and the layers' coverage ---------------------------------------

  static AffineTransform offsetBy(AffineTransform t, const Shadow& s)
  {
    t.appendTransform(AffineTransform::translation(s.offset.width, s.offset.height));
    return t;
  }

  AffineTransform mirrorTransform(const BaseBox& box) const
  {
    AffineTransform t = ctm;
    t.appendTransform(AffineTransform::translation(-box.x0, -box.y0));
    return t;
  }

  // Gives `g` the state in force, drawn at the transform `t`.
  static void copyState(GraphicsContext& g, const GraphicsState& st, const AffineTransform& t, bool withShadow)
  {
    g.setTransform(t);
    g.setFillColor(st.fillColor);
    g.setStrokeColor(st.strokeColor);
    g.setAlpha(st.alpha);
    g.setBlendMode(st.blendMode);
    g.setShadow(withShadow ? st.shadow : std::nullopt);
    g.setShouldAntialias(st.antialias);
    g.setImageInterpolation(st.interpolation);
    g.setRenderingIntent(st.renderingIntent);
  }

  // Every layer open with a shadow follows the drawing in pixels.
  template <class Call>
  void forEachMirror(Call&& call)
  {
    for (Layer& layer : layers) {
      if (layer.mirror)
        call(*layer.mirror, layer);
    }
  }

  void replayOnMirrors(const GraphicsState& st, const Replay& replay)
  {
    forEachMirror([&](ImageContext& mirror, Layer& layer) {
      copyState(mirror, st, mirrorTransform(layer.mirrorBox), true);
      replay(mirror);
    });
  }

  static bool castsShadow(const GraphicsState& st)
  {
    return st.shadow && st.shadow->color.alphaComponent() > 0 && std::isfinite(st.shadow->offset.width) &&
           std::isfinite(st.shadow->offset.height) && std::isfinite(st.shadow->blurRadius);
  }

  // The box of pixels whose drawing can cast a visible shadow into the
  // clip, at the resolution that keeps its mask within bounds.
  struct ShadowRaster {
    BaseBox box;
    double scale = 0;
  };
  std::optional<ShadowRaster> shadowRaster(const Shadow& s, const BaseBox& objectBox) const
  {
    const double reach = 3 * gaussianSigmaForBlurRadius(s.blurRadius) + 1;
    const BaseBox source =
        objectBox.intersected(clip.offset(-s.offset.width, -s.offset.height).expanded(reach));
    if (source.isEmpty())
      return std::nullopt;
    const BaseBox wanted = source.expanded(reach);
    const double area = (wanted.x1 - wanted.x0) * (wanted.y1 - wanted.y0);
    double scale = kShadowMaskScale;
    if (area * scale * scale > kMaxShadowMaskPixels)
      scale = std::sqrt(kMaxShadowMaskPixels / area);
    if (!(scale > 0) || !std::isfinite(scale))
      return std::nullopt;
    // The mask lands where the shadow falls, so that box is the one put on
    // the grid; the object is drawn into it from the box less the offset.
    const BaseBox falls = onPixelGrid(wanted.offset(s.offset.width, s.offset.height), scale);
    return ShadowRaster{falls.offset(-s.offset.width, -s.offset.height), scale};
  }

  // `b` widened to whole pixels of `scale` per unit, counted from the
  // page's top-left corner as readers lay out a page's pixels. A reader
  // drawing the page at that resolution then puts each mask pixel on one
  // of its own; a mask half a pixel off is resampled, which shifts and
  // softens the shadow's edge.
  BaseBox onPixelGrid(const BaseBox& b, double scale) const
  {
    const double left = pageBox.x0;
    const double top = pageBox.y1;
    return {left + std::floor((b.x0 - left) * scale) / scale, top - std::ceil((top - b.y0) * scale) / scale,
            left + std::ceil((b.x1 - left) * scale) / scale, top - std::floor((top - b.y1) * scale) / scale};
  }

  std::unique_ptr<ImageContext> makeMirror(const ShadowRaster& raster) const
  {
    const BaseBox& b = raster.box;
    return ImageContext::create({b.x1 - b.x0, b.y1 - b.y0}, raster.scale);
  }

  // Blurs the mirror's coverage and paints it in the shadow colour, offset.
  void paintShadowMask(ImageContext& mirror, const ShadowRaster& raster, const Shadow& s, double alpha,
                       int blendMode)
  {
    std::vector<std::uint8_t> coverage = mirror.alphaRows();
    const int w = mirror.pixelsWide();
    const int h = mirror.pixelsHigh();
    gaussianBlurAlpha(coverage.data(), w, h, static_cast<std::size_t>(w),
                      gaussianSigmaForBlurRadius(s.blurRadius) * raster.scale);
    const int image = resources.colorUnderAlpha(s.color, coverage, w, h, true);
    const Rect into{raster.box.x0 + s.offset.width, raster.box.y0 + s.offset.height, w / raster.scale,
                    h / raster.scale};
    paintImage(image, AffineTransform(), into, s.color.alphaComponent() * alpha, blendMode);
  }

  void rasterShadow(const GraphicsState& st, const BaseBox& objectBox, const Replay& replay)
  {
    const Shadow& s = *st.shadow;
    const std::optional<ShadowRaster> raster = shadowRaster(s, objectBox);
    if (!raster)
      return;
    std::unique_ptr<ImageContext> mirror = makeMirror(*raster);
    if (!mirror)
      return;
    copyState(*mirror, st, mirrorTransform(raster->box), false);
    mirror->setBlendMode(0);
    replay(*mirror);
    paintShadowMask(*mirror, *raster, s, 1, st.blendMode);
  }

  // Runs one painting operation: the layers' mirrors first, then its
  // shadow (as vectors when it has no blur and `write` can draw it offset
  // in the shadow colour), then the operation.
  template <class Write>
  void perform(const GraphicsState& st, const BaseBox& objectBox, bool vectorShadow, const Replay& replay,
               Write&& write)
  {
    // Other operations clear backgrounds and tint overlays, which never
    // reach a PDF; they are drawn as source-over.
    assert(st.compositeOperation == CompositeOperation::SourceOver);
    replayOnMirrors(st, replay);
    if (!(st.alpha > 0))
      return;
    setRenderingIntent(st.renderingIntent);
    if (castsShadow(st)) {
      if (vectorShadow && !(st.shadow->blurRadius > 0))
        write(&*st.shadow);
      else
        rasterShadow(st, objectBox, replay);
    }
    write(nullptr);
    content().flushIfLarge();
  }

  // --- Images -------------------------------------------------------------------

  void paintImage(int image, const AffineTransform& t, const Rect& into, double alpha, int blendMode)
  {
    setGraphicsState(alpha, alpha, blendMode);
    content().objects.insert(image);
    std::string& text = content().text;
    text += "q\n";
    if (!t.isIdentity())
      appendMatrix(text, t);
    // Every edge comes a hair inside where it is. Readers give a picture
    // every pixel its edges touch, so one lying on a pixel boundary (or a
    // rounding error past it, as where a reader adds the height to the
    // bottom to find the top) takes one column or row too many and spreads
    // the samples over it: a shadow mask drawn one to one then moves its
    // far side by a pixel. The hair is kept well under one step of the
    // fixed-point positions some readers place rows with, or their rows
    // shift instead.
    const double hair = into.width() > 1 && into.height() > 1 ? kPictureEdgeHair : 0;
    appendMatrix(text, AffineTransform(TransformStruct{into.width() - 2 * hair, 0, 0, into.height() - 2 * hair,
                                                       into.minX() + hair, into.minY() + hair}));
    text += resourceName('X', image) + " Do\nQ\n";
  }

  // Draws `replay` into pixels of `box` (base space) and paints them as an
  // image: for what this backend cannot keep as vectors.
  void paintAsPicture(const GraphicsState& st, const BaseBox& objectBox, const Replay& replay)
  {
    const BaseBox box = objectBox.intersected(castsShadow(st) ? clip.expanded(1e9) : clip);
    if (box.isEmpty())
      return;
    const double area = (box.x1 - box.x0) * (box.y1 - box.y0);
    double scale = kPictureScale;
    if (area * scale * scale > kMaxPicturePixels)
      scale = std::sqrt(kMaxPicturePixels / area);
    std::unique_ptr<ImageContext> picture = ImageContext::create({box.x1 - box.x0, box.y1 - box.y0}, scale);
    if (!picture)
      return;
    copyState(*picture, st, mirrorTransform(box), false);
    picture->setAlpha(1);
    picture->setBlendMode(0);
    replay(*picture);
    const std::optional<Bitmap> bitmap = picture->bitmap(ColorSpace::genericRGB(), st.renderingIntent, true);
    if (!bitmap)
      return;
    const Rect into{box.x0, box.y0, picture->pixelsWide() / scale, picture->pixelsHigh() / scale};
    perform(st, box, false, replay, [&](const Shadow*) {
      paintImage(resources.image(*bitmap, true), AffineTransform(), into, st.alpha, st.blendMode);
    });
  }

  // --- Shadings ----------------------------------------------------------------

  // Varying alpha becomes a luminosity mask: a grey shading of the alphas
  // of the same geometry, over the clip.
  int alphaMaskState(const std::string& geometry, int alphaFunction, double alpha, int blendMode)
  {
    AffineTransform inverse = ctm;
    inverse.invert();
    const BaseBox userClip = baseBoxOfRect(inverse, clip.rect());
    const int grey = resources.sharedDictionary("<<" + geometry + "/ColorSpace/DeviceGray/Function " +
                                                objectReference(alphaFunction) + ">>");
    const std::string maskText = resourceName('S', grey) + " sh\n";
    const int form = writer.newObject();
    writer.writeStream(form,
                       "/Type/XObject/Subtype/Form/BBox" + boxArray(userClip) +
                           "/Group<</S/Transparency/CS/DeviceGray>>/Resources<</Shading<<" + resourceName('S', grey) +
                           ' ' + objectReference(grey) + ">>>>",
                       {reinterpret_cast<const std::uint8_t*>(maskText.data()), maskText.size()});
    return resources.graphicsState(alpha, alpha, blendMode,
                                   "<</Type/Mask/S/Luminosity/G " + objectReference(form) + ">>");
  }

  void paintShading(const GraphicsState& st, const Shading& shading, const ShadingFunctions& functions)
  {
    const std::string geometry = shadingGeometry(shading);
    const int object = resources.sharedDictionary("<<" + geometry + "/ColorSpace " + objectReference(functions.space) +
                                                  "/Function " + objectReference(functions.color) + ">>");
    perform(st, clip, false, [&](GraphicsContext& g) { g.drawShading(shading); }, [&](const Shadow*) {
      std::string& text = content().text;
      text += "q\n";
      appendMatrix(text, ctm);
      const double alpha = st.alpha * (functions.alphaFunction ? 1 : functions.alpha);
      const int gs = functions.alphaFunction ? alphaMaskState(geometry, *functions.alphaFunction, alpha, st.blendMode)
                                             : resources.graphicsState(alpha, alpha, st.blendMode);
      content().states.insert(gs);
      content().shadings.insert(object);
      text += resourceName('G', gs) + " gs\n" + resourceName('S', object) + " sh\nQ\n";
    });
  }

  // The form of a recording, written the first time it is stamped.
  int recordingForm(const Recording& recording);
  // The form of a placed page, copied the first time it is drawn.
  const std::optional<QpdfPageForm>& pageForm(const PDFDocument& document, int pageIndex);

  // --- Pages ------------------------------------------------------------------

  void beginPage(const Rect& box)
  {
    page = std::make_unique<Content>();
    pageBox = BaseBox::of(box);
    lastPageSize = box.size;
    ctm = AffineTransform();
    clip = pageBox;
    saved.clear();
  }

  void endPage()
  {
    if (!page)
      return;
    const int contents = writer.newObject();
    writer.writeDeflatedStream(contents, "", page->allDeflated());
    const int object = writer.newObject();
    writer.writeObject(object, "<</Type/Page/Parent " + objectReference(file->pagesObject) + "/MediaBox" + boxArray(pageBox) +
                                   "/Resources" + page->resources() + "/Contents " + objectReference(contents) +
                                   "/Group<</S/Transparency/CS " + objectReference(resources.colorSpace(*space)) + ">>>>");
    pages.push_back(object);
    page.reset();
  }

  Result<std::vector<std::uint8_t>> finish()
  {
    if (finished)
      return Failure{"the PDF was already finished"};
    endPage();
    finished = true;
    if (pages.empty())
      return Failure{"the PDF has no pages"};
    std::string kids;
    for (int p : pages)
      kids += objectReference(p) + ' ';
    writer.writeObject(file->pagesObject, "<</Type/Pages/Kids[" + kids + "]/Count " + std::to_string(pages.size()) + ">>");
    const int catalog = writer.newObject();
    writer.writeObject(catalog, "<</Type/Catalog/Pages " + objectReference(file->pagesObject) + writer.versionEntry() + ">>");
    Result<void> done = writer.finish(catalog);
    if (!done)
      return Failure{done.error()};
    return std::move(file->memory);
  }
};

const std::optional<QpdfPageForm>& PDFContext::Impl::pageForm(const PDFDocument& document, int pageIndex)
{
  const std::vector<std::uint8_t>& bytes = document.data();
  const ByteFingerprint print = fingerprintOf(bytes);
  const auto key = std::tuple{print.hash, print.crc, bytes.size(), pageIndex};
  auto found = file->pageForms.find(key);
  if (found != file->pageForms.end())
    return found->second;
  PDFWriterSink sink(writer);
  std::optional<QpdfPageForm> form = qpdfPageForm(bytes.data(), bytes.size(), pageIndex, sink, QpdfCopyLimits{});
  if (form)
    writer.requireVersion(form->minorVersion);
  return file->pageForms.emplace(key, std::move(form)).first->second;
}

int PDFContext::Impl::recordingForm(const Recording& recording)
{
  if (auto found = file->recordingForms.find(recording.serial()); found != file->recordingForms.end())
    return found->second;
  // The recorded calls, drawn once into a form of their own that shares
  // this file's resources.
  PDFContext form(std::make_unique<Impl>(file));
  Impl& f = *form.impl_;
  f.page = std::make_unique<Content>();
  f.pageBox = BaseBox::of(recording.bounds());
  f.clip = f.pageBox;
  recording.replay(form);
  while (form.transparencyLayerDepth() > 0)
    form.endTransparencyLayer();
  const int object = writer.newObject();
  writer.writeDeflatedStream(object,
                     "/Type/XObject/Subtype/Form/BBox" + boxArray(f.pageBox) +
                         "/Group<</S/Transparency/I true/K false/CS " + objectReference(resources.colorSpace(*space)) +
                         ">>/Resources" + f.page->resources(),
                     f.page->allDeflated());
  f.page.reset();
  file->recordingForms.emplace(recording.serial(), object);
  return object;
}

// --- Construction ------------------------------------------------------------

std::unique_ptr<PDFContext> PDFContext::create(Size pageSize, ColorSpacePtr documentSpace)
{
  auto context = createWithOutput({}, std::move(documentSpace));
  if (!context->beginPage({0, 0, pageSize.width, pageSize.height}))
    return nullptr;
  return context;
}

std::unique_ptr<PDFContext> PDFContext::createWithOutput(ByteSink sink, ColorSpacePtr documentSpace)
{
  return std::unique_ptr<PDFContext>(new PDFContext(std::make_unique<Impl>(std::make_shared<PDFFileState>(std::move(sink), std::move(documentSpace)))));
}

PDFContext::PDFContext(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PDFContext::~PDFContext() = default;

bool PDFContext::beginPage(const Rect& mediaBox)
{
  const auto sideFits = [](double side) { return std::isfinite(side) && side > 0 && side <= kMaxPageSide; };
  if (impl_->finished || !sideFits(mediaBox.width()) || !sideFits(mediaBox.height()) ||
      !std::isfinite(mediaBox.minX()) || !std::isfinite(mediaBox.minY()))
    return false;
  endPage();
  impl_->beginPage(mediaBox);
  return true;
}

void PDFContext::endPage()
{
  if (!impl_->page)
    return;
  while (transparencyLayerDepth() > 0)
    endTransparencyLayer();
  // Saves left open are the page's own: its content stream closes them.
  for (std::size_t open = impl_->saved.size(); open > 0; --open)
    restoreGraphicsState();
  impl_->endPage();
}

int PDFContext::pageCount() const
{
  return static_cast<int>(impl_->pages.size()) + (impl_->page ? 1 : 0);
}

Size PDFContext::pageSize() const
{
  return impl_->lastPageSize;
}

Result<std::vector<std::uint8_t>> PDFContext::finish()
{
  endPage();
  return impl_->finish();
}

// --- State -------------------------------------------------------------------

void PDFContext::backendSave()
{
  Impl& d = *impl_;
  if (!d.page)
    return;
  d.saved.emplace_back(d.ctm, d.clip);
  d.save();
  d.forEachMirror([](ImageContext& mirror, Impl::Layer&) { mirror.saveGraphicsState(); });
}

void PDFContext::backendRestore()
{
  Impl& d = *impl_;
  if (!d.page || d.saved.empty())
    return;
  d.ctm = d.saved.back().first;
  d.clip = d.saved.back().second;
  d.saved.pop_back();
  d.restore();
  d.forEachMirror([](ImageContext& mirror, Impl::Layer&) { mirror.restoreGraphicsState(); });
}

AffineTransform PDFContext::transform() const
{
  return impl_->ctm;
}

void PDFContext::setTransform(const AffineTransform& t)
{
  // The transform is applied as operations are written, so the content
  // never needs to undo one.
  impl_->ctm = t;
}

void PDFContext::concatTransform(const AffineTransform& t)
{
  AffineTransform combined = t;
  combined.appendTransform(impl_->ctm);
  impl_->ctm = combined;
}

// --- Paths ---------------------------------------------------------------------

void PDFContext::fillPath(const BezierPath& path)
{
  Impl& d = *impl_;
  if (path.isEmpty() || !d.canDraw())
    return;
  const GraphicsState& st = state();
  d.perform(st, baseBoxOfPath(path, d.ctm), true, [&](GraphicsContext& g) { g.fillPath(path); },
            [&](const Shadow* shadow) {
              const AffineTransform t = shadow ? Impl::offsetBy(d.ctm, *shadow) : d.ctm;
              std::string ops;
              if (!appendAreaOperators(ops, path, t))
                return;
              const Color& color = shadow ? shadow->color : st.fillColor;
              double alpha = st.fillColor.alphaComponent() * st.alpha;
              if (shadow)
                alpha *= shadow->color.alphaComponent();
              d.setGraphicsState(alpha, alpha, st.blendMode);
              d.setFillColor(color);
              std::string& text = d.content().text;
              text += ops;
              text += path.windingRule() == WindingRule::EvenOdd ? "f*\n" : "f\n";
            });
}

void PDFContext::strokePath(const BezierPath& path)
{
  Impl& d = *impl_;
  if (path.isEmpty() || !d.canDraw())
    return;
  const GraphicsState& st = state();
  const double reach = std::max(path.lineWidth(), 1.0) * std::max(path.miterLimit(), 1.0) * largestScaleOf(d.ctm);
  d.perform(st, baseBoxOfPath(path, d.ctm).expanded(std::isfinite(reach) ? reach : 0), true,
            [&](GraphicsContext& g) { g.strokePath(path); },
            [&](const Shadow* shadow) {
              const AffineTransform t = shadow ? Impl::offsetBy(d.ctm, *shadow) : d.ctm;
              std::string ops;
              if (!appendPathOperators(ops, path, nullptr) || !std::isfinite(path.lineWidth()))
                return;
              const Color& color = shadow ? shadow->color : st.strokeColor;
              double alpha = st.strokeColor.alphaComponent() * st.alpha;
              if (shadow)
                alpha *= shadow->color.alphaComponent();
              d.setGraphicsState(alpha, alpha, st.blendMode);
              d.setStrokeColor(color);
              d.setLineAttributes(path);
              // The pen is in user space, so the path is too.
              std::string& text = d.content().text;
              if (t.isIdentity()) {
                text += ops;
                text += "S\n";
              } else {
                text += "q\n";
                appendMatrix(text, t);
                text += ops;
                text += "S\nQ\n";
              }
            });
}

void PDFContext::clipToPath(const BezierPath& path)
{
  Impl& d = *impl_;
  if (!d.page)
    return;
  d.forEachMirror([&](ImageContext& mirror, Impl::Layer& layer) {
    mirror.setTransform(d.mirrorTransform(layer.mirrorBox));
    mirror.clipToPath(path);
  });
  std::string ops;
  if (!isInvertible(d.ctm) || path.isEmpty() || !appendAreaOperators(ops, path, d.ctm)) {
    // Nothing of a collapsed space, or of a path that cannot be written, is inside.
    d.content().text += "0 0 0 0 re W n\n";
    d.clip = BaseBox{0, 0, 0, 0};
    return;
  }
  std::string& text = d.content().text;
  text += ops;
  text += path.windingRule() == WindingRule::EvenOdd ? "W* n\n" : "W n\n";
  d.clip = d.clip.intersected(baseBoxOfPath(path, d.ctm));
}

// --- Shadings --------------------------------------------------------------------

namespace {

struct FunctionStop {
  double t = 0;
  std::vector<double> values;
};

std::string pdfNumberArray(const std::vector<double>& values)
{
  std::string out = "[";
  for (std::size_t i = 0; i < values.size(); ++i) {
    if (i)
      out += ' ';
    appendPDFNumber(out, values[i], 5);
  }
  return out + "]";
}

// One exponential function between neighbouring stops, stitched together
// where there are more than two.
int functionOfStops(PDFResourceTable& resources, const std::vector<FunctionStop>& stops)
{
  const auto band = [&](const FunctionStop& a, const FunctionStop& b) {
    return resources.sharedDictionary("<</FunctionType 2/Domain[0 1]/C0" + pdfNumberArray(a.values) + "/C1" +
                                      pdfNumberArray(b.values) + "/N 1>>");
  };
  if (stops.size() == 2)
    return band(stops[0], stops[1]);
  std::string functions, bounds, encode;
  for (std::size_t i = 0; i + 1 < stops.size(); ++i) {
    functions += objectReference(band(stops[i], stops[i + 1])) + ' ';
    encode += "0 1 ";
    if (i > 0) {
      appendPDFNumber(bounds, stops[i].t, 5);
      bounds += ' ';
    }
  }
  return resources.sharedDictionary("<</FunctionType 3/Domain[0 1]/Functions[" + functions + "]/Bounds[" + bounds +
                                    "]/Encode[" + encode + "]>>");
}

// A band of a function: from `from` to `to` over [t0, t1], bent by the
// exponent; `reversed` runs the exponent from the upper end (1 − (1 − u)^N
// as C1 + (C0 − C1)·(1 − u)^N with Encode [1 0]).
struct FunctionBand {
  double t0 = 0, t1 = 0;
  std::vector<double> from, to;
  double exponent = 1;
  bool reversed = false;
};

int functionOfBands(PDFResourceTable& resources, const std::vector<FunctionBand>& bands)
{
  const auto function = [&](const FunctionBand& b) {
    std::string body = "<</FunctionType 2/Domain[0 1]/C0" + pdfNumberArray(b.reversed ? b.to : b.from) + "/C1" +
                       pdfNumberArray(b.reversed ? b.from : b.to) + "/N ";
    appendPDFNumber(body, b.exponent, 5);
    return resources.sharedDictionary(body + ">>");
  };
  if (bands.size() == 1 && bands[0].t0 == 0 && bands[0].t1 == 1 && !bands[0].reversed)
    return function(bands[0]);
  std::string functions, bounds, encode;
  for (std::size_t i = 0; i < bands.size(); ++i) {
    functions += objectReference(function(bands[i])) + ' ';
    encode += bands[i].reversed ? "1 0 " : "0 1 ";
    if (i > 0) {
      appendPDFNumber(bounds, bands[i].t0, 5);
      bounds += ' ';
    }
  }
  return resources.sharedDictionary("<</FunctionType 3/Domain[0 1]/Functions[" + functions + "]/Bounds[" + bounds +
                                    "]/Encode[" + encode + "]>>");
}

// The bands of a shading's exact stops, as the model's gradient function
// draws them: constant before the first stop and after the last, each band
// bent by its upper stop's equal-mix fraction, and zero-width bands left
// out (the colour steps where the next band begins). `channel` picks the
// colour components (-1) or alpha. Nothing when the stops are unusable.
std::optional<std::vector<FunctionBand>> bandsOf(const std::vector<ShadingColorStop>& stops, std::size_t components,
                                                 bool alpha)
{
  if (stops.size() < 2)
    return std::nullopt;
  const auto valuesOf = [&](const ShadingColorStop& s) {
    return alpha ? std::vector<double>{std::clamp(s.alpha, 0.0, 1.0)} : s.components;
  };
  double previous = 0;
  for (const ShadingColorStop& s : stops) {
    if (s.components.size() != components || !std::isfinite(s.t) || !std::isfinite(s.alpha) ||
        !std::isfinite(s.equalMixFraction) || !(s.equalMixFraction > 0 && s.equalMixFraction < 1) ||
        s.t < previous || s.t > 1)
      return std::nullopt;
    for (double c : s.components) {
      if (!std::isfinite(c))
        return std::nullopt;
    }
    previous = s.t;
  }
  std::vector<FunctionBand> bands;
  if (stops.front().t > 0)
    bands.push_back({0, stops.front().t, valuesOf(stops.front()), valuesOf(stops.front()), 1, false});
  for (std::size_t i = 1; i < stops.size(); ++i) {
    const ShadingColorStop& lower = stops[i - 1];
    const ShadingColorStop& upper = stops[i];
    if (!(upper.t > lower.t))
      continue;
    const double f = upper.equalMixFraction;
    const double exponent = f == 0.5 ? 1 : std::log(0.5) / std::log(f > 0.5 ? f : 1 - f);
    bands.push_back({lower.t, upper.t, valuesOf(lower), valuesOf(upper), exponent, f < 0.5});
  }
  if (stops.back().t < 1)
    bands.push_back({stops.back().t, 1, valuesOf(stops.back()), valuesOf(stops.back()), 1, false});
  if (bands.empty())
    bands.push_back({0, 1, valuesOf(stops.back()), valuesOf(stops.back()), 1, false});
  // The first band starts the domain and the last ends it.
  bands.front().t0 = 0;
  bands.back().t1 = 1;
  return bands;
}

ShadingFunctions sampledFunctions(PDFResourceTable& resources, const Shading& shading)
{
  // The colours the raster backend draws, as few stops as keep within a
  // step of them, in the output RGB space.
  const ColorSpacePtr& space = shading.colorSpace;
  std::vector<double> components(static_cast<std::size_t>(space->numberOfColorComponents()) + 1);
  const std::vector<ShadingStop> stops = withoutInterpolatedStops(sampleShadingStops([&](double t) {
    std::fill(components.begin(), components.end(), 0.0);
    shading.function(t, components);
    const auto color = Color::fromComponents(space, components);
    return color ? color->toRGBA() : RGBA{0, 0, 0, 0};
  }));
  std::vector<FunctionStop> colors, alphas;
  bool alphaVaries = false;
  for (const ShadingStop& stop : stops) {
    colors.push_back({stop.offset, {stop.color.red, stop.color.green, stop.color.blue}});
    alphas.push_back({stop.offset, {stop.color.alpha}});
    alphaVaries = alphaVaries || std::abs(stop.color.alpha - stops.front().color.alpha) > 0.5 / 255;
  }
  ShadingFunctions functions;
  functions.space = resources.colorSpace(*ColorSpace::genericRGB());
  functions.color = functionOfStops(resources, colors);
  functions.alpha = stops.front().color.alpha;
  if (alphaVaries)
    functions.alphaFunction = functionOfStops(resources, alphas);
  return functions;
}

}  // namespace

void PDFContext::drawShading(const Shading& shading)
{
  Impl& d = *impl_;
  if (!shading.function || !shading.colorSpace || !d.canDraw() || !isFiniteShading(shading))
    return;
  const bool axial = shading.kind == Shading::Kind::Axial;
  if (axial && shading.start == shading.end)
    return;
  if (!axial && (!(shading.startRadius >= 0) || !(shading.endRadius >= 0) ||
                 (shading.startRadius == 0 && shading.endRadius == 0)))
    return;
  PDFResourceTable& resources = d.resources;
  const std::size_t components = static_cast<std::size_t>(shading.colorSpace->numberOfColorComponents());
  ShadingFunctions functions;
  const auto exactColors = shading.exactStops ? bandsOf(*shading.exactStops, components, false) : std::nullopt;
  if (exactColors) {
    // Written as the model computes it, in the shading's own space.
    functions.space = resources.colorSpace(*shading.colorSpace);
    functions.color = functionOfBands(resources, *exactColors);
    const std::vector<ShadingColorStop>& stops = *shading.exactStops;
    functions.alpha = std::clamp(stops.front().alpha, 0.0, 1.0);
    const bool alphaVaries = std::any_of(stops.begin(), stops.end(), [&](const ShadingColorStop& stop) {
      return std::abs(stop.alpha - stops.front().alpha) > 0.5 / 255;
    });
    if (alphaVaries)
      functions.alphaFunction = functionOfBands(resources, *bandsOf(stops, components, true));
  } else {
    functions = sampledFunctions(resources, shading);
  }
  d.paintShading(state(), shading, functions);
}

// --- Pictures ----------------------------------------------------------------------

namespace {

// The raster backend smooths pictures at every setting but None, so readers
// are asked to as well.
bool smoothsPictures(ImageInterpolation interpolation)
{
  return interpolation != ImageInterpolation::None;
}

struct SampleSize {
  int width = 0;
  int height = 0;
};

// How many samples an 8-bit stencil drawn into `into` under `ctm` is
// smoothed to: kSmoothedStencilScale a point along each of its sides, never
// fewer than its own. Nothing when it is not shown enlarged, or too large.
std::optional<SampleSize> smoothedStencilSize(const ImageMask& mask, const AffineTransform& ctm, const Rect& into)
{
  const TransformStruct& m = ctm.transformStruct();
  double width = std::round(std::hypot(m.m11, m.m12) * into.width() * kSmoothedStencilScale);
  double height = std::round(std::hypot(m.m21, m.m22) * into.height() * kSmoothedStencilScale);
  if (!std::isfinite(width) || !std::isfinite(height))
    return std::nullopt;
  width = std::max(width, static_cast<double>(mask.width));
  height = std::max(height, static_cast<double>(mask.height));
  if (width * height > kMaxSmoothedStencilPixels) {
    const double fewer = std::sqrt(kMaxSmoothedStencilPixels / (width * height));
    width = std::max(std::floor(width * fewer), static_cast<double>(mask.width));
    height = std::max(std::floor(height * fewer), static_cast<double>(mask.height));
  }
  if (width * height > kMaxSmoothedStencilPixels || (width <= mask.width && height <= mask.height))
    return std::nullopt;
  return SampleSize{static_cast<int>(width), static_cast<int>(height)};
}

// The stencil's coverage as the raster backend draws it onto `size`.
std::vector<std::uint8_t> smoothedCoverage(const ImageMask& mask, SampleSize size, ImageInterpolation interpolation)
{
  const double width = size.width;
  const double height = size.height;
  const std::unique_ptr<ImageContext> raster = ImageContext::create({width, height});
  if (!raster)
    return {};
  raster->setImageInterpolation(interpolation);
  raster->setFillColor(Color::black());
  raster->fillImageMask(mask, {0, 0, width, height});
  return raster->alphaRows();
}

// The soft mask an 8-bit stencil is painted through. Readers enlarge a
// mask each with a filter of their own (one of them half a sample off),
// none with the raster backend's, so a stencil shown enlarged is written
// as the raster backend smooths it: a reader drawing at the resolution of
// shadow masks then copies its samples, and one drawing finer starts from
// edges smoothed as on screen.
int stencilSoftMask(PDFResourceTable& resources, const ImageMask& mask, const AffineTransform& ctm, const Rect& into,
                    ImageInterpolation interpolation)
{
  if (smoothsPictures(interpolation)) {
    if (const std::optional<SampleSize> size = smoothedStencilSize(mask, ctm, into)) {
      const int smoothed =
          resources.smoothedMaskCoverage(mask, size->width, size->height, static_cast<int>(interpolation),
                                         [&] { return smoothedCoverage(mask, *size, interpolation); });
      if (smoothed)
        return smoothed;
    }
  }
  return resources.imageMask(mask, smoothsPictures(interpolation));
}

}  // namespace

void PDFContext::drawBitmap(const Bitmap& bitmap, const Rect& into, double fraction)
{
  Impl& d = *impl_;
  if (!isPaintableRect(into) || !(fraction > 0) || !d.canDraw())
    return;
  const GraphicsState& st = state();
  d.perform(st, baseBoxOfRect(d.ctm, into), false, [&](GraphicsContext& g) { g.drawBitmap(bitmap, into, fraction); },
            [&](const Shadow*) {
              const int image = d.resources.image(bitmap, smoothsPictures(st.interpolation));
              d.paintImage(image, d.ctm, into, st.alpha * std::min(fraction, 1.0), st.blendMode);
            });
}

void PDFContext::fillImageMask(const ImageMask& mask, const Rect& into)
{
  Impl& d = *impl_;
  if (!mask.isValid() || !isPaintableRect(into) || !d.canDraw())
    return;
  const GraphicsState& st = state();
  d.perform(st, baseBoxOfRect(d.ctm, into), false, [&](GraphicsContext& g) { g.fillImageMask(mask, into); },
            [&](const Shadow*) {
              const double alpha = st.alpha * st.fillColor.alphaComponent();
              if (mask.bitsPerSample == 1) {
                // An image mask paints in the fill colour.
                d.setFillColor(st.fillColor);
                d.paintImage(d.resources.imageMask(mask, smoothsPictures(st.interpolation)), d.ctm, into, alpha,
                             st.blendMode);
              } else {
                const int coverage = stencilSoftMask(d.resources, mask, d.ctm, into, st.interpolation);
                d.paintImage(d.resources.colorUnderMask(st.fillColor, coverage), d.ctm, into, alpha, st.blendMode);
              }
            });
}

void PDFContext::drawRecording(const Recording& recording, const AffineTransform& t)
{
  Impl& d = *impl_;
  if (!d.canDraw() || !isInvertible(t))
    return;
  AffineTransform placed = t;
  placed.appendTransform(d.ctm);
  if (!isInvertible(placed))
    return;
  const GraphicsState& st = state();
  d.perform(st, baseBoxOfRect(placed, recording.bounds()), false,
            [&](GraphicsContext& g) { g.drawRecording(recording, t); }, [&](const Shadow*) {
              // One form for the recording, placed once for each stamp.
              const int form = d.recordingForm(recording);
              d.setGraphicsState(st.alpha, st.alpha, st.blendMode);
              d.content().objects.insert(form);
              std::string& text = d.content().text;
              text += "q\n";
              appendMatrix(text, placed);
              text += resourceName('X', form) + " Do\nQ\n";
            });
}

void PDFContext::drawPDFPage(const PDFDocument& document, int pageIndex, const Rect& into)
{
  Impl& d = *impl_;
  // A page that failed its trial draws nothing, as on screen.
  if (!d.canDraw() || !isPaintableRect(into) || !document.pageSize(pageIndex) ||
      !document.drawingProblem(pageIndex).empty())
    return;
  const GraphicsState& st = state();
  const Replay replay = [&](GraphicsContext& g) { g.drawPDFPage(document, pageIndex, into); };
  const std::optional<QpdfPageForm>& form = d.pageForm(document, pageIndex);
  const double shownWidth = form ? form->shown[2] - form->shown[0] : 0;
  const double shownHeight = form ? form->shown[3] - form->shown[1] : 0;
  if (!(shownWidth > 0) || !(shownHeight > 0)) {
    // Past what may be copied: a picture of it instead.
    d.paintAsPicture(st, baseBoxOfRect(d.ctm, into), replay);
    return;
  }
  // The shown area, turned as the page asks, onto the rectangle.
  AffineTransform placed = AffineTransform::translation(-form->shown[0], -form->shown[1]);
  placed.appendTransform(AffineTransform::scaling(into.width() / shownWidth, into.height() / shownHeight));
  placed.appendTransform(AffineTransform::translation(into.minX(), into.minY()));
  placed.appendTransform(d.ctm);
  d.perform(st, baseBoxOfRect(d.ctm, into), false, replay, [&](const Shadow*) {
    d.setGraphicsState(st.alpha, st.alpha, st.blendMode);
    d.content().objects.insert(form->object);
    std::string& text = d.content().text;
    text += "q\n";
    appendMatrix(text, placed);
    text += resourceName('X', form->object) + " Do\nQ\n";
  });
}

// --- Transparency layers -----------------------------------------------------------

void PDFContext::backendBeginLayer(const std::optional<Rect>& bounds)
{
  Impl& d = *impl_;
  if (!d.page)
    return;
  const GraphicsState& st = state();
  // The layers open already draw this one into their mirrors too.
  d.forEachMirror([&](ImageContext& mirror, Impl::Layer& outer) {
    Impl::copyState(mirror, st, d.mirrorTransform(outer.mirrorBox), true);
    mirror.beginTransparencyLayer(bounds);
  });
  Impl::Layer layer;
  layer.ctm = d.ctm;
  layer.clip = d.clip;
  layer.bounds = bounds;
  const BaseBox drawn = bounds && isInvertible(d.ctm) ? baseBoxOfRect(d.ctm, *bounds).expanded(1) : d.clip;
  layer.box = drawn.intersected(d.clip);
  if (Impl::castsShadow(st) && !drawn.isEmpty()) {
    // The shadow may fall into the clip from drawing outside it.
    if (const auto raster = d.shadowRaster(*st.shadow, drawn)) {
      layer.mirror = d.makeMirror(*raster);
      layer.mirrorBox = raster->box;
      layer.mirrorScale = raster->scale;
    }
  }
  layer.content = std::make_unique<Content>();
  d.layers.push_back(std::move(layer));
  d.saved.emplace_back(d.ctm, d.clip);
}

void PDFContext::backendEndLayer()
{
  Impl& d = *impl_;
  if (d.layers.empty())
    return;
  Impl::Layer layer = std::move(d.layers.back());
  d.layers.pop_back();
  if (!d.saved.empty())
    d.saved.pop_back();
  d.ctm = layer.ctm;
  d.clip = layer.clip;
  d.forEachMirror([](ImageContext& mirror, Impl::Layer&) { mirror.endTransparencyLayer(); });

  const GraphicsState& st = state();
  if (layer.mirror && st.alpha > 0) {
    const Impl::ShadowRaster raster{layer.mirrorBox, layer.mirrorScale};
    d.paintShadowMask(*layer.mirror, raster, *st.shadow, st.alpha, st.blendMode);
  }
  if (layer.box.isEmpty() || !(st.alpha > 0))
    return;
  const int form = d.resources.writer().newObject();
  d.resources.writer().writeDeflatedStream(form,
                                   "/Type/XObject/Subtype/Form/BBox" + boxArray(layer.box) +
                                       "/Group<</S/Transparency/I true/K false/CS " +
                                       objectReference(d.resources.colorSpace(*d.space)) + ">>/Resources" +
                                       layer.content->resources(),
                                   layer.content->allDeflated());
  // The layer's alpha and blend mode apply once, as it is painted.
  d.setGraphicsState(st.alpha, st.alpha, st.blendMode);
  d.content().objects.insert(form);
  d.content().text += resourceName('X', form) + " Do\n";
}

}  // namespace platform
