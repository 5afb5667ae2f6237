#pragma once
// A drawing of every kind on a page of 595 × 420 points (A5 across), for
// comparing what our PDF and PostScript writers make of a design with the
// canvas's own drawing: dashed strokes with caps and arrowheads, gradients
// with equal-mix fractions 0.3, 0.5 and 0.8, a radial gradient, text
// outlines, a placed PNG with an ICC profile, a placed PDF page, a
// one-colour stencil and strokes of both brush kinds. The transparent part
// (a transparency group, blend modes, a blurred shadow, soft edges) is kept
// apart, since PostScript has none of it.
#include "graphics/brushes/PVBrush.h"
#include "graphics/brushes/PVMultiPathBrushGraphic.h"
#include "graphics/brushes/PVMultiPathBrushShader.h"
#include "graphics/brushes/PVObjectBrushGraphic.h"
#include "graphics/kinds/PVFullColorBitmapGraphic.h"
#include "graphics/kinds/PVGroupGraphic.h"
#include "graphics/kinds/PVOneColorBitmapGraphic.h"
#include "graphics/kinds/PVPathGraphic.h"
#include "graphics/kinds/PVTextGroupGraphic.h"

#include "graphics/fixtures/GradientFixtures.h"
#include "graphics/fixtures/PathGraphicFixtures.h"

#include "platform/images/ImageDecoder.h"
#include "platform/pdf/PDFDocument.h"
#include "platform/text/AttributedString.h"
#include "platform/text/Font.h"

#include "support/ImageFixtures.h"
#include "support/PDFFixtures.h"
#include "support/TestFonts.h"

#include <cmath>
#include <cstdint>
#include <memory>
#include <numbers>
#include <vector>

