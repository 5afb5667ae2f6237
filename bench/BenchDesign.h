#pragma once
// The large design the drawing benchmarks share: mixed graphics (filled
// rectangles, stroked and filled ovals, stroked lines, some translucent)
// spread over an A3 page on 5 layers, one of them at 70 % opacity.

#include "model/PVDesign.h"
#include "model/PVDesignLayer.h"

#include "graphics/kinds/PVGraphic.h"

#include "geometry/VectorFunctions.h"

#include "platform/drawing/GraphicsContext.h"
#include "platform/values/BezierPath.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <random>
#include <string_view>
#include <vector>

inline constexpr int kBenchGraphicCount = 100000;
inline constexpr int kBenchLayerCount = 5;
// A3 in points.
inline const platform::Size kBenchA3{841.89, 1190.55};

class BenchShape : public PVGraphic {
public:
  enum class Kind { Rect, Oval, Line };

  static std::shared_ptr<BenchShape> make(Kind kind, const platform::Rect& box, double lineWidth, double alpha,
                                          std::mt19937& random)
  {
    std::uniform_real_distribution<double> unit(0, 1);
    auto shape = create<BenchShape>();
    shape->kind_ = kind;
    shape->box_ = box;
    shape->maxLineWidth_ = lineWidth;
    shape->setIsNonColorway(true);
    shape->setVisible(true);
    if (kind != Kind::Line)
      shape->setFill(platform::Color::deviceRGB(unit(random), unit(random), unit(random)));
    if (kind != Kind::Rect)
      shape->setStrokeColor(platform::Color::deviceRGB(unit(random), unit(random), unit(random)));
    shape->setAlpha(alpha);
    shape->resetBounds();
    return shape;
  }

  std::string_view className() const override { return "PVBenchShape"; }
  void resetBounds() override { setBbox(outsetRectCopy(box_, maxLineWidth_ / 2)); }
  // Moved and scaled as a box, so that commands have something to move.
  void xformMe(const platform::AffineTransform& transform, int) override
  {
    const platform::Point a = transform.transformPoint({box_.minX(), box_.minY()});
    const platform::Point b = transform.transformPoint({box_.maxX(), box_.maxY()});
    box_ = platform::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::abs(b.x - a.x), std::abs(b.y - a.y));
    resetBounds();
  }

  // A filled rectangle of an opaque colour leaves nothing beneath it showing.
  std::optional<platform::Rect> opaqueInteriorRect() const override
  {
    if (kind_ != Kind::Rect || !fillColor_ || !isVisible() || alpha() < 1 || blendMode() != 0 ||
        fillColor_->nsColor().toRGBA().alpha < 1)
      return std::nullopt;
    return box_;
  }

  void drawMe(platform::GraphicsContext& context, const PVDrawOptions& options, const platform::Rect& rect) override
  {
    drawWithFrame(context, options, rect, false, [this](platform::GraphicsContext& c) {
      platform::BezierPath path;
      switch (kind_) {
      case Kind::Rect:
        path = platform::BezierPath::withRect(box_);
        break;
      case Kind::Oval:
        path = platform::BezierPath::withOvalInRect(box_);
        break;
      case Kind::Line:
        path.moveTo({box_.minX(), box_.minY()});
        path.lineTo({box_.maxX(), box_.maxY()});
        break;
      }
      path.setLineWidth(maxLineWidth_);
      if (fillColor_) {
        c.setFillColor(fillColor_->nsColor());
        c.fillPath(path);
      }
      if (strokeColor_) {
        c.setStrokeColor(strokeColor_->nsColor());
        c.strokePath(path);
      }
    });
  }

protected:
  friend class PVGraphic;
  BenchShape() = default;

private:
  Kind kind_ = Kind::Rect;
  platform::Rect box_;
};

// The design: 100,000 shapes on 5 layers spread over an A3 page, the middle
// layer at 70 % opacity; shape i lies on layer i mod 5. Each layer's shapes
// are made together, as reading a document makes them, so that they lie in
// memory the way an opened document's do. Every shape draws from a random
// sequence of its own, so the order of making does not change the design.
inline std::unique_ptr<PVDesign> makeBenchDesign(int graphicCount = kBenchGraphicCount)
{
  auto design = std::make_unique<PVDesign>(nullptr);
  for (int i = 1; i < kBenchLayerCount; ++i)
    design->addLayer();
  design->graphicsLayer(2)->setLayerAlpha(0.7);

  std::mt19937 seeds(1234);
  std::vector<std::uint32_t> shapeSeeds(static_cast<std::size_t>(graphicCount));
  for (std::uint32_t& seed : shapeSeeds)
    seed = static_cast<std::uint32_t>(seeds());

  std::uniform_real_distribution<double> x(0, kBenchA3.width);
  std::uniform_real_distribution<double> y(0, kBenchA3.height);
  std::uniform_real_distribution<double> side(4, 60);
  std::uniform_real_distribution<double> width(0.5, 3);
  std::uniform_int_distribution<int> kind(0, 2);
  std::uniform_int_distribution<int> translucent(0, 9);
  for (int layer = 0; layer < kBenchLayerCount; ++layer) {
    for (int i = layer; i < graphicCount; i += kBenchLayerCount) {
      std::mt19937 random(shapeSeeds[static_cast<std::size_t>(i)]);
      const platform::Rect box(x(random), y(random), side(random), side(random));
      const double alpha = translucent(random) == 0 ? 0.5 : 1;
      const auto shapeKind = static_cast<BenchShape::Kind>(kind(random));
      const double lineWidth = width(random);
      design->graphicsLayer(layer)->addGraphic(BenchShape::make(shapeKind, box, lineWidth, alpha, random));
    }
  }
  return design;
}

