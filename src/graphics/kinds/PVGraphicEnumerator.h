#pragma once
// A walk over a snapshot of graphics (a display list's, a flat list's, a
// selection's), with the filters commands use to pick out only the
// graphics, or fills, they act on. Each filter takes graphics until one
// passes and answers it, or nothing once the walk is over.
//
// The walk holds its own array, so the list it came from may change while
// it runs.

#include <cstddef>
#include <functional>
#include <memory>
#include <vector>

class PVGraphic;
class PVSpecialFill;

class PVGraphicEnumerator {
public:
  using GraphicPtr = std::shared_ptr<PVGraphic>;

  explicit PVGraphicEnumerator(std::vector<GraphicPtr> graphics) : graphics_(std::move(graphics)) {}

  GraphicPtr nextObject();
  // What is left of the walk, which ends.
  std::vector<GraphicPtr> allObjects();

  // Graphics not held by exactly a text group (text outlines stay out).
  GraphicPtr nextNonTextGraphic();
  // Editable splines that no instancing graphic holds.
  GraphicPtr nextEditableSplineGraphic();
  GraphicPtr nextConvertibleToOutlinesGraphic();
  GraphicPtr nextGraphicNotHeldByInstancingGraphic();
  GraphicPtr nextGraphicWithPDFData();
  // The gradient fill itself, not its graphic.
  std::shared_ptr<PVSpecialFill> nextGradientFill();
  // Exactly full-colour bitmap graphics.
  GraphicPtr nextFullColorBitmapGraphic();
  GraphicPtr nextGraphicWithGradientFill();

  // The graphic's gradient fill, or none.
  static std::shared_ptr<PVSpecialFill> gradientFillOf(const PVGraphic& graphic);

private:
  GraphicPtr nextPassing(const std::function<bool(PVGraphic&)>& passes);

  std::vector<GraphicPtr> graphics_;
  std::size_t next_ = 0;
};