namespace everykind {

using Graphics = std::vector<std::shared_ptr<PVGraphic>>;
using platform::AffineTransform;
using platform::BezierPath;
using platform::Rect;

inline constexpr platform::Size kPage{595, 420};

template <class Kind>
std::shared_ptr<Kind> placedAt(std::shared_ptr<Kind> graphic, const AffineTransform& place)
{
  graphic->setXform(place);
  graphic->resetBounds();
  return graphic;
}

inline AffineTransform scaledThenMoved(double sx, double sy, double x, double y)
{
  AffineTransform place = AffineTransform::scaling(sx, sy);
  place.appendTransform(AffineTransform::translation(x, y));
  return place;
}

// The gradient's axis, (0, 0) to (100, 0), laid across `box`.
inline std::shared_ptr<PVPathGraphic> gradientBox(const Rect& box, double fraction)
{
  PVPathGraphic::Attributes a;
  a.path = BezierPath::withRect(box);
  a.isClosed = true;
  a.specialFill = gradientWithStops({{0, fraction, rgb(0.95, 0.9, 0.1)}, {1, fraction, rgb(0.1, 0.2, 0.7)}});
  a.specialFill->xformMe(scaledThenMoved(box.width() / 100, 1, box.minX(), box.minY()));
  return PVPathGraphic::make(a);
}

inline Graphics strokes()
{
  PVPathGraphic::Attributes line = strokedLine({{30, 390}, {190, 390}, {190, 300}}, rgb(0, 0, 0.8), 4);
  line.lineDashName = "2 6 6";
  line.startArrowName = "Bar";
  line.endArrowName = "Triangle";

  PVPathGraphic::Attributes curve;
  curve.path.moveTo({30, 300});
  curve.path.curveTo({90, 380}, {120, 290}, {160, 340});
  curve.strokeColor = rgb(0.1, 0.6, 0.1);
  curve.lineWidth = 3;
  curve.lineCapStyle = 1;
  curve.lineDashName = "2 2 2";
  curve.endArrowName = "Square";
  return {PVPathGraphic::make(line), PVPathGraphic::make(curve)};
}

inline Graphics gradients()
{
  PVPathGraphic::Attributes radial;
  radial.path = BezierPath::withOvalInRect({220, 190, 150, 100});
  radial.isClosed = true;
  radial.specialFill =
      gradientWithStops({{0, 0.5, rgb(1, 1, 1)}, {1, 0.7, rgb(0, 0.4, 0)}}, PVGradientFill::kRadial);
  radial.specialFill->xformMe(scaledThenMoved(0.8, 0.8, 295, 240));
  return {gradientBox({220, 310, 110, 80}, 0.3), gradientBox({345, 310, 110, 80}, 0.5),
          gradientBox({470, 310, 110, 80}, 0.8), PVPathGraphic::make(radial)};
}

// Text as the PDF reader makes it: one filled outline per glyph.
inline Graphics text()
{
  testfonts::registerTestFonts();
  platform::TextAttributes attributes;
  attributes.font = platform::Font::named(testfonts::kSerif, 40);
  PVTextGroupGraphic::PDFTextState state;
  state.fillColor = rgb(0.5, 0.1, 0.2);
  platform::Point advance;
  BezierPath clip;
  return {PVTextGroupGraphic::makeFromPDFText(platform::AttributedString("Pellmark", attributes),
                                              AffineTransform::translation(30, 215), advance, clip, true, state)};
}

// A picture of smooth colour (smoothing it or not changes little), 40 × 30
// pixels in a PNG file carrying the generic RGB profile.
inline std::shared_ptr<PVGraphic> placedPNG()
{
  imagefixtures::PNGDescription png;
  png.width = 40;
  png.height = 30;
  png.colorType = 2;  // RGB
  for (int y = 0; y < png.height; ++y)
    for (int x = 0; x < png.width; ++x)
      png.rows.insert(png.rows.end(), {static_cast<std::uint8_t>(60 + 4 * x), static_cast<std::uint8_t>(40 + 6 * y),
                                       static_cast<std::uint8_t>(200 - 2 * x - 2 * y)});
  png.iccProfile = platform::ColorSpace::genericRGB()->iccProfileData();
  platform::ImageDecodeResult image = platform::decodeImageData(imagefixtures::writePNG(png));
  if (!image)
    return nullptr;
  return placedAt(PVFullColorBitmapGraphic::withImage(*image), scaledThenMoved(3, 3, 400, 170));
}

// A PDF page of 40 × 24 points with a green triangle and an orange bar.
inline std::shared_ptr<PVGraphic> placedPDF()
{
  platform::Result<platform::Image> page = platform::imageWithPDFData(pdffixtures::cornerPDF());
  if (!page)
    return nullptr;
  return placedAt(PVFullColorBitmapGraphic::withImage(*page), scaledThenMoved(3, 3, 30, 30));
}

// A ring open at its top right, a pixel of the mask to a point.
inline std::shared_ptr<PVGraphic> stencil()
{
  constexpr int kSide = 64;
  std::vector<std::uint8_t> ring(kSide * kSide, 255);
  for (int y = 0; y < kSide; ++y) {
    for (int x = 0; x < kSide; ++x) {
      const double r = std::hypot(x - kSide / 2 + 0.5, y - kSide / 2 + 0.5);
      const bool gap = x > kSide / 2 && y < kSide / 2;  // rows run from the top
      if (r < 30 && r > 16 && !gap)
        ring[static_cast<std::size_t>(y * kSide + x)] = 0;  // paints
    }
  }
  auto graphic = PVOneColorBitmapGraphic::withMaskBytes(ring, kSide, kSide, kSide, rgb(0.5, 0, 0.7), true);
  if (!graphic)
    return nullptr;
  return placedAt(graphic, AffineTransform::translation(170, 40));
}

inline BezierPath centreLine(platform::Point from, platform::Point to)
{
  BezierPath line;
  line.moveTo(from);
  line.lineTo(to);
  return line;
}

inline Graphics brushStrokes()
{
  auto smooth = std::make_shared<PVBrush>();
  smooth->setBrushType(PVBrush::kSmooth);
  std::vector<BezierPath> outlines;
  for (int i = 0; i < 6; ++i)
    outlines.push_back(BezierPath::withOvalInRect({260.0 + 20 * i, 40.0 + 8 * i, 24, 16}));
  auto multiPath = PVMultiPathBrushGraphic::make(outlines, centreLine({260, 40}, {380, 88}), std::nullopt,
                                                 rgb(0.7, 0.1, 0.4), 0, 1, PVShadingRule::kConstant, smooth, true);

  // A box and a tick stamped six times along a line, turned and scaled.
  auto motif = PVGroupGraphic::make();
  motif->addGraphic(PVPathGraphic::make(filledRect({0, 0, 12, 6}, rgb(0, 0.4, 0.8))));
  motif->addGraphic(PVPathGraphic::make(strokedLine({{0, 6}, {12, 12}}, rgb(0, 0, 0), 1.5)));
  std::vector<double> table;
  for (int i = 0; i < 6; ++i)
    table.insert(table.end(), {270.0 + 22 * i, 130.0 + 4 * i});
  for (int i = 0; i < 6; ++i)
    table.push_back(i * std::numbers::pi / 8);
  for (int i = 0; i < 6; ++i)
    table.push_back(1 + 0.2 * i);
  auto objectBrush = std::make_shared<PVBrush>();
  objectBrush->setBrushType(PVBrush::kObject);
  auto objects = PVObjectBrushGraphic::make({motif}, table, 6, centreLine({270, 130}, {380, 150}), std::nullopt,
                                            objectBrush, 0, 1, true);
  return {multiPath, objects};
}

// Everything PostScript can carry too.
inline Graphics opaqueGraphics()
{
  Graphics all;
  for (const Graphics& part : {strokes(), gradients(), text(), brushStrokes()})
    all.insert(all.end(), part.begin(), part.end());
  for (const std::shared_ptr<PVGraphic>& one : {placedPNG(), placedPDF(), stencil()})
    all.push_back(one);
  return all;
}

// Opacity, blend modes, a blurred shadow and soft edges, in the page's lower
// right, clear of the opaque part.
inline Graphics transparentGraphics()
{
  // A group at half opacity whose members overlap: they blend as one.
  auto group = PVGroupGraphic::make();
  group->addGraphics({PVPathGraphic::make(filledRect({420, 30, 60, 50}, rgb(1, 0, 0))),
                      PVPathGraphic::make(filledRect({450, 55, 60, 50}, rgb(0, 0.8, 0)))});
  group->setAlpha(0.5);

  // Multiply over the 0.8 gradient, and darken over the radial one.
  PVPathGraphic::Attributes multiplied = filledRect({500, 300, 60, 40}, rgb(0.9, 0.3, 0.3));
  multiplied.blendMode = static_cast<int>(platform::BlendMode::Multiply);
  PVPathGraphic::Attributes darkened = filledRect({330, 200, 50, 40}, rgb(0.2, 0.5, 0.9, 0.8));
  darkened.blendMode = static_cast<int>(platform::BlendMode::Darken);

  PVPathGraphic::Attributes shadowed;
  shadowed.path = BezierPath::withOvalInRect({520, 120, 50, 50});
  shadowed.isClosed = true;
  shadowed.fillColor = rgb(0.2, 0.6, 0.2);
  shadowed.shadow = platform::Shadow{{5, -5}, 6, rgb(0, 0, 0, 0.6)};

  PVPathGraphic::Attributes soft = strokedLine({{420, 130}, {500, 170}}, rgb(0.3, 0.1, 0.6), 8);
  soft.softEdges = true;
  return {group, PVPathGraphic::make(multiplied), PVPathGraphic::make(darkened), PVPathGraphic::make(shadowed),
          PVPathGraphic::make(soft)};
}

}  // namespace everykind
