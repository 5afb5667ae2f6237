// A closed path with every paint attribute (gradient fill, dashed stroke,
// shadow, blend mode, alpha) and an open one with soft edges and
// arrowheads, drawn through drawMe, against the same picture painted
// directly with the drawing primitives.
#include "graphics/kinds/PVPathGraphic.h"

#include "graphics/display/PVDrawOptions.h"

#include "geometry/VectorFunctions.h"

#include "platform/drawing/ImageContext.h"

#include "graphics/fixtures/PathGraphicFixtures.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using platform::BezierPath;
using platform::Color;
using platform::GraphicsContext;
using platform::Point;
using platform::Rect;

constexpr platform::Size kPicture{130, 80};
const Rect kBox{10, 15, 50, 40};

std::unique_ptr<platform::ImageContext> whitePicture()
{
  auto image = platform::ImageContext::create(kPicture, 2);
  image->setFillColor(Color::white());
  image->fillRect(Rect({0, 0}, kPicture));
  return image;
}

std::shared_ptr<PVPathGraphic> everythingBox()
{
  PVPathGraphic::Attributes a;
  a.path = BezierPath::withRect(kBox);
  a.isClosed = true;
  a.specialFill = gradientWithStops({{0, 0.5, rgb(1, 0, 0)}, {1, 0.5, rgb(0, 0, 1)}});
  a.strokeColor = rgb(0, 0.6, 0);
  a.lineWidth = 4;
  a.lineDashName = "2 6 6";
  a.shadow = platform::Shadow{{4, -4}, 2, rgb(0, 0, 0, 0.5)};
  a.blendMode = static_cast<int>(platform::BlendMode::Multiply);
  a.alpha = 0.7;
  return PVPathGraphic::make(a);
}

std::shared_ptr<PVPathGraphic> softArrowLine()
{
  PVPathGraphic::Attributes a = strokedLine({{70, 20}, {110, 20}, {110, 60}}, rgb(0, 0, 1), 3);
  a.softEdges = true;
  a.startArrowName = "Square";
  a.endArrowName = "Triangle";
  return PVPathGraphic::make(a);
}

// Red to blue from x 0 to x 100, as the gradient's stops say.
platform::Shading redToBlue()
{
  return platform::Shading::axial(
      {0, 0}, {100, 0}, platform::ColorSpace::genericRGB(),
      [](double t, std::span<double> c) {
        c[0] = 1 - t;
        c[1] = 0;
        c[2] = t;
        c[3] = 1;
      },
      true, true);
}

// One point of shadow per point of picture.
const PVDrawOptions kOptions{.shadowScale = 1};

void paintReferenceBox(GraphicsContext& c, const PVPathGraphic& graphic)
{
  const BezierPath outline = BezierPath::withRect(kBox);
  c.saveGraphicsState();
  c.setShadow(graphic.shadow()->scaledShadow(kOptions.shadowScale));
  c.setBlendMode(static_cast<int>(platform::BlendMode::Multiply));
  c.setAlpha(0.7);
  c.beginTransparencyLayer(graphic.totalBbox());
  c.saveGraphicsState();
  c.clipToPath(outline);
  c.drawShading(redToBlue());
  c.restoreGraphicsState();
  BezierPath stroke = outline;
  stroke.setLineWidth(4);
  stroke.setLineDash({6, 6}, 0);
  c.setStrokeColor(rgb(0, 0.6, 0));
  c.strokePath(stroke);
  c.endTransparencyLayer();
  c.restoreGraphicsState();
}

void paintReferenceLine(GraphicsContext& c)
{
  BezierPath line;
  line.appendPolygon({{70, 20}, {110, 20}, {110, 60}});
  // Four shades, then the line narrowed by 0.55 of the shades' width.
  for (int shade = 0; shade < 4; ++shade) {
    line.setLineWidth(3 - 0.825 + 0.375 * (shade + 1));
    c.setStrokeColor(rgb(0, 0, 1, 0.05 * (shade + 1)));
    c.strokePath(line);
  }
  line.setLineWidth(3 - 0.825);
  c.setStrokeColor(rgb(0, 0, 1));
  c.strokePath(line);
  // Arrowheads scaled by the line width: a square about the start, a
  // triangle pointing up out of the end.
  c.setFillColor(rgb(0, 0, 1));
  c.fillRect({70 - 4.5, 20 - 4.5, 9, 9});
  BezierPath triangle;
  triangle.appendPolygon({{110, 64.5}, {103.25, 51}, {116.75, 51}});
  triangle.closePath();
  c.fillPath(triangle);
}

TEST(PVPathGraphicPicture, EveryPaintAttributeLooksAsPaintedByHand)
{
  PathHub hub;
  auto box = everythingBox();
  auto line = softArrowLine();

  auto drawn = whitePicture();
  box->drawMe(*drawn, kOptions, hugeRect());
  line->drawMe(*drawn, kOptions, hugeRect());

  auto reference = whitePicture();
  paintReferenceBox(*reference, *box);
  paintReferenceLine(*reference);

  const std::vector<std::uint8_t> a = drawn->rgbaRows();
  const std::vector<std::uint8_t> b = reference->rgbaRows();
  ASSERT_EQ(a.size(), b.size());
  std::size_t differing = 0;
  int largest = 0;
  std::size_t painted = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    const int difference = std::abs(int(a[i]) - int(b[i]));
    largest = std::max(largest, difference);
    differing += difference > 8;
    painted += b[i] != 255;
  }
  EXPECT_GT(painted, a.size() / 10);  // the picture is not blank
  // Antialiased edges may differ a little where shapes are assembled
  // differently; nothing may differ much.
  EXPECT_LE(differing, a.size() / 1000) << "largest difference " << largest;
  EXPECT_LE(largest, 64);
}

}  // namespace
