#pragma once
// A design of two layers on a page of 300 × 200 points that uses every
// kind of drawing: paths with gradients, dashes, shadows, blend modes, soft
// edges and arrowheads; groups that blend as one picture; text; placed
// images, PDF pages and EPS pictures, and a stencil; brush strokes of both
// kinds; and an upper layer composited as a group.
#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"

#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVMultiPathBrushGraphic.h"
#include "graphics/brushes/PVObjectBrushGraphic.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"

#include "graphics/fixtures/BitmapGraphicFixtures.h"
#include "graphics/fixtures/PathGraphicFixtures.h"

#include "platform/pdf/PostScriptConverter.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"

#include <cairo-pdf.h>
#include <cairo.h>

#include <cstdint>
#include <memory>
#include <numbers>
#include <random>
#include <string>
#include <vector>

namespace design_drawing {

using platform::BezierPath;
using platform::Color;
using platform::Rect;

constexpr platform::Size kPage{300, 200};

// Paths with every paint attribute: gradient fill, dashes, shadow, blend
// mode, alpha, soft edges and arrowheads, and a field of plain shapes.
inline void addPaths(PVDesignLayer& layer, std::mt19937& random)
{
  PVPathGraphic::Attributes box;
  box.path = BezierPath::withRect({10, 20, 80, 60});
  box.isClosed = true;
  box.specialFill = gradientWithStops({{0, 0.5, rgb(1, 0, 0)}, {1, 0.5, rgb(0, 0, 1)}});
  box.strokeColor = rgb(0, 0.6, 0);
  box.lineWidth = 4;
  box.lineDashName = "2 6 6";
  box.shadow = platform::Shadow{{4, -4}, 3, rgb(0, 0, 0, 0.5)};
  box.blendMode = static_cast<int>(platform::BlendMode::Multiply);
  box.alpha = 0.7;
  layer.addGraphic(PVPathGraphic::make(box));

  PVPathGraphic::Attributes line = strokedLine({{110, 20}, {170, 30}, {160, 90}}, rgb(0, 0, 1), 3);
  line.softEdges = true;
  line.startArrowName = "Square";
  line.endArrowName = "Triangle";
  line.shadow = platform::Shadow{{-3, -3}, 1, rgb(0.2, 0.2, 0.2, 0.6)};
  layer.addGraphic(PVPathGraphic::make(line));

  std::uniform_real_distribution<double> x(0, kPage.width - 20);
  std::uniform_real_distribution<double> y(0, kPage.height - 20);
  std::uniform_real_distribution<double> side(3, 20);
  std::uniform_real_distribution<double> unit(0, 1);
  for (int i = 0; i < 150; ++i) {
    PVPathGraphic::Attributes shape = filledRect({x(random), y(random), side(random), side(random)},
                                                 rgb(unit(random), unit(random), unit(random), 0.5 + unit(random) / 2));
    if (i % 3 == 0)
      shape.path = BezierPath::withOvalInRect(shape.path.bounds());
    if (i % 4 == 0) {
      shape.strokeColor = rgb(unit(random), unit(random), unit(random));
      shape.lineWidth = 1 + 2 * unit(random);
    }
    if (i % 10 == 0)
      shape.shadow = platform::Shadow{{2, -2}, 2, rgb(0, 0, 0, 0.4)};
    layer.addGraphic(PVPathGraphic::make(shape));
  }
}

// A group that blends as one picture, with a shadow of its own, and text
// whose members are filled outlines.
inline void addGroups(PVDesignLayer& layer)
{
  auto group = PVGroupGraphic::make();
  group->addGraphics({PVPathGraphic::make(filledRect({190, 110, 50, 40}, rgb(1, 0.8, 0))),
                      PVPathGraphic::make(filledRect({215, 130, 50, 40}, rgb(0, 0.7, 0.7)))});
  group->setBlendMode(static_cast<int>(platform::BlendMode::Darken));
  group->setAlpha(0.8);
  group->setShadow(platform::Shadow{{5, -5}, 4, Color::black()});
  layer.addGraphic(group);

  platform::TextAttributes attributes;
  attributes.font = platform::Font::named("DejaVuSans", 24);
  auto text = PVTextGroupGraphic::make(platform::AttributedString("II", attributes), {}, {20, 150}, {20, 150}, 0,
                                       {Rect{{20, 140}, {60, 30}}});
  for (double left : {22.0, 40.0}) {
    PVPathGraphic::Attributes stem = filledRect({left, 150, 4, 18}, rgb(0.3, 0, 0.5));
    text->addGraphic(PVPathGraphic::make(stem));
  }
  layer.addGraphic(text);
}

// Placed images, a stencil, and the strokes of both brush kinds.
inline void addImagesAndBrushes(PVDesignLayer& layer)
{
  Bytes samples;
  for (int row = 0; row < 8; ++row)
    for (int column = 0; column < 8; ++column)
      samples.insert(samples.end(), {std::uint8_t(column * 32), std::uint8_t(row * 32), 128, 200});
  auto image =
      PVFullColorBitmapGraphic::withImage(imageOfSamples(8, 8, platform::ColorSpace::deviceRGB(), true, samples));
  image->setXform(platform::AffineTransform::scaling(5, 5));
  image->setShadow(platform::Shadow{{3, -3}, 2, Color::black()});
  layer.addGraphic(image);

  auto stencil = PVOneColorBitmapGraphic::withImage(
      imageOfSamples(8, 8, platform::ColorSpace::deviceRGB(), true, samples), rgb(0.5, 0, 0), true);
  platform::AffineTransform placed = platform::AffineTransform::translation(230, 20);
  placed.scaleBy(6, 6);
  stencil->setXform(placed);
  stencil->resetBounds();
  layer.addGraphic(stencil);

  std::vector<BezierPath> hairs{BezierPath::withRect({100, 150, 80, 6}), BezierPath::withRect({100, 160, 80, 6})};
  auto hairBrush = PVMultiPathBrushGraphic::make(hairs, BezierPath::withRect({100, 150, 80, 16}), std::nullopt,
                                                 rgb(0.1, 0.4, 0.1), 0, 0.9, PVShadingRule::kConstant, nullptr, true);
  layer.addGraphic(hairBrush);

  auto motif = PVGroupGraphic::make();
  motif->addGraphic(PVPathGraphic::make(filledRect({0, 0, 6, 3}, rgb(0.9, 0.2, 0.5))));
  std::vector<double> table{200, 60, 220, 60, 240, 60, 0, std::numbers::pi / 4, 0, 1, 2, 1.5};
  BezierPath centre;
  centre.moveTo({200, 60});
  centre.lineTo({240, 60});
  auto brush = std::make_shared<PVBrush>();
  brush->setBrushType(PVBrush::kObject);
  auto objects = PVObjectBrushGraphic::make({motif}, table, 3, centre, std::nullopt, brush, 0, 1, true);
  objects->setShadow(platform::Shadow{{2, -2}, 1, Color::black()});
  layer.addGraphic(objects);
}

// A PDF page of 80 × 50 points as cairo writes one: text in an embedded
// font, a gradient, a translucent disc and a stroked curve, so that poppler
// loads a font, builds a shading and draws a group to show it.
inline Bytes placedPDFData()
{
  Bytes pdf;
  const auto append = [](void* closure, const unsigned char* data, unsigned int length) {
    static_cast<Bytes*>(closure)->insert(static_cast<Bytes*>(closure)->end(), data, data + length);
    return CAIRO_STATUS_SUCCESS;
  };
  cairo_surface_t* surface = cairo_pdf_surface_create_for_stream(append, &pdf, 80, 50);
  cairo_t* cr = cairo_create(surface);
  cairo_pattern_t* gradient = cairo_pattern_create_linear(0, 0, 80, 0);
  cairo_pattern_add_color_stop_rgb(gradient, 0, 1, 0.9, 0.2);
  cairo_pattern_add_color_stop_rgb(gradient, 1, 0.1, 0.5, 1);
  cairo_set_source(cr, gradient);
  cairo_rectangle(cr, 0, 30, 80, 20);
  cairo_fill(cr);
  cairo_pattern_destroy(gradient);
  cairo_set_source_rgba(cr, 0.8, 0, 0.4, 0.6);
  cairo_arc(cr, 62, 18, 14, 0, 2 * std::numbers::pi);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 0, 0, 0);
  cairo_select_font_face(cr, "DejaVu Sans", CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_BOLD);
  cairo_set_font_size(cr, 20);
  cairo_move_to(cr, 4, 24);
  cairo_show_text(cr, "PDF");
  cairo_set_line_width(cr, 2);
  cairo_move_to(cr, 2, 48);
  cairo_curve_to(cr, 20, 26, 50, 60, 78, 34);
  cairo_stroke(cr);
  cairo_destroy(cr);
  cairo_surface_finish(surface);
  cairo_surface_destroy(surface);
  return pdf;
}

