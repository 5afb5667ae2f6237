/*
 * Gives path and group graphic tests a context to draw into, a hub to draw with and attributes to
 * build graphics from. Each paint call on the context ends in one logging function, which copies
 * the path's properties and the current graphics state into a list that tests read back in paint
 * order. The hub wrapper must outlive the drawing that relies on its managers, since its end
 * uninstalls the hub.
 */
#pragma once
// Shared pieces of the path and group graphic tests: a context that logs
// what it is asked to paint with the state it paints in, a hub with a
// colour table, arrowheads and dashes, and small path graphics.

#include "graphics/PVArrowheadManager.h"
#include "graphics/PVColorwayManager.h"
#include "graphics/PVLineDashManager.h"
#include "graphics/PVPathGraphic.h"

#include "platform/GraphicsContext.h"

#include "GradientFixtures.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

// Records every paint with the colour, line width, dash, shadow and layer
// depth it was made with; draws nothing.
class PaintLog : public platform::GraphicsContext {
public:
  enum class Kind { Fill, Stroke, Clip, Shading, BeginLayer, EndLayer };
  // Line width, dash and bounds come from the painted path, so they keep their defaults for
  // shadings and layers. For clips, shadings and layers the colour is just the fill colour current
  // at that moment.
  struct Paint {
    Kind kind;
    platform::Color color;
    double lineWidth = 0;
    std::vector<double> dash;
    bool shadowed = false;
    int layerDepth = 0;
    int blendMode = 0;
    double alpha = 1;
    platform::Rect pathBounds;
  };
  std::vector<Paint> paints;

  // Transform changes are dropped and a default transform is reported, so pathBounds holds the
  // coordinates in which the path was handed over.
  platform::AffineTransform transform() const override { return {}; }
  void setTransform(const platform::AffineTransform&) override {}
  void concatTransform(const platform::AffineTransform&) override {}
  void fillPath(const platform::BezierPath& path) override { log(Kind::Fill, fillColor(), &path); }
  void strokePath(const platform::BezierPath& path) override { log(Kind::Stroke, strokeColor(), &path); }
  void clipToPath(const platform::BezierPath& path) override { log(Kind::Clip, fillColor(), &path); }
  void drawShading(const platform::Shading&) override { log(Kind::Shading, fillColor(), nullptr); }
  void drawBitmap(const platform::Bitmap&, const platform::Rect&, double) override {}
  void fillImageMask(const platform::ImageMask&, const platform::Rect&) override {}
  void drawRecording(const platform::Recording&, const platform::AffineTransform&) override {}
  void drawPDFPage(const platform::PDFDocument&, int, const platform::Rect&) override {}

  // Returns copies in paint order, so the result stays valid when more is painted.
  std::vector<Paint> of(Kind kind) const
  {
    std::vector<Paint> found;
    for (const Paint& paint : paints)
      if (paint.kind == kind)
        found.push_back(paint);
    return found;
  }
  std::vector<double> strokeWidths() const
  {
    std::vector<double> widths;
    for (const Paint& paint : of(Kind::Stroke))
      widths.push_back(paint.lineWidth);
    return widths;
  }

protected:
  // Saves and restores leave no entry in the log, whereas layers do.
  void backendSave() override {}
  void backendRestore() override {}
  void backendBeginLayer(const std::optional<platform::Rect>&) override
  {
    log(Kind::BeginLayer, fillColor(), nullptr);
  }
  void backendEndLayer() override { log(Kind::EndLayer, fillColor(), nullptr); }

private:
  void log(Kind kind, const platform::Color& color, const platform::BezierPath* path)
  {
    // These initialisers are positional and must follow the field order of Paint; a field inserted
    // in the middle would shift the values.
    Paint paint{kind, color, 0, {}, false, 0, 0, 1, {}};
    if (path) {
      paint.lineWidth = path->lineWidth();
      paint.dash = path->dashPattern();
      paint.pathBounds = path->bounds();
    }
    paint.shadowed = shadow().has_value();
    paint.layerDepth = transparencyLayerDepth();
    paint.blendMode = blendMode();
    paint.alpha = alpha();
    paints.push_back(std::move(paint));
  }
};

// The leading 3 matches the three heads below it, and the number after each name matches the
// points on its line: 3 for Triangle, 4 for Square and Bar.
inline const char* kTestArrowheads = "3\n"
                                     "Triangle 3 m 1.5 0 l -3 2.25 l -3 -2.25\n"
                                     "Square 4 m 1.5 1.5 l -1.5 1.5 l -1.5 -1.5 l 1.5 -1.5\n"
                                     "Bar 4 m 0.75 2.5 l -0.75 2.5 l -0.75 -2.5 l 0.75 -2.5\n";

// A hub with a current colour table, three arrowheads and the system dashes.
class PathHub {
public:
  PathHub()
  {
    // The managers already exist here, because their member initialisers run before the
    // constructor body.
    arrowheads->loadSystemArrowheadsFromText(kTestArrowheads);
    dashes->loadSystemLineDashes();
    hub().setArrowheadManager(arrowheads);
    hub().setLineDashManager(dashes);
    hub().setCurrentColorwayManager(table);
  }
  // The body runs before installed_ is destroyed, so the colour table is detached while the hub is
  // still there.
  ~PathHub() { hub().setCurrentColorwayManager(nullptr); }
  PathHub(const PathHub&) = delete;
  PathHub& operator=(const PathHub&) = delete;

  PVSettingsHub& hub() { return installed_.hub(); }

  std::shared_ptr<PVColorwayManager> table = std::make_shared<PVColorwayManager>();
  std::shared_ptr<PVArrowheadManager> arrowheads = std::make_shared<PVArrowheadManager>();
  std::shared_ptr<PVLineDashManager> dashes = std::make_shared<PVLineDashManager>();

private:
  // Declared last and so destroyed first: the hub goes before this object lets go of the managers
  // it was given.
  InstalledHub installed_;
};

// A closed rectangle filled with `fill`.
inline PVPathGraphic::Attributes filledRect(const platform::Rect& rect, const platform::Color& fill)
{
  PVPathGraphic::Attributes a;
  a.path = platform::BezierPath::withRect(rect);
  a.fillColor = fill;
  a.isClosed = true;
  return a;
}

// An open polyline stroked with `stroke` at `width`.
inline PVPathGraphic::Attributes strokedLine(const std::vector<platform::Point>& points,
                                             const platform::Color& stroke, double width)
{
  // The width goes into the attributes, not onto the path, and the fill colour and isClosed keep
  // their defaults.
  PVPathGraphic::Attributes a;
  a.path.appendPolygon(points);
  a.strokeColor = stroke;
  a.lineWidth = width;
  return a;
}