// An EPS picture of 60 × 40 points with text in one of Ghostscript's own
// fonts, turned into PDF as an import turns it (made once: Ghostscript runs
// in a child process).
inline const Bytes& placedEPSAsPDF()
{
  static const Bytes pdf = [] {
    const std::string eps = "%!PS-Adobe-3.0 EPSF-3.0\n"
                            "%%BoundingBox: 0 0 60 40\n"
                            "0 0.5 0.3 setrgbcolor 0 0 60 14 rectfill\n"
                            "0.9 0.4 0 setrgbcolor 30 26 12 0 360 arc fill\n"
                            "0 0 0.6 setrgbcolor /Helvetica-Bold findfont 13 scalefont setfont\n"
                            "3 18 moveto (EPS) show\n"
                            "showpage\n";
    const platform::PostScriptConversion converted =
        platform::PostScriptConverter().convertData(std::span(reinterpret_cast<const std::uint8_t*>(eps.data()),
                                                              eps.size()));
    EXPECT_TRUE(converted) << converted.error();
    return converted ? *converted : Bytes{};
  }();
  return pdf;
}

inline std::shared_ptr<PVFullColorBitmapGraphic> placedPicture(const Bytes& pdf, platform::AffineTransform placement)
{
  const platform::Result<platform::Image> image = platform::imageWithPDFData(pdf);
  EXPECT_TRUE(image) << image.error();
  if (!image)
    return nullptr;
  auto picture = PVFullColorBitmapGraphic::withImage(*image);
  EXPECT_TRUE(picture && picture->pdfDocument() && picture->pdfDocument()->drawingProblem(0).empty());
  picture->setXform(placement);
  picture->resetBounds();
  return picture;
}

// A placed PDF page twice (both placements draw one document, as the
// placements of one picture read from a file do), one of them mirrored and
// turned, and a placed EPS picture.
inline void addPlacedPictures(PVDesignLayer& layer)
{
  const Bytes pdf = placedPDFData();
  auto first = placedPicture(pdf, platform::AffineTransform::translation(115, 100));
  layer.addGraphic(first);
  platform::AffineTransform turned = platform::AffineTransform::translation(280, 120);
  turned.rotateByDegrees(20);
  turned.scaleBy(-1.2, 1.2);
  auto second = PVFullColorBitmapGraphic::withImage(first->image());
  second->setXform(turned);
  second->resetBounds();
  layer.addGraphic(second);

  platform::AffineTransform eps = platform::AffineTransform::translation(195, 60);
  eps.scaleBy(1.5, 1.5);
  layer.addGraphic(placedPicture(placedEPSAsPDF(), eps));
}

inline std::unique_ptr<PVDesign> makeDesign(unsigned seed)
{
  auto design = std::make_unique<PVDesign>(nullptr);
  design->addLayer();
  std::mt19937 random(seed);
  addPaths(*design->graphicsLayer(0), random);
  addGroups(*design->graphicsLayer(0));
  PVDesignLayer& upper = *design->graphicsLayer(1);
  upper.setLayerAlpha(0.6);
  upper.setLayerBlendMode(static_cast<int>(platform::BlendMode::Multiply));
  addImagesAndBrushes(upper);
  addPlacedPictures(upper);
  return design;
}

}  // namespace design_drawing
